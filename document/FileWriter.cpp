#include "document/FileWriter.h"

#include "document/Messages.h"

#include <QDir>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace FileWriter {

namespace {

Result Failure(int err)
{
    Result r;
    r.nErrno = err;
    r.sReason = QString::fromLocal8Bit(std::strerror(err));
    return r;
}

// A failure that Qt reports; `err` is the errno the failing call left (Qt's text is made from
// it), kept for callers that need the number.
Result Failure(const QString &reason, int err)
{
    Result r;
    r.nErrno = err;
    r.sReason = reason.isEmpty() ? LoadString(9635) : reason;
    return r;
}

} // namespace

Result WriteAllToDescriptor(int fd, const QByteArray &bytes)
{
    if (fd < 0)
        return Failure(EBADF);
    const char *p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Failure(errno);
        }
        if (n == 0) // no progress and no error: the device takes nothing more
            return Failure(ENOSPC);
        p += n;
        left -= n;
    }
    // Some file systems (network, delayed allocation) report a lost write only here.
    return SyncToDevice(fd);
}

Result SyncToDevice(int fd)
{
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return Failure(errno);
    return {};
}

Result WriteWholeFile(const QString &path, const QByteArray &bytes, Access access)
{
    // QSaveFile refuses a folder at the path by itself, without a system error: name it.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return Failure(EISDIR);
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failure(file.errorString(), errno);
    // Before the first byte: nobody else may read the content even while it is written.
    if (access == Access::OwnerOnly && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        const int err = errno;
        file.cancelWriting();
        return Failure(err);
    }
    const Result written = WriteAllToDescriptor(file.handle(), bytes);
    if (!written.ok()) {
        file.cancelWriting();
        return written;
    }
    errno = 0;
    if (!file.commit())
        return Failure(file.errorString(), errno);
    return {};
}

QString DescribeFailure(const QString &path, const Result &result)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + result.sReason;
}

} // namespace FileWriter
