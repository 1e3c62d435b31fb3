#include "exchange/CodePage.h"

namespace CodePage {

namespace {

// 0x80-0x9F of Windows-1252; the unassigned bytes map to the C1 control of the same number.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// The byte for a character, or -1.
int ByteFor(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

} // namespace

QChar FromWindows1252(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHigh[byte - 0x80]);
    return QChar(char16_t(byte));
}

QString FromWindows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char b : bytes)
        *out++ = FromWindows1252(static_cast<unsigned char>(b));
    return text;
}

bool HasWindows1252Byte(QChar c)
{
    return ByteFor(c.unicode()) >= 0;
}

QByteArray ToWindows1252(const QString &text, int *nUnmappable)
{
    // At most one byte per UTF-16 unit (a surrogate pair gives one "?"): written in place, the
    // unused end cut off.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *p = out.data();
    int nLost = 0;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const int b = ByteFor(c.unicode());
        if (b >= 0) {
            *p++ = char(b);
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
            ++i;
        *p++ = '?';
        ++nLost;
    }
    out.truncate(p - out.constData());
    if (nUnmappable)
        *nUnmappable = nLost;
    return out;
}

char32_t FirstUnmappable(const QString &text)
{
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (ByteFor(c.unicode()) >= 0)
            continue;
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
            return QChar::surrogateToUcs4(c, text.at(i + 1));
        return c.unicode();
    }
    return 0;
}

} // namespace CodePage
