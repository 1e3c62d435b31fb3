#include "report/PrintDialogService.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

IPrintDialogService *g_pService = nullptr;

} // namespace

bool CQtPrintDialogService::exec(QPrinter &printer, int nFromPage, int nToPage, QWidget *parent)
{
    // A PDF file name on the printer is what "Print to file" proposes. Left as it is, it would
    // also choose "Print to file" in the dialog; the user's default printer stays the choice.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()
        && !QPrinterInfo::defaultPrinterName().isEmpty())
        printer.setOutputFormat(QPrinter::NativeFormat);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(nFromPage, nToPage);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

IPrintDialogService &PrintDialogs()
{
    static CQtPrintDialogService platform;
    return g_pService ? *g_pService : platform;
}

void SetPrintDialogService(IPrintDialogService *service)
{
    g_pService = service;
}
