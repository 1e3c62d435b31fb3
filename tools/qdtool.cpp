// qdtool: the batch tool for laboratories and authorities that check, convert and print many
// data sets at once, on the same core as the desktop program.
//
//   qdtool [--keydata DATEI] [--accept-unknown-parameters] check DATEI...
//   qdtool [--keydata DATEI] import AUSTAUSCHDATEI AUSGABE.qd
//   qdtool [--keydata DATEI] [--accept-unknown-parameters] export DATEI.qd AUSGABE
//   qdtool [--keydata DATEI] report [--form 1|2] [--page-breaks] DATEI.qd AUSGABE
//
// Every message of the program is printed as one line: its number, a colon and a blank, the
// filled text with its line breaks as blanks, and for a fault of the check its place in
// parentheses. Exit status: 0 success, 1 a data set failed, 2 usage or file errors.
//
// The report command renders one of the two report style sheets as the view/print dialog does.
// A PDF is printed by the dialog's browser engine, which needs a QApplication; only then is one
// made. Every other run keeps to a QCoreApplication and never touches widgets or the engine.

#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/Messages.h"
#include "document/PlausibilityCheck.h"
#include "document/ReferenceData.h"
#include "exchange/ExchangeImport.h"
#include "exchange/ExchangeReader.h"
#include "exchange/Export.h"
#include "exchange/ReportTransform.h"
#include "report/CWebBrowser2.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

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
    "  import  Liest eine ASCII-Austauschdatei (/DATENAUSTAUSCH/V2.0/ASCII/<>/) und\n"
    "          speichert sie als Datensatz AUSGABE.qd. Vorlagen (.qdv) werden nicht\n"
    "          geschrieben; eine leere Austauschdatei ergibt Meldung 202.\n"
    "  export  Liest den Datensatz, pr\u00FCft ihn wie \"check\" und schreibt ihn nur, wenn die\n"
    "          Pr\u00FCfung fehlerfrei ist, als ASCII-Austauschdatei AUSGABE (ISO-8859-1). Die\n"
    "          Kopfdaten werden so exportiert, wie sie im Datensatz stehen.\n"
    "  report  Liest den Datensatz wie \"Ansicht/Drucken\" (ohne Plausibilit\u00E4tspr\u00FCfung)\n"
    "          und schreibt einen der beiden Reports als HTML-Datei AUSGABE, oder als\n"
    "          PDF-Datei im Format A4, wenn AUSGABE auf \".pdf\" endet. Die Zeile \"Datei:\"\n"
    "          des Reports zeigt DATEI.qd so, wie der Name angegeben ist. F\u00FCr die PDF-Datei\n"
    "          wird ohne Bildschirm (weder DISPLAY noch WAYLAND_DISPLAY gesetzt, keine\n"
    "          Plattform in QT_QPA_PLATFORM) die Plattform \"offscreen\" verwendet.\n"
    "\n"
    "Optionen (vor dem Befehl):\n"
    "  --keydata DATEI                Schl\u00FCsseldaten aus DATEI statt aus der Datei\n"
    "                                 \"" TIVOR_EXE_NAME ".dat\" neben dem Programm.\n"
    "  --accept-unknown-parameters    Parameter, die in den Schl\u00FCsseldaten fehlen\n"
    "                                 (Meldung 1206), werden akzeptiert. Ohne diese Option\n"
    "                                 gilt die Frage als mit \"Nein\" beantwortet und die\n"
    "                                 Pr\u00FCfung schl\u00E4gt fehl.\n"
    "  -h, --help                     Diese Hilfe.\n"
    "  --                             Alles danach sind Dateinamen, auch wenn sie mit \"-\"\n"
    "                                 beginnen (steht hinter dem Befehl).\n"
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
    QString sCommand;
    QStringList files;
    // report: the style sheet (--form 1 or 2) and the page break per sampling.
    int nReport = ReportTransform::kReport1;
    bool bPageBreaks = false;
    bool bReportOptions = false; // --form or --page-breaks was given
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

// A PDF is asked for by the name of the output file.
bool WantsPdf(const Options &opt)
{
    return opt.sCommand == QLatin1String("report") && opt.files.size() == 2
        && opt.files.at(1).endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

// Reads and accepts a data set as the Open command does, then runs both check stages on the
// header as the main form would show it. Prints what the check has to say, but not message 500.
// Returns the exit code for this file.
int OpenAndCheck(const QString &path, const Options &opt)
{
    xml::Document &doc = DataDocument();
    const Outcome opened = ExchangeDocument::OpenDataSet(doc, path);
    if (!opened.ok())
        return Report(opened);

    const AcceptUnknownParameter answer = [&](const QString &parameter, const CheckPlace &where) {
        // The question is printed like every message, with the place of the value and, when the
        // option answers Yes, that it was accepted; No ends the check as failed.
        QString place = DescribeCheckPlace(where);
        if (opt.bAcceptUnknown)
            place += QStringLiteral("; akzeptiert");
        PrintOut(MessageLine(kMsgParameterUnbekannt, FormatMessage(kMsgParameterUnbekannt, {parameter}), place));
        return opt.bAcceptUnknown;
    };

    const HeaderCheckInput input = HeaderCheckInputFromKopf(doc, ReferenceData());
    const CheckResult result = CheckPlausibility(input, doc, ReferenceData(), answer);
    if (result.passed())
        return kExitOk;
    if (!result.outcome.hasText())
        return kExitDataFault; // the question was the message, answered No
    const QString place = DescribeCheckPlace(result.place);
    // A fault message, or an error of the XML services during the check (the check then counts
    // as failed, as in the desktop program).
    Report(result.outcome, place);
    return kExitDataFault;
}

int RunCheck(const Options &opt)
{
    int nExit = kExitOk;
    const bool bNames = opt.files.size() > 1;
    for (const QString &path : opt.files) {
        if (bNames)
            PrintOut(QDir::toNativeSeparators(path) + QLatin1Char(':'));
        const int n = OpenAndCheck(path, opt);
        if (n == kExitOk)
            PrintOut(MessageLine(kMsgPruefungErfolgreich, FormatMessage(kMsgPruefungErfolgreich)));
        nExit = qMax(nExit, n);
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
    return Report(Export::WriteExportFile(DataDocument(), target, ReferenceData().root()));
}

// Writes the bytes to the file as a whole: it appears complete or not at all.
Outcome WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Outcome::error(QDir::toNativeSeparators(path) + QStringLiteral(": ") + why);
    }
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
    if (!CWebBrowser2::HtmlFileToPdf(page, pdf, CWebBrowser2::A4PageLayout(), &why))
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
        } else if (const int r = ParseReportOption(args, i, opt, nUsage); r != 0) {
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
            return UsageError(QStringLiteral("\"%1\": Optionen stehen vor dem Befehl.").arg(a));
        } else {
            opt.files << a;
        }
    }

    if (opt.bReportOptions && !bReport)
        return UsageError(QStringLiteral("--form und --page-breaks gelten nur f\u00FCr report."));
    if (opt.sCommand == QLatin1String("check")) {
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
        // the off-screen platform serves. The engine's sandbox refuses to run as root
        // (containers, build servers) and would end the process.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (::geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
        static int nAppArgs = 1;
        app = std::make_unique<QApplication>(nAppArgs, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    // The key-data file of the desktop program lies next to this tool.
    const QString keyData = opt.sKeyData.isEmpty()
        ? QCoreApplication::applicationDirPath() + QStringLiteral("/" TIVOR_EXE_NAME ".dat")
        : opt.sKeyData;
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
}
