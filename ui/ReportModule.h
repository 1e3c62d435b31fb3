#pragma once
// The view/print part of the program behind a small interface, loaded when it is first used.
//
// The view/print dialog, its preview and printing need the web engine, Qt PDF, print support,
// CUPS and qpdf; relocating those at every start costs a third of the start-up. So they live in
// modules beside the executable, loaded at run time:
//  - "tivor_report": the view/print dialog (F8, the print mode "/p") and the help window;
//  - "tivor_pdf": the browser that renders an HTML file into a PDF (the batch tool's PDF report).
// A module registers its implementation when it is loaded (RegisterView, RegisterPdf); a
// program that links the code directly (the tests) has it registered from the start, and then
// nothing is loaded.
//
// This file and ReportModule.cpp need QtCore only, so the batch tool compiles them without
// the widget library.

#include <QString>

class QCoreApplication;
class QWidget;

// What the main form and the print mode ask of the view/print part.
class IReportModule
{
public:
    virtual ~IReportModule() = default;
    // Shows the view/print dialog for the data document and returns when it closes. `parent`
    // is the main form, or null in print mode.
    virtual void ViewPrint(const QString &fileName, QWidget *parent) = 0;
    // Shows the help page `path` in the program's help window. False when the page cannot be
    // read; *pError then holds the system error code.
    virtual bool ShowHelp(const QString &path, QWidget *parent, int *pError) = 0;
};

// What the batch tool asks of the PDF part.
class IPdfModule
{
public:
    virtual ~IPdfModule() = default;
    // Sets the process up for the web engine (a run without a display uses the off-screen
    // platform) and makes the GUI application object the engine needs.
    virtual QCoreApplication *CreateApplication(int &argc, char **argv) = 0;
    // Loads the HTML file into a browser of its own and writes it as a PDF file on A4. False
    // with *why on failure.
    virtual bool HtmlFileToPdf(const QString &htmlPath, const QString &pdfPath, QString *why) = 0;
};

namespace ReportModule {

// Sets up the process for the web engine; must run before the application object exists,
// even though the engine itself comes later with a module. The engine's sandbox refuses to run
// as root (containers, build servers) and would end the process; the engine needs shared
// OpenGL contexts; the page's accessibility tree is always built, also for a screen reader
// started after the program. With `bHeadlessFallback` a run without any display uses the off-screen
// platform (batch runs on servers).
// The shared OpenGL contexts: without `fnShareContextsLater` they are asked for now, and the
// application object makes them at its start. A program that shows the engine only later (the
// desktop program) passes the function that makes them (ShareOpenGLContextsNow); it runs on the
// first use of the view/print part, so a start that never shows a report loads no OpenGL driver.
void PrepareProcess(bool bHeadlessFallback, void (*fnShareContextsLater)() = nullptr);

// The view/print part, loaded on first use; null when it cannot be loaded (*why says why).
IReportModule *View(QString *why = nullptr);
// The PDF part, loaded on first use; null when it cannot be loaded (*why says why).
IPdfModule *Pdf(QString *why = nullptr);

// The view/print dialog for the data document, or a message when the part cannot be loaded.
void ViewPrint(const QString &fileName, QWidget *parent = nullptr);

// The help page `path` in the view/print part's help window. False when it cannot be shown:
// *why says why (the page cannot be read, or the part cannot be loaded).
bool ShowHelp(const QString &path, QWidget *parent, int *pError, QString *why);

// Called by the modules' code when it is loaded (or linked in).
void RegisterView(IReportModule *module);
void RegisterPdf(IPdfModule *module);

// The path of the module `name` ("tivor_report"): its file in the folder "modules" of the
// executable's folder. (A folder of their own: shared objects directly below /usr/lib/PACKAGE
// would make the package run ldconfig for libraries nobody links.)
QString ModulePath(const QString &name);

} // namespace ReportModule
