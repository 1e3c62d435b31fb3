#pragma once
// The one way this program writes a file: the new content goes into a temporary file beside
// the target, every byte of it is written and synced to the device, and only then is the
// temporary file renamed over the target. A full disk, a failing device or a crash therefore
// leave an existing file as it was, and a failure is reported with the system's own reason
// ("No space left on device").
//
// Qt's buffered QSaveFile is not enough on its own: up to 16 KB stay in its buffer until
// commit(), and a failure of that last write would go unnoticed while the short temporary file
// is renamed into place. Here the bytes are written unbuffered, straight to the descriptor,
// each write() checked, then fsync() checked, before commit() renames.

#include <QByteArray>
#include <QString>

namespace FileWriter {

struct Result
{
    int nErrno = 0;  // the errno of the failing call, 0 when the failure has none
    QString sReason; // the system's text for the failure; "" on success

    bool ok() const { return sReason.isEmpty(); }
};

// Who may read the file written.
enum class Access {
    Shared,    // as the user's files are made (the umask decides); an existing file keeps its mode
    OwnerOnly, // the owner alone (0600), whatever the umask or an earlier file's mode: temporary files
               // that hold the user's data in a shared directory
};

// Writes `bytes` as the whole new content of `path`, replacing an existing file atomically.
Result WriteWholeFile(const QString &path, const QByteArray &bytes, Access access = Access::Shared);

// Writes every byte to the open descriptor (partial writes continued, EINTR retried) and syncs
// it to the device. The building block of WriteWholeFile, open to tests with any descriptor.
Result WriteAllToDescriptor(int fd, const QByteArray &bytes);

// Syncs what was written to the open descriptor to the device, as the writes above do after
// the last byte. A file system that cannot sync (EINVAL, EROFS) is no failure.
Result SyncToDevice(int fd);

// "path: reason", as the export and the batch tool report a failed write.
QString DescribeFailure(const QString &path, const Result &result);

} // namespace FileWriter
