/*
 * Turns outcomes into printed lines and exit codes for the commands. Report is the centre: it
 * words a numbered or unnumbered fault as one line, prints it to stdout and hands an exit code
 * back to its caller. Usage errors go to stderr instead.
 */
#include "tools/qdtool/Output.h"

#include "document/FileWriter.h"

#include <QFileInfo>

#include <cstdio>

namespace qdtool {

bool IsFileMessage(int nMessage)
{
    return nMessage == 202 || nMessage == 215 || nMessage == 217 || nMessage == 218 || nMessage == 224;
}

void PrintOut(const QString &line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void PrintErr(const QString &line)
{
    // Flushed first so that earlier output stays ahead of this line when both streams share a
    // terminal.
    std::fflush(stdout);
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

QString OneLine(QString text)
{
    // The pair goes first: "a\r\nb" becomes "a b", not "a", two blanks and "b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString MessageLine(int nMessage, const QString &text, const QString &place)
{
    QString line = QString::number(nMessage) + QStringLiteral(": ") + OneLine(text);
    if (!place.isEmpty())
        line += QStringLiteral(" (") + place + QLatin1Char(')');
    return line;
}

QString ErrorLine(const QString &text)
{
    return FormatMessage(kMsgErrorLine, {OneLine(text)});
}

int Report(const Outcome &o, const QString &place, int nFaultCode)
{
    if (o.ok())
        return kExitOk;
    if (o.nMessage != 0) {
        PrintOut(MessageLine(o.nMessage, o.text(), place));
        // A file message overrides nFaultCode: 202 gives 2 even with the default of 1, so
        // RunImport prints its own 202 to return 1.
        return IsFileMessage(o.nMessage) ? int(kExitUsage) : nFaultCode;
    }
    if (!o.sError.isEmpty())
        PrintOut(ErrorLine(o.sError));
    return kExitUsage;
}

int UsageError(const QString &why)
{
    PrintErr(QStringLiteral("qdtool: ") + why);
    PrintErr(LoadString(kMsgUsageLine));
    return kExitUsage;
}

bool SameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    // Canonical paths see through symbolic links but are empty for missing files, which would make
    // two missing paths look equal.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

Outcome WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    const FileWriter::Result written = FileWriter::WriteWholeFile(path, bytes);
    if (!written.ok())
        return Outcome::error(FileWriter::DescribeFailure(path, written));
    return Outcome::success();
}

} // namespace qdtool
