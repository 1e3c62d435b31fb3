#pragma once
// What every command of qdtool shares: the exit status, the printed lines and the whole-file
// writer.
//
// Every message of the program is printed as one line: its number, a colon and a blank, the
// filled text with its line breaks as blanks, and for a fault of the check its place in
// parentheses. Errors without a number begin with "Fehler:". Exit status: 0 success, 1 a data
// set failed, 2 usage or file errors.

#include "document/Messages.h"

#include <QString>

class QByteArray;

namespace qdtool {

enum ExitCode { kExitOk = 0, kExitDataFault = 1, kExitUsage = 2 };

constexpr int kMsgDateiformatUngueltig = 202;
constexpr int kMsgDateiendungUngueltig = 216;
constexpr int kMsgPruefungErfolgreich = 500;
constexpr int kMsgParameterUnbekannt = 1206;

// The tool's own texts in the string table.
constexpr int kMsgHelp = 9550;
constexpr int kMsgUsageLine = 9551;
constexpr int kMsgFormMissing = 9552;
constexpr int kMsgFormUnknown = 9553;
constexpr int kMsgFormatMissing = 9554;
constexpr int kMsgFormatUnknown = 9555;
constexpr int kMsgKeyDataMissing = 9556;
constexpr int kMsgOptionUnknown = 9557;
constexpr int kMsgCommandMissing = 9558;
constexpr int kMsgOptionAfterCommand = 9559;
constexpr int kMsgQuestionMarksOnlyExport = 9560;
constexpr int kMsgReportOptionsOnlyReport = 9561;
constexpr int kMsgCheckOptionsOnlyCheck = 9562;
constexpr int kMsgCheckNeedsFiles = 9563;
constexpr int kMsgAcceptUnknownOnlyCheckExport = 9564;
constexpr int kMsgImportNeedsFiles = 9565;
constexpr int kMsgExportNeedsFiles = 9566;
constexpr int kMsgReportNeedsFiles = 9567;
constexpr int kMsgCommandUnknown = 9568;
constexpr int kMsgTargetIsExchangeFile = 9569;
constexpr int kMsgTargetIsDataSet = 9570;
constexpr int kMsgErrorLine = 9571;
constexpr int kMsgNotChecked = 9572;
constexpr int kMsgFaultCount = 9573;
constexpr int kMsgOneUnknownAccepted = 9574;
constexpr int kMsgUnknownAccepted = 9575;
constexpr int kMsgAccepted = 9576;
constexpr int kMsgWrittenAsQuestionMark = 9577;
constexpr int kMsgPdfNotMade = 9578;
constexpr int kMsgModuleNotLoaded = 9579;
constexpr int kMsgKeyDataInternalMissing = 9580;
constexpr int kMsgOutOfMemory = 9581;
constexpr int kMsgUnexpectedError = 9582;
constexpr int kMsgUnexpectedErrorBare = 9583;

// The messages that mean a file could not be read as a data set (rather than a data set that
// fails the check).
bool IsFileMessage(int nMessage);

void PrintOut(const QString &line);
void PrintErr(const QString &line);

// A message text on one line: every line break becomes a blank.
QString OneLine(QString text);
// "<number>: <text>" and, when given, " (<place>)".
QString MessageLine(int nMessage, const QString &text, const QString &place = QString());
// "Fehler: <text>" for an error without a number.
QString ErrorLine(const QString &text);

// Prints an outcome that has something to say. Returns the exit code it stands for.
int Report(const Outcome &o, const QString &place = QString(), int nFaultCode = kExitDataFault);
// Prints a usage error and the short usage on stderr. Returns kExitUsage.
int UsageError(const QString &why);

bool SameFile(const QString &a, const QString &b);

// Writes the bytes to the file as a whole: it appears complete or not at all.
Outcome WriteWholeFile(const QString &path, const QByteArray &bytes);

} // namespace qdtool
