#pragma once
// The code page of the ASCII exchange files: ISO 8859-1 in its Windows-1252 form. The bytes
// 0x80-0x9F carry the typographic characters of Windows-1252 (€ „ “ ” ‘ ’ – — …); the five
// bytes that Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the
// control characters of the same number, as Windows reads them, so that every byte comes back
// unchanged when a file is read and written again.

#include <QByteArray>
#include <QString>

namespace CodePage {

// The character that the byte stands for.
QChar FromWindows1252(unsigned char byte);
QString FromWindows1252(const QByteArray &bytes);

// Whether Windows-1252 has a byte for the character (a surrogate never has one).
bool HasWindows1252Byte(QChar c);

// The text as Windows-1252 bytes. A character without a byte is written as "?" (a surrogate
// pair as one "?"); `nUnmappable` receives how many there were.
QByteArray ToWindows1252(const QString &text, int *nUnmappable = nullptr);

// The same for a text given as UTF-8 bytes, without making a QString of it. Bytes that are not
// UTF-8 are written as "?" and counted, one for each byte.
QByteArray Utf8ToWindows1252(const QByteArray &utf8, int *nUnmappable = nullptr);

// The first character of the text that Windows-1252 cannot hold, as its code point; 0 when all
// can be held.
char32_t FirstUnmappable(const QString &text);

} // namespace CodePage
