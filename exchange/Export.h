#pragma once
// The export of a data set to the ASCII exchange format, without widgets: the exchange text made
// by the export style sheet (resource ":/export.xsl"), the file written from it, and the file
// type that the kind of the monitored object selects for the save dialog. The main form runs the
// plausibility check, shows the save dialog and reports the outcome; the batch tool calls these
// directly.

#include "document/Messages.h"
#include "document/xml/Xml.h"

#include <QByteArray>
#include <QString>

class CReferenceData;

namespace Export {

// Path of the export style sheet among the program's resources.
QString StylesheetPath();

// The object kind in its two spellings: the data set stores "Messnetz", the exchange file
// carries "Meßnetz".
QString ObjectKindInDocument();
QString ObjectKindInFile();

// Swaps the spelling of the measurement network in the header's Art_des_ueberwachten_Objekts
// for the time of an export: on construction every "Messnetz" there becomes "Meßnetz", and on
// destruction every "Meßnetz" there becomes "Messnetz" again, however the export ends (also by
// an exception). Works on the first Kopf element of the root; a document without one is left
// alone.
class ObjectKindSpelling
{
public:
    explicit ObjectKindSpelling(xml::Document &doc);
    ~ObjectKindSpelling();
    ObjectKindSpelling(const ObjectKindSpelling &) = delete;
    ObjectKindSpelling &operator=(const ObjectKindSpelling &) = delete;

private:
    xml::Element m_Kopf;
};

// Runs the export style sheet over the data set and gives the exchange text as ISO-8859-1
// bytes in `out`, line ends exactly as the style sheet writes them. `initDaten` is the root
// element of the reference data (handed to the style sheet as p_InitDaten; a null element gives
// an empty laboratory name). During the transform the document carries "Meßnetz" (see
// ObjectKindSpelling); afterwards it carries "Messnetz" again. Values are written as the
// document holds them, with two exceptions: a TAB, LF or CR inside a value is written as a blank
// (they separate the fields and lines of the format, and a value must not start a field or line
// of its own; the data set itself keeps them), and a character that ISO-8859-1 cannot hold is
// written as "?".
// Failure (the style sheet cannot be loaded, the transform fails) gives Outcome::error with the
// description of the XML services; `out` is then empty.
Outcome ExportExchangeText(xml::Document &doc, const xml::Element &initDaten, QByteArray &out);
// The same with the process-wide reference data.
Outcome ExportExchangeText(xml::Document &doc, QByteArray &out);
// The same with a style sheet compiled by the caller (ExportExchangeText compiles the export
// style sheet and runs this).
Outcome TransformToExchangeText(xml::Document &doc, const xml::Stylesheet &sheet,
                                const xml::Element &initDaten, QByteArray &out);

// Makes the exchange text and writes it to `path`, replacing an existing file. The file is
// written through a temporary file and renamed into place, so that a failure leaves an existing
// file as it was. Failure gives Outcome::error with the description of the XML services or the
// file system's error text. The data set keeps "Messnetz" in every case.
Outcome WriteExportFile(xml::Document &doc, const QString &path, const xml::Element &initDaten);
// The same with the process-wide reference data.
Outcome WriteExportFile(xml::Document &doc, const QString &path);

// The kind of the monitored object that selects the file type: the Code of the selected ObjArt
// entry without trailing white space, "" when it begins with "#"; when that is empty, the first
// four characters of the text of the field "Kennzahl *" (as shown, slashes included).
QString ObjectKindForFileType(const QString &objArtCode, const QString &kennzahlText);

// The filter of the save dialog for that kind: "Text (*.ext)|*.ext||" of the FileExt entry that
// FileExtForObjectKind finds, or "" when there is none.
QString FileTypeForObjectKind(const CReferenceData &ref, const QString &objArtCode,
                              const QString &kennzahlText);
// The filter the export's save dialog offers: the single type for the object kind, or, when
// that is empty, the full file-type list of the exchange files.
QString ExportFileFilter(const CReferenceData &ref, const QString &objArtCode,
                         const QString &kennzahlText);

} // namespace Export
