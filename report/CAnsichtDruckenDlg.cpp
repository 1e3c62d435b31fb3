#include "report/CAnsichtDruckenDlg.h"

#include "ui/Platform.h"
#include "document/Documents.h"
#include "document/Messages.h"
#include "document/ReferenceData.h"
#include "report/ReportTransform.h"
#include "ui/ResourceIds.h"
#include "ui/WaitCursor.h"
#include "report/CDruckvorschauDlg.h"
#include "report/CWebBrowser2.h"
#include "report/PdfPrintJob.h"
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
#include <QTemporaryFile>
#include <QThread>

using namespace ids;

namespace {

// The pause between writing the file and showing it.
constexpr unsigned long kPauseBeforeNavigateMs = 100;

} // namespace

CAnsichtDruckenDlg::CAnsichtDruckenDlg(const QString &fileName, QWidget *parent)
    : CTemplateDialog(IDD, parent), m_sFileName(fileName), m_pData(&DataDocument()), m_pRef(&ReferenceData())
{
    // The temporary file lives as long as the dialog.
    m_pTempFile = std::make_unique<QTemporaryFile>(Platform::TempDirectory() + QStringLiteral("~DEXXXXXX"));
    m_pTempFile->setAutoRemove(true);
    if (m_pTempFile->open()) {
        m_sTempPath = m_pTempFile->fileName();
        m_sPdfPath = m_sTempPath + QStringLiteral(".pdf");
        m_pTempFile->close();
    }

    m_pBrowser = new CWebBrowser2(this);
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
    // Closing ends a pending wait for the browser and removes the temporary file.
    // A PDF still being made is abandoned.
    connect(this, &QDialog::finished, this, [this] {
        m_bClosing = true;
        m_pBrowser->AbortWait();
        if (m_pTempFile)
            m_pTempFile->remove();
        if (!m_sPdfPath.isEmpty())
            QFile::remove(m_sPdfPath);
    });
}

CAnsichtDruckenDlg::~CAnsichtDruckenDlg()
{
    // The engine may have finished an abandoned PDF after the dialog closed.
    delete m_pBrowser;
    m_pBrowser = nullptr;
    if (!m_sPdfPath.isEmpty())
        QFile::remove(m_sPdfPath);
}

void CAnsichtDruckenDlg::ViewPrint(const QString &fileName, QWidget *parent)
{
    CAnsichtDruckenDlg dlg(fileName, parent);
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

void CAnsichtDruckenDlg::showEvent(QShowEvent *event)
{
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    CTemplateDialog::showEvent(event);
}

void CAnsichtDruckenDlg::OnInitDialog()
{
    // The size laid out from the template is the smallest the dialog may get.
    m_InitialSize = size();
    setMinimumSize(m_InitialSize);

    // The application's main window (the main form); else the window the dialog was opened
    // from. In print mode there is none.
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
    try {
        if (!m_pData || !m_pRef)
            throw xml::Error(QStringLiteral("Es ist kein Datensatz geladen."));
        html = ReportTransform::TransformReport(sheet, *m_pData, *m_pRef, m_sFileName, bPageBreaks);
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
        return;
    }

    QString why;
    if (!WriteTempFile(html, &why)) {
        Messages().showError(why);
        return;
    }

    QThread::msleep(kPauseBeforeNavigateMs);
    m_pBrowser->Navigate(m_sTempPath);
    WaitForBrowser();
}

bool CAnsichtDruckenDlg::WriteTempFile(const QString &html, QString *why)
{
    if (m_sTempPath.isEmpty()) {
        *why = QStringLiteral("Im Verzeichnis \"%1\" kann keine temporäre Datei angelegt werden.")
                   .arg(QDir::toNativeSeparators(Platform::TempDirectory()));
        return false;
    }
    // A text file: every line ends with CR LF.
    QString text = html;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray bytes = text.toUtf8();
    QFile f(m_sTempPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
        *why = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                   .arg(QDir::toNativeSeparators(m_sTempPath), f.errorString());
        return false;
    }
    return true;
}

void CAnsichtDruckenDlg::WaitForBrowser()
{
    if (m_pBrowser->ReadyState() == CWebBrowser2::READYSTATE_COMPLETE)
        return;
    // Window events go on meanwhile, so the dialog stays responsive; closing it or ending
    // the application ends the wait.
    QEventLoop loop;
    connect(m_pBrowser, &CWebBrowser2::DocumentComplete, &loop, &QEventLoop::quit);
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    if (m_pBrowser->ReadyState() != CWebBrowser2::READYSTATE_COMPLETE && !m_bClosing)
        loop.exec();
}

void CAnsichtDruckenDlg::SetBusy(bool bBusy)
{
    m_bBusy = bBusy;
    for (int id : {int(IDC_REPORT), int(IDC_SEITENUMBRUCH), int(IDOK), int(IDC_DRUCKVORSCHAU)}) {
        if (QWidget *w = control(id))
            w->setEnabled(!bBusy);
    }
}

bool CAnsichtDruckenDlg::PreparePdf()
{
    if (m_bClosing)
        return false;
    if (m_bPdfReady && QFileInfo::exists(m_sPdfPath))
        return true;
    if (m_sPdfPath.isEmpty()) {
        Messages().showError(QStringLiteral("Im Verzeichnis \"%1\" kann keine temporäre Datei angelegt werden.")
                                 .arg(QDir::toNativeSeparators(Platform::TempDirectory())));
        return false;
    }
    // A page still loading is waited for; closing the view ends the wait. Only a page the
    // view could show is printed.
    WaitForBrowser();
    if (m_bClosing)
        return false;
    if (m_pBrowser->ReadyState() != CWebBrowser2::READYSTATE_COMPLETE || !m_pBrowser->LastLoadSucceeded())
        return false;

    CWaitCursor wait;
    SetBusy(true);
    // A browser of its own, never shown, loads the page and prints it, as the batch tool does:
    // the engine does not print a page again once it has been loaded anew after printing.
    // Closing the view ends both waits.
    bool ok = false;
    {
        CWebBrowser2 pdfBrowser;
        pdfBrowser.resize(m_pBrowser->size().expandedTo(QSize(1024, 768)));
        connect(this, &QDialog::finished, &pdfBrowser, &CWebBrowser2::AbortWait);
        pdfBrowser.Navigate(m_sTempPath);
        if (pdfBrowser.ReadyState() != CWebBrowser2::READYSTATE_COMPLETE) {
            QEventLoop loop;
            connect(&pdfBrowser, &CWebBrowser2::DocumentComplete, &loop, &QEventLoop::quit);
            connect(&pdfBrowser, &CWebBrowser2::WaitAborted, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (!m_bClosing && pdfBrowser.ReadyState() == CWebBrowser2::READYSTATE_COMPLETE
            && pdfBrowser.LastLoadSucceeded())
            ok = pdfBrowser.RenderPdf(m_sPdfPath, CWebBrowser2::A4PageLayout());
    }
    if (m_bClosing) {
        QFile::remove(m_sPdfPath);
        return false;
    }
    SetBusy(false);
    if (!ok) {
        Messages().showError(QStringLiteral("Die PDF-Datei \"%1\" kann nicht erzeugt werden.")
                                 .arg(QDir::toNativeSeparators(m_sPdfPath)));
        return false;
    }
    m_bPdfReady = true;
    return true;
}

void CAnsichtDruckenDlg::OnPrint()
{
    PrintFrom(this);
}

void CAnsichtDruckenDlg::PrintFrom(QWidget *parent)
{
    if (m_bBusy || !PreparePdf())
        return;
    QPdfDocument document;
    {
        CWaitCursor wait;
        document.load(m_sPdfPath);
    }
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() <= 0) {
        Messages().showError(QStringLiteral("Die PDF-Datei \"%1\" kann nicht gelesen werden.")
                                 .arg(QDir::toNativeSeparators(m_sPdfPath)));
        return;
    }
    const int nPages = document.pageCount();

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(CWebBrowser2::A4PageLayout());
    printer.setDocName(windowTitle());
    // The print dialog is the user's to answer, so no wait cursor covers it.
    if (!PrintDialogs().exec(printer, 1, nPages, parent) || m_bClosing)
        return;

    CWaitCursor wait;
    const PdfPrintJob::Settings settings = PdfPrintJob::SettingsFromPrinter(printer);
    const QList<int> pages = PdfPrintJob::ChosenPages(settings, nPages);
    QString why;
    bool ok = false;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // "Print to file": the chosen pages of the PDF, still vector.
        if (printer.outputFileName().isEmpty())
            why = QStringLiteral("Es ist keine Ausgabedatei angegeben.");
        else
            ok = PdfPrintJob::WritePdfPages(m_sPdfPath, printer.outputFileName(), pages, &why);
    } else if (PdfPrintJob::IsCupsPrinter(printer.printerName())) {
        ok = PdfPrintJob::SendPdfToCups(printer.printerName(), m_sPdfPath, windowTitle(), settings, &why) != 0;
    } else {
        ok = PdfPrintJob::PaintPages(document, printer, pages, &why);
    }
    if (!ok)
        Messages().showError(why);
}

void CAnsichtDruckenDlg::OnPrintPreview()
{
    if (m_bBusy || m_pPreview || !PreparePdf())
        return;
    QPointer<CAnsichtDruckenDlg> self(this);
    CDruckvorschauDlg *preview = nullptr;
    {
        CWaitCursor wait;
        preview = new CDruckvorschauDlg(m_sPdfPath, QStringLiteral("Druckvorschau - ") + m_sFileName, this);
        preview->setAttribute(Qt::WA_DeleteOnClose, false);
        preview->setGeometry(geometry());
        if (isMaximized())
            preview->setWindowState(preview->windowState() | Qt::WindowMaximized);
    }
    m_pPreview = preview;
    connect(preview, &CDruckvorschauDlg::PrintRequested, this, [this, preview] { PrintFrom(preview); });
    // Closing the view closes its preview too.
    connect(this, &QDialog::finished, preview, &QDialog::reject);
    preview->exec();
    if (!self)
        return;
    m_pPreview = nullptr;
    delete preview;
}
