// Benchmark of the view dialog's preview and print-to-file, which work from one vector PDF of
// the report. Generates the key data and two data sets (by default about 100 and about 850
// pages of "Report 1") in a temporary folder, opens the real view dialog on each and prints:
//   - the time from the click on "Druckvorschau" to the first page drawn in the preview,
//   - the memory of the whole process tree (this program and the engine's processes: resident
//     and proportional set size), before the preview, with its first page, and for the large
//     report while the preview is scrolled through all its pages,
//   - print to file through the print dialog (answered here): its time against the engine's
//     PDF output alone, the size of the written file against that PDF (all pages, and a page
//     range), and whether pdftotext finds the parameter names in it.
// Asserts nothing: the figures depend on the machine.
//
// The view makes the PDF of a long report in parts: page ranges printed one after the other
// (--pages-per-part N sets their size, 0 prints the report at once) or, with --page-breaks (a
// page break before each sampling, the check box of the view), HTML parts that begin at those
// breaks. --compare-whole previews the report a second time with the PDF made in one piece, and
// prints both against the engine's PDF alone (made in one piece): the time until all pages are
// shown and what making the PDF adds to the memory the view holds.
//
// --settle S waits S seconds after the view has shown the report before the preview is asked for
// (with assistive technology on, the engine still builds the page's accessibility tree meanwhile).
//
// With --renders N the view renders its report N times more (as on another choice of report or
// a click on the check box) and prints the memory of the process tree after each; nothing else.
//
//   bench_print [--samplings N] [--large-samplings N] [--values N] [--parameters N] [--keep]
//               [--skip-large] [--page-breaks] [--pages-per-part N] [--compare-whole]
//               [--preview-only] [--no-scroll] [--renders N] [--settle S]

#include "ui/Platform.h"
#include "document/ReferenceData.h"
#include "report/CAnsichtDruckenDlg.h"
#include "report/CDruckvorschauDlg.h"
#include "report/ReportView.h"
#include "report/PdfRenderJob.h"
#include "report/PrintDialogService.h"

#include "BenchData.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPrinter>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr char kProgram[] = "bench_print";

// ---- memory of the process tree ---------------------------------------------------------------

struct Memory
{
    double rssMb = 0;
    double pssMb = 0;
    int nProcesses = 0;
};

// This process and all its descendants (the engine's processes), from /proc.
Memory ProcessTreeMemory()
{
    QHash<qint64, qint64> parentOf;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid ...": the name may hold blanks, so read after the last ')'.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parentOf.insert(pid, fields.at(1).toLongLong());
    }
    QList<qint64> tree{qint64(::getpid())};
    for (int i = 0; i < tree.size(); ++i)
        for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it)
            if (it.value() == tree.at(i) && !tree.contains(it.key()))
                tree.append(it.key());
    Memory m;
    for (qint64 pid : tree) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        ++m.nProcesses;
        for (const QByteArray &l : rollup.readAll().split('\n')) {
            const QList<QByteArray> f = l.simplified().split(' ');
            if (f.size() < 2)
                continue;
            if (f.at(0) == "Rss:")
                m.rssMb += f.at(1).toDouble() / 1024.0;
            else if (f.at(0) == "Pss:")
                m.pssMb += f.at(1).toDouble() / 1024.0;
        }
    }
    return m;
}

QString Describe(const Memory &m)
{
    return QStringLiteral("%1 MB resident, %2 MB proportional, %3 processes")
        .arg(m.rssMb, 0, 'f', 0)
        .arg(m.pssMb, 0, 'f', 0)
        .arg(m.nProcesses);
}

// ---- waiting --------------------------------------------------------------------------------

// Processes events until `done` holds or `timeoutMs` passed; false on timeout. The loop sleeps
// between its looks at `done`: spinning would take a processor from the engine it measures.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QElapsedTimer t;
    t.start();
    bool bDone = false;
    QEventLoop loop;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        bDone = done();
        if (bDone || t.elapsed() > timeoutMs)
            loop.quit();
    });
    look.start();
    loop.exec();
    return bDone;
}

// Whether the preview's view shows a drawn page: text is near black, the view's background
// and a page waiting for its image are not.
bool PageDrawn(CDruckvorschauDlg *preview)
{
    const QImage image = preview->View()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 2)
            if (qRed(line[x]) < 80 && qGreen(line[x]) < 80 && qBlue(line[x]) < 80 && ++dark > 50)
                return true;
    }
    return false;
}

// ---- the print dialog, answered -------------------------------------------------------------

class FileAnswer : public IPrintDialogService
{
public:
    QString sPath;
    int nFrom = 0; // 0: all pages
    int nTo = 0;
    bool exec(QPrinter &printer, int, int, QWidget *) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(sPath);
        if (nFrom > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(nFrom, nTo);
        } else {
            printer.setPrintRange(QPrinter::AllPages);
        }
        return true;
    }
};

int PageCount(const QString &pdf)
{
    QPdfDocument d;
    d.load(pdf);
    return d.pageCount();
}

bool TextFound(const QString &pdf, const QString &word)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000))
        return false;
    return QString::fromUtf8(p.readAllStandardOutput()).contains(word);
}

double Seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

struct RunOptions
{
    bool bPageBreaks = false;   // the report with a page break before each sampling
    bool bCompareWhole = false; // the preview again with the PDF made in one piece
    bool bPreviewOnly = false;  // no print to file
    int nPagesPerPart = -1;     // the pages printed at a time; -1: the view's choice
    int nRenders = 0;           // > 0: only the memory over that many renderings more
    int nSettleSeconds = 0;     // the wait between the view showing the report and the click
};

// What one preview of the view's report measured.
struct PreviewFigures
{
    bool ok = false;
    int nParts = 1;    // parts cut from the page
    int nPrinted = 0;  // PDFs the engine made
    Memory view;       // the view alone, before the click
    Memory atFirst;    // with the preview's first page
    Memory peakMaking; // highest while the whole PDF is made
    Memory peakScroll;
    Memory afterScroll;
    double firstPage = 0;
    double wholeDocument = 0;
    int nFirstPages = 0;
    int nPages = 0;
};

// Clicks "Druckvorschau" in the view, waits for the first page drawn and for the whole
// document, scrolls through it when asked, and closes the preview.
PreviewFigures MeasurePreview(CAnsichtDruckenDlg &dlg, bool bScrollAll)
{
    PreviewFigures f;
    f.nParts = dlg.PdfPartCount();
    f.view = ProcessTreeMemory();
    QElapsedTimer click;
    QTimer::singleShot(0, &dlg, [&] {
        click.start();
        dlg.button(CAnsichtDruckenDlg::IDC_DRUCKVORSCHAU)->click();
    });
    // Watches for the preview's first drawn page; the rest runs inside the preview's own event
    // loop.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, &dlg, [&] {
        if (!(dlg.Preview() && dlg.Preview()->isVisible() && PageDrawn(dlg.Preview())))
            return;
        watch.stop();
        f.firstPage = Seconds(click);
        f.atFirst = ProcessTreeMemory();
        f.peakMaking = f.atFirst;
        CDruckvorschauDlg *preview = dlg.Preview();
        f.nFirstPages = preview->Document()->pageCount();
        // A long report shows its first pages while the whole PDF is made.
        QElapsedTimer sample;
        sample.start();
        WaitUntil(
            [&] {
                if (const CPdfRenderJob *job = dlg.findChild<CPdfRenderJob *>(QString(), Qt::FindDirectChildrenOnly))
                    f.nPrinted = qMax(f.nPrinted, job->PartsPrinted());
                if (sample.elapsed() > 250) {
                    sample.restart();
                    const Memory m = ProcessTreeMemory();
                    if (m.pssMb > f.peakMaking.pssMb)
                        f.peakMaking = m;
                }
                return preview->IsComplete();
            },
            1200000);
        f.wholeDocument = Seconds(click);
        f.nPages = preview->Document()->pageCount();
        if (bScrollAll) {
            // Thirty stops through the document, every third reported.
            const int step = qMax(1, f.nPages / 30);
            int stop = 0;
            for (int page = step; page < f.nPages + step; page += step, ++stop) {
                preview->GoToPage(qMin(page, f.nPages - 1));
                WaitUntil([&] { return PageDrawn(preview); }, 60000);
                QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
                const Memory m = ProcessTreeMemory();
                if (m.pssMb > f.peakScroll.pssMb)
                    f.peakScroll = m;
                if (stop % 3 == 2 || page + step >= f.nPages + step)
                    std::printf("  preview at page %4d: %s\n", qMin(page, f.nPages - 1) + 1, qPrintable(Describe(m)));
            }
            f.afterScroll = ProcessTreeMemory();
        }
        f.ok = true;
        preview->reject();
    });
    watch.start();
    // The click happens in the first timer; the preview then runs modally until closed.
    WaitUntil([&] { return click.isValid() && !dlg.Preview(); }, 1200000);
    return f;
}

void PrintPreviewFigures(const char *label, const PreviewFigures &f, bool bScrollAll)
{
    std::printf("preview %s (%d part%s cut, %d PDF%s printed) of %d pages: first page drawn %.2f s after the click"
                " (%d pages shown first); all pages shown after %.2f s\n",
                label, f.nParts, f.nParts == 1 ? "" : "s", f.nPrinted, f.nPrinted == 1 ? "" : "s", f.nPages, f.firstPage,
                f.nFirstPages, f.wholeDocument);
    std::printf("  memory of the view before the click: %s\n", qPrintable(Describe(f.view)));
    std::printf("  memory with the first page: %s\n", qPrintable(Describe(f.atFirst)));
    std::printf("  highest memory while the whole PDF was made: %s; %+.0f MB proportional over the view\n",
                qPrintable(Describe(f.peakMaking)), f.peakMaking.pssMb - f.view.pssMb);
    if (bScrollAll)
        std::printf("  memory after scrolling through all pages: %s (highest %0.f MB proportional)\n",
                    qPrintable(Describe(f.afterScroll)), f.peakScroll.pssMb);
}

// Renders the view's report again (with the page breaks and parts now set) and waits for it.
bool RenderAgain(CAnsichtDruckenDlg &dlg)
{
    dlg.Render();
    return WaitUntil([&] { return dlg.Browser()->ReadyState() == ReportView::READYSTATE_COMPLETE
                                  && dlg.Browser()->LastLoadSucceeded(); },
                     600000);
}

// One data set: open the view, preview, print to file. Returns false on a failure.
bool Run(const bench::Settings &s, bool bScrollAll, const RunOptions &run)
{
    bench::GeneratedFiles files;
    if (!files.create(s, kProgram))
        return false;
    CReferenceData ref;
    const Outcome o = ref.LoadReferenceData(files.keyPath);
    if (!o.ok()) {
        std::fprintf(stderr, "%s: reference data: %s\n", kProgram, qPrintable(o.text()));
        return false;
    }
    xml::Document doc;
    if (!doc.load(files.qdPath)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, qPrintable(doc.parseError()));
        return false;
    }
    Platform::OverrideTempDirectory(files.folder());

    std::printf("\n== %d samplings x %d values%s\n", s.nSamplings, s.nValues,
                run.bPageBreaks ? ", a page break before each sampling" : "");
    CAnsichtDruckenDlg dlg(files.qdPath);
    dlg.SetDocuments(&doc, &ref);
    dlg.SetPagesPerPart(run.nPagesPerPart);
    dlg.SetMainWindow(nullptr);
    QElapsedTimer open;
    open.start();
    dlg.show();
    if (!WaitUntil([&] { return dlg.Browser()->ReadyState() == ReportView::READYSTATE_COMPLETE
                                && dlg.Browser()->LastLoadSucceeded(); },
                   600000)) {
        std::fprintf(stderr, "%s: the report was not shown\n", kProgram);
        return false;
    }
    std::printf("report shown in the view after %.1f s; %s\n", Seconds(open), qPrintable(Describe(ProcessTreeMemory())));
    if (run.nSettleSeconds > 0) {
        // The engine goes on with the page after it reports it loaded (its accessibility tree
        // for screen readers): a click at once makes the preview share the machine with that.
        WaitUntil([] { return false; }, run.nSettleSeconds * 1000);
        std::printf("%d s later: %s\n", run.nSettleSeconds, qPrintable(Describe(ProcessTreeMemory())));
    }
    if (run.bPageBreaks) {
        dlg.PageBreakBox()->setChecked(true);
        if (!RenderAgain(dlg)) {
            std::fprintf(stderr, "%s: the report with page breaks was not shown\n", kProgram);
            return false;
        }
    }

    if (run.nRenders > 0) {
        // The memory after each rendering of the same report, once the engine has had a few
        // seconds to settle after the load; then once more after a longer pause.
        for (int i = 1; i <= run.nRenders; ++i) {
            if (!RenderAgain(dlg))
                return false;
            WaitUntil([] { return false; }, 3000);
            std::printf("after rendering %d more: %s\n", i, qPrintable(Describe(ProcessTreeMemory())));
        }
        WaitUntil([] { return false; }, 15000);
        std::printf("15 s later: %s\n", qPrintable(Describe(ProcessTreeMemory())));
        dlg.reject();
        Platform::OverrideTempDirectory(QString());
        return true;
    }

    // The preview as the view makes it; with --compare-whole also with the PDF in one piece,
    // as the view made it before it made long reports in parts.
    PreviewFigures figures = MeasurePreview(dlg, bScrollAll);
    if (!figures.ok) {
        std::fprintf(stderr, "%s: the preview showed no page\n", kProgram);
        return false;
    }
    PrintPreviewFigures("as the view makes it", figures, bScrollAll);
    const int nPages = figures.nPages;
    PreviewFigures inOnePiece;
    if (run.bCompareWhole) {
        const int nPartNodes = dlg.PartNodes();
        const int nPagesPerPart = dlg.PagesPerPart();
        dlg.SetPartNodes(0);
        dlg.SetPagesPerPart(0);
        if (!RenderAgain(dlg))
            return false;
        inOnePiece = MeasurePreview(dlg, false);
        dlg.SetPartNodes(nPartNodes);
        dlg.SetPagesPerPart(nPagesPerPart);
        if (!inOnePiece.ok) {
            std::fprintf(stderr, "%s: the preview in one piece showed no page\n", kProgram);
            return false;
        }
        PrintPreviewFigures("with the PDF in one piece", inOnePiece, false);
    }

    // The engine's PDF alone: the page loaded by a browser of its own and printed at once.
    const QString enginePdf = files.filePath("engine.pdf");
    QElapsedTimer engine;
    engine.start();
    {
        CPdfRenderJob job(dlg.TempFilePath(), enginePdf);
        job.SetPagesPerPart(0);
        if (!job.Wait()) {
            std::fprintf(stderr, "%s: the engine made no PDF\n", kProgram);
            return false;
        }
    }
    const double engineSeconds = Seconds(engine);
    const qint64 engineSize = QFileInfo(enginePdf).size();
    std::printf("all pages in the preview after %.2f s = %.2f x the engine PDF alone (%.2f s)", figures.wholeDocument,
                figures.wholeDocument / engineSeconds, engineSeconds);
    if (run.bCompareWhole)
        std::printf("; in one piece %.2f s = %.2f x", inOnePiece.wholeDocument, inOnePiece.wholeDocument / engineSeconds);
    std::printf("\nmaking the PDF added %.0f MB proportional to the view's %.0f MB", figures.peakMaking.pssMb - figures.view.pssMb,
                figures.view.pssMb);
    if (run.bCompareWhole)
        std::printf("; in one piece %.0f MB to %.0f MB", inOnePiece.peakMaking.pssMb - inOnePiece.view.pssMb,
                    inOnePiece.view.pssMb);
    std::printf("\n");
    if (run.bPreviewOnly) {
        dlg.reject();
        Platform::OverrideTempDirectory(QString());
        return true;
    }

    // Print to file through the print dialog, with the PDF made afresh (a new rendering
    // makes the old one stale), all pages and then a range.
    FileAnswer answer;
    SetPrintDialogService(&answer);
    struct Case
    {
        const char *name;
        int from;
        int to;
    };
    const int nFrom = qMax(1, nPages / 4);
    const int nTo = qMax(nFrom, nPages * 3 / 4);
    const Case cases[] = {{"all pages", 0, 0}, {"page range", nFrom, nTo}};
    std::printf("engine PDF alone: %.2f s, %.2f MB, %d pages\n", engineSeconds, double(engineSize) / 1e6,
                PageCount(enginePdf));
    for (const Case &c : cases) {
        answer.sPath = files.filePath(c.from ? "range.pdf" : "all.pdf");
        answer.nFrom = c.from;
        answer.nTo = c.to;
        RenderAgain(dlg);
        QElapsedTimer t;
        t.start();
        dlg.OnPrint();
        const double seconds = Seconds(t);
        const qint64 size = QFileInfo(answer.sPath).size();
        const int nOut = PageCount(answer.sPath);
        const int nWanted = c.from ? c.to - c.from + 1 : nPages;
        const double expectedShare = double(nWanted) / nPages;
        std::printf("print to file, %s (%d pages): %.2f s = %.2f x the engine PDF; %.2f MB = %.2f x the engine PDF"
                    " (%.2f x its share of pages); text extractable: %s\n",
                    c.name, nOut, seconds, seconds / engineSeconds, double(size) / 1e6, double(size) / engineSize,
                    double(size) / engineSize / expectedShare,
                    TextFound(answer.sPath, QStringLiteral("Parameter")) ? "yes" : "NO");
    }
    SetPrintDialogService(nullptr);
    dlg.reject();
    Platform::OverrideTempDirectory(QString());
    if (s.bKeep)
        std::printf("files kept in %s\n", qPrintable(files.folder()));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Figures appear as they are measured, also when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ReportView::PrepareProcess(true);
    QApplication app(argc, argv);

    // "Report 1" puts a sampling of 40 values on about a page: about 100 pages for 100
    // samplings, about 850 for 850.
    bench::Settings s(1);
    s.nSamplings = 100;
    s.sObjectKind = QStringLiteral("#1");
    s.sDesignation = QStringLiteral("Deponie S\u00FCd");
    s.bSomeWholeNumbers = true;
    int nLarge = 850;
    bool bSkipLarge = false;
    bench::Options options;
    options.number("--samplings", &s.nSamplings);
    options.number("--large-samplings", &nLarge);
    options.number("--values", &s.nValues);
    options.number("--parameters", &s.nParameters);
    options.flag("--keep", &s.bKeep);
    options.flag("--skip-large", &bSkipLarge);
    RunOptions run;
    bool bNoScroll = false;
    options.flag("--page-breaks", &run.bPageBreaks);
    options.number("--pages-per-part", &run.nPagesPerPart);
    options.flag("--compare-whole", &run.bCompareWhole);
    options.flag("--preview-only", &run.bPreviewOnly);
    options.flag("--no-scroll", &bNoScroll);
    options.number("--renders", &run.nRenders, 0);
    options.number("--settle", &run.nSettleSeconds, 0);
    QString unknown;
    if (!options.parse(app.arguments(), &unknown)) {
        std::fprintf(stderr, "usage: %s %s\n", kProgram, qPrintable(options.synopsis()));
        return 2;
    }
    if (!Run(s, false, run))
        return 1;
    if (!bSkipLarge) {
        s.nSamplings = nLarge;
        if (!Run(s, !bNoScroll, run))
            return 1;
    }
    return 0;
}
