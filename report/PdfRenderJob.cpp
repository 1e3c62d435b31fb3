#include "report/PdfRenderJob.h"

#include "document/Messages.h"
#include "report/ReportView.h"

#include "document/FileWriter.h"

#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPageRanges>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

// The smallest layout viewport of a browser that makes a PDF.
constexpr QSize kMinViewSize(1024, 768);

// How long the batch rendering waits for the page to load.
constexpr int kBatchLoadTimeoutMs = 120000;

} // namespace

CPdfRenderJob::CPdfRenderJob(const QString &htmlPath, const QString &pdfPath, QSize viewSize, QObject *parent)
    : CPdfRenderJob(QStringList{htmlPath}, pdfPath, viewSize, parent)
{
}

CPdfRenderJob::CPdfRenderJob(const QStringList &htmlParts, const QString &pdfPath, QSize viewSize, QObject *parent)
    : QObject(parent), m_HtmlPaths(htmlParts), m_sPdfPath(QFileInfo(pdfPath).absoluteFilePath()),
      m_ViewSize(viewSize.expandedTo(kMinViewSize))
{
}

CPdfRenderJob::~CPdfRenderJob()
{
    if (IsRunning()) {
        m_pBrowser.reset();
        QFile::remove(m_sPdfPath);
    }
    // The browser of a part that ended starts no further part.
    m_bDone = true;
    delete m_pEndedBrowser.data();
}

void CPdfRenderJob::Start()
{
    if (m_bStarted)
        return;
    m_bStarted = true;
    // A PDF left from an earlier job must not pass for this one's.
    QFile::remove(m_sPdfPath);
    if (m_HtmlPaths.isEmpty()) {
        Finish(Failure::NotLoaded);
        return;
    }
    m_nPart = 0;
    StartPart();
}

void CPdfRenderJob::StartPart()
{
    m_pBrowser = std::make_unique<ReportView>();
    m_pBrowser->resize(m_ViewSize);
    connect(m_pBrowser.get(), &ReportView::DocumentComplete, this,
            [this](const QUrl &, bool ok) { OnLoaded(ok); });
    m_pBrowser->NavigateForPrinting(m_HtmlPaths.at(m_nPart));
    if (m_nLoadTimeoutMs >= 0) {
        const int part = m_nPart;
        QTimer::singleShot(m_nLoadTimeoutMs, this, [this, part] {
            if (!m_bDone && m_nPart == part && m_pBrowser
                && m_pBrowser->ReadyState() != ReportView::READYSTATE_COMPLETE) {
                m_pBrowser.reset();
                Finish(Failure::LoadTimedOut);
            }
        });
    }
}

void CPdfRenderJob::OnLoaded(bool ok)
{
    if (m_bDone)
        return;
    if (!ok) {
        Finish(Failure::NotLoaded);
        return;
    }
    m_nFirstPage = 1;
    m_nLastPage = m_nPagesPerPart;
    if (PrintsRanges())
        PrintPages(m_nFirstPage, m_nLastPage);
    else
        PrintPages(0, 0);
}

void CPdfRenderJob::PrintPages(int first, int last)
{
    // The engine hands the PDF over in memory; the program's one writer puts it on disk,
    // whole or not at all, and readable by the user alone: it is the user's data in a shared
    // temporary directory. A job that ended meanwhile takes no notice of a late answer.
    QPageRanges ranges;
    if (first > 0)
        ranges.addRange(first, last);
    QPointer<CPdfRenderJob> self(this);
    m_pBrowser->printToPdf(
        [self](const QByteArray &pdf) {
            if (!self)
                return;
            ++self->m_nPartsPrinted;
            // The next range is asked for once the engine has finished with this one.
            QTimer::singleShot(0, self, [self, pdf] {
                if (self)
                    self->OnPdfMade(pdf);
            });
        },
        ReportView::A4PageLayout(), ranges);
}

void CPdfRenderJob::OnPdfMade(const QByteArray &pdf)
{
    if (m_bDone)
        return;
    if (PrintsRanges()) {
        OnRangeMade(pdf);
        return;
    }
    if (pdf.isEmpty()) {
        Finish(Failure::NotWritten);
        return;
    }
    m_PartPdfs.append(pdf);
    m_LeftOut.append(0);
    if (m_nPart + 1 < m_HtmlPaths.size()) {
        // The next part is loaded once the browser of this one, and with it the engine's
        // layout of this part, is gone.
        ReportView *ended = m_pBrowser.release();
        m_pEndedBrowser = ended;
        connect(ended, &QObject::destroyed, this, [this] {
            if (m_bDone)
                return;
            ++m_nPart;
            StartPart();
        });
        ended->deleteLater();
        return;
    }
    JoinAndWrite();
}

void CPdfRenderJob::OnRangeMade(const QByteArray &pdf)
{
    // Pages asked for: those of the range, the page before it (printed already) included.
    const int nAsked = m_nLastPage - m_nFirstPage + 1;
    const int nPages = pdf.isEmpty() ? 0 : PdfPageFooter::PageCount(pdf);
    if (nPages <= 0 || nPages > nAsked) {
        // No PDF, or not the pages asked for (an engine that printed the whole page).
        Finish(Failure::NotWritten);
        return;
    }
    // Every range after the first begins with a page printed already.
    const int nOverlap = m_PartPdfs.isEmpty() ? 0 : 1;
    if (nPages > nOverlap) {
        m_PartPdfs.append(pdf);
        m_LeftOut.append(nOverlap);
    }
    if (nPages < nAsked) {
        // The engine cut the range at the report's end.
        JoinAndWrite();
        return;
    }
    // The next range begins with this one's last page, so it always lies partly within the
    // report: a range wholly beyond the end makes this engine print every page.
    m_nFirstPage = m_nLastPage;
    m_nLastPage = m_nFirstPage + m_nPagesPerPart;
    PrintPages(m_nFirstPage, m_nLastPage);
}

void CPdfRenderJob::JoinAndWrite()
{
    // Every page gets the print date and its number over the whole report in the bottom margin
    // of the layout the page was printed with; then the PDF goes to disk in one piece.
    QByteArray stamped;
    const QList<QByteArray> parts = std::exchange(m_PartPdfs, {});
    const QList<int> leftOut = std::exchange(m_LeftOut, {});
    if (!PdfPageFooter::JoinAndStamp(parts, m_sPdfPath, ReportView::A4PageLayout().margins(QPageLayout::Point),
                                     QDate::currentDate(), m_PageCount, &stamped, &m_sWriteFailure, leftOut)) {
        Finish(Failure::NotWritten);
        return;
    }
    const FileWriter::Result written = FileWriter::WriteWholeFile(m_sPdfPath, stamped, FileWriter::Access::OwnerOnly);
    m_sWriteFailure = written.sReason;
    Finish(written.ok() ? Failure::None : Failure::NotWritten);
}

void CPdfRenderJob::Finish(Failure failure)
{
    const bool ok = failure == Failure::None;
    m_bDone = true;
    m_failure = failure;
    m_PartPdfs.clear();
    m_LeftOut.clear();
    // The browser (and with it the engine's copy of the page) goes once its signal has
    // returned.
    if (m_pBrowser) {
        m_pEndedBrowser = m_pBrowser.release();
        m_pEndedBrowser->deleteLater();
    }
    if (!ok)
        QFile::remove(m_sPdfPath);
    emit Finished(ok);
}

bool CPdfRenderJob::Wait()
{
    if (!m_bStarted)
        Start();
    if (!m_bDone) {
        // The job may be deleted while the loop runs (its owner closing): that ends the wait.
        QPointer<CPdfRenderJob> self(this);
        QEventLoop loop;
        connect(this, &CPdfRenderJob::Finished, &loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
        if (!self)
            return false;
    }
    return Succeeded();
}

void CPdfRenderJob::Abort()
{
    if (!IsRunning())
        return;
    m_pBrowser.reset();
    Finish(Failure::Aborted);
}

bool CPdfRenderJob::HtmlFileToPdf(const QString &htmlPath, const QString &pdfPath, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo(htmlPath).isFile())
        return fail(FormatMessage(9676, {QDir::toNativeSeparators(htmlPath)}));
    CPdfRenderJob job(htmlPath, pdfPath);
    job.SetLoadTimeout(kBatchLoadTimeoutMs);
    if (job.Wait())
        return true;
    switch (job.failure()) {
    case Failure::LoadTimedOut:
        return fail(FormatMessage(9677, {QDir::toNativeSeparators(htmlPath)}));
    case Failure::NotLoaded:
        return fail(FormatMessage(9678, {QDir::toNativeSeparators(htmlPath)}));
    default:
        return fail(FormatMessage(9679, {QDir::toNativeSeparators(pdfPath)})
                    + (job.WriteFailure().isEmpty() ? QString() : QStringLiteral(" ") + job.WriteFailure()));
    }
}
