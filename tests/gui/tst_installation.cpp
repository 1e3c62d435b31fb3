// The installation as a Debian package. The package is made with CPack from the tree that is
// already built, unpacked with dpkg-deb into a temporary root, and checked there: its layout and
// control data, copyright and changelog, the shipped desktop entry, MIME package and metainfo
// with the desktop's own validators, and the unpacked programs run from the root: qdtool on a
// data set and on the administrator's key data, the program's start-up in print mode and its
// first start for a new user, after which the desktop (gio) names the program for the data-set
// type, and a start once the package's own entries are in the desktop's databases, after which
// the desktop names the package's entry. dpkg itself installs the package into an empty root of
// its own, reinstalls it over changed key data of the administrator and purges it.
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
#include <QRegularExpression>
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
const char *const kTools[] = {"dpkg", "dpkg-deb", "readelf", "dpkg-shlibdeps", "dpkg-parsechangelog", "desktop-file-validate",
                              "appstreamcli", "update-desktop-database", "update-mime-database", "gio", "gzip"};
const QString kAdminKeyData = QStringLiteral("etc/" TIVOR_PACKAGE_NAME "/") + kExeName + QStringLiteral(".dat");
const QString kDocDir = QStringLiteral("usr/share/doc/" TIVOR_PACKAGE_NAME);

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
    void copyrightAndChangelog();
    void manPages_data();
    void manPages();

    void qdtoolRunsFromThePackage_data();
    void qdtoolRunsFromThePackage();
    void qdtoolPrefersTheAdministratorsKeyData();
    void printModeStartsFromThePackage();
    void firstStartRegistersTheFileType();
    void packagedEntriesServeTheType();
    void dpkgKeepsTheAdministratorsKeyData();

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
    QTest::newRow("administrator's key data") << kAdminKeyData << QStringLiteral("file");
    QTest::newRow("copyright") << kDocDir + QStringLiteral("/copyright") << QStringLiteral("file");
    QTest::newRow("changelog") << kDocDir + QStringLiteral("/changelog.gz") << QStringLiteral("file");
    QTest::newRow("lintian overrides") << QStringLiteral("usr/share/lintian/overrides/" TIVOR_PACKAGE_NAME)
                                       << QStringLiteral("file");
    // The view/print modules, which the programs load from their folder "modules".
    QTest::newRow("view/print module") << kProgramDir + QStringLiteral("/modules/libtivor_report.so") << QStringLiteral("file");
    QTest::newRow("PDF module") << kProgramDir + QStringLiteral("/modules/libtivor_pdf.so") << QStringLiteral("file");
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
    for (const char *dir : {"man1", "de/man1"}) {
        const QString man = QStringLiteral("usr/share/man/") + QLatin1String(dir);
        QTest::addRow("man page qdtool %s", dir) << man + QStringLiteral("/qdtool.1.gz") << QStringLiteral("file");
        QTest::addRow("man page program %s", dir) << man + QLatin1Char('/') + kExeName + QStringLiteral(".1.gz")
                                                  << QStringLiteral("file");
    }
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
        // Stripped as Debian strips: no symbols, no compiler notes.
        const RunResult sections = Run(QStringLiteral("readelf"), {QStringLiteral("-S"), QStringLiteral("-W"), fi.filePath()});
        QVERIFY2(sections.nExit == 0 && sections.out.contains(" .text "), qPrintable(Describe(sections)));
        for (const char *section : {" .comment ", " .symtab ", " .debug_info "})
            QVERIFY2(!sections.out.contains(section), section);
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

    // A maintainer a mail can reach: a name and an address with a domain, not this machine.
    const QString maintainer = ControlField(control, "Maintainer");
    const QRegularExpression address(QStringLiteral("^[^<>@]+ <[^<>@\\s]+@[a-z0-9-]+(\\.[a-z0-9-]+)*\\.[a-z]{2,}>$"));
    QVERIFY2(address.match(maintainer).hasMatch(), qPrintable(maintainer));
    QVERIFY2(!maintainer.contains(QLatin1String("localhost")) && !maintainer.contains(QLatin1String(".local>")),
             qPrintable(maintainer));

    // The libraries come from the binaries; the helper process of the browser engine is named,
    // and the fonts the reports and dialogs are laid out for.
    const QStringList depends = DependsOf(control);
    for (const char *name : {"libc6", "libqt6core6", "libqt6widgets6", "libqt6webenginewidgets6", "libxml2",
                             "libxslt1.1", "libqt6webenginecore6-bin", "fonts-liberation"})
        QVERIFY2(depends.contains(QLatin1String(name)), qPrintable(depends.join(QStringLiteral(", "))));

    // No maintainer scripts: the triggers of the desktop and MIME databases do their work.
    QStringList controlFiles = QDir(m_sControlDir).entryList(QDir::Files, QDir::Name);
    QCOMPARE(controlFiles, (QStringList{QStringLiteral("conffiles"), QStringLiteral("control"), QStringLiteral("md5sums")}));
    // The administrator's key data are a conffile, so an update never replaces them silently.
    QCOMPARE(readAll(m_sControlDir + QStringLiteral("/conffiles")), QByteArray("/") + kAdminKeyData.toLatin1() + '\n');

    // The key data shipped are the project's key data, in both places.
    QCOMPARE(readAll(root(kProgramDir + QLatin1Char('/') + kExeName + QStringLiteral(".dat"))), readAll(keyDataPath()));
    QCOMPARE(readAll(root(kAdminKeyData)), readAll(keyDataPath()));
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

    QTest::addColumn<QString>("dir");

    for (const char *dir : {"man1", "de/man1"}) {
        QTest::addRow("qdtool %s", dir)
            << QStringLiteral("qdtool")
            << QStringList{QStringLiteral(".TH QDTOOL 1 \"\" \"TIVOR qualitativ " TIVOR_VERSION "\""),
                           QStringLiteral(".B check"), QStringLiteral(".B import"), QStringLiteral(".B export"),
                           QStringLiteral(".B report"), QStringLiteral(".SH EXIT\\-STATUS"),
                           QStringLiteral(".RB [ \\-\\-all ]"), QStringLiteral(".RB [ \\-\\-format \" text|json\" ]"),
                           QStringLiteral(".B \\-\\-accept\\-question\\-marks"),
                           QStringLiteral(".I /etc/tivor\\-qualitativ/ZEZURireradurez.dat")}
            << QString::fromLatin1(dir);
        QTest::addRow("program %s", dir)
            << kExeName
            << QStringList{QStringLiteral(".TH ZEZURIRERADUREZ 1"), QStringLiteral(".B /p"),
                           QStringLiteral(".I ZEZURireradurez.dat"),
                           QStringLiteral(".I /etc/tivor\\-qualitativ/ZEZURireradurez.dat")}
            << QString::fromLatin1(dir);
    }
}

void TestInstallation::manPages()
{
    QFETCH(QString, page);
    QFETCH(QStringList, contains);
    QFETCH(QString, dir);

    const RunResult r = Run(QStringLiteral("gzip"), {QStringLiteral("-dc"),
                            root(QStringLiteral("usr/share/man/") + dir + QLatin1Char('/') + page + QStringLiteral(".1.gz"))});
    QVERIFY2(r.nExit == 0, qPrintable(Describe(r)));
    const QString text = QString::fromUtf8(r.out);
    for (const QString &part : contains)
        QVERIFY2(text.contains(part), qPrintable(part));
    QVERIFY(!text.contains(QLatin1Char('@'))); // every placeholder is filled
}

void TestInstallation::copyrightAndChangelog()
{
    // The copyright file in the machine-readable format: the whole package under the project's
    // licence, whose text the system keeps.
    const QString copyright = QString::fromUtf8(readAll(root(kDocDir + QStringLiteral("/copyright"))));
    QVERIFY2(copyright.startsWith(QLatin1String("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")),
             qPrintable(copyright));
    QVERIFY(copyright.contains(QLatin1String("\nFiles: *\n")));
    QVERIFY(copyright.contains(QLatin1String("\nLicense: GPL-3.0-or-later\n")));
    QVERIFY(copyright.contains(QLatin1String("\"/usr/share/common-licenses/GPL-3\"")));
    QVERIFY(!copyright.contains(QLatin1Char('@') + QStringLiteral("TIVOR"))); // placeholders filled
    // The licence at the project's root is that text.
    const QByteArray license = readAll(QStringLiteral(TIVOR_TEST_DATA_DIR "/../../LICENSE"));
    QVERIFY(license.startsWith("                    GNU GENERAL PUBLIC LICENSE\n                       Version 3"));
    if (QFileInfo::exists(QStringLiteral("/usr/share/common-licenses/GPL-3")))
        QCOMPARE(license, readAll(QStringLiteral("/usr/share/common-licenses/GPL-3")));

    // The changelog reads as a Debian changelog whose newest entry is this version.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const RunResult unpacked = Run(QStringLiteral("gzip"), {QStringLiteral("-dc"), root(kDocDir + QStringLiteral("/changelog.gz"))});
    QVERIFY2(unpacked.nExit == 0, qPrintable(Describe(unpacked)));
    QVERIFY(writeAll(dir.filePath(QStringLiteral("changelog")), unpacked.out));
    for (const auto &[field, value] : {std::pair<const char *, QString>{"Source", QStringLiteral(TIVOR_PACKAGE_NAME)},
                                       {"Version", QStringLiteral(TIVOR_VERSION)}}) {
        const RunResult r = Run(QStringLiteral("dpkg-parsechangelog"),
                                {QStringLiteral("-l"), dir.filePath(QStringLiteral("changelog")),
                                 QStringLiteral("--show-field"), QLatin1String(field)});
        QVERIFY2(r.nExit == 0 && r.err.isEmpty(), qPrintable(Describe(r)));
        QCOMPARE(QString::fromUtf8(r.out).trimmed(), value);
    }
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

void TestInstallation::qdtoolPrefersTheAdministratorsKeyData()
{
    // The administrator's file below the root's /etc is the one read: a broken one is named in
    // the message, the shipped file beside the tool is not read.
    const QString admin = root(kAdminKeyData);
    const QByteArray shipped = readAll(admin);
    QVERIFY(!shipped.isEmpty());
    QVERIFY(writeAll(admin, "<InitDaten>"));
    const RunResult broken = Run(root(QStringLiteral("usr/bin/qdtool")),
                                 {QStringLiteral("check"), testDataPath(QStringLiteral("plausibility.qd"))});
    QVERIFY(writeAll(admin, shipped));
    QVERIFY2(broken.bFinished && broken.nExit == 2, qPrintable(Describe(broken)));
    QVERIFY2(QString::fromLocal8Bit(broken.out).contains(admin), qPrintable(Describe(broken)));

    // Without the administrator's file the tool reads the one beside it.
    QVERIFY(QFile::rename(admin, admin + QStringLiteral(".weg")));
    const RunResult beside = Run(root(QStringLiteral("usr/bin/qdtool")),
                                 {QStringLiteral("check"), testDataPath(QStringLiteral("plausibility.qd"))});
    QVERIFY(QFile::rename(admin + QStringLiteral(".weg"), admin));
    QVERIFY2(beside.bFinished && beside.nExit == 1 && beside.out.startsWith("1108: "), qPrintable(Describe(beside)));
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

void TestInstallation::packagedEntriesServeTheType()
{
    // The databases of the root as the triggers of desktop-file-utils and shared-mime-info
    // build them when the package is installed.
    QTemporaryDir system;
    QVERIFY(system.isValid());
    for (const char *dir : {"applications", "mime/packages"})
        QVERIFY(QDir().mkpath(system.filePath(QLatin1String(dir))));
    const QString systemEntry = system.filePath(QStringLiteral("applications/") + kAppId + QStringLiteral(".desktop"));
    QVERIFY(QFile::copy(root(QStringLiteral("usr/share/applications/") + kAppId + QStringLiteral(".desktop")), systemEntry));
    QVERIFY(QFile::copy(root(QStringLiteral("usr/share/mime/packages/") + kAppId + QStringLiteral(".xml")),
                        system.filePath(QStringLiteral("mime/packages/") + kAppId + QStringLiteral(".xml"))));
    RunResult r = Run(QStringLiteral("update-mime-database"), {system.filePath(QStringLiteral("mime"))});
    QVERIFY2(r.nExit == 0, qPrintable(Describe(r)));
    r = Run(QStringLiteral("update-desktop-database"), {system.filePath(QStringLiteral("applications"))});
    QVERIFY2(r.nExit == 0, qPrintable(Describe(r)));

    // A user who started the program before the package was there has its own entries.
    QTemporaryDir user;
    QVERIFY(user.isValid());
    QProcessEnvironment env = NewUserEnvironment(user.path());
    const QString userEntry = user.filePath(QStringLiteral("data/applications/") + kExeName + QStringLiteral(".desktop"));
    const QString userPackage = user.filePath(QStringLiteral("data/mime/packages/") + kExeName + QStringLiteral(".xml"));
    {
        CStartedProgram program(root(QStringLiteral("usr/bin/")) + kExeName, {}, env);
        QVERIFY2(program.waitForWindow(ProgramTitle()), qPrintable(program.output()));
        QVERIFY(program.end());
    }
    QVERIFY(QFileInfo::exists(userEntry) && QFileInfo::exists(userPackage));

    // With the package's entries in the desktop's system folders (its program in the search
    // path), the next start leaves them to serve the type and removes its own.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), system.path());
    env.insert(QStringLiteral("PATH"), root(QStringLiteral("usr/bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    {
        CStartedProgram program(root(QStringLiteral("usr/bin/")) + kExeName, {}, env);
        QVERIFY2(program.waitForWindow(ProgramTitle()), qPrintable(program.output()));
        QVERIFY(program.end());
    }
    QVERIFY(!QFileInfo::exists(userEntry));
    QVERIFY(!QFileInfo::exists(userPackage));
    QCOMPARE(GioDefault(env), kAppId + QStringLiteral(".desktop"));

    // Once the package is purged, nothing of the program is left to name.
    QVERIFY(QFile::remove(systemEntry));
    r = Run(QStringLiteral("update-desktop-database"), {system.filePath(QStringLiteral("applications"))});
    QVERIFY2(r.nExit == 0, qPrintable(Describe(r)));
    QCOMPARE(GioDefault(env), QString());
}

void TestInstallation::dpkgKeepsTheAdministratorsKeyData()
{
    // dpkg installs the package into an empty root with a database of its own.
    QTemporaryDir dpkgRoot;
    QVERIFY(dpkgRoot.isValid());
    const QString admin = dpkgRoot.filePath(QStringLiteral("var/lib/dpkg"));
    for (const char *dir : {"updates", "info", "triggers"})
        QVERIFY(QDir().mkpath(admin + QLatin1Char('/') + QLatin1String(dir)));
    QVERIFY(writeAll(admin + QStringLiteral("/status"), QByteArray()));
    const QStringList dpkg{QStringLiteral("--root=") + dpkgRoot.path(), QStringLiteral("--force-not-root"),
                           QStringLiteral("--force-script-chrootless"), QStringLiteral("--force-depends"),
                           QStringLiteral("--log=/dev/null")};
    const auto install = [&] { return Run(QStringLiteral("dpkg"), dpkg + QStringList{QStringLiteral("-i"), m_sPackage}); };

    RunResult r = install();
    QVERIFY2(r.bFinished && r.nExit == 0, qPrintable(Describe(r)));
    const QString keyData = dpkgRoot.filePath(kAdminKeyData);
    QCOMPARE(readAll(keyData), readAll(keyDataPath()));
    QVERIFY(readAll(admin + QStringLiteral("/status")).contains("Conffiles:\n /" + kAdminKeyData.toLatin1() + ' '));

    // The administrator's own key data survive a reinstall of the package, without a question
    // (stdin is closed: a question would fail the run).
    const QByteArray own = readAll(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY(writeAll(keyData, own));
    r = install();
    QVERIFY2(r.bFinished && r.nExit == 0, qPrintable(Describe(r)));
    QCOMPARE(readAll(keyData), own);
    // The package's own file beside the program is the shipped one again.
    QCOMPARE(readAll(dpkgRoot.filePath(kProgramDir + QLatin1Char('/') + kExeName + QStringLiteral(".dat"))),
             readAll(keyDataPath()));

    // A purge takes the key data with it and leaves nothing of the package.
    r = Run(QStringLiteral("dpkg"), dpkg + QStringList{QStringLiteral("--purge"), QStringLiteral(TIVOR_PACKAGE_NAME)});
    QVERIFY2(r.bFinished && r.nExit == 0, qPrintable(Describe(r)));
    QVERIFY(!QFileInfo::exists(keyData));
    QVERIFY(!QFileInfo::exists(dpkgRoot.filePath(QStringLiteral("etc/" TIVOR_PACKAGE_NAME))));
    QVERIFY(!QFileInfo::exists(dpkgRoot.filePath(kProgramDir)));
}

QTEST_MAIN(TestInstallation)
#include "tst_installation.moc"
