// The clipboard import of measured values on any text: the first bytes choose the column
// assignments and the separator convention, the rest is the clipboard text (UTF-8, as the
// clipboard gives it). The import replaces the sampling's values by one value per table row,
// or appends them, or leaves them as they were; either way the data set can be saved. The
// single-line form of the text, the block test, the title-row test and the reading of labels
// as codes run on the same text.
#include "FuzzSupport.h"

#include "document/ExchangeDocument.h"
#include "exchange/ClipboardImport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    using namespace ClipboardImport;
    const Separators sep = data[0] & 1 ? Separators::DecimalPoint : Separators::DecimalComma;
    const int nMoves = data[1] % 8;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    const bool bAppend = data[1] & 8;
    const QString line = SingleLine(text);
    fuzz::Require(!line.contains(QLatin1Char('\t')) && !line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')),
                  "a single line has no tab or line break");
    (void)IsBlock(text);
    (void)CodeOfLabel(QStringLiteral("Parameter"), text);
    (void)CodeOfLabel(QStringLiteral("Probenvorbehandlung"), line);

    const Table table = SplitText(text);
    fuzz::Require(table.nColumns >= kAttributeCount, "at least the four default columns");
    for (const QStringList &row : table.rows)
        fuzz::Require(row.size() <= table.nColumns, "no row wider than the table");

    // Assignments: the defaults, then a few moves chosen by the input's first byte.
    QList<int> assignments = DefaultAssignments(table.nColumns);
    for (int i = 0; i < nMoves; ++i) {
        const int nColumn = (data[0] >> 1) + i * 3;
        Assign(assignments, nColumn % (table.nColumns + 1), kParameter + (data[0] + i) % 6);
    }
    const std::array<int, kAttributeCount> columns = AttributeColumns(assignments);
    const bool bTitles = FirstRowIsHeader(table, assignments);
    fuzz::Require(!bTitles || table.rows.size() >= 2, "a title row only in a table of two rows or more");
    for (const int c : columns)
        fuzz::Require(c >= -1 && c < table.nColumns, "an assigned column lies in the table");

    static xml::Document doc;
    ExchangeDocument::NewDataSet(doc);
    xml::Element root = doc.documentElement();
    xml::Element p = doc.createElement(QStringLiteral("P"));
    p.setAttribute(QStringLiteral("ID"), NextElementID());
    root.appendChild(p);
    xml::Element old = doc.createElement(QStringLiteral("W"));
    old.setAttribute(QStringLiteral("Parameter"), QStringLiteral("0001"));
    p.appendChild(old);

    const QList<QStringList> rows = bTitles ? table.rows.mid(1) : table.rows;
    const Outcome o = ImportRows(p, rows, columns, sep, bAppend ? Mode::Append : Mode::Replace);
    const int nValues = p.childElements().size();
    fuzz::Require(ValueCount(p) == nValues, "the value count counts the values");
    if (o.ok())
        fuzz::Require(nValues == rows.size() + (bAppend ? 1 : 0), "one value per row");
    else
        fuzz::Require(nValues == 1 && p.childElements().at(0) == old, "a failed import keeps the old values");
    fuzz::Require(fuzz::ParsesBack(doc), "the data set can be saved");
    fuzz::Require(FindSampling(doc, p.getAttribute(QStringLiteral("ID")).toInt()) == p, "the sampling is found by its ID");
    return 0;
}
