// Benchmark of the two report style sheets on a large data set: 2,000 samplings with 40
// measured values each and a parameter list of 3,000 entries. Generates the key data and the
// data set in a temporary folder and times, in this one run:
//   - a bare libxml2 parse of the .qd bytes (the yardstick),
//   - a style sheet that only copies the values into table rows (what any transform of this
//     size costs libxslt: result tree, HTML serialisation, freeing),
//   - "Report 1" (145) and "Report gemäß Schnittstellenformat" (144) as the view renders them:
//     compile the style sheet, transform, serialise and decode to text.
// The steps run in rounds, each step once per round; the medians of wall-clock and processor
// time count, and for the reports the median of the rounds' ratios to the row copy (a machine
// whose speed changes meanwhile changes both sides of a round's ratio). Prints the figures and
// their ratios to the yardstick. Asserts nothing: the figures depend on the machine.
//
//   bench_report [--samplings N] [--values N] [--parameters N] [--runs N] [--keep]

#include "document/ReferenceData.h"
#include "report/ReportTransform.h"

#include "BenchData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <libxml/parser.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr char kProgram[] = "bench_report";

// The rows of the values tables and nothing else: the cost of a result of this size.
const char kCopyRowsSheet[] =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
    "<xsl:output method='html' encoding='UTF-8'/>"
    "<xsl:template match='/'><html><body><xsl:for-each select='/*/P'><table><tbody>"
    "<xsl:for-each select='W'><tr><td><xsl:value-of select='position()'/></td>"
    "<td><xsl:value-of select='@Parameter'/></td><td><xsl:value-of select='@Parameter'/></td>"
    "<td><xsl:value-of select='@Sonderzeichen'/></td><td><xsl:value-of select='@Messwert'/></td>"
    "<td><xsl:value-of select='@Messwert'/></td><td><xsl:value-of select='@Parameter'/></td>"
    "<td><xsl:value-of select='@Probenvorbehandlung'/></td></tr></xsl:for-each>"
    "</tbody></table></xsl:for-each></body></html></xsl:template></xsl:stylesheet>";

// Wall-clock and processor time of one step, in milliseconds.
struct Timing
{
    double wall = 0;
    double cpu = 0;
};

// One measured step and its times, one per round.
struct Step
{
    const char *name;
    std::function<bool()> run;
    std::vector<double> wall;
    std::vector<double> cpu;

    Timing median() const { return {bench::median(wall), bench::median(cpu)}; }
};

// Runs every step once per round, nRuns rounds, so that a machine that gets slower or faster
// meanwhile (other load, a shared host) affects all steps of a round alike. Processor time
// counts this process only. A failing step ends the program.
void runRounds(int nRuns, std::vector<Step> &steps)
{
    for (int r = 0; r < nRuns; ++r) {
        for (Step &step : steps) {
            QElapsedTimer t;
            const std::clock_t c0 = std::clock();
            t.start();
            const bool ok = step.run();
            step.wall.push_back(bench::elapsedMs(t));
            step.cpu.push_back(double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC);
            if (!ok) {
                std::fprintf(stderr, "%s: %s failed\n", kProgram, step.name);
                std::exit(1);
            }
        }
    }
}

// The median over the rounds of a step's processor time divided by the yardstick's.
double medianRatio(const Step &step, const Step &yardstick)
{
    std::vector<double> ratios;
    for (size_t r = 0; r < step.cpu.size() && r < yardstick.cpu.size(); ++r)
        ratios.push_back(yardstick.cpu[r] > 0 ? step.cpu[r] / yardstick.cpu[r] : 0);
    return bench::median(ratios);
}

void printRow(const char *name, const Timing &t, const Timing &yardstick, const QString &note)
{
    std::printf("%-36s %9.1f ms %6.2f x %9.1f ms %6.2f x   %s\n", name, t.wall, t.wall / yardstick.wall, t.cpu,
                t.cpu / yardstick.cpu, qPrintable(note));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The reports print the header's object kind and designation and split each value at its
    // decimal comma: this data set fills both fields and has whole numbers among its values.
    bench::Settings s(5);
    s.sObjectKind = QStringLiteral("#1");
    s.sDesignation = QStringLiteral("Deponie S\u00FCd");
    s.bSomeWholeNumbers = true;
    if (!bench::readOptions(app.arguments(), kProgram, s))
        return 2;

    bench::GeneratedFiles files;
    if (!files.create(s, kProgram))
        return 1;
    const QString &keyPath = files.keyPath;
    const QString &qdPath = files.qdPath;

    CReferenceData ref;
    const Outcome o = ref.LoadReferenceData(keyPath);
    if (!o.ok()) {
        std::fprintf(stderr, "%s: reference data: %s\n", kProgram, qPrintable(o.text()));
        return 1;
    }
    QFile f(qdPath);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = f.readAll();
    xml::Document doc;
    if (!doc.loadBytes(bytes, qdPath)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, qPrintable(doc.parseError()));
        return 1;
    }

    std::printf("data set: %d samplings x %d values, %d parameters, %.1f MB\n", s.nSamplings, s.nValues,
                s.nParameters, double(bytes.size()) / 1e6);
    std::printf("median of %d runs\n\n", s.nRuns);

    xml::Stylesheet copyRows;
    copyRows.load(QByteArray(kCopyRowsSheet));
    qsizetype copySize = 0;
    struct Report
    {
        int nResource;
        const char *name;
        qsizetype size;
    };
    Report reports[] = {{ReportTransform::kReport1, "report 145 (Report 1)", 0},
                        {ReportTransform::kReportSchnittstelle, "report 144 (Schnittstellenformat)", 0}};

    std::vector<Step> steps;
    steps.push_back({"bare libxml2 parse of the .qd",
                     [&] {
                         xmlDocPtr d = xmlReadMemory(bytes.constData(), int(bytes.size()), "bench.qd", nullptr,
                                                     XML_PARSE_NONET);
                         const bool ok = d != nullptr;
                         xmlFreeDoc(d);
                         return ok;
                     },
                     {},
                     {}});
    steps.push_back({"copy values into rows, no lookups",
                     [&] {
                         copySize = copyRows.transform(doc, {}).size();
                         return copySize > 0;
                     },
                     {},
                     {}});
    for (Report &r : reports) {
        steps.push_back({r.name,
                         [&] {
                             try {
                                 r.size = ReportTransform::RenderReport(r.nResource, doc, ref, qdPath, true).size();
                             } catch (const xml::Error &e) {
                                 std::fprintf(stderr, "%s: %s\n", kProgram, qPrintable(e.description()));
                                 return false;
                             }
                             return r.size > 0;
                         },
                         {},
                         {}});
    }
    runRounds(s.nRuns, steps);

    const Timing parse = steps[0].median();
    std::printf("%-36s %12s %8s %12s %8s\n", "", "wall", "ratio", "processor", "ratio");
    printRow(steps[0].name, parse, parse, QString());
    printRow(steps[1].name, steps[1].median(), parse,
             QStringLiteral("%1 M characters of HTML").arg(double(copySize) / 1e6, 0, 'f', 1));
    for (size_t i = 0; i < std::size(reports); ++i) {
        const Step &step = steps[i + 2];
        printRow(step.name, step.median(), parse,
                 QStringLiteral("%1 M characters of HTML, %2 x the row copy (processor, median of the rounds)")
                     .arg(double(reports[i].size) / 1e6, 0, 'f', 1)
                     .arg(medianRatio(step, steps[1]), 0, 'f', 2));
    }
    if (s.bKeep)
        std::printf("\nfiles kept in %s\n", qPrintable(files.folder()));
    return 0;
}
