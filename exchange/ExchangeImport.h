#pragma once
// The import command without its widgets: new data set, reader, load, AppInfo and
// AppVersion, "Meßnetz" -> "Messnetz", identifiers, code normalisation. The main form shows the
// file dialog, clears its file name, runs one of these, reports the outcome and shows the data
// set; the batch tool runs them directly.

#include "document/Messages.h"
#include "document/xml/Xml.h"

#include <QByteArray>
#include <QString>

namespace ExchangeImport {

// Imports an exchange text into `doc`. The document first becomes a new empty data set
//. An empty text (or one that starts with NUL) stops there with success and no
// message. A fault of the reader gives its message (9000-9050); a built text that does not load
// as a document with the root Datenaustausch gives 202; an error of the XML services gives
// Outcome::error. On every failure the document holds the new empty data set again.
Outcome ImportExchangeText(xml::Document &doc, const QString &text);
// The same for the file's bytes (ISO-8859-1, ending at the first NUL byte).
Outcome ImportExchangeBytes(xml::Document &doc, const QByteArray &bytes);
// Reads the whole file and imports it. A file that cannot be opened or read gives
// Outcome::error with the file-error text (the platform's file-error message); the document
// then holds the new empty data set, as the command goes on with an empty text.
Outcome ImportExchangeFile(xml::Document &doc, const QString &path);

} // namespace ExchangeImport
