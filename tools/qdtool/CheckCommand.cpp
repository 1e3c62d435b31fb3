// qdtool check: every file is read as "Open" reads it (or an exchange file as "Import" does) and
// checked as the main form's check (F9) does, or with the full check that lists every fault.
#include "tools/qdtool/Commands.h"

#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/PlausibilityCheck.h"
#include "document/ReferenceData.h"
#include "exchange/ExchangeImport.h"
#include "exchange/ExchangeReader.h"
#include "tools/qdtool/Output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace qdtool {

namespace {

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
        return ErrorLine(line.sText);
    QString place = DescribeCheckPlace(line.place);
    if (line.bAccepted)
        place += LoadString(kMsgAccepted);
    return MessageLine(line.nMessage, line.sText, place);
}

void PrintLines(const FileCheck &fc)
{
    for (const CheckLine &line : fc.lines)
        PrintOut(PrintedLine(line));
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
        return FormatMessage(kMsgNotChecked, {file});
    QString line = FormatMessage(kMsgFaultCount, {file, QString::number(fc.nFaults)});
    int nAccepted = 0;
    for (const CheckLine &l : fc.lines)
        nAccepted += l.bAccepted ? 1 : 0;
    if (nAccepted == 1)
        line += LoadString(kMsgOneUnknownAccepted);
    else if (nAccepted > 1)
        line += FormatMessage(kMsgUnknownAccepted, {QString::number(nAccepted)});
    return line;
}

} // namespace

int OpenAndCheck(const QString &path, const Options &opt)
{
    FileCheck fc = ReadForCheck(path, false);
    if (fc.bChecked)
        CheckDataSet(fc, opt, false);
    PrintLines(fc);
    return fc.nExit;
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

} // namespace qdtool
