#include "exchange/ClipboardImport.h"
#include "document/TextRules.h"

#include "document/Documents.h"
#include "document/FieldFormats.h"

namespace ClipboardImport {

using namespace TextRules;

namespace {

bool OnlyTabsAndBlanks(const QString &line)
{
    for (QChar c : line)
        if (c != u'\t' && c != u' ')
            return false;
    return true;
}

} // namespace

const std::array<QString, kAttributeCount> &Attributes()
{
    static const std::array<QString, kAttributeCount> names = {
        QStringLiteral("Parameter"), QStringLiteral("Sonderzeichen"), QStringLiteral("Messwert"),
        QStringLiteral("Probenvorbehandlung")};
    return names;
}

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

Table SplitText(const QString &text)
{
    Table table;
    const int n = int(text.size());
    int start = 0;
    while (start <= n) {
        // The line runs to the next CR or LF; CR LF counts as one break.
        int end = start;
        while (end < n && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        int next = end + 1;
        if (end < n && text.at(end) == u'\r' && end + 1 < n && text.at(end + 1) == u'\n')
            ++next;

        const QString line = CutTo(text.mid(start, end - start), kMaxLineLength);
        if (!line.isEmpty() && !OnlyTabsAndBlanks(line)) {
            const QStringList fields = line.split(QLatin1Char('\t'), Qt::KeepEmptyParts);
            table.nColumns = qMax(table.nColumns, int(fields.size()));
            table.rows.append(fields);
        }
        if (end >= n)
            break;
        start = next;
    }
    return table;
}

QList<int> DefaultAssignments(int nColumns)
{
    QList<int> out;
    for (int i = 0; i < nColumns; ++i)
        out.append(i < kAttributeCount ? kParameter + i : int(kNichtUebernehmen));
    return out;
}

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

std::array<int, kAttributeCount> AttributeColumns(const QList<int> &assignments)
{
    std::array<int, kAttributeCount> columns;
    for (int a = 0; a < kAttributeCount; ++a)
        columns[std::size_t(a)] = int(assignments.indexOf(kParameter + a));
    return columns;
}

QString ConvertParameter(const QString &cell)
{
    QString text = Trim(cell);
    NormalizeParameterNumber(text); // a text that is not a number stays as trimmed
    return text;
}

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
    return text == QLatin1String("X") ? QString() : text;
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

QList<xml::Element> BuildValueElements(const xml::Element &probenahme, const QList<QStringList> &rows,
                                       const std::array<int, kAttributeCount> &columns, Separators sep)
{
    xml::Document *doc = probenahme.ownerDocument();
    if (probenahme.isNull() || !doc)
        throw xml::Error(QStringLiteral("Zugriff auf ein nicht vorhandenes XML-Element."));
    const auto &names = Attributes();
    QList<xml::Element> values;
    values.reserve(rows.size());
    for (const QStringList &row : rows) {
        xml::Element w = doc->createElement(QStringLiteral("W"));
        w.setAttribute(QStringLiteral("ID"), NextElementID());
        for (int a = 0; a < kAttributeCount; ++a) {
            const int col = columns[std::size_t(a)];
            if (col < 0)
                continue;
            const QString cell = col < row.size() ? row.at(col) : QString();
            w.setAttribute(names[std::size_t(a)], TextRules::XmlSafe(ConvertCell(a, cell, sep)));
        }
        values.append(w);
    }
    return values;
}

void ReplaceValueElements(xml::Element &probenahme, const QList<xml::Element> &values)
{
    if (probenahme.isNull())
        throw xml::Error(QStringLiteral("Zugriff auf ein nicht vorhandenes XML-Element."));
    QList<xml::Element> old;
    for (const xml::Element &child : probenahme.childElements())
        if (child.tagName() == QLatin1String("W"))
            old.append(child);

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

Outcome ImportRows(xml::Element probenahme, const QList<QStringList> &rows,
                   const std::array<int, kAttributeCount> &columns, Separators sep)
{
    try {
        const QList<xml::Element> values = BuildValueElements(probenahme, rows, columns, sep);
        ReplaceValueElements(probenahme, values);
    } catch (const xml::Error &e) {
        return Outcome::error(e.description());
    }
    return Outcome::success();
}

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
