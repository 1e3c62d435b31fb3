#pragma once
// The two process-wide documents: the data document holding the current data set and the
// reference data, plus the element identifier counter.

#include "document/Messages.h"
#include "document/xml/Xml.h"

class CReferenceData;

// The current data set (root Datenaustausch).
xml::Document &DataDocument();
// The merged reference data with its lookups.
CReferenceData &ReferenceData();

// Next element identifier to hand out; starts at 1 when the main form is constructed.
extern unsigned int g_nNextElementID;
// Hands out the next identifier as decimal text.
QString NextElementID();

// Reads a data set or the key-data file into `doc`, the one step both share:
// - no file can be read at the path: message 224 with the path, "\n\n" and the system's reason
//   of the failing call ("No such file or directory", "Not a directory", "Permission denied");
// - the bytes are no well-formed XML: message 224 with the path;
// - the document type declaration declares entities: message 224 with the path, "\n\n" and
//   that reason. Such a file is refused before any value is read (entities would be expanded at
//   every read and in every transform; neither kind of file ever carries them);
// - the document type declaration declares attributes: message 224 with the path, "\n\n" and
//   that reason (a default or #FIXED value would be read, checked, exported and reported as if
//   the file held it, and a declared type would change the blanks of values).
// On failure the document is empty.
Outcome ReadXmlFile(xml::Document &doc, const QString &path);
