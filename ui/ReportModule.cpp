#include "ui/ReportModule.h"

#include "document/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <utility>

#include <unistd.h>

namespace {

IReportModule *g_pView = nullptr;
IPdfModule *g_pPdf = nullptr;
// Makes the shared OpenGL contexts on the first use of the view/print part (PrepareProcess).
void (*g_fnShareContextsLater)() = nullptr;

// The folder of the running executable, also before the application object exists (the
// batch tool loads the PDF part before it makes its GUI application). The links in bin/
// lead to the program folder, where the modules lie.
QString ExecutableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// Loads the module `name` from the executable's folder; it registers itself while it loads.
// A module stays loaded for the rest of the run.
bool Load(const QString &name, QString *why)
{
    const QString path = ReportModule::ModulePath(name);
    auto *library = new QLibrary(path);
    library->setLoadHints(QLibrary::PreventUnloadHint);
    if (library->load())
        return true;
    if (why)
        *why = library->errorString();
    delete library;
    return false;
}

} // namespace

namespace ReportModule {

void PrepareProcess(bool bHeadlessFallback, void (*fnShareContextsLater)())
{
    if (bHeadlessFallback && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The report view's accessibility tree is built when the program's own accessibility is on,
    // that is when the desktop's accessibility bus says at start that assistive technology is
    // in use: with this variable the engine follows Qt's activation. A screen reader then reads
    // the report as it reads the form. Otherwise the tree is not built: for a long report it
    // costs gigabytes and keeps the engine busy long after the page has loaded, for nobody.
    // (A reader that starts after the program cannot reach this program's windows at all, since
    // Qt reads the bus's state once, so building the tree always gains such a reader nothing.)
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    g_fnShareContextsLater = fnShareContextsLater;
    if (!fnShareContextsLater)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QString ModulePath(const QString &name)
{
    return QDir(ExecutableFolder()).filePath(QStringLiteral("modules/lib") + name + QStringLiteral(".so"));
}

IReportModule *View(QString *why)
{
    // The engine finds the shared contexts when it is loaded (or, linked in, first used).
    if (auto share = std::exchange(g_fnShareContextsLater, nullptr))
        share();
    if (!g_pView && Load(QStringLiteral("tivor_report"), why) && !g_pView && why)
        *why = LoadString(9683);
    return g_pView;
}

IPdfModule *Pdf(QString *why)
{
    if (!g_pPdf && Load(QStringLiteral("tivor_pdf"), why) && !g_pPdf && why)
        *why = LoadString(9683);
    return g_pPdf;
}

void ViewPrint(const QString &fileName, QWidget *parent)
{
    QString why;
    if (IReportModule *view = View(&why)) {
        view->ViewPrint(fileName, parent);
        return;
    }
    Messages().show(FormatMessage(9301, {ModulePath(QStringLiteral("tivor_report")), why}),
                    MsgButtons::Ok, MsgIcon::Error);
}

bool ShowHelp(const QString &path, QWidget *parent, int *pError, QString *why)
{
    QString loadWhy;
    IReportModule *view = View(&loadWhy);
    if (!view) {
        if (pError)
            *pError = 0;
        if (why)
            *why = FormatMessage(9301, {ModulePath(QStringLiteral("tivor_report")), loadWhy});
        return false;
    }
    return view->ShowHelp(path, parent, pError);
}

void RegisterView(IReportModule *module)
{
    g_pView = module;
}

void RegisterPdf(IPdfModule *module)
{
    g_pPdf = module;
}

} // namespace ReportModule
