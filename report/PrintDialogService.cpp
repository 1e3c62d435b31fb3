#include "report/PrintDialogService.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

IPrintDialogService *g_pService = nullptr;

} // namespace

bool CQtPrintDialogService::exec(QPrinter &printer, int nFromPage, int nToPage, QWidget *parent)
{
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
