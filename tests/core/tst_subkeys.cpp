// The sub-key catalogue: lookups on the Unterschluessel rows and the validity rule of sub-keys.
// Most cases run on tests/data/subkeys.dat loaded as key data; structural cases build their
// reference document in the test.
#include "document/Documents.h"
#include "document/ReferenceData.h"
#include "document/SubKeyCatalogue.h"

#include "TestSupport.h"

#include <QtTest>

namespace {

// "Pos:Code" of each row, comma-separated, for comparing row lists in their order.
QString Describe(const QList<xml::Element> &rows)
{
    // An empty row list gives the empty string, so a data row that expects no rows simply names ""
    // as its result.
    QStringList parts;
    for (const xml::Element &row : rows)
        parts << row.getAttribute(QStringLiteral("Pos")) + QLatin1Char(':') + row.getAttribute(QStringLiteral("Code"));
    return parts.join(QLatin1Char(','));
}

} // namespace

// Tests of the catalogue functions, nearly all written as pairs: a _data slot fills a table and
// the slot of the same name runs once per table row. These pairs read the shared m_Ref. The slots
// from missingCatalogue on build or load reference data of their own, because they need a document
// with a special structure or change it while the test runs.
class TestSubKeys : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this slot once before the first test; if a check in it fails, the test slots
    // are not run.
    void initTestCase();
    // QtTest calls this slot after each test function, and for table-driven tests after each table
    // row.
    void cleanup();

    void hasSubKeys_data();
    void hasSubKeys();
    void subKeyRows_data();
    void subKeyRows();
    void subKeyOptions_data();
    void subKeyOptions();
    void findSubKeyOption_data();
    void findSubKeyOption();
    void positionCount_data();
    void positionCount();
    void builtInRuleParameters_data();
    void builtInRuleParameters();
    void validateSubKey_data();
    void validateSubKey();

    void missingCatalogue();
    void emptyReferenceDocument();
    void indexFollowsChanges();
    void listsCountByTheirTagName();
    void separateReferenceObjects();
    void processWideReferenceData();

private:
    // Loaded once in initTestCase and then just handed to the catalogue functions. A test that
    // wants to change a document uses a local CReferenceData, since changes here would reach all
    // later tests.
    CReferenceData m_Ref;
};

void TestSubKeys::initTestCase()
{
    const Outcome o = m_Ref.LoadReferenceData(testDataPath(QStringLiteral("subkeys.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

// The call names no object because the local reference objects of the finished test are already
// destroyed and their addresses are not known here. Tests that still hold their object pass its
// address instead.
void TestSubKeys::cleanup()
{
    // Reference objects on the stack of one test may reappear at the same address in the next.
    InvalidateSubKeyIndex();
}

void TestSubKeys::hasSubKeys_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<bool>("expected");

    QTest::newRow("options and labels") << "1031" << true;
    QTest::newRow("options only") << "1042" << true;
    QTest::newRow("labels only") << "0900" << true;
    QTest::newRow("rows in two lists") << "0700" << true;
    // The lookup compares parameter numbers as text, so "01031" needs rows of its own and does not
    // borrow those of "1031". The built-in rules differ here: they read the number as a decimal
    // value.
    QTest::newRow("leading zero is its own number") << "01031" << true;
    // Apostrophe and square bracket have a meaning in XPath. A lookup that pasted the number into
    // a quoted expression would break on this value, although the catalogue does have rows for it.
    QTest::newRow("quote and bracket in the number") << "0'7]" << true;
    QTest::newRow("unknown") << "0815" << false;
    QTest::newRow("empty") << "" << false;
    // Blanks are part of the number and are not trimmed, neither in front nor at the end.
    QTest::newRow("leading blank") << " 1031" << false;
    QTest::newRow("trailing blank") << "1031 " << false;
    QTest::newRow("apostrophe") << "10'31" << false;
    // Pasted into a quoted XPath comparison, this value would turn the condition into one that is
    // true for all rows. Taken as plain text it equals no number, so the answer is false.
    QTest::newRow("query syntax") << "1031' or '1'='1" << false;
    QTest::newRow("wildcard") << "*" << false;
}

void TestSubKeys::hasSubKeys()
{
    QFETCH(QString, parameter);
    QFETCH(bool, expected);

    QCOMPARE(HasSubKeys(m_Ref, parameter), expected);
}

void TestSubKeys::subKeyRows_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("rows");

    // Label rows included; the rows of both lists, in document order; duplicates kept.
    QTest::newRow("two lists") << "0700" << "1:A,1:B,2:X,2:ZZ,1:A,01:Q,1:C,2:Y";
    // 22 rows: 3 labels at Pos 0, 7 options at position 1 and 6 each at positions 2 and 3.
    // validateSubKey_data relies on the same option ranges.
    QTest::newRow("labels first")
        << "1031"
        << "0:1,0:2,0:3,1:1,1:2,1:3,1:4,1:5,1:6,1:7,2:0,2:1,2:2,2:3,2:4,2:5,3:0,3:1,3:2,3:3,3:4,3:5";
    QTest::newRow("labels only") << "0900" << "0:1,0:2";
    QTest::newRow("unknown") << "0815" << "";
}

void TestSubKeys::subKeyRows()
{
    QFETCH(QString, parameter);
    QFETCH(QString, rows);

    QCOMPARE(Describe(SubKeyRows(m_Ref, parameter)), rows);
}

void TestSubKeys::subKeyOptions_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("rows");

    // Of the eight rows of 0700, four have exactly "1" as Pos. The second 1:A stays in the result,
    // while 01:Q drops out because Pos is compared as text.
    QTest::newRow("both lists, document order") << "0700" << 1 << "1:A,1:B,1:A,1:C";
    // The list shows ZZ like any other option, although a sub-key can never use it: a position of
    // a sub-key is one character.
    QTest::newRow("multi-character code listed") << "0700" << 2 << "2:X,2:ZZ,2:Y";
    QTest::newRow("beyond the positions") << "0700" << 3 << "";
    QTest::newRow("position 0 gives the label rows") << "1031" << 0 << "0:1,0:2,0:3";
    QTest::newRow("position 1") << "1031" << 1 << "1:1,1:2,1:3,1:4,1:5,1:6,1:7";
    // Guards positions of two digits: Pos "11" has to match as a whole and must not be mixed up
    // with position 1.
    QTest::newRow("position 11") << "0500" << 11 << "11:1";
    QTest::newRow("negative position") << "0700" << -1 << "";
    QTest::newRow("unknown parameter") << "0815" << 1 << "";
}

void TestSubKeys::subKeyOptions()
{
    QFETCH(QString, parameter);
    QFETCH(int, position);
    QFETCH(QString, rows);

    QCOMPARE(Describe(SubKeyOptions(m_Ref, parameter, position)), rows);
}

void TestSubKeys::findSubKeyOption_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<int>("position");
    QTest::addColumn<QChar>("character");
    QTest::addColumn<QString>("text"); // the Text of the row found; "" when none

    // 0700 has two rows with Pos 1 and Code A. The lookup returns a single row, and the one that
    // comes first in document order is expected.
    QTest::newRow("first of two equal rows") << "0700" << 1 << QChar(u'A') << "Alpha";
    QTest::newRow("row of the second list") << "0700" << 1 << QChar(u'C') << "Gamma";
    QTest::newRow("second position") << "0700" << 2 << QChar(u'Y') << "Ypsilon";
    QTest::newRow("option of another position") << "0700" << 2 << QChar(u'A') << "";
    // The character is compared with the whole Code, so Z does not match ZZ, not even as its first
    // letter.
    QTest::newRow("multi-character code never matches") << "0700" << 2 << QChar(u'Z') << "";
    QTest::newRow("case-sensitive") << "0700" << 1 << QChar(u'a') << "";
    // The row 01:Q exists, as subKeyRows shows, but its Pos is a different text from "1".
    QTest::newRow("Pos with leading zero is not position 1") << "0700" << 1 << QChar(u'Q') << "";
    QTest::newRow("apostrophe is no option") << "0700" << 1 << QChar(u'\'') << "";
    QTest::newRow("bracket is no option") << "0700" << 1 << QChar(u'[') << "";
    QTest::newRow("label row at position 0") << "1031" << 0 << QChar(u'2') << QStringLiteral("Stärke");
    QTest::newRow("option text") << "1031" << 1 << QChar(u'3') << "faulig";
    QTest::newRow("apostrophe as code") << "0'7]" << 1 << QChar(u'\'') << "Apostroph";
    QTest::newRow("bracket as code") << "0'7]" << 1 << QChar(u']') << "Klammer";
    QTest::newRow("unknown parameter") << "0815" << 1 << QChar(u'1') << "";
}

void TestSubKeys::findSubKeyOption()
{
    QFETCH(QString, parameter);
    QFETCH(int, position);
    QFETCH(QChar, character);
    QFETCH(QString, text);

    const xml::Element row = FindSubKeyOption(m_Ref, parameter, position, character);
    // An empty expected text stands for "no row found". A table row that expects a hit therefore
    // needs a catalogue row with a non-empty Text, or this comparison fails.
    QCOMPARE(row.isNull(), text.isEmpty());
    if (!row.isNull()) {
        // Text alone would not prove the right row was found, so the three attributes that were
        // searched for are compared too. The position is turned into text without leading zeros,
        // so a row with Pos "01" would fail for position 1.
        QCOMPARE(row.getAttribute(QStringLiteral("Text")), text);
        QCOMPARE(row.getAttribute(QStringLiteral("PmtNr")), parameter);
        QCOMPARE(row.getAttribute(QStringLiteral("Pos")), QString::number(position));
        QCOMPARE(row.getAttribute(QStringLiteral("Code")), QString(character));
    }
}

void TestSubKeys::positionCount_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<int>("count");

    // The label rows at Pos 0 do not count as a position: 1031 has rows at 0, 1, 2 and 3 and gives
    // 3. For the same reason 0900, which has labels only, gives 0.
    QTest::newRow("three positions and labels") << "1031" << 3;
    QTest::newRow("two positions") << "0700" << 2;
    QTest::newRow("labels only") << "0900" << 0;
    QTest::newRow("eleven positions") << "0500" << 11;
    QTest::newRow("unknown") << "0815" << 0;
}

void TestSubKeys::positionCount()
{
    QFETCH(QString, parameter);
    QFETCH(int, count);

    QCOMPARE(SubKeyPositionCount(m_Ref, parameter), count);
}

void TestSubKeys::builtInRuleParameters_data()
{
    // The function under test takes no reference data: whether a built-in rule exists depends on
    // the parameter number alone, not on the loaded catalogue.
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<bool>("expected");

    QTest::newRow("1026") << "1026" << true;
    QTest::newRow("1031") << "1031" << true;
    QTest::newRow("1042") << "1042" << true;
    QTest::newRow("1052") << "1052" << true;
    // Read as a decimal number, 01031 is 1031 and so has its rule, whereas 10310 below is another
    // number and not a match by its beginning.
    QTest::newRow("leading zero") << "01031" << true;
    QTest::newRow("other parameter") << "1027" << false;
    QTest::newRow("longer number") << "10310" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters") << "abc" << false;
}

void TestSubKeys::builtInRuleParameters()
{
    QFETCH(QString, parameter);
    QFETCH(bool, expected);

    QCOMPARE(HasBuiltInSubKeyRule(parameter), expected);
}

void TestSubKeys::validateSubKey_data()
{
    // A sub-key is valid when its first character is an option at position 1, its second at
    // position 2 and so on, and no position with options is left over. For the four parameters
    // with a built-in rule it must also fit that pattern. The rows below are chosen so that the
    // two conditions can fail separately.
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("subKey");
    QTest::addColumn<bool>("valid");

    // 1031: catalogue 1-7 / 0-5 / 0-5; built-in {1}{0}{0} or {2-7}{0-5}{0-5}.
    QTest::newRow("1031 100") << "1031" << "100" << true;
    QTest::newRow("1031 250") << "1031" << "250" << true;
    QTest::newRow("1031 755") << "1031" << "755" << true;
    QTest::newRow("1031 200") << "1031" << "200" << true;
    // Both characters are options at their positions, but position 3 has options too, so the
    // sub-key is one character short.
    QTest::newRow("1031 10: option at position 3") << "1031" << "10" << false;
    QTest::newRow("1031 1000: no option at position 4") << "1031" << "1000" << false;
    QTest::newRow("1031 800: 8 no option") << "1031" << "800" << false;
    QTest::newRow("1031 756: 6 no option") << "1031" << "756" << false;
    // The catalogue alone would accept this: 1, 5 and 0 are options at positions 1, 2 and 3. The
    // built-in rule rejects it because 1 may be followed by 00 only.
    QTest::newRow("1031 150: built-in rule") << "1031" << "150" << false;
    QTest::newRow("1031 101: built-in rule") << "1031" << "101" << false;
    QTest::newRow("1031 empty") << "1031" << "" << false;

    // 1042: catalogue 1-3 / 0-6 / 0-7; built-in {1}{0}{0} or {2,3}{0-6}{0-7}, not 200, 300.
    QTest::newRow("1042 200") << "1042" << "200" << false;
    QTest::newRow("1042 300") << "1042" << "300" << false;
    QTest::newRow("1042 210") << "1042" << "210" << true;
    QTest::newRow("1042 301") << "1042" << "301" << true;
    QTest::newRow("1042 100") << "1042" << "100" << true;
    QTest::newRow("1042 367") << "1042" << "367" << true;
    QTest::newRow("1042 110: built-in rule") << "1042" << "110" << false;
    QTest::newRow("1042 377: 7 no option at 2") << "1042" << "377" << false;
    QTest::newRow("1042 368: 8 no option at 3") << "1042" << "368" << false;

    // 1026: catalogue 1-3 / 0-9; built-in {1}{0} or {2,3}{1-9}.
    QTest::newRow("1026 10") << "1026" << "10" << true;
    QTest::newRow("1026 21") << "1026" << "21" << true;
    QTest::newRow("1026 39") << "1026" << "39" << true;
    // Here the pattern itself shuts out the zero: after 2 or 3 it wants 1-9, although the
    // catalogue has 0 as an option at position 2.
    QTest::newRow("1026 20: built-in rule") << "1026" << "20" << false;
    QTest::newRow("1026 11: built-in rule") << "1026" << "11" << false;
    QTest::newRow("1026 1: option at position 2") << "1026" << "1" << false;
    QTest::newRow("1026 100: no option at position 3") << "1026" << "100" << false;
    QTest::newRow("1026 empty") << "1026" << "" << false;

    // 1052: catalogue 1-3 / 0-9 / 0-4; built-in {1}{0}{0} or {2,3}{0-9}{0-4}, not 200, 300.
    QTest::newRow("1052 100") << "1052" << "100" << true;
    QTest::newRow("1052 294") << "1052" << "294" << true;
    QTest::newRow("1052 310") << "1052" << "310" << true;
    QTest::newRow("1052 200") << "1052" << "200" << false;
    QTest::newRow("1052 300") << "1052" << "300" << false;
    // 4 is an option at position 3, as 294 shows, but after a leading 1 the built-in rule wants
    // 00.
    QTest::newRow("1052 104: built-in rule") << "1052" << "104" << false;
    QTest::newRow("1052 295: 5 no option at 3") << "1052" << "295" << false;

    // The parameter is read as a decimal number for the built-in rules: 01031 is 1031.
    QTest::newRow("01031 100") << "01031" << "100" << true;
    QTest::newRow("01031 550") << "01031" << "550" << true;
    QTest::newRow("01031 150: built-in rule of 1031") << "01031" << "150" << false;

    // Labels only: just the empty sub-key.
    QTest::newRow("labels only, empty") << "0900" << "" << true;
    QTest::newRow("labels only, one character") << "0900" << "1" << false;

    // Generic parameter of two positions, options from two lists.
    QTest::newRow("0700 AX") << "0700" << "AX" << true;
    QTest::newRow("0700 BY: options of the second list") << "0700" << "BY" << true;
    // Options of both lists form one set per position, so C from the second list may be combined
    // with X.
    QTest::newRow("0700 CX: option of the second list") << "0700" << "CX" << true;
    QTest::newRow("0700 A: too short") << "0700" << "A" << false;
    QTest::newRow("0700 AXX: too long") << "0700" << "AXX" << false;
    QTest::newRow("0700 ax: case-sensitive") << "0700" << "ax" << false;
    QTest::newRow("0700 AZ: multi-character code") << "0700" << "AZ" << false;
    // ZZ is not consumed as one option. The sub-key is read character by character, which gives
    // three characters for two positions.
    QTest::newRow("0700 AZZ") << "0700" << "AZZ" << false;
    QTest::newRow("0700 QX: Pos 01 is not position 1") << "0700" << "QX" << false;
    QTest::newRow("0700 apostrophe") << "0700" << "'X" << false;
    QTest::newRow("0700 bracket") << "0700" << "A[" << false;
    QTest::newRow("0700 eleven characters") << "0700" << "AXAXAXAXAXA" << false;

    // Quote characters as catalogue values are matched literally.
    QTest::newRow("apostrophe as option") << "0'7]" << "'" << true;
    QTest::newRow("bracket as option") << "0'7]" << "]" << true;
    QTest::newRow("bracket not an option") << "0'7]" << "[" << false;

    // More than ten characters are never valid, even where every position has an option.
    QTest::newRow("0500 ten characters: position 11 has options") << "0500" << "1111111111" << false;
    QTest::newRow("0500 eleven characters") << "0500" << "11111111111" << false;

    // Parameter without rows: only the empty sub-key.
    QTest::newRow("unknown, empty") << "0815" << "" << true;
    QTest::newRow("unknown, one character") << "0815" << "1" << false;
}

void TestSubKeys::validateSubKey()
{
    QFETCH(QString, parameter);
    QFETCH(QString, subKey);
    QFETCH(bool, valid);

    QCOMPARE(ValidateSubKey(m_Ref, parameter, subKey), valid);
}

void TestSubKeys::missingCatalogue()
{
    CReferenceData ref;
    // The row carries complete attributes for 1031 but stands in a list named Untergruppe. Rows
    // count only inside Unterschluessel lists, so the catalogue is empty for the functions below.
    QVERIFY(ref.document().loadXML(QStringLiteral(
        "<Schluesseldaten><Parameter><Z Code=\"1031\" Text=\"Geruch\"/></Parameter>"
        "<Untergruppe><Z PmtNr=\"1031\" Pos=\"1\" Code=\"1\" Text=\"anderer Listenname\"/></Untergruppe>"
        "</Schluesseldaten>")));

    QVERIFY(!HasSubKeys(ref, QStringLiteral("1031")));
    QVERIFY(SubKeyRows(ref, QStringLiteral("1031")).isEmpty());
    QCOMPARE(SubKeyPositionCount(ref, QStringLiteral("1031")), 0);
    QVERIFY(ValidateSubKey(ref, QStringLiteral("0815"), QString()));
    QVERIFY(!ValidateSubKey(ref, QStringLiteral("0815"), QStringLiteral("1")));
    // The built-in rules still apply: no pattern allows the empty sub-key.
    QVERIFY(!ValidateSubKey(ref, QStringLiteral("1031"), QString()));
}

void TestSubKeys::emptyReferenceDocument()
{
    // The lookups must cope with a missing root element and answer as they do for an unknown
    // parameter.
    CReferenceData ref; // nothing loaded: no root element
    QVERIFY(!HasSubKeys(ref, QStringLiteral("1031")));
    QVERIFY(SubKeyOptions(ref, QStringLiteral("1031"), 1).isEmpty());
    QVERIFY(FindSubKeyOption(ref, QStringLiteral("1031"), 1, QChar(u'1')).isNull());
    // 100 fits the built-in pattern of 1031, so the rejection comes from the catalogue, which has
    // no option for any of the three characters. A built-in rule does not replace the catalogue.
    QVERIFY(!ValidateSubKey(ref, QStringLiteral("1031"), QStringLiteral("100")));
}

// Goes through the changes in a fixed order, each step building on the document left by the one
// before. Lists added to or removed from the root are noticed without a call, while rows changed
// inside a list and a reloaded document are followed by InvalidateSubKeyIndex.
void TestSubKeys::indexFollowsChanges()
{
    CReferenceData ref;
    QVERIFY(ref.document().loadXML(QStringLiteral(
        "<Schluesseldaten><Unterschluessel>"
        "<Z PmtNr=\"4711\" Pos=\"1\" Code=\"A\" Text=\"a\"/>"
        "</Unterschluessel></Schluesseldaten>")));
    // These lookups also put the index to use before the document changes. Without them the later
    // checks could pass on an index built afterwards and would prove nothing about stale entries.
    QVERIFY(HasSubKeys(ref, QStringLiteral("4711")));
    QVERIFY(!HasSubKeys(ref, QStringLiteral("4712")));

    // A list appended to the root is seen without further ado.
    xml::Document &doc = ref.document();
    xml::Element list = doc.createElement(QStringLiteral("Unterschluessel"));
    xml::Element row = doc.createElement(QStringLiteral("Z"));
    row.setAttribute(QStringLiteral("PmtNr"), QStringLiteral("4712"));
    row.setAttribute(QStringLiteral("Pos"), QStringLiteral("1"));
    row.setAttribute(QStringLiteral("Code"), QStringLiteral("B"));
    // The row goes into the list before the list goes under the root, so the root gains a complete
    // list in one step. A row added afterwards would be the other case, which needs an
    // invalidation.
    list.appendChild(row);
    doc.documentElement().appendChild(list);
    QVERIFY(HasSubKeys(ref, QStringLiteral("4712")));
    QVERIFY(ValidateSubKey(ref, QStringLiteral("4712"), QStringLiteral("B")));

    // A row added inside an existing list is seen once the index is invalidated.
    xml::Element row2 = doc.createElement(QStringLiteral("Z"));
    row2.setAttribute(QStringLiteral("PmtNr"), QStringLiteral("4711"));
    row2.setAttribute(QStringLiteral("Pos"), QStringLiteral("2"));
    row2.setAttribute(QStringLiteral("Code"), QStringLiteral("C"));
    // The new row belongs to 4711 but goes into the list that was made for 4712, so the rows of
    // 4711 are now spread over two lists.
    list.appendChild(row2);
    InvalidateSubKeyIndex(&ref);
    QCOMPARE(Describe(SubKeyRows(ref, QStringLiteral("4711"))), QStringLiteral("1:A,2:C"));
    // The new row gives 4711 a second position. "A" alone is now too short, and "AC" is the valid
    // form.
    QVERIFY(!ValidateSubKey(ref, QStringLiteral("4711"), QStringLiteral("A")));
    QVERIFY(ValidateSubKey(ref, QStringLiteral("4711"), QStringLiteral("AC")));

    // A list removed from the root no longer counts.
    doc.documentElement().removeChild(list);
    QVERIFY(!HasSubKeys(ref, QStringLiteral("4712")));
    QCOMPARE(Describe(SubKeyRows(ref, QStringLiteral("4711"))), QStringLiteral("1:A"));

    // A reloaded document, with the index invalidated as the owner of the document does.
    QVERIFY(ref.document().loadXML(QStringLiteral(
        "<Schluesseldaten><Unterschluessel>"
        "<Z PmtNr=\"4713\" Pos=\"1\" Code=\"D\" Text=\"d\"/>"
        "</Unterschluessel></Schluesseldaten>")));
    InvalidateSubKeyIndex(&ref);
    QVERIFY(!HasSubKeys(ref, QStringLiteral("4711")));
    QVERIFY(HasSubKeys(ref, QStringLiteral("4713")));
}

void TestSubKeys::listsCountByTheirTagName()
{
    // A list counts by its tag name as written: in a default namespace it counts, with a
    // prefix it does not. Lists in a new order give the rows in the new order.
    CReferenceData ref;
    // Three lists with the codes A, B and C tell in the result which of them were counted: A has
    // no namespace, B a default namespace, C a prefix.
    QVERIFY(ref.document().loadXML(QStringLiteral(
        "<Schluesseldaten xmlns:x=\"urn:x\">"
        "<Unterschluessel><Z PmtNr=\"4711\" Pos=\"1\" Code=\"A\"/></Unterschluessel>"
        "<Unterschluessel xmlns=\"urn:y\"><Z PmtNr=\"4711\" Pos=\"1\" Code=\"B\"/></Unterschluessel>"
        "<x:Unterschluessel><Z PmtNr=\"4711\" Pos=\"1\" Code=\"C\"/></x:Unterschluessel>"
        "</Schluesseldaten>")));
    QCOMPARE(Describe(SubKeyRows(ref, QStringLiteral("4711"))), QStringLiteral("1:A,1:B"));
    xml::Element root = ref.root();
    const xml::Element first = root.firstChildElement();
    const xml::Element second = first.nextSiblingElement();
    // Inserting a node that is already in the tree moves it, as the DOM defines, so the root keeps
    // the same lists and just their order changes. The index has to notice this too, since no
    // invalidation is called.
    root.insertBefore(second, first);
    QCOMPARE(Describe(SubKeyRows(ref, QStringLiteral("4711"))), QStringLiteral("1:B,1:A"));
    // After the move, first is the list with code A, now in second place. Removing it leaves B as
    // the single option of 4711.
    root.removeChild(first);
    QCOMPARE(Describe(SubKeyRows(ref, QStringLiteral("4711"))), QStringLiteral("1:B"));
    QVERIFY(ValidateSubKey(ref, QStringLiteral("4711"), QStringLiteral("B")));
    QVERIFY(!ValidateSubKey(ref, QStringLiteral("4711"), QStringLiteral("A")));
}

void TestSubKeys::separateReferenceObjects()
{
    // Uses the number 1031 on purpose, which m_Ref also has, but with one position instead of
    // three. An index kept under the parameter number alone would mix up the two.
    CReferenceData other;
    QVERIFY(other.document().loadXML(QStringLiteral(
        "<Schluesseldaten><Unterschluessel>"
        "<Z PmtNr=\"1031\" Pos=\"1\" Code=\"1\" Text=\"eins\"/>"
        "</Unterschluessel></Schluesseldaten>")));

    // Each object answers from its own catalogue, in any order of asking.
    QCOMPARE(SubKeyPositionCount(m_Ref, QStringLiteral("1031")), 3);
    QCOMPARE(SubKeyPositionCount(other, QStringLiteral("1031")), 1);
    QVERIFY(HasSubKeys(m_Ref, QStringLiteral("0700")));
    QVERIFY(!HasSubKeys(other, QStringLiteral("0700")));
    // 100 fits the built-in rule in both calls. The difference comes from the catalogues: other
    // has no options at positions 2 and 3.
    QVERIFY(ValidateSubKey(m_Ref, QStringLiteral("1031"), QStringLiteral("100")));
    QVERIFY(!ValidateSubKey(other, QStringLiteral("1031"), QStringLiteral("100")));
}

// Covers the overloads without a reference argument, which answer from the object returned by
// ReferenceData(). The data loaded here stays loaded for the rest of the process; QtTest runs the
// slots in the order of their declaration, so no other test of this class follows.
void TestSubKeys::processWideReferenceData()
{
    const Outcome o = ReferenceData().LoadReferenceData(testDataPath(QStringLiteral("subkeys.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
    // Done by hand after loading, as for the reloaded document in indexFollowsChanges, so that no
    // index from an earlier content of this object is used.
    InvalidateSubKeyIndex(&ReferenceData());

    // The expected values repeat those of the table-driven tests, because the same data file is
    // loaded; a difference would point to the overloads.
    QVERIFY(HasSubKeys(QStringLiteral("1031")));
    QVERIFY(!HasSubKeys(QStringLiteral("0815")));
    QCOMPARE(Describe(SubKeyRows(QStringLiteral("0900"))), QStringLiteral("0:1,0:2"));
    QCOMPARE(Describe(SubKeyOptions(QStringLiteral("0700"), 2)), QStringLiteral("2:X,2:ZZ,2:Y"));
    QCOMPARE(FindSubKeyOption(QStringLiteral("0700"), 1, QChar(u'C')).getAttribute(QStringLiteral("Text")),
             QStringLiteral("Gamma"));
    QCOMPARE(SubKeyPositionCount(QStringLiteral("1031")), 3);
    QVERIFY(ValidateSubKey(QStringLiteral("1031"), QStringLiteral("250")));
    QVERIFY(!ValidateSubKey(QStringLiteral("1031"), QStringLiteral("150")));
}

// Runs the tests with a QCoreApplication and without a GUI. The class with Q_OBJECT is defined in
// this source file, so its moc file has to be included below; otherwise its meta-object code would
// be missing at link time.
QTEST_GUILESS_MAIN(TestSubKeys)
#include "tst_subkeys.moc"
