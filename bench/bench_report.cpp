// Benchmark of the two report style sheets on a large data set: 2,000 samplings with 40
// measured values each and a parameter list of 3,000 entries. Generates the key data and the
// data set in a temporary folder and times, in this one run:
//   - a bare libxml2 parse of the .qd bytes (the yardstick),
//   - a style sheet that only copies the values into table rows (what any transform of this
//     size costs libxslt: result tree, HTML serialisation, freeing),
//   - "Report 1" (145) and "Report gemäß Schnittstellenformat" (144) as the view renders them:
//     compile the style sheet, transform, serialise and decode to text.
// Each is run several times; the medians of wall-clock and processor time count. Prints the
// figures and their ratios to the yardstick. Asserts nothing: the figures depend on the machine.
//
//   bench_report [--samplings N] [--values N] [--parameters N] [--runs N] [--keep]

#include "document/ReferenceData.h"
#include "exchange/ReportTransform.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/parser.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

struct Settings
{
    int nSamplings = 2000;
    int nValues = 40;
    int nParameters = 3000;
    int nRuns = 5;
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
    t += QStringLiteral("<Unterschluessel>\n");
    for (int pos = 0; pos < 3; ++pos)
        for (int c = 1; c <= 5; ++c)
            t += QStringLiteral("<Z PmtNr=\"9999\" Pos=\"%1\" Code=\"%2\" Text=\"Stelle %1 Wert %2\"/>\n").arg(pos).arg(c);
    t += QStringLiteral("</Unterschluessel>\n</Schluesseldaten>\n");
    return t;
}

QString dataSetText(const Settings &s)
{
    QString t;
    t.reserve(s.nSamplings * s.nValues * 110);
    t += QStringLiteral("<?xml version='1.0' encoding='iso-8859-1'?>\n");
    t += QStringLiteral("<Datenaustausch AppInfo=\"TIVOR qualitativ (V 2.0.0)\" AppVersion=\"2.0.0\" ID=\"1\">\n");
    t += QStringLiteral("<Kopf") + attr("Schnittstellenversion", QString())
       + attr("Datum_des_ersten_Speicherns", QStringLiteral("02.01.2024"))
       + attr("Ueberwachungsdatum", QStringLiteral("01.01.2024"))
       + attr("Art_des_ueberwachten_Objekts", QStringLiteral("#1"))
       + attr("Uebergeordnete_Objektkennzahl", QStringLiteral("6150012300001"))
       + attr("Bezeichnung", QStringLiteral("Deponie S\u00FCd")) + attr("Art_der_Ueberwachung", QStringLiteral("E"))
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
               + attr("Messwert", i % 7 == 0 ? QString::number(i + 1) : QStringLiteral("%1,%2").arg(i + 1).arg(n % 100))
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

// Runs `step` nRuns times and returns the medians of its wall-clock and processor times.
// Processor time counts this process only, so it is the steadier figure on a busy machine.
// A failing step ends the program.
Timing timeMedian(int nRuns, const std::function<bool()> &step, const char *name)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int r = 0; r < nRuns; ++r) {
        QElapsedTimer t;
        const std::clock_t c0 = std::clock();
        t.start();
        const bool ok = step();
        wall.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC);
        if (!ok) {
            std::fprintf(stderr, "bench_report: %s failed\n", name);
            std::exit(1);
        }
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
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
            std::fprintf(stderr,
                         "usage: bench_report [--samplings N] [--values N] [--parameters N] [--runs N] [--keep]\n");
            return 2;
        }
    }

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_report: no temporary folder\n");
        return 1;
    }
    dir.setAutoRemove(!s.bKeep);
    const QString keyPath = dir.filePath(QStringLiteral("bench.dat"));
    const QString qdPath = dir.filePath(QStringLiteral("bench.qd"));
    if (!writeLatin1(keyPath, keyDataText(s)) || !writeLatin1(qdPath, dataSetText(s))) {
        std::fprintf(stderr, "bench_report: cannot write the generated files\n");
        return 1;
    }

    CReferenceData ref;
    const Outcome o = ref.LoadReferenceData(keyPath);
    if (!o.ok()) {
        std::fprintf(stderr, "bench_report: reference data: %s\n", qPrintable(o.text()));
        return 1;
    }
    QFile f(qdPath);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = f.readAll();
    xml::Document doc;
    if (!doc.loadBytes(bytes, qdPath)) {
        std::fprintf(stderr, "bench_report: %s\n", qPrintable(doc.parseError()));
        return 1;
    }

    std::printf("data set: %d samplings x %d values, %d parameters, %.1f MB\n", s.nSamplings, s.nValues,
                s.nParameters, double(bytes.size()) / 1e6);
    std::printf("median of %d runs\n\n", s.nRuns);

    const Timing parse = timeMedian(
        s.nRuns,
        [&] {
            xmlDocPtr d = xmlReadMemory(bytes.constData(), int(bytes.size()), "bench.qd", nullptr, XML_PARSE_NONET);
            const bool ok = d != nullptr;
            xmlFreeDoc(d);
            return ok;
        },
        "bare parse");

    xml::Stylesheet copyRows;
    copyRows.load(QByteArray(kCopyRowsSheet));
    qsizetype copySize = 0;
    const Timing copy = timeMedian(
        s.nRuns,
        [&] {
            copySize = copyRows.transform(doc, {}).size();
            return copySize > 0;
        },
        "copy rows");

    struct Report
    {
        int nResource;
        const char *name;
    };
    const Report reports[] = {{ReportTransform::kReport1, "report 145 (Report 1)"},
                              {ReportTransform::kReportSchnittstelle, "report 144 (Schnittstellenformat)"}};

    std::printf("%-36s %12s %8s %12s %8s\n", "", "wall", "ratio", "processor", "ratio");
    printRow("bare libxml2 parse of the .qd", parse, parse, QString());
    printRow("copy values into rows, no lookups", copy, parse,
             QStringLiteral("%1 M characters of HTML").arg(double(copySize) / 1e6, 0, 'f', 1));
    for (const Report &r : reports) {
        qsizetype size = 0;
        const Timing t = timeMedian(
            s.nRuns,
            [&] {
                try {
                    size = ReportTransform::RenderReport(r.nResource, doc, ref, qdPath, true).size();
                } catch (const xml::Error &e) {
                    std::fprintf(stderr, "bench_report: %s\n", qPrintable(e.description()));
                    return false;
                }
                return size > 0;
            },
            r.name);
        printRow(r.name, t, parse,
                 QStringLiteral("%1 M characters of HTML, %2 x the row copy (processor)")
                     .arg(double(size) / 1e6, 0, 'f', 1)
                     .arg(t.cpu / copy.cpu, 0, 'f', 2));
    }
    if (s.bKeep)
        std::printf("\nfiles kept in %s\n", qPrintable(dir.path()));
    return 0;
}
