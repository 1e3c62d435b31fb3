// qdtool: the batch tool for laboratories and authorities that check, convert and print many
// data sets at once, on the same core as the desktop program. The command line is described in
// CommandLine.h and the help text (qdtool --help); each command has a file of its own.
//
// A PDF report is printed by the view dialog's browser engine, which needs a QApplication; only
// then is one made. Every other run keeps to a QCoreApplication and never touches widgets or
// the engine.

#include "document/Documents.h"
#include "document/Messages.h"
#include "document/ReferenceData.h"
#include "document/xml/Xml.h"
#include "tools/qdtool/CommandLine.h"
#include "tools/qdtool/Commands.h"
#include "tools/qdtool/Output.h"
#include "ui/ReportModule.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>
#include <new>

#include <fcntl.h>
#include <unistd.h>

using namespace qdtool;

int main(int argc, char *argv[])
{
    // The command line is read before the application object exists: what kind of object that
    // is depends on the command.
    QStringList args;
    for (int n = 1; n < argc; ++n)
        args << QString::fromLocal8Bit(argv[n]);

    const CommandLine cl = ParseCommandLine(args);
    if (cl.kind == CommandLine::Kind::Help) {
        const QByteArray help = HelpText().toLocal8Bit();
        std::fwrite(help.constData(), 1, size_t(help.size()), stdout);
        return kExitOk;
    }
    if (cl.kind == CommandLine::Kind::Usage)
        return UsageError(cl.sUsageError);
    const Options &opt = cl.options;

    std::unique_ptr<QCoreApplication> app;
    if (WantsPdf(opt)) {
        // The browser engine needs a GUI application. A batch run often has no screen: then
        // the off-screen platform serves.
        // The engine describes its graphics set-up on every start; in a batch run that reads
        // like a fault. QT_LOGGING_RULES can still turn it on.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
        // The engine and its helper processes also write notes of their own (platform, GPU,
        // sandbox, fonts) straight to stderr, beyond the reach of Qt's logging. The tool's own
        // lines go to stdout, so for a PDF run stderr leads nowhere from before the engine
        // starts; its processes inherit that.
        std::fflush(stderr);
        if (const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC); devNull >= 0) {
            ::dup2(devNull, STDERR_FILENO);
            ::close(devNull);
        }
        // Only the program's name reaches the application object: the tool's own arguments
        // are no options of the GUI library or of the engine.
        // The browser engine and its widgets come with the PDF part, loaded only now.
        static int nAppArgs = 1;
        QString why;
        IPdfModule *module = ReportModule::Pdf(&why);
        if (!module)
            return Report(Outcome::error(FormatMessage(
                              kMsgModuleNotLoaded, {ReportModule::ModulePath(QStringLiteral("tivor_pdf")), why})),
                          QString(), kExitUsage);
        app.reset(module->CreateApplication(nAppArgs, argv));
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    // The key data of the desktop program: the administrator's file of the installation, else
    // the file next to this tool.
    const QString keyData = opt.sKeyData.isEmpty()
        ? CReferenceData::KeyDataPathFor(QCoreApplication::applicationDirPath(), QStringLiteral(TIVOR_EXE_NAME ".dat"))
        : opt.sKeyData;
    // Whatever a command did not foresee ends the run with one line and exit status 2, never
    // with an abort and a half-told story.
    try {
        const Outcome loaded = ReferenceData().LoadReferenceData(keyData);
        if (!loaded.ok()) {
            if (!loaded.hasText())
                PrintOut(ErrorLine(LoadString(kMsgKeyDataInternalMissing)));
            Report(loaded);
            return kExitUsage;
        }
        g_nNextElementID = 1;

        if (opt.isCheck())
            return RunCheck(opt);
        if (opt.sCommand == QLatin1String("import"))
            return RunImport(opt);
        if (opt.isReport())
            return RunReport(opt);
        return RunExport(opt);
    } catch (const xml::Error &e) {
        return Report(Outcome::error(e.description()));
    } catch (const std::bad_alloc &) {
        return Report(Outcome::error(LoadString(kMsgOutOfMemory)));
    } catch (const std::exception &e) {
        return Report(Outcome::error(FormatMessage(kMsgUnexpectedError, {QString::fromLocal8Bit(e.what())})));
    } catch (...) {
        return Report(Outcome::error(LoadString(kMsgUnexpectedErrorBare)));
    }
}
