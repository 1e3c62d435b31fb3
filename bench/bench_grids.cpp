// Benchmark of the two measurement grids: LoadSamplings of a data set with 2,000 samplings into
// the samplings grid, and LoadValues of a sampling with 200 measured values into the values
// grid, in a shown window under the offscreen platform (unless QT_QPA_PLATFORM says otherwise).
// The data set is built in memory (every sampling has 40 values, the first one 200), the
// reference data is the shipped key-data file. Each operation runs several times; the median
// and the fastest run are printed, once for the call alone and once including the painting of
// the grid that follows it. Then the undo record: the cost of a step for a committed cell, a
// copied and a deleted sampling, the memory the steps take, and undo and redo of all of them.
// Asserts nothing: the figures depend on the machine.
//
//   bench_grids [--samplings N] [--values N] [--big N] [--runs N] [--keydata PATH]

#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/Messages.h"
#include "document/ReferenceData.h"
#include "grids/CMesswertList.h"
#include "grids/CProbenahmeList.h"
#include "ui/DocumentUndo.h"

#include "BenchData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Settings
{
    int nSamplings = 2000;
    int nValues = 40;    // values of every sampling but the first
    int nBigValues = 200; // values of the first sampling
    int nRuns = 7;
    QString sKeyData;
};

// Messages go to the console; the benchmark never waits for a box.
class ConsoleMessages : public IMessageService
{
public:
    MsgAnswer show(const QString &text, MsgButtons, MsgIcon) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return MsgAnswer::Ok;
    }
};

QString parameterCode(const QList<xml::Element> &parameters, int n)
{
    if (parameters.isEmpty())
        return QStringLiteral("%1").arg(n % 9000 + 1, 4, 10, QLatin1Char('0'));
    return parameters.at(n % parameters.size()).getAttribute(QStringLiteral("Code"));
}

// A data set as the grids meet it after opening a file: every element has its ID.
void buildDataSet(const Settings &s)
{
    xml::Document &doc = DataDocument();
    ExchangeDocument::NewDataSet(doc);
    xml::Element root = doc.documentElement();
    const QList<xml::Element> parameters = ReferenceData().ReferenceEntries(QStringLiteral("Parameter"));
    const QStringList media = {QStringLiteral("GW"), QStringLiteral("AW"), QStringLiteral("TW")};
    const QStringList kinds = {QStringLiteral("S"), QStringLiteral("Z"), QStringLiteral("P")};
    int nValue = 0;
    for (int i = 0; i < s.nSamplings; ++i) {
        xml::Element p = doc.createElement(QStringLiteral("P"));
        root.appendChild(p);
        p.setAttribute(QStringLiteral("Mess_und_Probenahmestelle"),
                       QStringLiteral("4110%1%2").arg(100 + i % 9000, 4, 10, QLatin1Char('0')).arg(i + 1, 5, 10, QLatin1Char('0')));
        p.setAttribute(QStringLiteral("Name_der_Mess_und_Probenahmestelle"), QStringLiteral("Messstelle %1").arg(i + 1));
        p.setAttribute(QStringLiteral("Probenahme_Datum"), QStringLiteral("%1.%2.2024").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i % 12 + 1, 2, 10, QLatin1Char('0')));
        p.setAttribute(QStringLiteral("Probenahme_Uhrzeit"), QStringLiteral("%1:%2").arg(i % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
        p.setAttribute(QStringLiteral("Proben_ID_des_Labors"), QStringLiteral("L-2024/%1").arg(i + 1));
        p.setAttribute(QStringLiteral("Medium"), media.at(i % media.size()));
        p.setAttribute(QStringLiteral("Probengewinnung"), kinds.at(i % kinds.size()));
        p.setAttribute(QStringLiteral("Name_der_Wassergewinnungsanlage"), QString());
        p.setAttribute(QStringLiteral("Messprogramm"), QStringLiteral("MP %1").arg(i % 5));
        p.setAttribute(QStringLiteral("Bemerkung"), i % 3 == 0 ? QStringLiteral("Probe unauffällig") : QString());
        const int nValues = i == 0 ? s.nBigValues : s.nValues;
        for (int v = 0; v < nValues; ++v, ++nValue) {
            xml::Element w = doc.createElement(QStringLiteral("W"));
            p.appendChild(w);
            w.setAttribute(QStringLiteral("Parameter"), parameterCode(parameters, nValue));
            w.setAttribute(QStringLiteral("Sonderzeichen"), v % 7 == 0 ? QStringLiteral("<") : QString());
            w.setAttribute(QStringLiteral("Messwert"), QStringLiteral("%1,%2").arg(v % 100).arg(v % 10));
            w.setAttribute(QStringLiteral("Probenvorbehandlung"), v % 4 == 0 ? QStringLiteral("F") : QString());
        }
    }
    ExchangeDocument::HandOutIdentifiers(doc);
}

struct Figures
{
    double dMedian = 0;
    double dBest = 0;
};

Figures measure(int nRuns, const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < nRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(bench::elapsedMs(timer));
    }
    return {bench::median(ms), *std::min_element(ms.begin(), ms.end())};
}

void print(const char *pszWhat, const Figures &call, const Figures &shown)
{
    std::printf("%-44s %9.1f ms %9.1f ms %12.1f ms %9.1f ms\n", pszWhat, call.dMedian, call.dBest,
                shown.dMedian, shown.dBest);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Settings s;
    s.sKeyData = QCoreApplication::applicationDirPath() + QStringLiteral("/" TIVOR_EXE_NAME ".dat");
    bench::Options options;
    options.number("--samplings", &s.nSamplings);
    options.number("--values", &s.nValues, 0);
    options.number("--big", &s.nBigValues, 0);
    options.number("--runs", &s.nRuns);
    options.text("--keydata", &s.sKeyData, "PATH");
    QString unknown;
    if (!options.parse(app.arguments(), &unknown)) {
        std::fprintf(stderr, "unknown option %s\n", qPrintable(unknown));
        return 2;
    }

    ConsoleMessages messages;
    SetMessageService(&messages);
    const Outcome o = ReferenceData().LoadReferenceData(s.sKeyData);
    if (!o.ok()) {
        std::fprintf(stderr, "key data %s: %s\n", qPrintable(s.sKeyData), qPrintable(o.text()));
        return 1;
    }

    // The grids are attached to a shown window while the data document is still empty, as in
    // the main form; the values grid is not wired to the samplings grid's selection here, so
    // that each load is timed on its own.
    DataDocument().clear();
    QWidget window;
    auto *pLayout = new QVBoxLayout(&window);
    auto *pSamplings = new CProbenahmeList;
    auto *pValues = new CMesswertList;
    pLayout->addWidget(pSamplings);
    pLayout->addWidget(pValues);
    pSamplings->Attach();
    pValues->Attach();
    window.resize(1200, 800);
    window.show();
    QCoreApplication::processEvents();

    QElapsedTimer build;
    build.start();
    buildDataSet(s);
    const double dBuild = bench::elapsedMs(build);

    std::printf("bench_grids: %d samplings, %d values each, the first with %d; %d runs; platform %s\n",
                s.nSamplings, s.nValues, s.nBigValues, s.nRuns, qPrintable(QGuiApplication::platformName()));
    std::printf("key data %s (%lld parameters); data set built in %.1f ms\n\n", qPrintable(s.sKeyData),
                static_cast<long long>(ReferenceData().ReferenceEntries(QStringLiteral("Parameter")).size()), dBuild);
    std::printf("%-44s %12s %12s %15s %12s\n", "operation", "call median", "call best", "+paint median",
                "+paint best");

    bool bOk = true;
    const Figures samplingsCall = measure(s.nRuns, [&] { bOk = pSamplings->LoadSamplings() && bOk; });
    const Figures samplingsShown = measure(s.nRuns, [&] {
        bOk = pSamplings->LoadSamplings() && bOk;
        QCoreApplication::processEvents();
    });
    print(qPrintable(QStringLiteral("LoadSamplings (%1 rows)").arg(pSamplings->GetRowCount())), samplingsCall,
          samplingsShown);

    const int nBigID = int(pSamplings->GetItemData(0));
    const int nSmallID = int(pSamplings->GetItemData(std::min(1, pSamplings->GetRowCount() - 1)));
    const Figures bigCall = measure(s.nRuns, [&] { bOk = pValues->LoadValues(nBigID, true) && bOk; });
    const Figures bigShown = measure(s.nRuns, [&] {
        bOk = pValues->LoadValues(nBigID, true) && bOk;
        QCoreApplication::processEvents();
    });
    const int nBigRows = pValues->GetRowCount();
    print(qPrintable(QStringLiteral("LoadValues (%1 rows)").arg(nBigRows)), bigCall, bigShown);

    const Figures smallCall = measure(s.nRuns, [&] { bOk = pValues->LoadValues(nSmallID, true) && bOk; });
    const Figures smallShown = measure(s.nRuns, [&] {
        bOk = pValues->LoadValues(nSmallID, true) && bOk;
        QCoreApplication::processEvents();
    });
    print(qPrintable(QStringLiteral("LoadValues (%1 rows)").arg(pValues->GetRowCount())), smallCall, smallShown);

    // One committed cell in the last sampling: the row finds its element among 2,000.
    const int nLast = pSamplings->GetRowCount() - 1;
    const Figures commit = measure(s.nRuns, [&] {
        pSamplings->GoToCell(nLast, SamplingColumn::Bemerkung, true);
        pSamplings->GetEditCtrl(SamplingColumn::Bemerkung)->setText(QStringLiteral("geändert"));
        pSamplings->CommitEditor(false);
    });
    print("commit of a cell in the last sampling", commit, commit);

    // Undo: every change is recorded as it is made; a step keeps only what changed.
    {
        CDocumentUndo undo(DataDocument());
        const int nSteps = 1000;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < nSteps; ++i) {
            pSamplings->GoToCell(i % pSamplings->GetRowCount(), SamplingColumn::Bemerkung, true);
            pSamplings->GetEditCtrl(SamplingColumn::Bemerkung)->setText(QStringLiteral("Schritt %1").arg(i));
            pSamplings->CommitEditor(false);
            undo.checkpoint();
        }
        const double dCommits = bench::elapsedMs(timer);
        const std::size_t nCellBytes = undo.byteSize();

        // A copied sampling with its values, then the deletion of a sampling.
        timer.restart();
        xml::Element root = DataDocument().documentElement();
        xml::Element source = root.firstChildElement(QStringLiteral("P"));
        xml::Element copy = source.cloneNode(true);
        copy.setAttribute(QStringLiteral("ID"), NextElementID());
        for (xml::Element e : copy.selectNodes(QStringLiteral(".//*")).elements())
            e.setAttribute(QStringLiteral("ID"), NextElementID());
        root.appendChild(copy);
        undo.checkpoint();
        root.removeChild(root.firstChildElement(QStringLiteral("P")));
        undo.checkpoint();
        const double dRows = bench::elapsedMs(timer);

        timer.restart();
        while (undo.canUndo())
            undo.stack()->undo();
        const double dUndoAll = bench::elapsedMs(timer);
        timer.restart();
        while (undo.canRedo())
            undo.stack()->redo();
        const double dRedoAll = bench::elapsedMs(timer);
        timer.restart();
        undo.stack()->undo();
        pSamplings->LoadSamplings();
        const double dUndoShown = bench::elapsedMs(timer);

        std::printf("\nundo: %d cell steps recorded in %.1f ms (%.3f ms each), %.1f KiB (%.0f bytes a step)\n", nSteps,
                    dCommits, dCommits / nSteps, double(nCellBytes) / 1024.0, double(nCellBytes) / nSteps);
        std::printf("undo: copy of a sampling with %d values and deletion of a sampling, recorded in %.1f ms; "
                    "all steps %.1f KiB\n",
                    int(copy.childElements().size()), dRows, double(undo.byteSize()) / 1024.0);
        std::printf("undo: all %d steps taken back in %.1f ms, made again in %.1f ms; one step with the grid "
                    "reloaded %.1f ms\n",
                    undo.stack()->count(), dUndoAll, dRedoAll, dUndoShown);
    }

    SetMessageService(nullptr);
    if (!bOk) {
        std::fprintf(stderr, "a load reported failure\n");
        return 1;
    }
    return 0;
}
