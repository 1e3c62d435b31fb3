// The desktop's file-type entries: a shared-mime-info package and a desktop entry with the
// "Ansicht/Drucken" action, written below a temporary data directory only when they differ.

#include "TestSupport.h"

#include "app/FileTypes.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// No test creates this program; the path is plain input for the Exec lines. The registrations that
// use it are still expected to succeed, so the executable does not have to exist.
const QString kExe = QStringLiteral("/opt/tivor/bin/ZEZURireradurez");

// Gives 0 when stat fails, so two calls on a missing file would compare equal. Callers have to
// establish by other checks that the file exists before they take equal inodes as "not replaced".
ino_t Inode(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_ino;
}

// Builds the expected error text: string 223, a blank line, the system's words for the errno
// value, then the path. For ENOTDIR the tail reads "- Not a directory", next line "  => " and the
// path, in an English locale. The system text can be localized, so it is decoded from the locale's
// encoding and not written out in the tests.
QString Message223(int code, const QString &path)
{
    return LoadString(223) + QStringLiteral("\n\n- ") + QString::fromLocal8Bit(std::strerror(code))
        + QStringLiteral("\n  => ") + path;
}

// Groups of a desktop entry: group name -> key -> raw value.
using DesktopGroups = QMap<QString, QMap<QString, QString>>;

// Values stay raw, with their escapes, because ExecArguments undoes those later. A group enters
// the map with its first key, so a header without keys leaves no trace, and a repeated key keeps
// its last value. Keys that stand before the first header land under the empty group name.
DesktopGroups ParseDesktopEntry(const QByteArray &text)
{
    DesktopGroups groups;
    QString group;
    for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // The line is cut at its first "=", so a value may contain further ones. Lines without "="
        // or with nothing in front of it are dropped.
        if (eq > 0)
            groups[group].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return groups;
}

// Reads an Exec value the way a desktop environment does: first the escapes of string values,
// then the quoting of arguments; "%%" stands for a literal "%", a field code stays as it is.
QStringList ExecArguments(const QString &value)
{
    // The two passes must run in this order, since the file holds one layer of escapes around the
    // other. Four backslashes in the file become two here and one in the quoting pass; "\\$HOME"
    // becomes "\$HOME" here and "$HOME" there.
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value.at(++i);
            switch (n.unicode()) {
            case 's': unescaped += QLatin1Char(' '); break;
            case 'n': unescaped += QLatin1Char('\n'); break;
            case 't': unescaped += QLatin1Char('\t'); break;
            case 'r': unescaped += QLatin1Char('\r'); break;
            case '\\': unescaped += QLatin1Char('\\'); break;
            // An unknown escape keeps its backslash, so that the quoting pass still sees it. A
            // backslash at the very end does not get here and is copied as it is.
            default: unescaped += c; unescaped += n; break;
            }
        } else {
            unescaped += c;
        }
    }
    QStringList args;
    QString current;
    // inArg is kept apart from current because an argument can be empty: a pair of quotes with
    // nothing between them counts as an argument, while several spaces in a row add none.
    bool inArg = false, quoted = false;
    for (int i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped.at(i);
        if (quoted) {
            // Between quotes a backslash takes effect before these four characters alone; before
            // others it is ordinary text. Stepping over the escaped character also keeps an
            // escaped quote from ending the quoted part.
            if (c == QLatin1Char('\\') && i + 1 < unescaped.size()
                && QStringLiteral("\"`$\\").contains(unescaped.at(i + 1))) {
                current += unescaped.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = inArg = true;
        } else if (c == QLatin1Char(' ')) {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    // The last argument has no space after it to trigger the append; for the Exec lines tested
    // here that is "%f". A quote left open is not reported: the text gathered so far still counts
    // as an argument.
    if (inArg)
        args << current;
    for (QString &a : args) {
        // Percent signs are undone after the split, per argument: "/opt/100%%/x" becomes
        // "/opt/100%/x". The lone "%f" is the place where the desktop puts the file name and has
        // to reach the comparison as it stands.
        if (a != QLatin1String("%f"))
            a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return args;
}

// Records the cache tools instead of running them, and leaves behind the cache file each one
// writes into the folder it is given, as the real tools do.
struct ToolCalls
{
    QStringList calls;
    // The returned function holds a pointer to this object, so the ToolCalls must outlive the
    // registration's use of it. The tests therefore declare it before the registration that
    // receives the runner.
    CFileTypeRegistration::ToolRunner runner()
    {
        return [this](const QString &program, const QStringList &args) {
            calls << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
            // The cache file matters for the next start: a registration that finds it missing or
            // older than the entry calls the tool again. Without this write, a second Register
            // would not stay silent.
            const QString cache = program == QLatin1String("update-mime-database") ? QStringLiteral("/mime.cache")
                                                                                   : QStringLiteral("/mimeinfo.cache");
            writeAll(args.value(0) + cache, "cache");
        };
    }
};

// Sets an environment variable ("<unset>" removes it) and restores it when it goes.
class ScopedEnvironmentVariable
{
public:
    // The old state is read in the initializers, before the body changes the variable. The name is
    // kept as a pointer, so the caller's string has to live as long as this object.
    ScopedEnvironmentVariable(const char *name, const QByteArray &value)
        : m_pName(name), m_bWasSet(qEnvironmentVariableIsSet(name)), m_Saved(qgetenv(name))
    {
        // A marker is needed because an empty value is a case of its own: it leaves the variable
        // set but empty, which the tests treat separately from a variable that is absent.
        if (value == "<unset>")
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironmentVariable()
    {
        // Putting back m_Saved in both cases would turn a variable that was absent into one that
        // is set but empty.
        if (m_bWasSet)
            qputenv(m_pName, m_Saved);
        else
            qunsetenv(m_pName);
    }

private:
    const char *m_pName;
    bool m_bWasSet;
    QByteArray m_Saved;
};

// setFileTime needs an open file, and ReadWrite opens it without truncating, so the content
// survives. That mode also creates a missing file, so a true result does not prove that the file
// was there before.
bool SetModified(const QString &path, const QDateTime &time)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(time, QFileDevice::FileModificationTime);
}

} // namespace

// Each CFileTypeRegistration object stands for one start of the program: a test calls Register,
// changes files, caches or folders, then registers again with a new object on the same data
// folder. It then compares the written and removed files and the tool calls. A recorder replaces
// the cache tools, an empty runner switches them off, and a registration without SetToolRunner
// starts the real ones. Qt Test calls the slots in declaration order and feeds each from the
// "_data" slot of the same name.
class TestFileTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void writtenOnceThenLeftAlone();
    void compareThenWrite_data();
    void compareThenWrite();
    void cachesRefreshed_data();
    void cachesRefreshed();
    void realCacheTools_data();
    void realCacheTools();
    void failureReported_data();
    void failureReported();
    void desktopEntry_data();
    void desktopEntry();
    void mimeDatabaseKnowsTheExtensions();
    void foldersFromTheEnvironment_data();
    void foldersFromTheEnvironment();
    void systemEntriesServeTheType_data();
    void systemEntriesServeTheType();
    void staleEntriesLeaveTheCaches();

private:
    // System data folders without the package's entries, whatever this machine has installed.
    QStringList noSystemEntries() const { return {m_NoSystem.path()}; }

    // Shared by the whole run, unlike the folders the tests create for themselves, because the
    // environment variable set in initTestCase points the process's MIME database here.
    QTemporaryDir m_MimeHome;
    // Stays empty. Passing it explicitly keeps a registration from searching the machine's own
    // data folders, where an installed package would stop the user's files from being written.
    QTemporaryDir m_NoSystem;
};

void TestFileTypes::initTestCase()
{
    QVERIFY(m_MimeHome.isValid());
    QVERIFY(m_NoSystem.isValid());
    // The MIME database of this process reads the user's data directory when it is first used.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_MimeHome.path()));
}

void TestFileTypes::writtenOnceThenLeftAlone()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    ToolCalls tools;
    CFileTypeRegistration first(kExe, home.path(), noSystemEntries());
    first.SetToolRunner(tools.runner());
    QVERIFY(first.Register().ok());

    const QString mime = home.filePath(QStringLiteral("mime/packages/ZEZURireradurez.xml"));
    const QString desktop = home.filePath(QStringLiteral("applications/ZEZURireradurez.desktop"));
    QCOMPARE(first.MimePackagePath(), mime);
    QCOMPARE(first.DesktopEntryPath(), desktop);
    // The order is part of the expectation: the MIME package comes first, then the desktop entry.
    // The failure rows rely on it when they expect the package to be written although the entry
    // fails.
    QCOMPARE(first.WrittenFiles(), (QStringList{mime, desktop}));
    QCOMPARE(readAll(mime), CFileTypeRegistration::MimePackageText());
    QCOMPARE(readAll(desktop), CFileTypeRegistration::DesktopEntryText(kExe));
    // The MIME tool gets the "mime" folder, not "mime/packages" where the file lies; the desktop
    // tool gets the folder of the entry itself.
    QCOMPARE(tools.calls, (QStringList{QStringLiteral("update-mime-database ") + home.filePath(QStringLiteral("mime")),
                                       QStringLiteral("update-desktop-database ")
                                           + home.filePath(QStringLiteral("applications"))}));
    // No temporary files are left behind (the cache is the one the recorded tool wrote).
    QCOMPARE(QDir(home.filePath(QStringLiteral("applications"))).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral("ZEZURireradurez.desktop"), QStringLiteral("mimeinfo.cache")}));

    const ino_t mimeInode = Inode(mime), desktopInode = Inode(desktop);
    // Cleared so that the list holds the second start's calls alone. That start is expected to
    // stay silent because the recorder left both cache files behind during the first one.
    tools.calls.clear();
    CFileTypeRegistration second(kExe, home.path(), noSystemEntries());
    second.SetToolRunner(tools.runner());
    QVERIFY(second.Register().ok());
    QVERIFY(second.WrittenFiles().isEmpty());
    QVERIFY(tools.calls.isEmpty());
    // Written files are replaced by a rename, so an unchanged inode means the file was not written.
    QCOMPARE(Inode(mime), mimeInode);
    QCOMPARE(Inode(desktop), desktopInode);
}

void TestFileTypes::compareThenWrite_data()
{
    // "change" is a keyword that compareThenWrite turns into an edit between the two starts; an
    // empty one leaves the files alone. "secondExe" is the program path of the second start.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("secondExe");
    QTest::addColumn<QStringList>("rewritten"); // file names

    const QString mime = QStringLiteral("ZEZURireradurez.xml");
    const QString desktop = QStringLiteral("ZEZURireradurez.desktop");
    // The program's path stands in the desktop entry and not in the MIME package, so a moved
    // program causes one file to be rewritten.
    QTest::newRow("executable moved") << QString() << QStringLiteral("/usr/local/bin/ZEZURireradurez")
                                      << QStringList{desktop};
    // Blanks and line breaks around the text do not count as a difference, so nothing is
    // rewritten. The next row sets the limit: a single letter in another case does count.
    QTest::newRow("blanks around the content") << QStringLiteral("pad desktop") << kExe << QStringList();
    QTest::newRow("case differs") << QStringLiteral("case desktop") << kExe << QStringList{desktop};
    QTest::newRow("package edited") << QStringLiteral("edit mime") << kExe << QStringList{mime};
    QTest::newRow("desktop entry deleted") << QStringLiteral("delete desktop") << kExe << QStringList{desktop};
    QTest::newRow("package emptied") << QStringLiteral("empty mime") << kExe << QStringList{mime};
}

void TestFileTypes::compareThenWrite()
{
    QFETCH(QString, change);
    QFETCH(QString, secondExe);
    QFETCH(QStringList, rewritten);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    CFileTypeRegistration first(kExe, home.path(), noSystemEntries());
    // An empty runner means that no cache tool is run. Leaving out this call would start the real
    // tools, which this test does not need.
    first.SetToolRunner({});
    QVERIFY(first.Register().ok());
    const QString mime = first.MimePackagePath();
    const QString desktop = first.DesktopEntryPath();

    // The edits replace fixed pieces of the generated text. If such a piece is no longer found,
    // the file stays as it was, the second start rewrites nothing and the comparison of the
    // written names fails, so a changed template shows up here.
    if (change == QLatin1String("pad desktop"))
        QVERIFY(writeAll(desktop, "\n  \t" + readAll(desktop) + " \n\n"));
    else if (change == QLatin1String("case desktop"))
        QVERIFY(writeAll(desktop, readAll(desktop).replace("Name=TIVOR qualitativ", "Name=TIVOR Qualitativ")));
    else if (change == QLatin1String("edit mime"))
        QVERIFY(writeAll(mime, readAll(mime).replace("*.qdv", "*.qdx")));
    else if (change == QLatin1String("delete desktop"))
        QVERIFY(QFile::remove(desktop));
    else if (change == QLatin1String("empty mime"))
        QVERIFY(writeAll(mime, QByteArray()));
    const QByteArray paddedDesktop = readAll(desktop);

    CFileTypeRegistration second(secondExe, home.path(), noSystemEntries());
    second.SetToolRunner({});
    QVERIFY(second.Register().ok());
    QStringList written;
    for (const QString &path : second.WrittenFiles())
        written << QFileInfo(path).fileName();
    QCOMPARE(written, rewritten);
    // Rewritten files have their wanted content; the rest stays as it was.
    QCOMPARE(readAll(mime).trimmed(), CFileTypeRegistration::MimePackageText().trimmed());
    // Both sides are trimmed because the padded file keeps its blanks. The expected text is built
    // for secondExe, so the row with the moved program also proves that the new path was written.
    QCOMPARE(readAll(desktop).trimmed(), CFileTypeRegistration::DesktopEntryText(secondExe).trimmed());
    // Compared untrimmed this time: a rewrite with the wanted text would pass the trimmed
    // comparison above but would lose the padding.
    if (rewritten.isEmpty())
        QCOMPARE(readAll(desktop), paddedDesktop);
}

void TestFileTypes::cachesRefreshed_data()
{
    QTest::addColumn<QString>("change"); // what happens to the caches between two starts
    QTest::addColumn<QStringList>("tools");

    const QString mimeTool = QStringLiteral("update-mime-database");
    const QString desktopTool = QStringLiteral("update-desktop-database");
    QTest::newRow("up to date") << QString() << QStringList();
    QTest::newRow("tools were missing at the first start")
        << QStringLiteral("no caches") << QStringList{mimeTool, desktopTool};
    // The two caches are judged separately: when one is missing or old, its own tool runs and the
    // other does not.
    QTest::newRow("desktop cache deleted") << QStringLiteral("delete desktop cache") << QStringList{desktopTool};
    QTest::newRow("desktop cache older than the entry")
        << QStringLiteral("age desktop cache") << QStringList{desktopTool};
    QTest::newRow("MIME cache older than the package") << QStringLiteral("age mime cache") << QStringList{mimeTool};
}

void TestFileTypes::cachesRefreshed()
{
    QFETCH(QString, change);
    QFETCH(QStringList, tools);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    ToolCalls first;
    CFileTypeRegistration reg(kExe, home.path(), noSystemEntries());
    // With the tools switched off, the first start leaves the entries without caches, just as on a
    // machine where the tools are not installed yet.
    if (change == QLatin1String("no caches"))
        reg.SetToolRunner({});
    else
        reg.SetToolRunner(first.runner());
    QVERIFY(reg.Register().ok());
    const QString mimeCache = home.filePath(QStringLiteral("mime/mime.cache"));
    const QString desktopCache = home.filePath(QStringLiteral("applications/mimeinfo.cache"));
    // Counted from the entry's own time and not from the clock: an entry written at 12:00 gives a
    // cache time of 11:00. The same time serves the MIME cache, as the package was written in the
    // same Register call. A whole hour stays clear of coarse file times.
    const QDateTime anHourBefore = QFileInfo(reg.DesktopEntryPath()).lastModified().addSecs(-3600);
    if (change == QLatin1String("delete desktop cache"))
        QVERIFY(QFile::remove(desktopCache));
    else if (change == QLatin1String("age desktop cache"))
        QVERIFY(SetModified(desktopCache, anHourBefore));
    else if (change == QLatin1String("age mime cache"))
        QVERIFY(SetModified(mimeCache, anHourBefore));

    // The next start writes nothing but refreshes the caches that are missing or stale.
    ToolCalls second;
    CFileTypeRegistration again(kExe, home.path(), noSystemEntries());
    again.SetToolRunner(second.runner());
    QVERIFY(again.Register().ok());
    QVERIFY(again.WrittenFiles().isEmpty());
    QStringList programs;
    // Keeps the program name and drops the folder: "update-mime-database /tmp/x/mime" becomes
    // "update-mime-database". The folder differs from run to run and could not stand in the data
    // table.
    for (const QString &call : second.calls)
        programs << call.section(QLatin1Char(' '), 0, 0);
    QCOMPARE(programs, tools);

    // Refreshed caches count as current at the start after.
    ToolCalls third;
    // The second recorder has written the refreshed caches by now, so a call at this point would
    // mean that a new cache is still taken for a stale one and the tools would run at every start.
    CFileTypeRegistration last(kExe, home.path(), noSystemEntries());
    last.SetToolRunner(third.runner());
    QVERIFY(last.Register().ok());
    QVERIFY(third.calls.isEmpty());
}

void TestFileTypes::realCacheTools_data()
{
    QTest::addColumn<bool>("toolsInPath");
    QTest::newRow("tools in the search path") << true;
    QTest::newRow("no tools: the registration goes on without caches") << false;
}

void TestFileTypes::realCacheTools()
{
    QFETCH(bool, toolsInPath);

    QTemporaryDir home, emptyBin;
    QVERIFY(home.isValid() && emptyBin.isValid());
    const QByteArray savedPath = qgetenv("PATH");
    // A search path with one empty folder hides the tools even where they are installed. In the
    // other row their absence fails the test at once, before the registration runs.
    if (!toolsInPath)
        qputenv("PATH", QFile::encodeName(emptyBin.path()));
    else
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty()
                     && !QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty(),
                 "scripts/install-deps installs desktop-file-utils and shared-mime-info");
    CFileTypeRegistration reg(kExe, home.path(), noSystemEntries()); // runs the tools it finds
    // The result is stored, and PATH is put back before the first check on it. A failing QVERIFY
    // returns from the function, and the tests after it would then run with the empty search path.
    const Outcome outcome = reg.Register();
    qputenv("PATH", savedPath);

    QVERIFY(outcome.ok());
    QCOMPARE(reg.WrittenFiles().size(), 2);
    const QByteArray desktopCache = readAll(home.filePath(QStringLiteral("applications/mimeinfo.cache")));
    const QByteArray globs = readAll(home.filePath(QStringLiteral("mime/globs2")));
    if (toolsInPath) {
        // The line break in front ties the match to the start of a line, and the semicolon marks
        // the end of the entry's name.
        QVERIFY2(desktopCache.contains("\napplication/x-zezurireradurez=ZEZURireradurez.desktop;"), desktopCache.constData());
        // The line break after "*.qd" keeps the pattern "*.qdv" from satisfying the check.
        // Starting at the colon leaves out the weight that stands before the type in globs2.
        QVERIFY2(globs.contains(":application/x-zezurireradurez:*.qd\n"), globs.constData());
    } else {
        // With no tool run, the files do not exist; the check relies on readAll giving an empty
        // array for them.
        QVERIFY(desktopCache.isEmpty());
        QVERIFY(globs.isEmpty());
    }
}

void TestFileTypes::failureReported_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("failedFile"); // relative to the data directory
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("tools");

    // A file in the place of the data folder stops the first step already, so nothing is written
    // and no tool is called.
    QTest::newRow("data directory is a file")
        << QStringLiteral("home file") << int(ENOTDIR) << QStringLiteral("mime/packages/ZEZURireradurez.xml")
        << QStringList() << QStringList();
    // The package is already in place when the entry fails, and its cache is still refreshed: a
    // failure in the second half does not undo or skip the first.
    QTest::newRow("applications is a file: the package is written, the entry is not")
        << QStringLiteral("applications file") << int(ENOTDIR)
        << QStringLiteral("applications/ZEZURireradurez.desktop")
        << QStringList{QStringLiteral("mime/packages/ZEZURireradurez.xml")}
        << QStringList{QStringLiteral("update-mime-database")};
    QTest::newRow("desktop entry is a directory")
        << QStringLiteral("desktop dir") << int(EISDIR) << QStringLiteral("applications/ZEZURireradurez.desktop")
        << QStringList{QStringLiteral("mime/packages/ZEZURireradurez.xml")}
        << QStringList{QStringLiteral("update-mime-database")};
    QTest::newRow("read-only data directory")
        << QStringLiteral("read-only") << int(EACCES) << QStringLiteral("mime/packages/ZEZURireradurez.xml")
        << QStringList() << QStringList();
}

void TestFileTypes::failureReported()
{
    QFETCH(QString, setup);
    QFETCH(int, error);
    QFETCH(QString, failedFile);
    QFETCH(QStringList, written);
    QFETCH(QStringList, tools);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Not created here, since each setup puts something different in this place: a file, a folder
    // or a folder without write permission.
    const QString home = dir.filePath(QStringLiteral("data"));
    if (setup == QLatin1String("home file")) {
        QVERIFY(writeAll(home, "x"));
    } else if (setup == QLatin1String("applications file")) {
        QVERIFY(QDir().mkpath(home));
        QVERIFY(writeAll(home + QStringLiteral("/applications"), "x"));
    } else if (setup == QLatin1String("desktop dir")) {
        // The folder inside makes the directory in the entry's place a non-empty one, so it cannot
        // simply be removed to make room. Replacing it by a rename then fails with EISDIR.
        QVERIFY(QDir().mkpath(home + QStringLiteral("/applications/ZEZURireradurez.desktop/inhalt")));
    } else if (setup == QLatin1String("read-only")) {
        // Root may write despite the missing permission bits, so Register would succeed and the
        // expected EACCES would not occur.
        if (::geteuid() == 0)
            QSKIP("permissions do not bind root");
        QVERIFY(QDir().mkpath(home));
        QVERIFY(::chmod(QFile::encodeName(home).constData(), 0555) == 0);
    }

    ToolCalls calls;
    CFileTypeRegistration reg(kExe, home, noSystemEntries());
    reg.SetToolRunner(calls.runner());
    const Outcome outcome = reg.Register();
    // Write permission comes back before the checks, because a failing one leaves the function at
    // once and would skip this step.
    if (setup == QLatin1String("read-only"))
        ::chmod(QFile::encodeName(home).constData(), 0755);

    QVERIFY(!outcome.ok());
    QCOMPARE(outcome.text(), Message223(error, home + QLatin1Char('/') + failedFile));
    QStringList writtenRelative;
    for (const QString &path : reg.WrittenFiles())
        writtenRelative << QDir(home).relativeFilePath(path);
    QCOMPARE(writtenRelative, written);
    QStringList programs;
    for (const QString &call : calls.calls)
        programs << call.section(QLatin1Char(' '), 0, 0);
    QCOMPARE(programs, tools);
}

void TestFileTypes::desktopEntry_data()
{
    QTest::addColumn<QString>("exe");
    // The value as it stands in the file, before any escape is undone.
    QTest::addColumn<QString>("execValue");

    QTest::newRow("plain") << kExe << QStringLiteral("\"/opt/tivor/bin/ZEZURireradurez\" %f");
    QTest::newRow("blank") << QStringLiteral("/home/anna/Mein Programm/ZEZURireradurez")
                           << QStringLiteral("\"/home/anna/Mein Programm/ZEZURireradurez\" %f");
    // The two layers for the quote: a"b is first quoted as a\"b, then the backslash is doubled for
    // the string value, which gives a\\"b in the file. The dollar sign goes the same way and ends
    // as \\$HOME.
    QTest::newRow("quote and dollar") << QStringLiteral("/opt/a\"b/$HOME/ZEZURireradurez")
                                      << QStringLiteral("\"/opt/a\\\\\"b/\\\\$HOME/ZEZURireradurez\" %f");
    QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/ZEZURireradurez")
                               << QStringLiteral("\"/opt/a\\\\\\\\b/ZEZURireradurez\" %f");
    QTest::newRow("percent") << QStringLiteral("/opt/100%/ZEZURireradurez")
                             << QStringLiteral("\"/opt/100%%/ZEZURireradurez\" %f");
    // The semicolon stays bare: it separates the items of list values such as MimeType, but Exec
    // is a single string.
    QTest::newRow("backtick and semicolon") << QStringLiteral("/opt/`id`;x/ZEZURireradurez")
                                            << QStringLiteral("\"/opt/\\\\`id\\\\`;x/ZEZURireradurez\" %f");
}

void TestFileTypes::desktopEntry()
{
    QFETCH(QString, exe);
    QFETCH(QString, execValue);

    const DesktopGroups groups = ParseDesktopEntry(CFileTypeRegistration::DesktopEntryText(exe));
    // A QMap returns its keys sorted, so "Desktop Action" stands before "Desktop Entry" whatever
    // their order in the file.
    QCOMPARE(groups.keys(), (QStringList{QStringLiteral("Desktop Action AnsichtDrucken"), QStringLiteral("Desktop Entry")}));
    const QMap<QString, QString> entry = groups.value(QStringLiteral("Desktop Entry"));
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("TIVOR qualitativ"));
    QCOMPARE(entry.value(QStringLiteral("MimeType")), QStringLiteral("application/x-zezurireradurez;"));
    QCOMPARE(entry.value(QStringLiteral("Actions")), QStringLiteral("AnsichtDrucken;"));
    QCOMPARE(entry.value(QStringLiteral("Exec")), execValue);
    const QMap<QString, QString> action = groups.value(QStringLiteral("Desktop Action AnsichtDrucken"));
    QCOMPARE(action.value(QStringLiteral("Name")), QStringLiteral("Ansicht/Drucken"));

    // Read back as a desktop environment reads it, the program path arrives unchanged.
    QCOMPARE(ExecArguments(entry.value(QStringLiteral("Exec"))), (QStringList{exe, QStringLiteral("%f")}));
    // The action starts the same program with "/p" in front of the file; that argument is what
    // tells it apart from a plain open.
    QCOMPARE(ExecArguments(action.value(QStringLiteral("Exec"))),
             (QStringList{exe, QStringLiteral("/p"), QStringLiteral("%f")}));
}

void TestFileTypes::mimeDatabaseKnowsTheExtensions()
{
    // This must be the folder that XDG_DATA_HOME names, as a folder of the test's own would stay
    // unknown to the MIME database. No cache is built here, so Qt has to read the package's XML.
    CFileTypeRegistration reg(kExe, m_MimeHome.path(), noSystemEntries());
    reg.SetToolRunner({});
    QVERIFY(reg.Register().ok());

    QMimeDatabase db;
    // The names need not exist as files, because MatchExtension looks at the name alone. The last
    // one shows that upper case matches too.
    for (const char *name : {"U_20040201_WVA_Brunnen.qd", "vorlage.qdv", "GROSS.QD"}) {
        const QMimeType type = db.mimeTypeForFile(QString::fromLatin1(name), QMimeDatabase::MatchExtension);
        QCOMPARE(type.name(), QStringLiteral("application/x-zezurireradurez"));
        QCOMPARE(type.comment(), QStringLiteral("TIVOR qualitativ"));
    }
    QVERIFY(db.mimeTypeForFile(QStringLiteral("daten.qdx"), QMimeDatabase::MatchExtension).name()
            != QStringLiteral("application/x-zezurireradurez"));
}

void TestFileTypes::foldersFromTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value"); // "<unset>" leaves the variable out
    QTest::addColumn<QStringList>("expected");

    const QStringList home{QDir::homePath() + QStringLiteral("/.local/share")};
    QTest::newRow("data home unset") << QByteArray("XDG_DATA_HOME") << QByteArray("<unset>") << home;
    QTest::newRow("data home empty") << QByteArray("XDG_DATA_HOME") << QByteArray("") << home;
    QTest::newRow("relative data home is ignored") << QByteArray("XDG_DATA_HOME") << QByteArray("daten/share") << home;
    // The slash at the end is removed, so paths built from the folder do not contain a double one.
    QTest::newRow("absolute data home") << QByteArray("XDG_DATA_HOME") << QByteArray("/srv/anna/share/")
                                        << QStringList{QStringLiteral("/srv/anna/share")};

    const QStringList system{QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    QTest::newRow("data dirs unset") << QByteArray("XDG_DATA_DIRS") << QByteArray("<unset>") << system;
    QTest::newRow("data dirs empty") << QByteArray("XDG_DATA_DIRS") << QByteArray("") << system;
    // When no usable folder remains after the relative ones are dropped, the default list applies,
    // just as for an empty variable.
    QTest::newRow("only relative data dirs") << QByteArray("XDG_DATA_DIRS") << QByteArray("share:daten") << system;
    // The value splits into "/srv/share/", "share", an empty part and "/usr/share". The relative
    // and the empty part are dropped, the slash at the end goes, and the order stays, since it
    // decides which folder is searched first.
    QTest::newRow("data dirs") << QByteArray("XDG_DATA_DIRS") << QByteArray("/srv/share/:share::/usr/share")
                               << QStringList{QStringLiteral("/srv/share"), QStringLiteral("/usr/share")};
}

void TestFileTypes::foldersFromTheEnvironment()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QStringList, expected);

    // The default and what a registration without explicit folders uses.
    QStringList defaults, used;
    {
        // Lives until the end of the inner block, so the variable has its old value again before
        // the comparisons, which may leave the function.
        const ScopedEnvironmentVariable set(variable.constData(), value);
        if (variable == "XDG_DATA_HOME") {
            defaults = QStringList{CFileTypeRegistration::DefaultDataHome()};
            // Register is not called on these objects, so the run leaves the user's real data
            // folder alone.
            used = QStringList{CFileTypeRegistration(kExe).DataHome()};
        } else {
            defaults = CFileTypeRegistration::DefaultSystemDataDirs();
            used = CFileTypeRegistration(kExe, m_MimeHome.path()).SystemDataDirs();
        }
    }
    QCOMPARE(defaults, expected);
    QCOMPARE(used, expected);
}

void TestFileTypes::systemEntriesServeTheType_data()
{
    // These keywords choose what is placed in the second system folder; the first stays empty, so
    // the search has to go on past a folder without entries.
    QTest::addColumn<QStringList>("system");   // the package's files in the second system folder
    QTest::addColumn<QString>("earlier");      // the user's files before the start
    QTest::addColumn<QStringList>("written");  // file names
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("kept");     // the user's files afterwards
    QTest::addColumn<QStringList>("tools");

    const QString mime = QStringLiteral("ZEZURireradurez.xml");
    const QString desktop = QStringLiteral("ZEZURireradurez.desktop");
    const QString mimeTool = QStringLiteral("update-mime-database");
    const QString desktopTool = QStringLiteral("update-desktop-database");
    const QStringList both{QStringLiteral("mime"), QStringLiteral("desktop")};

    QTest::newRow("package installed, first start") << both << QString() << QStringList() << QStringList()
                                                    << QStringList() << QStringList();
    QTest::newRow("package installed after earlier starts") << both << QStringLiteral("written")
                                                            << QStringList() << QStringList{mime, desktop}
                                                            << QStringList() << QStringList{mimeTool, desktopTool};
    // The user's entry names another program path than the current start, yet it is still removed.
    // An entry therefore counts as the program's own even if a different copy wrote it.
    QTest::newRow("written by a copy elsewhere") << both << QStringLiteral("written elsewhere")
                                                 << QStringList() << QStringList{mime, desktop}
                                                 << QStringList() << QStringList{mimeTool, desktopTool};
    // The changed entry is newer than the user's desktop cache, which is refreshed.
    QTest::newRow("the user changed the entry: kept") << both << QStringLiteral("desktop edited")
                                                      << QStringList() << QStringList{mime}
                                                      << QStringList{desktop} << QStringList{mimeTool, desktopTool};
    // Each file is decided by itself: the user's package goes because the system has one, while
    // the desktop entry stays because the system has none.
    QTest::newRow("only the MIME package installed") << QStringList{QStringLiteral("mime")} << QStringLiteral("written")
                                                     << QStringList() << QStringList{mime}
                                                     << QStringList{desktop} << QStringList{mimeTool};
    QTest::newRow("only the desktop entry installed") << QStringList{QStringLiteral("desktop")} << QString()
                                                      << QStringList{mime} << QStringList()
                                                      << QStringList{mime} << QStringList{mimeTool};
    QTest::newRow("no package") << QStringList() << QString() << QStringList{mime, desktop} << QStringList()
                                << QStringList{mime, desktop} << QStringList{mimeTool, desktopTool};
}

void TestFileTypes::systemEntriesServeTheType()
{
    QFETCH(QStringList, system);
    QFETCH(QString, earlier);
    QFETCH(QStringList, written);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, tools);

    QTemporaryDir home, first, second;
    QVERIFY(home.isValid() && first.isValid() && second.isValid());
    // The package's files as it installs them (other names than the user's files).
    if (system.contains(QLatin1String("mime"))) {
        QVERIFY(QDir().mkpath(second.filePath(QStringLiteral("mime/packages"))));
        // The package is placed under the name that SystemMimePackageName gives, which is also
        // where the registration is expected to find it.
        QVERIFY(writeAll(second.filePath(QStringLiteral("mime/packages/") + CFileTypeRegistration::SystemMimePackageName()),
                         CFileTypeRegistration::MimePackageText()));
    }
    if (system.contains(QLatin1String("desktop"))) {
        QVERIFY(QDir().mkpath(second.filePath(QStringLiteral("applications"))));
        QVERIFY(writeAll(second.filePath(QStringLiteral("applications/") + CFileTypeRegistration::SystemDesktopEntryName()),
                         "[Desktop Entry]\nType=Application\nName=TIVOR qualitativ\nExec=ZEZURireradurez %f\n"));
    }
    const QStringList systemDirs{first.path(), second.path()};

    if (!earlier.isEmpty()) {
        // An earlier start, before the package was installed.
        const QString exe = earlier == QLatin1String("written elsewhere") ? QStringLiteral("/home/anna/bin/ZEZURireradurez") : kExe;
        ToolCalls earlierTools;
        CFileTypeRegistration before(exe, home.path(), noSystemEntries());
        before.SetToolRunner(earlierTools.runner());
        QVERIFY(before.Register().ok());
        QCOMPARE(before.WrittenFiles().size(), 2);
        if (earlier == QLatin1String("desktop edited")) {
            // One added line is enough to make the entry the user's own, so it is kept although
            // the system has an entry. The cache's time is then moved back explicitly, because the
            // edit may follow the cache so closely that their times would be equal.
            QVERIFY(writeAll(before.DesktopEntryPath(), readAll(before.DesktopEntryPath()) + "Icon=mein-symbol\n"));
            // The desktop cache is older than the changed entry.
            QVERIFY(SetModified(home.filePath(QStringLiteral("applications/mimeinfo.cache")),
                                QFileInfo(before.DesktopEntryPath()).lastModified().addSecs(-3600)));
        }
    }
    // Taken after the edit and before the start under test, as the reference for the unchanged
    // text. In the rows without earlier files there is nothing to read, and the value is not used.
    const QByteArray editedDesktop = readAll(home.filePath(QStringLiteral("applications/ZEZURireradurez.desktop")));

    ToolCalls calls;
    CFileTypeRegistration reg(kExe, home.path(), systemDirs);
    reg.SetToolRunner(calls.runner());
    QVERIFY(reg.Register().ok());
    QCOMPARE(reg.SystemMimePackage().isEmpty(), !system.contains(QLatin1String("mime")));
    QCOMPARE(reg.SystemDesktopEntry().isEmpty(), !system.contains(QLatin1String("desktop")));

    QStringList names;
    for (const QString &path : reg.WrittenFiles())
        names << QFileInfo(path).fileName();
    QCOMPARE(names, written);
    names.clear();
    for (const QString &path : reg.RemovedFiles())
        names << QFileInfo(path).fileName();
    QCOMPARE(names, removed);
    QStringList programs;
    for (const QString &call : calls.calls)
        programs << call.section(QLatin1Char(' '), 0, 0);
    QCOMPARE(programs, tools);

    names.clear();
    // Looks at the disk and does not rely on the registration's own lists, so a file reported as
    // removed but still present would be noticed.
    for (const QString &path : {reg.MimePackagePath(), reg.DesktopEntryPath()})
        if (QFileInfo::exists(path))
            names << QFileInfo(path).fileName();
    QCOMPARE(names, kept);
    if (earlier == QLatin1String("desktop edited"))
        QCOMPARE(readAll(reg.DesktopEntryPath()), editedDesktop); // the user's text, unchanged

    // The start after changes nothing more.
    ToolCalls again;
    // The caches that were refreshed after a removal have to count as current as well, or the
    // tools would run at every start once the package is installed.
    CFileTypeRegistration next(kExe, home.path(), systemDirs);
    next.SetToolRunner(again.runner());
    QVERIFY(next.Register().ok());
    QVERIFY(next.WrittenFiles().isEmpty());
    QVERIFY(next.RemovedFiles().isEmpty());
    QVERIFY(again.calls.isEmpty());
}

void TestFileTypes::staleEntriesLeaveTheCaches()
{
    // With the real tools: once the package's entries exist, the user's caches no longer name
    // the user's entry, so the desktop takes the package's.
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty());
    QTemporaryDir home, system;
    QVERIFY(home.isValid() && system.isValid());
    // No runner is set here or on the second registration, so both call the installed tools and
    // the caches below have their real content.
    CFileTypeRegistration before(kExe, home.path(), noSystemEntries());
    QVERIFY(before.Register().ok());
    const QString desktopCache = home.filePath(QStringLiteral("applications/mimeinfo.cache"));
    // Checked first so that the absence at the end means something: the entry really was in the
    // caches before the package came.
    QVERIFY(readAll(desktopCache).contains("=ZEZURireradurez.desktop;"));
    QVERIFY(readAll(home.filePath(QStringLiteral("mime/globs2"))).contains(":application/x-zezurireradurez:*.qd\n"));

    QVERIFY(QDir().mkpath(system.filePath(QStringLiteral("applications"))));
    QVERIFY(QDir().mkpath(system.filePath(QStringLiteral("mime/packages"))));
    QVERIFY(writeAll(system.filePath(QStringLiteral("applications/") + CFileTypeRegistration::SystemDesktopEntryName()),
                     "[Desktop Entry]\nType=Application\nName=TIVOR qualitativ\nExec=ZEZURireradurez %f\n"));
    QVERIFY(writeAll(system.filePath(QStringLiteral("mime/packages/") + CFileTypeRegistration::SystemMimePackageName()),
                     CFileTypeRegistration::MimePackageText()));
    CFileTypeRegistration after(kExe, home.path(), {system.path()});
    QVERIFY(after.Register().ok());
    QCOMPARE(after.RemovedFiles().size(), 2);
    // Searches for the bare file name anywhere in the cache, which is stricter than the "=...;"
    // form above. The package's entry does not show up either, as this cache covers the user's
    // folder alone.
    QVERIFY2(!readAll(desktopCache).contains("ZEZURireradurez.desktop"), readAll(desktopCache).constData());
    // The type's name must be gone from the user's globs altogether, not just its "*.qd" line, so
    // this search is wider than the one made before the package came.
    QVERIFY(!readAll(home.filePath(QStringLiteral("mime/globs2"))).contains("zezurireradurez"));
}

// The test class with Q_OBJECT is declared in a .cpp file, so its generated meta-object code has
// to be included after it; without that the program would not link.
QTEST_MAIN(TestFileTypes)
#include "tst_filetypes.moc"
