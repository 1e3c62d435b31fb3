// The reader of the ASCII exchange format and the import sequence: every fault
// message with its fill-ins, a full fixture imported attribute by attribute, line ends,
// escaping, the header block with a fifteenth line, the file-type list and bad input.
#include "TestSupport.h"

#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/Messages.h"
#include "document/ReferenceData.h"
#include "exchange/CodePage.h"
#include "exchange/ExchangeFileTypes.h"
#include "exchange/ExchangeFormat.h"
#include "exchange/ExchangeImport.h"
#include "exchange/ExchangeReader.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// FoldText() turns every apostrophe of the file into this character and Escape() writes it out as
// &#39;, so a value can't end the single-quoted XML attribute it is put into. A DEL that came from
// the file itself would become an apostrophe in the same way, which is why faults_data() expects
// fault 9201 for it.
const QString kDel = QString(QChar(0x7F));

// A small valid exchange file, line by line (LF joins them).
QStringList baseLines()
{
    return {
        QStringLiteral("/DATENAUSTAUSCH/V2.0/ASCII/<>/"),
        QStringLiteral("<KOPF>"),
        QStringLiteral("WASSER - ABWASSER - ANALYSE"),
        QStringLiteral("Schnittstellenversion:2.0"),
        QStringLiteral("Datum des ersten Speicherns:01.02.2024"),
        QStringLiteral("Überwachungsdatum:31.01.2024"),
        QStringLiteral("Art der Überwachung:B"),
        QStringLiteral("Anlaß der Untersuchung:MU"),
        QStringLiteral("Name Betreiber/Träger/Unternehmen:Betreiber"),
        QStringLiteral("Absender:Absender"),
        QStringLiteral("Labor - ID:101"),
        QStringLiteral("Laborname:Landeslabor"),
        QStringLiteral("Empfänger:Amt"),
        QStringLiteral("Betreff:Test"),
        QStringLiteral("Art des überwachten Objekts:WVA"),
        QStringLiteral("Übergeordnete Objektkennzahl:4110000000001"),
        QStringLiteral("Bezeichnung:Werk"),
        QStringLiteral("<KOPFENDE>"),
        QStringLiteral("<DATEI:DATEN:ASC::Daten der Probenahmen und Analysen>"),
        QStringLiteral("P\tID1\tTW\t01.02.2024\t15:09\tS\t4110000000002\tStelle\tWerk"),
        QStringLiteral("W\t0001\tX\t\t7,5"),
        QStringLiteral("B\tBemerkung"),
        QStringLiteral("<DATEI:BEMERKUNG:ASC::Beurteilung des Gesamtbefundes>"),
        QStringLiteral("Alles gut."),
        QStringLiteral("<Ende DATENAUSTAUSCH >"),
    };
}

// Header row r stands at kFirstHeaderLine + r. The fourteen rows fill indices 3 to 16, so
// kFirstHeaderLine + 14 is the place of <KOPFENDE>; an insert there adds a line at the end of the
// header block.
constexpr int kFirstHeaderLine = 3;   // index of "Schnittstellenversion:" in baseLines()
constexpr int kDataMarkerLine = 18;
// The P, W and B lines stand at indices 19 to 21, followed by the assessment marker at 22, the
// single assessment line at 23 (kFirstDataLine + 4) and the end marker at 24.
constexpr int kFirstDataLine = 19;
constexpr int kDataLineCount = 3;

QString joined(const QStringList &lines)
{
    // The last line gets its LF too, so text appended to the result starts on a line of its own.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString baseText()
{
    return joined(baseLines());
}

// The base file with header row `row` (0-13) replaced by `line`.
QString withHeaderLine(int row, const QString &line)
{
    // Example: row 10 is index 13, the Betreff line. The caller passes the whole line with its
    // label, which lets a test damage the label as well as the value.
    QStringList lines = baseLines();
    lines[kFirstHeaderLine + row] = line;
    return joined(lines);
}

// The base file with other data lines.
QString withDataLines(const QStringList &data)
{
    QStringList lines = baseLines();
    // The index stays the same on each pass because the list closes up after a removal. With an
    // empty data list nothing is put back and the data marker is followed directly by the
    // assessment marker.
    for (int i = 0; i < kDataLineCount; ++i)
        lines.removeAt(kFirstDataLine);
    for (int i = 0; i < data.size(); ++i)
        lines.insert(kFirstDataLine + i, data.at(i));
    return joined(lines);
}

// The base file with one text replaced by another (first occurrence).
QString replacedOnce(const QString &from, const QString &to)
{
    QString text = baseText();
    const qsizetype pos = text.indexOf(from);
    // The searched text must occur in the base file. An edit of baseLines() that drops it stops
    // here, in builds with active assertions, instead of producing a row that tests something
    // else.
    Q_ASSERT(pos >= 0);
    return text.replace(pos, from.size(), to);
}

QString label(int row)
{
    // The label includes its closing colon, for example "Betreff:", so tests append a value
    // directly and use the same string as the first fill-in of message 9050.
    return ExchangeFormat::HeaderLabel(row);
}

// A P line with the given fields (tabs between them).
QString pLine(const QStringList &fields)
{
    // The kind letter is not part of the list, so fields[0] is the sample ID and the indices agree
    // with ExchangeFormat::PFields(). Empty strings at the end still produce their tabs.
    return QStringLiteral("P\t") + fields.join(QLatin1Char('\t'));
}

// The time is minutes first in the file: "15:09" is stored as "09:15". Index 3 is therefore the
// one field that needs a colon, and tests that overwrite all fields treat it separately.
QStringList validPFields()
{
    return {QStringLiteral("ID1"), QStringLiteral("TW"), QStringLiteral("01.02.2024"), QStringLiteral("15:09"),
            QStringLiteral("S"), QStringLiteral("4110000000002"), QStringLiteral("Stelle"), QStringLiteral("Werk")};
}

// The pretreatment "X" means none and arrives as an empty attribute. The third field is left empty
// on purpose, so the line also carries two tabs in a row.
QStringList validWFields()
{
    return {QStringLiteral("0001"), QStringLiteral("X"), QStringLiteral(""), QStringLiteral("7,5")};
}

QString wLine(const QStringList &fields)
{
    return QStringLiteral("W\t") + fields.join(QLatin1Char('\t'));
}

// The data set is the new empty one: Kopf with its 13 empty attributes, nothing else.
void verifyNewEmptyDataSet(const xml::Document &doc)
{
    // A failing check in this helper records the failure but returns from the helper alone; the
    // calling test runs on. A caller that loops has to ask QTest::currentTestFailed() itself.
    const xml::Element root = doc.documentElement();
    QVERIFY(!root.isNull());
    QCOMPARE(root.tagName(), QStringLiteral("Datenaustausch"));
    QCOMPARE(root.getAttribute(QStringLiteral("AppInfo")), ProgramTitle());
    QCOMPARE(root.getAttribute(QStringLiteral("AppVersion")), ProgramVersion());
    const QList<xml::Element> children = root.childElements();
    QCOMPARE(children.size(), 1);
    QCOMPARE(children.at(0).tagName(), QStringLiteral("Kopf"));
    const QStringList names = children.at(0).attributeNames();
    // Fourteen names are the 13 header attributes plus ID. ID is left out of the emptiness check
    // below because it carries a value even in a new data set.
    QCOMPARE(names.size(), 14);
    for (const QString &name : names)
        if (name != QLatin1String("ID"))
            QVERIFY2(children.at(0).getAttribute(name).isEmpty(), qPrintable(name));
}

xml::Element kopfOf(const xml::Document &doc)
{
    return doc.documentElement().firstChildElement(QStringLiteral("Kopf"));
}

QList<xml::Element> childrenNamed(const xml::Element &parent, const QString &name)
{
    // Direct children alone are looked at, so W elements inside a P are not found from the root.
    QList<xml::Element> result;
    for (const xml::Element &e : parent.childElements())
        if (e.tagName() == name)
            result.append(e);
    return result;
}

// Attribute names and values of an element in their order, ID left out.
QList<QPair<QString, QString>> attributesOf(const xml::Element &e)
{
    // The result is a list and not a map, so comparing it tests the attribute order together with
    // the values. ID is left out because its value depends on how many elements were created
    // before.
    QList<QPair<QString, QString>> result;
    for (const QString &name : e.attributeNames())
        if (name != QLatin1String("ID"))
            result.append({name, e.getAttribute(name)});
    return result;
}

using Attributes = QList<QPair<QString, QString>>;

} // namespace

// Qt Test runs the private slots in the order of their declaration, initTestCase() first, and
// calls a slot once per row when a slot of the same name with _data exists. Most checks go one of
// two ways: ExchangeReader::Read() or ReadBytes() to compare the built XML text, or ExchangeImport
// into m_Doc to compare the loaded elements. Where both are used, the pair shows which stage
// raises a fault.
class TestExchangeReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The reader's faults.
    void faults_data();
    void faults();
    void faultTexts_data();
    void faultTexts();
    void faultLeavesNewEmptyDataSet();

    // The header.
    void headerValuesOfExactMaximumAreAccepted();
    void fifteenthHeaderLine_data();
    void fifteenthHeaderLine();
    void labornameJoinedAndDropped();
    void leadingBlanksOnLaborLines_data();
    void leadingBlanksOnLaborLines();
    void emptyElementsHoldNoLineBreak();
    void windows1252BytesArrive();

    // The full fixture.
    void fullFixtureBuiltText();
    void fullFixtureImported();
    void fullFixtureIdentifiersAreFresh();

    // Lines, escaping, data lines.
    void lineEnds_data();
    void lineEnds();
    void escapeFunction();
    void escapingInBuiltText();
    void specialCharactersArrive_data();
    void specialCharactersArrive();
    void dataLineRules();
    void dataFieldsOfExactMaximumAreAccepted();
    void textOutsideTheBlocksIsIgnored();
    void emptyBlocks();

    // The import sequence.
    void emptyTextIsNoImport();
    void nulEndsTheText();
    void builtTextThatDoesNotLoadGives202_data();
    void builtTextThatDoesNotLoadGives202();
    void unreadableFile();

    // The file-type list.
    void fileTypeFilter();
    void fileTypeFilterOfEmptyList();
    void nameFiltersFromFilterText_data();
    void nameFiltersFromFilterText();

    // Bad input.
    void anyBytesEndInMessageOrDocument();
    void largeFileImportsWhole();

private:
    // Shared by the tests, so each one starts with whatever the one before left in it. That works
    // because an import replaces the whole data set, on success and on failure. A test that needs
    // a filled document beforehand must import one itself.
    xml::Document m_Doc;
};

void TestExchangeReader::initTestCase()
{
    // The start value makes element IDs begin at a positive number;
    // fullFixtureIdentifiersAreFresh() requires every ID to be greater than zero.
    g_nNextElementID = 1;
    // fileTypeFilter() depends on this load, since reference data with nothing loaded yields an
    // empty filter. If the check below fails, Qt Test skips the other tests.
    const Outcome o = ReferenceData().LoadReferenceData(keyDataPath());
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

// ---------------------------------------------------------------------------------------------
// Faults

void TestExchangeReader::faults_data()
{
    // Each row holds a complete file text, the message number and the message's fill-ins in their
    // order. The rows follow the order of the reader's steps, so a row must leave everything that
    // is checked earlier intact, or it would get the earlier message.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("args");

    // Used for messages without fill-ins. The comparison with an empty list also proves that the
    // reader adds none.
    const QStringList none;

    // Step 2: the identification, <KOPF> after it, the subject line after <KOPF>.
    QTest::newRow("9001 identification missing")
        << replacedOnce(QStringLiteral("/DATENAUSTAUSCH/V2.0/ASCII/<>/"), QStringLiteral("/DATENAUSTAUSCH/V2.1/ASCII/<>/"))
        << 9001 << none;
    // The later <KOPFENDE> doesn't contain "<KOPF>" with its closing bracket, so it can't stand in
    // for the damaged marker.
    QTest::newRow("9002 <KOPF> missing") << replacedOnce(QStringLiteral("<KOPF>\n"), QStringLiteral("<KOPF\n")) << 9002 << none;
    // The marker is present but comes too early. The row shows that the search starts behind the
    // identification and not at the beginning of the text.
    QTest::newRow("9002 <KOPF> only before the identification")
        << QStringLiteral("<KOPF>\n") + replacedOnce(QStringLiteral("<KOPF>\n"), QString()) << 9002 << none;
    QTest::newRow("9003 subject line missing")
        << replacedOnce(QStringLiteral("WASSER - ABWASSER - ANALYSE"), QStringLiteral("WASSER - ANALYSE")) << 9003 << none;
    // The same idea one step later: the subject line counts only when it follows <KOPF>.
    QTest::newRow("9003 subject line only before <KOPF>")
        << QStringLiteral("WASSER - ABWASSER - ANALYSE\n") + replacedOnce(QStringLiteral("WASSER - ABWASSER - ANALYSE\n"), QString())
        << 9003 << none;

    // Step 3: the header block.
    QTest::newRow("9011 first header label missing")
        << withHeaderLine(0, QStringLiteral("Schnittstellenversion_:2.0")) << 9011 << none;
    QTest::newRow("9012 <KOPFENDE> missing") << replacedOnce(QStringLiteral("<KOPFENDE>"), QStringLiteral("<KOPF-ENDE>")) << 9012 << none;
    // The proper <KOPFENDE> is still in its place further down. The first one found is the one
    // that counts, and it lies before the first label, so the order is wrong although no marker is
    // missing.
    QTest::newRow("9010 <KOPFENDE> before the first header line")
        << replacedOnce(QStringLiteral("WASSER - ABWASSER - ANALYSE\n"), QStringLiteral("WASSER - ABWASSER - ANALYSE\n<KOPFENDE>\n"))
        << 9010 << none;

    // Step 4: lengths. Every row one character over its maximum.
    const ExchangeFormat::HeaderRow *rows = ExchangeFormat::HeaderRows();
    // The value is built from the table's own maximum. For the version, with a maximum of 3, it is
    // "9999", and the fill-ins are "Schnittstellenversion:", "3" and "9999". Laborname is
    // included: it has a length limit although it gets no attribute of its own.
    for (int i = 0; i < ExchangeFormat::kHeaderRowCount; ++i) {
        const QString value(rows[i].nMaxLength + 1, QLatin1Char('9'));
        QTest::addRow("9050 header row %d too long", i + 1)
            << withHeaderLine(i, label(i) + value) << 9050
            << QStringList{label(i), QString::number(rows[i].nMaxLength), value};
    }
    // The blank after the colon belongs to the value, which makes " 2.0" four characters against a
    // maximum of three. Blanks are tolerated before a label, not cut off after it.
    QTest::newRow("9050 blank before the version")
        << withHeaderLine(0, QStringLiteral("Schnittstellenversion: 2.0")) << 9050
        << QStringList{QStringLiteral("Schnittstellenversion:"), QStringLiteral("3"), QStringLiteral(" 2.0")};
    // 49 letters plus "'s" make 51 characters, one too many. Inside the reader the apostrophe is
    // held as DEL, so the message has to turn it back before showing the value.
    QTest::newRow("9050 apostrophe shown as itself")
        << withHeaderLine(10, QStringLiteral("Betreff:") + QString(49, QLatin1Char('a')) + QStringLiteral("'s")) << 9050
        << QStringList{QStringLiteral("Betreff:"), QStringLiteral("50"), QString(49, QLatin1Char('a')) + QStringLiteral("'s")};
    // "A:BCDE" has six characters against a maximum of five. Counting from the last colon would
    // give "BCDE", four characters, and the fault would be missed.
    QTest::newRow("9050 value with a colon counts from the label's colon")
        << withHeaderLine(4, QStringLiteral("Anlaß der Untersuchung:A:BCDE")) << 9050
        << QStringList{label(4), QStringLiteral("5"), QStringLiteral("A:BCDE")};

    // Step 5: each label must be found.
    for (int i = 1; i < ExchangeFormat::kHeaderRowCount; ++i) {
        // A missing Laborname is reported as a wrong order, 9010, and not through nMissingMessage;
        // the row after the loop covers it.
        if (i == ExchangeFormat::kLabornameRow)
            continue;
        QString misspelt = label(i);
        // The underscore goes in front of the colon: "Betreff:" becomes "Betreff_:". Damage inside
        // the label makes it unfindable. A stray character before an intact label would give 9200
        // instead.
        misspelt.insert(misspelt.size() - 1, QLatin1Char('_'));
        // The value of the base file is kept, "Test" for Betreff, so the length check that comes
        // first has nothing to report.
        const QString value = baseLines().at(kFirstHeaderLine + i).mid(label(i).size());
        QTest::addRow("%d label of row %d missing", rows[i].nMissingMessage, i + 1)
            << withHeaderLine(i, misspelt + value) << rows[i].nMissingMessage << none;
    }
    // The reader joins the laboratory name to the laboratory code, so it expects the two lines
    // next to each other. A line there without the label breaks this pair, just as the swapped
    // lines in the next row do.
    QTest::newRow("9010 Laborname label missing")
        << withHeaderLine(8, QStringLiteral("Labor-Name:Landeslabor")) << 9010 << none;
    {
        QStringList lines = baseLines();
        lines.swapItemsAt(kFirstHeaderLine + 8, kFirstHeaderLine + 9); // Empfänger before Laborname
        QTest::newRow("9010 Laborname not directly after Labor - ID") << joined(lines) << 9010 << none;
    }

    // Step 6: the data block.
    QTest::newRow("9031 data marker missing")
        << replacedOnce(QStringLiteral("<DATEI:DATEN:ASC::Daten der Probenahmen und Analysen>"),
                        QStringLiteral("<DATEI:DATEN:ASC::Daten>"))
        << 9031 << none;
    // The search here is for the beginning "<DATEI:BEMERKUNG" alone. Step 9 looks for the full
    // marker with its description and has its own message, 9041.
    QTest::newRow("9032 no <DATEI:BEMERKUNG at all")
        << replacedOnce(QStringLiteral("<DATEI:BEMERKUNG"), QStringLiteral("<DATEI:ANMERKUNG")) << 9032 << none;
    // The marker text is put into the Betreff value, where its 16 characters pass the length
    // check. It becomes the first occurrence in the text and lies before the data marker.
    QTest::newRow("9030 <DATEI:BEMERKUNG before the data marker")
        << withHeaderLine(10, QStringLiteral("Betreff:<DATEI:BEMERKUNG")) << 9030 << none;

    // Step 7: the state machine.
    const QString p = pLine(validPFields());
    const QString w = wLine(validWFields());
    const QString b = QStringLiteral("B\tBemerkung");
    // The rows from here mark the borders of the state machine. A P may come first or after a W or
    // B, a W after a P or another W, and a B after a W. A P may also be the last line of the
    // block, as dataLineRules() shows.
    QTest::newRow("9033 P after P") << withDataLines({p, p, w}) << 9033 << none;
    QTest::newRow("9034 W first") << withDataLines({w, p, w}) << 9034 << none;
    QTest::newRow("9034 W after B") << withDataLines({p, w, b, w}) << 9034 << none;
    QTest::newRow("9035 B first") << withDataLines({b}) << 9035 << none;
    QTest::newRow("9035 B after P") << withDataLines({p, b}) << 9035 << none;
    QTest::newRow("9035 B after B") << withDataLines({p, w, b, b}) << 9035 << none;
    // One character over the 70 allowed for a remark. The fill-ins are the limit and the remark,
    // without a field name.
    const QString remark71(71, QLatin1Char('r'));
    QTest::newRow("9036 remark of 71") << withDataLines({p, w, QStringLiteral("B\t") + remark71}) << 9036
                                       << QStringList{QStringLiteral("70"), remark71};
    // The whole line is the fill-in, with its apostrophe restored from the placeholder.
    QTest::newRow("9000 other kind") << withDataLines({p, w, QStringLiteral("Q\tit's")}) << 9000
                                     << QStringList{QStringLiteral("Q\tit's")};
    // Blanks before the kind letter are skipped, a tab is not: it separates fields, so the kind in
    // front of it is empty.
    QTest::newRow("9000 leading tab") << withDataLines({QStringLiteral("\t") + p}) << 9000 << QStringList{QStringLiteral("\t") + p};
    // The kind is recognised by the letter together with the tab behind it; a blank doesn't
    // replace the tab.
    QTest::newRow("9000 kind without tab") << withDataLines({p, QStringLiteral("W 0001")}) << 9000
                                           << QStringList{QStringLiteral("W 0001")};
    QTest::newRow("9000 kind letter in lower case") << withDataLines({QStringLiteral("p\tID")}) << 9000
                                                    << QStringList{QStringLiteral("p\tID")};
    QTest::newRow("9000 shows the line without its leading blanks")
        << withDataLines({QStringLiteral("   X\t1")}) << 9000 << QStringList{QStringLiteral("X\t1")};
    {
        QStringList f = validPFields();
        // The time must have a colon with something after it, because the reader exchanges the two
        // halves. Each of these rows expects the entire P line as the fill-in and not just the
        // field.
        f[3] = QStringLiteral("1509");
        QTest::newRow("9000 time without colon") << withDataLines({pLine(f), w}) << 9000 << QStringList{pLine(f)};
        f[3] = QStringLiteral(":");
        QTest::newRow("9000 time only a colon") << withDataLines({pLine(f), w}) << 9000 << QStringList{pLine(f)};
        f[3] = QStringLiteral("15:");
        QTest::newRow("9000 nothing after the colon") << withDataLines({pLine(f), w}) << 9000 << QStringList{pLine(f)};
        f[3] = QString();
        QTest::newRow("9000 empty time") << withDataLines({pLine(f), w}) << 9000 << QStringList{pLine(f)};
        // The line ends after the Medium. Missing fields at the end are otherwise taken as empty,
        // but a line that stops before the time is a fault because there is nothing to exchange.
        const QString shortP = QStringLiteral("P\tID1\tTW");
        QTest::newRow("9000 P line without time field") << withDataLines({shortP, w}) << 9000 << QStringList{shortP};
    }

    // Step 7: field lengths, in field order.
    const ExchangeFormat::DataField *pf = ExchangeFormat::PFields();
    // One row per field, each with exactly one field over its limit and the others valid, so the
    // name in the message must be that field's.
    for (int i = 0; i < ExchangeFormat::kPFieldCount; ++i) {
        QStringList f = validPFields();
        QString expected;
        // A run of sevens has no colon and would give 9000. "09:155" has its colon, and exchanging
        // the halves makes "155:09", six characters long. The expected text shows that the length
        // is tested after the exchange.
        if (i == ExchangeFormat::kPTimeField) {
            f[i] = QStringLiteral("09:155");   // stored hours first: "155:09"
            expected = QStringLiteral("155:09");
        } else {
            f[i] = QString(pf[i].nMaxLength + 1, QLatin1Char('7'));
            expected = f[i];
        }
        QTest::addRow("9050 P field %s", pf[i].attribute)
            << withDataLines({pLine(f), w}) << 9050
            << QStringList{QString::fromLatin1(pf[i].attribute), QString::number(pf[i].nMaxLength), expected};
    }
    {
        // Two fields are too long, Medium with three characters and the name of the point with 51.
        // The expected fill-ins prove that the fields are tested in file order and that the first
        // fault ends the reading.
        QStringList f = validPFields();
        f[1] = QStringLiteral("TWX");
        f[6] = QString(51, QLatin1Char('n'));
        QTest::newRow("9050 P first too long field wins") << withDataLines({pLine(f), w}) << 9050
            << QStringList{QStringLiteral("Medium"), QStringLiteral("2"), QStringLiteral("TWX")};
    }
    const ExchangeFormat::DataField *wf = ExchangeFormat::WFields();
    for (int i = 0; i < ExchangeFormat::kWFieldCount; ++i) {
        QStringList f = validWFields();
        // A pretreatment that starts with X is emptied before its length is tested: "XYZ" in
        // dataLineRules() is accepted. "YX" has its X in second place, so it is kept and is too
        // long.
        f[i] = i == ExchangeFormat::kWPretreatmentField ? QStringLiteral("YX") : QString(wf[i].nMaxLength + 1, QLatin1Char('5'));
        QTest::addRow("9050 W field %s", wf[i].attribute)
            << withDataLines({p, wLine(f)}) << 9050
            << QStringList{QString::fromLatin1(wf[i].attribute), QString::number(wf[i].nMaxLength), f[i]};
    }

    // Step 9: the assessment block.
    QTest::newRow("9041 full assessment marker missing")
        << replacedOnce(QStringLiteral("<DATEI:BEMERKUNG:ASC::Beurteilung des Gesamtbefundes>"),
                        QStringLiteral("<DATEI:BEMERKUNG:ASC::Beurteilung>"))
        << 9041 << none;
    // The single blank before the closing bracket belongs to the marker; without it the end isn't
    // found.
    QTest::newRow("9042 end marker missing")
        << replacedOnce(QStringLiteral("<Ende DATENAUSTAUSCH >"), QStringLiteral("<Ende DATENAUSTAUSCH>")) << 9042 << none;
    // Like the 9030 row, the marker is hidden in the Betreff value. It is found there first, far
    // before the assessment marker.
    QTest::newRow("9040 end marker before the assessment marker")
        << withHeaderLine(10, QStringLiteral("Betreff:<Ende DATENAUSTAUSCH >")) << 9040 << none;

    // The first fault wins: a header fault before a data fault before an assessment fault.
    {
        // The text has two faults, a Betreff of 51 characters and no end marker. The end marker is
        // looked for last, so 9050 must win over 9042.
        QString text = withHeaderLine(10, QStringLiteral("Betreff:") + QString(51, QLatin1Char('x')));
        text.replace(QStringLiteral("<Ende DATENAUSTAUSCH >"), QString());
        QTest::newRow("first fault: header before end marker") << text << 9050
            << QStringList{QStringLiteral("Betreff:"), QStringLiteral("50"), QString(51, QLatin1Char('x'))};
    }
    {
        QString text = withDataLines({w});
        text.replace(QStringLiteral("<Ende DATENAUSTAUSCH >"), QString());
        QTest::newRow("first fault: data before end marker") << text << 9034 << none;
    }

    // Damaged bytes: a header label with a stray byte before it, control characters, DEL and
    // NUL. Each gives its message with the line it stands on (numbered as in the file, empty
    // lines and every kind of line end counted).
    const QByteArray base = baseText().toLatin1();
    // The damaged files are put together as bytes, because a byte such as 0x8A only gets its
    // character through the code page: here it becomes U+0160.
    const auto text = [](const QByteArray &bytes) { return CodePage::FromWindows1252(bytes); };
    // Changes the first occurrence in a copy and leaves the base alone, so the rows don't
    // influence each other. A plain string literal passed here ends at its first NUL, which is why
    // the NUL rows pass a QByteArray with an explicit length.
    const auto replaced = [&base](const QByteArray &from, const QByteArray &to) {
        QByteArray b = base;
        const qsizetype pos = b.indexOf(from);
        Q_ASSERT(pos >= 0);
        return b.replace(pos, from.size(), to);
    };
    // Makes the fill-in list of one or two entries: the faulty line for 9200, line number and
    // character code for 9201, the line number alone for 9202.
    const auto line = [](const char *a, const char *b = nullptr) {
        QStringList l{QString::fromLatin1(a)};
        if (b)
            l << QString::fromLatin1(b);
        return l;
    };

    // Header labels the table does not know.
    QTest::newRow("0x8A before a label")
        << text(replaced("Datum des ersten", "\x8A" "Datum des ersten")) << 9200
        << QStringList{QStringLiteral("\u0160Datum des ersten Speicherns:01.02.2024")};
    // The label "Betreff:" is intact and could be found, but the line doesn't start with it. This
    // separates 9200 from the missing-label messages.
    QTest::newRow("a letter before a label")
        << text(replaced("Betreff:Test", "xBetreff:Test")) << 9200 << line("xBetreff:Test");
    // Blanks alone would be accepted before a label. With the "~" behind them the line is a fault,
    // and the message shows it in full, leading blanks included.
    QTest::newRow("blanks and a stray character before a label")
        << text(replaced("Absender:Absender", "  ~Absender:Absender")) << 9200 << line("  ~Absender:Absender");

    // Control characters and DEL, from the header to the assessment.
    QTest::newRow("DEL in a header value") << text(replaced("Betreff:Test", "Betreff:Te\x7Fst")) << 9201 << line("14", "0x7F");
    // The literal is split because a hexadecimal escape takes every hex digit that follows: in one
    // piece, the "e" of "elle" would be read as part of the number.
    QTest::newRow("DEL in a P line") << text(replaced("\tStelle\t", "\tSt\x7F" "elle\t")) << 9201 << line("20", "0x7F");
    QTest::newRow("DEL in a remark") << text(replaced("B\tBemerkung", "B\tBem\x7F")) << 9201 << line("22", "0x7F");
    QTest::newRow("DEL in the assessment") << text(replaced("Alles gut.", "\x7F")) << 9201 << line("24", "0x7F");
    QTest::newRow("0x01 in a header value") << text(replaced("Betreff:Test", "Betreff:a\x01z")) << 9201 << line("14", "0x01");
    QTest::newRow("0x0B in the assessment") << text(replaced("Alles gut.", "\x0B")) << 9201 << line("24", "0x0B");
    QTest::newRow("0x1F in a W line") << text(replaced("7,5", "7\x1F" "5")) << 9201 << line("21", "0x1F");
    QTest::newRow("0x1B after CR LF and empty lines")
        << text(QByteArray(base).replace("\n", "\r\n").replace("<KOPFENDE>", "\r\n\r<KOPFENDE>\x1B")) << 9201
        << line("20", "0x1B");

    // NUL: the text ends there, and the NUL's line is named.
    QTest::newRow("NUL in a header value") << text(replaced("Betreff:Test", QByteArray("Betreff:T\0est", 13))) << 9202 << line("14");
    // The length 10 covers the five letters of "Alles", the NUL and the four characters of "gut.".
    // The NUL is reported even though everything before the assessment was complete.
    QTest::newRow("NUL in the assessment") << text(replaced("Alles gut.", QByteArray("Alles\0gut.", 10))) << 9202 << line("24");
    QTest::newRow("NUL after CR line ends")
        << text(QByteArray(base).replace("\n", "\r").replace("<DATEI:DATEN", QByteArray("\0<DATEI:DATEN", 13))) << 9202
        << line("19");
}

void TestExchangeReader::faults()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(QStringList, args);

    // The output starts with a value of its own so that the isEmpty() check below proves that
    // Read() clears it on a fault and doesn't just leave it untouched.
    QString xmlText = QStringLiteral("stale");
    const Outcome o = ExchangeReader::Read(text, xmlText);
    QCOMPARE(o.nMessage, number);
    QCOMPARE(o.args, args);
    // A format fault is carried by message number and fill-ins. sError stays free for failures
    // such as the unreadable file in unreadableFile().
    QVERIFY(o.sError.isEmpty());
    QVERIFY(xmlText.isEmpty());

    // The import gives the same outcome.
    const Outcome imported = ExchangeImport::ImportExchangeText(m_Doc, text);
    // The import must hand on the reader's number and fill-ins unchanged, and must leave no part
    // of the faulty file in the document.
    QCOMPARE(imported.nMessage, number);
    QCOMPARE(imported.args, args);
    verifyNewEmptyDataSet(m_Doc);
}

void TestExchangeReader::faultTexts_data()
{
    // These rows test the finished German text, with the fill-ins in place, while faults_data()
    // tests numbers and fill-ins separately. A change in the message table shows up here alone.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("9000") << withDataLines({QStringLiteral("X\tabc")})
                          << QStringLiteral("Fehler in der Zeile \"X\tabc\".");
    // The blank before the colon breaks the label, so the row gets message 9022. The expected text
    // follows the message table letter by letter.
    QTest::newRow("9022 keeps its spelling") << withHeaderLine(10, QStringLiteral("Betreff :Test"))
                                             << QStringLiteral("Der Text \"Betreffr\" fehlt.");
    QTest::newRow("9036") << withDataLines({pLine(validPFields()), wLine(validWFields()), QStringLiteral("B\t") + QString(71, QLatin1Char('b'))})
                          << QStringLiteral("Bemerkung zur Probenahme darf max. 70 Zeichen lang sein.\n\nFehler: <")
                             + QString(71, QLatin1Char('b')) + QStringLiteral(">");
    QTest::newRow("9050 header") << withHeaderLine(10, QStringLiteral("Betreff:") + QString(51, QLatin1Char('x')))
                                 << QStringLiteral("Feld <Betreff:> darf max. 50 Zeichen lang sein.\n\nFehler: <")
                                    + QString(51, QLatin1Char('x')) + QStringLiteral(">");
    // "31.01.20244" has eleven characters against ten. The label contains an umlaut, which must
    // reach the message unharmed.
    QTest::newRow("9050 umlaut label") << withHeaderLine(2, QStringLiteral("Überwachungsdatum:31.01.20244"))
                                       << QStringLiteral("Feld <Überwachungsdatum:> darf max. 10 Zeichen lang sein.\n\nFehler: <31.01.20244>");
    // The line stops after the time, which is enough for a P line, so the three-character Medium
    // is its only fault.
    QTest::newRow("9050 P") << withDataLines({QStringLiteral("P\tID\tTWW\t01.01.2024\t00:12")})
                            << QStringLiteral("Feld <Medium> darf max. 2 Zeichen lang sein.\n\nFehler: <TWW>");
}

void TestExchangeReader::faultTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QString xmlText;
    const Outcome o = ExchangeReader::Read(text, xmlText);
    QCOMPARE(o.text(), expected);
}

void TestExchangeReader::faultLeavesNewEmptyDataSet()
{
    // A data set is loaded first; a faulty import leaves the new empty one, usable afterwards.
    QVERIFY(ExchangeImport::ImportExchangeText(m_Doc, baseText()).ok());
    QCOMPARE(childrenNamed(m_Doc.documentElement(), QStringLiteral("P")).size(), 1);

    // A W without a P before it is a fault of the data block. The header has been read by then, so
    // the check below also shows that nothing of it gets into the document.
    const Outcome o = ExchangeImport::ImportExchangeText(m_Doc, withDataLines({QStringLiteral("W\t0001")}));
    QCOMPARE(o.nMessage, 9034);
    verifyNewEmptyDataSet(m_Doc);

    // The new data set must accept changes like any other. The attribute is set after
    // appendChild(), so the handle p has to refer to the element now inside the document.
    xml::Element p = m_Doc.createElement(QStringLiteral("P"));
    m_Doc.documentElement().appendChild(p);
    p.setAttribute(QStringLiteral("Medium"), QStringLiteral("GW"));
    // A count of 1 means that the appended P is there and the one from the first import is gone.
    QCOMPARE(childrenNamed(m_Doc.documentElement(), QStringLiteral("P")).size(), 1);
}

// ---------------------------------------------------------------------------------------------
// Header

void TestExchangeReader::headerValuesOfExactMaximumAreAccepted()
{
    QStringList lines = baseLines();
    const ExchangeFormat::HeaderRow *rows = ExchangeFormat::HeaderRows();
    QStringList values;
    // The pattern of 17 characters is repeated five times, 85 in all, and cut to the row's
    // maximum. A row with a maximum above 85 would need more repeats to reach its limit. A count
    // of encoded bytes would find the umlauts too long.
    for (int i = 0; i < ExchangeFormat::kHeaderRowCount; ++i) {
        // Umlauts and ß count as one character each.
        const QString value = QStringLiteral("ÄÖÜäöüß0123456789").repeated(5).left(rows[i].nMaxLength);
        values << value;
        lines[kFirstHeaderLine + i] = label(i) + value;
    }
    const Outcome o = ExchangeImport::ImportExchangeText(m_Doc, joined(lines));
    QVERIFY2(o.ok(), qPrintable(o.text()));
    const xml::Element kopf = kopfOf(m_Doc);
    for (int i = 0; i < ExchangeFormat::kHeaderRowCount; ++i) {
        // Laborname has no attribute in the table, so there is nothing in the Kopf element to
        // compare it with.
        if (!rows[i].attribute)
            continue;
        // Labor too: the laboratory name joined to it is cut off by the code normalisation.
        QCOMPARE(kopf.getAttribute(QString::fromLatin1(rows[i].attribute)), values.at(i));
    }
}

void TestExchangeReader::fifteenthHeaderLine_data()
{
    QTest::addColumn<QString>("text");

    QStringList lines = baseLines();
    // The place is that of <KOPFENDE>, which moves down by one. The first fourteen lines still
    // match their rows, so the surplus alone causes the fault.
    lines.insert(kFirstHeaderLine + 14, QStringLiteral("Telefon:0815"));
    QTest::newRow("extra line at the end") << joined(lines);

    lines = baseLines();
    lines.insert(kFirstHeaderLine + 14, QStringLiteral("Betreff:noch einmal"));
    QTest::newRow("repeated line") << joined(lines);

    lines = baseLines();
    // The inserted line shifts all later header lines by one row. If the lines were paired with
    // the rows before being counted, the fault would appear as a wrong length or label.
    lines.insert(kFirstHeaderLine + 5, QStringLiteral("Zusatz:x"));
    QTest::newRow("extra line in the middle") << joined(lines);

    lines = baseLines();
    // A line of blanks counts as a header line, whereas the data block skips such a line and an
    // empty line disappears when line ends are folded.
    lines.insert(kFirstHeaderLine + 14, QStringLiteral("   "));
    QTest::newRow("line of blanks") << joined(lines);

    lines = baseLines();
    // Twenty characters against a maximum of ten would give 9050. Expecting 9010 shows that the
    // lines are counted before any length is tested.
    lines[kFirstHeaderLine + 2] = QStringLiteral("Überwachungsdatum:") + QString(20, QLatin1Char('1'));
    lines.insert(kFirstHeaderLine + 14, QStringLiteral("Telefon:0815"));
    QTest::newRow("extra line wins over a too long value") << joined(lines);

    lines = baseLines();
    // 200 lines of more than 500 characters each, far past the fourteen table rows. Each goes in
    // at the same index, so they end up in reverse order, which has no effect on the result.
    for (int i = 0; i < 200; ++i)
        lines.insert(kFirstHeaderLine + 14, QStringLiteral("Zeile %1:%2").arg(i).arg(QString(500, QLatin1Char('z'))));
    QTest::newRow("many long extra lines") << joined(lines);
}

void TestExchangeReader::fifteenthHeaderLine()
{
    // Decision: a header block with more lines than the table has rows is a format fault of the
    // block, message 9010, found before the length check pairs any line with a row; the length
    // check never reads past the table.
    QFETCH(QString, text);
    QString xmlText;
    const Outcome o = ExchangeReader::Read(text, xmlText);
    QCOMPARE(o.nMessage, 9010);
    QVERIFY(o.args.isEmpty());
    // The same text through the import, so that the fault is also seen to leave the new empty data
    // set.
    QCOMPARE(ExchangeImport::ImportExchangeText(m_Doc, text).nMessage, 9010);
    verifyNewEmptyDataSet(m_Doc);
}

void TestExchangeReader::labornameJoinedAndDropped()
{
    QString xmlText;
    QVERIFY(ExchangeReader::Read(baseText(), xmlText).ok());
    // The two stages differ. The reader writes code and name as one value, "101: Landeslabor", and
    // the import then cuts it to the code before the colon, "101".
    QVERIFY(xmlText.contains(QStringLiteral("Labor='101: Landeslabor'\r\n")));
    QVERIFY(!xmlText.contains(QStringLiteral("Laborname")));

    QVERIFY(ExchangeImport::ImportExchangeText(m_Doc, baseText()).ok());
    QCOMPARE(kopfOf(m_Doc).getAttribute(QStringLiteral("Labor")), QStringLiteral("101"));

    // An empty laboratory code and name give an empty Labor.
    QStringList lines = baseLines();
    // Both labels stay, only the values are empty. The joined value then has no code, and the
    // separator between code and name must not remain as the content of Labor.
    lines[kFirstHeaderLine + 7] = QStringLiteral("Labor - ID:");
    lines[kFirstHeaderLine + 8] = QStringLiteral("Laborname:");
    QVERIFY(ExchangeImport::ImportExchangeText(m_Doc, joined(lines)).ok());
    QCOMPARE(kopfOf(m_Doc).getAttribute(QStringLiteral("Labor")), QString());
}

// Blanks before a label are accepted on every header line, "Labor - ID:" and "Laborname:"
// included; the laboratory name still joins the code and is dropped.
void TestExchangeReader::leadingBlanksOnLaborLines_data()
{
    // Rows 7 and 8 are treated as a pair by the reader, so blanks are tried before the first,
    // before the second and before both.
    QTest::addColumn<QString>("laborLine");
    QTest::addColumn<QString>("labornameLine");
    QTest::newRow("before Labor - ID") << QStringLiteral("   Labor - ID:101") << QStringLiteral("Laborname:Landeslabor");
    QTest::newRow("before Laborname") << QStringLiteral("Labor - ID:101") << QStringLiteral("  Laborname:Landeslabor");
    QTest::newRow("before both") << QStringLiteral(" Labor - ID:101") << QStringLiteral(" Laborname:Landeslabor");
}

void TestExchangeReader::leadingBlanksOnLaborLines()
{
    QFETCH(QString, laborLine);
    QFETCH(QString, labornameLine);
    QStringList lines = baseLines();
    lines[kFirstHeaderLine + 7] = laborLine;
    lines[kFirstHeaderLine + 8] = labornameLine;
    // The same blanks before another header line were accepted before as now.
    lines[kFirstHeaderLine + 10] = QStringLiteral("   Betreff:Test");
    const Outcome o = ExchangeImport::ImportExchangeText(m_Doc, joined(lines));
    QVERIFY2(o.ok(), qPrintable(o.text()));
    QCOMPARE(kopfOf(m_Doc).getAttribute(QStringLiteral("Labor")), QStringLiteral("101"));
    QCOMPARE(kopfOf(m_Doc).getAttribute(QStringLiteral("Betreff")), QStringLiteral("Test"));
    // Empfaenger is the row directly after Laborname. Its value shows that dropping the Laborname
    // line didn't shift the rows behind it.
    QCOMPARE(kopfOf(m_Doc).getAttribute(QStringLiteral("Empfaenger")), QStringLiteral("Amt"));
    QVERIFY(!kopfOf(m_Doc).hasAttribute(QStringLiteral("Laborname")));
}

// A sampling without values and an assessment without lines are empty elements: no line break
// stands inside them, in the built text or in the imported document.
void TestExchangeReader::emptyElementsHoldNoLineBreak()
{
    // The lines are removed from the back so that the earlier indices stay valid. After B and W
    // are gone, the P line is at 19 and the assessment marker at 20, which puts "Alles gut." at
    // index 21, kFirstDataLine + 2.
    QStringList lines = baseLines();
    lines.removeAt(kFirstDataLine + 2); // B line
    lines.removeAt(kFirstDataLine + 1); // W line: the P stands alone at the end of the block
    lines.removeAt(kFirstDataLine + 2); // "Alles gut."
    QString xmlText;
    const Outcome read = ExchangeReader::Read(joined(lines), xmlText);
    QVERIFY2(read.ok(), qPrintable(read.text()));
    QVERIFY(xmlText.contains(QStringLiteral("<Beurteilung/>")));
    // No closing tag may occur at all, so the P has to be written as an empty element.
    QVERIFY(!xmlText.contains(QStringLiteral("</P>")));
    QVERIFY(ExchangeImport::ImportExchangeText(m_Doc, joined(lines)).ok());
    const xml::Element root = m_Doc.documentElement();
    // childNodes() is used and not childElements(), because a line break inside the element would
    // be a text node and childElements() wouldn't show it.
    QCOMPARE(root.firstChildElement(QStringLiteral("P")).childNodes().length(), 0);
    QCOMPARE(root.firstChildElement(QStringLiteral("Beurteilung")).childNodes().length(), 0);
    QVERIFY(!m_Doc.xml().contains(QStringLiteral("<Beurteilung>")));
}

// The bytes are read as Windows-1252: 0x80-0x9F give the typographic characters, the five
// unassigned bytes the control of the same number.
void TestExchangeReader::windows1252BytesArrive()
{
    QStringList lines = baseLines();
    // The "@" occurs nowhere else in the base file and marks the place for the raw bytes. They
    // can't be written as text first, since toLatin1() has no byte for characters such as the euro
    // sign.
    lines[kFirstDataLine + 4] = QStringLiteral("@");
    QByteArray bytes = joined(lines).toLatin1();
    QByteArray high;
    for (int b = 0x80; b <= 0x9F; ++b)
        high += char(b);
    bytes.replace("@", high);
    QVERIFY(ExchangeImport::ImportExchangeBytes(m_Doc, bytes).ok());
    const QString text = m_Doc.documentElement().firstChildElement(QStringLiteral("Beurteilung"))
                             .firstChildElement(QStringLiteral("Z")).getAttribute(QStringLiteral("Text"));
    // 0x80 to 0x9F are 32 bytes, and each must arrive as exactly one character. The position of a
    // character in the text is its byte value minus 0x80.
    QCOMPARE(text.size(), 32);
    QCOMPARE(text.at(0), QChar(0x20AC));   // €
    QCOMPARE(text.at(0x84 - 0x80), QChar(0x201E)); // „
    QCOMPARE(text.at(0x93 - 0x80), QChar(0x201C)); // “
    QCOMPARE(text.at(0x92 - 0x80), QChar(0x2019)); // ’
    QCOMPARE(text.at(0x96 - 0x80), QChar(0x2013)); // –
    // 0x81 has no character in Windows-1252. It arrives as U+0081 and is not reported as a control
    // character with 9201.
    QCOMPARE(text.at(0x81 - 0x80), QChar(0x81));
    QCOMPARE(text.at(0x9F - 0x80), QChar(0x0178)); // Ÿ
}

// ---------------------------------------------------------------------------------------------
// The full fixture

void TestExchangeReader::fullFixtureBuiltText()
{
    const QByteArray bytes = readAll(testDataPath(QStringLiteral("exchange_full.mng")));
    QVERIFY(!bytes.isEmpty());
    // Tests the fixture itself before it is used. If an editor saved it as UTF-8 or with other
    // line ends, these checks fail first and point at the file instead of at the reader. The
    // literal is split because the "e" would be taken into the hexadecimal escape.
    QVERIFY(bytes.contains("Wei\xDF" "enstein"));   // one byte per umlaut: ISO-8859-1
    QVERIFY(bytes.contains("\r\n"));

    QString xmlText;
    const Outcome o = ExchangeReader::ReadBytes(bytes, xmlText);
    QVERIFY2(o.ok(), qPrintable(o.text()));

    // Declaration, root, CR LF line breaks only.
    QVERIFY(xmlText.startsWith(QStringLiteral("<?xml version='1.0' encoding='iso-8859-1'?>\r\n<Datenaustausch>\r\n<Kopf ")));
    QVERIFY(xmlText.endsWith(QStringLiteral("</Datenaustausch>\r\n")));
    // Walks through the whole text, since a search for CR LF would show that pairs exist but not
    // that there are no single halves.
    for (qsizetype i = 0; i < xmlText.size(); ++i) {
        if (xmlText.at(i) == u'\n')
            QVERIFY2(i > 0 && xmlText.at(i - 1) == u'\r', "bare LF in the built text");
        if (xmlText.at(i) == u'\r')
            QVERIFY2(i + 1 < xmlText.size() && xmlText.at(i + 1) == u'\n', "bare CR in the built text");
    }
    // Every placeholder must have become &#39;. One left over would arrive in the document as a
    // control character.
    QVERIFY(!xmlText.contains(kDel));

    // The header in table order, each value in single quotes.
    const QString kopf = QStringLiteral(
        "<Kopf Schnittstellenversion='2.0'\r\n"
        "Datum_des_ersten_Speicherns='14.03.2024'\r\n"
        "Ueberwachungsdatum='12.03.2024'\r\n"
        "Art_der_Ueberwachung='E'\r\n"
        "Anlass_der_Untersuchung='EU'\r\n"
        "Name_Betreiber_Traeger_Unternehmen='Wasserverband Süd-Ost &amp; Söhne'\r\n"
        "Absender='Zweckverband Groß-Gerau'\r\n"
        "Labor='110: Labor für Wasseranalytik Groß GmbH'\r\n"
        "Empfaenger='Landesamt für Umwelt &lt;Referat 5&gt;'\r\n"
        "Betreff='Eigenüberwachung \"Frühjahr\" 2024'\r\n"
        "Art_des_ueberwachten_Objekts='Meßnetz'\r\n"
        "Uebergeordnete_Objektkennzahl='1131000012345'\r\n"
        "Bezeichnung='Grundwassermessnetz Weißenstein'\r\n"
        "/>\r\n");
    // On failure the first 900 characters are printed, which is where the Kopf element stands.
    QVERIFY2(xmlText.contains(kopf), qPrintable(xmlText.left(900)));

    // Samplings: attribute order, codes followed by ": ", time hours first, "nicht bekannt" gone.
    QVERIFY(xmlText.contains(QStringLiteral(
        "<P Proben_ID_des_Labors='L-2024/0815' Medium='GW: ' Probenahme_Datum='12.03.2024' "
        "Probenahme_Uhrzeit='08:30' Probengewinnung='S: ' Mess_und_Probenahmestelle='1131000000017' "
        "Name_der_Mess_und_Probenahmestelle='Brunnen Ölmühle' Name_der_Wassergewinnungsanlage='' "
        "Bemerkung='Probe trüb; Geruch: schwach modrig'>\r\n"
        "<W Parameter='0001: ' Probenvorbehandlung='' Sonderzeichen='' Messwert='7,25'/>\r\n"
        "<W Parameter='0012: ' Probenvorbehandlung='F: ' Sonderzeichen='&lt;' Messwert='0,05'/>\r\n")));
    // The second sampling has no sample ID. Its attribute is written with an empty value and not
    // left out.
    QVERIFY(xmlText.contains(QStringLiteral("<P Proben_ID_des_Labors='' Medium='RW: '")));
    // The values are in single quotes, so an apostrophe inside them must be written as a character
    // reference; a double quote can stay as it is.
    QVERIFY(xmlText.contains(QStringLiteral("Name_der_Mess_und_Probenahmestelle='Messstelle Mühlbach &#39;Nord&#39;'")));
    QVERIFY(xmlText.contains(QStringLiteral("Sonderzeichen='&gt;' Messwert='1000'/>")));

    // Assessment.
    QVERIFY(xmlText.contains(QStringLiteral(
        "<Beurteilung>\r\n"
        "<Z Text='Die Untersuchung ergab keine Beanstandungen.'/>\r\n"
        "<Z Text='Grenzwerte nach § 6 TrinkwV eingehalten (Nitrat &lt; 50 mg/l &amp; Nitrit &gt; 0).'/>\r\n"
        "<Z Text='  Eingerückte Zeile mit Leerzeichen  '/>\r\n"
        "</Beurteilung>\r\n</Datenaustausch>\r\n")));
}

void TestExchangeReader::fullFixtureImported()
{
    const Outcome o = ExchangeImport::ImportExchangeFile(m_Doc, testDataPath(QStringLiteral("exchange_full.mng")));
    QVERIFY2(o.ok(), qPrintable(o.text()));

    const xml::Element root = m_Doc.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("Datenaustausch"));
    QCOMPARE(root.attributeNames(), (QStringList{QStringLiteral("AppInfo"), QStringLiteral("AppVersion"), QStringLiteral("ID")}));
    // The title is spelled out here so that the comparison doesn't rest on ProgramTitle() alone,
    // which the next check uses for both sides of the same rule.
    QCOMPARE(root.getAttribute(QStringLiteral("AppInfo")), QStringLiteral("TIVOR qualitativ (V %1)").arg(ProgramVersion()));
    QCOMPARE(root.getAttribute(QStringLiteral("AppInfo")), ProgramTitle());
    QCOMPARE(root.getAttribute(QStringLiteral("AppVersion")), ProgramVersion());
    QCOMPARE(m_Doc.encoding().toUpper(), QStringLiteral("ISO-8859-1"));

    // Children: Kopf, three P, Beurteilung.
    QStringList tags;
    for (const xml::Element &e : root.childElements())
        tags << e.tagName();
    QCOMPARE(tags, (QStringList{QStringLiteral("Kopf"), QStringLiteral("P"), QStringLiteral("P"), QStringLiteral("P"),
                                QStringLiteral("Beurteilung")}));

    // Two values differ from the built text on purpose. Labor is cut to its code, "110", and
    // "Meßnetz" as kind of object arrives as "Messnetz". The ß in "Weißenstein" and "Groß-Gerau"
    // stays, so this is a conversion of that one value and not of all text.
    const Attributes kopf{
        {QStringLiteral("Schnittstellenversion"), QStringLiteral("2.0")},
        {QStringLiteral("Datum_des_ersten_Speicherns"), QStringLiteral("14.03.2024")},
        {QStringLiteral("Ueberwachungsdatum"), QStringLiteral("12.03.2024")},
        {QStringLiteral("Art_der_Ueberwachung"), QStringLiteral("E")},
        {QStringLiteral("Anlass_der_Untersuchung"), QStringLiteral("EU")},
        {QStringLiteral("Name_Betreiber_Traeger_Unternehmen"), QStringLiteral("Wasserverband Süd-Ost & Söhne")},
        {QStringLiteral("Absender"), QStringLiteral("Zweckverband Groß-Gerau")},
        {QStringLiteral("Labor"), QStringLiteral("110")},
        {QStringLiteral("Empfaenger"), QStringLiteral("Landesamt für Umwelt <Referat 5>")},
        {QStringLiteral("Betreff"), QStringLiteral("Eigenüberwachung \"Frühjahr\" 2024")},
        {QStringLiteral("Art_des_ueberwachten_Objekts"), QStringLiteral("Messnetz")},
        {QStringLiteral("Uebergeordnete_Objektkennzahl"), QStringLiteral("1131000012345")},
        {QStringLiteral("Bezeichnung"), QStringLiteral("Grundwassermessnetz Weißenstein")},
    };
    QCOMPARE(attributesOf(kopfOf(m_Doc)), kopf);
    // attributesOf() leaves ID out, so its position is tested separately: it follows the
    // attributes that came from the file.
    QCOMPARE(kopfOf(m_Doc).attributeNames().last(), QStringLiteral("ID"));

    // Builds the expected list in the order of the P line's fields, with the remark last because
    // it comes from the B line further down in the file.
    auto pAttributes = [](const QString &id, const QString &medium, const QString &date, const QString &time,
                          const QString &kind, const QString &point, const QString &name, const QString &works,
                          const QString &remark) {
        return Attributes{
            {QStringLiteral("Proben_ID_des_Labors"), id},
            {QStringLiteral("Medium"), medium},
            {QStringLiteral("Probenahme_Datum"), date},
            {QStringLiteral("Probenahme_Uhrzeit"), time},
            {QStringLiteral("Probengewinnung"), kind},
            {QStringLiteral("Mess_und_Probenahmestelle"), point},
            {QStringLiteral("Name_der_Mess_und_Probenahmestelle"), name},
            {QStringLiteral("Name_der_Wassergewinnungsanlage"), works},
            {QStringLiteral("Bemerkung"), remark},
        };
    };
    auto wAttributes = [](const QString &parameter, const QString &pretreatment, const QString &sign, const QString &value) {
        return Attributes{
            {QStringLiteral("Parameter"), parameter},
            {QStringLiteral("Probenvorbehandlung"), pretreatment},
            {QStringLiteral("Sonderzeichen"), sign},
            {QStringLiteral("Messwert"), value},
        };
    };

    const QList<xml::Element> ps = childrenNamed(root, QStringLiteral("P"));
    QCOMPARE(ps.size(), 3);
    // The codes arrive without the ": " that the built text still has: "GW: " has become "GW" and
    // "S: " has become "S". The colon and blank inside the free remark are kept.
    QCOMPARE(attributesOf(ps.at(0)),
             pAttributes(QStringLiteral("L-2024/0815"), QStringLiteral("GW"), QStringLiteral("12.03.2024"), QStringLiteral("08:30"),
                         QStringLiteral("S"), QStringLiteral("1131000000017"), QStringLiteral("Brunnen Ölmühle"), QString(),
                         QStringLiteral("Probe trüb; Geruch: schwach modrig")));
    QCOMPARE(attributesOf(ps.at(1)),
             pAttributes(QString(), QStringLiteral("RW"), QStringLiteral("12.03.2024"), QStringLiteral("14:45"),
                         QStringLiteral("P"), QStringLiteral("1131000000025"), QStringLiteral("Messstelle Mühlbach 'Nord'"),
                         QStringLiteral("Wasserwerk Weißenstein"), QString()));
    QCOMPARE(attributesOf(ps.at(2)),
             pAttributes(QStringLiteral("L-2024/0817"), QStringLiteral("T2"), QStringLiteral("13.03.2024"), QStringLiteral("10:00"),
                         QStringLiteral("S"), QStringLiteral("1131000000033"), QStringLiteral("Zapfhahn Küche"), QString(), QString()));

    const QList<xml::Element> w0 = ps.at(0).childElements();
    QCOMPARE(w0.size(), 3);
    QCOMPARE(attributesOf(w0.at(0)), wAttributes(QStringLiteral("0001"), QString(), QString(), QStringLiteral("7,25")));
    QCOMPARE(attributesOf(w0.at(1)), wAttributes(QStringLiteral("0012"), QStringLiteral("F"), QStringLiteral("<"), QStringLiteral("0,05")));
    // A W may carry a sign and no measured value; the attribute then exists and is empty.
    QCOMPARE(attributesOf(w0.at(2)), wAttributes(QStringLiteral("0123"), QString(), QStringLiteral("B"), QString()));
    const QList<xml::Element> w1 = ps.at(1).childElements();
    QCOMPARE(w1.size(), 2);
    QCOMPARE(attributesOf(w1.at(0)), wAttributes(QStringLiteral("0001"), QString(), QString(), QStringLiteral("6,9")));
    QCOMPARE(attributesOf(w1.at(1)), wAttributes(QStringLiteral("4711"), QStringLiteral("A"), QStringLiteral(">"), QStringLiteral("1000")));
    const QList<xml::Element> w2 = ps.at(2).childElements();
    QCOMPARE(w2.size(), 1);
    QCOMPARE(attributesOf(w2.at(0)), wAttributes(QStringLiteral("0815"), QString(), QStringLiteral("N"), QStringLiteral("AB")));
    for (const QList<xml::Element> &ws : {w0, w1, w2})
        for (const xml::Element &w : ws)
            QCOMPARE(w.tagName(), QStringLiteral("W"));

    const xml::Element assessment = root.firstChildElement(QStringLiteral("Beurteilung"));
    // Beurteilung has no attribute from the file. The lines of the assessment are its Z children.
    QCOMPARE(assessment.attributeNames(), QStringList{QStringLiteral("ID")});
    QStringList texts;
    for (const xml::Element &z : assessment.childElements()) {
        QCOMPARE(z.tagName(), QStringLiteral("Z"));
        QCOMPARE(z.attributeNames(), (QStringList{QStringLiteral("Text"), QStringLiteral("ID")}));
        texts << z.getAttribute(QStringLiteral("Text"));
    }
    // The last entry keeps its blanks at both ends. Leading blanks are skipped on data lines but
    // belong to the text in the assessment.
    QCOMPARE(texts, (QStringList{QStringLiteral("Die Untersuchung ergab keine Beanstandungen."),
                                 QStringLiteral("Grenzwerte nach § 6 TrinkwV eingehalten (Nitrat < 50 mg/l & Nitrit > 0)."),
                                 QStringLiteral("  Eingerückte Zeile mit Leerzeichen  ")}));

    // The data set is written in ISO-8859-1, umlauts as single bytes.
    const QByteArray saved = m_Doc.toBytes();
    // 0xDF is the ß as one byte. In UTF-8 it would be two bytes and this search would find
    // nothing.
    QVERIFY(saved.contains("Wei\xDF" "enstein"));
    QVERIFY(saved.toLower().contains("iso-8859-1"));
}

void TestExchangeReader::fullFixtureIdentifiersAreFresh()
{
    const QString path = testDataPath(QStringLiteral("exchange_full.mng"));
    // The set lives across both rounds, so an ID used by the first import may not return in the
    // second, although that import replaces the whole data set.
    QSet<QString> seen;
    for (int round = 0; round < 2; ++round) {
        QVERIFY(ExchangeImport::ImportExchangeFile(m_Doc, path).ok());
        const QList<xml::Element> all = m_Doc.selectNodes(QStringLiteral(".//*")).elements();
        // The root, the Kopf, three P, six W (3 + 2 + 1), the Beurteilung and three Z: fifteen
        // elements, each with an ID.
        QCOMPARE(all.size(), 1 + 1 + 3 + 6 + 1 + 3);
        for (const xml::Element &e : all) {
            const QString id = e.getAttribute(QStringLiteral("ID"));
            bool ok = false;
            // toUInt() is evaluated first and sets ok, which the right side of the && then reads.
            // The order of the two conditions must stay.
            QVERIFY(id.toUInt(&ok) > 0 && ok);
            QVERIFY2(!seen.contains(id), qPrintable(id));
            seen.insert(id);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Lines, escaping, data lines

void TestExchangeReader::lineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray crlf = readAll(testDataPath(QStringLiteral("exchange_full.mng")));
    QByteArray lf = crlf;
    // CR LF has to be replaced before the lone CR. The other way round, each pair would turn into
    // two LFs and the row would contain empty lines.
    lf.replace("\r\n", "\n").replace('\r', '\n');
    QByteArray cr = crlf;
    cr.replace("\r\n", "\r");
    QTest::newRow("CR LF") << crlf;
    QTest::newRow("LF") << lf;
    QTest::newRow("CR") << cr;

    // Each line ends with the next of CR LF, LF, CR.
    const QList<QByteArray> lines = lf.split('\n');
    const char *ends[] = {"\r\n", "\n", "\r"};
    QByteArray mixed;
    for (int i = 0; i < lines.size(); ++i)
        mixed += lines.at(i) + ends[i % 3];
    QTest::newRow("mixed") << mixed;

    // Empty lines everywhere, of every kind.
    QByteArray blank;
    // Each entry ends its line and adds at least one empty one. The four entries are used in turn,
    // and the text also begins with empty lines, so the reader has to cope with them before the
    // identification too.
    const char *empties[] = {"\r\n\r\n", "\n\n\n", "\r\r", "\r\n\n\r"};
    blank += "\r\n\n";
    for (int i = 0; i < lines.size(); ++i)
        blank += lines.at(i) + empties[i % 4];
    QTest::newRow("empty lines between all lines") << blank;
}

void TestExchangeReader::lineEnds()
{
    QFETCH(QByteArray, bytes);
    QString expected;
    // The text built from the CR LF fixture is the measure for all rows. Complete equality is
    // required, so a line end that is counted twice or lost shows up as a difference.
    QVERIFY(ExchangeReader::ReadBytes(readAll(testDataPath(QStringLiteral("exchange_full.mng"))), expected).ok());
    QString xmlText;
    const Outcome o = ExchangeReader::ReadBytes(bytes, xmlText);
    QVERIFY2(o.ok(), qPrintable(o.text()));
    QCOMPARE(xmlText, expected);
}

void TestExchangeReader::escapeFunction()
{
    // Of the two quote characters, the DEL placeholder alone becomes a reference; the double quote
    // stays because the attributes are written in single quotes.
    QCOMPARE(ExchangeReader::Escape(QStringLiteral("a&b<c>d") + kDel + QStringLiteral("e\"f")),
             QStringLiteral("a&amp;b&lt;c&gt;d&#39;e\"f"));
    // "&" first: an entity in the file stays text.
    QCOMPARE(ExchangeReader::Escape(QStringLiteral("&amp;&lt;")), QStringLiteral("&amp;amp;&amp;lt;"));
    // The apostrophe itself is not touched (the reader has turned it into the placeholder).
    QCOMPARE(ExchangeReader::Escape(QStringLiteral("it's")), QStringLiteral("it's"));
    QCOMPARE(ExchangeReader::Escape(QString()), QString());
    QCOMPARE(ExchangeReader::Escape(QStringLiteral("Grüße")), QStringLiteral("Grüße"));

    // A run of line ends of any kind shrinks to one LF: the five characters between "c" and "d"
    // are four line ends and leave a single one. The apostrophe becomes DEL in the same pass over
    // the text.
    QCOMPARE(ExchangeReader::FoldText(QStringLiteral("a\r\nb\rc\n\n\r\r\nd'e")),
             QStringLiteral("a\nb\nc\nd") + kDel + QStringLiteral("e"));
    // A run at the very beginning is shortened as well but not removed, so the folded text may
    // start with an LF.
    QCOMPARE(ExchangeReader::FoldText(QStringLiteral("\n\n\na")), QStringLiteral("\na"));
}

void TestExchangeReader::escapingInBuiltText()
{
    QStringList lines = baseLines();
    // The same special characters are placed in each kind of value, header, P field, remark and
    // assessment line, since each is written at its own place in the built text.
    lines[kFirstHeaderLine + 10] = QStringLiteral("Betreff:A&B <C> \"D\" 'E'");
    QStringList p = validPFields();
    p[6] = QStringLiteral("<&>\"'");
    lines[kFirstDataLine] = pLine(p);
    lines[kFirstDataLine + 2] = QStringLiteral("B\t&lt; 'x'");
    lines[kFirstDataLine + 4] = QStringLiteral("Zeile mit & und < und > und \" und '");
    QString xmlText;
    QVERIFY(ExchangeReader::Read(joined(lines), xmlText).ok());
    QVERIFY(xmlText.contains(QStringLiteral("Betreff='A&amp;B &lt;C&gt; \"D\" &#39;E&#39;'\r\n")));
    QVERIFY(xmlText.contains(QStringLiteral("Name_der_Mess_und_Probenahmestelle='&lt;&amp;&gt;\"&#39;'")));
    // The file contains the characters "&lt;" as plain text. Their "&" is escaped once more, so
    // loading the XML gives back the text of the file and not a "<".
    QVERIFY(xmlText.contains(QStringLiteral("Bemerkung='&amp;lt; &#39;x&#39;'")));
    QVERIFY(xmlText.contains(QStringLiteral("<Z Text='Zeile mit &amp; und &lt; und &gt; und \" und &#39;'/>")));
}

void TestExchangeReader::specialCharactersArrive_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("arrives");

    QTest::newRow("ampersand") << QStringLiteral("A & B") << QStringLiteral("A & B");
    QTest::newRow("less and greater") << QStringLiteral("<x>") << QStringLiteral("<x>");
    QTest::newRow("double quote") << QStringLiteral("\"q\"") << QStringLiteral("\"q\"");
    QTest::newRow("apostrophe") << QStringLiteral("it's") << QStringLiteral("it's");
    // Ten characters, exactly the maximum of Messwert, so the value goes through all fields uncut.
    QTest::newRow("entity text stays text") << QStringLiteral("&amp;&#39;") << QStringLiteral("&amp;&#39;");
    QTest::newRow("umlauts and sharp s") << QStringLiteral("ÄÖÜäöüß§°µ") << QStringLiteral("ÄÖÜäöüß§°µ");
    // A colon followed by a blank separates code and name in coded fields. In these free text
    // fields it must not cut anything off.
    QTest::newRow("semicolon and colon blank") << QStringLiteral("a; b: c") << QStringLiteral("a; b: c");
}

void TestExchangeReader::specialCharactersArrive()
{
    QFETCH(QString, value);
    QFETCH(QString, arrives);

    QStringList lines = baseLines();
    lines[kFirstHeaderLine + 13] = QStringLiteral("Bezeichnung:") + value;
    QStringList p = validPFields();
    p[7] = value;
    QStringList w = validWFields();
    // Messwert holds ten characters at most, so the value is cut here and the expected text is cut
    // the same way below. The other fields take it whole.
    w[3] = value.left(10);
    lines[kFirstDataLine] = pLine(p);
    lines[kFirstDataLine + 1] = wLine(w);
    lines[kFirstDataLine + 2] = QStringLiteral("B\t") + value;
    lines[kFirstDataLine + 4] = value;

    const Outcome o = ExchangeImport::ImportExchangeText(m_Doc, joined(lines));
    QVERIFY2(o.ok(), qPrintable(o.text()));
    const xml::Element root = m_Doc.documentElement();
    QCOMPARE(kopfOf(m_Doc).getAttribute(QStringLiteral("Bezeichnung")), arrives);
    const xml::Element pe = root.firstChildElement(QStringLiteral("P"));
    QCOMPARE(pe.getAttribute(QStringLiteral("Name_der_Wassergewinnungsanlage")), arrives);
    QCOMPARE(pe.getAttribute(QStringLiteral("Bemerkung")), arrives);
    QCOMPARE(pe.firstChildElement(QStringLiteral("W")).getAttribute(QStringLiteral("Messwert")), arrives.left(10));
    QCOMPARE(root.firstChildElement(QStringLiteral("Beurteilung")).firstChildElement(QStringLiteral("Z"))
                 .getAttribute(QStringLiteral("Text")),
             arrives);
}

void TestExchangeReader::dataLineRules()
{
    // Three groups, each showing other rules: the first with missing and surplus fields, the
    // second with empty ones, the third a P without W and B. The line of blanks stands between a B
    // and a P and must not disturb the state machine.
    const QStringList lines{
        QStringLiteral("   P\tnicht bekannt\tAW\t01.01.2024\t30:08"),            // leading blanks, fields missing
        QStringLiteral("W\t1234"),                                               // only the parameter
        QStringLiteral("W\t0002\tXYZ\t<\t1,5\tmore\tfields"),                    // pretreatment X..., extra fields
        QStringLiteral("W\t0003\tx\t\t2"),                                       // lower-case x is a code
        QStringLiteral("B\tist nicht bekannt, Wert nicht bekanntnicht bekannt\tignored"),
        QStringLiteral("      "),                                                // only blanks: skipped
        QStringLiteral("P\tID nicht bekannt\tGW\t02.01.2024\t5:7\tS\t\tName\t"),
        QStringLiteral("W\t0001\t\tB\t"),
        QStringLiteral("P\tLAST\tGW\t03.01.2024\t00:00"),                         // last group: P alone
    };
    QStringList all = baseLines();
    for (int i = 0; i < kDataLineCount; ++i)
        all.removeAt(kFirstDataLine);
    for (int i = 0; i < lines.size(); ++i)
        all.insert(kFirstDataLine + i, lines.at(i));
    // With nine data lines the assessment marker is at 28 and "Alles gut." at 29, so the new line
    // goes in at 30, directly before the end marker.
    all.insert(kFirstDataLine + lines.size() + 2, QStringLiteral("Bewertung nicht bekannt"));
    const Outcome o = ExchangeImport::ImportExchangeText(m_Doc, joined(all));
    QVERIFY2(o.ok(), qPrintable(o.text()));

    const QList<xml::Element> ps = childrenNamed(m_Doc.documentElement(), QStringLiteral("P"));
    QCOMPARE(ps.size(), 3);
    QCOMPARE(ps.at(0).getAttribute(QStringLiteral("Proben_ID_des_Labors")), QString());
    QCOMPARE(ps.at(0).getAttribute(QStringLiteral("Medium")), QStringLiteral("AW"));
    // "30:08" in the file is minute 30 of hour 8.
    QCOMPARE(ps.at(0).getAttribute(QStringLiteral("Probenahme_Uhrzeit")), QStringLiteral("08:30"));
    QCOMPARE(ps.at(0).getAttribute(QStringLiteral("Probengewinnung")), QString());
    QCOMPARE(ps.at(0).getAttribute(QStringLiteral("Name_der_Wassergewinnungsanlage")), QString());
    // Each "nicht bekannt" is cut out of "ist nicht bekannt, Wert nicht bekanntnicht bekannt", two
    // adjoining ones included, and the blanks around them stay. The field behind the next tab is
    // ignored.
    QCOMPARE(ps.at(0).getAttribute(QStringLiteral("Bemerkung")), QStringLiteral("ist , Wert "));
    const QList<xml::Element> ws = ps.at(0).childElements();
    QCOMPARE(ws.size(), 3);
    // The line has the parameter alone. Comparing the whole list shows that the other three
    // attributes exist and are empty; getAttribute() alone wouldn't tell that from a missing
    // attribute.
    QCOMPARE(attributesOf(ws.at(0)), (Attributes{{QStringLiteral("Parameter"), QStringLiteral("1234")},
                                                 {QStringLiteral("Probenvorbehandlung"), QString()},
                                                 {QStringLiteral("Sonderzeichen"), QString()},
                                                 {QStringLiteral("Messwert"), QString()}}));
    // "XYZ" counts as no pretreatment because it starts with a capital X. The lower-case "x" of
    // the next line is kept as a code.
    QCOMPARE(ws.at(1).getAttribute(QStringLiteral("Probenvorbehandlung")), QString());
    QCOMPARE(ws.at(1).getAttribute(QStringLiteral("Sonderzeichen")), QStringLiteral("<"));
    QCOMPARE(ws.at(1).getAttribute(QStringLiteral("Messwert")), QStringLiteral("1,5"));
    QCOMPARE(ws.at(2).getAttribute(QStringLiteral("Probenvorbehandlung")), QStringLiteral("x"));

    QCOMPARE(ps.at(1).getAttribute(QStringLiteral("Proben_ID_des_Labors")), QStringLiteral("ID "));
    // The halves of "5:7" are exchanged as they are, without padding to two digits.
    QCOMPARE(ps.at(1).getAttribute(QStringLiteral("Probenahme_Uhrzeit")), QStringLiteral("7:5"));
    // The second group has no B line and gets an empty remark; the remark of the first group must
    // not carry over.
    QCOMPARE(ps.at(1).getAttribute(QStringLiteral("Bemerkung")), QString());
    QCOMPARE(ps.at(2).getAttribute(QStringLiteral("Proben_ID_des_Labors")), QStringLiteral("LAST"));
    QCOMPARE(ps.at(2).getAttribute(QStringLiteral("Probenahme_Uhrzeit")), QStringLiteral("00:00"));
    QVERIFY(ps.at(2).childElements().isEmpty());
    QCOMPARE(ps.at(2).getAttribute(QStringLiteral("Bemerkung")), QString());

    // "nicht bekannt" stays in the assessment.
    const xml::Element assessment = m_Doc.documentElement().firstChildElement(QStringLiteral("Beurteilung"));
    QCOMPARE(assessment.childElements().size(), 2);
    QCOMPARE(assessment.childElements().at(1).getAttribute(QStringLiteral("Text")), QStringLiteral("Bewertung nicht bekannt"));
}

void TestExchangeReader::dataFieldsOfExactMaximumAreAccepted()
{
    QStringList p;
    const ExchangeFormat::DataField *pf = ExchangeFormat::PFields();
    // All fields are filled to their limit with a character outside ASCII, except the time, which
    // needs its colon. A Medium of "ää" passes, since length is the measure here and not whether
    // the code is known.
    for (int i = 0; i < ExchangeFormat::kPFieldCount; ++i)
        p << (i == ExchangeFormat::kPTimeField ? QStringLiteral("59:23") : QString(pf[i].nMaxLength, QChar(u'ä')));
    QStringList w;
    const ExchangeFormat::DataField *wf = ExchangeFormat::WFields();
    // The one-character pretreatment is "ß" and not an X, so it isn't emptied and really is tested
    // at its limit.
    for (int i = 0; i < ExchangeFormat::kWFieldCount; ++i)
        w << QString(wf[i].nMaxLength, QChar(u'ß'));
    const QString remark = QString(70, QChar(u'Ö'));
    const Outcome o = ExchangeImport::ImportExchangeText(m_Doc, withDataLines({pLine(p), wLine(w), QStringLiteral("B\t") + remark}));
    QVERIFY2(o.ok(), qPrintable(o.text()));
    const xml::Element pe = m_Doc.documentElement().firstChildElement(QStringLiteral("P"));
    QCOMPARE(pe.getAttribute(QStringLiteral("Name_der_Mess_und_Probenahmestelle")), QString(50, QChar(u'ä')));
    QCOMPARE(pe.getAttribute(QStringLiteral("Probenahme_Uhrzeit")), QStringLiteral("23:59"));
    QCOMPARE(pe.getAttribute(QStringLiteral("Bemerkung")), remark);
    QCOMPARE(pe.firstChildElement(QStringLiteral("W")).getAttribute(QStringLiteral("Messwert")), QString(10, QChar(u'ß')));
}

void TestExchangeReader::textOutsideTheBlocksIsIgnored()
{
    QString text = baseText();
    // Free text is added in four places: before the identification, between the subject line and
    // the first label, between <KOPFENDE> and the data marker, and after the end marker.
    text.prepend(QStringLiteral("Vorspann\nmit Text\n"));
    // The header block begins at its first label, so this line isn't counted with the header
    // lines. If it were, the result would be fault 9010.
    text.replace(QStringLiteral("WASSER - ABWASSER - ANALYSE\n"), QStringLiteral("WASSER - ABWASSER - ANALYSE\nfreier Text\n"));
    text.replace(QStringLiteral("<KOPFENDE>\n"), QStringLiteral("<KOPFENDE>\nZwischentext\n"));
    // The appended P line has no time and would give fault 9000 if it were read as data.
    text.append(QStringLiteral("Nachspann\nP\tnicht gelesen\n"));
    QString withJunk, plain;
    QVERIFY(ExchangeReader::Read(text, withJunk).ok());
    QVERIFY(ExchangeReader::Read(baseText(), plain).ok());
    QCOMPARE(withJunk, plain);
}

void TestExchangeReader::emptyBlocks()
{
    // No data lines and no assessment lines: no P, an empty Beurteilung.
    QStringList lines = baseLines();
    for (int i = 0; i < kDataLineCount; ++i)
        lines.removeAt(kFirstDataLine);
    // After the removal of the three data lines the marker of the assessment is at index 19 and
    // its text at 20.
    lines.removeAt(kFirstDataLine + 1); // "Alles gut."
    const Outcome o = ExchangeImport::ImportExchangeText(m_Doc, joined(lines));
    QVERIFY2(o.ok(), qPrintable(o.text()));
    const xml::Element root = m_Doc.documentElement();
    QVERIFY(childrenNamed(root, QStringLiteral("P")).isEmpty());
    const QList<xml::Element> assessments = childrenNamed(root, QStringLiteral("Beurteilung"));
    // The assessment element is written even without content, while samplings appear only when the
    // file has some.
    QCOMPARE(assessments.size(), 1);
    QVERIFY(assessments.at(0).childElements().isEmpty());

    // Markers that share a line with nothing between them.
    QString text = joined(baseLines().mid(0, kDataMarkerLine));
    // All three markers are on one line, without a line end behind the last. The blocks are thus
    // bounded by the markers and not by lines, and an empty rest between two markers is no fault.
    text += QStringLiteral("<DATEI:DATEN:ASC::Daten der Probenahmen und Analysen><DATEI:BEMERKUNG:ASC::Beurteilung des Gesamtbefundes><Ende DATENAUSTAUSCH >");
    QVERIFY(ExchangeImport::ImportExchangeText(m_Doc, text).ok());
    QVERIFY(childrenNamed(m_Doc.documentElement(), QStringLiteral("P")).isEmpty());
    QVERIFY(m_Doc.documentElement().firstChildElement(QStringLiteral("Beurteilung")).childElements().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Import sequence

void TestExchangeReader::emptyTextIsNoImport()
{
    // A filled data set comes first, so that the check below shows the empty import really
    // replacing it.
    QVERIFY(ExchangeImport::ImportExchangeText(m_Doc, baseText()).ok());
    const Outcome o = ExchangeImport::ImportExchangeText(m_Doc, QString());
    QVERIFY(o.ok());
    // No error and no message number: an empty text counts as success with nothing to load, not as
    // fault 9001.
    QCOMPARE(o.nMessage, 0);
    verifyNewEmptyDataSet(m_Doc);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("leer.wva"));
    QVERIFY(writeAll(path, QByteArray()));
    QVERIFY(ExchangeImport::ImportExchangeFile(m_Doc, path).ok());
    verifyNewEmptyDataSet(m_Doc);
}

void TestExchangeReader::nulEndsTheText()
{
    QByteArray bytes = baseText().toLatin1();
    QVERIFY(ExchangeImport::ImportExchangeBytes(m_Doc, bytes).ok());

    // A NUL right after the identification ends the text there; the message names the NUL's
    // line, not the marker that the cut text lacks.
    QByteArray cut = bytes;
    // The NUL stands at the start of the second line, which gives the fill-in "2".
    cut.insert(cut.indexOf("<KOPF>"), '\0');
    const Outcome o = ExchangeImport::ImportExchangeBytes(m_Doc, cut);
    QCOMPARE(o.nMessage, 9202);
    QCOMPARE(o.args, QStringList{QStringLiteral("2")});
    verifyNewEmptyDataSet(m_Doc);

    // A NUL behind the end marker cuts nothing the file needs.
    QVERIFY(ExchangeImport::ImportExchangeBytes(m_Doc, bytes + QByteArray(3, '\0') + "Rest").ok());
    // The sampling is present, so the NULs and the text behind the end marker neither stopped the
    // import nor produced 9202.
    QCOMPARE(childrenNamed(m_Doc.documentElement(), QStringLiteral("P")).size(), 1);

    // A NUL first: an empty text, no message.
    QVERIFY(ExchangeImport::ImportExchangeBytes(m_Doc, QByteArray(1, '\0') + bytes).ok());
    verifyNewEmptyDataSet(m_Doc);
}

void TestExchangeReader::builtTextThatDoesNotLoadGives202_data()
{
    QTest::addColumn<QString>("text");
    // Both rows satisfy the reader's checks of markers, labels and lengths, yet the XML built from
    // them can't be loaded. That fault appears in the import, after the reader has reported
    // success.
    QTest::newRow("a label inside a value") << withHeaderLine(10, QStringLiteral("Betreff:Absender:x"));
    QTest::newRow("<KOPFENDE> in the middle of the last line")
        << replacedOnce(QStringLiteral("Bezeichnung:Werk\n<KOPFENDE>"), QStringLiteral("Bezeichnung:Werk<KOPFENDE>"));
}

void TestExchangeReader::builtTextThatDoesNotLoadGives202()
{
    QFETCH(QString, text);
    QString xmlText;
    QVERIFY(ExchangeReader::Read(text, xmlText).ok());   // the reader tests form only
    // Fills the document first, because the failing load comes late in the sequence and must not
    // leave the earlier data set standing.
    QVERIFY(ExchangeImport::ImportExchangeText(m_Doc, baseText()).ok());
    const Outcome o = ExchangeImport::ImportExchangeText(m_Doc, text);
    QCOMPARE(o.nMessage, 202);
    QVERIFY(o.args.isEmpty());
    QCOMPARE(o.text(), QStringLiteral("Das Dateiformat ist ungültig."));
    verifyNewEmptyDataSet(m_Doc);
    // The encoding must still be right after the failure, since the new data set can be edited and
    // written like any other.
    QCOMPARE(m_Doc.encoding().toUpper(), QStringLiteral("ISO-8859-1"));
}

void TestExchangeReader::unreadableFile()
{
    QVERIFY(ExchangeImport::ImportExchangeText(m_Doc, baseText()).ok());
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("fehlt.wva"));
    Outcome o = ExchangeImport::ImportExchangeFile(m_Doc, missing);
    QVERIFY(o.isError());
    // An unreadable file is reported as error text with its path, not with a number from the
    // message table.
    QVERIFY(o.sError.contains(missing));
    verifyNewEmptyDataSet(m_Doc);

    // The directory exists but can't be read as a file, which is a different case from the missing
    // path above.
    o = ExchangeImport::ImportExchangeFile(m_Doc, dir.path());
    QVERIFY(o.isError());
    verifyNewEmptyDataSet(m_Doc);
}

// ---------------------------------------------------------------------------------------------
// File-type list

void TestExchangeReader::fileTypeFilter()
{
    // The filter text consists of pairs of description and pattern, each part followed by a bar,
    // with one more bar as the end. The descriptions already contain their pattern in brackets, so
    // the name filters below are the descriptions alone.
    QCOMPARE(ExchangeFileTypes::FileTypeFilter(),
             QStringLiteral("Messnetz Grundwasser (*.mng)|*.mng|"
                            "Wasserversorgungsanlage (*.wva)|*.wva|"
                            "Deponie (*.dpn)|*.dpn|"
                            "Abfall-Behandlungs-/Verwertungsanlage (*.bva)|*.bva|"
                            "Abfall-Sammelanlage (*.asa)|*.asa||"));
    QCOMPARE(ExchangeFileTypes::FileTypeNameFilters(),
             (QStringList{QStringLiteral("Messnetz Grundwasser (*.mng)"),
                          QStringLiteral("Wasserversorgungsanlage (*.wva)"),
                          QStringLiteral("Deponie (*.dpn)"),
                          QStringLiteral("Abfall-Behandlungs-/Verwertungsanlage (*.bva)"),
                          QStringLiteral("Abfall-Sammelanlage (*.asa)")}));
}

void TestExchangeReader::fileTypeFilterOfEmptyList()
{
    // A separate object is passed in, which leaves the shared reference data from initTestCase()
    // loaded for the other tests.
    CReferenceData empty;   // nothing loaded: no FileExt list
    // Without types the result is completely empty, not even the closing bars.
    QCOMPARE(ExchangeFileTypes::FileTypeFilter(empty), QString());
    QVERIFY(ExchangeFileTypes::FileTypeNameFilters(empty).isEmpty());
}

void TestExchangeReader::nameFiltersFromFilterText_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    // The function must cope with filter texts from elsewhere too, with or without the closing
    // bars. The part before the first bar is the description, the part after it the pattern list.
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("single type of the export") << QStringLiteral("Deponie (*.dpn)|*.dpn||")
                                             << QStringList{QStringLiteral("Deponie (*.dpn)")};
    QTest::newRow("two types") << QStringLiteral("A (*.a)|*.a|B (*.b)|*.b||")
                               << QStringList{QStringLiteral("A (*.a)"), QStringLiteral("B (*.b)")};
    // The description has no bracketed pattern, so the pattern list is added in the form Qt's name
    // filters use, with blanks in place of the semicolons: "*.a;*.b" becomes "(*.a *.b)".
    QTest::newRow("description without pattern") << QStringLiteral("Alle|*.a;*.b||")
                                                 << QStringList{QStringLiteral("Alle (*.a *.b)")};
    QTest::newRow("no closing bars") << QStringLiteral("A (*.a)|*.a") << QStringList{QStringLiteral("A (*.a)")};
}

void TestExchangeReader::nameFiltersFromFilterText()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(ExchangeFileTypes::NameFiltersFromFilterText(filter), expected);
}

// ---------------------------------------------------------------------------------------------
// Bad input

void TestExchangeReader::anyBytesEndInMessageOrDocument()
{
    // Mutations of the fixture (bytes changed, removed, duplicated, cut) and random bytes: each
    // ends in a reader message, 202, or a loaded Datenaustausch document; a failure always
    // leaves the new empty data set.
    const QByteArray base = readAll(testDataPath(QStringLiteral("exchange_full.mng")));
    // A fixed seed makes each run use the same inputs, so a failing round can be repeated.
    QRandomGenerator rng(20240315);
    // Characters that mean something to the reader: tab, line ends, quotes, XML characters, kind
    // letters, control characters, NUL. The array contains a NUL in the middle, so its length is
    // taken with sizeof less the closing NUL; strlen() would stop too early.
    const char alphabet[] = "\t\r\n '&<>\"\x7F:PWBX\x01\0\xDF\xFC/";
    for (int round = 0; round < 1500; ++round) {
        QByteArray bytes = base;
        const int edits = 1 + rng.bounded(6);
        for (int e = 0; e < edits; ++e) {
            // The +1 allows a position behind the last byte, for appending. It also keeps the
            // range valid when an earlier edit has emptied the data, since bounded() then gets 1
            // and returns 0.
            const int pos = rng.bounded(int(bytes.size()) + 1);
            switch (rng.bounded(5)) {
            // The position may lie one behind the end, where there is no byte to change; the other
            // cases accept that position.
            case 0: if (pos < bytes.size()) bytes[pos] = alphabet[rng.bounded(int(sizeof(alphabet)) - 1)]; break;
            case 1: bytes.remove(pos, rng.bounded(40)); break;
            case 2: bytes.insert(pos, alphabet[rng.bounded(int(sizeof(alphabet)) - 1)]); break;
            // Copies up to 79 bytes from a random place to another, which can double markers,
            // labels or whole lines.
            case 3: bytes.insert(pos, bytes.mid(rng.bounded(int(bytes.size()) + 1), rng.bounded(80))); break;
            case 4: bytes.truncate(pos); break;
            }
        }
        // Every tenth round, 150 of the 1500, drops the edited file and uses up to 399 random
        // bytes, an input without any valid structure.
        if (round % 10 == 0) {
            bytes.resize(rng.bounded(400));
            for (char &c : bytes)
                c = char(rng.bounded(256));
        }
        const Outcome o = ExchangeImport::ImportExchangeBytes(m_Doc, bytes);
        const xml::Element root = m_Doc.documentElement();
        QVERIFY(!root.isNull());
        QCOMPARE(root.tagName(), QStringLiteral("Datenaustausch"));
        if (o.ok()) {
            // A success without a Kopf would be acceptable only for an empty text, for instance
            // when the first byte is a NUL, because nothing is loaded then.
            QVERIFY(!root.firstChildElement(QStringLiteral("Kopf")).isNull() || ExchangeReader::TextFromBytes(bytes).isEmpty());
        } else {
            // The ranges are those of the reader's messages, with 202 for built text that doesn't
            // load. Any other number means that a failure took a way the format doesn't provide
            // for.
            QVERIFY2(o.nMessage == 202 || (o.nMessage >= 9000 && o.nMessage <= 9050)
                         || (o.nMessage >= 9200 && o.nMessage <= 9202), qPrintable(o.text()));
            verifyNewEmptyDataSet(m_Doc);
            // The checks in verifyNewEmptyDataSet() leave only that function. Without this
            // question the loop would go on through the remaining rounds after a failure.
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void TestExchangeReader::largeFileImportsWhole()
{
    // A file of many samplings arrives whole: every sampling, every value, every remark.
    QStringList lines = baseLines().mid(0, kFirstDataLine);
    const int samplings = 4000;
    for (int s = 0; s < samplings; ++s) {
        // The time is written minutes first with two digits each: sampling 75 gets "15:03", minute
        // 15 of hour 3. The name contains an umlaut and an ampersand, so conversion and escaping
        // run on every sampling.
        lines << pLine({QStringLiteral("L-%1").arg(s), QStringLiteral("GW"), QStringLiteral("01.02.2024"), QStringLiteral("%1:%2").arg(s % 60, 2, 10, QLatin1Char('0')).arg(s % 24, 2, 10, QLatin1Char('0')),
                        QStringLiteral("S"), QStringLiteral("4110000000002"), QStringLiteral("Stelle Müller & Söhne"), QString()});
        // Ten W lines with the parameters 0001 to 0010 and the values "0,5" to "9,5".
        for (int v = 0; v < 10; ++v)
            lines << wLine({QStringLiteral("%1").arg(v + 1, 4, 10, QLatin1Char('0')), QStringLiteral("X"), QString(), QStringLiteral("%1,5").arg(v)});
        lines << QStringLiteral("B\tBemerkung 'a' <b>");
    }
    // Appends the assessment marker, its text and the end marker from the base file, which start
    // behind the three data lines.
    lines << baseLines().mid(kFirstDataLine + kDataLineCount);
    const Outcome o = ExchangeImport::ImportExchangeBytes(m_Doc, lines.join(QStringLiteral("\r\n")).toLatin1());
    QVERIFY2(o.ok(), qPrintable(o.text()));
    const QList<xml::Element> ps = childrenNamed(m_Doc.documentElement(), QStringLiteral("P"));
    QCOMPARE(ps.size(), samplings);
    // 40000 W elements in all. Counting them over the whole document shows a loss in any sampling,
    // not just in the last one.
    QCOMPARE(m_Doc.selectNodes(QStringLiteral(".//W")).length(), samplings * 10);
    QCOMPARE(ps.last().getAttribute(QStringLiteral("Bemerkung")), QStringLiteral("Bemerkung 'a' <b>"));
}

// The program runs with a QCoreApplication, without a display. The class is declared in this
// source file, so the moc output has to be included behind it for the Q_OBJECT code to be built.
QTEST_GUILESS_MAIN(TestExchangeReader)
#include "tst_exchangereader.moc"
