#pragma once
// The command line of qdtool:
//
//   qdtool [--keydata DATEI] [--accept-unknown-parameters] check [--all] [--format text|json] DATEI...
//   qdtool [--keydata DATEI] import AUSTAUSCHDATEI AUSGABE.qd
//   qdtool [--keydata DATEI] [--accept-unknown-parameters] [--accept-question-marks] export DATEI.qd AUSGABE
//   qdtool [--keydata DATEI] report [--form 1|2] [--page-breaks] DATEI.qd AUSGABE
//
// The general options stand before the command; the options of check and report may stand
// before or after it. After the command come file names; one that begins with "-" follows
// "--". An option's value is given as "--x V" or "--x=V".

#include <QStringList>

namespace qdtool {

struct Options
{
    QString sKeyData;
    bool bAcceptUnknown = false;
    bool bAcceptQuestionMarks = false; // export: "?" for characters Windows-1252 cannot hold
    QString sCommand;
    QStringList files;
    // report: the style sheet (--form 1 or 2) and the page break per sampling.
    int nReport = 0;
    bool bPageBreaks = false;
    bool bReportOptions = false; // --form or --page-breaks was given
    // check: the full check (--all) and the JSON output (--format json).
    bool bAll = false;
    bool bJson = false;
    bool bCheckOptions = false; // --all or --format was given

    bool isCheck() const { return sCommand == QLatin1String("check"); }
    bool isReport() const { return sCommand == QLatin1String("report"); }
};

// What reading the command line came to.
struct CommandLine
{
    enum class Kind { Run, Help, Usage };
    Kind kind = Kind::Usage;
    Options options;
    QString sUsageError; // Kind::Usage: what is wrong, for UsageError
};

// Reads the arguments (without the program's name).
CommandLine ParseCommandLine(const QStringList &args);

// The help text (qdtool --help).
QString HelpText();

// A PDF is asked for by the name of the output file.
bool WantsPdf(const Options &opt);

} // namespace qdtool
