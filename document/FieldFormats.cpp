// Field formats: dates, times, Kennzahlen, parameter numbers, measured values.
//
// The reading rules follow the C library functions that the formats were defined with:
// integers are read like sscanf's "%d" (white space skipped before the integer, an optional
// sign, decimal digits), literal separators must follow the digits directly, and reading stops
// at the first mismatch. "White space" and "decimal digit" mean the characters of the C locale
// (blank, \t, \n, \v, \f, \r and 0-9), never other Unicode spaces or digits.

#include "document/FieldFormats.h"
#include "document/TextRules.h"

#include "document/Messages.h"

#include <climits>
#include <utility>

using namespace TextRules;

namespace {

// Message numbers of the reasons that ValidateKennzahl gives.
constexpr int kMsgObjektart = 1010;
constexpr int kMsgTK25 = 1011;
constexpr int kMsgLfdNummer = 1012;
constexpr int kMsgKennzahlFormat = 1013;

// Reads up to `count` integers separated by `separator` (each separator directly after the
// digits before it). Integers not read stay 0. Returns how many were read.
int ReadSeparatedIntegers(const QString &text, QChar separator, int *values, int count)
{
    for (int k = 0; k < count; ++k)
        values[k] = 0;
    int pos = 0;
    int read = 0;
    for (int k = 0; k < count; ++k) {
        if (k > 0) {
            if (pos >= text.size() || text.at(pos) != separator)
                break;
            ++pos;
        }
        if (!ReadInteger(text, pos, values[k]))
            break;
        ++read;
    }
    return read;
}

struct DateParts
{
    int day = 0;
    int month = 0;
    int year = 0;
};

DateParts ReadDate(const QString &text)
{
    int v[3];
    ReadSeparatedIntegers(text, u'.', v, 3);
    return {v[0], v[1], v[2]};
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int month, int year)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return IsLeapYear(year) ? 29 : 28;
    default:
        return 31;
    }
}

QString Pad(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Takes the slashes out of a Kennzahl into `digits` and checks it. On failure `reasonId` is the
// number of the message that says why (1013, 1010, 1011, 1012), on success 0.
bool KennzahlDigits(const QString &text, QString &digits, int &reasonId)
{
    digits = text;
    digits.remove(QLatin1Char('/'));
    if (digits.size() != 13) {
        reasonId = kMsgKennzahlFormat;
        return false;
    }
    for (QChar c : std::as_const(digits)) {
        if (!IsDecimalDigit(c)) {
            reasonId = kMsgKennzahlFormat;
            return false;
        }
    }
    const int objektart = digits.mid(0, 4).toInt();
    const int tk25 = digits.mid(4, 4).toInt();
    const int lfdNummer = digits.mid(8, 5).toInt();
    if (objektart < 1000 || objektart > 9999) {
        reasonId = kMsgObjektart;
        return false;
    }
    if (tk25 < 100 || tk25 > 9930) {
        reasonId = kMsgTK25;
        return false;
    }
    if (lfdNummer < 1 || lfdNummer > 99999) {
        reasonId = kMsgLfdNummer;
        return false;
    }
    reasonId = 0;
    return true;
}

} // namespace

bool ValidateDate(QString &text, bool bSortable)
{
    const DateParts d = ReadDate(text);
    if (d.month < 1 || d.month > 12)
        return false;
    if (d.year < 1000 || d.year > 9999)
        return false;
    if (d.day < 1 || d.day > DaysInMonth(d.month, d.year))
        return false;
    if (bSortable)
        text = QString::number(d.year) + QLatin1Char('.') + Pad(d.month, 2) + QLatin1Char('.') + Pad(d.day, 2);
    else
        text = Pad(d.day, 2) + QLatin1Char('.') + Pad(d.month, 2) + QLatin1Char('.') + QString::number(d.year);
    return true;
}

int CompareDates(const QString &a, const QString &b)
{
    const DateParts da = ReadDate(a);
    const DateParts db = ReadDate(b);
    // 64 bits: the parts are not validated and may be anywhere in the int range.
    const long long ka = static_cast<long long>(da.year) * 10000 + static_cast<long long>(da.month) * 100 + da.day;
    const long long kb = static_cast<long long>(db.year) * 10000 + static_cast<long long>(db.month) * 100 + db.day;
    return ka > kb ? 1 : (ka < kb ? -1 : 0);
}

bool ValidateTime(QString &text)
{
    text = Trim(text);
    if (text.isEmpty())
        return true;
    int v[2];
    if (ReadSeparatedIntegers(text, u':', v, 2) != 2)
        return false;
    const int hour = v[0];
    const int minute = v[1];
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return false;
    text = Pad(hour, 2) + QLatin1Char(':') + Pad(minute, 2);
    return true;
}

bool ValidateKennzahl(const QString &text, QString *reason)
{
    QString digits;
    int reasonId = 0;
    const bool valid = KennzahlDigits(text, digits, reasonId);
    if (reason)
        *reason = valid ? QString() : LoadString(reasonId);
    return valid;
}

bool FormatKennzahl(QString &text)
{
    QString digits;
    int reasonId = 0;
    if (!KennzahlDigits(text, digits, reasonId))
        return false;
    text = digits.mid(0, 4) + QLatin1Char('/') + digits.mid(4, 4) + QLatin1Char('/') + digits.mid(8);
    return true;
}

bool NormalizeParameterNumber(QString &text)
{
    text = Trim(text);
    if (text.isEmpty())
        return true;
    for (QChar c : std::as_const(text)) {
        if (!IsDecimalDigit(c))
            return false;
    }
    // The decimal value of the digits, worked out on the text itself: leading zeros dropped,
    // then padded to at least four digits. No integer conversion is involved, so a number of
    // any length keeps exactly its value (never wraps around into a different number).
    int first = 0;
    while (first < text.size() - 1 && text.at(first) == u'0')
        ++first;
    QString value = text.mid(first);
    if (value.size() < 4)
        value = QString(4 - value.size(), QLatin1Char('0')) + value;
    text = value;
    return true;
}

void ToDecimalComma(QString &text)
{
    text.replace(QLatin1Char('.'), QLatin1Char(','));
}

bool ValidateMesswert(const QString &text)
{
    if (text.size() > 10)
        return false;
    bool comma = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (IsDecimalDigit(c))
            continue;
        if (c == u'-' && i == 0)
            continue;
        if (c == u',' && i > 0 && !comma) {
            comma = true;
            continue;
        }
        return false;
    }
    return true;
}
