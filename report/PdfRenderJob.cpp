#include "report/PdfRenderJob.h"

#include "report/CWebBrowser2.h"

#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

// The smallest layout viewport of a browser that makes a PDF.
constexpr QSize kMinViewSize(1024, 768);

// How long the batch rendering waits for the page to load.
constexpr int kBatchLoadTimeoutMs = 120000;

} // namespace

CPdfRenderJob::CPdfRenderJob(const QString &htmlPath, const QString &pdfPath, QSize viewSize, QObject *parent)
    : QObject(parent), m_sHtmlPath(htmlPath), m_sPdfPath(QFileInfo(pdfPath).absoluteFilePath()),
      m_ViewSize(viewSize.expandedTo(kMinViewSize))
{
}

CPdfRenderJob::~CPdfRenderJob()
{
    if (IsRunning()) {
        m_pBrowser.reset();
        QFile::remove(m_sPdfPath);
    }
    delete m_pEndedBrowser.data();
}

void CPdfRenderJob::Start()
{
    if (m_bStarted)
        return;
    m_bStarted = true;
    // A PDF left from an earlier job must not pass for this one's.
    QFile::remove(m_sPdfPath);
    m_pBrowser = std::make_unique<CWebBrowser2>();
    m_pBrowser->resize(m_ViewSize);
    connect(m_pBrowser.get(), &CWebBrowser2::DocumentComplete, this,
            [this](const QUrl &, bool ok) { OnLoaded(ok); });
    connect(m_pBrowser.get(), &QWebEngineView::pdfPrintingFinished, this,
            [this](const QString &, bool ok) { OnPdfWritten(ok); });
    m_pBrowser->NavigateForPrinting(m_sHtmlPath);
    if (m_nLoadTimeoutMs >= 0) {
        QTimer::singleShot(m_nLoadTimeoutMs, this, [this] {
            if (!m_bDone && m_pBrowser && m_pBrowser->ReadyState() != CWebBrowser2::READYSTATE_COMPLETE) {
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
    m_pBrowser->printToPdf(m_sPdfPath, CWebBrowser2::A4PageLayout());
}

void CPdfRenderJob::OnPdfWritten(bool ok)
{
    if (m_bDone)
        return;
    ok = ok && QFileInfo(m_sPdfPath).size() > 0;
    // The footer goes into the bottom margin of the layout the page was printed with.
    if (ok)
        ok = PdfPageFooter::Stamp(m_sPdfPath, CWebBrowser2::A4PageLayout().margins(QPageLayout::Point),
                                  QDate::currentDate(), m_PageCount);
    Finish(ok ? Failure::None : Failure::NotWritten);
}

void CPdfRenderJob::Finish(Failure failure)
{
    const bool ok = failure == Failure::None;
    m_bDone = true;
    m_failure = failure;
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
        return fail(QStringLiteral("Die Datei \"%1\" ist nicht vorhanden.").arg(QDir::toNativeSeparators(htmlPath)));
    CPdfRenderJob job(htmlPath, pdfPath);
    job.SetLoadTimeout(kBatchLoadTimeoutMs);
    if (job.Wait())
        return true;
    switch (job.failure()) {
    case Failure::LoadTimedOut:
        return fail(QStringLiteral("Die Datei \"%1\" wurde nicht rechtzeitig geladen.").arg(QDir::toNativeSeparators(htmlPath)));
    case Failure::NotLoaded:
        return fail(QStringLiteral("Die Datei \"%1\" kann nicht angezeigt werden.").arg(QDir::toNativeSeparators(htmlPath)));
    default:
        return fail(QStringLiteral("Die PDF-Datei \"%1\" kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(pdfPath)));
    }
}
