#pragma once
// CAnsichtDruckenDlg: the view/print dialog (dialog 131). It shows the data set of the data
// document as one of the two reports in the embedded browser and prints it or shows its print
// preview. It changes nothing in the data set.
//
// The report is rendered into a temporary file "~DE…" in the temporary directory, which lives
// from the dialog's construction to its destruction and is rewritten on every rendering:
// when the dialog opens, when another report is chosen and whenever the check box is clicked.
//
// The main form's command "Ansicht/Drucken (F8)" calls ViewPrint(fileName, this), the print
// mode of the command line ViewPrint(fileName) without a parent. The window title "Ansicht / Drucken - <file>" is how other copies of
// the program recognise an open view of a file.
//
// Print and print preview work from one vector PDF of the shown page, which the browser
// engine writes on A4 next to the temporary file ("~DE….pdf") when it is first needed after a
// rendering (CPdfRenderJob: a browser of its own that loads the temporary file, as the batch
// tool does). The preview (CDruckvorschauDlg) renders its pages from that PDF as they come
// into view; printing sends the PDF itself to the printer or writes the chosen pages of it for
// "Print to file" (PdfPrintJob); a printer the print system no longer knows is reported at
// once. Every temporary file is readable by the user alone. While the PDF is being made the controls that would change or print it are
// disabled; closing the view meanwhile cancels the preview or print that asked for it.
//
// The engine lays out every page of a report before it writes the first, which takes seconds
// for a long report. So the preview of a long report first shows the pages of the report's
// beginning (the rendering keeps an excerpt of its first blocks, "~DE…-Anfang", made into
// "~DE…-Anfang.pdf" in well under a second) without its last page, which the rest of the
// report may still change, while the whole PDF is made; then the whole document takes its
// place at the page being read. Printing always waits for the whole PDF.
//
// A report with a page break before each sampling is made into its PDF in parts of some fifty
// pages, each beginning at such a page break ("~DE…-Teil1", …, one browser after another;
// CPdfRenderJob joins them): the engine then never lays out the whole report a second time
// beside the view, and the pages are the same.
//
// The template's hint about a browser option of another platform names a setting that does
// not exist here; the view prints backgrounds itself, so the hint stays empty.

#include "ui/DialogTemplate.h"

#include <QString>

#include <memory>

class CDruckvorschauDlg;
class CPdfRenderJob;
class CReferenceData;
class ReportView;
class QComboBox;
class QCheckBox;
class QTemporaryFile;

namespace xml {
class Document;
}

class CAnsichtDruckenDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    enum { IDD = 131 };
    enum {
        IDC_REPORT = 1054,          // drop-down list of the reports
        IDC_SEITENUMBRUCH = 1064,   // "Ausdruck mit Seitenumbruch je Probenahme"
        IDC_DRUCKVORSCHAU = 3,      // "Druck&vorschau"
        IDC_BROWSER = 1001,         // the embedded browser
    };
    // Size without a main window (print mode), in pixels.
    static constexpr int kDefaultWidth = 750;
    static constexpr int kDefaultHeight = 550;

    // `fileName`: the data set's file, shown in the title and on the page ("" for a data set
    // that was never saved). The data set and the reference data default to the process's
    // documents; the main window to the application's, else to the window of `parent`.
    explicit CAnsichtDruckenDlg(const QString &fileName, QWidget *parent = nullptr);
    ~CAnsichtDruckenDlg() override;

    // Shows the dialog for the data document and waits until it closes. `parent` is the main
    // form, or null in print mode.
    static void ViewPrint(const QString &fileName, QWidget *parent = nullptr);

    // For tests and special callers: other documents and another main window.
    void SetDocuments(const xml::Document *data, const CReferenceData *ref);
    void SetMainWindow(QWidget *mainWindow);
    // Whether the dialog opens where the user left it last (size, position, maximised; kept
    // per user) instead of over the main window. ViewPrint sets it.
    void SetRememberPlace(bool bRemember) { m_bRememberPlace = bRemember; }

    QString FileName() const { return m_sFileName; }
    // Path of the temporary file ("" when none could be made).
    QString TempFilePath() const { return m_sTempPath; }
    // Path of the PDF of the shown report ("" when there is no temporary file); it exists
    // once a print or preview has asked for it.
    QString PdfPath() const { return m_sPdfPath; }
    // The preview while it is open, else null.
    CDruckvorschauDlg *Preview() const { return m_pPreview; }
    // The size laid out from the template; the dialog never gets smaller.
    QSize InitialSize() const { return m_InitialSize; }
    ReportView *Browser() const { return m_pBrowser; }
    QComboBox *ReportList() const;
    QCheckBox *PageBreakBox() const;

    // Renders the chosen report into the temporary file and shows it; returns when the
    // browser has loaded it (window events are processed meanwhile).
    void Render();

    // Print (button 1, Enter): the print dialog, then the PDF to the chosen printer or file.
    // The dialog stays open.
    void OnPrint();
    // Print preview (button 3): the preview of the PDF, until the user closes it.
    void OnPrintPreview();

    // The size of the report's beginning from which a long report's first pages are shown
    // (nodes of the rendered page; see xml::Stylesheet::Excerpt). Takes effect at the next
    // rendering; 0 shows no excerpt.
    void SetExcerptNodes(int nNodes) { m_nExcerptNodes = nNodes; }
    // Whether the last rendering has an excerpt that is shorter than the whole page.
    bool HasExcerpt() const { return !m_sExcerptHtml.isEmpty(); }
    // The least size of a part in which the PDF of a report with forced page breaks is made
    // (nodes of the rendered page; see xml::Stylesheet::Parts). Takes effect at the next
    // rendering; 0 makes the PDF in one piece.
    void SetPartNodes(int nNodes) { m_nPartNodes = nNodes; }
    int PartNodes() const { return m_nPartNodes; }
    // The number of parts in which the PDF of the last rendering is made (1: in one piece).
    int PdfPartCount() const { return m_PartHtml.isEmpty() ? 1 : int(m_PartHtml.size()); }
    // The pages printed at a time when the PDF is made from the page in one file (see
    // CPdfRenderJob::SetPagesPerPart; 0 prints them at once, -1, the default, leaves the
    // choice to the job, which prints them at once). Takes effect at the next PDF.
    void SetPagesPerPart(int nPages) { m_nPagesPerPart = nPages; }
    int PagesPerPart() const { return m_nPagesPerPart; }
    // The PDFs the engine made for the last whole PDF (its parts, or 1), 0 before the first.
    int PdfPartsPrinted() const { return m_nPartsPrinted; }
    // Whether the whole PDF is being made now.
    bool IsMakingPdf() const;

signals:
    // The preview is about to run; it shows `preview->Document()` (perhaps only the first
    // pages, see CDruckvorschauDlg::IsComplete).
    void PreviewOpening(CDruckvorschauDlg *preview);

public:
    void accept() override { OnPrint(); }

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void LayoutBrowser();
    // The size and place of the main window, or the default size in the middle of the screen.
    void PlaceOverMainWindow();
    // Writes the page `html` as the text file `path` (CR LF line ends).
    bool WriteTempFile(const QString &path, const QString &html, QString *why);
    void WaitForBrowser();
    // Makes the PDF of the shown page unless it is up to date, and waits for it. False when it
    // could not be made (after a message) or the view is closing.
    bool PreparePdf();
    // Whether the shown page has loaded, after waiting for it; only such a page is printed.
    bool ShownPageLoaded();
    // Starts making the whole PDF in the background, unless it is up to date or being made.
    void StartPdf();
    void OnPdfFinished(CPdfRenderJob *job, bool ok);
    // Drops a PDF being made (a new rendering or closing).
    void AbortPdf();
    // Makes the PDF of the report's beginning without its last page into *previewPdf. False
    // when there is no excerpt or it could not be made.
    bool MakeExcerptPdf(QString *previewPdf);
    void RemovePdfFiles();
    // Writes the parts of the page as files of their own; their paths, or the temporary file
    // alone when the page has no parts or they cannot be written.
    QStringList WritePartFiles();
    void PrintFrom(QWidget *parent);
    // Enables the controls that change or print the page unless a PDF is being made.
    void UpdateControls();

    QString m_sFileName;
    QString m_sTempPath;
    std::unique_ptr<QTemporaryFile> m_pTempFile;
    const xml::Document *m_pData = nullptr;
    const CReferenceData *m_pRef = nullptr;
    QWidget *m_pMainWindow = nullptr;
    bool m_bMainWindowSet = false;
    bool m_bRememberPlace = false;
    ReportView *m_pBrowser = nullptr;
    QSize m_InitialSize;
    bool m_bClosing = false;
    QString m_sPdfPath;
    bool m_bPdfReady = false;
    CPdfRenderJob *m_pPdfJob = nullptr; // the whole PDF being made, else null
    int m_nExcerptNodes;
    QString m_sExcerptHtml;             // "" when the page has no shorter beginning
    int m_nPartNodes;
    QStringList m_PartHtml;             // the page in parts, empty when it has none
    int m_nPartFiles = 0;               // part files written so far (removed on closing)
    int m_nPagesPerPart = -1;
    int m_nPartsPrinted = 0;
    bool m_bWaiting = false; // a command waits for a PDF
    CDruckvorschauDlg *m_pPreview = nullptr;
};
