#pragma once
// ReportView: the embedded browser of the view/print dialog, over QWebEngineView. It shows an
// HTML file given by path and reports its loading state. It renders the shown page to a PDF
// file, from which the view's preview and printing work; a browser that only
// prints (CPdfRenderJob: the view's PDF, the batch tool's) loads its page with
// NavigateForPrinting.
//
// The file is shown as HTML whatever its name: the report's temporary file has no ".htm"
// extension, and the engine would take such a file for plain text. So local files are served
// to the engine through a URL scheme of the program's own that declares them "text/html"; it
// serves only the files that were navigated to. The scheme is registered when the application
// object is constructed (RegisterUrlScheme, which main() may also call before that).
//
// Printing uses the engine's own page layout of the document (CSS page breaks, background
// colours: PrintElementBackgrounds is switched on, so coloured rows and headings print).
//
// The engine builds each page's accessibility tree (screen readers read the report) and leaves
// an object per node of it under the view; the view deletes those of pages it no longer shows,
// so that showing a report again and again does not add a tree's worth of memory each time.

#include <QList>
#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineView>

class QWebEngineLoadingInfo;

class ReportView : public QWebEngineView
{
    Q_OBJECT
public:
    // Loading states as the view reports them.
    enum ReadyStateValue {
        READYSTATE_UNINITIALIZED = 0, // nothing navigated yet
        READYSTATE_LOADING = 1,       // a navigation has started
        READYSTATE_LOADED = 2,
        READYSTATE_INTERACTIVE = 3,   // content arriving
        READYSTATE_COMPLETE = 4,      // the page is fully loaded (or its loading ended)
    };

    explicit ReportView(QWidget *parent = nullptr);
    ~ReportView() override;

    // Shows the file at `path` (a local path, or a URL). The ready state drops to
    // READYSTATE_LOADING at once and reaches READYSTATE_COMPLETE when the page has loaded.
    void Navigate(const QString &path);
    // The same for a browser that only prints the page (never shown): the page is laid out
    // for print alone, which for a long report takes half the time and a third of the memory.
    // A local file only; the printed pages are those of Navigate.
    void NavigateForPrinting(const QString &path);
    // The loading state of the last navigation (ReadyStateValue).
    long GetReadyState() const { return m_nReadyState; }
    long ReadyState() const { return GetReadyState(); }
    // Whether the last navigation that completed loaded its page (false for a missing file).
    bool LastLoadSucceeded() const { return m_bLastLoadOk; }
    // The URL of the last navigation (file URL for a local path).
    QUrl LocationURL() const { return m_LocationUrl; }

    // Renders the shown page into a PDF file and waits until it is written. False on failure
    // or while another rendering is running.
    bool RenderPdf(const QString &pdfPath, const QPageLayout &layout = A4PageLayout());

    // Registers the URL scheme through which local files are shown. Idempotent; must run
    // before the first web engine object exists (it runs by itself when the application
    // object is constructed).
    static void RegisterUrlScheme();

    // Sets up the process for the web engine; must run before the application object exists
    // (ReportModule::PrepareProcess, which needs no engine and serves the programs that load
    // the engine later).
    static void PrepareProcess(bool bHeadlessFallback);

    // A4 portrait with the report's margins (20 mm left, 15 mm elsewhere).
    static QPageLayout A4PageLayout();

    // Waits (processing events) until the ready state is READYSTATE_COMPLETE; false when
    // `timeoutMs` passed first (a negative value waits without limit).
    bool WaitForComplete(int timeoutMs = -1);

signals:
    // The navigation to `url` has ended; `ok` tells whether the page loaded.
    void DocumentComplete(const QUrl &url, bool ok);

protected:
    bool event(QEvent *e) override;

private:
    void NavigateTo(const QString &path, bool bPrintOnly);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onLoadProgress(int progress);
    // Notes the accessibility tree's document object of the page now shown and deletes the
    // objects that the engine left behind for the trees of pages no longer shown.
    void TrackAccessibleDocuments();

    long m_nReadyState = READYSTATE_UNINITIALIZED;
    bool m_bLastLoadOk = false;
    QUrl m_RequestedUrl; // what the engine loads
    QUrl m_LocationUrl;  // what was navigated to
    bool m_bPrinting = false; // a rendering into a PDF is running
    QList<QPointer<QObject>> m_AccessibleDocuments; // document objects of accessibility trees
    bool m_bTrackQueued = false; // TrackAccessibleDocuments is due once the engine's step is over
};
