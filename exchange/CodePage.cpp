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

namespace {

// The character that begins at p (at most `left` bytes to read), and how many bytes it takes;
// 0 bytes for bytes that are not UTF-8.
inline int DecodeUtf8(const unsigned char *p, qsizetype left, char32_t &c)
{
    const auto continuation = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    const unsigned char b = p[0];
    if (b < 0x80) {
        c = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF && left >= 2 && continuation(p[1])) {
        c = char32_t(b & 0x1F) << 6 | (p[1] & 0x3F);
        return 2;
    }
    if (b >= 0xE0 && b <= 0xEF && left >= 3 && continuation(p[1]) && continuation(p[2])) {
        c = char32_t(b & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        if (c < 0x800 || (c >= 0xD800 && c < 0xE000))
            return 0; // an overlong form or a surrogate
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4 && left >= 4 && continuation(p[1]) && continuation(p[2]) && continuation(p[3])) {
        c = char32_t(b & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
        if (c < 0x10000 || c > 0x10FFFF)
            return 0;
        return 4;
    }
    return 0;
}

} // namespace

QByteArray Utf8ToWindows1252(const QByteArray &utf8, int *nUnmappable)
{
    // Never more bytes than the UTF-8 text has: written in place, the unused end cut off.
    QByteArray out(utf8.size(), Qt::Uninitialized);
    char *o = out.data();
    int nLost = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.constData());
    const auto *end = p + utf8.size();
    while (p < end) {
        if (*p < 0x80) {
            *o++ = char(*p++);
            continue;
        }
        char32_t c = 0;
        const int n = DecodeUtf8(p, end - p, c);
        const int b = n > 0 && c < 0x10000 ? ByteFor(char16_t(c)) : -1;
        p += n > 0 ? n : 1;
        if (b < 0)
            ++nLost;
        *o++ = b < 0 ? '?' : char(b);
    }
    out.truncate(o - out.constData());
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
