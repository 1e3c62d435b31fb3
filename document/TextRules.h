#pragma once
// Small text rules shared by the readers of fields, codes and catalogues. The fields are
// 8-bit texts, so "white space" and "digit" mean what the C locale means by them.

#include <QString>

#include <climits>

namespace TextRules {

// Blank, tab, line feed, vertical tab, form feed, carriage return.
inline bool IsCSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r';
}

// 0 to 9 only (no other scripts' digits).
inline bool IsDecimalDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// C-locale white space removed at both ends.
inline QString Trim(const QString &text)
{
    int begin = 0;
    int end = int(text.size());
    while (begin < end && IsCSpace(text.at(begin)))
        ++begin;
    while (end > begin && IsCSpace(text.at(end - 1)))
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

// C-locale white space removed at the end.
inline QString TrimRight(const QString &text)
{
    int end = int(text.size());
    while (end > 0 && IsCSpace(text.at(end - 1)))
        --end;
    return end == text.size() ? text : text.left(end);
}

// Reads one integer like sscanf's "%d" starting at `pos`: white space, an optional sign, at
// least one decimal digit. On success `pos` stands behind the last digit. Values beyond the
// int range saturate at INT_MIN/INT_MAX, so that an overlong number can never wrap around into
// a valid one.
inline bool ReadInteger(const QString &text, int &pos, int &value)
{
    int i = pos;
    const int n = int(text.size());
    while (i < n && IsCSpace(text.at(i)))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i >= n || !IsDecimalDigit(text.at(i)))
        return false;
    long long magnitude = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < n && IsDecimalDigit(text.at(i)); ++i) {
        magnitude = magnitude * 10 + (text.at(i).unicode() - u'0');
        if (magnitude > limit)
            magnitude = limit; // saturate; keep consuming the digits
    }
    value = negative ? static_cast<int>(-magnitude) : static_cast<int>(magnitude);
    pos = i;
    return true;
}

// A number read as atoi reads it: like ReadInteger from the start, and 0 when there are no
// digits.
inline int ReadDecimal(const QString &text)
{
    int pos = 0;
    int value = 0;
    return ReadInteger(text, pos, value) ? value : 0;
}

// The first `n` characters, without leaving half of a surrogate pair at the end.
inline QString CutTo(const QString &text, int n)
{
    if (text.size() <= n)
        return text;
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

// Whether XML 1.0 can hold the UTF-16 code unit: TAB, LF, CR, U+0020 to U+D7FF, the surrogates
// (pairs stand for U+10000 and above), U+E000 to U+FFFD. Not the other controls below U+0020,
// nor U+FFFE and U+FFFF.
inline bool IsXmlCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20)
        return u == u'\t' || u == u'\n' || u == u'\r';
    return u != 0xFFFE && u != 0xFFFF;
}

// The text with every character that XML 1.0 cannot hold turned into a blank, and a half of a
// surrogate pair without its other half likewise (it cannot be written either). Texts from the
// clipboard and from every text field go through this before they enter the data document.
inline QString XmlSafe(const QString &text)
{
    const int n = int(text.size());
    int i = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (!IsXmlCharacter(c) || c.isSurrogate())
            break;
    }
    if (i == n)
        return text;
    QString out = text;
    for (; i < n; ++i) {
        const QChar c = out.at(i);
        if (!IsXmlCharacter(c)) {
            out[i] = QLatin1Char(' ');
        } else if (c.isHighSurrogate()) {
            if (i + 1 < n && out.at(i + 1).isLowSurrogate())
                ++i;
            else
                out[i] = QLatin1Char(' ');
        } else if (c.isLowSurrogate()) {
            out[i] = QLatin1Char(' ');
        }
    }
    return out;
}

} // namespace TextRules
