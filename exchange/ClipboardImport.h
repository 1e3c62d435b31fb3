#pragma once
// The clipboard import of measured values without its widgets: the clipboard text split into a
// table of fields (as spreadsheets write it), the column assignments, the conversion of the
// cells, and the take-over of the rows into a sampling: one `W` element per table row, either
// in place of its values or after them. CZwischenablageImportDlg shows the table and the
// assignments and calls ImportRows when the user confirms.

#include "document/Messages.h"
#include "document/xml/Xml.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace ClipboardImport {

// The assignment of a column: the command numbers of the header menu.
enum Assignment : int {
    kParameter = 1060,
    kSonderzeichen = 1061,
    kMesswert = 1062,
    kProbenvorbehandlung = 1063,
    kNichtUebernehmen = 1064, // the column is not taken over
};

// The assignable attributes, in their fixed order (Parameter, Sonderzeichen, Messwert,
// Probenvorbehandlung); entry i belongs to the assignment kParameter + i.
constexpr int kAttributeCount = 4;
const std::array<QString, kAttributeCount> &Attributes();
// The attribute of an assignment, "" for kNichtUebernehmen and unknown numbers.
QString AttributeOf(int nAssignment);
bool IsAssignment(int nCommand);       // 1060 to 1064
bool IsAttributeAssignment(int nCommand); // 1060 to 1063

// The separator conventions of measured values (the index of the selected radio button).
enum class Separators : int {
    DecimalComma = 0, // decimal comma, thousands point
    DecimalPoint = 1, // decimal point, thousands comma
};

// A line is read up to this many characters; the rest is dropped.
constexpr int kMaxLineLength = 9999;

// The clipboard text as a table: one row per line that holds more than tabs and blanks, its
// fields the pieces between tabs. Columns: at least the four default ones, more when a line has
// more fields.
struct Table
{
    QList<QStringList> rows;
    int nColumns = kAttributeCount;
};

// Splits the text into rows at its line breaks (CR LF, LF or CR) and each row into fields at
// its tabs, reading quoted fields as spreadsheets (Calc, Excel) write them: a field that holds
// a tab, a line break or a double quote is wrapped in double quotes, with each inner quote
// doubled. Such a field keeps its tabs and line breaks and loses its wrapping. A field in
// quotes that holds none of these three, or whose closing quote is missing or followed by more
// text, is no spreadsheet's quoting and is taken as it stands, quotes and all. Fields keep their
// blanks. A row is cut to kMaxLineLength characters (fields and the tabs between them); rows
// whose fields hold only tabs and blanks are skipped.
Table SplitText(const QString &text);

// True when the text, as SplitText reads it, is more than one field: several rows, or a row
// with a tab between fields.
bool IsBlock(const QString &text);

// A text for a single-line field (a header field or one grid cell): the line breaks that end it
// are dropped, every other line break (CR LF counts as one) and every tab becomes a blank.
QString SingleLine(const QString &text);

// The assignments of a fresh table: Parameter, Sonderzeichen, Messwert, Probenvorbehandlung
// for the first four columns, "not taken over" for every further one.
QList<int> DefaultAssignments(int nColumns);
// Assigns `nAssignment` to column `nColumn`. An attribute assignment is taken away from every
// other column that had it (those become "not taken over"). Out-of-range columns and unknown
// numbers change nothing; returns whether the assignment was made.
bool Assign(QList<int> &assignments, int nColumn, int nAssignment);
// True when some column is assigned Parameter.
bool HasParameterColumn(const QList<int> &assignments);
// For each attribute in table order the first column (left to right) assigned to it, or -1.
std::array<int, kAttributeCount> AttributeColumns(const QList<int> &assignments);

// The code of an entry's label: "CODE: text" becomes CODE when the reference list `list` has
// an entry with that Code and that Text (as the grids show coded values, so that rows copied
// from a grid keep their codes). Any other text is returned unchanged.
QString CodeOfLabel(const QString &list, const QString &text);

// Conversions of a cell for its attribute; every cell is first trimmed at both ends.
// Parameter: the label of a Parameter entry becomes its code; digits only become a number of
// at least four digits ("12" -> "0012"); other texts stay as trimmed.
QString ConvertParameter(const QString &cell);
// Messwert: the thousands separator of the convention is removed and a decimal point becomes a
// decimal comma, so the result has a decimal comma and no thousands separator.
QString ConvertMesswert(const QString &cell, Separators sep);
// Probenvorbehandlung: "X" becomes empty; the label of a Probenvorbehandlung entry its code.
QString ConvertProbenvorbehandlung(const QString &cell);
// The stored value of one cell for attribute index `nAttribute` (0 to 3).
QString ConvertCell(int nAttribute, const QString &cell, Separators sep);

// Builds one detached `W` element per row, owned by the sampling's document, each with a fresh
// `ID` from g_nNextElementID and the attributes that have a column (in table order). The
// sampling is not touched. Throws xml::Error.
QList<xml::Element> BuildValueElements(const xml::Element &probenahme, const QList<QStringList> &rows,
                                       const std::array<int, kAttributeCount> &columns, Separators sep);
// What becomes of the values the sampling holds already.
enum class Mode : int {
    Replace = 0, // the new values take their place
    Append = 1,  // the new values follow them
};

// True when the first row of the table is a row of column titles: its Parameter cell names no
// parameter of the reference data and its Messwert cell holds no number. False for a table of
// fewer than two rows and without a Parameter column.
bool FirstRowIsHeader(const Table &table, const QList<int> &assignments);

// The number of `W` children of the sampling (0 for a null element).
int ValueCount(const xml::Element &probenahme);

// Puts `values` in the place of the sampling's `W` children (Replace: the new elements are
// appended first, the old ones removed afterwards) or after them (Append). If appending fails,
// the elements appended so far are taken out again and the sampling keeps its old values.
// Throws xml::Error.
void ReplaceValueElements(xml::Element &probenahme, const QList<xml::Element> &values,
                          Mode mode = Mode::Replace);
// The whole take-over: builds the new values, then puts them in. An error of the XML services
// gives Outcome::error and leaves the sampling's values as they were.
Outcome ImportRows(xml::Element probenahme, const QList<QStringList> &rows,
                   const std::array<int, kAttributeCount> &columns, Separators sep,
                   Mode mode = Mode::Replace);

// The child `P` of the document's root element whose `ID` is nProbenahmeID, or null (also
// for a document without root).
xml::Element FindSampling(const xml::Document &doc, int nProbenahmeID);

} // namespace ClipboardImport
