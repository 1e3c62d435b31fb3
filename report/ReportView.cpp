#include "report/ReportView.h"

#include "ui/ReportModule.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QSet>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

// Local files reach the engine as "tivorreport:/path/of/file".
const QByteArray kScheme = QByteArrayLiteral("tivorreport");

// The query that asks for a file to be served for printing only (NavigateForPrinting).
const QString kPrintOnlyQuery = QStringLiteral("druck");

// Hides the page on the screen. A browser that only prints then lays the page out for print
// alone: for a long report of tables that halves the time and takes a third of the memory
// of laying it out for the screen as well. The printed pages are the same.
const QByteArray kPrintOnlyStyle = QByteArrayLiteral("<style type=\"text/css\">@media screen { body { display: none !important; } }</style>");

// The page with the print-only style at the end of its head (at its start without a head).
QByteArray PrintOnlyPage(const QByteArray &page)
{
    qsizetype headEnd = page.indexOf("</head>");
    if (headEnd < 0)
        headEnd = page.indexOf("</HEAD>");
    QByteArray out = page;
    return headEnd >= 0 ? out.insert(headEnd, kPrintOnlyStyle) : out.prepend(kPrintOnlyStyle);
}

// The files that a navigation has asked for; the scheme serves nothing else.
QSet<QString> &NavigatedFiles()
{
    static QSet<QString> files;
    return files;
}

// Serves navigated local files as HTML, whatever their names.
class CReportSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        if (job->requestMethod() != QByteArrayLiteral("GET")) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QString path = job->requestUrl().path();
        if (!NavigatedFiles().contains(path)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        auto *file = new QFile(path, job);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        if (job->requestUrl().query() == kPrintOnlyQuery) {
            auto *page = new QBuffer(job);
            page->setData(PrintOnlyPage(file->readAll()));
            delete file;
            page->open(QIODevice::ReadOnly);
            job->reply(QByteArrayLiteral("text/html"), page);
            return;
        }
        job->reply(QByteArrayLiteral("text/html"), file);
    }
};

// The handler lives as long as the application; it is installed on the profile of each
// browser when that browser is made.
void InstallSchemeHandler(QWebEngineProfile *profile)
{
    static CReportSchemeHandler *handler = nullptr;
    if (!handler)
        handler = new CReportSchemeHandler(QCoreApplication::instance());
    if (profile->urlSchemeHandler(kScheme) != handler)
        profile->installUrlSchemeHandler(kScheme, handler);
}

// A local path (absolute or relative) or a URL given as text.
bool IsLocalPath(const QString &path)
{
    return !path.contains(QStringLiteral("://"));
}

bool SameUrl(const QUrl &a, const QUrl &b)
{
    return a.matches(b, QUrl::NormalizePathSegments | QUrl::StripTrailingSlash);
}

// The engine gives every node of a page's accessibility tree a plain QObject, made a child of
// its parent node's object and, for the document itself, of the view. It never deletes these
// objects: they outlive their nodes and would pile up in the view with every page it shows (for
// a report of a hundred pages some hundred thousand objects and a hundred megabytes a time).
// An object whose node is gone has no accessible interface any longer.
bool IsNodeObject(const QObject *o)
{
    return o->metaObject() == &QObject::staticMetaObject;
}

bool NodeIsLive(QObject *o)
{
    return QAccessible::queryAccessibleInterface(o) != nullptr;
}

// Deletes the node objects under `o` whose nodes are gone; returns whether `o` or an object under
// it still belongs to a node (when not, the caller deletes `o` with everything under it).
bool ReleaseGoneNodes(QObject *o)
{
    bool bLive = NodeIsLive(o);
    QObjectList gone;
    for (QObject *child : o->children()) {
        if (!IsNodeObject(child))
            continue;
        if (ReleaseGoneNodes(child))
            bLive = true;
        else
            gone.append(child);
    }
    if (!bLive)
        return false;
    qDeleteAll(gone);
    return true;
}

// Runs a local event loop until `done` is set by a signal handler, or the timeout passes
// (negative: no limit). Returns whether `done` was set.
bool WaitFor(QEventLoop &loop, const bool &done, int timeoutMs)
{
    if (done)
        return true;
    QTimer timer;
    if (timeoutMs >= 0) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
    }
    loop.exec();
    return done;
}

} // namespace

void ReportView::RegisterUrlScheme()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

static void RegisterReportUrlScheme()
{
    ReportView::RegisterUrlScheme();
}
Q_COREAPP_STARTUP_FUNCTION(RegisterReportUrlScheme)

ReportView::ReportView(QWidget *parent) : QWebEngineView(parent)
{
    InstallSchemeHandler(page()->profile());
    // Coloured rows and headings belong to the printed report.
    settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
    // A report is a local file; it has no business reaching out anywhere.
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);

    connect(page(), &QWebEnginePage::loadingChanged, this, &ReportView::onLoadingChanged);
    connect(this, &QWebEngineView::loadProgress, this, &ReportView::onLoadProgress);
}

ReportView::~ReportView() = default;

void ReportView::Navigate(const QString &path)
{
    NavigateTo(path, false);
}

void ReportView::NavigateForPrinting(const QString &path)
{
    NavigateTo(path, true);
}

void ReportView::NavigateTo(const QString &path, bool bPrintOnly)
{
    if (IsLocalPath(path)) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        NavigatedFiles().insert(absolute);
        m_LocationUrl = QUrl::fromLocalFile(absolute);
        m_RequestedUrl = QUrl();
        m_RequestedUrl.setScheme(QString::fromLatin1(kScheme));
        m_RequestedUrl.setPath(absolute);
        if (bPrintOnly)
            m_RequestedUrl.setQuery(kPrintOnlyQuery);
    } else {
        m_LocationUrl = m_RequestedUrl = QUrl(path);
    }
    // The page shown so far is still there: remember its tree's document to let it go later.
    TrackAccessibleDocuments();
    m_nReadyState = READYSTATE_LOADING;
    m_bLastLoadOk = false;
    load(m_RequestedUrl);
}

void ReportView::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    // A load that an earlier navigation left behind ends as "stopped" after the new one
    // has started; it must not complete the new one.
    if (!SameUrl(info.url(), m_RequestedUrl))
        return;
    if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
        TrackAccessibleDocuments();
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_nReadyState = READYSTATE_LOADING;
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_nReadyState = READYSTATE_COMPLETE;
        m_bLastLoadOk = true;
        emit DocumentComplete(info.url(), true);
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_nReadyState = READYSTATE_COMPLETE;
        m_bLastLoadOk = false;
        emit DocumentComplete(info.url(), false);
        break;
    }
}

bool ReportView::event(QEvent *e)
{
    // The engine gives a new page's tree its document object when the tree arrives, after the
    // page has loaded, in the same step in which it drops the tree of the page before: once that
    // step is over, the old tree's objects can go.
    if (e->type() == QEvent::ChildAdded && !m_bTrackQueued) {
        const QObject *child = static_cast<QChildEvent *>(e)->child();
        if (child && IsNodeObject(child)) {
            m_bTrackQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_bTrackQueued = false;
                    TrackAccessibleDocuments();
                },
                Qt::QueuedConnection);
        }
    }
    return QWebEngineView::event(e);
}

void ReportView::TrackAccessibleDocuments()
{
    // Only objects known to have stood for a page's document are let go: the view may have
    // plain objects of its own.
    for (QObject *child : children()) {
        if (!IsNodeObject(child) || m_AccessibleDocuments.contains(child))
            continue;
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(child);
        if (node && node->role() == QAccessible::WebDocument)
            m_AccessibleDocuments.append(child);
    }
    for (auto it = m_AccessibleDocuments.begin(); it != m_AccessibleDocuments.end();) {
        QObject *document = *it;
        if (!document) {
            it = m_AccessibleDocuments.erase(it);
        } else if (!NodeIsLive(document)) {
            it = m_AccessibleDocuments.erase(it);
            if (!ReleaseGoneNodes(document))
                delete document;
        } else {
            ++it;
        }
    }
}

void ReportView::onLoadProgress(int progress)
{
    if (m_nReadyState == READYSTATE_LOADING && progress > 0 && progress < 100)
        m_nReadyState = READYSTATE_INTERACTIVE;
}

bool ReportView::WaitForComplete(int timeoutMs)
{
    if (m_nReadyState == READYSTATE_COMPLETE)
        return true;
    if (m_nReadyState == READYSTATE_UNINITIALIZED)
        return false;
    QEventLoop loop;
    bool done = false;
    const auto c = connect(this, &ReportView::DocumentComplete, &loop, [&] {
        done = true;
        loop.quit();
    });
    WaitFor(loop, done, timeoutMs);
    disconnect(c);
    return m_nReadyState == READYSTATE_COMPLETE;
}

void ReportView::PrepareProcess(bool bHeadlessFallback)
{
    ReportModule::PrepareProcess(bHeadlessFallback);
}

QPageLayout ReportView::A4PageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 15, 15),
                       QPageLayout::Millimeter);
}

bool ReportView::RenderPdf(const QString &pdfPath, const QPageLayout &layout)
{
    if (m_bPrinting)
        return false;
    m_bPrinting = true;
    QEventLoop loop;
    bool done = false;
    bool ok = false;
    const QString target = QFileInfo(pdfPath).absoluteFilePath();
    const auto c = connect(this, &QWebEngineView::pdfPrintingFinished, &loop,
                           [&](const QString &, bool success) {
                               ok = success;
                               done = true;
                               loop.quit();
                           });
    printToPdf(target, layout);
    WaitFor(loop, done, -1);
    disconnect(c);
    m_bPrinting = false;
    return ok && QFileInfo(target).size() > 0;
}
