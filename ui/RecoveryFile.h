#pragma once
// The recovery copy of a data set with unsaved changes. While the data set is modified the
// main form writes it here now and then, so that a crash or a killed process loses little;
// saving, a new data set and a clean end remove it.
//
// Each running copy of the program writes files of its own in the user's data directory
// ($XDG_DATA_HOME/ZEZURireradurez/Wiederherstellung, by default below ~/.local/share):
//   sicherung-<pid>-<start>.qd    the data set, written atomically
//   sicherung-<pid>-<start>.pfad  the path of the data set's file (UTF-8; empty for a new one)
//   sicherung-<pid>-<start>.lock  held (QLockFile) while the copy runs
// A recovery copy whose lock is not held by a running program was left behind by a program
// that ended without removing it; the next start offers to restore it.

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class QLockFile;

namespace xml {
class Document;
}

class CRecoveryFile
{
public:
    // A recovery copy left behind by a program that no longer runs.
    struct LeftBehind
    {
        QString sDataPath;     // the data set (.qd)
        QString sOriginalFile; // the file it belongs to; empty for a data set never saved
        QDateTime written;     // when it was last written
    };

    CRecoveryFile();
    // Removes this program's recovery copy (a clean end).
    ~CRecoveryFile();
    CRecoveryFile(const CRecoveryFile &) = delete;
    CRecoveryFile &operator=(const CRecoveryFile &) = delete;

    // The directory of the recovery copies; tests substitute one (empty text: the default).
    static QString Directory();
    static void OverrideDirectory(const QString &directory);

    // Writes the data set and the path of its file, each atomically. False when the copy
    // could not be written (the previous copy, if any, stays).
    bool Write(const xml::Document &doc, const QString &originalFile);
    // Removes this program's recovery copy.
    void Remove();
    bool Exists() const;
    QString DataPath() const;

    // The recovery copies of programs that no longer run, the most recent first.
    static QList<LeftBehind> FindLeftBehind();
    // Removes a recovery copy left behind.
    static void Discard(const LeftBehind &copy);

private:
    QString m_sBase; // directory and name without extension
    std::unique_ptr<QLockFile> m_pLock;
};
