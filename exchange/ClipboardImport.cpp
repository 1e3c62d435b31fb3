/*
 * Turns tab-separated text, as a spreadsheet copies it, into W elements with measured values below
 * a sampling element. SplitText cuts the text into rows, and a list with one assignment per column
 * says which attribute each column feeds. AttributeColumns inverts that list into one column index
 * per attribute, which ImportRows takes together with the rows. ImportRows first builds detached
 * elements with converted cells and then attaches them, so a cell that fails to convert leaves the
 * tree as it was. The order of Attributes() ties together the assignment numbers, the column
 * arrays and the cases of ConvertCell.
 */
#include "exchange/ClipboardImport.h"
#include "document/Messages.h"
#include "document/TextRules.h"

#include "document/DataSchema.h"
#include "document/Documents.h"
#include "document/FieldFormats.h"
#include "document/ReferenceData.h"

#include <QRegularExpression>

namespace ClipboardImport {

using namespace TextRules;

namespace {

// An empty line also gives true, so rows without content count as blank in SplitText.
bool OnlyTabsAndBlanks(const QString &line)
{
    for (QChar c : line)
        if (c != u'\t' && c != u' ')
            return false;
    return true;
}

} // namespace

// The position in this array is the attribute index used throughout: assignment kParameter + a
// stands for entry a. Reordering the names means changing the assignment constants and the cases
// of ConvertCell with them.
const std::array<QString, kAttributeCount> &Attributes()
{
    static const std::array<QString, kAttributeCount> names = {
        Schema::Name(Schema::W::Parameter), Schema::Name(Schema::W::Sonderzeichen),
        Schema::Name(Schema::W::Messwert), Schema::Name(Schema::W::Probenvorbehandlung)};
    return names;
}

// Both range checks rely on the assignment constants being consecutive, with the attributes first
// and kNichtUebernehmen last.
bool IsAssignment(int nCommand)
{
    return nCommand >= kParameter && nCommand <= kNichtUebernehmen;
}

bool IsAttributeAssignment(int nCommand)
{
    return nCommand >= kParameter && nCommand <= kProbenvorbehandlung;
}

QString AttributeOf(int nAssignment)
{
    return IsAttributeAssignment(nAssignment) ? Attributes()[std::size_t(nAssignment - kParameter)] : QString();
}

namespace {

bool IsLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Whether a spreadsheet wraps a field with this content in quotes.
bool NeedsQuotes(const QString &content)
{
    for (QChar c : content)
        if (c == u'\t' || c == u'"' || IsLineBreak(c))
            return true;
    return false;
}

// Reads one field starting at `pos` and leaves `pos` on the tab or line break after it (or at
// the end of the text).
QString ReadField(const QString &text, int &pos)
{
    const int n = int(text.size());
    // A leading quote is only a guess at a wrapped field. The content is read ahead with a
    // separate index, so that `pos` still marks the start if the guess fails.
    if (pos < n && text.at(pos) == u'"') {
        QString content;
        int i = pos + 1;
        bool bClosed = false;
        while (i < n) {
            if (text.at(i) == u'"') {
                // A doubled quote inside a wrapped field stands for one: "a""b" in quotes reads as
                // a"b.
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    content += u'"';
                    i += 2;
                    continue;
                }
                bClosed = true;
                ++i;
                break;
            }
            content += text.at(i);
            ++i;
        }
        // Accepted as wrapped only when the closing quote ends the field and the content needed
        // quoting. A cell that reads "abc" with its quotes, or one like "5" pipe, therefore keeps
        // its quotes as typed, while a wrapped field may hold tabs and line breaks.
        if (bClosed && (i >= n || text.at(i) == u'\t' || IsLineBreak(text.at(i))) && NeedsQuotes(content)) {
            pos = i;
            return content;
        }
    }
    // Taken as it stands, up to the next tab or line break.
    int end = pos;
    while (end < n && text.at(end) != u'\t' && !IsLineBreak(text.at(end)))
        ++end;
    const QString field = text.mid(pos, end - pos);
    pos = end;
    return field;
}

} // namespace

Table SplitText(const QString &text)
{
    Table table;
    const int n = int(text.size());
    int pos = 0;
    while (pos < n) {
        QStringList fields;
        for (;;) {
            fields.append(ReadField(text, pos));
            if (pos < n && text.at(pos) == u'\t') {
                // Stepping over the tab leads to another read even at the end of the text, so "a"
                // followed by a tab gives two fields, the second one empty.
                ++pos;
                continue;
            }
            // The row ends at its line break; CR LF counts as one.
            if (pos < n && text.at(pos) == u'\r')
                ++pos;
            if (pos < n && text.at(pos) == u'\n')
                ++pos;
            break;
        }

        // At most kMaxLineLength characters of the row, fields and tabs counted.
        int budget = kMaxLineLength;
        QStringList kept;
        for (const QString &field : fields) {
            // The budget falls below zero once a field has used up all that was left, because its
            // tab is charged too. With 10 characters, a field of 6 leaves 3; the next is cut to 3
            // and leaves -1, and the rest of the row is dropped. At exactly 0 one more field is
            // kept, as an empty text.
            if (budget < 0)
                break;
            const QString cut = CutTo(field, budget);
            kept.append(cut);
            budget -= int(cut.size()) + 1;
        }
        bool bBlank = true;
        for (const QString &field : kept)
            bBlank = bBlank && OnlyTabsAndBlanks(field);
        // Blank rows are dropped after the cut and do not widen the table. Rows keep their own
        // lengths, so one may be shorter than nColumns.
        if (!bBlank) {
            table.nColumns = qMax(table.nColumns, int(kept.size()));
            table.rows.append(kept);
        }
    }
    return table;
}

// Tells a table from a plain text: a single cell followed by a line break is one row with one
// field and gives false.
bool IsBlock(const QString &text)
{
    const Table table = SplitText(text);
    return table.rows.size() > 1 || (table.rows.size() == 1 && table.rows.first().size() > 1);
}

// Trailing line breaks vanish while inner ones and tabs become blanks: "a", CR LF, "b", CR LF
// gives "a b".
QString SingleLine(const QString &text)
{
    int end = int(text.size());
    while (end > 0 && IsLineBreak(text.at(end - 1)))
        --end;
    QString out;
    out.reserve(end);
    for (int i = 0; i < end; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < end && text.at(i + 1) == u'\n')
            continue; // CR LF is one break: its LF becomes the blank
        out += (c == u'\t' || IsLineBreak(c)) ? QChar(u' ') : c;
    }
    return out;
}

// Columns take the attributes in their order; with six columns the first four are assigned and the
// last two are not imported.
QList<int> DefaultAssignments(int nColumns)
{
    QList<int> out;
    for (int i = 0; i < nColumns; ++i)
        out.append(i < kAttributeCount ? kParameter + i : int(kNichtUebernehmen));
    return out;
}

// Keeps the rule that an attribute comes from at most one column: the column that held it before
// falls back to kNichtUebernehmen, which itself may occur any number of times. Returns false and
// changes nothing for a column or assignment out of range.
bool Assign(QList<int> &assignments, int nColumn, int nAssignment)
{
    if (nColumn < 0 || nColumn >= assignments.size() || !IsAssignment(nAssignment))
        return false;
    assignments[nColumn] = nAssignment;
    if (IsAttributeAssignment(nAssignment)) {
        for (int i = 0; i < assignments.size(); ++i)
            if (i != nColumn && assignments.at(i) == nAssignment)
                assignments[i] = kNichtUebernehmen;
    }
    return true;
}

bool HasParameterColumn(const QList<int> &assignments)
{
    return assignments.contains(int(kParameter));
}

// An attribute without a column gets -1, which callers must test before using it as an index.
std::array<int, kAttributeCount> AttributeColumns(const QList<int> &assignments)
{
    std::array<int, kAttributeCount> columns;
    for (int a = 0; a < kAttributeCount; ++a)
        columns[std::size_t(a)] = int(assignments.indexOf(kParameter + a));
    return columns;
}

QString CodeOfLabel(const QString &list, const QString &text)
{
    const int sep = int(text.indexOf(QStringLiteral(": ")));
    // No separator, or nothing before it: there is no code to look up.
    if (sep <= 0)
        return text;
    const QString code = text.left(sep);
    const xml::Element entry = ReferenceData().ReferenceEntry(list, code);
    if (entry.isNull())
        return text;
    // The grids show the entry's text as it stands; its drop-down lists without leading blanks.
    const QString shown = text.mid(sep + 2);
    const QString entryText = entry.getAttribute(QStringLiteral("Text"));
    // The label is reduced to its code only when its text also matches the entry, so free text
    // that merely contains ": " after a valid code is kept whole.
    return Trim(shown) == Trim(entryText) ? code : text;
}

QString ConvertParameter(const QString &cell)
{
    QString text = CodeOfLabel(QStringLiteral("Parameter"), Trim(cell));
    NormalizeParameterNumber(text); // a text that is not a number stays as trimmed
    return text;
}

// Grouping marks must go before the decimal mark is changed, or the two could not be told apart.
// With a decimal comma "1.234,5" becomes "1234,5"; otherwise "1,234.5" is first reduced to
// "1234.5".
QString ConvertMesswert(const QString &cell, Separators sep)
{
    QString text = Trim(cell);
    if (sep == Separators::DecimalComma) {
        text.remove(QLatin1Char('.'));
    } else {
        text.remove(QLatin1Char(','));
        ToDecimalComma(text);
    }
    return text;
}

QString ConvertProbenvorbehandlung(const QString &cell)
{
    const QString text = Trim(cell);
    // A lone capital "X" is taken as no entry and gives an empty value.
    return text == QLatin1String("X") ? QString() : CodeOfLabel(QStringLiteral("Probenvorbehandlung"), text);
}

QString ConvertCell(int nAttribute, const QString &cell, Separators sep)
{
    switch (nAttribute) {
    case 0: return ConvertParameter(cell);
    case 2: return ConvertMesswert(cell, sep);
    case 3: return ConvertProbenvorbehandlung(cell);
    default: return Trim(cell);
    }
}

// The elements stay detached and belong to the document of `probenahme`; nothing is visible in its
// tree until ReplaceValueElements appends them.
QList<xml::Element> BuildValueElements(const xml::Element &probenahme, const QList<QStringList> &rows,
                                       const std::array<int, kAttributeCount> &columns, Separators sep)
{
    xml::Document *doc = probenahme.ownerDocument();
    if (probenahme.isNull() || !doc)
        throw xml::Error(LoadString(9603));
    const auto &names = Attributes();
    QList<xml::Element> values;
    values.reserve(rows.size());
    for (const QStringList &row : rows) {
        xml::Element w = doc->createElement(QStringLiteral("W"));
        w.setAttribute(QStringLiteral("ID"), NextElementID());
        for (int a = 0; a < kAttributeCount; ++a) {
            const int col = columns[std::size_t(a)];
            // An unassigned attribute is left out of the element, whereas an assigned column
            // missing from a short row is converted as an empty cell and still written.
            if (col < 0)
                continue;
            const QString cell = col < row.size() ? row.at(col) : QString();
            w.setAttribute(names[std::size_t(a)], TextRules::XmlSafe(ConvertCell(a, cell, sep)));
        }
        values.append(w);
    }
    return values;
}

// Guesses whether the first row holds titles. It does not when its parameter cell names a known
// parameter or its value cell looks like a number; without a parameter column there is nothing to
// judge by, and the row counts as values.
bool FirstRowIsHeader(const Table &table, const QList<int> &assignments)
{
    // Titles need rows below them: a single row is taken as values.
    if (table.rows.size() < 2)
        return false;
    const std::array<int, kAttributeCount> columns = AttributeColumns(assignments);
    const int parameterColumn = columns[0];
    if (parameterColumn < 0)
        return false;
    const QStringList &first = table.rows.first();
    const QString parameter = ConvertParameter(first.value(parameterColumn));
    if (!parameter.isEmpty() && !ReferenceData().ReferenceEntry(QStringLiteral("Parameter"), parameter).isNull())
        return false;
    const int valueColumn = columns[2];
    if (valueColumn >= 0) {
        // Signs, digits, points and commas with at least one digit, so either decimal mark passes
        // before the separators are known: "1.234,5" and "1,234.5" both match.
        static const QRegularExpression number(QStringLiteral("^[+-]?[0-9.,]*[0-9][0-9.,]*$"));
        if (number.match(Trim(first.value(valueColumn))).hasMatch())
            return false;
    }
    return true;
}

int ValueCount(const xml::Element &probenahme)
{
    int n = 0;
    if (!probenahme.isNull())
        for (const xml::Element &child : probenahme.childElements())
            if (child.tagName() == QLatin1String("W"))
                ++n;
    return n;
}

void ReplaceValueElements(xml::Element &probenahme, const QList<xml::Element> &values, Mode mode)
{
    if (probenahme.isNull())
        throw xml::Error(LoadString(9603));
    // Collected before anything is appended, so the new elements cannot end up among those to
    // remove. In any mode but Replace the list stays empty and the new values join the old.
    QList<xml::Element> old;
    if (mode == Mode::Replace) {
        for (const xml::Element &child : probenahme.childElements())
            if (child.tagName() == QLatin1String("W"))
                old.append(child);
    }

    int appended = 0;
    try {
        for (const xml::Element &w : values) {
            probenahme.appendChild(w);
            ++appended;
        }
    } catch (const xml::Error &) {
        // Take the new ones out again; the old values have not been touched.
        for (int i = appended - 1; i >= 0; --i)
            probenahme.removeChild(values.at(i));
        throw;
    }
    for (const xml::Element &w : old)
        probenahme.removeChild(w);
}

// `probenahme` is a handle passed by value, so the changes reach the caller's tree. An xml::Error
// becomes an error outcome with its description; other exceptions pass through.
Outcome ImportRows(xml::Element probenahme, const QList<QStringList> &rows,
                   const std::array<int, kAttributeCount> &columns, Separators sep, Mode mode)
{
    try {
        const QList<xml::Element> values = BuildValueElements(probenahme, rows, columns, sep);
        ReplaceValueElements(probenahme, values, mode);
    } catch (const xml::Error &e) {
        return Outcome::error(e.description());
    }
    return Outcome::success();
}

// Looks at the direct children of the root only and compares the ID as text, so "07" does not
// match 7. The first match wins; a null element means none was found.
xml::Element FindSampling(const xml::Document &doc, int nProbenahmeID)
{
    const xml::Element root = doc.documentElement();
    if (root.isNull())
        return {};
    const QString id = QString::number(nProbenahmeID);
    for (const xml::Element &child : root.childElements())
        if (child.tagName() == QLatin1String("P") && child.getAttribute(QStringLiteral("ID")) == id)
            return child;
    return {};
}

} // namespace ClipboardImport
