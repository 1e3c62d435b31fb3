/*
 * Keeps two per-user files, a MIME package and a desktop entry, in step with the texts built here,
 * and refreshes the desktop's caches when they change. Register() drives this: for each file it
 * looks for a system-wide counterpart and compares the current content with the wanted text, then
 * removes, keeps or rewrites the file. Paths and texts derive from the executable path and the
 * directories fixed at construction. The lists of written and removed files are reset by each
 * Register() call and then tell its last step which cache tools to run.
 */
#include "app/FileTypes.h"

#include "ui/Platform.h"
#include "document/FileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Also the base name of both user files. Register() looks only at the paths built from the current
// value, so files written under an earlier name would stay behind.
const char *const CFileTypeRegistration::kClassName = "ZEZURireradurez";
const char *const CFileTypeRegistration::kClassText = "TIVOR qualitativ";
const char *const CFileTypeRegistration::kMimeType = "application/x-zezurireradurez";
// Used in the Actions list and in the header of the action's group; the two must agree for the
// desktop to find the action.
const char *const CFileTypeRegistration::kPrintActionId = "AnsichtDrucken";

namespace {

// Largest file content read back for the comparison; anything longer differs anyway.
constexpr qint64 kMaxCompareBytes = 1 << 20;

// A missing or unreadable file gives the same empty result as an empty one. Register() then sees a
// difference and tries to write, while IsOwnEntry() does not match and nothing is removed.
QByteArray ReadCurrent(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(kMaxCompareBytes);
}

// Creates the directory and its parents. Returns 0 or the errno of the step that failed.
int MakePath(const QString &directory)
{
    // For "/home/u" the parts are "", "home" and "u", so the prefixes tested are "/home" and then
    // "/home/u". Parents come first because mkdir creates one level at a time.
    const QString clean = QDir::cleanPath(directory);
    const QStringList parts = clean.split(QLatin1Char('/'));
    QString prefix;
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            prefix += QLatin1Char('/');
        prefix += parts.at(i);
        if (prefix.isEmpty())
            continue; // the leading "/" of an absolute path
        const QByteArray native = QFile::encodeName(prefix);
        struct stat st;
        if (::stat(native.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return ENOTDIR;
            continue;
        }
        // Only a missing directory is created. Another failure, such as a parent that may not be
        // searched, is returned at once.
        if (errno != ENOENT)
            return errno;
        // EEXIST counts as success because another process can create the directory between the
        // stat and the mkdir.
        if (::mkdir(native.constData(), 0777) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

// Writes the file through a temporary file in the same directory and a rename, so a reader
// never sees half a file. Returns 0 or the errno of the step that failed.
int WriteAtomically(const QString &path, const QByteArray &content)
{
    const QFileInfo fi(path);
    // The directory has to exist first, since the temporary file is created in it.
    if (const int err = MakePath(fi.absolutePath()))
        return err;
    const FileWriter::Result written = FileWriter::WriteWholeFile(path, content);
    if (written.ok())
        return 0;
    // A failure without an errno becomes EIO, because a return value of 0 would make Register()
    // list the file as written.
    return written.nErrno != 0 ? written.nErrno : EIO;
}

// Blocks the caller until the tool has ended or been killed. A missing tool, a failed start and a
// bad exit code all pass without notice, so the caches are refreshed only as far as possible.
void RunToolIfPresent(const QString &program, const QStringList &arguments)
{
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty())
        return;
    QProcess process;
    process.setProgram(exe);
    process.setArguments(arguments);
    // The output goes to the null device instead of collecting in QProcess's buffers, where nobody
    // would read it.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return;
    // A tool still running after 30 seconds is killed; the second wait lets it end before the
    // local QProcess object is destroyed.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
}

// A cache that is missing or older than the file it is built from. The entries may have been
// written at a start when the cache tools were not yet installed.
bool CacheIsStale(const QString &cachePath, const QString &sourcePath)
{
    const QFileInfo source(sourcePath);
    // Without a source file there is nothing to build from, so a user entry left out in favour of
    // the system's does not start the tool at each program start.
    if (!source.isFile())
        return false;
    const QFileInfo cache(cachePath);
    // Equal times count as fresh; only a cache strictly older than its source is rebuilt.
    return !cache.exists() || cache.lastModified() < source.lastModified();
}

// The lines of a desktop entry without its Exec lines, which name the executable.
QList<QByteArray> LinesWithoutExec(const QByteArray &text)
{
    // Both Exec lines drop out, the main one and the print action's, so an entry written for the
    // program at another path still compares equal in IsOwnEntry().
    QList<QByteArray> lines;
    for (const QByteArray &line : text.trimmed().split('\n'))
        if (!line.startsWith("Exec="))
            lines << line;
    return lines;
}

// The order of dirs is the precedence: the first directory holding a regular file of that name
// wins, and a directory of that name does not count.
QString FirstExisting(const QStringList &dirs, const QString &relative)
{
    for (const QString &dir : dirs) {
        const QString path = dir + QLatin1Char('/') + relative;
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// String-value escapes of a desktop entry (applied to the whole value).
QString EscapeDesktopString(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

// Empty arguments are replaced once, here, so a later change of the environment does not move the
// paths of an existing object. RunToolIfPresent is only the initial runner; if SetToolRunner()
// sets an empty function, Register() skips the cache step.
CFileTypeRegistration::CFileTypeRegistration(const QString &executablePath, const QString &dataHome,
                                             const QStringList &systemDataDirs)
    : m_sExecutablePath(executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : executablePath)
    , m_sDataHome(dataHome.isEmpty() ? DefaultDataHome() : dataHome)
    , m_aSystemDataDirs(systemDataDirs.isEmpty() ? DefaultSystemDataDirs() : systemDataDirs)
    , m_fnRunTool(RunToolIfPresent)
{
}

QStringList CFileTypeRegistration::DefaultSystemDataDirs()
{
    QStringList dirs;
    // Empty and relative items are dropped: ":share:/opt/share/" yields just "/opt/share". The two
    // standard folders apply only when no absolute one is left.
    for (const QString &dir : qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            dirs << QDir::cleanPath(dir);
    if (dirs.isEmpty())
        dirs = QStringList{QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    return dirs;
}

QString CFileTypeRegistration::SystemDesktopEntryName()
{
    return QStringLiteral(TIVOR_APP_ID ".desktop");
}

QString CFileTypeRegistration::SystemMimePackageName()
{
    return QStringLiteral(TIVOR_APP_ID ".xml");
}

QString CFileTypeRegistration::SystemMimePackage() const
{
    return FirstExisting(m_aSystemDataDirs, QStringLiteral("mime/packages/") + SystemMimePackageName());
}

QString CFileTypeRegistration::SystemDesktopEntry() const
{
    return FirstExisting(m_aSystemDataDirs, QStringLiteral("applications/") + SystemDesktopEntryName());
}

// Decides whether Register() may delete a file. The MIME package must match apart from white space
// at its ends; the desktop entry may also differ in its Exec lines. Any other difference counts as
// a user's change and keeps the file. The path must be spelled as MimePackagePath() or
// DesktopEntryPath() returns it, since the strings are compared directly.
bool CFileTypeRegistration::IsOwnEntry(const QString &path, const QByteArray &content) const
{
    if (path == MimePackagePath())
        return content.trimmed() == MimePackageText().trimmed();
    if (path == DesktopEntryPath())
        return LinesWithoutExec(content) == LinesWithoutExec(DesktopEntryText(m_sExecutablePath));
    return false;
}

QString CFileTypeRegistration::DefaultDataHome()
{
    const QString env = qEnvironmentVariable("XDG_DATA_HOME");
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return QDir::cleanPath(env);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString CFileTypeRegistration::MimePackagePath() const
{
    return m_sDataHome + QStringLiteral("/mime/packages/") + QLatin1String(kClassName) + QStringLiteral(".xml");
}

QString CFileTypeRegistration::DesktopEntryPath() const
{
    return m_sDataHome + QStringLiteral("/applications/") + QLatin1String(kClassName) + QStringLiteral(".desktop");
}

QString CFileTypeRegistration::QuoteExecArgument(const QString &arg)
{
    QString quoted;
    quoted.reserve(arg.size() + 4);
    quoted += QLatin1Char('"');
    for (const QChar c : arg) {
        // Inside double quotes the Exec syntax reserves these four characters, and each needs a
        // backslash before it.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%'); // a literal percent sign is written twice
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The value escapes come second because a reader undoes them first. A "$" is written as \$
    // above and leaves here as \\$, and one backslash in the path ends up as four.
    return EscapeDesktopString(quoted);
}

QByteArray CFileTypeRegistration::DesktopEntryText(const QString &executablePath)
{
    const QString exe = QuoteExecArgument(executablePath);
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Version=1.0\n");
    text += QStringLiteral("Name=") + QLatin1String(kClassText) + QLatin1Char('\n');
    // The field code %f stays outside the quoted path: QuoteExecArgument() would double its
    // percent sign and turn it into literal text.
    text += QStringLiteral("Exec=") + exe + QStringLiteral(" %f\n");
    text += QStringLiteral("MimeType=") + QLatin1String(kMimeType) + QStringLiteral(";\n");
    // Keeps the entry out of the application menus while it still serves its file type.
    text += QStringLiteral("NoDisplay=true\n");
    text += QStringLiteral("Actions=") + QLatin1String(kPrintActionId) + QStringLiteral(";\n");
    text += QStringLiteral("\n");
    text += QStringLiteral("[Desktop Action ") + QLatin1String(kPrintActionId) + QStringLiteral("]\n");
    text += QStringLiteral("Name=Ansicht/Drucken\n");
    // The "/p" makes CCommandLineInfo::Parse() choose print mode for the file that replaces %f.
    text += QStringLiteral("Exec=") + exe + QStringLiteral(" /p %f\n");
    return text.toUtf8();
}

QByteArray CFileTypeRegistration::MimePackageText()
{
    QString text;
    text += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    text += QStringLiteral("<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    text += QStringLiteral("  <mime-type type=\"") + QLatin1String(kMimeType) + QStringLiteral("\">\n");
    text += QStringLiteral("    <comment>") + QLatin1String(kClassText) + QStringLiteral("</comment>\n");
    // The patterns tie both extensions to kMimeType, which the desktop entry names in its MimeType
    // line. Both texts must use the same type, or the files would not lead to the program.
    text += QStringLiteral("    <glob pattern=\"*.qd\"/>\n");
    text += QStringLiteral("    <glob pattern=\"*.qdv\"/>\n");
    text += QStringLiteral("  </mime-type>\n");
    text += QStringLiteral("</mime-info>\n");
    return text.toUtf8();
}

QList<CFileTypeRegistration::Entry> CFileTypeRegistration::WantedEntries() const
{
    return {
        {MimePackagePath(), MimePackageText()},
        {DesktopEntryPath(), DesktopEntryText(m_sExecutablePath)},
    };
}

Outcome CFileTypeRegistration::Register()
{
    m_aWritten.clear();
    m_aRemoved.clear();
    Outcome outcome;
    // Same order as WantedEntries(), because the loop pairs the two by index. A further wanted
    // entry needs a counterpart here, or the index would run past this array.
    const QString systemEntries[] = {SystemMimePackage(), SystemDesktopEntry()};
    const QList<Entry> entries = WantedEntries();
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries.at(i);
        const QByteArray current = ReadCurrent(entry.sPath);
        if (!systemEntries[i].isEmpty()) {
            // The installed package's entry serves the type; a copy this program wrote for
            // the user would hide it and outlive the package.
            if (IsOwnEntry(entry.sPath, current) && QFile::remove(entry.sPath))
                m_aRemoved << entry.sPath;
            continue;
        }
        // An added line break at the end causes no rewrite. Any other edit is overwritten here,
        // since changed files are kept only when a system counterpart exists.
        if (current.trimmed() == entry.wanted.trimmed())
            continue;
        if (const int err = WriteAtomically(entry.sPath, entry.wanted)) {
            outcome = Outcome::message(223, {},
                                       QStringLiteral("\n\n- ") + Platform::SystemErrorText(err)
                                           + QStringLiteral("\n  => ") + entry.sPath);
            // Ends the loop but not the function: if the MIME package was written and the desktop
            // entry then fails, the MIME database is still refreshed below.
            break;
        }
        m_aWritten << entry.sPath;
    }
    if (m_fnRunTool) {
        const QString mimeDir = m_sDataHome + QStringLiteral("/mime");
        const QString applicationsDir = m_sDataHome + QStringLiteral("/applications");
        // Needed besides the age check: after a removal the source file is gone and CacheIsStale()
        // returns false, yet the cache still lists the removed entry.
        const auto changed = [this](const QString &path) {
            return m_aWritten.contains(path) || m_aRemoved.contains(path);
        };
        if (changed(MimePackagePath())
            || CacheIsStale(mimeDir + QStringLiteral("/mime.cache"), MimePackagePath()))
            m_fnRunTool(QStringLiteral("update-mime-database"), {mimeDir});
        if (changed(DesktopEntryPath())
            || CacheIsStale(applicationsDir + QStringLiteral("/mimeinfo.cache"), DesktopEntryPath()))
            m_fnRunTool(QStringLiteral("update-desktop-database"), {applicationsDir});
    }
    return outcome;
}
