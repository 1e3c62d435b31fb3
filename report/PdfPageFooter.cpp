#include "report/PdfPageFooter.h"

#include "document/FileWriter.h"
#include "document/Messages.h"

#include <QDir>
#include <QFile>

// qpdf 11 without its transition warnings about the old smart pointer.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <string>

namespace PdfPageFooter {

namespace {

constexpr double kFontSize = 8.0;
// The name of the footer's font in a page's resources; another is chosen when a page uses it.
const std::string kFontName = "/TivorFooter";

// Advance widths of Helvetica (1/1000 of the font size) for the characters 32..126 of
// WinAnsiEncoding, from the font's published metrics; they place the page number flush right.
constexpr short kHelveticaWidths[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, // ' '../
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, // 0..?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, // @..O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556, // P.._
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, // `..o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};     // p..~

bool Fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

// The text in WinAnsiEncoding (Latin-1 for the letters a German text uses).
QByteArray Encoded(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(c.unicode() <= 0xFF ? char(c.unicode()) : '?');
    return bytes;
}

double TextWidth(const QByteArray &encoded, double size)
{
    double units = 0;
    for (const char ch : encoded) {
        const unsigned char c = static_cast<unsigned char>(ch);
        units += (c >= 32 && c <= 126) ? kHelveticaWidths[c - 32] : 556;
    }
    return units * size / 1000.0;
}

// A PDF string literal: brackets and backslashes escaped, bytes beyond ASCII as octal codes.
std::string Literal(const QByteArray &encoded)
{
    std::string s = "(";
    for (const char ch : encoded) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '(' || c == ')' || c == '\\') {
            s += '\\';
            s += char(c);
        } else if (c < 32 || c > 126) {
            s += QStringLiteral("\\%1").arg(int(c), 3, 8, QLatin1Char('0')).toStdString();
        } else {
            s += char(c);
        }
    }
    return s + ")";
}

std::string Number(double value)
{
    return QString::number(value, 'f', 2).toStdString();
}

std::string TextAt(const std::string &font, double x, double y, const QByteArray &encoded)
{
    return "BT " + font + " " + Number(kFontSize) + " Tf 1 0 0 1 " + Number(x) + " " + Number(y) + " Tm "
        + Literal(encoded) + " Tj ET\n";
}

// The name under which `font` is found in the page's font resources, added there if needed.
// The page gets resource dictionaries of its own, so pages sharing theirs are not changed
// twice.
std::string AddFont(QPDFPageObjectHelper &page, QPDFObjectHandle font)
{
    QPDFObjectHandle pageObject = page.getObjectHandle();
    QPDFObjectHandle resources = page.getAttribute("/Resources", true);
    resources = resources.isDictionary() ? resources.shallowCopy() : QPDFObjectHandle::newDictionary();
    pageObject.replaceKey("/Resources", resources);
    QPDFObjectHandle fonts = resources.getKey("/Font");
    fonts = fonts.isDictionary() ? fonts.shallowCopy() : QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    std::string name = kFontName;
    for (int n = 1; fonts.hasKey(name); ++n)
        name = kFontName + std::to_string(n);
    fonts.replaceKey(name, font);
    return name;
}

} // namespace

QString DateText(const QDate &printDate)
{
    return FormatMessage(9452, {printDate.toString(QStringLiteral("dd.MM.yyyy"))});
}

QString PageText(int nPage, int nPages, Count count)
{
    if (count == Count::Unknown)
        return FormatMessage(9451, {QString::number(nPage)});
    return FormatMessage(9450, {QString::number(nPage), QString::number(nPages)});
}

bool StampBytes(const QByteArray &bytes, const QString &pdfPath, const QMarginsF &marginsPt,
                const QDate &printDate, Count count, QByteArray *pStamped, QString *why)
{
    return JoinAndStamp({bytes}, pdfPath, marginsPt, printDate, count, pStamped, why);
}

bool JoinAndStamp(const QList<QByteArray> &parts, const QString &pdfPath, const QMarginsF &marginsPt,
                  const QDate &printDate, Count count, QByteArray *pStamped, QString *why, const QList<int> &leftOut)
{
    QByteArray &stamped = *pStamped;
    if (parts.isEmpty())
        return Fail(why, FormatMessage(9800, {QDir::toNativeSeparators(pdfPath)}));
    try {
        // The first part is the document; the pages of the others are copied into it. Their
        // documents (and the bytes they are read from) live until it is written.
        const std::string name = pdfPath.toLocal8Bit().toStdString();
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile(name.c_str(), parts.first().constData(), size_t(parts.first().size()));
        QPDFPageDocumentHelper document(pdf);
        const auto leadingLeftOut = [&leftOut](qsizetype part) { return part < leftOut.size() ? leftOut.at(part) : 0; };
        {
            const std::vector<QPDFPageObjectHelper> first = document.getAllPages();
            for (int n = 0; n < leadingLeftOut(0) && size_t(n) < first.size(); ++n)
                document.removePage(first[size_t(n)]);
        }
        std::vector<std::unique_ptr<QPDF>> others;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            auto other = std::make_unique<QPDF>();
            other->setSuppressWarnings(true);
            other->processMemoryFile(name.c_str(), parts.at(i).constData(), size_t(parts.at(i).size()));
            int n = 0;
            for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(*other).getAllPages())
                if (n++ >= leadingLeftOut(i))
                    document.addPage(page, false);
            others.push_back(std::move(other));
        }
        std::vector<QPDFPageObjectHelper> pages = document.getAllPages();
        const QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
        const QByteArray date = Encoded(DateText(printDate));
        const int nPages = int(pages.size());
        for (int i = 0; i < nPages; ++i) {
            QPDFPageObjectHelper &page = pages[size_t(i)];
            const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
            const std::string fontName = AddFont(page, font);
            const QByteArray number = Encoded(PageText(i + 1, nPages, count));
            // The middle of the bottom margin, less half the height of the digits.
            const double y = box.lly + marginsPt.bottom() / 2.0 - kFontSize * 0.35;
            const double left = box.llx + marginsPt.left();
            const double right = box.urx - marginsPt.right() - TextWidth(number, kFontSize);
            // The page's own content runs in a saved graphics state, so whatever it leaves set
            // (a transformation, a colour, a clip) does not reach the footer.
            page.addPageContents(QPDFObjectHandle::newStream(&pdf, "q\n"), true);
            page.addPageContents(QPDFObjectHandle::newStream(&pdf, "\nQ\nq 0 g\n" + TextAt(fontName, left, y, date)
                                                                       + TextAt(fontName, right, y, number) + "Q\n"),
                                 false);
        }
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.write();
        const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        stamped = QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception &e) {
        return Fail(why, FormatMessage(9667, {QDir::toNativeSeparators(pdfPath), QString::fromLocal8Bit(e.what())}));
    }
    return true;
}

int PageCount(const QByteArray &bytes)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("part", bytes.constData(), size_t(bytes.size()));
        return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
    } catch (const std::exception &) {
        return -1;
    }
}

bool Stamp(const QString &pdfPath, const QMarginsF &marginsPt, const QDate &printDate, Count count, QString *why)
{
    QFile source(pdfPath);
    if (!source.open(QIODevice::ReadOnly))
        return Fail(why, FormatMessage(9668, {QDir::toNativeSeparators(pdfPath), source.errorString()}));
    const QByteArray bytes = source.readAll();
    source.close();

    QByteArray stamped;
    if (!StampBytes(bytes, pdfPath, marginsPt, printDate, count, &stamped, why))
        return false;
    const FileWriter::Result written = FileWriter::WriteWholeFile(pdfPath, stamped);
    if (!written.ok())
        return Fail(why, FormatMessage(9618, {QDir::toNativeSeparators(pdfPath), written.sReason}));
    return true;
}

} // namespace PdfPageFooter
