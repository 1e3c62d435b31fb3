#include "tools/qdtool/CommandLine.h"

#include "document/Messages.h"
#include "report/ReportTransform.h"
#include "tools/qdtool/Output.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QHash>

namespace qdtool {

namespace {

const QString kHelp = QStringLiteral("help");
const QString kKeyData = QStringLiteral("keydata");
const QString kAcceptUnknown = QStringLiteral("accept-unknown-parameters");
const QString kAcceptQuestionMarks = QStringLiteral("accept-question-marks");
const QString kAll = QStringLiteral("all");
const QString kFormat = QStringLiteral("format");
const QString kForm = QStringLiteral("form");
const QString kPageBreaks = QStringLiteral("page-breaks");

QCommandLineOption Switch(const QStringList &names)
{
    return QCommandLineOption(names);
}

QCommandLineOption WithValue(const QString &name, const QString &valueName)
{
    return QCommandLineOption(name, QString(), valueName);
}

QList<QCommandLineOption> CheckOptions()
{
    return {Switch({kAll}), WithValue(kFormat, QStringLiteral("text|json"))};
}

QList<QCommandLineOption> ReportOptions()
{
    return {WithValue(kForm, QStringLiteral("1|2")), Switch({kPageBreaks})};
}

// Everything that may stand before the command.
QList<QCommandLineOption> GeneralOptions()
{
    QList<QCommandLineOption> options{Switch({QStringLiteral("h"), kHelp}), WithValue(kKeyData, QStringLiteral("DATEI")),
                                      Switch({kAcceptUnknown}), Switch({kAcceptQuestionMarks})};
    return options + CheckOptions() + ReportOptions();
}

// Where the parser's reading of a stretch of arguments went wrong, named as the user typed it:
// the parser itself says it in its own words and by option name.
struct Fault
{
    int nStray = -1;       // an argument that is no option here (also a switch given a value)
    QString sMissingValue; // the option at the end whose value is missing
    int nHelp = -1;        // the first -h/--help
    int nEnd = 0;          // before the command: the command's index
};

// Reads the arguments as QCommandLineParser does, each option with its value. `beforeCommand`:
// the stretch before the command, which ends at the first argument that is no option, and in
// which "--" is no option either; after the command "--" ends the options.
Fault FindFault(const QStringList &args, const QList<QCommandLineOption> &options, bool beforeCommand)
{
    const auto find = [&options](const QString &name) -> const QCommandLineOption * {
        for (const QCommandLineOption &o : options)
            if (o.names().contains(name))
                return &o;
        return nullptr;
    };
    Fault fault;
    int i = 0;
    for (; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--")) {
            if (beforeCommand)
                fault.nStray = i;
            break;
        }
        if (!a.startsWith(QLatin1Char('-')) || a.size() == 1) {
            if (beforeCommand)
                break;
            continue;
        }
        if (a.startsWith(QLatin1String("--"))) {
            const qsizetype equals = a.indexOf(QLatin1Char('='));
            const QString name = a.mid(2, equals < 0 ? -1 : equals - 2);
            const QCommandLineOption *option = find(name);
            if (!option || (equals >= 0 && option->valueName().isEmpty())) {
                fault.nStray = i;
                break;
            }
            if (option->names().contains(kHelp) && fault.nHelp < 0)
                fault.nHelp = i;
            if (equals < 0 && !option->valueName().isEmpty()) {
                if (i + 1 >= args.size()) {
                    fault.sMissingValue = name;
                    break;
                }
                ++i; // the value, whatever it looks like
            }
            continue;
        }
        // Single letters, possibly several in one argument; only -h is one.
        for (int k = 1; k < a.size(); ++k) {
            const QCommandLineOption *option = find(QString(a.at(k)));
            if (!option || !option->valueName().isEmpty()) {
                fault.nStray = i;
                break;
            }
        }
        if (fault.nStray >= 0)
            break;
        if (fault.nHelp < 0)
            fault.nHelp = i;
    }
    fault.nEnd = i;
    return fault;
}

QString MissingValueText(const QString &option)
{
    if (option == kForm)
        return LoadString(kMsgFormMissing);
    if (option == kFormat)
        return LoadString(kMsgFormatMissing);
    return LoadString(kMsgKeyDataMissing);
}

CommandLine Usage(const QString &why)
{
    CommandLine cl;
    cl.kind = CommandLine::Kind::Usage;
    cl.sUsageError = why;
    return cl;
}

// Takes the values of the check and report options from a parser, in the order they were
// given (the last one counts). Returns the usage error of a wrong value, else "".
QString TakeCommandOptions(const QCommandLineParser &parser, Options &opt)
{
    QHash<QString, int> nth;
    for (const QString &name : parser.optionNames()) {
        if (name == kAll) {
            opt.bAll = true;
            opt.bCheckOptions = true;
        } else if (name == kPageBreaks) {
            opt.bPageBreaks = true;
            opt.bReportOptions = true;
        } else if (name == kForm) {
            const QString form = parser.values(kForm).value(nth[kForm]++);
            if (form == QLatin1String("1"))
                opt.nReport = ReportTransform::kReport1;
            else if (form == QLatin1String("2"))
                opt.nReport = ReportTransform::kReportSchnittstelle;
            else
                return FormatMessage(kMsgFormUnknown, {form});
            opt.bReportOptions = true;
        } else if (name == kFormat) {
            const QString format = parser.values(kFormat).value(nth[kFormat]++);
            if (format == QLatin1String("text"))
                opt.bJson = false;
            else if (format == QLatin1String("json"))
                opt.bJson = true;
            else
                return FormatMessage(kMsgFormatUnknown, {format});
            opt.bCheckOptions = true;
        } else if (name == kKeyData) {
            // An empty name would quietly stand for the installation's key data.
            opt.sKeyData = parser.values(kKeyData).value(nth[kKeyData]++);
            if (opt.sKeyData.isEmpty())
                return LoadString(kMsgKeyDataMissing);
        } else if (name == kAcceptUnknown) {
            opt.bAcceptUnknown = true;
        } else if (name == kAcceptQuestionMarks) {
            opt.bAcceptQuestionMarks = true;
        }
    }
    return QString();
}

// The files and options a command needs.
QString CheckCommandUse(const Options &opt)
{
    if (opt.bAcceptQuestionMarks && opt.sCommand != QLatin1String("export"))
        return LoadString(kMsgQuestionMarksOnlyExport);
    if (opt.bReportOptions && !opt.isReport())
        return LoadString(kMsgReportOptionsOnlyReport);
    if (opt.bCheckOptions && !opt.isCheck())
        return LoadString(kMsgCheckOptionsOnlyCheck);
    if (opt.isCheck())
        return opt.files.isEmpty() ? LoadString(kMsgCheckNeedsFiles) : QString();
    if (opt.sCommand == QLatin1String("import")) {
        if (opt.bAcceptUnknown)
            return LoadString(kMsgAcceptUnknownOnlyCheckExport);
        return opt.files.size() != 2 ? LoadString(kMsgImportNeedsFiles) : QString();
    }
    if (opt.sCommand == QLatin1String("export"))
        return opt.files.size() != 2 ? LoadString(kMsgExportNeedsFiles) : QString();
    if (opt.isReport()) {
        if (opt.bAcceptUnknown)
            return LoadString(kMsgAcceptUnknownOnlyCheckExport);
        return opt.files.size() != 2 ? LoadString(kMsgReportNeedsFiles) : QString();
    }
    return FormatMessage(kMsgCommandUnknown, {opt.sCommand});
}

} // namespace

CommandLine ParseCommandLine(const QStringList &args)
{
    const QString program = QStringLiteral("qdtool");
    CommandLine cl;
    Options &opt = cl.options;
    opt.nReport = ReportTransform::kReport1;

    // Before the command.
    const QList<QCommandLineOption> general = GeneralOptions();
    const Fault before = FindFault(args, general, true);
    if (before.nHelp >= 0 && (before.nStray < 0 || before.nHelp < before.nStray)) {
        cl.kind = CommandLine::Kind::Help;
        return cl;
    }
    if (before.nStray >= 0)
        return Usage(FormatMessage(kMsgOptionUnknown, {args.at(before.nStray)}));
    if (!before.sMissingValue.isEmpty())
        return Usage(MissingValueText(before.sMissingValue));
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.addOptions(general);
    if (!parser.parse(QStringList{program} + args.mid(0, before.nEnd)))
        return Usage(FormatMessage(kMsgOptionUnknown, {parser.errorText()}));
    if (const QString why = TakeCommandOptions(parser, opt); !why.isEmpty())
        return Usage(why);
    if (before.nEnd >= args.size())
        return Usage(LoadString(kMsgCommandMissing));
    opt.sCommand = args.at(before.nEnd);
    if (opt.sCommand == QLatin1String("-"))
        return Usage(FormatMessage(kMsgOptionUnknown, {opt.sCommand}));

    // After the command: file names, and the command's own options.
    const QStringList rest = args.mid(before.nEnd + 1);
    const QList<QCommandLineOption> own = opt.isCheck() ? CheckOptions()
        : opt.isReport()                                ? ReportOptions()
                                                        : QList<QCommandLineOption>();
    const Fault after = FindFault(rest, own, false);
    if (after.nStray >= 0)
        return Usage(FormatMessage(kMsgOptionAfterCommand, {rest.at(after.nStray)}));
    if (!after.sMissingValue.isEmpty())
        return Usage(MissingValueText(after.sMissingValue));
    QCommandLineParser commandParser;
    commandParser.addOptions(own);
    if (!commandParser.parse(QStringList{program} + rest))
        return Usage(FormatMessage(kMsgOptionAfterCommand, {commandParser.errorText()}));
    if (const QString why = TakeCommandOptions(commandParser, opt); !why.isEmpty())
        return Usage(why);
    opt.files = commandParser.positionalArguments();

    if (const QString why = CheckCommandUse(opt); !why.isEmpty())
        return Usage(why);
    cl.kind = CommandLine::Kind::Run;
    return cl;
}

QString HelpText()
{
    return FormatMessage(kMsgHelp, {QStringLiteral(TIVOR_EXE_NAME)});
}

bool WantsPdf(const Options &opt)
{
    return opt.isReport() && opt.files.size() == 2
        && opt.files.at(1).endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

} // namespace qdtool
