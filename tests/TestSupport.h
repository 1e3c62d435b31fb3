#pragma once
// Small helpers shared by the test suites: fixture paths, temporary files and reading PDF
// files with poppler's tools.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

inline QString testDataPath(const QString &name)
{
    return QStringLiteral(TIVOR_TEST_DATA_DIR) + QLatin1Char('/') + name;
}

inline QString keyDataPath()
{
    return QStringLiteral(TIVOR_KEYDATA_FILE);
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// What a poppler tool (pdfinfo, pdftotext) prints for `args`; "" when it fails.
inline QString PopplerOutput(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForStarted(-1) || !p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The number of pages of a PDF file (pdfinfo), -1 when it cannot be read.
inline int PdfPageCount(const QString &pdfPath)
{
    const QRegularExpression re(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(PopplerOutput(QStringLiteral("pdfinfo"), {pdfPath}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of a PDF file (pdftotext), or of one page of it (counted from 1); with `keepLayout`
// the lines as they stand on the page.
inline QString PdfText(const QString &pdfPath, int page = 0, bool keepLayout = false)
{
    QStringList args;
    if (keepLayout)
        args << QStringLiteral("-layout");
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdfPath << QStringLiteral("-");
    return PopplerOutput(QStringLiteral("pdftotext"), args);
}
