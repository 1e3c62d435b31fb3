// Benchmark of the full check, which lists every fault of a data set, against the check that
// stops at the first fault. Generates the key data, the clean data set (2,000 samplings with 40
// measured values each, a parameter list of 3,000 entries) and the same data set with one fault
// in every tenth value, and times, in turn for several rounds:
//   - the first-fault check (both stages) of the clean data set (the yardstick),
//   - the full check of the clean data set,
//   - the full check of the data set with its faults.
// Prints the medians, the ratios to the yardstick and the number of faults found. Asserts
// nothing: the figures depend on the machine.
//
//   bench_check [--samplings N] [--values N] [--parameters N] [--runs N] [--keep]

#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/PlausibilityCheck.h"
#include "document/ReferenceData.h"

#include "BenchData.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr char kProgram[] = "bench_check";
// One fault in every tenth value.
constexpr int kFaultEvery = 10;
// The full check of the faulty data set may take this many times the yardstick.
constexpr double kTarget = 1.5;

void fail(const char *what, const Outcome &o)
{
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, what, qPrintable(o.text()));
    std::exit(1);
}

struct Operation
{
    const char *name;
    std::function<qsizetype()> step; // the number of faults found
    std::vector<double> ms;
    qsizetype nFaults = 0;
};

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
    bench::Settings faulty = s;
    faulty.nFaultEvery = kFaultEvery;
    const QString faultyPath = files.filePath("bench-fehler.qd");
    if (!bench::writeLatin1(faultyPath, bench::dataSetText(faulty))) {
        std::fprintf(stderr, "%s: cannot write the generated files\n", kProgram);
        return 1;
    }

    CReferenceData &ref = ReferenceData();
    Outcome o = ref.LoadReferenceData(files.keyPath);
    if (!o.ok())
        fail("key data", o);

    // Both data sets are read once; the check changes neither (their dates and times are
    // stored in the normalised form already).
    xml::Document clean;
    xml::Document withFaults;
    if (!(o = ExchangeDocument::OpenDataSet(clean, files.qdPath)).ok())
        fail("open", o);
    if (!(o = ExchangeDocument::OpenDataSet(withFaults, faultyPath)).ok())
        fail("open", o);
    const HeaderCheckInput cleanHeader = HeaderCheckInputFromKopf(clean, ref);
    const HeaderCheckInput faultyHeader = HeaderCheckInputFromKopf(withFaults, ref);
    const AcceptUnknownParameter answerNo;

    const CheckResult first = CheckPlausibility(cleanHeader, clean, ref, answerNo);
    if (!first.passed())
        fail(qPrintable(QStringLiteral("check (%1)").arg(DescribeCheckPlace(first.place))), first.outcome);

    std::vector<Operation> ops;
    ops.push_back({"first-fault check, clean data set", [&] {
        return qsizetype(CheckPlausibility(cleanHeader, clean, ref, answerNo).passed() ? 0 : 1);
    }, {}});
    ops.push_back({"full check, clean data set", [&] {
        return CheckPlausibilityAll(cleanHeader, clean, ref).size();
    }, {}});
    ops.push_back({"full check, every 10th value faulty", [&] {
        return CheckPlausibilityAll(faultyHeader, withFaults, ref).size();
    }, {}});

    for (int r = 0; r < s.nRuns; ++r) {
        for (Operation &op : ops) {
            QElapsedTimer t;
            t.start();
            op.nFaults = op.step();
            op.ms.push_back(bench::elapsedMs(t));
        }
    }

    const qsizetype nExpected = qsizetype(s.nSamplings) * s.nValues / kFaultEvery;
    if (ops[0].nFaults != 0 || ops[1].nFaults != 0 || ops[2].nFaults != nExpected) {
        std::fprintf(stderr, "%s: the checks found %lld, %lld and %lld faults; expected 0, 0 and %lld\n",
                     kProgram, qlonglong(ops[0].nFaults), qlonglong(ops[1].nFaults),
                     qlonglong(ops[2].nFaults), qlonglong(nExpected));
        return 1;
    }

    const double tYardstick = bench::median(ops[0].ms);
    std::printf("Data set: %d samplings x %d values, parameter list of %d entries; "
                "one fault in every %dth value (%lld faults)\n",
                s.nSamplings, s.nValues, s.nParameters, kFaultEvery, qlonglong(nExpected));
    std::printf("median of %d runs each\n\n", s.nRuns);
    std::printf("%-38s %10s %8s %8s\n", "operation", "ms", "ratio", "target");
    for (size_t i = 0; i < ops.size(); ++i) {
        const double ms = bench::median(ops[i].ms);
        const double ratio = ms / tYardstick;
        if (i + 1 == ops.size())
            std::printf("%-38s %10.1f %8.2f %6s%.1f  %s\n", ops[i].name, ms, ratio, "<= ", kTarget,
                        ratio <= kTarget ? "met" : "NOT MET");
        else
            std::printf("%-38s %10.1f %8.2f\n", ops[i].name, ms, ratio);
    }
    if (s.bKeep)
        std::printf("\nFiles kept in %s\n", qPrintable(files.folder()));
    return 0;
}
