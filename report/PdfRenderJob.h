#pragma once
// CPdfRenderJob: one HTML file rendered to a PDF file by the browser engine, in the
// background. A browser of its own, never shown, loads the file and prints it on A4 (as the
// batch tool does); window events go on meanwhile. The browser goes when the job ends, so the
// engine's memory for a long report is held only while it is laid out.
//
// Finished(ok) is emitted once: when the PDF is written, when loading or printing failed, when
// loading took longer than a limit set for it, and when Abort() ended the job (ok false). A job
// that failed leaves no PDF behind. The PDF is written through the program's one file writer,
// readable by the owner alone. HtmlFileToPdf is the same job, waited for.
//
// Every page of the finished PDF carries the print date and its number in the bottom margin
// (PdfPageFooter), so every PDF of a report, on paper, in the preview and in a file, has them.
//
// A long report may be given in parts (HTML files cut where the report forces a new page,
// xml::Stylesheet::Parts): each part is then laid out and printed by a browser of its own, one
// after the other, and the parts' PDFs are joined into one before the footer is stamped, so
// the pages are numbered over the whole report. The engine then never holds the layout of more
// than one part.
//
// One HTML file can also be printed in page ranges, one after the other, by the browser that
// loaded it (SetPagesPerPart): each range's pages are those of the whole print, whatever the
// report's page breaks. The engine cuts a range at the document's end, so a part with fewer
// pages than asked for is the last; for a range wholly beyond the end, though, it prints every
// page. So each range after the first begins with the last page of the one before, which is
// left out when the parts are joined. This engine lays the whole page out again for every
// range and holds more memory meanwhile than printing it at once (850 pages of "Report 1":
// +2.1 GB in ranges of 200 pages against +1.5 GB at once, and five times the time), so ranges
// are off unless asked for.

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include "report/PdfPageFooter.h"

#include <memory>

class ReportView;

class CPdfRenderJob : public QObject
{
    Q_OBJECT
public:
    // What ended a job that made no PDF.
    enum class Failure { None, NotLoaded, LoadTimedOut, NotWritten, Aborted };

    // `viewSize`: the size of the page's layout viewport while it loads (at least 1024 x 768).
    CPdfRenderJob(const QString &htmlPath, const QString &pdfPath, QSize viewSize = QSize(),
                  QObject *parent = nullptr);
    // The PDF of the report whose parts are the HTML files `htmlParts`, in order (at least one).
    CPdfRenderJob(const QStringList &htmlParts, const QString &pdfPath, QSize viewSize = QSize(),
                  QObject *parent = nullptr);
    ~CPdfRenderJob() override;

    QString PdfPath() const { return m_sPdfPath; }
    // Starts loading; the job then runs by itself.
    void Start();
    bool IsRunning() const { return m_bStarted && !m_bDone; }
    bool IsDone() const { return m_bDone; }
    bool Succeeded() const { return m_bDone && m_failure == Failure::None; }
    Failure failure() const { return m_failure; }
    // The system's reason when the PDF could not be written to its file, else "".
    QString WriteFailure() const { return m_sWriteFailure; }
    // Gives up when a page (of a report in parts: one part) has not loaded `ms` after its
    // loading began (set before Start).
    void SetLoadTimeout(int ms) { m_nLoadTimeoutMs = ms; }
    // Whether the HTML file is a whole report (pages numbered "n von N", the default) or the
    // beginning of one that goes on (pages numbered without a count). Set before Start.
    void SetPageCount(PdfPageFooter::Count count) { m_PageCount = count; }
    // The pages printed at a time from one HTML file; 0, the default, prints it at once. Set
    // before Start.
    void SetPagesPerPart(int nPages) { m_nPagesPerPart = nPages; }
    // The PDFs the engine made for this job so far (parts, or the whole report in one).
    int PartsPrinted() const { return m_nPartsPrinted; }

    // Waits, processing window events, until the job ends. Returns Succeeded().
    bool Wait();
    // Ends a running job at once: the engine's work is dropped and the PDF removed.
    void Abort();

    // Loads the HTML file into a browser of its own (never shown) and renders it as a PDF file
    // on A4, waiting for it (the batch tool; loading may take two minutes at most). Needs a
    // QApplication. False on failure; *error then says why.
    static bool HtmlFileToPdf(const QString &htmlPath, const QString &pdfPath, QString *error = nullptr);

signals:
    void Finished(bool ok);

private:
    // Loads the part m_nPart into a new browser.
    void StartPart();
    void OnLoaded(bool ok);
    void OnPdfMade(const QByteArray &pdf);
    // Whether the one HTML file is printed in page ranges.
    bool PrintsRanges() const { return m_nPagesPerPart > 0 && m_HtmlPaths.size() == 1; }
    // Asks the engine for the PDF of pages `first` to `last` (1-based) of the loaded page, or
    // of all its pages when `first` is 0.
    void PrintPages(int first, int last);
    void OnRangeMade(const QByteArray &pdf);
    // Joins the parts, stamps the footer and writes the PDF; ends the job.
    void JoinAndWrite();
    void Finish(Failure failure);

    QStringList m_HtmlPaths;
    int m_nPart = 0;             // the part being loaded or printed
    QList<QByteArray> m_PartPdfs; // the PDFs of the parts printed so far
    QString m_sPdfPath;
    QSize m_ViewSize;
    std::unique_ptr<ReportView> m_pBrowser;
    QPointer<ReportView> m_pEndedBrowser; // let go at the end, deleted later or with the job
    bool m_bStarted = false;
    bool m_bDone = false;
    Failure m_failure = Failure::None;
    int m_nLoadTimeoutMs = -1;
    QString m_sWriteFailure;
    PdfPageFooter::Count m_PageCount = PdfPageFooter::Count::Known;
    int m_nPagesPerPart = 0;
    int m_nFirstPage = 1;         // the range being printed
    int m_nLastPage = 1;
    QList<int> m_LeftOut;         // for each PDF in m_PartPdfs, its leading pages printed before
    int m_nPartsPrinted = 0;
};
