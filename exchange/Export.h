#pragma once
// The export of a data set to the ASCII exchange format, without widgets: the exchange text made
// by the export style sheet (resource ":/export.xsl"), the file written from it, and the file
// type that the kind of the monitored object selects for the save dialog. The main form runs the
// plausibility check, shows the save dialog and reports the outcome; the batch tool calls these
// directly.

#include "document/Messages.h"
#include "document/xml/Xml.h"

#include <QByteArray>
#include <QList>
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

// Runs the export style sheet over the data set and gives the exchange text as Windows-1252
// bytes in `out`, line ends exactly as the style sheet writes them. `initDaten` is the root
// element of the reference data (handed to the style sheet as p_InitDaten; a null element gives
// an empty laboratory name). During the transform the document carries "Meßnetz" (see
// ObjectKindSpelling); afterwards it carries "Messnetz" again. Values are written as the
// document holds them, with two exceptions: a TAB, LF or CR inside a value is written as a blank
// (they separate the fields and lines of the format, and a value must not start a field or line
// of its own; the data set itself keeps them), and a character that Windows-1252 cannot hold is
// written as "?" (WriteExportFile asks for that to be accepted first).
// Failure (the style sheet cannot be loaded, the transform fails) gives Outcome::error with the
// description of the XML services; `out` is then empty.
Outcome ExportExchangeText(xml::Document &doc, const xml::Element &initDaten, QByteArray &out);
// The same with the process-wide reference data.
Outcome ExportExchangeText(xml::Document &doc, QByteArray &out);
// The same with a style sheet compiled by the caller (ExportExchangeText compiles the export
// style sheet and runs this).
Outcome TransformToExchangeText(xml::Document &doc, const xml::Stylesheet &sheet,
                                const xml::Element &initDaten, QByteArray &out);

// What the export does with a character that Windows-1252 cannot hold (the exchange files'
// code page): refuse to write (the user is asked first, or the batch tool lists the places), or
// write "?" in its place because the user accepted that.
enum class Unmappable { Refuse, WriteQuestionMark };

// A value the export writes that holds a character Windows-1252 cannot hold: where it is (in
// words, as DescribeCheckPlace names places: "Kopf, Feld Betreff", "Probenahme 2, Spalte
// Bemerkung", "Probenahme 1, Messwert 3, Spalte Messwert", "Beurteilung, Zeile 4") and its
// first such character.
struct UnmappableCharacter
{
    QString sPlace;
    char32_t character = 0;
};

// Every such value, one per place, in the order of the exchange file.
QList<UnmappableCharacter> FindUnmappableCharacters(const xml::Document &doc, const xml::Element &initDaten);
// "„中“ (U+4E2D)", or the code alone for an invisible character.
QString CharacterText(char32_t c);
// "<place>: Das Zeichen „…“ (U+…) kann in der Austauschdatei (Windows-1252) nicht dargestellt werden."
QString DescribeUnmappable(const UnmappableCharacter &u);

// The question the export asks before writing when a value holds a character the exchange file
// cannot hold (message 9060 with the character and the first place; the form asks it with Nein
// as the default answer); "" when every character can be held.
QString UnmappableQuestion(const xml::Document &doc, const xml::Element &initDaten);

// The exchange file's bytes made ahead of writing them, as the Export command does: the text is
// made once, the question asked from it, the file written after the save dialog.
struct ExportText
{
    QByteArray bytes;    // Windows-1252, as WriteExportFile writes them
    int nUnmappable = 0; // characters written as "?"
};
// Makes the text (as ExportExchangeText) and counts the characters written as "?".
Outcome MakeExportText(xml::Document &doc, const xml::Element &initDaten, ExportText &made);
// The question, or the places, for a text made: the data set is searched only when the text
// holds a character written as "?" (the search reads every value again).
QString UnmappableQuestion(const xml::Document &doc, const xml::Element &initDaten, const ExportText &made);
QList<UnmappableCharacter> FindUnmappableCharacters(const xml::Document &doc, const xml::Element &initDaten,
                                                    const ExportText &made);
// Writes the text made to `path` as WriteExportFile writes its file.
Outcome WriteExportText(const QString &path, const ExportText &made);

// Makes the exchange text and writes it to `path`, replacing an existing file. The file is
// written through a temporary file and renamed into place once every byte has reached the disk,
// so that a failure leaves an existing file as it was. Failure gives Outcome::error with the
// description of the XML services or the file system's reason. With Unmappable::Refuse a value
// holding a character Windows-1252 cannot hold stops the export before anything is written
// (the error names the first place). The data set keeps "Messnetz" in every case.
Outcome WriteExportFile(xml::Document &doc, const QString &path, const xml::Element &initDaten,
                        Unmappable unmappable = Unmappable::Refuse);
// The same with the process-wide reference data.
Outcome WriteExportFile(xml::Document &doc, const QString &path, Unmappable unmappable = Unmappable::Refuse);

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
