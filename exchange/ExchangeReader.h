#pragma once
// The reader of the ASCII exchange format: turns the text of an exchange file into
// the XML text of a Datenaustausch document, or reports the first fault (messages 9000-9050).
// Pure string work: no document, no widgets, no messages shown.

#include "document/Messages.h"

#include <QByteArray>
#include <QString>

namespace ExchangeReader {

// The placeholder that stands for an apostrophe while the reader works (DEL, character 127).
constexpr char16_t kApostrophePlaceholder = 0x7F;

// The text of an exchange file's bytes: ISO-8859-1, ending at the first NUL byte.
QString TextFromBytes(const QByteArray &bytes);

// Escaping of one value, in this order: "&" -> "&amp;", "<" -> "&lt;", ">" -> "&gt;",
// the apostrophe placeholder (DEL) -> "&#39;". Other characters are left as they are.
QString Escape(const QString &value);

// Step 1 of the reader: CR LF and CR become LF, every apostrophe becomes the placeholder,
// and runs of line breaks are folded into one (no empty line is left).
QString FoldText(const QString &text);

// Runs the reader on the whole text of a file. On success returns Outcome::success() and
// `xmlText` holds the document's XML text with CR LF line breaks. On failure returns the
// first fault as Outcome::message(number, arguments); `xmlText` is then empty.
//
// A header block with more than the 14 lines of the header table is rejected with 9010
// ("Formatfehler im Block <KOPF>"), as is a "Laborname:" line that does not directly follow
// the "Labor - ID:" line.
Outcome Read(const QString &text, QString &xmlText);
// The same for the file's bytes (TextFromBytes first).
Outcome ReadBytes(const QByteArray &bytes, QString &xmlText);

} // namespace ExchangeReader
