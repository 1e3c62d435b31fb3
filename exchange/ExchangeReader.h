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

// Runs the reader on the whole text of a file. The text ends at its first NUL; when the text
// before it is no whole exchange file, the fault is 9202 with the NUL's line (counted from 1
// in the file, every CR LF, CR or LF ending a line). A control character other than TAB, LF
// and CR, or DEL (which stands for the apostrophe while the reader works), between the
// identification and the end marker gives 9201 with its line and its code ("0x7F"). A header
// line that does not begin with a label of the header table gives 9200 with the line. On success returns Outcome::success() and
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
