#include "report/CAnsichtDruckenDlg.h"

#include "ui/Platform.h"
#include "document/Documents.h"
#include "document/FileWriter.h"
#include "document/Messages.h"
#include "document/ReferenceData.h"
#include "report/ReportTransform.h"
#include "ui/ResourceIds.h"
#include "ui/StatusNoteService.h"
#include "ui/WaitCursor.h"
#include "ui/WindowPlace.h"
#include "report/CDruckvorschauDlg.h"
#include "report/ReportView.h"
#include "report/PdfPrintJob.h"
#include "report/PdfRenderJob.h"
#include "report/PrintDialogService.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPdfDocument>
#include <QPrinter>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTemporaryFile>
#include <QThread>

using namespace ids;

namespace {

// The pause between writing the file and showing it.
constexpr unsigned long kPauseBeforeNavigateMs = 100;

// The report's beginning shown first in the preview of a long report: about five pages of
// "Report 1" (a page of measured values holds some 700 nodes).
constexpr int kDefaultExcerptNodes = 3000;

// The least size of a part of the PDF of a report with a page per sampling: about fifty pages
// of "Report 1". Laying out a part of this size costs the engine a few hundred megabytes at
// most, and loading another browser for each part adds little to the time.
constexpr int kDefaultPartNodes = 35000;

// Where the dialog's place is kept.
const QString kPlaceKey = QStringLiteral("AnsichtDrucken");

// Files next to the temporary file: the report's beginning, its PDF and that PDF without its
// last page.
QString ExcerptHtmlPath(const QString &tempPath)
{
    return tempPath + QStringLiteral("-Anfang");
}
QString ExcerptPdfPath(const QString &tempPath)
{
    return tempPath + QStringLiteral("-Anfang.pdf");
}
QString ExcerptPreviewPath(const QString &tempPath)
{
    return tempPath + QStringLiteral("-Vorschau.pdf");
}
// The n-th part (from 1) of a page made into its PDF in parts.
QString PartHtmlPath(const QString &tempPath, int n)
{
    return tempPath + QStringLiteral("-Teil") + QString::number(n);
}

// What "Print to file" proposes: the data set's name with ".pdf" beside the data set; for a
// data set never saved a name of its own in the home directory.
QString ProposedPdfPath(const QString &dataFile)
{
    if (dataFile.isEmpty())
        return QDir::home().filePath(LoadString(9453) + QStringLiteral(".pdf"));
    const QFileInfo info(dataFile);
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
}

} // namespace

CAnsichtDruckenDlg::CAnsichtDruckenDlg(const QString &fileName, QWidget *parent)
    : CTemplateDialog(IDD, parent), m_sFileName(fileName), m_pData(&DataDocument()), m_pRef(&ReferenceData()),
      m_nExcerptNodes(kDefaultExcerptNodes), m_nPartNodes(kDefaultPartNodes)
{
    // The temporary file lives as long as the dialog.
    m_pTempFile = std::make_unique<QTemporaryFile>(Platform::TempDirectory() + QStringLiteral("~DEXXXXXX"));
    m_pTempFile->setAutoRemove(true);
    if (m_pTempFile->open()) {
        m_sTempPath = m_pTempFile->fileName();
        m_sPdfPath = m_sTempPath + QStringLiteral(".pdf");
        m_pTempFile->close();
    }

    m_pBrowser = new ReportView(this);
    if (!replaceControl(IDC_BROWSER, m_pBrowser)) {
        const DialogControlTemplate *row = controlTemplate(IDC_BROWSER);
        m_pBrowser->setGeometry(row ? mapDialogRect(row->rcUnits) : QRect());
    }

    // The template's hint names an option of another platform's browser; here backgrounds
    // are printed by the view itself, so the hint has nothing true to say.
    for (QWidget *w : allControls()) {
        if (auto *label = qobject_cast<QLabel *>(w); label && controlId(label) == -1
            && label->text().startsWith(QStringLiteral("Hinweis:")))
            label->clear();
    }

    if (QComboBox *list = ReportList())
        connect(list, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { Render(); });
    if (QCheckBox *box = PageBreakBox())
        connect(box, &QCheckBox::clicked, this, [this] { Render(); });
    if (QAbstractButton *print = button(IDOK))
        connect(print, &QAbstractButton::clicked, this, &CAnsichtDruckenDlg::OnPrint);
    if (QAbstractButton *preview = button(IDC_DRUCKVORSCHAU))
        connect(preview, &QAbstractButton::clicked, this, &CAnsichtDruckenDlg::OnPrintPreview);
    if (QAbstractButton *close = button(IDCANCEL))
        connect(close, &QAbstractButton::clicked, this, &CAnsichtDruckenDlg::reject);
    // The page takes every key it gets: Escape closes the dialog also from there.
    if (m_pBrowser)
        new QShortcut(QKeySequence(Qt::Key_Escape), m_pBrowser, this, &CAnsichtDruckenDlg::reject,
                      Qt::WidgetWithChildrenShortcut);
    // Closing ends a pending wait for the browser and removes the temporary files.
    // A PDF still being made is abandoned.
    connect(this, &QDialog::finished, this, [this] {
        if (m_bRememberPlace)
            WindowPlace::Save(this, kPlaceKey);
        m_bClosing = true;
        AbortPdf();
        if (m_pTempFile)
            m_pTempFile->remove();
        RemovePdfFiles();
    });
}

CAnsichtDruckenDlg::~CAnsichtDruckenDlg()
{
    // The engine may have finished an abandoned PDF after the dialog closed.
    AbortPdf();
    delete m_pBrowser;
    m_pBrowser = nullptr;
    RemovePdfFiles();
}

void CAnsichtDruckenDlg::RemovePdfFiles()
{
    if (m_sTempPath.isEmpty())
        return;
    for (const QString &path : {m_sPdfPath, ExcerptHtmlPath(m_sTempPath), ExcerptPdfPath(m_sTempPath),
                                ExcerptPreviewPath(m_sTempPath)})
        QFile::remove(path);
    for (; m_nPartFiles > 0; --m_nPartFiles)
        QFile::remove(PartHtmlPath(m_sTempPath, m_nPartFiles));
}

QStringList CAnsichtDruckenDlg::WritePartFiles()
{
    QStringList paths;
    for (const QString &part : std::as_const(m_PartHtml)) {
        const QString path = PartHtmlPath(m_sTempPath, int(paths.size()) + 1);
        m_nPartFiles = qMax(m_nPartFiles, int(paths.size()) + 1);
        QString why;
        // A part that cannot be written leaves the PDF to be made in one piece.
        if (!WriteTempFile(path, part, &why))
            return {m_sTempPath};
        paths.append(path);
    }
    if (paths.isEmpty())
        paths.append(m_sTempPath);
    return paths;
}

void CAnsichtDruckenDlg::ViewPrint(const QString &fileName, QWidget *parent)
{
    CAnsichtDruckenDlg dlg(fileName, parent);
    dlg.SetRememberPlace(true);
    dlg.exec();
}

void CAnsichtDruckenDlg::SetDocuments(const xml::Document *data, const CReferenceData *ref)
{
    m_pData = data;
    m_pRef = ref;
}

void CAnsichtDruckenDlg::SetMainWindow(QWidget *mainWindow)
{
    m_pMainWindow = mainWindow;
    m_bMainWindowSet = true;
}

QComboBox *CAnsichtDruckenDlg::ReportList() const
{
    return comboBox(IDC_REPORT);
}

QCheckBox *CAnsichtDruckenDlg::PageBreakBox() const
{
    return checkBox(IDC_SEITENUMBRUCH);
}

void CAnsichtDruckenDlg::OnInitDialog()
{
    // The size laid out from the template is the smallest the dialog may get.
    m_InitialSize = size();
    setMinimumSize(m_InitialSize);

    // Where the user left the dialog last; else over the application's main window (the main
    // form), else over the window the dialog was opened from. In print mode there is none.
    if (!(m_bRememberPlace && WindowPlace::Restore(this, kPlaceKey)))
        PlaceOverMainWindow();

    setWindowTitle(LoadString(103) + QStringLiteral(" - ") + m_sFileName);

    if (QComboBox *list = ReportList()) {
        const QSignalBlocker block(list);
        list->clear();
        for (const ReportTransform::ReportChoice &choice : ReportTransform::ReportChoices())
            list->addItem(choice.sText, choice.nResource);
        list->setCurrentIndex(0);
    }
    if (QCheckBox *box = PageBreakBox())
        box->setChecked(false);
    LayoutBrowser();

    // Rendering waits for the browser while window events go on; it runs once the dialog's
    // own event loop has started.
    QPointer<CAnsichtDruckenDlg> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->Render();
        },
        Qt::QueuedConnection);
}

void CAnsichtDruckenDlg::PlaceOverMainWindow()
{
    QWidget *mainWindow = m_pMainWindow;
    if (!m_bMainWindowSet) {
        mainWindow = Platform::MainWindow();
        if (!mainWindow && parentWidget())
            mainWindow = parentWidget()->window();
    }
    const bool bMainMaximized = mainWindow && mainWindow->isMaximized();
    QRect target;
    QPoint centre;
    if (mainWindow && !bMainMaximized) {
        target = mainWindow->geometry();
        centre = mainWindow->geometry().center();
    } else {
        target = QRect(0, 0, kDefaultWidth, kDefaultHeight);
        QScreen *screen = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
        centre = screen ? screen->availableGeometry().center() : target.center();
    }
    target.setSize(target.size().expandedTo(m_InitialSize));
    target.moveCenter(centre);
    setGeometry(target);
    if (bMainMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CAnsichtDruckenDlg::resizeEvent(QResizeEvent *event)
{
    CTemplateDialog::resizeEvent(event);
    LayoutBrowser();
}

void CAnsichtDruckenDlg::LayoutBrowser()
{
    if (!m_pBrowser)
        return;
    // The browser keeps its left and top and fills the rest of the client area.
    const QPoint topLeft = m_pBrowser->pos();
    m_pBrowser->setGeometry(topLeft.x(), topLeft.y(), qMax(0, width() - topLeft.x()),
                            qMax(0, height() - topLeft.y()));
}

void CAnsichtDruckenDlg::Render()
{
    if (m_bClosing)
        return;
    CWaitCursor wait;
    // Whatever happens now, the PDF no longer shows the page.
    m_bPdfReady = false;
    AbortPdf();
    m_sExcerptHtml.clear();
    m_PartHtml.clear();

    QComboBox *list = ReportList();
    if (!list || list->currentIndex() < 0)
        return;
    const int resource = list->currentData().toInt();
    if (resource == 0)
        return;
    const bool bPageBreaks = PageBreakBox() && PageBreakBox()->isChecked();

    // A style sheet that cannot be loaded ends the rendering without a message of its own.
    xml::Stylesheet sheet;
    if (!ReportTransform::LoadReportStylesheet(resource, sheet))
        return;

    QString html;
    xml::Stylesheet::Excerpt excerpt;
    excerpt.nMinNodes = m_nExcerptNodes;
    // Only a page with forced page breaks can be cut into parts that print as the whole does.
    xml::Stylesheet::Parts parts;
    parts.nMinNodes = m_nPartNodes;
    const bool bParts = bPageBreaks && m_nPartNodes > 0;
    try {
        if (!m_pData || !m_pRef)
            throw xml::Error(LoadString(9651));
        html = ReportTransform::TransformReport(sheet, *m_pData, *m_pRef, m_sFileName, bPageBreaks,
                                               m_nExcerptNodes > 0 ? &excerpt : nullptr, bParts ? &parts : nullptr);
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
        return;
    }
    if (m_nExcerptNodes > 0 && !excerpt.bWhole)
        m_sExcerptHtml = excerpt.text;
    m_PartHtml = parts.texts;

    QString why;
    if (!WriteTempFile(m_sTempPath, html, &why)) {
        Messages().showError(why);
        return;
    }

    QThread::msleep(kPauseBeforeNavigateMs);
    m_pBrowser->Navigate(m_sTempPath);
    WaitForBrowser();
}

bool CAnsichtDruckenDlg::WriteTempFile(const QString &path, const QString &html, QString *why)
{
    if (path.isEmpty()) {
        *why = FormatMessage(9652, {QDir::toNativeSeparators(Platform::TempDirectory())});
        return false;
    }
    // A text file: every line ends with CR LF.
    QString text = html;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The user's data in a shared directory: readable by the owner alone, and whole.
    const FileWriter::Result written =
        FileWriter::WriteWholeFile(path, text.toUtf8(), FileWriter::Access::OwnerOnly);
    if (!written.ok()) {
        *why = FormatMessage(9618, {QDir::toNativeSeparators(path), written.sReason});
        return false;
    }
    return true;
}

void CAnsichtDruckenDlg::WaitForBrowser()
{
    if (m_pBrowser->ReadyState() == ReportView::READYSTATE_COMPLETE)
        return;
    // Window events go on meanwhile, so the dialog stays responsive; closing it or ending
    // the application ends the wait.
    QEventLoop loop;
    connect(m_pBrowser, &ReportView::DocumentComplete, &loop, &QEventLoop::quit);
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    if (m_pBrowser->ReadyState() != ReportView::READYSTATE_COMPLETE && !m_bClosing)
        loop.exec();
}

bool CAnsichtDruckenDlg::IsMakingPdf() const
{
    return m_pPdfJob != nullptr;
}

void CAnsichtDruckenDlg::UpdateControls()
{
    const bool bEnabled = !m_bWaiting && !m_pPdfJob;
    for (int id : {int(IDC_REPORT), int(IDC_SEITENUMBRUCH), int(IDOK), int(IDC_DRUCKVORSCHAU)}) {
        if (QWidget *w = control(id))
            w->setEnabled(bEnabled);
    }
    // While the PDF is made in the background the view can still be read and scrolled.
    if (m_pPdfJob)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

bool CAnsichtDruckenDlg::ShownPageLoaded()
{
    // A page still loading is waited for; closing the view ends the wait.
    WaitForBrowser();
    return !m_bClosing && m_pBrowser->ReadyState() == ReportView::READYSTATE_COMPLETE
        && m_pBrowser->LastLoadSucceeded();
}

void CAnsichtDruckenDlg::StartPdf()
{
    if (m_bClosing || m_pPdfJob || (m_bPdfReady && QFileInfo::exists(m_sPdfPath)))
        return;
    m_bPdfReady = false;
    // A browser of its own loads the page and prints it, as the batch tool does: the engine
    // does not print a page again once it has been loaded anew after printing.
    auto *job = new CPdfRenderJob(WritePartFiles(), m_sPdfPath, m_pBrowser->size(), this);
    if (m_nPagesPerPart >= 0)
        job->SetPagesPerPart(m_nPagesPerPart);
    m_pPdfJob = job;
    connect(job, &CPdfRenderJob::Finished, this, [this, job](bool ok) { OnPdfFinished(job, ok); });
    UpdateControls();
    job->Start();
}

void CAnsichtDruckenDlg::OnPdfFinished(CPdfRenderJob *job, bool ok)
{
    // An aborted job has already been let go.
    if (job != m_pPdfJob)
        return;
    m_pPdfJob = nullptr;
    m_nPartsPrinted = job->PartsPrinted();
    job->deleteLater();
    UpdateControls();
    if (m_bClosing)
        return;
    CDruckvorschauDlg *preview = m_pPreview;
    if (ok) {
        m_bPdfReady = true;
        if (preview && !preview->IsComplete())
            preview->ReplaceDocument(m_sPdfPath);
        return;
    }
    Messages().showError(FormatMessage(9653, {QDir::toNativeSeparators(m_sPdfPath)}));
    // A preview of the first pages cannot be completed.
    if (preview && !preview->IsComplete())
        preview->reject();
}

void CAnsichtDruckenDlg::AbortPdf()
{
    CPdfRenderJob *job = m_pPdfJob;
    if (!job)
        return;
    m_pPdfJob = nullptr;
    job->Abort();
    job->deleteLater();
    UpdateControls();
}

bool CAnsichtDruckenDlg::PreparePdf()
{
    if (m_bClosing)
        return false;
    if (m_bPdfReady && QFileInfo::exists(m_sPdfPath))
        return true;
    if (m_sPdfPath.isEmpty()) {
        Messages().showError(FormatMessage(9652, {QDir::toNativeSeparators(Platform::TempDirectory())}));
        return false;
    }
    if (!ShownPageLoaded())
        return false;

    CWaitCursor wait;
    StartPdf();
    m_bWaiting = true;
    UpdateControls();
    // Closing the view aborts the job, which ends the wait; a failure has been reported when
    // the job ended.
    if (QPointer<CPdfRenderJob> job = m_pPdfJob)
        job->Wait();
    m_bWaiting = false;
    UpdateControls();
    return !m_bClosing && m_bPdfReady;
}

bool CAnsichtDruckenDlg::MakeExcerptPdf(QString *previewPdf)
{
    // The beginning is rendered from a file of its own, so it need not wait for the view to
    // load its page: a click while a long report still loads shows the first pages at once.
    if (m_sExcerptHtml.isEmpty() || m_sTempPath.isEmpty() || m_bClosing)
        return false;
    const QString html = ExcerptHtmlPath(m_sTempPath);
    const QString pdf = ExcerptPdfPath(m_sTempPath);
    QString why;
    if (!WriteTempFile(html, m_sExcerptHtml, &why))
        return false;

    CWaitCursor wait;
    m_bWaiting = true;
    UpdateControls();
    bool ok = false;
    {
        CPdfRenderJob job(html, pdf, m_pBrowser->size());
        // The report goes on after its beginning: its pages are numbered without a count.
        job.SetPageCount(PdfPageFooter::Count::Unknown);
        connect(this, &QDialog::finished, &job, &CPdfRenderJob::Abort);
        ok = job.Wait();
    }
    m_bWaiting = false;
    UpdateControls();
    if (!ok || m_bClosing)
        return false;

    // The last page of the beginning may still change with what follows it in the report.
    int nPages = 0;
    {
        QPdfDocument document;
        document.load(pdf);
        nPages = document.status() == QPdfDocument::Status::Ready ? document.pageCount() : 0;
    }
    if (nPages <= 0)
        return false;
    if (nPages == 1) {
        *previewPdf = pdf;
        return true;
    }
    QList<int> pages;
    for (int page = 0; page < nPages - 1; ++page)
        pages.append(page);
    const QString shown = ExcerptPreviewPath(m_sTempPath);
    if (!PdfPrintJob::WritePdfPages(pdf, shown, pages, &why, FileWriter::Access::OwnerOnly))
        return false;
    *previewPdf = shown;
    return true;
}

void CAnsichtDruckenDlg::OnPrint()
{
    PrintFrom(this);
}

void CAnsichtDruckenDlg::PrintFrom(QWidget *parent)
{
    if (m_bWaiting || !PreparePdf())
        return;
    QPdfDocument document;
    {
        CWaitCursor wait;
        document.load(m_sPdfPath);
    }
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() <= 0) {
        Messages().showError(FormatMessage(9654, {QDir::toNativeSeparators(m_sPdfPath)}));
        return;
    }
    const int nPages = document.pageCount();

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ReportView::A4PageLayout());
    printer.setDocName(windowTitle());
    // "Print to file" proposes the data set's name with ".pdf" beside it.
    printer.setOutputFileName(ProposedPdfPath(m_sFileName));
    // The print dialog is the user's to answer, so no wait cursor covers it.
    if (!PrintDialogs().exec(printer, 1, nPages, parent) || m_bClosing)
        return;

    CWaitCursor wait;
    const PdfPrintJob::Settings settings = PdfPrintJob::SettingsFromPrinter(printer);
    QString why;
    bool ok = false;
    switch (PdfPrintJob::RouteFor(printer.outputFormat() == QPrinter::PdfFormat, printer.printerName(), &why)) {
    case PdfPrintJob::Route::File:
        // "Print to file": the chosen pages of the PDF, still vector, with the copies and the
        // page order the dialog asked for, as a printer would give them.
        if (printer.outputFileName().isEmpty())
            why = LoadString(9655);
        else
            ok = PdfPrintJob::WritePdfPages(m_sPdfPath, printer.outputFileName(),
                                            PdfPrintJob::PagesForFile(settings, nPages), &why);
        break;
    case PdfPrintJob::Route::PrintSystem:
        ok = PdfPrintJob::SendPdfToCups(printer.printerName(), m_sPdfPath, windowTitle(), settings, &why) != 0;
        break;
    case PdfPrintJob::Route::Unreachable:
        break;
    }
    if (!ok)
        Messages().showError(why);
    else if (printer.outputFormat() == QPrinter::PdfFormat)
        CStatusNotes::PostWritten(9402, printer.outputFileName());
}

void CAnsichtDruckenDlg::OnPrintPreview()
{
    if (m_bWaiting || m_pPreview || m_bClosing)
        return;
    // The whole PDF when it is ready; else, for a long report, its first pages while the
    // whole PDF is made; else the whole PDF, waited for.
    QString pdf = m_sPdfPath;
    bool bComplete = true;
    if (!(m_bPdfReady && QFileInfo::exists(m_sPdfPath))) {
        QString excerpt;
        if (MakeExcerptPdf(&excerpt)) {
            StartPdf();
            if (m_pPdfJob) {
                pdf = excerpt;
                bComplete = false;
            }
        }
        if (bComplete && !PreparePdf())
            return;
    }
    if (m_bClosing)
        return;

    QPointer<CAnsichtDruckenDlg> self(this);
    CDruckvorschauDlg *preview = nullptr;
    {
        CWaitCursor wait;
        preview = new CDruckvorschauDlg(pdf, LoadString(9656) + QStringLiteral(" - ") + m_sFileName, this);
        preview->setAttribute(Qt::WA_DeleteOnClose, false);
        preview->setGeometry(geometry());
        if (isMaximized())
            preview->setWindowState(preview->windowState() | Qt::WindowMaximized);
        if (!bComplete)
            preview->SetComplete(false);
    }
    m_pPreview = preview;
    connect(preview, &CDruckvorschauDlg::PrintRequested, this, [this, preview] { PrintFrom(preview); });
    // Closing the view closes its preview too.
    connect(this, &QDialog::finished, preview, &QDialog::reject);
    emit PreviewOpening(preview);
    preview->exec();
    if (!self)
        return;
    m_pPreview = nullptr;
    delete preview;
}
