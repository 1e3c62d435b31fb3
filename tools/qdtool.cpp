// qdtool: the batch tool for laboratories and authorities that check, convert and print many
// data sets at once, on the same core as the desktop program.
//
//   qdtool [--keydata DATEI] [--accept-unknown-parameters] check [--all] [--format text|json] DATEI...
//   qdtool [--keydata DATEI] import AUSTAUSCHDATEI AUSGABE.qd
//   qdtool [--keydata DATEI] [--accept-unknown-parameters] [--accept-question-marks] export DATEI.qd AUSGABE
//   qdtool [--keydata DATEI] report [--form 1|2] [--page-breaks] DATEI.qd AUSGABE
//
// Every message of the program is printed as one line: its number, a colon and a blank, the
// filled text with its line breaks as blanks, and for a fault of the check its place in
// parentheses. Exit status: 0 success, 1 a data set failed, 2 usage or file errors.
// `check --all` runs the full check, which lists every fault of a data set, with a summary line
// per file; `--format json` prints the check's lines as one JSON array instead.
//
// The report command renders one of the two report style sheets as the view/print dialog does.
// A PDF is printed by the dialog's browser engine, which needs a QApplication; only then is one
// made. Every other run keeps to a QCoreApplication and never touches widgets or the engine.

#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/FileWriter.h"
#include "document/Messages.h"
#include "document/PlausibilityCheck.h"
#include "document/ReferenceData.h"
#include "exchange/ExchangeImport.h"
#include "exchange/ExchangeReader.h"
#include "exchange/Export.h"
#include "report/ReportTransform.h"
#include "ui/ReportModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <memory>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace {

enum ExitCode { kExitOk = 0, kExitDataFault = 1, kExitUsage = 2 };

constexpr int kMsgDateiformatUngueltig = 202;
constexpr int kMsgDateiendungUngueltig = 216;
constexpr int kMsgPruefungErfolgreich = 500;
constexpr int kMsgParameterUnbekannt = 1206;

// The messages that mean a file could not be read as a data set (rather than a data set that
// fails the check).
bool IsFileMessage(int nMessage)
{
    return nMessage == 202 || nMessage == 215 || nMessage == 217 || nMessage == 218 || nMessage == 224;
}

const char kHelp[] =
    "qdtool - Stapelverarbeitung f\u00FCr Datens\u00E4tze von TIVOR qualitativ\n"
    "\n"
    "Aufruf:\n"
    "  qdtool [--keydata DATEI] [--accept-unknown-parameters] check DATEI...\n"
    "  qdtool [--keydata DATEI] [--accept-unknown-parameters] check --all [--format text|json] DATEI...\n"
    "  qdtool [--keydata DATEI] import AUSTAUSCHDATEI AUSGABE.qd\n"
    "  qdtool [--keydata DATEI] [--accept-unknown-parameters] export DATEI.qd AUSGABE\n"
    "  qdtool [--keydata DATEI] report [--form 1|2] [--page-breaks] DATEI.qd AUSGABE\n"
    "  qdtool --help\n"
    "\n"
    "Befehle:\n"
    "  check   Liest jeden Datensatz wie \"\u00D6ffnen\" und f\u00FChrt die Plausibilit\u00E4tspr\u00FCfung\n"
    "          durch (erst die Kopfdaten, wie das Hauptformular sie anzeigen w\u00FCrde, dann die\n"
    "          Probenahmen und Messwerte). Ein fehlerfreier Datensatz ergibt Meldung 500.\n"
    "          Bei mehreren Dateien steht vor den Meldungen jeder Datei eine Zeile mit ihrem\n"
    "          Namen und einem Doppelpunkt. Der Datensatz auf der Platte bleibt unver\u00E4ndert.\n"
    "          Eine ASCII-Austauschdatei (erste Zeile /DATENAUSTAUSCH/..., oder eine Endung\n"
    "          der Liste FileExt) wird wie mit \"Importieren\" gelesen und dann gepr\u00FCft;\n"
    "          ein Formatfehler der Datei wird vor der Pr\u00FCfung gemeldet.\n"
    "  import  Liest eine ASCII-Austauschdatei (/DATENAUSTAUSCH/V2.0/ASCII/<>/) und\n"
    "          speichert sie als Datensatz AUSGABE.qd. Vorlagen (.qdv) werden nicht\n"
    "          geschrieben; eine leere Austauschdatei ergibt Meldung 202.\n"
    "  export  Liest den Datensatz, pr\u00FCft ihn wie \"check\" und schreibt ihn nur, wenn die\n"
    "          Pr\u00FCfung fehlerfrei ist, als ASCII-Austauschdatei AUSGABE (Windows-1252,\n"
    "          die Windows-Form von ISO-8859-1). Die Kopfdaten werden so exportiert, wie\n"
    "          sie im Datensatz stehen. Enth\u00E4lt ein Wert ein Zeichen, das Windows-1252\n"
    "          nicht darstellen kann, wird nichts geschrieben: je Stelle eine Zeile mit\n"
    "          Stelle und Zeichen, Exit-Status 1 (siehe --accept-question-marks).\n"
    "  report  Liest den Datensatz wie \"Ansicht/Drucken\" (ohne Plausibilit\u00E4tspr\u00FCfung)\n"
    "          und schreibt einen der beiden Reports als HTML-Datei AUSGABE, oder als\n"
    "          PDF-Datei im Format A4, wenn AUSGABE auf \".pdf\" endet. Die Zeile \"Datei:\"\n"
    "          des Reports zeigt DATEI.qd so, wie der Name angegeben ist. F\u00FCr die PDF-Datei\n"
    "          wird ohne Bildschirm (weder DISPLAY noch WAYLAND_DISPLAY gesetzt, keine\n"
    "          Plattform in QT_QPA_PLATFORM) die Plattform \"offscreen\" verwendet.\n"
    "\n"
    "Optionen (vor dem Befehl):\n"
    "  --keydata DATEI                Schl\u00FCsseldaten aus DATEI statt aus der Datei\n"
    "                                 \"" TIVOR_EXE_NAME ".dat\" der Installation (in\n"
    "                                 /etc/tivor-qualitativ/, wenn es sie dort gibt)\n"
    "                                 oder neben dem Programm.\n"
    "  --accept-unknown-parameters    Parameter, die in den Schl\u00FCsseldaten fehlen\n"
    "                                 (Meldung 1206), werden akzeptiert. Ohne diese Option\n"
    "                                 gilt die Frage als mit \"Nein\" beantwortet und die\n"
    "                                 Pr\u00FCfung schl\u00E4gt fehl.\n"
    "  --accept-question-marks        Nur export: Zeichen, die Windows-1252 nicht darstellen\n"
    "                                 kann, werden als \"?\" geschrieben; jede Stelle wird\n"
    "                                 mit \"(als \"?\" geschrieben)\" gemeldet.\n"
    "  -h, --help                     Diese Hilfe.\n"
    "  --                             Alles danach sind Dateinamen, auch wenn sie mit \"-\"\n"
    "                                 beginnen (steht hinter dem Befehl).\n"
    "\n"
    "Optionen von check (hinter dem Befehl, auch vor ihm erlaubt):\n"
    "  --all                          Die Pr\u00FCfung l\u00E4uft nach einem Fehler weiter und meldet\n"
    "                                 jeden Fehler des Datensatzes (Folgefehler nicht), in\n"
    "                                 der Reihenfolge der Pr\u00FCfschritte; je Datei folgt eine\n"
    "                                 Zeile \"DATEI: N Fehler\".\n"
    "  --format text|json             json: statt der Zeilen ein JSON-Array mit einem Objekt\n"
    "                                 je Meldung (file, number, text, place; siehe README).\n"
    "\n"
    "Optionen von report (hinter dem Befehl, auch vor ihm erlaubt):\n"
    "  --form 1|2                     1: \"Report 1\" (Vorgabe),\n"
    "                                 2: \"Report gem\u00E4\u00DF Schnittstellenformat\".\n"
    "  --page-breaks                  Jede Probenahme nach der ersten beginnt auf einer\n"
    "                                 neuen Seite (wie \"Ausdruck mit Seitenumbruch je\n"
    "                                 Probenahme\").\n"
    "\n"
    "Ausgabe:\n"
    "  Jede Meldung steht in einer Zeile: Nummer, Doppelpunkt, Text (Zeilenumbr\u00FCche als\n"
    "  Leerzeichen), bei einem Pr\u00FCffehler dahinter in Klammern die Stelle, z. B.\n"
    "    1101: Das Datum der Probenahme <31.02.2024> ist ung\u00FCltig. (Probenahme 2, Spalte Datum *)\n"
    "  Ein unbekannter Parameter ergibt Meldung 1206 mit seiner Stelle, bei\n"
    "  --accept-unknown-parameters dahinter \"; akzeptiert\".\n"
    "  Fehler ohne Meldungsnummer (z. B. beim Schreiben) beginnen mit \"Fehler:\".\n"
    "\n"
    "Exit-Status:\n"
    "  0  Erfolg\n"
    "  1  ein Datensatz ist fehlerhaft (Pr\u00FCffehler oder Fehler in der Austauschdatei)\n"
    "  2  falscher Aufruf oder Dateifehler (Datei fehlt, nicht lesbar, nicht schreibbar,\n"
    "     kein Datensatz, Schl\u00FCsseldaten nicht ladbar, PDF nicht erzeugbar)\n";

void PrintOut(const QString &line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void PrintErr(const QString &line)
{
    std::fflush(stdout);
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

// A message text on one line: every line break becomes a blank.
QString OneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// "<number>: <text>" and, when given, " (<place>)".
QString MessageLine(int nMessage, const QString &text, const QString &place = QString())
{
    QString line = QString::number(nMessage) + QStringLiteral(": ") + OneLine(text);
    if (!place.isEmpty())
        line += QStringLiteral(" (") + place + QLatin1Char(')');
    return line;
}

// Prints an outcome that has something to say. Returns the exit code it stands for.
int Report(const Outcome &o, const QString &place = QString(), int nFaultCode = kExitDataFault)
{
    if (o.ok())
        return kExitOk;
    if (o.nMessage != 0) {
        PrintOut(MessageLine(o.nMessage, o.text(), place));
        return IsFileMessage(o.nMessage) ? int(kExitUsage) : nFaultCode;
    }
    if (!o.sError.isEmpty())
        PrintOut(QStringLiteral("Fehler: ") + OneLine(o.sError));
    return kExitUsage;
}

int UsageError(const QString &why)
{
    PrintErr(QStringLiteral("qdtool: ") + why);
    PrintErr(QStringLiteral("Aufruf: qdtool [--keydata DATEI] [--accept-unknown-parameters] "
                            "check|import|export|report ...   (qdtool --help)"));
    return kExitUsage;
}

bool SameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

struct Options
{
    QString sKeyData;
    bool bAcceptUnknown = false;
    bool bAcceptQuestionMarks = false; // export: "?" for characters Windows-1252 cannot hold
    QString sCommand;
    QStringList files;
    // report: the style sheet (--form 1 or 2) and the page break per sampling.
    int nReport = ReportTransform::kReport1;
    bool bPageBreaks = false;
    bool bReportOptions = false; // --form or --page-breaks was given
    // check: the full check (--all) and the JSON output (--format json).
    bool bAll = false;
    bool bJson = false;
    bool bCheckOptions = false; // --all or --format was given
};

// The options of the report command. Returns 1 when `args[i]` is one (`i` then stands on its
// last word), 0 when it is none, and -1 after a usage error has been printed (`nExit` holds
// the exit code).
int ParseReportOption(const QStringList &args, int &i, Options &opt, int &nExit)
{
    const QString &a = args.at(i);
    if (a == QLatin1String("--page-breaks")) {
        opt.bPageBreaks = true;
        opt.bReportOptions = true;
        return 1;
    }
    QString form;
    if (a == QLatin1String("--form")) {
        if (i + 1 >= args.size()) {
            nExit = UsageError(QStringLiteral("Zu --form fehlt die Nummer des Reports (1 oder 2)."));
            return -1;
        }
        form = args.at(++i);
    } else if (a.startsWith(QLatin1String("--form="))) {
        form = a.mid(int(qstrlen("--form=")));
    } else {
        return 0;
    }
    if (form == QLatin1String("1")) {
        opt.nReport = ReportTransform::kReport1;
    } else if (form == QLatin1String("2")) {
        opt.nReport = ReportTransform::kReportSchnittstelle;
    } else {
        nExit = UsageError(QStringLiteral("Unbekannter Report \"%1\" bei --form (1 oder 2).").arg(form));
        return -1;
    }
    opt.bReportOptions = true;
    return 1;
}

// The options of the check command, read like those of report (see ParseReportOption).
int ParseCheckOption(const QStringList &args, int &i, Options &opt, int &nExit)
{
    const QString &a = args.at(i);
    if (a == QLatin1String("--all")) {
        opt.bAll = true;
        opt.bCheckOptions = true;
        return 1;
    }
    QString format;
    if (a == QLatin1String("--format")) {
        if (i + 1 >= args.size()) {
            nExit = UsageError(QStringLiteral("Zu --format fehlt das Format (text oder json)."));
            return -1;
        }
        format = args.at(++i);
    } else if (a.startsWith(QLatin1String("--format="))) {
        format = a.mid(int(qstrlen("--format=")));
    } else {
        return 0;
    }
    if (format == QLatin1String("text")) {
        opt.bJson = false;
    } else if (format == QLatin1String("json")) {
        opt.bJson = true;
    } else {
        nExit = UsageError(QStringLiteral("Unbekanntes Format \"%1\" bei --format (text oder json).").arg(format));
        return -1;
    }
    opt.bCheckOptions = true;
    return 1;
}

// A PDF is asked for by the name of the output file.
bool WantsPdf(const Options &opt)
{
    return opt.sCommand == QLatin1String("report") && opt.files.size() == 2
        && opt.files.at(1).endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

// One line of what the check of a file has to say: a message with its place, or an error of
// the XML services (no number).
struct CheckLine
{
    int nMessage = 0;
    QString sText;           // the filled text, line breaks kept
    CheckPlace place;        // kind None: no place
    bool bAccepted = false;  // an unknown parameter that --accept-unknown-parameters accepts
};

// Everything the check of one file says, and what it means for the exit status.
struct FileCheck
{
    QList<CheckLine> lines;
    int nExit = kExitOk;
    bool bChecked = false;   // the data set was read and checked (not a file error)
    int nFaults = 0;         // lines that are faults (not accepted unknown parameters)
};

CheckLine LineOf(const Outcome &o, const CheckPlace &place = CheckPlace())
{
    CheckLine line;
    line.nMessage = o.nMessage;
    line.sText = o.nMessage != 0 ? o.text() : o.sError;
    line.place = place;
    return line;
}

// A file that could not be read as a data set (or its error without a number).
FileCheck FileFailure(const Outcome &o)
{
    FileCheck fc;
    if (o.hasText())
        fc.lines << LineOf(o);
    fc.nExit = o.nMessage != 0 && !IsFileMessage(o.nMessage) ? int(kExitDataFault) : int(kExitUsage);
    return fc;
}

// An exchange file: its first line is the format's identification, or its extension is one
// of the FileExt list. Everything else is read as a data set.
bool IsExchangeFile(const QString &path, const QByteArray &bytes)
{
    if (ExchangeReader::TextFromBytes(bytes.left(64)).startsWith(QLatin1String("/DATENAUSTAUSCH/")))
        return true;
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty())
        return false;
    for (const xml::Element &entry : ReferenceData().ReferenceEntries(QStringLiteral("FileExt")))
        if (entry.getAttribute(QStringLiteral("Code")).compare(suffix, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Reads the file into the data document: a data set as the Open command does, an exchange
// file (only when bExchange allows it) as the import does. On failure returns the lines and
// the exit code of the failure; bChecked then stays false.
FileCheck ReadForCheck(const QString &path, bool bExchange)
{
    xml::Document &doc = DataDocument();
    if (bExchange) {
        QFile file(path);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly)) {
            bytes = file.readAll();
            if (file.error() != QFileDevice::NoError)
                bytes.clear();
            else if (IsExchangeFile(path, bytes)) {
                // The import's own faults come first; only an imported data set is checked.
                if (ExchangeReader::TextFromBytes(bytes).isEmpty()) {
                    FileCheck fc;
                    fc.lines << LineOf(Outcome::message(kMsgDateiformatUngueltig));
                    fc.nExit = kExitDataFault;
                    fc.nFaults = 1;
                    return fc;
                }
                const Outcome imported = ExchangeImport::ImportExchangeBytes(doc, bytes);
                if (!imported.ok()) {
                    FileCheck fc;
                    fc.lines << LineOf(imported);
                    // A fault of the reader or a built text that does not load (202): the
                    // content of the exchange file is at fault.
                    fc.nExit = imported.nMessage != 0 ? int(kExitDataFault) : int(kExitUsage);
                    fc.nFaults = imported.nMessage != 0 ? 1 : 0;
                    return fc;
                }
                FileCheck fc;
                fc.bChecked = true;
                return fc;
            }
        }
    }
    const Outcome opened = ExchangeDocument::OpenDataSet(doc, path);
    if (!opened.ok())
        return FileFailure(opened);
    FileCheck fc;
    fc.bChecked = true;
    return fc;
}

// Runs the check on the data set in the data document, with the header as the main form
// would show it: the first-fault check (asking about unknown parameters as the option says)
// or the full check. Adds its lines to `fc` and sets the exit code.
void CheckDataSet(FileCheck &fc, const Options &opt, bool bAll)
{
    xml::Document &doc = DataDocument();
    const HeaderCheckInput input = HeaderCheckInputFromKopf(doc, ReferenceData());
    if (bAll) {
        for (const CheckResult &r : CheckPlausibilityAll(input, doc, ReferenceData())) {
            CheckLine line = LineOf(r.outcome, r.place);
            // The full check lists unknown parameters and goes on; the option accepts them.
            line.bAccepted = r.isUnknownParameter() && opt.bAcceptUnknown;
            if (!line.bAccepted)
                ++fc.nFaults;
            if (r.outcome.isError())
                fc.nExit = qMax(fc.nExit, int(kExitDataFault)); // the check counts as failed
            fc.lines << line;
        }
        if (fc.nFaults > 0)
            fc.nExit = qMax(fc.nExit, int(kExitDataFault));
        return;
    }

    const AcceptUnknownParameter answer = [&](const QString &parameter, const CheckPlace &where) {
        // The question is reported like every message, with the place of the value and, when
        // the option answers Yes, that it was accepted; No ends the check as failed.
        CheckLine line = LineOf(Outcome::message(kMsgParameterUnbekannt, {parameter}), where);
        line.bAccepted = opt.bAcceptUnknown;
        if (!line.bAccepted)
            ++fc.nFaults;
        fc.lines << line;
        return opt.bAcceptUnknown;
    };
    const CheckResult result = CheckPlausibility(input, doc, ReferenceData(), answer);
    if (result.passed())
        return;
    fc.nExit = kExitDataFault;
    // A fault message, or an error of the XML services during the check (the check then counts
    // as failed, as in the desktop program); a declined question was its own line.
    if (result.outcome.hasText()) {
        fc.lines << LineOf(result.outcome, result.place);
        ++fc.nFaults;
    }
}

// The line as printed: "<number>: <text> (<place>)", or "Fehler: <text>" without a number.
QString PrintedLine(const CheckLine &line)
{
    if (line.nMessage == 0)
        return QStringLiteral("Fehler: ") + OneLine(line.sText);
    QString place = DescribeCheckPlace(line.place);
    if (line.bAccepted)
        place += QStringLiteral("; akzeptiert");
    return MessageLine(line.nMessage, line.sText, place);
}

void PrintLines(const FileCheck &fc)
{
    for (const CheckLine &line : fc.lines)
        PrintOut(PrintedLine(line));
}

// Reads and accepts a data set as the Open command does, then runs both check stages on the
// header as the main form would show it. Prints what the check has to say, but not message 500.
// Returns the exit code for this file.
int OpenAndCheck(const QString &path, const Options &opt)
{
    FileCheck fc = ReadForCheck(path, false);
    if (fc.bChecked)
        CheckDataSet(fc, opt, false);
    PrintLines(fc);
    return fc.nExit;
}

// The place of a line for the JSON output; null when the line has none.
QJsonValue JsonPlace(const CheckPlace &place)
{
    QJsonObject o;
    switch (place.kind) {
    case CheckPlace::Kind::None:
        return QJsonValue(QJsonValue::Null);
    case CheckPlace::Kind::Header:
        o.insert(QStringLiteral("kind"), QStringLiteral("header"));
        o.insert(QStringLiteral("control"), place.nControl);
        o.insert(QStringLiteral("field"), HeaderControlLabel(place.nControl));
        break;
    case CheckPlace::Kind::Sampling:
        o.insert(QStringLiteral("kind"), QStringLiteral("sampling"));
        o.insert(QStringLiteral("sampling"), place.nSamplingRow + 1);
        o.insert(QStringLiteral("column"), place.nSamplingColumn);
        o.insert(QStringLiteral("columnName"), SamplingColumnCaption(place.nSamplingColumn));
        break;
    case CheckPlace::Kind::Value:
        o.insert(QStringLiteral("kind"), QStringLiteral("value"));
        o.insert(QStringLiteral("sampling"), place.nSamplingRow + 1);
        o.insert(QStringLiteral("value"), place.nValueRow + 1);
        o.insert(QStringLiteral("column"), place.nValueColumn);
        o.insert(QStringLiteral("columnName"), ValueColumnCaption(place.nValueColumn));
        break;
    }
    o.insert(QStringLiteral("text"), DescribeCheckPlace(place));
    return o;
}

QJsonObject JsonLine(const QString &file, const CheckLine &line)
{
    QJsonObject o;
    o.insert(QStringLiteral("file"), file);
    o.insert(QStringLiteral("number"), line.nMessage != 0 ? QJsonValue(line.nMessage) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("text"), line.sText);
    o.insert(QStringLiteral("place"), JsonPlace(line.place));
    if (line.bAccepted)
        o.insert(QStringLiteral("accepted"), true);
    return o;
}

// The summary line of a file after the full check.
QString SummaryLine(const QString &file, const FileCheck &fc)
{
    if (!fc.bChecked && fc.nFaults == 0)
        return file + QStringLiteral(": nicht gepr\u00FCft");
    QString line = file + QStringLiteral(": %1 Fehler").arg(fc.nFaults);
    int nAccepted = 0;
    for (const CheckLine &l : fc.lines)
        nAccepted += l.bAccepted ? 1 : 0;
    if (nAccepted == 1)
        line += QStringLiteral(", 1 unbekannter Parameter akzeptiert");
    else if (nAccepted > 1)
        line += QStringLiteral(", %1 unbekannte Parameter akzeptiert").arg(nAccepted);
    return line;
}

int RunCheck(const Options &opt)
{
    int nExit = kExitOk;
    const bool bNames = opt.files.size() > 1;
    QJsonArray json;
    for (const QString &path : opt.files) {
        const QString name = QDir::toNativeSeparators(path);
        FileCheck fc = ReadForCheck(path, true);
        if (fc.bChecked)
            CheckDataSet(fc, opt, opt.bAll);
        nExit = qMax(nExit, fc.nExit);
        if (opt.bJson) {
            for (const CheckLine &line : fc.lines)
                json.append(JsonLine(name, line));
            continue;
        }
        if (bNames)
            PrintOut(name + QLatin1Char(':'));
        PrintLines(fc);
        if (fc.nExit == kExitOk)
            PrintOut(MessageLine(kMsgPruefungErfolgreich, FormatMessage(kMsgPruefungErfolgreich)));
        if (opt.bAll)
            PrintOut(SummaryLine(name, fc));
    }
    if (opt.bJson) {
        const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Indented);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    }
    return nExit;
}

int RunImport(const Options &opt)
{
    const QString &source = opt.files.at(0);
    const QString &target = opt.files.at(1);
    if (SameFile(source, target))
        return UsageError(QStringLiteral("Die Ausgabedatei darf nicht die Austauschdatei sein."));
    // Templates are never written.
    const QString suffix = QFileInfo(target).suffix();
    if (suffix.compare(QLatin1String("qdv"), Qt::CaseInsensitive) == 0)
        return Report(Outcome::message(kMsgDateiendungUngueltig, {suffix}), QString(), kExitUsage);

    xml::Document &doc = DataDocument();
    QFile file(source);
    QByteArray bytes;
    if (!file.open(QIODevice::ReadOnly) || (bytes = file.readAll(), file.error() != QFileDevice::NoError)) {
        // The import's own file-error text.
        return Report(ExchangeImport::ImportExchangeFile(doc, source));
    }
    if (ExchangeReader::TextFromBytes(bytes).isEmpty()) {
        // The desktop program shows the new, empty data set for an empty file; a batch run must
        // not turn an empty file into a data set and call that a success.
        PrintOut(MessageLine(kMsgDateiformatUngueltig, FormatMessage(kMsgDateiformatUngueltig)));
        return kExitDataFault;
    }
    const Outcome imported = ExchangeImport::ImportExchangeBytes(doc, bytes);
    if (!imported.ok()) {
        // A fault of the reader, or a built text that does not load (202): the content of the
        // exchange file is at fault.
        if (imported.nMessage != 0) {
            PrintOut(MessageLine(imported.nMessage, imported.text()));
            return kExitDataFault;
        }
        return Report(imported);
    }
    try {
        ExchangeDocument::WriteFile(doc, target);
    } catch (const xml::Error &e) {
        return Report(Outcome::error(e.description()));
    }
    return kExitOk;
}

int RunExport(const Options &opt)
{
    const QString &source = opt.files.at(0);
    const QString &target = opt.files.at(1);
    if (SameFile(source, target))
        return UsageError(QStringLiteral("Die Ausgabedatei darf nicht der Datensatz sein."));
    const int nChecked = OpenAndCheck(source, opt);
    if (nChecked != kExitOk)
        return nChecked;
    // A character the exchange file cannot hold never vanishes silently: every place is
    // named, and without the option nothing is written.
    const QList<Export::UnmappableCharacter> unmappable =
        Export::FindUnmappableCharacters(DataDocument(), ReferenceData().root());
    for (const Export::UnmappableCharacter &u : unmappable)
        PrintOut(Export::DescribeUnmappable(u)
                 + (opt.bAcceptQuestionMarks ? QStringLiteral(" (als \"?\" geschrieben)") : QString()));
    if (!unmappable.isEmpty() && !opt.bAcceptQuestionMarks)
        return kExitDataFault;
    return Report(Export::WriteExportFile(DataDocument(), target, ReferenceData().root(),
                                          Export::Unmappable::WriteQuestionMark));
}

// Writes the bytes to the file as a whole: it appears complete or not at all.
Outcome WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    const FileWriter::Result written = FileWriter::WriteWholeFile(path, bytes);
    if (!written.ok())
        return Outcome::error(FileWriter::DescribeFailure(path, written));
    return Outcome::success();
}

// Prints the page into a PDF file through the view dialog's browser engine, on A4 with the
// margins of the dialog's printing. Page and PDF are made in a temporary folder first, so a
// failed rendering leaves no half-written output behind.
Outcome WritePdf(const QByteArray &html, const QString &target)
{
    const auto failed = [&target](const QString &why) {
        return Outcome::error(QDir::toNativeSeparators(target)
                              + QStringLiteral(": Die PDF-Datei kann nicht erzeugt werden. ") + why);
    };
    QTemporaryDir work;
    if (!work.isValid())
        return failed(work.errorString());
    const QString page = work.filePath(QStringLiteral("report.htm"));
    const QString pdf = work.filePath(QStringLiteral("report.pdf"));
    const Outcome written = WriteWholeFile(page, html);
    if (!written.ok())
        return failed(written.sError);
    QString why;
    IPdfModule *module = ReportModule::Pdf(&why);
    if (!module || !module->HtmlFileToPdf(page, pdf, &why))
        return failed(why);
    QFile made(pdf);
    if (!made.open(QIODevice::ReadOnly))
        return failed(made.errorString());
    const QByteArray bytes = made.readAll();
    if (made.error() != QFileDevice::NoError || bytes.isEmpty())
        return failed(made.errorString());
    return WriteWholeFile(target, bytes);
}

int RunReport(const Options &opt)
{
    const QString &source = opt.files.at(0);
    const QString &target = opt.files.at(1);
    if (SameFile(source, target))
        return UsageError(QStringLiteral("Die Ausgabedatei darf nicht der Datensatz sein."));

    // Read as the print mode of the desktop program does: the file, the root check and the
    // code normalisation; no version rule, no new identifiers and no plausibility check.
    xml::Document &doc = DataDocument();
    try {
        const Outcome read = ExchangeDocument::ReadFile(doc, source);
        if (!read.ok())
            return Report(read);
        const xml::Element root = doc.documentElement();
        if (root.isNull() || root.tagName() != QLatin1String("Datenaustausch"))
            return Report(Outcome::message(kMsgDateiformatUngueltig));
        ExchangeDocument::NormalizeCodes(doc);
        // The "Datei:" line shows the name as it was given, as print mode hands the name from
        // its command line to the dialog.
        const QByteArray html = ReportTransform::RenderReportBytes(opt.nReport, doc, ReferenceData(), source,
                                                                   opt.bPageBreaks);
        return Report(WantsPdf(opt) ? WritePdf(html, target) : WriteWholeFile(target, html));
    } catch (const xml::Error &e) {
        return Report(Outcome::error(e.description()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The command line is read before the application object exists: what kind of object that
    // is depends on the command.
    QStringList args;
    for (int n = 1; n < argc; ++n)
        args << QString::fromLocal8Bit(argv[n]);

    Options opt;
    int nUsage = kExitOk;
    int i = 0;
    for (; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            std::fputs(kHelp, stdout);
            return kExitOk;
        }
        if (a == QLatin1String("--keydata")) {
            if (i + 1 >= args.size())
                return UsageError(QStringLiteral("Zu --keydata fehlt die Datei."));
            opt.sKeyData = args.at(++i);
        } else if (a.startsWith(QLatin1String("--keydata="))) {
            opt.sKeyData = a.mid(int(qstrlen("--keydata=")));
            if (opt.sKeyData.isEmpty())
                return UsageError(QStringLiteral("Zu --keydata fehlt die Datei."));
        } else if (a == QLatin1String("--accept-unknown-parameters")) {
            opt.bAcceptUnknown = true;
        } else if (a == QLatin1String("--accept-question-marks")) {
            opt.bAcceptQuestionMarks = true;
        } else if (const int r = ParseReportOption(args, i, opt, nUsage); r != 0) {
            if (r < 0)
                return nUsage;
        } else if (const int r = ParseCheckOption(args, i, opt, nUsage); r != 0) {
            if (r < 0)
                return nUsage;
        } else if (a.startsWith(QLatin1Char('-'))) {
            return UsageError(QStringLiteral("Unbekannte Option \"%1\".").arg(a));
        } else {
            break;
        }
    }
    if (i >= args.size())
        return UsageError(QStringLiteral("Es fehlt der Befehl (check, import, export oder report)."));
    opt.sCommand = args.at(i++);
    const bool bReport = opt.sCommand == QLatin1String("report");
    const bool bCheck = opt.sCommand == QLatin1String("check");
    // After the command come file names only, and for report its own options; the general
    // options stand before it. A file name that begins with "-" follows "--".
    bool bOptionsEnded = false;
    for (; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (!bOptionsEnded && a == QLatin1String("--")) {
            bOptionsEnded = true;
        } else if (!bOptionsEnded && a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            if (bReport) {
                const int r = ParseReportOption(args, i, opt, nUsage);
                if (r < 0)
                    return nUsage;
                if (r > 0)
                    continue;
            }
            if (bCheck) {
                const int r = ParseCheckOption(args, i, opt, nUsage);
                if (r < 0)
                    return nUsage;
                if (r > 0)
                    continue;
            }
            return UsageError(QStringLiteral("\"%1\": Optionen stehen vor dem Befehl.").arg(a));
        } else {
            opt.files << a;
        }
    }

    if (opt.bAcceptQuestionMarks && opt.sCommand != QLatin1String("export"))
        return UsageError(QStringLiteral("--accept-question-marks gilt nur f\u00FCr export."));
    if (opt.bReportOptions && !bReport)
        return UsageError(QStringLiteral("--form und --page-breaks gelten nur f\u00FCr report."));
    if (opt.bCheckOptions && !bCheck)
        return UsageError(QStringLiteral("--all und --format gelten nur f\u00FCr check."));
    if (bCheck) {
        if (opt.files.isEmpty())
            return UsageError(QStringLiteral("check braucht mindestens eine Datei."));
    } else if (opt.sCommand == QLatin1String("import")) {
        if (opt.bAcceptUnknown)
            return UsageError(QStringLiteral("--accept-unknown-parameters gilt nur f\u00FCr check und export."));
        if (opt.files.size() != 2)
            return UsageError(QStringLiteral("import braucht die Austauschdatei und die Ausgabedatei."));
    } else if (opt.sCommand == QLatin1String("export")) {
        if (opt.files.size() != 2)
            return UsageError(QStringLiteral("export braucht den Datensatz und die Ausgabedatei."));
    } else if (bReport) {
        if (opt.bAcceptUnknown)
            return UsageError(QStringLiteral("--accept-unknown-parameters gilt nur f\u00FCr check und export."));
        if (opt.files.size() != 2)
            return UsageError(QStringLiteral("report braucht den Datensatz und die Ausgabedatei."));
    } else {
        return UsageError(QStringLiteral("Unbekannter Befehl \"%1\".").arg(opt.sCommand));
    }

    std::unique_ptr<QCoreApplication> app;
    if (WantsPdf(opt)) {
        // The browser engine needs a GUI application. A batch run often has no screen: then
        // the off-screen platform serves.
        // The engine describes its graphics set-up on every start; in a batch run that reads
        // like a fault. QT_LOGGING_RULES can still turn it on.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
        // The engine and its helper processes also write notes of their own (platform, GPU,
        // sandbox, fonts) straight to stderr, beyond the reach of Qt's logging. The tool's own
        // lines go to stdout, so for a PDF run stderr leads nowhere from before the engine
        // starts; its processes inherit that.
        std::fflush(stderr);
        if (const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC); devNull >= 0) {
            ::dup2(devNull, STDERR_FILENO);
            ::close(devNull);
        }
        // Only the program's name reaches the application object: the tool's own arguments
        // are no options of the GUI library or of the engine.
        // The browser engine and its widgets come with the PDF part, loaded only now.
        static int nAppArgs = 1;
        QString why;
        IPdfModule *module = ReportModule::Pdf(&why);
        if (!module)
            return Report(Outcome::error(QStringLiteral("Der Programmteil \"%1\" kann nicht geladen werden: %2")
                                             .arg(ReportModule::ModulePath(QStringLiteral("tivor_pdf")), why)),
                          QString(), kExitUsage);
        app.reset(module->CreateApplication(nAppArgs, argv));
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    // The key data of the desktop program: the administrator's file of the installation, else
    // the file next to this tool.
    const QString keyData = opt.sKeyData.isEmpty()
        ? CReferenceData::KeyDataPathFor(QCoreApplication::applicationDirPath(), QStringLiteral(TIVOR_EXE_NAME ".dat"))
        : opt.sKeyData;
    // Whatever a command did not foresee ends the run with one line and exit status 2, never
    // with an abort and a half-told story.
    try {
        const Outcome loaded = ReferenceData().LoadReferenceData(keyData);
        if (!loaded.ok()) {
            if (!loaded.hasText())
                PrintOut(QStringLiteral("Fehler: Die internen Schl\u00FCsseldaten fehlen."));
            Report(loaded);
            return kExitUsage;
        }
        g_nNextElementID = 1;

        if (opt.sCommand == QLatin1String("check"))
            return RunCheck(opt);
        if (opt.sCommand == QLatin1String("import"))
            return RunImport(opt);
        if (bReport)
            return RunReport(opt);
        return RunExport(opt);
    } catch (const xml::Error &e) {
        return Report(Outcome::error(e.description()));
    } catch (const std::bad_alloc &) {
        return Report(Outcome::error(QStringLiteral("Der Arbeitsspeicher reicht nicht aus.")));
    } catch (const std::exception &e) {
        return Report(Outcome::error(QStringLiteral("Unerwarteter Fehler: %1").arg(QString::fromLocal8Bit(e.what()))));
    } catch (...) {
        return Report(Outcome::error(QStringLiteral("Unerwarteter Fehler.")));
    }
}
