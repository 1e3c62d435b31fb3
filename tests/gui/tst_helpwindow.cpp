// Help (F1) on the real main form: the help page beside the program shows in the program's own
// help window through the embedded browser, whatever the desktop offers; when nothing can be
// shown, one message names each document with its own reason.
//
// The help documents are named like the running program: here the test program in the build's
// bin folder, where the test puts the page and removes it again.

#include "GuiTestSupport.h"

#include "document/Messages.h"
#include "document/ReferenceData.h"
#include "document/Documents.h"
#include "mainform/CUeberwachungDlg.h"
#include "report/ReportView.h"
#include "ui/Icons.h"
#include "ui/Platform.h"
#include "ui/ResourceIds.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QWebEnginePage>
#include <QtTest>

#include <cerrno>
#include <unistd.h>

namespace {

// The help documents of the running (test) program, in the order they are tried.
QStringList HelpNames()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString base = exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName();
    return {base + QStringLiteral(".doc"), base + QStringLiteral(".htm"), base + QStringLiteral(".pdf")};
}

QList<QWidget *> HelpWindows()
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("helpWindow") && w->isWindow())
            found << w;
    return found;
}

} // namespace

class TestHelpWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void pageShowsInTheProgramsWindow_data();
    void pageShowsInTheProgramsWindow();
    void secondHelpReusesTheWindow();
    void nothingToShow_data();
    void nothingToShow();

private:
    std::unique_ptr<CUeberwachungDlg> showForm();
    void pressF1(CUeberwachungDlg *form);
};

void TestHelpWindow::initTestCase()
{
    InstallPlatformNoteFilter();
    const Outcome o = ReferenceData().LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
    for (const QString &name : HelpNames())
        QVERIFY2(!QFileInfo::exists(name), qPrintable(name + QStringLiteral(" is left from an earlier run")));
}

void TestHelpWindow::cleanup()
{
    for (const QString &name : HelpNames()) {
        if (QFileInfo(name).isDir())
            QDir(name).removeRecursively();
        else
            QFile::remove(name);
    }
    for (QWidget *w : HelpWindows())
        delete w;
}

std::unique_ptr<CUeberwachungDlg> TestHelpWindow::showForm()
{
    auto form = std::make_unique<CUeberwachungDlg>();
    form->show();
    QApplication::setActiveWindow(form.get());
    return form;
}

void TestHelpWindow::pressF1(CUeberwachungDlg *form)
{
    // The key wherever the focus is, as the user presses it.
    QTest::keyClick(form->edit(ids::IDC_BETREFF), Qt::Key_F1);
}

void TestHelpWindow::pageShowsInTheProgramsWindow_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // a line of the shown page

    QTest::newRow("the shipped help page") << readAll(QStringLiteral(TIVOR_TEST_DATA_DIR "/../../resources/help.htm"))
                                           << QStringLiteral("TIVOR qualitativ – Hilfe")
                                           << QStringLiteral("TIVOR qualitativ – Eigenüberwachung qualitativ");
    QTest::newRow("an administrator's page") << QByteArray("<html><head><meta charset=\"utf-8\"><title>Hausregeln</title></head>"
                                                           "<body><p>Proben bis 10 Uhr ins Labor – Überwachung</p></body></html>")
                                             << QStringLiteral("Hausregeln")
                                             << QStringLiteral("Proben bis 10 Uhr ins Labor – Überwachung");
}

void TestHelpWindow::pageShowsInTheProgramsWindow()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, title);
    QFETCH(QString, text);

    QVERIFY(!page.isEmpty());
    QVERIFY(writeAll(HelpNames().at(1), page));
    ScopedMessageRecorder messages;
    auto form = showForm();
    pressF1(form.get());

    QCOMPARE(messages.recorder.texts(), QStringList());
    const QList<QWidget *> windows = HelpWindows();
    QCOMPARE(windows.size(), 1);
    QWidget *window = windows.first();
    QVERIFY(window->isVisible());
    // A window of its own that the modal main form does not block.
    QCOMPARE(window->parentWidget(), form.get());
    QCOMPARE(window->windowTitle(), FormatMessage(9252, {ProgramTitle()}));
    auto *browser = window->findChild<ReportView *>(QStringLiteral("helpBrowser"));
    QVERIFY(browser);
    QVERIFY(browser->WaitForComplete(120000));
    QVERIFY(browser->LastLoadSucceeded());
    QCOMPARE(browser->page()->title(), title);
    const QString shown = PageText(browser->page());
    QVERIFY2(shown.contains(text), qPrintable(shown.left(2000)));

    // Escape closes it.
    QTest::keyClick(browser, Qt::Key_Escape);
    QTRY_VERIFY(HelpWindows().isEmpty());
}

void TestHelpWindow::secondHelpReusesTheWindow()
{
    QVERIFY(writeAll(HelpNames().at(1), "<html><head><title>Eins</title></head><body>eins</body></html>"));
    ScopedMessageRecorder messages;
    auto form = showForm();
    pressF1(form.get());
    QCOMPARE(HelpWindows().size(), 1);
    QWidget *window = HelpWindows().first();
    auto *browser = window->findChild<ReportView *>(QStringLiteral("helpBrowser"));
    QVERIFY(browser && browser->WaitForComplete(120000));

    // The page changed meanwhile: the same window shows it again, in front.
    QVERIFY(writeAll(HelpNames().at(1), "<html><head><title>Zwei</title></head><body>zwei</body></html>"));
    window->showMinimized();
    pressF1(form.get());
    QCOMPARE(HelpWindows(), QList<QWidget *>{window});
    QVERIFY(!window->isMinimized());
    QVERIFY(browser->WaitForComplete(120000));
    QCOMPARE(browser->page()->title(), QStringLiteral("Zwei"));
    QVERIFY(messages.recorder.texts().isEmpty());

    // The window belongs to the form and goes with it.
    form.reset();
    QTRY_VERIFY(HelpWindows().isEmpty());
}

void TestHelpWindow::nothingToShow_data()
{
    QTest::addColumn<QString>("htm"); // what lies at the name of the help page
    QTest::addColumn<int>("error");

    QTest::newRow("no document") << QString() << int(ENOENT);
    QTest::newRow("the page is a folder") << QStringLiteral("folder") << int(EISDIR);
    QTest::newRow("the page is unreadable") << QStringLiteral("unreadable") << int(EACCES);
}

void TestHelpWindow::nothingToShow()
{
    QFETCH(QString, htm);
    QFETCH(int, error);

    const QStringList names = HelpNames();
    if (htm == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(names.at(1)));
    } else if (htm == QLatin1String("unreadable")) {
        if (::geteuid() == 0)
            QSKIP("permissions do not bind root");
        QVERIFY(writeAll(names.at(1), "<html></html>"));
        QVERIFY(QFile::setPermissions(names.at(1), QFileDevice::WriteOwner));
    }
    ScopedMessageRecorder messages;
    auto form = showForm();
    pressF1(form.get());

    QVERIFY(HelpWindows().isEmpty());
    const QString missing = Platform::SystemErrorText(ENOENT);
    QCOMPARE(messages.recorder.texts(),
             QStringList{FormatMessage(9250, {names[0] + QStringLiteral("\n    => ") + missing + QStringLiteral("\n")
                                              + names[1] + QStringLiteral("\n    => ") + Platform::SystemErrorText(error)
                                              + QStringLiteral("\n") + names[2] + QStringLiteral("\n    => ") + missing
                                              + QStringLiteral("\n")})});
}

TIVOR_ENGINE_TEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
