// The installation as a Debian package. The package is made with CPack from the tree that is
// already built, unpacked with dpkg-deb into a temporary root, and checked there: its layout and
// control data, the shipped desktop entry, MIME package and metainfo with the desktop's own
// validators, the maintainer scripts on a root of their own, and the unpacked programs run from
// the root: qdtool on a data set, the program's start-up in print mode and its first start for
// a new user, after which the desktop (gio) names the program for the data-set type.
//
// A started program runs until it is ended: the test waits until its window can be found
// through the registry of running copies, as a second copy would find it, and then ends it
// with SIGTERM.

#include "GuiTestSupport.h"
#include "TestSupport.h"

#include "app/FileTypes.h"
#include "ui/RunningCopies.h"
#include "document/Messages.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kExeName = QStringLiteral(TIVOR_EXE_NAME);
const QString kAppId = QStringLiteral(TIVOR_APP_ID);
const QString kProgramDir = QStringLiteral("usr/" TIVOR_PROGRAM_DIR);
const QString kMimeType = QString::fromLatin1(CFileTypeRegistration::kMimeType);

// The tools the packaging and its checks use; scripts/install-deps installs them.
const char *const kTools[] = {"dpkg-deb", "dpkg-shlibdeps", "desktop-file-validate", "appstreamcli",
                              "update-desktop-database", "update-mime-database", "gio", "gzip"};

struct RunResult
{
    bool bFinished = false;
    int nExit = -1;
    QByteArray out;
    QByteArray err;
};

RunResult Run(const QString &program, const QStringList &args, const QProcessEnvironment &env = {},
              int timeoutMs = 600000)
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    RunResult r;
    r.bFinished = p.waitForStarted() && p.waitForFinished(timeoutMs);
    if (!r.bFinished) {
        p.kill();
        p.waitForFinished();
    }
    r.nExit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QString Describe(const RunResult &r)
{
    return QStringLiteral("exit %1\n--- stdout\n%2\n--- stderr\n%3")
        .arg(r.nExit)
        .arg(QString::fromLocal8Bit(r.out.right(4000)), QString::fromLocal8Bit(r.err.right(4000)));
}

// The environment of a user who has never started the program: own home, data, runtime and
// temporary folders below `base`, no system data folders.
QProcessEnvironment NewUserEnvironment(const QString &base)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *dir : {"home", "data", "runtime", "tmp", "system-data"}) {
        QDir().mkpath(base + QLatin1Char('/') + QLatin1String(dir));
    }
    ::chmod(QFile::encodeName(base + QStringLiteral("/runtime")).constData(), 0700);
    env.insert(QStringLiteral("HOME"), base + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), base + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), base + QStringLiteral("/system-data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), base + QStringLiteral("/home/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), base + QStringLiteral("/home/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("TMPDIR"), base + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

// A started copy of the program, ended with SIGTERM when the test is done with it.
class CStartedProgram
{
public:
    CStartedProgram(const QString &program, const QStringList &args, const QProcessEnvironment &env)
        : m_sRuntime(env.value(QStringLiteral("XDG_RUNTIME_DIR")))
    {
        m_Process.setProcessEnvironment(env);
        m_Process.setProcessChannelMode(QProcess::MergedChannels);
        m_Process.start(program, args);
    }
    ~CStartedProgram() { end(); }

    // Waits until the copy shows a window with exactly this title, as another copy of the
    // program would look for it. False when the copy ends first (or after a long time).
    bool waitForWindow(const QString &title)
    {
        CRunningCopies copies(m_sRuntime + QLatin1Char('/') + kExeName);
        QDeadlineTimer deadline(300000);
        while (!deadline.hasExpired()) {
            if (m_Process.state() == QProcess::NotRunning)
                return false;
            if (!copies.FindWindowOfOtherCopy(title).isNull())
                return true;
            m_Process.waitForFinished(200);
        }
        return false;
    }
    // Ends the copy with SIGTERM. True when it was still running and the signal ended it.
    bool end()
    {
        if (m_Process.state() == QProcess::NotRunning)
            return false;
        m_Process.terminate();
        if (m_Process.waitForFinished(60000))
            return true;
        m_Process.kill();
        m_Process.waitForFinished(60000);
        return false;
    }
    QString output() { return QString::fromLocal8Bit(m_Process.readAll().right(4000)); }

private:
    QString m_sRuntime;
    QProcess m_Process;
};

QString GioDefault(const QProcessEnvironment &env)
{
    const RunResult r = Run(QStringLiteral("gio"), {QStringLiteral("mime"), kMimeType}, env, 60000);
    // First line: Default application for "type": NAME.desktop (or "No default applications ...").
    const QString first = QString::fromUtf8(r.out).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!first.startsWith(QLatin1String("Default application")))
        return QString();
    return first.section(QLatin1Char(' '), -1);
}

QString ControlField(const QByteArray &control, const char *field)
{
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : control.split('\n'))
        if (line.startsWith(key))
            return QString::fromUtf8(line.mid(key.size()).trimmed());
    return QString();
}

// The package names of the Depends field, without their versions.
QStringList DependsOf(const QByteArray &control)
{
    QStringList names;
    for (const QString &item : ControlField(control, "Depends").split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << item.trimmed().section(QLatin1Char(' '), 0, 0);
    return names;
}

} // namespace

class TestInstallation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void layout_data();
    void layout();
    void control();
    void shippedFilesValidate();
    void mimePackageMatchesTheProgram();
    void manPages_data();
    void manPages();
    void maintainerScriptsUpdateTheDatabases();

    void qdtoolRunsFromThePackage_data();
    void qdtoolRunsFromThePackage();
    void printModeStartsFromThePackage();
    void firstStartRegistersTheFileType();

private:
    QString root(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_sRoot : m_sRoot + QLatin1Char('/') + relative;
    }

    QTemporaryDir m_Work;
    QString m_sPackage;
    QString m_sRoot;
    QString m_sControlDir;
};

void TestInstallation::initTestCase()
{
    InstallPlatformNoteFilter();
    QVERIFY(m_Work.isValid());
    for (const char *tool : kTools)
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                 qPrintable(QStringLiteral("%1 is missing (scripts/install-deps installs it)").arg(QLatin1String(tool))));

    // The package of the built tree; making it installs what was built and builds nothing.
    const QString out = m_Work.filePath(QStringLiteral("package"));
    const RunResult made = Run(QStringLiteral(TIVOR_CPACK_COMMAND),
                               {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                QStringLiteral(TIVOR_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out});
    QVERIFY2(made.bFinished && made.nExit == 0, qPrintable(Describe(made)));
    const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    m_sPackage = out + QLatin1Char('/') + debs.first();
    QVERIFY2(debs.first().startsWith(QStringLiteral(TIVOR_PACKAGE_NAME "_" TIVOR_VERSION "_")), qPrintable(debs.first()));

    m_sRoot = m_Work.filePath(QStringLiteral("root"));
    m_sControlDir = m_Work.filePath(QStringLiteral("control"));
    RunResult r = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_sPackage, m_sRoot});
    QVERIFY2(r.nExit == 0, qPrintable(Describe(r)));
    r = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), m_sPackage, m_sControlDir});
    QVERIFY2(r.nExit == 0, qPrintable(Describe(r)));
}

void TestInstallation::layout_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind"); // "program", "file" or the target of a link

    QTest::newRow("program") << kProgramDir + QLatin1Char('/') + kExeName << QStringLiteral("program");
    QTest::newRow("qdtool") << kProgramDir + QStringLiteral("/qdtool") << QStringLiteral("program");
    QTest::newRow("key data") << kProgramDir + QLatin1Char('/') + kExeName + QStringLiteral(".dat") << QStringLiteral("file");
    QTest::newRow("help") << kProgramDir + QLatin1Char('/') + kExeName + QStringLiteral(".htm") << QStringLiteral("file");
    QTest::newRow("program link") << QStringLiteral("usr/bin/") + kExeName
                                  << QStringLiteral("../" TIVOR_PROGRAM_DIR "/") + kExeName;
    QTest::newRow("qdtool link") << QStringLiteral("usr/bin/qdtool") << QStringLiteral("../" TIVOR_PROGRAM_DIR "/qdtool");
    QTest::newRow("desktop entry") << QStringLiteral("usr/share/applications/") + kAppId + QStringLiteral(".desktop")
                                   << QStringLiteral("file");
    QTest::newRow("MIME package") << QStringLiteral("usr/share/mime/packages/") + kAppId + QStringLiteral(".xml")
                                  << QStringLiteral("file");
    QTest::newRow("metainfo") << QStringLiteral("usr/share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml")
                              << QStringLiteral("file");
    QTest::newRow("man page qdtool") << QStringLiteral("usr/share/man/de/man1/qdtool.1.gz") << QStringLiteral("file");
    QTest::newRow("man page program") << QStringLiteral("usr/share/man/de/man1/") + kExeName + QStringLiteral(".1.gz")
                                      << QStringLiteral("file");
    const QString mimeIcon = QString(kMimeType).replace(QLatin1Char('/'), QLatin1Char('-'));
    for (const char *size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
        const QString dir = QStringLiteral("usr/share/icons/hicolor/") + QLatin1String(size);
        QTest::addRow("icon %s", size) << dir + QStringLiteral("/apps/") + kAppId + QStringLiteral(".png")
                                       << QStringLiteral("png ") + QLatin1String(size);
        QTest::addRow("type icon %s", size) << dir + QStringLiteral("/mimetypes/") + mimeIcon + QStringLiteral(".png")
                                            << QStringLiteral("png ") + QLatin1String(size);
    }
    QTest::newRow("scalable icon") << QStringLiteral("usr/share/icons/hicolor/scalable/apps/") + kAppId + QStringLiteral(".svg")
                                   << QStringLiteral("svg");
    QTest::newRow("scalable type icon")
        << QStringLiteral("usr/share/icons/hicolor/scalable/mimetypes/") + mimeIcon + QStringLiteral(".svg")
        << QStringLiteral("svg");
}

void TestInstallation::layout()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);

    const QFileInfo fi(root(path));
    if (kind == QLatin1String("program")) {
        QVERIFY2(fi.isFile() && !fi.isSymLink() && fi.isExecutable(), qPrintable(path));
    } else if (kind.startsWith(QLatin1String("../"))) {
        // A relative link, so it holds in any root, that leads to the installed program.
        char target[4096];
        const ssize_t n = ::readlink(QFile::encodeName(root(path)).constData(), target, sizeof(target) - 1);
        QVERIFY2(n > 0, qPrintable(path));
        QCOMPARE(QString::fromLocal8Bit(target, int(n)), kind);
        const QFileInfo program(fi.absolutePath() + QLatin1Char('/') + kind);
        QVERIFY(program.isFile() && program.isExecutable());
        QCOMPARE(fi.canonicalFilePath(), program.canonicalFilePath());
    } else {
        QVERIFY2(fi.isFile() && !fi.isSymLink() && fi.size() > 0, qPrintable(path));
        QVERIFY2(!fi.isExecutable(), qPrintable(path));
        if (kind.startsWith(QLatin1String("png "))) {
            const QImage image(root(path));
            QCOMPARE(QStringLiteral("png %1x%2").arg(image.width()).arg(image.height()), kind);
            QVERIFY(image.hasAlphaChannel());
        } else if (kind == QLatin1String("svg")) {
            QVERIFY(readAll(root(path)).contains("<svg xmlns=\"http://www.w3.org/2000/svg\""));
        }
    }
    // Debian wants every file readable by everyone and writable by its owner only.
    if (!fi.isSymLink()) {
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(root(path)).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), kind == QLatin1String("program") ? 0755 : 0644);
    }
}

void TestInstallation::control()
{
    const QByteArray control = readAll(m_sControlDir + QStringLiteral("/control"));
    QCOMPARE(ControlField(control, "Package"), QStringLiteral(TIVOR_PACKAGE_NAME));
    QCOMPARE(ControlField(control, "Version"), QStringLiteral(TIVOR_VERSION));
    QCOMPARE(ControlField(control, "Architecture"),
             QString::fromUtf8(Run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).out.trimmed()));

    // The libraries come from the binaries; the helper process of the browser engine is named.
    const QStringList depends = DependsOf(control);
    for (const char *name : {"libc6", "libqt6core6", "libqt6widgets6", "libqt6webenginewidgets6", "libxml2",
                             "libxslt1.1", "libqt6webenginecore6-bin"})
        QVERIFY2(depends.contains(QLatin1String(name)), qPrintable(depends.join(QStringLiteral(", "))));

    // The maintainer scripts are there and runnable.
    for (const char *script : {"postinst", "postrm"}) {
        const QFileInfo fi(m_sControlDir + QLatin1Char('/') + QLatin1String(script));
        QVERIFY2(fi.isFile() && fi.isExecutable(), script);
    }
    // The key data shipped are the project's key data.
    QCOMPARE(readAll(root(kProgramDir + QLatin1Char('/') + kExeName + QStringLiteral(".dat"))), readAll(keyDataPath()));
}

void TestInstallation::shippedFilesValidate()
{
    const QString desktop = root(QStringLiteral("usr/share/applications/") + kAppId + QStringLiteral(".desktop"));
    RunResult r = Run(QStringLiteral("desktop-file-validate"), {desktop});
    QVERIFY2(r.nExit == 0 && r.out.trimmed().isEmpty(), qPrintable(Describe(r)));

    const QString metainfo = root(QStringLiteral("usr/share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml"));
    r = Run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
    QVERIFY2(r.nExit == 0, qPrintable(Describe(r)));
    // The whole tree: the metainfo's desktop entry and icon are where it says.
    r = Run(QStringLiteral("appstreamcli"), {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), root()});
    QVERIFY2(r.nExit == 0, qPrintable(Describe(r)));

    // The desktop entry: the program by its name in the search path, its file type, its icon
    // and the print action.
    const QStringList lines = QString::fromUtf8(readAll(desktop)).split(QLatin1Char('\n'));
    const QString action = QLatin1String(CFileTypeRegistration::kPrintActionId);
    const QStringList wanted{QStringLiteral("[Desktop Entry]"),
                             QStringLiteral("Type=Application"),
                             QStringLiteral("Name=TIVOR qualitativ"),
                             QStringLiteral("Exec=") + kExeName + QStringLiteral(" %f"),
                             QStringLiteral("Icon=") + kAppId,
                             QStringLiteral("MimeType=") + kMimeType + QLatin1Char(';'),
                             QStringLiteral("Actions=") + action + QLatin1Char(';'),
                             QStringLiteral("[Desktop Action ") + action + QLatin1Char(']'),
                             QStringLiteral("Name=Ansicht/Drucken"),
                             QStringLiteral("Exec=") + kExeName + QStringLiteral(" /p %f")};
    int at = 0;
    for (const QString &line : wanted) {
        const int found = lines.indexOf(line, at);
        QVERIFY2(found >= 0, qPrintable(line));
        if (line.startsWith(QLatin1Char('[')))
            at = found; // the keys that follow belong to this group
    }

    // The MIME package: the database tool reads it without a complaint and learns both patterns.
    QTemporaryDir mime;
    QVERIFY(QDir().mkpath(mime.filePath(QStringLiteral("packages"))));
    QVERIFY(QFile::copy(root(QStringLiteral("usr/share/mime/packages/") + kAppId + QStringLiteral(".xml")),
                        mime.filePath(QStringLiteral("packages/package.xml"))));
    r = Run(QStringLiteral("update-mime-database"), {QStringLiteral("-V"), mime.path()});
    QVERIFY2(r.nExit == 0 && !r.err.contains("arning") && !r.err.contains("rror"), qPrintable(Describe(r)));
    const QByteArray globs = readAll(mime.filePath(QStringLiteral("globs2")));
    QVERIFY2(globs.contains(":" + kMimeType.toLatin1() + ":*.qd\n"), globs.constData());
    QVERIFY2(globs.contains(":" + kMimeType.toLatin1() + ":*.qdv\n"), globs.constData());
}

void TestInstallation::mimePackageMatchesTheProgram()
{
    // The system-wide package and the one the program writes for its user say the same, so the
    // type reads alike whichever of the two a desktop takes.
    QCOMPARE(readAll(root(QStringLiteral("usr/share/mime/packages/") + kAppId + QStringLiteral(".xml"))),
             CFileTypeRegistration::MimePackageText());
}

void TestInstallation::manPages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("contains");

    QTest::newRow("qdtool") << QStringLiteral("qdtool")
                            << QStringList{QStringLiteral(".TH QDTOOL 1 \"\" \"TIVOR qualitativ " TIVOR_VERSION "\""),
                                           QStringLiteral(".B check"), QStringLiteral(".B import"),
                                           QStringLiteral(".B export"), QStringLiteral(".B report"),
                                           QStringLiteral(".SH EXIT\\-STATUS")};
    QTest::newRow("program") << kExeName
                             << QStringList{QStringLiteral(".TH ZEZURIRERADUREZ 1"), QStringLiteral(".B /p"),
                                            QStringLiteral(".I ZEZURireradurez.dat")};
}

void TestInstallation::manPages()
{
    QFETCH(QString, page);
    QFETCH(QStringList, contains);

    const RunResult r = Run(QStringLiteral("gzip"), {QStringLiteral("-dc"),
                            root(QStringLiteral("usr/share/man/de/man1/") + page + QStringLiteral(".1.gz"))});
    QVERIFY2(r.nExit == 0, qPrintable(Describe(r)));
    const QString text = QString::fromUtf8(r.out);
    for (const QString &part : contains)
        QVERIFY2(text.contains(part), qPrintable(part));
    QVERIFY(!text.contains(QLatin1Char('@'))); // every placeholder is filled
}

void TestInstallation::maintainerScriptsUpdateTheDatabases()
{
    // A root of its own with the package's desktop entry and MIME package; the scripts act on
    // $DPKG_ROOT as dpkg gives it to them.
    QTemporaryDir dpkgRoot;
    QVERIFY(dpkgRoot.isValid());
    const QString apps = dpkgRoot.filePath(QStringLiteral("usr/share/applications"));
    const QString packages = dpkgRoot.filePath(QStringLiteral("usr/share/mime/packages"));
    QVERIFY(QDir().mkpath(apps));
    QVERIFY(QDir().mkpath(packages));
    const QString desktop = apps + QLatin1Char('/') + kAppId + QStringLiteral(".desktop");
    const QString package = packages + QLatin1Char('/') + kAppId + QStringLiteral(".xml");
    QVERIFY(QFile::copy(root(QStringLiteral("usr/share/applications/") + kAppId + QStringLiteral(".desktop")), desktop));
    QVERIFY(QFile::copy(root(QStringLiteral("usr/share/mime/packages/") + kAppId + QStringLiteral(".xml")), package));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DPKG_ROOT"), dpkgRoot.path());
    RunResult r = Run(QStringLiteral("sh"), {m_sControlDir + QStringLiteral("/postinst"), QStringLiteral("configure")}, env);
    QVERIFY2(r.nExit == 0, qPrintable(Describe(r)));
    const QByteArray mapping = kMimeType.toLatin1() + '=' + kAppId.toLatin1() + ".desktop;";
    QVERIFY2(readAll(apps + QStringLiteral("/mimeinfo.cache")).contains(mapping), mapping.constData());
    QVERIFY(readAll(dpkgRoot.filePath(QStringLiteral("usr/share/mime/globs2"))).contains(":" + kMimeType.toLatin1() + ":*.qd\n"));

    // A desktop with that system folder and a new user opens .qd files with the program (the
    // entry counts only when its program is in the search path).
    QTemporaryDir user;
    QVERIFY(user.isValid());
    QProcessEnvironment userEnv = NewUserEnvironment(user.path());
    userEnv.insert(QStringLiteral("XDG_DATA_DIRS"), dpkgRoot.filePath(QStringLiteral("usr/share")));
    userEnv.insert(QStringLiteral("PATH"), root(QStringLiteral("usr/bin")) + QLatin1Char(':') + userEnv.value(QStringLiteral("PATH")));
    QCOMPARE(GioDefault(userEnv), kAppId + QStringLiteral(".desktop"));

    // dpkg removes the files, then postrm lets the databases forget them.
    QVERIFY(QFile::remove(desktop));
    QVERIFY(QFile::remove(package));
    r = Run(QStringLiteral("sh"), {m_sControlDir + QStringLiteral("/postrm"), QStringLiteral("remove")}, env);
    QVERIFY2(r.nExit == 0, qPrintable(Describe(r)));
    QVERIFY(!readAll(apps + QStringLiteral("/mimeinfo.cache")).contains(kAppId.toLatin1()));
    QVERIFY(!readAll(dpkgRoot.filePath(QStringLiteral("usr/share/mime/globs2"))).contains(kMimeType.toLatin1()));
    QCOMPARE(GioDefault(userEnv), QString());
}

void TestInstallation::qdtoolRunsFromThePackage_data()
{
    QTest::addColumn<QStringList>("args"); // {data} the fixtures, {tmp} a temporary folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // the start of stdout
    QTest::addColumn<QString>("written"); // a file the run writes, with a text it contains

    // Each run needs the key data: without them the tool would end with exit status 2.
    QTest::newRow("check") << QStringList{QStringLiteral("check"), QStringLiteral("{data}/plausibility.qd")} << 1
                           << QStringLiteral("1108: ") << QString();
    QTest::newRow("import") << QStringList{QStringLiteral("import"), QStringLiteral("{data}/exchange_full.mng"),
                                           QStringLiteral("{tmp}/import.qd")}
                            << 0 << QString() << QStringLiteral("import.qd|<Datenaustausch ");
    QTest::newRow("report") << QStringList{QStringLiteral("report"), QStringLiteral("{data}/report_small.qd"),
                                           QStringLiteral("{tmp}/report.html")}
                            << 0 << QString() << QStringLiteral("report.html|{data}/report_small.qd");
}

void TestInstallation::qdtoolRunsFromThePackage()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, written);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    for (QString &a : args)
        a.replace(QStringLiteral("{data}"), QStringLiteral(TIVOR_TEST_DATA_DIR)).replace(QStringLiteral("{tmp}"), tmp.path());
    // No --keydata: the tool reads the key data that lie next to it, called through its link.
    const RunResult r = Run(root(QStringLiteral("usr/bin/qdtool")), args);
    QVERIFY2(r.bFinished && r.nExit == exitCode, qPrintable(Describe(r)));
    QVERIFY2(QString::fromLocal8Bit(r.out).startsWith(output), qPrintable(Describe(r)));
    if (!written.isEmpty()) {
        const QString file = tmp.filePath(written.section(QLatin1Char('|'), 0, 0));
        const QString text = written.section(QLatin1Char('|'), 1).replace(QStringLiteral("{data}"),
                                                                          QStringLiteral(TIVOR_TEST_DATA_DIR));
        QVERIFY2(QString::fromUtf8(readAll(file)).contains(text), qPrintable(file));
    }
}

void TestInstallation::printModeStartsFromThePackage()
{
    QTemporaryDir user;
    QVERIFY(user.isValid());
    const QProcessEnvironment env = NewUserEnvironment(user.path());
    const QString file = user.filePath(QStringLiteral("bericht.qd"));
    QVERIFY(QFile::copy(testDataPath(QStringLiteral("report_small.qd")), file));

    // Started through the link in usr/bin, as the desktop entry starts it.
    CStartedProgram program(root(QStringLiteral("usr/bin/")) + kExeName, {QStringLiteral("/p"), file}, env);
    const QString title = LoadString(103) + QStringLiteral(" - ") + file;
    QVERIFY2(program.waitForWindow(title), qPrintable(program.output()));
    // It read the key data next to itself (without them it would have ended with a message)
    // and registered the file types for its real path.
    const QString desktopEntry = user.filePath(QStringLiteral("data/applications/") + kExeName + QStringLiteral(".desktop"));
    QCOMPARE(readAll(desktopEntry),
             CFileTypeRegistration::DesktopEntryText(QFileInfo(root(kProgramDir + QLatin1Char('/') + kExeName))
                                                         .canonicalFilePath()));
    QVERIFY(program.end());
}

void TestInstallation::firstStartRegistersTheFileType()
{
    QTemporaryDir user;
    QVERIFY(user.isValid());
    const QProcessEnvironment env = NewUserEnvironment(user.path());
    // Before the first start the desktop knows no program for data sets.
    QCOMPARE(GioDefault(env), QString());

    CStartedProgram program(root(QStringLiteral("usr/bin/")) + kExeName, {}, env);
    QVERIFY2(program.waitForWindow(ProgramTitle()), qPrintable(program.output()));
    QVERIFY(program.end());

    // Right after that start the desktop names the program's entry for the type.
    QCOMPARE(GioDefault(env), kExeName + QStringLiteral(".desktop"));
    const QString desktopEntry = user.filePath(QStringLiteral("data/applications/") + kExeName + QStringLiteral(".desktop"));
    const RunResult r = Run(QStringLiteral("desktop-file-validate"), {desktopEntry});
    QVERIFY2(r.nExit == 0 && r.out.trimmed().isEmpty(), qPrintable(Describe(r)));
}

QTEST_MAIN(TestInstallation)
#include "tst_installation.moc"
