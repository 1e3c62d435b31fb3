#include "report/PdfRenderJob.h"

#include "report/CWebBrowser2.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

CPdfRenderJob::CPdfRenderJob(const QString &htmlPath, const QString &pdfPath, QSize viewSize, QObject *parent)
    : QObject(parent), m_sHtmlPath(htmlPath), m_sPdfPath(QFileInfo(pdfPath).absoluteFilePath()), m_ViewSize(viewSize)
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
}

void CPdfRenderJob::OnLoaded(bool ok)
{
    if (m_bDone)
        return;
    if (!ok) {
        Finish(false);
        return;
    }
    m_pBrowser->printToPdf(m_sPdfPath, CWebBrowser2::A4PageLayout());
}

void CPdfRenderJob::OnPdfWritten(bool ok)
{
    if (!m_bDone)
        Finish(ok && QFileInfo(m_sPdfPath).size() > 0);
}

void CPdfRenderJob::Finish(bool ok)
{
    m_bDone = true;
    m_bOk = ok;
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
    Finish(false);
}
