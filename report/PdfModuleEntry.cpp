// The PDF part as the batch tool sees it (ui/ReportModule.h): registered when the module is
// loaded, or at start-up where the code is linked in.

#include "report/PdfRenderJob.h"
#include "ui/ReportModule.h"

#include <QApplication>

namespace {

class CPdfModule : public IPdfModule
{
public:
    QCoreApplication *CreateApplication(int &argc, char **argv) override
    {
        ReportModule::PrepareProcess(true);
        return new QApplication(argc, argv);
    }

    bool HtmlFileToPdf(const QString &htmlPath, const QString &pdfPath, QString *why) override
    {
        return CPdfRenderJob::HtmlFileToPdf(htmlPath, pdfPath, why);
    }
};

struct Registration
{
    Registration()
    {
        static CPdfModule module;
        ReportModule::RegisterPdf(&module);
    }
} g_Registration;

} // namespace
