#pragma once
// Operations on the data set as a whole: a new data set, reading a file, accepting what was
// read (root check, version rule, identifiers, code normalisation) and writing a file.

#include "document/Messages.h"
#include "document/xml/Xml.h"

namespace ExchangeDocument {

// Replaces the document's content by the skeleton of an empty data set:
// declaration, Datenaustausch (AppInfo, AppVersion, ID) and Kopf with its 13 empty attributes.
void NewDataSet(xml::Document &doc);
// Reads the file into the document with the step the key data share (ReadXmlFile): message
// 224, with "\n\n" and the system's reason when the file cannot be read or declares entities;
// the document is then empty.
Outcome ReadFile(xml::Document &doc, const QString &path);

// Turns every character that XML 1.0 cannot hold, in every attribute of the element, into a
// blank (TextRules::XmlSafe). The header transfer runs it over Kopf.
void BlankNonXmlCharacters(xml::Element &element);
// Root check (202), version rule (215), AppInfo/AppVersion, identifiers, code normalisation.
Outcome AcceptReadDocument(xml::Document &doc);
// Gives every element of the document a fresh ID from g_nNextElementID, in document order.
void HandOutIdentifiers(xml::Document &doc);
// Cuts "code: text" values of the code attributes to the bare code.
void NormalizeCodes(xml::Document &doc);
// HandOutIdentifiers and NormalizeCodes together, in one pass over the tree.
void IdentifyAndNormalize(xml::Document &doc);
// Writes the whole document to the path (atomically). Throws xml::Error on failure.
void WriteFile(const xml::Document &doc, const QString &path);

// The number at the start of a version text as strtod reads it in the C locale ("2.0.0" -> 2.0,
// "" -> 0, "1e400" -> infinity).
double VersionNumber(const QString &version);

// Opens a file as the Open command does: New, Read file, Accept. On failure the document
// holds the new empty data set again.
Outcome OpenDataSet(xml::Document &doc, const QString &path);

} // namespace ExchangeDocument
