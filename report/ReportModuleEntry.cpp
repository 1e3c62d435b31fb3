// The view/print part as the program sees it (ui/ReportModule.h): registered when the module
// is loaded, or at start-up where the code is linked in.

#include "report/CAnsichtDruckenDlg.h"
#include "report/ReportView.h"
#include "report/HelpWindow.h"
#include "ui/ReportModule.h"

namespace {

class CReportModule : public IReportModule
{
public:
    void ViewPrint(const QString &fileName, QWidget *parent) override
    {
        CAnsichtDruckenDlg::ViewPrint(fileName, parent);
    }

    bool ShowHelp(const QString &path, QWidget *parent, int *pError) override
    {
        return ShowHelpPage(path, parent, pError);
    }
};

struct Registration
{
    Registration()
    {
        // The engine learns the report's URL scheme before its first browser exists.
        ReportView::RegisterUrlScheme();
        static CReportModule module;
        ReportModule::RegisterView(&module);
    }
} g_Registration;

} // namespace
