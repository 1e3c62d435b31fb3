// The clipboard import without widgets: splitting the text into rows and fields, the column
// assignments, the conversion of the cells, and the replacement of a sampling's values, which
// leaves the old values in place when it fails.

#include "TestSupport.h"

#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/ReferenceData.h"
#include "document/xml/Xml.h"
#include "exchange/ClipboardImport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ClipboardImport;

namespace {

// Rows as one text: fields joined by "|", rows by "/".
QString RowsText(const QList<QStringList> &rows)
{
    // An empty table and a single row with one empty field both give "", so the two cannot be told
    // apart in this form.
    QStringList out;
    for (const QStringList &r : rows)
        out << r.join(QLatin1Char('|'));
    return out.join(QLatin1Char('/'));
}

// The W children of an element: each as "name=value;..." without ID, joined by " / ".
QString ValuesText(const xml::Element &p)
{
    // Attributes appear in document order, so a changed order shows up as a difference. An
    // attribute that is present but empty gives "name=", which keeps it distinct from one that was
    // not set at all.
    QStringList out;
    for (const xml::Element &w : p.childElements()) {
        if (w.tagName() != QLatin1String("W"))
            continue;
        QStringList attrs;
        // The ID is left out because it comes from a running counter and depends on the tests that
        // ran before; importRows checks it separately.
        for (const QString &name : w.attributeNames())
            if (name != QLatin1String("ID"))
                attrs << name + QLatin1Char('=') + w.getAttribute(name);
        out << attrs.join(QLatin1Char(';'));
    }
    return out.join(QStringLiteral(" / "));
}

// Sampling 3 holds two values to be replaced or kept, sampling 6 is empty and must stay so. The
// Kopf with ID 2 and the value with ID 4 serve findSampling as identifiers that belong to no
// sampling.
const char *const kDataSet =
    "<Datenaustausch ID='1'><Kopf ID='2'/>"
    "<P ID='3'><W ID='4' Parameter='0001' Sonderzeichen='' Messwert='1' Probenvorbehandlung=''/>"
    "<W ID='5' Parameter='0002' Sonderzeichen='&lt;' Messwert='2,5' Probenvorbehandlung='A'/></P>"
    "<P ID='6'/></Datenaustausch>";

// What ValuesText gives for sampling 3 above, so the two constants must be changed together. The
// entity &lt; appears here as the plain character.
const char *const kOldValues = "Parameter=0001;Sonderzeichen=;Messwert=1;Probenvorbehandlung= / "
                               "Parameter=0002;Sonderzeichen=<;Messwert=2,5;Probenvorbehandlung=A";

} // namespace

class TestClipboardImport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the others and skips them all when it fails.
    void initTestCase();
    void splitText_data();
    void splitText();
    void isBlockAndSingleLine_data();
    void isBlockAndSingleLine();
    void labelsBecomeCodes_data();
    void labelsBecomeCodes();
    void firstRowIsHeader_data();
    void firstRowIsHeader();
    void appendKeepsOldValues();
    void assign_data();
    void assign();
    void convertCell_data();
    void convertCell();
    void importRows_data();
    void importRows();
    void pastedControlCharactersSaveAndReopen_data();
    void pastedControlCharactersSaveAndReopen();
    void failedSwapKeepsOldValues();
    void importWithoutSamplingFails();
    void findSampling_data();
    void findSampling();
};

// ConvertCell gets no reference data as an argument, so the data loaded here has to stay available
// to the later tests, such as labelsBecomeCodes, firstRowIsHeader and appendKeepsOldValues.
void TestClipboardImport::initTestCase()
{
    // The labels of coded values are looked up in the reference data.
    const Outcome o = ReferenceData().LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

// In the expected text "|" separates fields and "/" rows, as RowsText writes them. The column
// count is that of the longest row but at least four, which is why even the empty text has 4.
void TestClipboardImport::splitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("columns");

    QTest::newRow("empty text") << QString() << QString() << 4;
    // A tab at the end of a line opens one more, empty field: the second line gives 0815, empty,
    // 7, empty.
    QTest::newRow("four fields, CR LF") << QStringLiteral("0012\t<\t1,5\tX\r\n0815\t\t7\t\r\n")
                                        << QStringLiteral("0012|<|1,5|X/0815||7|") << 4;
    QTest::newRow("LF and CR breaks") << QStringLiteral("a\tb\nc\rd") << QStringLiteral("a|b/c/d") << 4;
    QTest::newRow("line without tab is one field") << QStringLiteral("Blei") << QStringLiteral("Blei") << 4;
    // Rows of nothing but tabs and blanks vanish, while a row with an empty first field and a
    // filled second one stays, with its empty field.
    QTest::newRow("only tabs and blanks skipped")
        << QStringLiteral("a\tb\r\n\t \t\r\n   \r\n\r\n\tc") << QStringLiteral("a|b/|c") << 4;
    QTest::newRow("fields kept as they stand") << QStringLiteral(" 12 \t x ") << QStringLiteral(" 12 | x ") << 4;
    // The first row widens the table to six columns; the shorter second row is not filled up and
    // keeps its two fields.
    QTest::newRow("six fields add two columns")
        << QStringLiteral("1\t2\t3\t4\t5\t6\r\n7\t8") << QStringLiteral("1|2|3|4|5|6/7|8") << 6;
    // The 9998 letters and the tab make 9999 characters, so "bc" is cut off and an empty second
    // field remains. The cut ends with the line: "d" is read as usual.
    QTest::newRow("line cut to 9999 characters")
        << QString(9998, QLatin1Char('a')) + QStringLiteral("\tbc\r\nd")
        << QString(9998, QLatin1Char('a')) + QStringLiteral("|/d") << 4;
    QTest::newRow("no line break at the end") << QStringLiteral("a\r\nb") << QStringLiteral("a/b") << 4;
    // As spreadsheets write cells that hold a tab, a line break or a quote.
    QTest::newRow("quoted tab stays in its field")
        << QStringLiteral("\"a\tb\"\tc\r\n") << QStringLiteral("a\tb|c") << 4;
    QTest::newRow("quoted line break stays in its row")
        << QStringLiteral("x\t\"nach\r\nRegen\"\ty\r\nz") << QStringLiteral("x|nach\r\nRegen|y/z") << 4;
    // Inside a quoted cell two quotes stand for one. The second cell consists of six quotes: the
    // outer pair goes and the four inside become two.
    QTest::newRow("doubled quotes") << QStringLiteral("\"5\"\" Rohr\"\t\"\"\"\"\"\"")
                                    << QStringLiteral("5\" Rohr|\"\"") << 4;
    // None of these cells holds a tab, a line break or a quote, so the marks are part of the
    // content and stay, even around nothing.
    QTest::newRow("quotes no spreadsheet needs stay")
        << QStringLiteral("\"gelöst\"\t\"\"\t\"1,5\"") << QStringLiteral("\"gelöst\"|\"\"|\"1,5\"") << 4;
    QTest::newRow("quote inside a field stays") << QStringLiteral("5\" Rohr\tb") << QStringLiteral("5\" Rohr|b") << 4;
    // Without a closing quote the text is split as if the quote were an ordinary character: the
    // tab and the line break separate again.
    QTest::newRow("unclosed quote taken as it stands")
        << QStringLiteral("\"a\tb\r\nc") << QStringLiteral("\"a|b/c") << 4;
    // A closing quote must be followed by a separator or the end. Here "c" follows, so the field
    // is not a quoted one and is split at its tab.
    QTest::newRow("text after the closing quote") << QStringLiteral("\"a\tb\"c\td")
                                                  << QStringLiteral("\"a|b\"c|d") << 4;
    // The first row holds a quoted tab and a blank. It counts as blank by its content after the
    // quotes are taken off, and is skipped.
    QTest::newRow("quoted blank cells only") << QStringLiteral("\"\t\"\t \r\nx") << QStringLiteral("x") << 4;
}

// A text is a block when it splits into more than one cell; otherwise it can go into a single
// input line, for which the third column gives the expected form.
void TestClipboardImport::isBlockAndSingleLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("block");
    QTest::addColumn<QString>("line");

    QTest::newRow("one cell") << QStringLiteral("Pegel 7") << false << QStringLiteral("Pegel 7");
    // The line end that comes with a single copied cell makes no second row and leaves no blank
    // behind in the line.
    QTest::newRow("one cell with its line end") << QStringLiteral("Pegel 7\r\n") << false << QStringLiteral("Pegel 7");
    QTest::newRow("two cells") << QStringLiteral("a\tb") << true << QStringLiteral("a b");
    QTest::newRow("two rows") << QStringLiteral("a\r\nb\r\n") << true << QStringLiteral("a b");
    QTest::newRow("CR and LF alone") << QStringLiteral("a\rb\nc") << true << QStringLiteral("a b c");
    // Two different views of one text: IsBlock sees one quoted cell, whereas SingleLine works on
    // the raw characters, keeps the quotes and turns the tab into a blank.
    QTest::newRow("quoted cell with a tab") << QStringLiteral("\"a\tb\"") << false << QStringLiteral("\"a b\"");
    // The last line end is dropped, the other two become one blank each, and with the two blanks
    // of the third line that makes four.
    QTest::newRow("blank lines are no rows") << QStringLiteral("a\r\n\r\n  \r\n") << false << QStringLiteral("a    ");
}

void TestClipboardImport::isBlockAndSingleLine()
{
    QFETCH(QString, text);
    QFETCH(bool, block);
    QFETCH(QString, line);
    QCOMPARE(IsBlock(text), block);
    QCOMPARE(SingleLine(text), line);
}

// The attribute numbers are 0 for the parameter, 1 for the sign, 2 for the measured value and 3
// for the pretreatment. The labels expected to turn into codes must exist word for word in the
// reference file that initTestCase loads.
void TestClipboardImport::labelsBecomeCodes_data()
{
    QTest::addColumn<int>("attribute");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("expected");

    QTest::newRow("parameter label") << 0 << QStringLiteral("0100: Chemischer Sauerstoffbedarf (CSB) [mg/l]")
                                     << QStringLiteral("0100");
    QTest::newRow("parameter label between blanks") << 0 << QStringLiteral(" 0200: Chlorid [mg/l] ")
                                                    << QStringLiteral("0200");
    // The code 0100 is known, but under another text. Cutting the cell down to the code would
    // silently turn it into a different substance, so it stays whole.
    QTest::newRow("parameter code with another text stays") << 0 << QStringLiteral("0100: Blei")
                                                            << QStringLiteral("0100: Blei");
    QTest::newRow("unknown code stays") << 0 << QStringLiteral("4711: Blei") << QStringLiteral("4711: Blei");
    QTest::newRow("pretreatment label") << 3 << QStringLiteral("F: filtriert (Membranfilter 0,45 \u00b5m)")
                                        << QStringLiteral("F");
    // A label is looked up in the list of its own column: the same text that gives 0100 in the
    // parameter column means nothing here.
    QTest::newRow("parameter label in the pretreatment column stays")
        << 3 << QStringLiteral("0100: Chemischer Sauerstoffbedarf (CSB) [mg/l]")
        << QStringLiteral("0100: Chemischer Sauerstoffbedarf (CSB) [mg/l]");
    QTest::newRow("sign is no coded column") << 1 << QStringLiteral("F: filtriert (Membranfilter 0,45 \u00b5m)")
                                             << QStringLiteral("F: filtriert (Membranfilter 0,45 \u00b5m)");
}

void TestClipboardImport::labelsBecomeCodes()
{
    QFETCH(int, attribute);
    QFETCH(QString, cell);
    QFETCH(QString, expected);
    QCOMPARE(ConvertCell(attribute, cell, Separators::DecimalComma), expected);
}

// A first row counts as titles when more rows follow, its parameter is not known and its value is
// not a number. Each row of this table turns one of these conditions.
void TestClipboardImport::firstRowIsHeader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("header");

    QTest::newRow("titles") << QStringLiteral("Parameter\tZeichen\tWert\r\n0100\t\t30") << true;
    // The known parameter decides, although "Wert" in the value column is no number.
    QTest::newRow("known parameter") << QStringLiteral("0100\t\tWert\r\n0100\t\t30") << false;
    QTest::newRow("known parameter as label") << QStringLiteral("0200: Chlorid [mg/l]\t\tn.n.\r\nPb\t\t1") << false;
    QTest::newRow("unknown parameter with a number") << QStringLiteral("Pb\t<\t0,5\r\nPb\t\t1") << false;
    // A sign and thousands points still make a number, so the row is taken for values despite its
    // unknown parameter.
    QTest::newRow("unknown parameter with a negative number") << QStringLiteral("Pb\t\t-1.234,5\r\nPb\t\t1") << false;
    // A digit alone does not make a number: "Wert 2" remains a title.
    QTest::newRow("titles with a digit in the value title") << QStringLiteral("Stoff\t\tWert 2\r\nPb\t\t1") << true;
    QTest::newRow("a single row is values") << QStringLiteral("Parameter\tZeichen\tWert") << false;
    QTest::newRow("empty text") << QString() << false;
}

void TestClipboardImport::firstRowIsHeader()
{
    QFETCH(QString, text);
    QFETCH(bool, header);
    const Table table = SplitText(text);
    QCOMPARE(FirstRowIsHeader(table, DefaultAssignments(table.nColumns)), header);
    // Without a Parameter column nothing is taken for titles.
    QList<int> none = DefaultAssignments(table.nColumns);
    // Taking the parameter away from column 0 leaves the table without a Parameter column, so even
    // the row that was recognised as titles above must now give false.
    Assign(none, 0, kNichtUebernehmen);
    QVERIFY(!FirstRowIsHeader(table, none));
}

// The counterpart to importRows, which calls ImportRows without a mode and expects the old values
// to be gone.
void TestClipboardImport::appendKeepsOldValues()
{
    xml::Document doc;
    QVERIFY(doc.loadXML(QString::fromLatin1(kDataSet)));
    xml::Element p = ClipboardImport::FindSampling(doc, 3);
    QCOMPARE(ValueCount(p), 2);
    // The fourth field is a label and becomes the code F in the expected text, which needs the
    // loaded reference data.
    const Table table = SplitText(QStringLiteral("0100\t\t30\tF: filtriert (Membranfilter 0,45 \u00b5m)"));
    const Outcome o = ImportRows(p, table.rows, AttributeColumns(DefaultAssignments(table.nColumns)),
                                 Separators::DecimalComma, Mode::Append);
    QVERIFY(o.ok());
    QCOMPARE(ValuesText(p), QString::fromLatin1(kOldValues)
                                + QStringLiteral(" / Parameter=0100;Sonderzeichen=;Messwert=30;Probenvorbehandlung=F"));
    QCOMPARE(ValueCount(p), 3);
    // A null element is allowed here and counts as having no values.
    QCOMPARE(ValueCount(xml::Element()), 0);
}

void TestClipboardImport::splitText()
{
    QFETCH(QString, text);
    QFETCH(QString, rows);
    QFETCH(int, columns);
    const Table t = SplitText(text);
    QCOMPARE(RowsText(t.rows), rows);
    QCOMPARE(t.nColumns, columns);
}

// The commands are a flat list of pairs, applied in order to the default assignment. The last
// column of the table is the reverse view: for each of the four attributes the column it is read
// from, or -1 when it has none. Columns count from 0.
void TestClipboardImport::assign_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<int>>("commands"); // pairs: column, assignment
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<bool>("hasParameter");
    QTest::addColumn<QList<int>>("attributeColumns");

    QTest::newRow("default four") << 4 << QList<int>{} << QList<int>{1060, 1061, 1062, 1063} << true
                                  << QList<int>{0, 1, 2, 3};
    QTest::newRow("default six") << 6 << QList<int>{} << QList<int>{1060, 1061, 1062, 1063, 1064, 1064} << true
                                 << QList<int>{0, 1, 2, 3};
    // An attribute belongs to one column at most. Column 3 takes 1062, so column 2, which had it,
    // falls back to 1064. The 1063 that column 3 held before is gone, hence the -1 at the end.
    QTest::newRow("Messwert to column 4") << 4 << QList<int>{3, 1062} << QList<int>{1060, 1061, 1064, 1062}
                                          << true << QList<int>{0, 1, 3, -1};
    QTest::newRow("Parameter not taken over") << 4 << QList<int>{0, 1064} << QList<int>{1064, 1061, 1062, 1063}
                                              << false << QList<int>{-1, 1, 2, 3};
    // The same rule with a fifth column: column 0 gives up 1060 and is left with 1064, and the
    // parameter is now read from column 4.
    QTest::newRow("Parameter to an extra column") << 5 << QList<int>{4, 1060}
                                                  << QList<int>{1064, 1061, 1062, 1063, 1060} << true
                                                  << QList<int>{4, 1, 2, 3};
    QTest::newRow("same assignment again") << 4 << QList<int>{1, 1061} << QList<int>{1060, 1061, 1062, 1063}
                                           << true << QList<int>{0, 1, 2, 3};
    // Four columns end at index 3, so a command for column 4 changes nothing.
    QTest::newRow("column out of range") << 4 << QList<int>{4, 1062} << QList<int>{1060, 1061, 1062, 1063}
                                         << true << QList<int>{0, 1, 2, 3};
    // A number that is none of the assignments is ignored and leaves the column as it was.
    QTest::newRow("other command") << 4 << QList<int>{2, 1059} << QList<int>{1060, 1061, 1062, 1063} << true
                                   << QList<int>{0, 1, 2, 3};
}

void TestClipboardImport::assign()
{
    QFETCH(int, columns);
    QFETCH(QList<int>, commands);
    QFETCH(QList<int>, expected);
    QFETCH(bool, hasParameter);
    QFETCH(QList<int>, attributeColumns);

    QList<int> a = DefaultAssignments(columns);
    // Steps through the pairs; the condition i + 1 < size keeps the second access within the list.
    for (int i = 0; i + 1 < commands.size(); i += 2)
        Assign(a, commands.at(i), commands.at(i + 1));
    QCOMPARE(a, expected);
    QCOMPARE(HasParameterColumn(a), hasParameter);
    const std::array<int, kAttributeCount> cols = AttributeColumns(a);
    QCOMPARE(QList<int>(cols.begin(), cols.end()), attributeColumns);
}

// The separators column holds 0 for the decimal comma and 1 for the decimal point. Whatever
// convention the cell uses, the expected result has a decimal comma and no thousands separators.
void TestClipboardImport::convertCell_data()
{
    QTest::addColumn<int>("attribute");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("separators");
    QTest::addColumn<QString>("expected");

    // A numeric code is trimmed and filled up with zeros to four digits, so 12 becomes 0012.
    QTest::newRow("parameter 12 between blanks") << 0 << QStringLiteral("  12 ") << 0 << QStringLiteral("0012");
    // Surplus zeros go before the code is filled up again: 000815 is 815 and then 0815. Five
    // digits without leading zeros stay as they are in the next row.
    QTest::newRow("parameter leading zeros") << 0 << QStringLiteral("000815") << 0 << QStringLiteral("0815");
    QTest::newRow("parameter five digits") << 0 << QStringLiteral("12345") << 0 << QStringLiteral("12345");
    QTest::newRow("parameter Pb") << 0 << QStringLiteral(" Pb") << 0 << QStringLiteral("Pb");
    QTest::newRow("parameter empty") << 0 << QStringLiteral(" ") << 0 << QString();
    QTest::newRow("sign trimmed") << 1 << QStringLiteral(" < ") << 0 << QStringLiteral("<");
    QTest::newRow("comma: thousands point removed") << 2 << QStringLiteral("1.234,5") << 0
                                                    << QStringLiteral("1234,5");
    QTest::newRow("comma: plain decimal") << 2 << QStringLiteral(" 0,5 ") << 0 << QStringLiteral("0,5");
    // The order matters: first the commas go, which gives 1234.5, then the point becomes the
    // comma. The other way round the new comma would be removed too.
    QTest::newRow("point: thousands comma removed") << 2 << QStringLiteral("1,234.5") << 1
                                                    << QStringLiteral("1234,5");
    QTest::newRow("point: 0.5") << 2 << QStringLiteral("0.5") << 1 << QStringLiteral("0,5");
    QTest::newRow("point: negative") << 2 << QStringLiteral("-1,000.25") << 1 << QStringLiteral("-1000,25");
    // Only the capital X means no pretreatment and gives an empty value; the small x in the next
    // row is kept.
    QTest::newRow("pretreatment X") << 3 << QStringLiteral(" X ") << 0 << QString();
    QTest::newRow("pretreatment x stays") << 3 << QStringLiteral("x") << 0 << QStringLiteral("x");
    QTest::newRow("pretreatment code") << 3 << QStringLiteral("A") << 0 << QStringLiteral("A");
}

void TestClipboardImport::convertCell()
{
    QFETCH(int, attribute);
    QFETCH(QString, cell);
    QFETCH(int, separators);
    QFETCH(QString, expected);
    QCOMPARE(ConvertCell(attribute, cell, Separators(separators)), expected);
}

// Every row starts from sampling 3 with its two old values, so the expected text also shows that
// none of them is left.
void TestClipboardImport::importRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("commands"); // pairs: column, assignment
    QTest::addColumn<int>("separators");
    QTest::addColumn<QString>("values");

    QTest::newRow("default assignment")
        << QStringLiteral("12\t<\t1.234,5\tX\r\n0815\t\t7\tA\r\n")
        << QList<int>{} << 0
        << QStringLiteral("Parameter=0012;Sonderzeichen=<;Messwert=1234,5;Probenvorbehandlung= / "
                          "Parameter=0815;Sonderzeichen=;Messwert=7;Probenvorbehandlung=A");
    QTest::newRow("decimal point convention")
        << QStringLiteral("1\t\t1,234.5\r\n2\t\t0.5") << QList<int>{} << 1
        << QStringLiteral("Parameter=0001;Sonderzeichen=;Messwert=1234,5;Probenvorbehandlung= / "
                          "Parameter=0002;Sonderzeichen=;Messwert=0,5;Probenvorbehandlung=");
    QTest::newRow("six fields, extra columns ignored")
        << QStringLiteral("1\t\t3\t\tfrei\tmehr") << QList<int>{} << 0
        << QStringLiteral("Parameter=0001;Sonderzeichen=;Messwert=3;Probenvorbehandlung=");
    // The value comes from the fourth field, and "alt" in the third is not taken over. The
    // pretreatment has lost its column, so its attribute is not written at all.
    QTest::newRow("Messwert reassigned, attribute without column not set")
        << QStringLiteral("Pb\t>\talt\t4,2") << QList<int>{3, 1062} << 0
        << QStringLiteral("Parameter=Pb;Sonderzeichen=>;Messwert=4,2");
    // Here the columns exist and just the cells are missing, so the attributes are written, but
    // empty. This differs from the row before, where one attribute is absent.
    QTest::newRow("short line leaves cells empty")
        << QStringLiteral("0012") << QList<int>{} << 0
        << QStringLiteral("Parameter=0012;Sonderzeichen=;Messwert=;Probenvorbehandlung=");
    QTest::newRow("blank lines skipped, leading empty field kept")
        << QStringLiteral("\t<\t5\r\n \t \r\n") << QList<int>{} << 0
        << QStringLiteral("Parameter=;Sonderzeichen=<;Messwert=5;Probenvorbehandlung=");
    // No rows is a valid import: the old values are removed and nothing takes their place.
    QTest::newRow("empty table removes all values") << QString() << QList<int>{} << 0 << QString();
}

void TestClipboardImport::importRows()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, commands);
    QFETCH(int, separators);
    QFETCH(QString, values);

    xml::Document doc;
    QVERIFY(doc.loadXML(QString::fromLatin1(kDataSet)));
    xml::Element p = ClipboardImport::FindSampling(doc, 3);
    QVERIFY(!p.isNull());
    // Checks the starting point, so that the comparison after the import says something about the
    // replacement.
    QCOMPARE(ValuesText(p), QString::fromLatin1(kOldValues));

    const Table table = SplitText(text);
    QList<int> a = DefaultAssignments(table.nColumns);
    for (int i = 0; i + 1 < commands.size(); i += 2)
        Assign(a, commands.at(i), commands.at(i + 1));

    // The counter is global and runs on from test to test, so the test compares against its value
    // just before the import and not against fixed numbers.
    const unsigned int firstId = g_nNextElementID;
    const Outcome o = ImportRows(p, table.rows, AttributeColumns(a), Separators(separators));
    QVERIFY(o.ok());
    QCOMPARE(ValuesText(p), values);

    // Fresh identifiers from the counter, in row order, written first.
    const QList<xml::Element> ws = p.childElements();
    QCOMPARE(ws.size(), table.rows.size());
    for (int i = 0; i < ws.size(); ++i) {
        QCOMPARE(ws.at(i).attributeNames().value(0), QStringLiteral("ID"));
        QCOMPARE(ws.at(i).getAttribute(QStringLiteral("ID")), QString::number(firstId + unsigned(i)));
    }
    // One identifier per row and none wasted: two rows take firstId and firstId + 1 and leave the
    // counter at firstId + 2; an empty table leaves it unchanged.
    QCOMPARE(g_nNextElementID, firstId + unsigned(ws.size()));
    // The other sampling is untouched.
    QVERIFY(ClipboardImport::FindSampling(doc, 6).childElements().isEmpty());
}

// Characters that XML 1.0 cannot hold arrive as blanks: the data set is saved and opens again.
void TestClipboardImport::pastedControlCharactersSaveAndReopen_data()
{
    // Each character that cannot be stored is replaced by one blank and not dropped, so the length
    // of the text stays the same.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("stored");
    QTest::newRow("U+0001") << QStringLiteral("ab\u0001c") << QStringLiteral("ab c");
    // The blanks at both ends are kept although ConvertCell trims a cell, so the replacement must
    // not be followed by another trimming.
    QTest::newRow("U+001F and U+0008") << QStringLiteral("\u001Fx\u0008") << QStringLiteral(" x ");
    QTest::newRow("U+FFFE, U+FFFF") << QStringLiteral("a\uFFFEb\uFFFF") << QStringLiteral("a b ");
    // Half of a surrogate pair is no character by itself. It is built from a QChar because a
    // string literal cannot name it.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("z") << QStringLiteral(" z");
    // U+10000 takes two surrogates in a QString. They form a valid pair and must be kept, unlike
    // the single one above.
    QTest::newRow("kept: umlaut, euro, U+10000")
        << QStringLiteral("\u00E4\u20AC") + QString::fromUcs4(U"\U00010000", 1)
        << QStringLiteral("\u00E4\u20AC") + QString::fromUcs4(U"\U00010000", 1);
}

void TestClipboardImport::pastedControlCharactersSaveAndReopen()
{
    QFETCH(QString, cell);
    QFETCH(QString, stored);
    xml::Document doc;
    ExchangeDocument::NewDataSet(doc);
    xml::Element p = doc.createElement(QStringLiteral("P"));
    doc.documentElement().appendChild(p);
    p.setAttribute(QStringLiteral("ID"), QStringLiteral("77"));
    // The two tabs leave the sign empty and put the cell into the third field, which the default
    // assignment reads as Messwert.
    const Table table = SplitText(QStringLiteral("0001\t\t") + cell);
    QCOMPARE(table.rows.size(), 1);
    QVERIFY(ImportRows(p, table.rows, AttributeColumns(DefaultAssignments(table.nColumns)),
                       Separators::DecimalComma).ok());
    const QString messwert = p.firstChildElement(QStringLiteral("W")).getAttribute(QStringLiteral("Messwert"));
    QCOMPARE(messwert, stored);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("eingefuegt.qd"));
    // The attribute in memory was already compared above; writing the file and opening it in a
    // second document shows that the characters also survive being saved and parsed.
    ExchangeDocument::WriteFile(doc, path);
    xml::Document again;
    const Outcome o = ExchangeDocument::OpenDataSet(again, path);
    QVERIFY2(o.ok(), qPrintable(o.text()));
    QCOMPARE(again.selectSingleNode(QStringLiteral("*/P/W")).getAttribute(QStringLiteral("Messwert")), stored);
}

void TestClipboardImport::failedSwapKeepsOldValues()
{
    xml::Document doc;
    QVERIFY(doc.loadXML(QString::fromLatin1(kDataSet)));
    xml::Element p = ClipboardImport::FindSampling(doc, 3);
    const QString before = doc.xml();

    // The second of three new values belongs to another document: appending it fails after
    // the first one went in.
    xml::Document other;
    QVERIFY(other.loadXML(QStringLiteral("<Datenaustausch/>")));
    // The assignment {0, -1, -1, -1} fills just the parameter from the first field; the other
    // attributes have no column.
    QList<xml::Element> values = BuildValueElements(p, {{QStringLiteral("1")}, {QStringLiteral("3")}},
                                                    {0, -1, -1, -1}, Separators::DecimalComma);
    // Placed in the middle, so that the failure comes when part of the work is done and has to be
    // taken back.
    values.insert(1, other.createElement(QStringLiteral("W")));
    QVERIFY_THROWS_EXCEPTION(xml::Error, ReplaceValueElements(p, values));

    QCOMPARE(ValuesText(p), QString::fromLatin1(kOldValues));
    // The whole document is compared in addition, because ValuesText leaves out the identifiers
    // and the other elements.
    QCOMPARE(doc.xml(), before);
}

// Without a sampling the import reports an error with a text instead of throwing, and it must
// notice this before it takes identifiers from the counter.
void TestClipboardImport::importWithoutSamplingFails()
{
    const unsigned int firstId = g_nNextElementID;
    const Outcome o = ImportRows(xml::Element(), {{QStringLiteral("0012")}}, {0, 1, 2, 3}, Separators::DecimalComma);
    QVERIFY(!o.ok());
    QVERIFY(o.isError());
    QVERIFY(!o.sError.isEmpty());
    QCOMPARE(g_nNextElementID, firstId);
}

// An identifier alone is not enough: the element must be a P and a direct child of the root. Kopf
// with ID 2 fails the first condition, the value with ID 4 both.
void TestClipboardImport::findSampling_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("found");

    QTest::newRow("sampling") << QString::fromLatin1(kDataSet) << 6 << true;
    QTest::newRow("header is no sampling") << QString::fromLatin1(kDataSet) << 2 << false;
    QTest::newRow("value is no child of the root") << QString::fromLatin1(kDataSet) << 4 << false;
    QTest::newRow("unknown id") << QString::fromLatin1(kDataSet) << 99 << false;
    QTest::newRow("empty document") << QString() << 3 << false;
}

void TestClipboardImport::findSampling()
{
    QFETCH(QString, xml);
    QFETCH(int, id);
    QFETCH(bool, found);
    xml::Document doc;
    // The result is not checked, because one row passes an empty text. FindSampling must then cope
    // with a document that has no root and return a null element.
    doc.loadXML(xml);
    const xml::Element p = ClipboardImport::FindSampling(doc, id);
    QCOMPARE(!p.isNull(), found);
    if (found)
        QCOMPARE(p.getAttribute(QStringLiteral("ID")), QString::number(id));
}

// The import code under test uses no widgets, so a QCoreApplication is enough to run it.
QTEST_GUILESS_MAIN(TestClipboardImport)
#include "tst_clipboardimport.moc"
