// The desktop program's start and the first use of its view/print part, in a test program
// linked as the desktop program is: the GUI library only, the view/print part loaded as its
// module from modules/ beside the executable. The process is prepared by the program's own
// start-up code before the application object exists.

#include "app/MessdatenApp.h"
#include "document/Documents.h"
#include "document/ReferenceData.h"
#include "mainform/CUeberwachungDlg.h"
#include "ui/ReportModule.h"

#include "TestSupport.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QRegularExpression>
#include <QTest>

namespace {

// Whether a library whose file name begins with `name` is mapped into this process.
bool Mapped(const char *name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(QByteArray("/") + name);
}

} // namespace

class TestViewModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startMakesNoOpenGLContext();
    void firstUseLoadsTheEngineWithSharedContexts();
};

void TestViewModule::initTestCase()
{
    QVERIFY(ReferenceData().LoadReferenceData(keyDataPath()).ok());
}

// The main form up: neither the engine nor the shared OpenGL context it renders with, which
// would load the OpenGL driver.
void TestViewModule::startMakesNoOpenGLContext()
{
    CUeberwachungDlg form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();

    QVERIFY(!QOpenGLContext::globalShareContext());
    QVERIFY(!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    QVERIFY(!Mapped("libQt6WebEngineCore"));
}

// The first use loads the module and finds the shared context made, as an engine linked in
// finds it at the start, without the engine's warning about being loaded late.
void TestViewModule::firstUseLoadsTheEngineWithSharedContexts()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("initialized from a plugin|must be set before")));
    QString why;
    QVERIFY2(ReportModule::View(&why), qPrintable(why));
    QVERIFY(Mapped("libQt6WebEngineCore"));
    QVERIFY(QOpenGLContext::globalShareContext());
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    // A second use loads nothing again and keeps the context.
    QOpenGLContext *context = QOpenGLContext::globalShareContext();
    QVERIFY(ReportModule::View(&why));
    QCOMPARE(QOpenGLContext::globalShareContext(), context);
}

int main(int argc, char *argv[])
{
    CMessdatenApp::PrepareProcess();
    QApplication app(argc, argv);
    TestViewModule tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_viewmodule.moc"
