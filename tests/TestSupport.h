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

// A word on a PDF page and its box (points, y downwards), as pdftotext -bbox finds it.
struct PdfWord
{
    QString sText;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// The words of one page of a PDF file (counted from 1), in the order of the page's text.
inline QList<PdfWord> PdfPageWords(const QString &pdfPath, int page)
{
    const QString html = PopplerOutput(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                        QStringLiteral("-l"), QString::number(page), pdfPath, QStringLiteral("-")});
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    for (auto it = wordRe.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch w = it.next();
        words.append({w.captured(5), w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                      w.captured(4).toDouble()});
    }
    return words;
}

// "" when the pages hold the same words in the same order and places (within `tolerance`
// points: layouts of the same content may differ in the engine's rounding), else the first
// difference.
inline QString PdfWordsDiffer(const QList<PdfWord> &a, const QList<PdfWord> &b, double tolerance)
{
    auto describe = [](const PdfWord &w) {
        return QStringLiteral("\"%1\" at %2,%3,%4,%5").arg(w.sText).arg(w.xMin).arg(w.yMin).arg(w.xMax).arg(w.yMax);
    };
    for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i) {
        const PdfWord &x = a.at(i);
        const PdfWord &y = b.at(i);
        if (x.sText != y.sText || qAbs(x.xMin - y.xMin) > tolerance || qAbs(x.yMin - y.yMin) > tolerance
            || qAbs(x.xMax - y.xMax) > tolerance || qAbs(x.yMax - y.yMax) > tolerance)
            return QStringLiteral("word %1: %2, %3").arg(i).arg(describe(x), describe(y));
    }
    if (a.size() != b.size())
        return QStringLiteral("%1 words, %2 words").arg(a.size()).arg(b.size());
    return QString();
}
