// Benchmark of the core on a large data set: 2,000 samplings with 40 measured values each and a
// parameter list of 3,000 entries. Generates the key data and the data set in a temporary
// folder, makes the exchange file with the export, and then times, in this one run:
//   - a bare libxml2 parse of the .qd (the yardstick),
//   - reading and accepting the .qd as the Open command does,
//   - importing the exchange file,
//   - exporting the data set to an exchange file as the Export command does (the text made,
//     the question about characters written as "?" asked from it, the file written),
//   - the plausibility check (both stages);
// and, as parts of the export, making its text alone and syncing the written file to the device
// (fsync), which depends on the device rather than on the program.
// The operations run in turn for several rounds (so that a change of the machine's load falls on
// all of them alike). Each step's wall-clock and processor time is taken; the median of each
// counts, and the ratio to the yardstick is the median of the rounds' ratios of processor time,
// so a shared host that changes speed meanwhile does not move it. Prints the figures and their
// ratios next to the targets. Asserts nothing: the figures depend on the machine.
//
//   bench_core [--samplings N] [--values N] [--parameters N] [--runs N] [--keep]

#include "document/Documents.h"
#include "document/FileWriter.h"
#include "document/ExchangeDocument.h"
#include "document/PlausibilityCheck.h"
#include "document/ReferenceData.h"
#include "exchange/ExchangeImport.h"
#include "exchange/Export.h"

#include "BenchData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <libxml/parser.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr char kProgram[] = "bench_core";

// One timed operation: `prepare` runs before each timing and is not timed.
struct Operation
{
    const char *name;
    std::function<void()> prepare;
    std::function<bool()> step;
    std::vector<double> ms;  // wall-clock
    std::vector<double> cpu; // processor time of the process

    double median() const { return bench::median(ms); }
    double cpuMedian() const { return bench::median(cpu); }
};

double ProcessCpuMs()
{
    timespec ts = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The median over the rounds of op's processor time divided by the yardstick's of that round.
double CpuRatio(const Operation &op, const Operation &yardstick)
{
    std::vector<double> ratios;
    for (size_t r = 0; r < op.cpu.size() && r < yardstick.cpu.size(); ++r)
        ratios.push_back(op.cpu[r] / qMax(yardstick.cpu[r], 1e-3));
    return bench::median(ratios);
}

// Runs the operations in turn, nRuns rounds, so that a change in the machine's load falls on
// all of them alike. A failing step ends the program.
void runRounds(std::vector<Operation> &ops, int nRuns)
{
    for (int r = 0; r < nRuns; ++r) {
        for (Operation &op : ops) {
            if (op.prepare)
                op.prepare();
            QElapsedTimer t;
            const double cpuBefore = ProcessCpuMs();
            t.start();
            const bool ok = op.step();
            const double elapsed = bench::elapsedMs(t);
            op.cpu.push_back(ProcessCpuMs() - cpuBefore);
            if (!ok) {
                std::fprintf(stderr, "%s: %s failed\n", kProgram, op.name);
                std::exit(1);
            }
            op.ms.push_back(elapsed);
        }
    }
}

void fail(const char *what, const Outcome &o)
{
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, what, qPrintable(o.text()));
    std::exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bench::Settings s(7);
    if (!bench::readOptions(app.arguments(), kProgram, s))
        return 2;
    s.nValues = qMin(s.nValues, s.nParameters); // parameters must differ within a sampling

    bench::GeneratedFiles files;
    if (!files.create(s, kProgram))
        return 1;
    const QString &keyPath = files.keyPath;
    const QString &qdPath = files.qdPath;
    const QString exchangePath = files.filePath("bench.dpn");
    const QString exportPath = files.filePath("bench-export.dpn");

    CReferenceData &ref = ReferenceData();
    Outcome o = ref.LoadReferenceData(keyPath);
    if (!o.ok())
        fail("key data", o);
    const auto acceptNone = AcceptUnknownParameter();

    // The exchange file to import is the export of the data set; make it once, check the
    // data set passes, and check the import reads it back with every sampling.
    xml::Document &doc = DataDocument();
    if (!(o = ExchangeDocument::OpenDataSet(doc, qdPath)).ok())
        fail("open", o);
    const CheckResult first = CheckPlausibility(HeaderCheckInputFromKopf(doc, ref), doc, ref, acceptNone);
    if (!first.passed())
        fail(qPrintable(QStringLiteral("check (%1)").arg(DescribeCheckPlace(first.place))), first.outcome);
    if (!(o = Export::WriteExportFile(doc, exchangePath, ref.root())).ok())
        fail("export", o);
    {
        xml::Document back;
        if (!(o = ExchangeImport::ImportExchangeFile(back, exchangePath)).ok())
            fail("import", o);
        if (back.selectNodes(QStringLiteral("*/P")).length() != s.nSamplings) {
            std::fprintf(stderr, "%s: the import did not read every sampling back\n", kProgram);
            return 1;
        }
    }

    // Yardstick: libxml2 reads the file's bytes and parses them into a tree, nothing else. As
    // with the operations below, the previous tree is freed outside the timed part.
    xmlDocPtr parsed = nullptr;
    auto freeParsed = [&] {
        if (parsed)
            xmlFreeDoc(parsed);
        parsed = nullptr;
    };
    QByteArray exchangeText;
    std::vector<Operation> ops;
    ops.push_back({"libxml2 parse of the .qd (yardstick)", freeParsed, [&] {
        QFile f(qdPath);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = f.readAll();
        parsed = xmlReadMemory(bytes.constData(), int(bytes.size()), "bench.qd", nullptr, XML_PARSE_NONET);
        return parsed != nullptr;
    }, {}, {}});
    ops.push_back({"read and accept the .qd", [&] { ExchangeDocument::NewDataSet(doc); }, [&] {
        return ExchangeDocument::OpenDataSet(doc, qdPath).ok();
    }, {}, {}});
    ops.push_back({"import the exchange file", [&] { ExchangeDocument::NewDataSet(doc); }, [&] {
        return ExchangeImport::ImportExchangeFile(doc, exchangePath).ok();
    }, {}, {}});
    // As "Exportieren (F7)" and qdtool export do it: the text is made, the question whether
    // "?" may stand for a character Windows-1252 cannot hold comes from it (the data set is
    // searched only when there is one), then the file is written.
    ops.push_back({"export to an exchange file", [&] { ExchangeDocument::OpenDataSet(doc, qdPath); }, [&] {
        Export::ExportText made;
        return Export::MakeExportText(doc, ref.root(), made).ok()
            && Export::UnmappableQuestion(doc, ref.root(), made).isEmpty()
            && Export::WriteExportText(exportPath, made).ok();
    }, {}, {}});
    ops.push_back({"plausibility check", [&] { ExchangeDocument::OpenDataSet(doc, qdPath); }, [&] {
        return CheckPlausibility(HeaderCheckInputFromKopf(doc, ref), doc, ref, acceptNone).passed();
    }, {}, {}});
    ops.push_back({"export text without the file", [&] { ExchangeDocument::OpenDataSet(doc, qdPath); }, [&] {
        return Export::ExportExchangeText(doc, ref.root(), exchangeText).ok();
    }, {}, {}});
    // The search alone, as it runs when the text holds a "?" (and for qdtool's list).
    ops.push_back({"search for characters the file lacks", [&] { ExchangeDocument::OpenDataSet(doc, qdPath); }, [&] {
        return Export::UnmappableQuestion(doc, ref.root()).isEmpty();
    }, {}, {}});
    // The export's text written to a file, then synced on its own by the writer's own sync, as
    // the export's writer syncs after its last byte: what the device costs.
    const QString syncPath = files.filePath("bench-sync.dpn");
    int syncFd = -1;
    ops.push_back({"sync of the written file (fsync)", [&] {
        if (syncFd >= 0)
            ::close(syncFd);
        syncFd = ::open(QFile::encodeName(syncPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (syncFd >= 0 && ::write(syncFd, exchangeText.constData(), size_t(exchangeText.size())) != exchangeText.size()) {
            ::close(syncFd);
            syncFd = -1;
        }
    }, [&] { return FileWriter::SyncToDevice(syncFd).ok(); }, {}, {}});
    runRounds(ops, s.nRuns);
    if (syncFd >= 0)
        ::close(syncFd);
    freeParsed();
    const double tParse = ops[0].median();

    const qint64 exchangeSize = QFileInfo(exchangePath).size();
    std::printf("Data set: %d samplings x %d values, parameter list of %d entries\n", s.nSamplings,
                s.nValues, s.nParameters);
    std::printf(".qd file: %.1f MB; exchange file: %.1f MB; median of %d runs each\n\n",
                double(QFileInfo(qdPath).size()) / 1e6, double(exchangeSize) / 1e6, s.nRuns);
    std::printf("%-38s %10s %10s %8s %8s %8s\n", "operation", "wall ms", "cpu ms", "wall x", "cpu x", "target");
    const double targets[] = {0, 2, 3, 2, 1};
    const size_t nTargets = sizeof targets / sizeof targets[0];
    for (size_t i = 0; i < ops.size(); ++i) {
        const double ms = ops[i].median();
        const double ratio = ms / tParse;
        const double cpuRatio = CpuRatio(ops[i], ops[0]);
        if (i == nTargets)
            std::printf("\nof which:\n");
        if (i < nTargets && targets[i] > 0)
            std::printf("%-38s %10.1f %10.1f %8.2f %8.2f %6s%.0f  %s\n", ops[i].name, ms, ops[i].cpuMedian(), ratio,
                        cpuRatio, "<= ", targets[i], cpuRatio <= targets[i] ? "met" : "NOT MET");
        else
            std::printf("%-38s %10.1f %10.1f %8.2f %8.2f\n", ops[i].name, ms, ops[i].cpuMedian(), ratio, cpuRatio);
    }
    // The export less its sync, round by round, in processor time as every other figure.
    std::vector<double> lessSync;
    for (size_t r = 0; r < ops[0].cpu.size(); ++r)
        lessSync.push_back((ops[3].cpu[r] - ops[7].cpu[r]) / qMax(ops[0].cpu[r], 1e-3));
    const double lessSyncRatio = bench::median(lessSync);
    std::printf("\nThe export's target counts without the sync: %.2f x (cpu, export less fsync) <= %.0f  %s\n",
                lessSyncRatio, targets[3], lessSyncRatio <= targets[3] ? "met" : "NOT MET");
    if (s.bKeep)
        std::printf("\nFiles kept in %s\n", qPrintable(files.folder()));
    return 0;
}
