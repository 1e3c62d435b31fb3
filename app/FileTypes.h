#pragma once
// The file-type entries of the desktop: ".qd" and ".qdv" belong to the program, opened with
// the open verb or with "Ansicht/Drucken" (print mode). On a freedesktop system these are a
// shared-mime-info package and a desktop entry under the user's data directory
// ($XDG_DATA_HOME, by default ~/.local/share). Each file is written only when its content
// differs from the wanted one, so an unchanged installation writes nothing.
//
// An installed package brings the same type with its own desktop entry and MIME package in the
// system's data folders ($XDG_DATA_DIRS). The user's entries would then hide them (a desktop
// prefers the user's folder) and would stay behind after the package is removed, so each
// user entry is left out when its system counterpart exists, and one that an earlier start
// wrote is removed.

#include "document/Messages.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CFileTypeRegistration
{
public:
    // The class name the extensions are registered for; also the desktop entry's name.
    static const char *const kClassName;      // "ZEZURireradurez"
    static const char *const kClassText;      // "TIVOR qualitativ"
    static const char *const kMimeType;       // "application/x-zezurireradurez"
    static const char *const kPrintActionId;  // the action id of "Ansicht/Drucken"

    struct Entry
    {
        QString sPath;      // absolute file path, reported in message 223
        QByteArray wanted;  // the content the file must have
    };

    // Runs an external program with an argument list (never through a shell).
    using ToolRunner = std::function<void(const QString &program, const QStringList &arguments)>;

    // executablePath empty: the running program. dataHome empty: from the environment.
    // systemDataDirs empty: from the environment.
    explicit CFileTypeRegistration(const QString &executablePath = QString(),
                                   const QString &dataHome = QString(),
                                   const QStringList &systemDataDirs = QStringList());

    // $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
    static QString DefaultDataHome();
    // The absolute folders of $XDG_DATA_DIRS, else /usr/local/share and /usr/share.
    static QStringList DefaultSystemDataDirs();
    // The names of the package's desktop entry and MIME package in the system's folders.
    static QString SystemDesktopEntryName();
    static QString SystemMimePackageName();

    QString DataHome() const { return m_sDataHome; }
    QString ExecutablePath() const { return m_sExecutablePath; }
    QStringList SystemDataDirs() const { return m_aSystemDataDirs; }
    QString MimePackagePath() const;
    QString DesktopEntryPath() const;
    // The package's files in the system's folders, "" when there is none.
    QString SystemMimePackage() const;
    QString SystemDesktopEntry() const;

    // The wanted files in the order they are brought up to date.
    QList<Entry> WantedEntries() const;

    // Leaves out each file whose system counterpart exists and removes it when an earlier
    // start wrote it (a file the user changed is kept). Compares each other file with its
    // wanted content (white space at both ends ignored, case
    // significant) and writes it only when it differs. The first write that fails ends the
    // registration with message 223 naming the system's error text and the file. The user's
    // MIME database and desktop database (which `gio open` and file managers read) are then
    // refreshed with update-mime-database and update-desktop-database, when those programs
    // exist, for each file written or removed and for each file whose cache is missing or
    // older; their failures are ignored.
    Outcome Register();

    // The files written and the files removed by the last Register().
    QStringList WrittenFiles() const { return m_aWritten; }
    QStringList RemovedFiles() const { return m_aRemoved; }

    // Replaces the way the cache tools are run (tests record the calls). The default runs
    // the program when it can be found in PATH and waits for it.
    void SetToolRunner(ToolRunner runner) { m_fnRunTool = std::move(runner); }

    // The text of a desktop entry's Exec argument for `arg`: always double-quoted, with the
    // characters that the Exec syntax and the string syntax reserve escaped.
    static QString QuoteExecArgument(const QString &arg);
    static QByteArray DesktopEntryText(const QString &executablePath);
    static QByteArray MimePackageText();
    // Whether `content` is a file that Register() writes at `path` (one of the two entries,
    // the desktop entry for any executable path).
    bool IsOwnEntry(const QString &path, const QByteArray &content) const;

private:
    QString m_sExecutablePath;
    QString m_sDataHome;
    QStringList m_aSystemDataDirs;
    QStringList m_aWritten;
    QStringList m_aRemoved;
    ToolRunner m_fnRunTool;
};
