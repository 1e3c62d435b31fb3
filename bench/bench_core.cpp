// Benchmark of the core on a large data set: 2,000 samplings with 40 measured values each and a
// parameter list of 3,000 entries. Generates the key data and the data set in a temporary
// folder, makes the exchange file with the export, and then times, in this one run:
//   - a bare libxml2 parse of the .qd (the yardstick),
//   - reading and accepting the .qd as the Open command does,
//   - importing the exchange file,
//   - exporting the data set to an exchange file,
//   - the plausibility check (both stages).
// The operations run in turn for several rounds (so that a change of the machine's load falls on
// all of them alike); the median of each counts. Prints the figures and their ratios to the
// yardstick next to the targets. Asserts nothing: the figures depend on the machine.
//
//   bench_core [--samplings N] [--values N] [--parameters N] [--runs N] [--keep]

#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/PlausibilityCheck.h"
#include "document/ReferenceData.h"
#include "exchange/ExchangeImport.h"
#include "exchange/Export.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <libxml/parser.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Settings
{
    int nSamplings = 2000;
    int nValues = 40;
    int nParameters = 3000;
    int nRuns = 7;
    bool bKeep = false;
};

QString attr(const char *name, const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    v.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    v.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + v + QLatin1Char('"');
}

bool writeLatin1(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toLatin1()) >= 0;
}

QString parameterCode(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Key data with the lists the check needs and a parameter list of the given length.
QString keyDataText(const Settings &s)
{
    QString t;
    t += QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n");
    t += QStringLiteral("<Schluesseldaten Version=\"B-1\" DB_Instance=\"BENCH\" Datum=\"01.01.2024\">\n");
    t += QStringLiteral("<UeAnlass><Z Code=\"MU\" Text=\"Mindestuntersuchung\"/></UeAnlass>\n");
    t += QStringLiteral("<Labor><Z Code=\"101\" Text=\"Landeslabor f\u00FCr Umwelt\"/>"
                        "<Z Code=\"110\" Text=\"Hydrolab GmbH\"/></Labor>\n");
    t += QStringLiteral("<Empfaenger><Z Code=\"BH\" Text=\"Bezirkshauptmannschaft\"/></Empfaenger>\n");
    t += QStringLiteral("<Probengewinnung><Z Code=\"S\" Text=\"Stichprobe\"/>"
                        "<Z Code=\"Z\" Text=\"Mischprobe\"/></Probengewinnung>\n");
    t += QStringLiteral("<Parameter>\n");
    for (int p = 1; p <= s.nParameters; ++p)
        t += QStringLiteral("<Z") + attr("Code", parameterCode(p))
           + attr("Text", QStringLiteral("Parameter %1 Gr\u00F6\u00DFe [mg/l]").arg(p)) + QStringLiteral("/>\n");
    t += QStringLiteral("</Parameter>\n");
    t += QStringLiteral("<Probenvorbehandlung><Z Code=\"\" Text=\"ohne\"/>"
                        "<Z Code=\"F\" Text=\"filtriert\"/></Probenvorbehandlung>\n");
    // A small sub-key catalogue for a parameter the data set does not use, so that every value
    // is looked up in it.
    t += QStringLiteral("<Unterschluessel>\n");
    for (int pos = 0; pos < 3; ++pos)
        for (int c = 1; c <= 5; ++c)
            t += QStringLiteral("<Z PmtNr=\"9999\" Pos=\"%1\" Code=\"%2\" Text=\"Stelle %1 Wert %2\"/>\n")
                     .arg(pos)
                     .arg(c);
    t += QStringLiteral("</Unterschluessel>\n</Schluesseldaten>\n");
    return t;
}

// A data set that passes the check: distinct measuring point/date/time per sampling, distinct
// parameters within a sampling, valid codes and values.
QString dataSetText(const Settings &s)
{
    QString t;
    t.reserve(s.nSamplings * s.nValues * 110);
    t += QStringLiteral("<?xml version='1.0' encoding='iso-8859-1'?>\n");
    t += QStringLiteral("<Datenaustausch AppInfo=\"TIVOR qualitativ (V 2.0.0)\" AppVersion=\"2.0.0\" ID=\"1\">\n");
    t += QStringLiteral("<Kopf") + attr("Schnittstellenversion", QString())
       + attr("Datum_des_ersten_Speicherns", QStringLiteral("02.01.2024"))
       + attr("Ueberwachungsdatum", QStringLiteral("01.01.2024"))
       + attr("Art_des_ueberwachten_Objekts", QString())
       + attr("Uebergeordnete_Objektkennzahl", QStringLiteral("6150012300001"))
       + attr("Bezeichnung", QString()) + attr("Art_der_Ueberwachung", QStringLiteral("E"))
       + attr("Anlass_der_Untersuchung", QStringLiteral("MU")) + attr("Labor", QStringLiteral("110"))
       + attr("Name_Betreiber_Traeger_Unternehmen", QStringLiteral("Deponie S\u00FCd GmbH & Co"))
       + attr("Absender", QStringLiteral("Deponie S\u00FCd GmbH & Co"))
       + attr("Empfaenger", QStringLiteral("Bezirkshauptmannschaft"))
       + attr("Betreff", QStringLiteral("Gro\u00DFe Jahresuntersuchung")) + attr("ID", QStringLiteral("2"))
       + QStringLiteral("/>\n");
    const QDate first(2024, 1, 1);
    const int perDay = 20;
    unsigned id = 3;
    for (int n = 0; n < s.nSamplings; ++n) {
        t += QStringLiteral("<P") + attr("ID", QString::number(id++))
           + attr("Mess_und_Probenahmestelle", QStringLiteral("6150012300001"))
           + attr("Name_der_Mess_und_Probenahmestelle", QStringLiteral("Pegel %1 an der M\u00FChle").arg(n % 50))
           + attr("Probenahme_Datum", first.addDays(n / perDay).toString(QStringLiteral("dd.MM.yyyy")))
           + attr("Probenahme_Uhrzeit", QStringLiteral("%1:%2").arg(n % perDay, 2, 10, QLatin1Char('0'))
                                                          .arg((n * 7) % 60, 2, 10, QLatin1Char('0')))
           + attr("Proben_ID_des_Labors", n % 10 == 0 ? QString() : QStringLiteral("L-2024/%1").arg(n))
           + attr("Medium", n % 2 ? QStringLiteral("GW") : QStringLiteral("AW"))
           + attr("Probengewinnung", n % 3 ? QStringLiteral("S") : QStringLiteral("Z"))
           + attr("Name_der_Wassergewinnungsanlage", QString()) + attr("Messprogramm", QString())
           + attr("Bemerkung", n % 4 ? QString() : QStringLiteral("Probe tr\u00FCb, Geruch sp\u00FCrbar"))
           + QStringLiteral(">\n");
        const int base = (n * s.nValues) % s.nParameters;
        for (int i = 0; i < s.nValues; ++i) {
            t += QStringLiteral("<W") + attr("ID", QString::number(id++))
               + attr("Parameter", parameterCode((base + i) % s.nParameters + 1))
               + attr("Sonderzeichen", i % 5 == 0 ? QStringLiteral("<") : QString())
               + attr("Messwert", QStringLiteral("%1,%2").arg(i + 1).arg(n % 100))
               + attr("Probenvorbehandlung", i % 3 == 0 ? QStringLiteral("F") : QString())
               + QStringLiteral("/>\n");
        }
        t += QStringLiteral("</P>\n");
    }
    t += QStringLiteral("<Beurteilung") + attr("ID", QString::number(id++)) + QStringLiteral(">");
    for (int z = 0; z < 20; ++z)
        t += QStringLiteral("<Z") + attr("Text", QStringLiteral("Zeile %1 der Beurteilung: Gr\u00FC\u00DFe").arg(z)) + QStringLiteral("/>");
    t += QStringLiteral("</Beurteilung>\n</Datenaustausch>\n");
    return t;
}

// One timed operation: `prepare` runs before each timing and is not timed.
struct Operation
{
    const char *name;
    std::function<void()> prepare;
    std::function<bool()> step;
    std::vector<double> ms;

    double median() const
    {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

// Runs the operations in turn, nRuns rounds, so that a change in the machine's load falls on
// all of them alike. A failing step ends the program.
void runRounds(std::vector<Operation> &ops, int nRuns)
{
    for (int r = 0; r < nRuns; ++r) {
        for (Operation &op : ops) {
            if (op.prepare)
                op.prepare();
            QElapsedTimer t;
            t.start();
            const bool ok = op.step();
            const double elapsed = double(t.nsecsElapsed()) / 1e6;
            if (!ok) {
                std::fprintf(stderr, "bench_core: %s failed\n", op.name);
                std::exit(1);
            }
            op.ms.push_back(elapsed);
        }
    }
}

void fail(const char *what, const Outcome &o)
{
    std::fprintf(stderr, "bench_core: %s: %s\n", what, qPrintable(o.text()));
    std::exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Settings s;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        auto number = [&](int &target) {
            if (i + 1 < args.size())
                target = qMax(1, args.at(++i).toInt());
        };
        if (a == QLatin1String("--samplings"))
            number(s.nSamplings);
        else if (a == QLatin1String("--values"))
            number(s.nValues);
        else if (a == QLatin1String("--parameters"))
            number(s.nParameters);
        else if (a == QLatin1String("--runs"))
            number(s.nRuns);
        else if (a == QLatin1String("--keep"))
            s.bKeep = true;
        else {
            std::fprintf(stderr, "usage: bench_core [--samplings N] [--values N] [--parameters N] [--runs N] [--keep]\n");
            return 2;
        }
    }
    s.nValues = qMin(s.nValues, s.nParameters); // parameters must differ within a sampling

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    dir.setAutoRemove(!s.bKeep);
    const QString keyPath = dir.filePath(QStringLiteral("bench.dat"));
    const QString qdPath = dir.filePath(QStringLiteral("bench.qd"));
    const QString exchangePath = dir.filePath(QStringLiteral("bench.dpn"));
    const QString exportPath = dir.filePath(QStringLiteral("bench-export.dpn"));

    if (!writeLatin1(keyPath, keyDataText(s)) || !writeLatin1(qdPath, dataSetText(s))) {
        std::fprintf(stderr, "bench_core: cannot write the generated files\n");
        return 1;
    }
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
            std::fprintf(stderr, "bench_core: the import did not read every sampling back\n");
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
    }, {}});
    ops.push_back({"read and accept the .qd", [&] { ExchangeDocument::NewDataSet(doc); }, [&] {
        return ExchangeDocument::OpenDataSet(doc, qdPath).ok();
    }, {}});
    ops.push_back({"import the exchange file", [&] { ExchangeDocument::NewDataSet(doc); }, [&] {
        return ExchangeImport::ImportExchangeFile(doc, exchangePath).ok();
    }, {}});
    ops.push_back({"export to an exchange file", [&] { ExchangeDocument::OpenDataSet(doc, qdPath); }, [&] {
        return Export::WriteExportFile(doc, exportPath, ref.root()).ok();
    }, {}});
    ops.push_back({"plausibility check", [&] { ExchangeDocument::OpenDataSet(doc, qdPath); }, [&] {
        return CheckPlausibility(HeaderCheckInputFromKopf(doc, ref), doc, ref, acceptNone).passed();
    }, {}});
    ops.push_back({"export text without the file", [&] { ExchangeDocument::OpenDataSet(doc, qdPath); }, [&] {
        return Export::ExportExchangeText(doc, ref.root(), exchangeText).ok();
    }, {}});
    runRounds(ops, s.nRuns);
    freeParsed();
    const double tParse = ops[0].median();

    const qint64 exchangeSize = QFileInfo(exchangePath).size();
    std::printf("Data set: %d samplings x %d values, parameter list of %d entries\n", s.nSamplings,
                s.nValues, s.nParameters);
    std::printf(".qd file: %.1f MB; exchange file: %.1f MB; median of %d runs each\n\n",
                double(QFileInfo(qdPath).size()) / 1e6, double(exchangeSize) / 1e6, s.nRuns);
    std::printf("%-38s %10s %8s %8s\n", "operation", "ms", "ratio", "target");
    const double targets[] = {0, 2, 3, 2, 1};
    for (size_t i = 0; i < ops.size(); ++i) {
        const double ms = ops[i].median();
        const double ratio = ms / tParse;
        if (i == ops.size() - 1)
            std::printf("\nof which: %-28s %10.1f %8.2f\n", ops[i].name, ms, ratio);
        else if (targets[i] > 0)
            std::printf("%-38s %10.1f %8.2f %6s%.0f  %s\n", ops[i].name, ms, ratio, "<= ", targets[i],
                        ratio <= targets[i] ? "met" : "NOT MET");
        else
            std::printf("%-38s %10.1f %8.2f\n", ops[i].name, ms, ratio);
    }
    if (s.bKeep)
        std::printf("\nFiles kept in %s\n", qPrintable(dir.path()));
    return 0;
}
