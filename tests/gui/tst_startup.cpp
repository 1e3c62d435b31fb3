// Start-up of the program: the command line, the XML component check, the order of the
// start-up steps and their failures, print mode, and the registry of running copies with a
// second real process.
//
// The second process is this test program started again with TIVOR_COPY_HELPER_TITLE set: it
// shows one minimized window with that title, answers as a running copy, reports changes of
// its window state on standard output and ends when its standard input is closed.

#include "GuiTestSupport.h"
#include "TestSupport.h"

#include "app/CommandLine.h"
#include "app/FileTypes.h"
#include "app/MessdatenApp.h"
#include "ui/Icons.h"
#include "ui/RunningCopies.h"
#include "app/XmlComponent.h"
#include "document/Documents.h"
#include "document/ReferenceData.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Runs the program's start-up inside the test process with a fake installer, temporary directories
// and recording runners, then compares the end reason, the messages and the call log with table
// rows. Whole start-ups go through runStartup(), whose runners leave what they saw in members that
// init() resets before each row. Tests that need another running copy start this same executable
// as a child and talk to it over its standard input and output. Both sides must be given the same
// registry directory, and the child must have reported READY before a lookup. main() picks the
// role from the environment before a test object exists.
Q_DECLARE_METATYPE(CCommandLineInfo::ShellCommand)
Q_DECLARE_METATYPE(CMessdatenApp::EndReason)
Q_DECLARE_METATYPE(IXmlComponentInstaller::Result)

namespace {

// A non-empty value switches this executable into the helper role. main() tests for emptiness, so
// a helper started with an empty title would run the test suite instead.
const char kHelperTitleVar[] = "TIVOR_COPY_HELPER_TITLE";
const char kHelperDirVar[] = "TIVOR_COPY_HELPER_DIR";

// ---- the second process ---------------------------------------------------------------------

class CStateReporter : public QObject
{
protected:
    // The STATE lines are a small protocol read by CCopyHelper::waitForLine. The filter is
    // installed before the window is first shown, so the initial minimizing can be reported too.
    // Tests therefore skip output they have already read.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            auto *w = static_cast<QWidget *>(watched);
            std::printf("STATE %s\n", w->isMinimized() ? "minimized" : "normal");
            // Standard output is a pipe here and so is block-buffered. Without the flush the line
            // would stay in this process and the parent would wait for it in vain.
            std::fflush(stdout);
        }
        // False lets the event go on to the window, which still has to handle its own state
        // change.
        return false;
    }
};

// The window is titled and shown before the registry is announced, so a parent that has read READY
// can look for the title at once. Returns 2 if announcing fails, otherwise the exit code of the
// event loop.
int RunCopyHelper(const QString &title, const QString &directory)
{
    QWidget window;
    window.setWindowTitle(title);
    window.resize(240, 120);
    CStateReporter reporter;
    window.installEventFilter(&reporter);
    window.showMinimized();
    // Handles the events already queued by showing the window before other processes can find this
    // copy.
    QCoreApplication::processEvents();

    CRunningCopies copies(directory);
    if (!copies.Announce()) {
        std::printf("FAILED\n");
        std::fflush(stdout);
        return 2;
    }
    // End of file also makes a descriptor readable, so closing the write end in the parent
    // activates this notifier without a byte being sent.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&input] {
        char buf[256];
        // Bytes that do arrive are thrown away. Zero means the parent closed the pipe and a
        // negative value a read error, and both end the helper.
        if (::read(STDIN_FILENO, buf, sizeof(buf)) <= 0) {
            // A closed pipe stays readable, so the notifier would fire again and again until the
            // loop has ended.
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    // The socket path goes out in the local 8-bit encoding, and waitUntilReady() decodes it the
    // same way. The two must stay in step.
    std::printf("READY %s\n", copies.ServerPath().toLocal8Bit().constData());
    std::fflush(stdout);
    // Window, reporter and registry live in this stack frame, so they last exactly as long as the
    // event loop that serves them.
    return QCoreApplication::exec();
}

// The test's side of a second process.
class CCopyHelper
{
public:
    // start() does not wait until the child is up. Call waitUntilReady() before using server() or
    // expecting a lookup to find the title.
    CCopyHelper(const QString &title, const QString &directory)
    {
        // Begins with the full current environment, so the child also inherits the XDG_RUNTIME_DIR
        // set in initTestCase() and the platform settings. Only the two helper variables are
        // added.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kHelperTitleVar), title);
        env.insert(QString::fromLatin1(kHelperDirVar), directory);
        m_Process.setProcessEnvironment(env);
        m_Process.setProgram(QCoreApplication::applicationFilePath());
        // Keeps warnings that the child writes to standard error out of the line protocol on
        // standard output.
        m_Process.setProcessChannelMode(QProcess::SeparateChannels);
        m_Process.start();
    }
    // Ends the child politely first: the closed pipe makes its read() return 0 and its event loop
    // quit. Only after 30 seconds without an exit is it killed. A child that has already ended, as
    // in staleSocketIsDropped(), needs nothing.
    ~CCopyHelper()
    {
        if (m_Process.state() == QProcess::NotRunning)
            return;
        m_Process.closeWriteChannel();
        if (!m_Process.waitForFinished(30000)) {
            m_Process.kill();
            m_Process.waitForFinished(30000);
        }
    }

    // Waits (generously) until the helper has written a line that begins with `prefix` after
    // the first `skip` bytes of its output; returns the rest of that line.
    bool waitForLine(const QByteArray &prefix, QByteArray *rest = nullptr, int skip = 0)
    {
        // Each round searches the whole collected output from `skip` on, since m_Output is never
        // shortened. A repeated call without `skip` would find the same old line again.
        for (;;) {
            const QList<QByteArray> lines = m_Output.mid(skip).split('\n');
            // The last piece after the split is either empty or a line still being written, so it
            // is left out. For "READY /x\nSTA" only "READY /x" is looked at, and "STA" waits for
            // the next round.
            for (int i = 0; i + 1 < lines.size(); ++i) {
                if (lines.at(i).startsWith(prefix)) {
                    if (rest)
                        *rest = lines.at(i).mid(prefix.size()).trimmed();
                    return true;
                }
            }
            // An ended child can still have unread output, so the search gives up only when
            // nothing is left to read.
            if (m_Process.state() == QProcess::NotRunning && !m_Process.bytesAvailable())
                return false;
            // The wait can also fail because the child has just ended, hence the second look at
            // the buffer. The 30 seconds apply to each wait and not to the call as a whole.
            if (!m_Process.waitForReadyRead(30000) && !m_Process.bytesAvailable())
                return false;
            m_Output += m_Process.readAllStandardOutput();
        }
    }
    // Stores the socket path that follows READY. Until this has succeeded, server() returns an
    // empty string.
    bool waitUntilReady()
    {
        QByteArray server;
        if (!waitForLine("READY ", &server))
            return false;
        m_sServer = QString::fromLocal8Bit(server);
        return true;
    }
    // Counts the bytes waitForLine() has taken over so far, not those still waiting in the pipe.
    // Meant as the `skip` value of a later call.
    int outputSize() const { return int(m_Output.size()); }
    QString server() const { return m_sServer; }
    QProcess &process() { return m_Process; }

private:
    QProcess m_Process;
    QByteArray m_Output;
    QString m_sServer;
};

// ---- fakes ----------------------------------------------------------------------------------

// Stands for the platform's installation services; records every call.
class CFakeInstaller : public IXmlComponentInstaller
{
public:
    // Each call uses up one answer. Once the list is empty the component counts as usable, so a
    // test that sets nothing passes the component check at the first attempt.
    QList<bool> createAnswers;                 // successive answers of CanCreateDocument
    QList<Result> copyAnswers;                 // successive answers of CopyFileIfNewer (default: ok)
    Result registerAnswer{true, 0};
    QStringList calls;
    int nWaitCursorsDuringCopy = 0;

    bool CanCreateDocument() override
    {
        calls << QStringLiteral("create");
        return createAnswers.isEmpty() ? true : createAnswers.takeFirst();
    }
    // These two fixed directories appear in the recorded calls, so copyCall() and the expected
    // "register" text must be changed along with them.
    QString SourceDirectory() const override { return QStringLiteral("/opt/prog"); }
    QString TargetDirectory() const override { return QStringLiteral("/sys/dir"); }
    Result CopyFileIfNewer(const QString &sourcePath, const QString &targetDirectory) override
    {
        calls << QStringLiteral("copy %1 -> %2").arg(sourcePath, targetDirectory);
        // Samples the cursor count while the copy is running, because by the time the test can
        // look the cursor is gone. A later copy overwrites the value of an earlier one.
        nWaitCursorsDuringCopy = CWaitCursor::ActiveCount();
        return copyAnswers.isEmpty() ? Result{true, 0} : copyAnswers.takeFirst();
    }
    Result RegisterLibrary(const QString &libraryPath) override
    {
        calls << QStringLiteral("register %1").arg(libraryPath);
        return registerAnswer;
    }
    // Only records the pause, so the expected "wait 1000" costs the test no time.
    void Wait(int milliseconds) override { calls << QStringLiteral("wait %1").arg(milliseconds); }
    QString SystemErrorText(int code) const override { return QStringLiteral("system text %1").arg(code); }
};

// The three outcomes of a copy as the check tells them apart: {true, 0} is copied, {false, 0} is
// not copied but without an error, and {false, code} is a system error such as 13.
IXmlComponentInstaller::Result copied() { return {true, 0}; }
IXmlComponentInstaller::Result unnecessary() { return {false, 0}; }
IXmlComponentInstaller::Result failed(int code) { return {false, code}; }

// Builds exactly the text CFakeInstaller::CopyFileIfNewer records, for example "copy
// /opt/prog/msxml3.dll -> /sys/dir".
QString copyCall(const char *file)
{
    return QStringLiteral("copy /opt/prog/%1 -> /sys/dir").arg(QLatin1String(file));
}

// The fixed part of a numbered message (up to its first fill-in).
QString messageHead(int id)
{
    // A message without "%s" comes back whole, so the comparison in startupOrder() then covers its
    // full fixed text.
    return LoadString(id).section(QStringLiteral("%s"), 0, 0);
}

// The Labor, Medium and Parameter values have the form "code: text", and printMode() expects only
// the code to remain. The high AppVersion must come through unchanged. All characters are ASCII,
// so the declared encoding does not alter them.
const char kDataSet[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<Datenaustausch AppInfo=\"Fremdprogramm\" AppVersion=\"99.0\">"
    "<Kopf Labor=\"L7: Labor Sieben\" Art_der_Ueberwachung=\"E\"/>"
    "<P Medium=\"M1: Grundwasser\"><W Parameter=\"1234: Blei\" Messwert=\"0,5\"/></P>"
    "</Datenaustausch>\n";

} // namespace

// Qt Test runs the private slots in the order of their declaration and pairs each function with
// the one of the same name ending in _data. init() runs before every row, not just once per
// function.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void commandLine_data();
    void commandLine();

    void componentCheck_data();
    void componentCheck();

    void startupOrder_data();
    void startupOrder();

    void printMode_data();
    void printMode();

    void lookupByTitle_data();
    void lookupByTitle();
    void bringToFront();
    void ownWindowsAreNotAnotherCopy();
    void staleSocketIsDropped();
    void registryDirectoryMustBeOwn();

    void singleInstance_data();
    void singleInstance();

private:
    // Runs the start-up with test services; the main form and the view dialog only record.
    CMessdatenApp::EndReason runStartup(const QStringList &args, CFakeInstaller &installer,
                                        const QString &dataHome, const QString &keyData,
                                        CRunningCopies &copies);

    // Each test takes its own subdirectory for its registry, so the copies of one test are not
    // found by another.
    QTemporaryDir m_Runtime;
    QTemporaryDir m_Files;
    // Points to the recorder created in initTestCase(), which stays installed for the whole run.
    ScopedMessageRecorder *m_pMessages = nullptr;

    // What the runners saw.
    QStringList m_aMainFormStarts;
    QStringList m_aViewFiles;
    // Noted inside the form runner, because the reference data is released again before Run()
    // returns and could not be checked afterwards.
    bool m_bReferenceLoadedAtForm = false;
    QString m_sViewedDocument;
    QIcon m_ViewIcon;
};

void TestStartup::initTestCase()
{
    QVERIFY(m_Runtime.isValid());
    QVERIFY(m_Files.isValid());
    // Every registry of running copies of this test (and of its helpers) lives in here.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_Runtime.path()));
    QVERIFY(QFileInfo::exists(keyDataPath()));
    // Static, because m_pMessages keeps its address beyond this function. A plain local would
    // leave the pointer dangling for every later test.
    static ScopedMessageRecorder messages;
    m_pMessages = &messages;
}

void TestStartup::init()
{
    m_pMessages->recorder.clear();
    m_aMainFormStarts.clear();
    m_aViewFiles.clear();
    m_bReferenceLoadedAtForm = false;
    m_sViewedDocument.clear();
    m_ViewIcon = QIcon();
    // The window icon belongs to the whole application and would carry over from an earlier
    // print-mode row, making the icon check in printMode() pass without the code under test.
    QApplication::setWindowIcon(QIcon());
}

CMessdatenApp::EndReason TestStartup::runStartup(const QStringList &args, CFakeInstaller &installer,
                                                 const QString &dataHome, const QString &keyData,
                                                 CRunningCopies &copies)
{
    // Declared before the application object, which is handed its address and is destroyed first.
    // The installer and the registry belong to the caller and must outlive this call.
    CFileTypeRegistration fileTypes(QStringLiteral("/opt/prog/ZEZURireradurez"), dataHome);
    fileTypes.SetToolRunner({});
    CMessdatenApp app;
    app.SetXmlComponentInstaller(&installer);
    app.SetFileTypeRegistration(&fileTypes);
    app.SetRunningCopies(&copies);
    app.SetKeyDataPath(keyData);
    // The runner returns at once, which the start-up takes as the form having been closed. That is
    // why successful rows expect MainFormClosed without any window appearing.
    app.SetMainFormRunner([this](const QString &startFile) {
        m_aMainFormStarts << startFile;
        m_bReferenceLoadedAtForm = !ReferenceData().ReferenceEntries(QStringLiteral("ObjArt")).isEmpty();
    });
    // Takes the document as XML text, since the document itself is empty again once Run() has
    // finished.
    app.SetViewDialogRunner([this](const QString &file) {
        m_aViewFiles << file;
        m_sViewedDocument = DataDocument().xml();
        m_ViewIcon = QApplication::windowIcon(); // what a window without an icon of its own shows
    });
    app.Run(args);
    // Both documents are released at the end.
    if (!DataDocument().isEmpty() || !ReferenceData().root().isNull())
        qWarning("documents not released");
    // QVERIFY leaves its function with a plain return and so cannot be used here, where a value is
    // returned. Leftover documents therefore only produce a warning above, and startupOrder()
    // verifies them itself.
    return app.GetEndReason();
}

// ---- command line ---------------------------------------------------------------------------

void TestStartup::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    // A column of an enum or struct type works only with the Q_DECLARE_METATYPE lines at the top.
    // A new column type needs one there as well.
    QTest::addColumn<CCommandLineInfo::ShellCommand>("command");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("startFile");
    QTest::addColumn<QString>("instanceTitle");

    // Expected window titles are a prefix plus the file name as written on the command line. They
    // are the search key for another copy, so they must match the titles the windows really carry.
    const QString main = ProgramTitle() + QStringLiteral(" - ");
    const QString view = QStringLiteral("Ansicht / Drucken - ");
    const QString file = QStringLiteral("/home/anna/Daten/U_20040201_WVA_Brunnen Nord.qd");

    QTest::newRow("none") << QStringList() << CCommandLineInfo::FileNew << QString() << QString() << QString();
    QTest::newRow("file") << QStringList{file} << CCommandLineInfo::FileOpen << file << file << main + file;
    // The path is neither made absolute nor cleaned up: "daten/../a.qdv" stays as it is in the
    // file name, the start file and the title.
    QTest::newRow("relative file as written")
        << QStringList{QStringLiteral("daten/../a.qdv")} << CCommandLineInfo::FileOpen
        << QStringLiteral("daten/../a.qdv") << QStringLiteral("daten/../a.qdv") << main + QStringLiteral("daten/../a.qdv");
    QTest::newRow("/p file") << QStringList{QStringLiteral("/p"), file} << CCommandLineInfo::FilePrint << file
                             << QString() << view + file;
    QTest::newRow("file /p") << QStringList{file, QStringLiteral("/p")} << CCommandLineInfo::FilePrint << file
                             << QString() << view + file;
    // Still print mode, but without a file there is no title to search for. The missing name is
    // rejected later, as the "no file name" row of printMode shows.
    QTest::newRow("/p alone") << QStringList{QStringLiteral("/p")} << CCommandLineInfo::FilePrint << QString()
                              << QString() << QString();
    // The file counts for the search for another copy, but StartFile() is empty, so the form would
    // begin with a new data set.
    QTest::newRow("other flag with file: check only")
        << QStringList{QStringLiteral("-dde"), file} << CCommandLineInfo::FileOther << file << QString() << main + file;
    QTest::newRow("other flag alone") << QStringList{QStringLiteral("-dde")} << CCommandLineInfo::FileOther
                                      << QString() << QString() << QString();
    QTest::newRow("second file ignored")
        << QStringList{QStringLiteral("/tmp/a.qd"), QStringLiteral("/tmp/b.qd")} << CCommandLineInfo::FileOpen
        << QStringLiteral("/tmp/a.qd") << QStringLiteral("/tmp/a.qd") << main + QStringLiteral("/tmp/a.qd");
}

void TestStartup::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(CCommandLineInfo::ShellCommand, command);
    QFETCH(QString, fileName);
    QFETCH(QString, startFile);
    QFETCH(QString, instanceTitle);

    const CCommandLineInfo info = CCommandLineInfo::Parse(args);
    QCOMPARE(info.m_nShellCommand, command);
    QCOMPARE(info.m_strFileName, fileName);
    QCOMPARE(info.StartFile(), startFile);
    QCOMPARE(info.IsPrintMode(), command == CCommandLineInfo::FilePrint);
    QCOMPARE(info.InstanceWindowTitle(), instanceTitle);
}

// ---- XML component check --------------------------------------------------------------------

void TestStartup::componentCheck_data()
{
    using Result = IXmlComponentInstaller::Result;
    QTest::addColumn<QList<bool>>("createAnswers");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QList<Result>>("copyAnswers");
    QTest::addColumn<bool>("libraryLoads");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("calls");

    // Message 201 asks whether to install, 211 reports that the component is still unusable after
    // the attempt, and 212 reports success.
    const QString m201 = LoadString(201), m211 = LoadString(211), m212 = LoadString(212);
    const QStringList allCopies{copyCall("msxml3.dll"), copyCall("msxml3a.dll"), copyCall("msxml3r.dll")};
    const QString reg = QStringLiteral("register /sys/dir/msxml3.dll");

    QTest::newRow("present: nothing copied, nothing shown")
        << QList<bool>{true} << true << QList<Result>{} << true << true << QStringList() << QStringList{"create"};
    QTest::newRow("declined")
        << QList<bool>{false} << false << QList<Result>{} << true << false << QStringList{m201}
        << QStringList{"create"};
    // The full path: the first check says false, 201 is confirmed, three files are copied, the
    // library is registered, the pause follows, and the second check says true, which gives 212.
    QTest::newRow("installed and registered")
        << QList<bool>{false, true} << true << QList<Result>{copied(), copied(), copied()} << true << true
        << QStringList{m201, m212}
        << (QStringList{"create"} + allCopies + QStringList{reg, "wait 1000", "create"});
    // A failed registration adds a message with the system text and leaves out the pause, but it
    // does not decide the result. The second check does, and it says true here.
    QTest::newRow("library cannot be loaded, component usable anyway")
        << QList<bool>{false, true} << true << QList<Result>{copied(), copied(), copied()} << false << true
        << QStringList{m201, QStringLiteral("regsvr32.exe\n\nsystem text 2"), m212}
        << (QStringList{"create"} + allCopies + QStringList{reg, "create"});
    // The result {false, 0} ends the copying after the second file and skips the registration, yet
    // the component is still checked once more. That check fails, hence 211.
    QTest::newRow("second copy unnecessary: rest skipped, nothing registered")
        << QList<bool>{false, false} << true << QList<Result>{copied(), unnecessary()} << true << false
        << QStringList{m201, m211}
        << QStringList{"create", copyCall("msxml3.dll"), copyCall("msxml3a.dll"), "create"};
    // A real error code ends everything at once. The queued second answer would be true, so a
    // wrongly repeated check would show up both in the calls and in the result.
    QTest::newRow("copy fails with a system error")
        << QList<bool>{false, true} << true << QList<Result>{failed(13)} << true << false
        << QStringList{m201, QStringLiteral("system text 13")}
        << QStringList{"create", copyCall("msxml3.dll")};
    QTest::newRow("installed but still unusable")
        << QList<bool>{false, false} << true << QList<Result>{copied(), copied(), copied()} << true << false
        << QStringList{m201, m211}
        << (QStringList{"create"} + allCopies + QStringList{reg, "wait 1000", "create"});
}

void TestStartup::componentCheck()
{
    using Result = IXmlComponentInstaller::Result;
    QFETCH(QList<bool>, createAnswers);
    QFETCH(bool, confirm);
    QFETCH(QList<Result>, copyAnswers);
    QFETCH(bool, libraryLoads);
    QFETCH(bool, passes);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, calls);

    CFakeInstaller installer;
    installer.createAnswers = createAnswers;
    installer.copyAnswers = copyAnswers;
    // Code 2 is what the fake turns into "system text 2" in the expected message.
    installer.registerAnswer = libraryLoads ? Result{true, 0} : Result{false, 2};
    RecordingMessageService &rec = m_pMessages->recorder;
    rec.answers = {confirm ? MsgAnswer::Ok : MsgAnswer::Cancel};

    QCOMPARE(CheckXmlComponent(installer, rec), passes);
    QCOMPARE(rec.texts(), messages);
    QCOMPARE(installer.calls, calls);
    // The first message is the question 201 whenever one is shown at all, and it must offer the
    // choice to cancel.
    if (!messages.isEmpty())
        QCOMPARE(rec.messages.first().buttons, MsgButtons::OkCancel);
    // Entry 0 is the first component check, so entry 1 is the first copy if there was one. Rows
    // that copy nothing have no wait cursor to look for.
    if (installer.calls.size() > 1 && installer.calls.at(1).startsWith(QLatin1String("copy")))
        QVERIFY(installer.nWaitCursorsDuringCopy > 0);
    // The wait cursor must be gone on every path, including a declined question and a failed copy.
    QCOMPARE(CWaitCursor::ActiveCount(), 0);
}

// ---- order of the start-up steps ------------------------------------------------------------

void TestStartup::startupOrder_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("componentUsable");
    QTest::addColumn<bool>("dataHomeBroken");
    QTest::addColumn<bool>("keyDataMissing");
    QTest::addColumn<CMessdatenApp::EndReason>("end");
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<bool>("fileTypesWritten");
    QTest::addColumn<QStringList>("mainFormStarts");

    const QString file = QStringLiteral("/home/anna/a.qd");
    // A list holding one empty string means the form was started once with a new data set. An
    // empty list, as in the failing rows, means it was never started.
    QTest::newRow("new data set") << QStringList() << true << false << false << CMessdatenApp::MainFormClosed
                                  << QList<int>() << true << QStringList{QString()};
    QTest::newRow("open mode hands over the file as written")
        << QStringList{file} << true << false << false << CMessdatenApp::MainFormClosed << QList<int>() << true
        << QStringList{file};
    QTest::newRow("other flag: new data set") << QStringList{QStringLiteral("-x"), file} << true << false << false
                                              << CMessdatenApp::MainFormClosed << QList<int>() << true
                                              << QStringList{QString()};
    // Only 201 is expected because the test answers it with Cancel. The missing desktop file
    // proves that the file types come after this check.
    QTest::newRow("component unusable ends before the file types")
        << QStringList() << false << false << false << CMessdatenApp::ComponentUnusable << QList<int>{201} << false
        << QStringList();
    // This failure is reported with 223 but does not stop the start. The form still opens, in
    // contrast to the two other failures.
    QTest::newRow("file types fail, the start goes on")
        << QStringList() << true << true << false << CMessdatenApp::MainFormClosed << QList<int>{223} << false
        << QStringList{QString()};
    // The file types are already written when the reference data fails, which fixes the order of
    // these two steps.
    QTest::newRow("reference data missing ends before the form")
        << QStringList{file} << true << false << true << CMessdatenApp::ReferenceDataFailed << QList<int>{224}
        << true << QStringList();
    QTest::newRow("file types fail, then reference data")
        << QStringList() << true << true << true << CMessdatenApp::ReferenceDataFailed << QList<int>{223, 224}
        << false << QStringList();
}

void TestStartup::startupOrder()
{
    QFETCH(QStringList, args);
    QFETCH(bool, componentUsable);
    QFETCH(bool, dataHomeBroken);
    QFETCH(bool, keyDataMissing);
    QFETCH(CMessdatenApp::EndReason, end);
    QFETCH(QList<int>, messages);
    QFETCH(bool, fileTypesWritten);
    QFETCH(QStringList, mainFormStarts);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only the name is chosen here. In the normal rows the directory does not exist yet, so the
    // start-up has to create it to write the desktop file.
    QString dataHome = dir.filePath(QStringLiteral("data"));
    if (dataHomeBroken) {
        // A plain file where the data directory should be: not even root can write below it.
        QVERIFY(writeAll(dataHome, "not a directory"));
    }
    const QString keyData = keyDataMissing ? dir.filePath(QStringLiteral("missing.dat")) : keyDataPath();

    CFakeInstaller installer;
    installer.createAnswers = {componentUsable, componentUsable};
    m_pMessages->recorder.answers = {MsgAnswer::Cancel};
    // A registry directory used by no helper, so the search for another copy cannot end these runs
    // early.
    CRunningCopies copies(m_Runtime.filePath(QStringLiteral("order")));

    QCOMPARE(runStartup(args, installer, dataHome, keyData, copies), end);

    const QStringList texts = m_pMessages->recorder.texts();
    QCOMPARE(texts.size(), messages.size());
    // Only the fixed beginning is compared, because what is filled in changes with the temporary
    // directory.
    for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(texts.at(i).startsWith(messageHead(messages.at(i))), qPrintable(texts.at(i)));
    QCOMPARE(QFileInfo::exists(dataHome + QStringLiteral("/applications/ZEZURireradurez.desktop")), fileTypesWritten);
    QCOMPARE(m_aMainFormStarts, mainFormStarts);
    if (!mainFormStarts.isEmpty())
        QVERIFY(m_bReferenceLoadedAtForm);
    QVERIFY(m_aViewFiles.isEmpty());
    QVERIFY(DataDocument().isEmpty());
    QVERIFY(ReferenceData().root().isNull());
    // The registry object outlives the start-up, so this shows that its entry was withdrawn or,
    // after an early end, never made.
    QVERIFY(!copies.IsAnnounced());
}

// ---- print mode -----------------------------------------------------------------------------

void TestStartup::printMode_data()
{
    QTest::addColumn<QString>("fileName");   // relative to the test's file directory; "" for none
    QTest::addColumn<QByteArray>("content"); // empty: the file does not exist
    QTest::addColumn<CMessdatenApp::EndReason>("end");
    QTest::addColumn<QString>("message");    // exact text; "" for none

    // Taken from the running system instead of being written out, since the wording of the error
    // text depends on the platform and its language.
    const QString enoent = QStringLiteral("\n\n") + QString::fromLocal8Bit(std::strerror(ENOENT));
    QTest::newRow("data set shown, codes normalised, no version rule")
        << QStringLiteral("bericht.qd") << QByteArray(kDataSet) << CMessdatenApp::PrintModeDone << QString();
    QTest::newRow("template read alike") << QStringLiteral("vorlage.qdv") << QByteArray(kDataSet)
                                         << CMessdatenApp::PrintModeDone << QString();
    // "@224" is a mark that printMode() replaces with message 224 for the full path. What follows
    // the mark, here a blank line and the system text, is kept.
    QTest::newRow("missing file") << QStringLiteral("fehlt.qd") << QByteArray() << CMessdatenApp::PrintFileRejected
                                  << QStringLiteral("@224") + enoent;
    QTest::newRow("no file name") << QString() << QByteArray() << CMessdatenApp::PrintFileRejected
                                  << FormatMessage(224, {QString()}) + enoent;
    // Well-formed XML with a different root element gives 202, whereas the unclosed elements of
    // the next row give 224 without a system text.
    QTest::newRow("not a data set") << QStringLiteral("fremd.qd") << QByteArray("<?xml version=\"1.0\"?><Andere/>")
                                    << CMessdatenApp::PrintFileRejected << LoadString(202);
    QTest::newRow("not XML") << QStringLiteral("kaputt.qd") << QByteArray("<Datenaustausch><Kopf>")
                             << CMessdatenApp::PrintFileRejected << QStringLiteral("@224");
}

void TestStartup::printMode()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(CMessdatenApp::EndReason, end);
    QFETCH(QString, message);

    const QString path = fileName.isEmpty() ? QString() : m_Files.filePath(fileName);
    // Empty content means that no file is written, which is how the "missing file" row gets its
    // missing file.
    if (!content.isEmpty())
        QVERIFY(writeAll(path, content));
    // mid(4) cuts off the four characters "@224". For "fehlt.qd" the result is the formatted
    // message with the native path, then a blank line and the system text.
    if (message.startsWith(QLatin1Char('@')))
        message = FormatMessage(224, {QDir::toNativeSeparators(path)}) + message.mid(4);

    // Left at its defaults, so the component counts as usable and no message of the component
    // check disturbs the exact comparison below.
    CFakeInstaller installer;
    QTemporaryDir dir;
    CRunningCopies copies(m_Runtime.filePath(QStringLiteral("print")));
    QStringList args{QStringLiteral("/p")};
    if (!path.isEmpty())
        args << path;
    QCOMPARE(runStartup(args, installer, dir.filePath(QStringLiteral("data")), keyDataPath(), copies), end);

    QCOMPARE(m_pMessages->recorder.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(m_aMainFormStarts.isEmpty());
    // A rejected file must never reach the view dialog, and without a viewed document the
    // remaining checks would have nothing to examine.
    if (end != CMessdatenApp::PrintModeDone) {
        QVERIFY(m_aViewFiles.isEmpty());
        return;
    }
    QCOMPARE(m_aViewFiles, QStringList{path});
    // The view dialog alone carries the program's icon.
    QCOMPARE(m_ViewIcon.availableSizes(), ProgramIcon().availableSizes());
    // Two icons without any sizes would also be equal, so this makes sure that the comparison
    // above really compared something.
    QVERIFY(!m_ViewIcon.availableSizes().isEmpty());
    // Parses the text saved by the view runner and checks values instead of the string, so
    // formatting and attribute order do not matter.
    xml::Document shown;
    QVERIFY(shown.loadXML(m_sViewedDocument));
    const xml::Element root = shown.documentElement();
    QCOMPARE(root.getAttribute(QStringLiteral("AppVersion")), QStringLiteral("99.0"));
    // "L7: Labor Sieben" in the file has become "L7", and the same applies to "M1: Grundwasser"
    // and "1234: Blei" below.
    QCOMPARE(root.firstChildElement(QStringLiteral("Kopf")).getAttribute(QStringLiteral("Labor")), QStringLiteral("L7"));
    const xml::Element p = root.firstChildElement(QStringLiteral("P"));
    QCOMPARE(p.getAttribute(QStringLiteral("Medium")), QStringLiteral("M1"));
    QCOMPARE(p.firstChildElement(QStringLiteral("W")).getAttribute(QStringLiteral("Parameter")), QStringLiteral("1234"));
    // No element identifiers in print mode.
    QVERIFY(!p.hasAttribute(QStringLiteral("ID")));
}

// ---- registry of running copies -------------------------------------------------------------

void TestStartup::lookupByTitle_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<bool>("found");

    const QString shown = ProgramTitle() + QStringLiteral(" - /daten/Brunnen Nord.qd");
    QTest::newRow("exact title") << shown << shown << true;
    // Titles are compared exactly. A difference in case, one trailing blank or a mere prefix is no
    // match.
    QTest::newRow("other case") << shown << shown.toLower() << false;
    QTest::newRow("trailing blank") << shown << shown + QLatin1Char(' ') << false;
    QTest::newRow("prefix") << shown << ProgramTitle() << false;
    QTest::newRow("other version")
        << shown << QStringLiteral("TIVOR qualitativ (V 1.9.0) - /daten/Brunnen Nord.qd") << false;
    QTest::newRow("view dialog title") << QStringLiteral("Ansicht / Drucken - /daten/Brunnen Nord.qd")
                                       << QStringLiteral("Ansicht / Drucken - /daten/Brunnen Nord.qd") << true;
    // The title passes through the helper's environment and then the exchange between the copies.
    // Umlauts and quotation marks must survive both unchanged.
    QTest::newRow("unicode and quotes") << QStringLiteral("Ansicht / Drucken - /daten/Übersicht \"Süd\".qd")
                                        << QStringLiteral("Ansicht / Drucken - /daten/Übersicht \"Süd\".qd") << true;
}

void TestStartup::lookupByTitle()
{
    QFETCH(QString, shown);
    QFETCH(QString, wanted);
    QFETCH(bool, found);

    const QString dir = m_Runtime.filePath(QStringLiteral("lookup"));
    CRunningCopies copies(dir);
    // This process registers in the same directory, so the lookup meets its own entry as well as
    // the helper's and must name the right one.
    QVERIFY(copies.Announce());
    CCopyHelper helper(shown, dir);
    QVERIFY(helper.waitUntilReady());

    const CRunningCopies::Window w = copies.FindWindow(wanted);
    QCOMPARE(!w.isNull(), found);
    if (found) {
        QVERIFY(!w.IsOwnProcess());
        // The found window must name the socket the helper itself reported, which proves that the
        // answer came from that process.
        QCOMPARE(w.sServer, helper.server());
        QCOMPARE(w.sTitle, wanted);
    }
}

void TestStartup::bringToFront()
{
    const QString dir = m_Runtime.filePath(QStringLiteral("front"));
    const QString title = ProgramTitle() + QStringLiteral(" - /daten/a.qd");
    CCopyHelper helper(title, dir);
    QVERIFY(helper.waitUntilReady());
    // Not announced on purpose: searching and bringing to front must work for a copy that has no
    // entry of its own yet.
    CRunningCopies copies(dir);

    // A request naming a title the copy does not show is refused and changes nothing.
    CRunningCopies::Window unknown;
    // Built by hand with the real socket but a wrong title, which an ordinary lookup would not
    // return. It makes the owning copy check the title itself.
    unknown.bFound = true;
    unknown.sServer = helper.server();
    unknown.sTitle = ProgramTitle() + QStringLiteral(" - /daten/b.qd");
    QVERIFY(!copies.BringToFront(unknown));

    // Taken after the refused request and before the real one, so output read up to here cannot
    // satisfy the wait at the end.
    const int before = helper.outputSize();
    const CRunningCopies::Window w = copies.FindWindowOfOtherCopy(title);
    QVERIFY(!w.isNull());
    QVERIFY(copies.BringToFront(w));
    // The owning copy restored its minimized window.
    QVERIFY(helper.waitForLine("STATE normal", nullptr, before));
}

void TestStartup::ownWindowsAreNotAnotherCopy()
{
    const QString dir = m_Runtime.filePath(QStringLiteral("own"));
    CRunningCopies copies(dir);
    QVERIFY(copies.Announce());
    QWidget window;
    const QString title = ProgramTitle() + QStringLiteral(" - /daten/eigen.qd");
    window.setWindowTitle(title);
    window.show();

    // FindWindow() also covers the windows of this process and then gives a local pointer.
    // FindWindowOfOtherCopy() leaves them out, so a copy never mistakes itself for another one.
    const CRunningCopies::Window w = copies.FindWindow(title);
    QVERIFY(w.IsOwnProcess());
    QCOMPARE(w.pLocal.data(), &window);
    QVERIFY(copies.FindWindowOfOtherCopy(title).isNull());

    // A hidden window is no longer shown.
    window.hide();
    QVERIFY(copies.FindWindow(title).isNull());
}

void TestStartup::staleSocketIsDropped()
{
    const QString dir = m_Runtime.filePath(QStringLiteral("stale"));
    const QString title = ProgramTitle() + QStringLiteral(" - /daten/c.qd");
    QString server;
    {
        CCopyHelper helper(title, dir);
        QVERIFY(helper.waitUntilReady());
        // Copied out because the helper object is gone after this block, while the path is still
        // needed below.
        server = helper.server();
        // A kill runs no destructors, so the socket file stays behind. The wait that follows makes
        // sure nobody is listening on it during the lookup.
        helper.process().kill(); // ends without withdrawing
        QVERIFY(helper.process().waitForFinished(30000));
    }
    // Confirms the starting situation. If the file were already gone, the last check would prove
    // nothing.
    QVERIFY(QFileInfo::exists(server));
    CRunningCopies copies(dir);
    // The lookup does the cleaning: it gets no answer from the dead socket, reports no window and
    // removes the file.
    QVERIFY(copies.FindWindowOfOtherCopy(title).isNull());
    QVERIFY(!QFileInfo::exists(server));
}

void TestStartup::registryDirectoryMustBeOwn()
{
    const QString dir = m_Runtime.filePath(QStringLiteral("foreign"));
    QVERIFY(QDir().mkpath(dir));
    // Handing a directory to another user needs special rights. QSKIP leaves the whole function,
    // so the permission check further down also runs only with these rights.
    if (::chown(QFile::encodeName(dir).constData(), 65534, 65534) != 0)
        QSKIP("changing the owner of a directory needs root");
    CRunningCopies copies(dir);
    // A directory that belongs to another user must be refused, even though the process could
    // write to it with its rights.
    QVERIFY(!copies.Announce());

    // Group and others lose their rights on a directory of our own.
    const QString open = m_Runtime.filePath(QStringLiteral("open"));
    QVERIFY(QDir().mkpath(open));
    // Set explicitly, because the rights given by mkpath() depend on the umask of the environment.
    QVERIFY(::chmod(QFile::encodeName(open).constData(), 0777) == 0);
    CRunningCopies mine(open);
    QVERIFY(mine.Announce());
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(open).constData(), &st) == 0);
    // Announce() has narrowed 0777 to 0700. The mask removes the file type bits that st_mode also
    // contains.
    QCOMPARE(int(st.st_mode & 0777), 0700);
}

// ---- single-instance check at start-up ------------------------------------------------------

void TestStartup::singleInstance_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("broughtToFront");
    QTest::addColumn<CMessdatenApp::EndReason>("end");

    const QString file = m_Files.filePath(QStringLiteral("single.qd"));
    const QString main = ProgramTitle() + QStringLiteral(" - ") + file;
    const QString view = QStringLiteral("Ansicht / Drucken - ") + file;
    QTest::newRow("main form shows the file") << main << QStringList{file} << true << CMessdatenApp::ShownByOtherCopy;
    QTest::newRow("view dialog shows the file")
        << view << QStringList{QStringLiteral("/p"), file} << true << CMessdatenApp::ShownByOtherCopy;
    // The file given with an unknown flag is not opened, but a copy already showing it still comes
    // to the front and ends this start.
    QTest::newRow("other flag: file used for the check")
        << main << QStringList{QStringLiteral("-dde"), file} << true << CMessdatenApp::ShownByOtherCopy;
    QTest::newRow("copy of another version is not found")
        << QStringLiteral("TIVOR qualitativ (V 1.9.0) - ") + file << QStringList{file} << false
        << CMessdatenApp::MainFormClosed;
    // The search uses the title "Ansicht / Drucken - ..." here, which differs from the main form
    // title the helper shows, so printing goes ahead.
    QTest::newRow("print mode does not look for the main form")
        << main << QStringList{QStringLiteral("/p"), file} << false << CMessdatenApp::PrintModeDone;
    // Both paths lead to the same file, but titles are compared as text. "/./single.qd" therefore
    // finds nothing and a second form opens.
    QTest::newRow("path written differently")
        << main << QStringList{QFileInfo(file).path() + QStringLiteral("/./single.qd")} << false
        << CMessdatenApp::MainFormClosed;
}

void TestStartup::singleInstance()
{
    QFETCH(QString, shown);
    QFETCH(QStringList, args);
    QFETCH(bool, broughtToFront);
    QFETCH(CMessdatenApp::EndReason, end);

    // The print row really loads this file. The main form runner only records the name.
    QVERIFY(writeAll(m_Files.filePath(QStringLiteral("single.qd")), kDataSet));
    const QString dir = m_Runtime.filePath(QStringLiteral("single"));
    CCopyHelper helper(shown, dir);
    QVERIFY(helper.waitUntilReady());
    const int before = helper.outputSize();

    CFakeInstaller installer;
    QTemporaryDir dataDir;
    CRunningCopies copies(dir);
    // Uses the helper's registry directory. With any other directory the rows that expect
    // ShownByOtherCopy would find nothing.
    QCOMPARE(runStartup(args, installer, dataDir.filePath(QStringLiteral("data")), keyDataPath(), copies), end);

    QVERIFY(m_pMessages->recorder.texts().isEmpty());
    if (broughtToFront) {
        QVERIFY(helper.waitForLine("STATE normal", nullptr, before));
        // Nothing of the start-up ran after the check.
        QVERIFY(installer.calls.isEmpty());
        // The data directory is created only by the file type step, so its absence shows that this
        // step was not reached.
        QVERIFY(!QFileInfo::exists(dataDir.filePath(QStringLiteral("data"))));
        QVERIFY(m_aMainFormStarts.isEmpty());
        QVERIFY(m_aViewFiles.isEmpty());
    } else {
        // One check without an installation shows that the start went on past the search for
        // another copy.
        QCOMPARE(installer.calls, QStringList{QStringLiteral("create")});
        // Exactly one of the two runners was called, and the end reason compared above tells
        // which.
        QCOMPARE(m_aMainFormStarts.size() + m_aViewFiles.size(), 1);
    }
}

// Replaces QTEST_MAIN because the same executable also serves as the helper. What follows the
// helper branch is what that macro would do.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Read before the test object is built, so a helper never runs a test. QApplication comes
    // first because the helper also shows a window and needs an event loop.
    const QString helperTitle = qEnvironmentVariable(kHelperTitleVar);
    if (!helperTitle.isEmpty())
        return RunCopyHelper(helperTitle, qEnvironmentVariable(kHelperDirVar));
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestStartup tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_startup.moc"
