// Cutting an HTML page into parts at its forced page breaks, as the view does to make the PDF
// of a long report in parts, on any body: the input (after its first byte) is the body's
// content, the first byte the least size of a part. The page and its beginning are what they
// are without the parts; each part is the page with a run of its blocks, and the parts hold
// every block once, in order.
#include "FuzzSupport.h"

#include "document/xml/Xml.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

namespace {

// An HTML page whose body holds the input's content as it is.
const char kPageSheet[] = R"X(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/">
    <html><head><title>Seite</title></head><body class="b"><xsl:copy-of select="/d/node()"/></body></html>
  </xsl:template>
</xsl:stylesheet>)X";

const xml::Stylesheet &PageSheet()
{
    static xml::Stylesheet sheet;
    static const bool bLoaded = [] {
        sheet.load(kPageSheet);
        return true;
    }();
    (void)bLoaded;
    return sheet;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int nMinNodes = data[0] % 32;
    xml::Document input;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (!input.loadBytes("<d>" + body + "</d>"))
        return 0;
    const xml::Stylesheet &sheet = PageSheet();
    QString page;
    xml::Stylesheet::Parts parts;
    parts.nMinNodes = nMinNodes;
    xml::Stylesheet::Excerpt excerpt;
    excerpt.nMinNodes = nMinNodes;
    try {
        page = sheet.transform(input, {}, &excerpt, &parts);
    } catch (const xml::Error &) {
        return 0;
    }
    fuzz::Require(page == sheet.transform(input, {}), "the page is the same with parts");
    xml::Stylesheet::Excerpt alone;
    alone.nMinNodes = nMinNodes;
    sheet.transform(input, {}, &alone);
    fuzz::Require(alone.text == excerpt.text && alone.bWhole == excerpt.bWhole, "the excerpt is the same with parts");
    fuzz::Require(parts.texts.size() != 1, "a page is cut into two parts or more, or not at all");
    if (parts.texts.isEmpty())
        return 0;
    const QString open = QStringLiteral("<body class=\"b\">");
    const QString close = QStringLiteral("</body>");
    const qsizetype bodyBegin = page.indexOf(open) + open.size();
    const qsizetype bodyEnd = page.lastIndexOf(close);
    fuzz::Require(bodyBegin >= open.size() && bodyEnd >= bodyBegin, "the page has a body");
    // The serialiser sets line ends between blocks and around them that a part's ends do not
    // have: the blocks are compared without blanks.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString bodies;
    for (const QString &part : std::as_const(parts.texts)) {
        const qsizetype begin = part.indexOf(open) + open.size();
        const qsizetype end = part.lastIndexOf(close);
        fuzz::Require(begin >= open.size() && end >= begin, "a part has a body");
        fuzz::Require(part.left(begin) == page.left(bodyBegin), "a part begins as the page");
        fuzz::Require(part.mid(end) == page.mid(bodyEnd), "a part ends as the page");
        fuzz::Require(end > begin, "a part has blocks");
        bodies += part.mid(begin, end - begin).remove(blanks);
    }
    fuzz::Require(bodies
                      == page.mid(bodyBegin, bodyEnd - bodyBegin).remove(blanks),
                  "the parts hold the page's blocks");
    return 0;
}
