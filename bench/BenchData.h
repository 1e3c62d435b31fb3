// What the benchmark programs share: their command-line options, the generated key data and
// data set (with the folder they are written to), and the timing helpers.
#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// ---- command-line options -------------------------------------------------------------------

// Options of the form `--name value` (a number or a text) and `--name` (a flag). A value that is
// missing at the end of the line leaves its target as it was; a number below the option's
// minimum counts as the minimum.
class Options
{
public:
    void number(const char *name, int *pTarget, int nMinimum = 1)
    {
        m_options.push_back({QLatin1String(name), Kind::Number, pTarget, nMinimum, nullptr, nullptr, "N"});
    }
    void text(const char *name, QString *pTarget, const char *placeholder)
    {
        m_options.push_back({QLatin1String(name), Kind::Text, nullptr, 0, pTarget, nullptr, placeholder});
    }
    void flag(const char *name, bool *pTarget)
    {
        m_options.push_back({QLatin1String(name), Kind::Flag, nullptr, 0, nullptr, pTarget, nullptr});
    }

    // Reads the arguments after the program's name into the targets. On a word that is no
    // option, stops, names it in *pUnknown and returns false.
    bool parse(const QStringList &args, QString *pUnknown) const
    {
        for (int i = 1; i < args.size(); ++i) {
            const Option *pOption = find(args.at(i));
            if (!pOption) {
                *pUnknown = args.at(i);
                return false;
            }
            if (pOption->kind == Kind::Flag)
                *pOption->pFlag = true;
            else if (i + 1 < args.size()) {
                const QString &value = args.at(++i);
                if (pOption->kind == Kind::Number)
                    *pOption->pNumber = std::max(pOption->nMinimum, value.toInt());
                else
                    *pOption->pText = value;
            }
        }
        return true;
    }

    // "[--samplings N] [--runs N] [--keep]": the options in the order they were given.
    QString synopsis() const
    {
        QStringList parts;
        for (const Option &o : m_options)
            parts += QLatin1Char('[') + o.name
                     + (o.placeholder ? QLatin1Char(' ') + QLatin1String(o.placeholder) : QString()) + QLatin1Char(']');
        return parts.join(QLatin1Char(' '));
    }

private:
    enum class Kind { Number, Text, Flag };
    struct Option
    {
        QString name;
        Kind kind;
        int *pNumber;
        int nMinimum;
        QString *pText;
        bool *pFlag;
        const char *placeholder;
    };

    const Option *find(const QString &name) const
    {
        for (const Option &o : m_options)
            if (o.name == name)
                return &o;
        return nullptr;
    }

    std::vector<Option> m_options;
};

// ---- the generated data set -------------------------------------------------------------------

// Size and shape of the generated key data and data set, and how often each operation runs.
struct Settings
{
    explicit Settings(int runs) : nRuns(runs) {}

    int nSamplings = 2000;
    int nValues = 40;
    int nParameters = 3000;
    int nRuns;
    bool bKeep = false;
    // Header fields the data set leaves empty unless a program wants them filled.
    QString sObjectKind;
    QString sDesignation;
    // Every seventh value, from the first, is a whole number without a decimal comma.
    bool bSomeWholeNumbers = false;
    // Every n-th value of the data set (counted over all samplings; 0: none) carries one fault
    // of the check, in turn: a decimal point (1204), an unknown pretreatment (1208), a value
    // beside the sign "B" (1203), a missing value (1202).
    int nFaultEvery = 0;
};

// Reads --samplings, --values, --parameters, --runs and --keep into s. On anything else prints
// the usage line for `program` and returns false.
inline bool readOptions(const QStringList &args, const char *program, Settings &s)
{
    Options options;
    options.number("--samplings", &s.nSamplings);
    options.number("--values", &s.nValues);
    options.number("--parameters", &s.nParameters);
    options.number("--runs", &s.nRuns);
    options.flag("--keep", &s.bKeep);
    QString unknown;
    if (options.parse(args, &unknown))
        return true;
    std::fprintf(stderr, "usage: %s %s\n", program, qPrintable(options.synopsis()));
    return false;
}

// ` name="value"` with the value escaped for an attribute.
inline QString attr(const char *name, const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    v.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    v.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + v + QLatin1Char('"');
}

inline bool writeLatin1(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toLatin1()) >= 0;
}

inline QString parameterCode(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Key data with the lists the check needs and a parameter list of the given length.
inline QString keyDataText(const Settings &s)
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
inline QString dataSetText(const Settings &s)
{
    QString t;
    t.reserve(s.nSamplings * s.nValues * 110);
    t += QStringLiteral("<?xml version='1.0' encoding='iso-8859-1'?>\n");
    t += QStringLiteral("<Datenaustausch AppInfo=\"TIVOR qualitativ (V 2.0.0)\" AppVersion=\"2.0.0\" ID=\"1\">\n");
    t += QStringLiteral("<Kopf") + attr("Schnittstellenversion", QString())
       + attr("Datum_des_ersten_Speicherns", QStringLiteral("02.01.2024"))
       + attr("Ueberwachungsdatum", QStringLiteral("01.01.2024"))
       + attr("Art_des_ueberwachten_Objekts", s.sObjectKind)
       + attr("Uebergeordnete_Objektkennzahl", QStringLiteral("6150012300001"))
       + attr("Bezeichnung", s.sDesignation) + attr("Art_der_Ueberwachung", QStringLiteral("E"))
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
            const bool bWhole = s.bSomeWholeNumbers && i % 7 == 0;
            QString sign = i % 5 == 0 ? QStringLiteral("<") : QString();
            QString value = bWhole ? QString::number(i + 1) : QStringLiteral("%1,%2").arg(i + 1).arg(n % 100);
            QString pretreatment = i % 3 == 0 ? QStringLiteral("F") : QString();
            const qint64 k = qint64(n) * s.nValues + i;
            if (s.nFaultEvery > 0 && k % s.nFaultEvery == s.nFaultEvery - 1) {
                switch ((k / s.nFaultEvery) % 4) {
                case 0: value = QStringLiteral("%1.%2").arg(i + 1).arg(n % 100); break;
                case 1: pretreatment = QStringLiteral("X"); break;
                case 2: sign = QStringLiteral("B"); break;
                default: sign.clear(); value.clear(); break;
                }
            }
            t += QStringLiteral("<W") + attr("ID", QString::number(id++))
               + attr("Parameter", parameterCode((base + i) % s.nParameters + 1))
               + attr("Sonderzeichen", sign) + attr("Messwert", value)
               + attr("Probenvorbehandlung", pretreatment) + QStringLiteral("/>\n");
        }
        t += QStringLiteral("</P>\n");
    }
    t += QStringLiteral("<Beurteilung") + attr("ID", QString::number(id++)) + QStringLiteral(">");
    for (int z = 0; z < 20; ++z)
        t += QStringLiteral("<Z") + attr("Text", QStringLiteral("Zeile %1 der Beurteilung: Gr\u00FC\u00DFe").arg(z)) + QStringLiteral("/>");
    t += QStringLiteral("</Beurteilung>\n</Datenaustausch>\n");
    return t;
}

// The generated key data (bench.dat) and data set (bench.qd) in a temporary folder, which goes
// with this object unless the settings keep it.
class GeneratedFiles
{
public:
    // Writes both files; on failure says why, prefixed with `program`, and returns false.
    bool create(const Settings &s, const char *program)
    {
        if (!m_dir.isValid()) {
            std::fprintf(stderr, "%s: no temporary folder\n", program);
            return false;
        }
        m_dir.setAutoRemove(!s.bKeep);
        keyPath = filePath("bench.dat");
        qdPath = filePath("bench.qd");
        if (!writeLatin1(keyPath, keyDataText(s)) || !writeLatin1(qdPath, dataSetText(s))) {
            std::fprintf(stderr, "%s: cannot write the generated files\n", program);
            return false;
        }
        return true;
    }

    QString filePath(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
    QString folder() const { return m_dir.path(); }

    QString keyPath;
    QString qdPath;

private:
    QTemporaryDir m_dir;
};

// Writes an exchange file of `nSamplings` samplings with `nValues` values each, line by line
// (the file is never held whole in memory).
inline bool writeExchangeFile(const QString &path, int nSamplings, int nValues)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray chunk;
    chunk += "/DATENAUSTAUSCH/V2.0/ASCII/<>/\n<KOPF>\nWASSER - ABWASSER - ANALYSE\n"
             "Schnittstellenversion:2.0\nDatum des ersten Speicherns:01.02.2024\n"
             "\xDC" "berwachungsdatum:31.01.2024\nArt der \xDC" "berwachung:E\n"
             "Anla\xDF der Untersuchung:MU\nName Betreiber/Tr\xE4ger/Unternehmen:Wasserverband\n"
             "Absender:Wasserverband\nLabor - ID:101\nLaborname:Landeslabor\nEmpf\xE4nger:Amt\n"
             "Betreff:Eigen\xFC" "berwachung\nArt des \xFC" "berwachten Objekts:\n"
             "\xDC" "bergeordnete Objektkennzahl:6110000000001\nBezeichnung:Deponie\n<KOPFENDE>\n\n"
             "<DATEI:DATEN:ASC::Daten der Probenahmen und Analysen>";
    for (int p = 0; p < nSamplings; ++p) {
        chunk += QStringLiteral("\nP\tL-%1\tAW\t%2.03.2024\t%3:08\tS\t611000%4\tMessstelle %5\t")
                     .arg(p)
                     .arg(1 + p % 28, 2, 10, QLatin1Char('0'))
                     .arg(p % 60, 2, 10, QLatin1Char('0'))
                     .arg(p % 10000000, 7, 10, QLatin1Char('0'))
                     .arg(p % 1000)
                     .toLatin1();
        for (int w = 0; w < nValues; ++w)
            chunk += QStringLiteral("\nW\t%1\tX\t\t%2,%3").arg(w + 1, 4, 10, QLatin1Char('0')).arg(p % 97).arg(w).toLatin1();
        chunk += "\nB\t\r";
        if (chunk.size() > (1 << 20)) {
            if (f.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    chunk += "\n<DATEI:BEMERKUNG:ASC::Beurteilung des Gesamtbefundes>\nKeine Beanstandungen.\r<Ende DATENAUSTAUSCH >\n";
    return f.write(chunk) == chunk.size() && f.flush();
}

// ---- timing ---------------------------------------------------------------------------------

inline double elapsedMs(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The middle figure (the upper of the two middle ones for an even count); ms must not be empty.
inline double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace bench
