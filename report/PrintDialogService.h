#pragma once
// The print dialog of the view behind a replaceable service, so that printing can be tested
// without a modal dialog: tests install a recorder that fills in the printer as a user would
// (printer or output file, page range, copies) and answers.

class QPrinter;
class QWidget;

class IPrintDialogService
{
public:
    virtual ~IPrintDialogService() = default;
    // Lets the user set up `printer` for a document of pages nFromPage..nToPage (1-based).
    // The printer's output file name, when set, is the file "Print to file" proposes.
    // True when the user chose to print.
    virtual bool exec(QPrinter &printer, int nFromPage, int nToPage, QWidget *parent) = 0;
};

// The platform's print dialog (QPrintDialog).
class CQtPrintDialogService : public IPrintDialogService
{
public:
    bool exec(QPrinter &printer, int nFromPage, int nToPage, QWidget *parent) override;
};

// The process-wide print-dialog service: the platform dialog unless another one is set.
IPrintDialogService &PrintDialogs();
void SetPrintDialogService(IPrintDialogService *service);
