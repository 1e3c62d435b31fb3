// The two report style sheets, rendered with the real libxslt from a small data set and the
// small key-data fixture: identifier forms, the split of measured values on the decimal comma,
// parameter name and unit, code texts, the header rows, the assessment rules of each report,
// "nicht bekannt", the file line, page breaks and the declared parameter defaults.
#include "TestSupport.h"
#include "document/ReferenceData.h"
#include "report/ReportFunctions.h"
#include "report/ReportTransform.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// The pages put a no-break space after labels such as "Datei:" and "Lfd. Nr. der
// Probenahmestelle:". Search strings built with an ordinary blank would not match them, so the
// tests join this character in wherever the page has one.
const QChar kNbsp(0x00A0);

// The inner HTML of the first <td> after the heading cell that ends with `label`.
QString cellAfter(const QString &html, const QString &label, int from = 0)
{
    // The closing tag is added to the label, so the label has to be the end of the heading text. A
    // caller can also put ">" or "<th>" in front, as in "<th>Medium:", to pin the beginning of the
    // heading too.
    const int at = html.indexOf(label + QStringLiteral("</th>"), from);
    // Both failure results are texts no expected cell contains. An empty string here would let a
    // test that expects an empty cell pass although the row is missing from the page.
    if (at < 0)
        return QStringLiteral("<label not found>");
    // The lazy group ends at the first closing tag, so a cell never swallows its neighbour. The
    // dot does not match a line break here, so a cell whose content spans lines would be skipped
    // and a later one returned.
    static const QRegularExpression td(QStringLiteral("<td[^>]*>(.*?)</td>"));
    const QRegularExpressionMatch m = td.match(html, at);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<no cell>");
}

// The part of the page that belongs to sampling n (from its "Lfd. Nr." line to the next).
QString samplingSection(const QString &html, int n)
{
    const QString head = QStringLiteral("Lfd. Nr. der Probenahmestelle:") + kNbsp;
    // The "<" after the number keeps sampling 1 from matching the line of sampling 10 or 12.
    // Sampling numbers count from 1 as on the page, while the index given to sampling() counts
    // from 0.
    const int at = html.indexOf(head + QString::number(n) + QLatin1Char('<'));
    // A missing sampling gives an empty section, which cellAfter then turns into "<label not
    // found>", so the comparison in the test fails visibly.
    if (at < 0)
        return QString();
    // The search starts behind the heading just found, otherwise it would find the same heading
    // again and the section would be empty. The last sampling has no follower, so its section runs
    // to the end of the page.
    const int next = html.indexOf(head, at + head.size());
    return next < 0 ? html.mid(at) : html.mid(at, next - at);
}

// The cells (inner HTML) of the rows of every values table, in order.
QList<QStringList> valueRows(const QString &html)
{
    // The rows of all samplings end up in one flat list. A table boundary shows only in the first
    // cell, where the running number starts at 1 again, and valueRowsOfReport2 relies on that.
    QList<QStringList> rows;
    // The lazy gap before the body skips the column and heading part of the table, so heading rows
    // are not counted as values. The whole table has to stand on one line of the page, because the
    // dot stops at a line break.
    static const QRegularExpression body(QStringLiteral("<table class=\"werte\">.*?<tbody>(.*?)</tbody>"));
    static const QRegularExpression tr(QStringLiteral("<tr>(.*?)</tr>"));
    static const QRegularExpression td(QStringLiteral("<td[^>]*>(.*?)</td>"));
    for (auto b = body.globalMatch(html); b.hasNext();) {
        const QString tbody = b.next().captured(1);
        for (auto r = tr.globalMatch(tbody); r.hasNext();) {
            const QString row = r.next().captured(1);
            QStringList cells;
            for (auto c = td.globalMatch(row); c.hasNext();)
                cells << c.next().captured(1);
            // A row is added even if it has no cells, so callers check the size before they use
            // at(), or read with value(), which gives an empty string for an index out of range.
            rows << cells;
        }
    }
    return rows;
}

xml::Element kopf(xml::Document &doc)
{
    // The result is a handle into the document, not a detached copy: tests set attributes on the
    // returned temporary and the next rendering shows them.
    return doc.documentElement().firstChildElement(QStringLiteral("Kopf"));
}

xml::Element sampling(xml::Document &doc, int index)
{
    // The path selects only the P children of the document element, in document order, and the
    // list is fetched anew on each call. Indexes therefore shift after a removal, which the loop
    // in pageBreaks makes use of.
    return doc.documentElement().selectNodes(QStringLiteral("P")).item(index);
}

} // namespace

// Qt Test calls the private slots in the order of their declaration, initTestCase before the
// others, and runs each test once per row of the slot with the same name and "_data". Every test
// loads its own copy of the data set and changes it freely; only the reference data is shared. The
// helpers are not slots, so they are not run as tests.
class TestReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void splitNumberIsTheDecimalSplit_data();
    void splitNumberIsTheDecimalSplit();
    void codeTextIsTheKeysFirstText_data();
    void codeTextIsTheKeysFirstText();
    void identifierForms_data();
    void identifierForms();
    void measuredValueCells_data();
    void measuredValueCells();
    void parameterNameAndUnit_data();
    void parameterNameAndUnit();
    void valueRowsOfReport2();
    void codeTexts_data();
    void codeTexts();
    void headerCells_data();
    void headerCells();
    void pageTitle_data();
    void pageTitle();
    void assessment_data();
    void assessment();
    void labSampleId_data();
    void labSampleId();
    void remarkRow_data();
    void remarkRow();
    void fileLine_data();
    void fileLine();
    void pageBreaks_data();
    void pageBreaks();
    void parameterDefaults_data();
    void parameterDefaults();
    void dataIsEscaped_data();
    void dataIsEscaped();
    void withoutReferenceData_data();
    void withoutReferenceData();
    void pageStyle_data();
    void pageStyle();
    void unknownReportIsRefused();
    void excerptIsTheBeginningOfThePage_data();
    void excerptIsTheBeginningOfThePage();

private:
    void loadFixture(xml::Document &doc);
    QString render(int form, const xml::Document &doc, const QString &fileName = QStringLiteral("test.qd"),
                   bool pageBreaks = false);

    // Filled once in initTestCase and used by nearly all renderings. A test that needs other
    // reference data makes its own object, as withoutReferenceData does, because a change made
    // here would reach every later test.
    CReferenceData m_Ref;
};

void TestReports::initTestCase()
{
    // As the program does before it compiles a report style sheet; some tests here compile
    // style sheets of their own that use the report functions.
    ReportFunctions::Register();
    const Outcome o = m_Ref.LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
    // Parameters whose texts lack a unit or its closing bracket.
    xml::Element params = m_Ref.ReferenceList(QStringLiteral("Parameter"));
    // The element has to be created by the document that will hold it. Code 7001 has a text
    // without any bracket and 7002 one with an opening bracket only; parameterNameAndUnit_data
    // counts on both.
    xml::Element z = m_Ref.document().createElement(QStringLiteral("Z"));
    z.setAttribute(QStringLiteral("Code"), QStringLiteral("7001"));
    z.setAttribute(QStringLiteral("Text"), QStringLiteral("Abfluss ohne Einheit"));
    params.appendChild(z);
    // Assigning to z only points the handle at a new element. The entry appended before stays in
    // the list.
    z = m_Ref.document().createElement(QStringLiteral("Z"));
    z.setAttribute(QStringLiteral("Code"), QStringLiteral("7002"));
    z.setAttribute(QStringLiteral("Text"), QStringLiteral("Sichttiefe [cm"));
    params.appendChild(z);
    // The two entries went straight into the tree and not through CReferenceData, so whatever
    // index it has built up to now must be dropped before the first lookup, or 7001 and 7002 could
    // stay unknown.
    m_Ref.invalidateIndexes();
}

void TestReports::loadFixture(xml::Document &doc)
{
    // A failed check in a helper marks the test as failed but returns only from the helper. The
    // calling test goes on with whatever the document then holds, so further failures after this
    // one are follow-ups.
    QVERIFY2(doc.load(testDataPath(QStringLiteral("report_small.qd"))), qPrintable(doc.parseError()));
}

QString TestReports::render(int form, const xml::Document &doc, const QString &fileName, bool pageBreaks)
{
    // An exception becomes a warning in the log and an empty page, which lets the test end with a
    // readable comparison. Tests that check for the absence of something must first check that the
    // page is not empty, and tests of the exception itself call ReportTransform directly.
    try {
        return ReportTransform::RenderReport(form, doc, m_Ref, fileName, pageBreaks);
    } catch (const xml::Error &e) {
        qWarning("%s", qPrintable(e.description()));
        return QString();
    }
}

// ---------------------------------------------------------------------------------------

void TestReports::identifierForms_data()
{
    // An identifier is shown in groups of 4, 4 and 5 only when it has exactly 13 characters:
    // 6110123456789 becomes 6110/1234/56789. With 12 or 14 characters it appears as stored. The
    // length alone decides, as the row with letters shows.
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("header"); // header identifier, else the first sampling's
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");

    const int r1 = ReportTransform::kReport1;
    const int r2 = ReportTransform::kReportSchnittstelle;
    // The row names begin with the resource number of the report, 145 for report 1 and 144 for the
    // interface format, the same numbers unknownReportIsRefused expects in the list of choices.
    QTest::newRow("145 header 13 digits") << r1 << true << "6110123456789" << "6110/1234/56789";
    QTest::newRow("145 header 12 digits") << r1 << true << "611012345678" << "611012345678";
    QTest::newRow("145 header 14 digits") << r1 << true << "61101234567890" << "61101234567890";
    QTest::newRow("145 header 13 letters") << r1 << true << "ABCDEFGHIJKLM" << "ABCD/EFGH/IJKLM";
    QTest::newRow("145 header empty") << r1 << true << "" << "";
    QTest::newRow("145 sampling 13 digits") << r1 << false << "1131000000017" << "1131/0000/00017";
    QTest::newRow("145 sampling 12 digits") << r1 << false << "113100000001" << "113100000001";
    QTest::newRow("144 header 13 digits") << r2 << true << "6110123456789" << "6110/1234/56789";
    QTest::newRow("144 header 12 digits") << r2 << true << "611012345678" << "611012345678";
    QTest::newRow("144 sampling 13 digits") << r2 << false << "1131000000017" << "1131/0000/00017";
    QTest::newRow("144 sampling 12 digits") << r2 << false << "113100000001" << "113100000001";
}

void TestReports::identifierForms()
{
    QFETCH(int, form);
    QFETCH(bool, header);
    QFETCH(QString, value);
    QFETCH(QString, shown);

    xml::Document doc;
    loadFixture(doc);
    if (header)
        kopf(doc).setAttribute(QStringLiteral("Uebergeordnete_Objektkennzahl"), value);
    else
        sampling(doc, 0).setAttribute(QStringLiteral("Mess_und_Probenahmestelle"), value);
    const QString html = render(form, doc);

    QString cell;
    // The two reports name the same value differently. For a sampling the search is limited to its
    // section, since the header table comes earlier in the page and has an identifier of its own.
    if (form == ReportTransform::kReport1)
        cell = header ? cellAfter(html, QStringLiteral("Kennzahl der Anlage:"))
                      : cellAfter(samplingSection(html, 1), QStringLiteral("<th>Kennzahl"));
    else
        cell = header ? cellAfter(html, QStringLiteral("Kennzahl der Anlage / Messnetz:"))
                      : cellAfter(samplingSection(html, 1), QStringLiteral(">Mess- und Probenahmestelle:"));
    QCOMPARE(cell, shown);
}

void TestReports::measuredValueCells_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // Only the first point or comma splits the value. That separator is always written as a comma
    // and the rest is kept as it is: "1.250,5" is cut after "1", the point turns into a comma, and
    // the second cell reads ",250,5". Without a separator the second cell stays empty.
    QTest::newRow("point") << "12.5" << "12" << ",5";
    QTest::newRow("comma") << "0,003" << "0" << ",003";
    QTest::newRow("integer") << "7" << "7" << "";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("leading comma") << ",25" << "" << ",25";
    // A separator at the end still counts: "3." gives "3" and a lone ",", so the page shows that
    // the stored value had one.
    QTest::newRow("trailing point") << "3." << "3" << ",";
    QTest::newRow("first separator counts") << "1.250,5" << "1" << ",250,5";
    QTest::newRow("rest as stored") << "1,2.5" << "1" << ",2.5";
    QTest::newRow("sub-key") << "1A2" << "1A2" << "";
}

// Report 1: the value in two cells, the part before the separator and "," with the rest.
void TestReports::measuredValueCells()
{
    QFETCH(QString, value);
    QFETCH(QString, before);
    QFETCH(QString, after);

    xml::Document doc;
    loadFixture(doc);
    // This is the first value of the first sampling, so it appears as the first row of the first
    // values table, which is the row looked at below.
    xml::Element w = sampling(doc, 0).firstChildElement(QStringLiteral("W"));
    w.setAttribute(QStringLiteral("Messwert"), value);
    const QList<QStringList> rows = valueRows(render(ReportTransform::kReport1, doc));
    QVERIFY(!rows.isEmpty());
    const QStringList cells = rows.first();
    // The size is checked first because at() must not be called with an index beyond the end.
    // Cells 4 and 5 are the two halves of the value, between the sign in cell 3 and the unit in
    // cell 6.
    QCOMPARE(cells.size(), 8);
    QCOMPARE(cells.at(4), before);
    QCOMPARE(cells.at(5), after);
}

void TestReports::parameterNameAndUnit_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");

    // The key data holds name and unit in one text, such as "Blei [mg/l]", and the report takes it
    // apart at the brackets. For report 2 the same text is shown undivided.
    QTest::newRow("Blei") << "0404" << "Blei" << "mg/l";
    QTest::newRow("unit with blank") << "1202" << "Escherichia coli" << "KBE/100 ml";
    QTest::newRow("unit with symbol") << "0010" << QStringLiteral("Elektrische Leitfähigkeit bei 25 °C") << QStringLiteral("µS/cm");
    QTest::newRow("no unit") << "7001" << "Abfluss ohne Einheit" << "";
    // For "Sichttiefe [cm" the name still ends before the bracket, but without a closing bracket
    // no unit is shown. The name cell does not get the leftover "[cm" either.
    QTest::newRow("unclosed unit") << "7002" << "Sichttiefe" << "";
    // A code missing from the reference data leaves name and unit empty, while the code itself
    // still appears in its own cell, so the row is not lost.
    QTest::newRow("unknown code") << "9999" << "" << "";
}

// Report 1: number, code, name, sign, value (two cells), unit, pretreatment text.
void TestReports::parameterNameAndUnit()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, unit);

    xml::Document doc;
    loadFixture(doc);
    xml::Element w = sampling(doc, 0).firstChildElement(QStringLiteral("W"));
    w.setAttribute(QStringLiteral("Parameter"), code);
    const QList<QStringList> rows = valueRows(render(ReportTransform::kReport1, doc));
    QVERIFY(!rows.isEmpty());
    const QStringList cells = rows.first();
    QCOMPARE(cells.size(), 8);
    QCOMPARE(cells.at(0), QStringLiteral("1"));
    QCOMPARE(cells.at(1), code);
    QCOMPARE(cells.at(2), name);
    QCOMPARE(cells.at(6), unit);
}

// Report 2: number, code, full parameter text, pretreatment text, sign, value as stored.
void TestReports::valueRowsOfReport2()
{
    xml::Document doc;
    loadFixture(doc);
    const QList<QStringList> rows = valueRows(render(ReportTransform::kReportSchnittstelle, doc));
    // The fixture has three samplings with 4, 1 and 1 values, and the numbers start again for
    // each. Values keep their stored separator, "12.5" beside "0,003", and the sign "<" reads
    // "&lt;" because valueRows returns inner HTML without decoding it.
    const QList<QStringList> expected = {
        {"1", "0404", "Blei [mg/l]", QStringLiteral("Königswasseraufschluss"), "", "12.5"},
        {"2", "0200", "Chlorid [mg/l]", QStringLiteral("filtriert (Membranfilter 0,45 µm)"), "&lt;", "0,003"},
        {"3", "0005", "pH-Wert [-]", "ohne Vorbehandlung", "", "7"},
        {"4", "9999", "", "", "N", "3,1"},
        {"1", "1031", "Geruch [-]", "ohne Vorbehandlung", "B", ""},
        {"1", "0001", QStringLiteral("Temperatur Wasser [°C]"), "ohne Vorbehandlung", "", "10,4"},
    };
    QCOMPARE(rows, expected);

    // Report 1 numbers the values of each sampling from 1 as well and alternates nothing in
    // the markup (the colours come from the page's style by row position).
    const QList<QStringList> rows1 = valueRows(render(ReportTransform::kReport1, doc));
    QStringList numbers;
    for (const QStringList &r : rows1)
        numbers << r.value(0);
    // The inner parentheses are needed: the preprocessor does not see braces as grouping, so the
    // commas of the list would otherwise be taken as separate macro arguments.
    QCOMPARE(numbers, (QStringList{"1", "2", "3", "4", "1", "1"}));
}

void TestReports::codeTexts_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("attribute"); // on the first P
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");

    const int r1 = ReportTransform::kReport1;
    const int r2 = ReportTransform::kReportSchnittstelle;
    // The key-data file's own Medium list comes first; a code it lacks is still found in the
    // internal list further down the reference data.
    QTest::newRow("145 medium of key data") << r1 << "Medium" << "QW" << "<th>Medium:" << "Quellwasser";
    QTest::newRow("145 medium of internal list") << r1 << "Medium" << "GW" << "<th>Medium:" << "Grundwasser";
    QTest::newRow("145 medium unknown") << r1 << "Medium" << "XX" << "<th>Medium:" << "";
    // Codes are compared with regard to case, so "aw" finds nothing and gives an empty cell
    // instead of a similar entry.
    QTest::newRow("145 medium lower case") << r1 << "Medium" << "aw" << "<th>Medium:" << "";
    QTest::newRow("145 sampling kind") << r1 << "Probengewinnung" << "Z" << "Probengewinnung:"
                                       << "24-Stunden-Mischprobe, zeitproportional";
    // Quotes and brackets have a meaning in XPath. A code that contains them has to be treated as
    // plain data: it is simply not found, and the page is still produced.
    QTest::newRow("145 code with quote and bracket") << r1 << "Probengewinnung" << "S'[1]" << "Probengewinnung:" << "";
    QTest::newRow("144 medium of internal list") << r2 << "Medium" << "GW" << ">Medium:" << "Grundwasser";
    QTest::newRow("144 sampling kind") << r2 << "Probengewinnung" << "P" << ">Probengewinnung:" << "Pumpprobe";
    // An XPath 1.0 string literal cannot hold both kinds of quote, so a lookup that pasted this
    // code into an expression would fail. The expected result is an empty text, as for any other
    // unknown code.
    QTest::newRow("144 code with quote") << r2 << "Probengewinnung" << "\"'" << ">Probengewinnung:" << "";
}

void TestReports::codeTexts()
{
    QFETCH(int, form);
    QFETCH(QString, attribute);
    QFETCH(QString, code);
    QFETCH(QString, label);
    QFETCH(QString, text);

    xml::Document doc;
    loadFixture(doc);
    sampling(doc, 0).setAttribute(attribute, code);
    const QString html = render(form, doc);
    // Tells a failed transformation, which render turns into an empty page, apart from a label
    // that is missing on a page that was produced.
    QVERIFY(!html.isEmpty());
    QCOMPARE(cellAfter(samplingSection(html, 1), label), text);
}

void TestReports::headerCells_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("attribute"); // on Kopf; "" leaves the fixture as it is
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");

    const int r1 = ReportTransform::kReport1;
    const int r2 = ReportTransform::kReportSchnittstelle;
    // Rows with an empty attribute name read what the fixture itself holds; the others overwrite
    // one attribute first. The expected texts are inner HTML, so "&" and "<" from the data appear
    // as entities.
    QTest::newRow("145 operator") << r1 << "" << "" << QStringLiteral("Betreiber/Träger/Unternehmen:")
                                  << QStringLiteral("Abfallverband Süd &amp; Co");
    QTest::newRow("145 name") << r1 << "" << "" << "Name der Anlage:" << QStringLiteral("Deponie Ölberg");
    QTest::newRow("145 object kind") << r1 << "" << "" << "Art der Anlage:" << "Abfallentsorgungsanlage";
    // Here the attribute is present but empty, and the report shows "Sonstiges" for it. An unknown
    // laboratory two rows further down is treated differently: its cell stays empty.
    QTest::newRow("145 object kind empty code") << r1 << "Art_des_ueberwachten_Objekts" << "" << "Art der Anlage:" << "Sonstiges";
    QTest::newRow("145 laboratory") << r1 << "" << "" << "Laborname:" << QStringLiteral("Landeslabor für Umwelt- und Wasseranalytik");
    QTest::newRow("145 laboratory unknown") << r1 << "Labor" << "555" << "Laborname:" << "";
    QTest::newRow("145 occasion") << r1 << "" << "" << "Anlass der Untersuchung:" << "Mindestuntersuchung";
    QTest::newRow("145 monitoring date") << r1 << "" << "" << QStringLiteral("Überwachungsdatum:") << "12.03.2024";
    QTest::newRow("145 number of samplings") << r1 << "" << "" << "Anzahl Probenahmestellen:" << "3";

    // An empty interface version is shown as "2.0", and the next row makes sure that a stored
    // version such as "1.5" is not replaced by it.
    QTest::newRow("144 interface version empty") << r2 << "" << "" << "Schnittstellenversion:" << "2.0";
    QTest::newRow("144 interface version") << r2 << "Schnittstellenversion" << "1.5" << "Schnittstellenversion:" << "1.5";
    QTest::newRow("144 first saved") << r2 << "" << "" << "Datum des ersten Speicherns:" << "14.03.2024";
    QTest::newRow("144 monitoring date") << r2 << "" << "" << QStringLiteral("Überwachungsdatum:") << "12.03.2024";
    QTest::newRow("144 kind of monitoring") << r2 << "" << "" << QStringLiteral("Art der Überwachung:") << QStringLiteral("Behörde");
    QTest::newRow("144 occasion") << r2 << "Anlass_der_Untersuchung" << "UU" << "Anlass der Untersuchung:" << "Umfassende Untersuchung";
    QTest::newRow("144 operator") << r2 << "" << "" << QStringLiteral("Name Betreiber / Träger / Unternehmen:")
                                  << QStringLiteral("Abfallverband Süd &amp; Co");
    QTest::newRow("144 sender") << r2 << "Absender" << "Absender GmbH" << "Absender:" << "Absender GmbH";
    QTest::newRow("144 laboratory id") << r2 << "" << "" << "Labor-ID:" << "101";
    QTest::newRow("144 laboratory name") << r2 << "Labor" << "110" << "Laborname:" << "Hydrolab Wasseranalytik GmbH";
    QTest::newRow("144 recipient") << r2 << "" << "" << QStringLiteral("Empfänger:") << "Bezirkshauptmannschaft &lt;Wasserrecht&gt;";
    QTest::newRow("144 subject") << r2 << "" << "" << "Betreff:" << QStringLiteral("Eigenüberwachung 2024");
    QTest::newRow("144 object kind") << r2 << "Art_des_ueberwachten_Objekts" << "Messnetz" << "Art der Anlage / Messnetz:" << "Messnetz";
    QTest::newRow("144 name") << r2 << "" << "" << "Name der Anlage / Messnetz:" << QStringLiteral("Deponie Ölberg");
}

void TestReports::headerCells()
{
    QFETCH(int, form);
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    QFETCH(QString, label);
    QFETCH(QString, shown);

    xml::Document doc;
    loadFixture(doc);
    // The attribute name decides, not the value, because setting an attribute to an empty string
    // is a case of its own.
    if (!attribute.isEmpty())
        kopf(doc).setAttribute(attribute, value);
    QCOMPARE(cellAfter(render(form, doc), label), shown);
}

void TestReports::pageTitle_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("objectKind");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("objectPart");

    const int r1 = ReportTransform::kReport1;
    const int r2 = ReportTransform::kReportSchnittstelle;
    // The title starts with the identifier in its grouped form, except for the kind Messnetz. For
    // that kind report 1 shows the identifier ungrouped, 6110123456789, and report 2 shows the
    // word Messnetz in its place.
    QTest::newRow("145 kind #1") << r1 << "#1" << "6110123456789" << "6110/1234/56789";
    QTest::newRow("145 kind empty") << r1 << "" << "6110123456789" << "6110/1234/56789";
    QTest::newRow("145 kind Messnetz") << r1 << "Messnetz" << "6110123456789" << "6110123456789";
    // Without an identifier the title begins directly with the colon.
    QTest::newRow("145 kind WVA, no identifier") << r1 << "WVA" << "" << "";
    QTest::newRow("144 kind #1") << r2 << "#1" << "6110123456789" << "6110/1234/56789";
    QTest::newRow("144 kind empty") << r2 << "" << "611012345678" << "611012345678";
    QTest::newRow("144 kind Messnetz") << r2 << "Messnetz" << "6110123456789" << "Messnetz";
}

void TestReports::pageTitle()
{
    QFETCH(int, form);
    QFETCH(QString, objectKind);
    QFETCH(QString, identifier);
    QFETCH(QString, objectPart);

    xml::Document doc;
    loadFixture(doc);
    kopf(doc).setAttribute(QStringLiteral("Art_des_ueberwachten_Objekts"), objectKind);
    kopf(doc).setAttribute(QStringLiteral("Uebergeordnete_Objektkennzahl"), identifier);
    const QString html = render(form, doc);
    // The object part, a colon, three no-break spaces and the name of the installation make up the
    // title. The whole element is compared, so extra text before or after them would be noticed.
    const QString expected = QStringLiteral("<title>") + objectPart + QLatin1Char(':') + QString(3, kNbsp)
        + QStringLiteral("Deponie Ölberg</title>");
    QVERIFY2(html.contains(expected), qPrintable(html.left(600)));
    // The heading follows in bold 12 pt.
    QVERIFY(html.contains(QStringLiteral("<span class=\"titel\">Anlagenüberwachung - Analysenergebnisse</span><br><br>")));
}

void TestReports::assessment_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QStringList>("lines");     // lines of a new Beurteilung
    QTest::addColumn<bool>("hasElement");       // false: the data set has no Beurteilung
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("cell");

    const int r1 = ReportTransform::kReport1;
    const int r2 = ReportTransform::kReportSchnittstelle;
    const QStringList two{QStringLiteral("Keine Beanstandungen."), QStringLiteral("Nitrat < 50 mg/l")};
    const QString twoCell = QStringLiteral("Keine Beanstandungen.<br>Nitrat &lt; 50 mg/l<br>");
    // The reports differ in when the block appears. Report 1 needs at least one line with text,
    // while report 2 shows the block as soon as the element exists, even with no lines in it.
    QTest::newRow("145 lines") << r1 << two << true << true << twoCell;
    // Every line ends with a break, an empty one too, so an empty first line still takes up its
    // place: "" and "Ende." give "<br>Ende.<br>".
    QTest::newRow("145 one of two lines empty") << r1 << QStringList{"", "Ende."} << true << true << QStringLiteral("<br>Ende.<br>");
    QTest::newRow("145 only empty lines") << r1 << QStringList{"", ""} << true << false << "";
    QTest::newRow("145 no lines") << r1 << QStringList{} << true << false << "";
    QTest::newRow("145 no element") << r1 << QStringList{} << false << false << "";
    QTest::newRow("144 lines") << r2 << two << true << true << twoCell;
    QTest::newRow("144 only empty lines") << r2 << QStringList{"", ""} << true << true << QStringLiteral("<br><br>");
    QTest::newRow("144 no lines") << r2 << QStringList{} << true << true << "";
    QTest::newRow("144 no element") << r2 << QStringList{} << false << false << "";
}

void TestReports::assessment()
{
    QFETCH(int, form);
    QFETCH(QStringList, lines);
    QFETCH(bool, hasElement);
    QFETCH(bool, shown);
    QFETCH(QString, cell);

    xml::Document doc;
    loadFixture(doc);
    xml::Element root = doc.documentElement();
    // The assessment of the fixture is taken out first, so the page shows only the lines of the
    // test row, or no assessment at all when hasElement is false.
    root.removeChild(root.firstChildElement(QStringLiteral("Beurteilung")));
    if (hasElement) {
        // Put it between the samplings: readers find it by name, not by place.
        xml::Element b = doc.createElement(QStringLiteral("Beurteilung"));
        for (const QString &line : lines) {
            xml::Element z = doc.createElement(QStringLiteral("Z"));
            z.setAttribute(QStringLiteral("Text"), line);
            b.appendChild(z);
        }
        // Index 2 is the third sampling, so the new element stands after the second one in the
        // data set. The page must still show the block ahead of all samplings, which the last two
        // checks confirm.
        root.insertBefore(b, sampling(doc, 2));
    }
    const QString html = render(form, doc);
    QVERIFY(!html.isEmpty());
    const QString label = QStringLiteral("Beurteilung des Gesamtbefundes:");
    QCOMPARE(html.contains(label), shown);
    // When the block is left out, there is no cell or position to compare.
    if (!shown)
        return;
    QCOMPARE(cellAfter(html, label), cell);
    // After the header table, before the first sampling.
    QVERIFY(html.indexOf(label) > html.indexOf(QStringLiteral("Kennzahl der Anlage")));
    QVERIFY(html.indexOf(label) < html.indexOf(QStringLiteral("Lfd. Nr. der Probenahmestelle:")));
}

void TestReports::labSampleId_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");

    // Both reports follow the same rule. A missing attribute and an empty one both give "nicht
    // bekannt".
    for (const int form : {ReportTransform::kReport1, ReportTransform::kReportSchnittstelle}) {
        const QByteArray f = QByteArray::number(form);
        QTest::newRow(f + " empty") << form << true << "" << "nicht bekannt";
        QTest::newRow(f + " missing") << form << false << "" << "nicht bekannt";
        QTest::newRow(f + " given") << form << true << "L-2024/99" << "L-2024/99";
        // A single blank counts as a given value and is shown as it is. The value is not trimmed
        // before the check for emptiness.
        QTest::newRow(f + " blank") << form << true << " " << " ";
    }
}

void TestReports::labSampleId()
{
    QFETCH(int, form);
    QFETCH(bool, present);
    QFETCH(QString, value);
    QFETCH(QString, shown);

    xml::Document doc;
    loadFixture(doc);
    // Index 1 is the second sampling, which is section 2 on the page. The other samplings keep
    // their own ids, so reading the wrong section would be noticed unless the values happened to
    // agree.
    xml::Element p = sampling(doc, 1);
    if (present)
        p.setAttribute(QStringLiteral("Proben_ID_des_Labors"), value);
    else
        p.removeAttribute(QStringLiteral("Proben_ID_des_Labors"));
    const QString section = samplingSection(render(form, doc), 2);
    QCOMPARE(cellAfter(section, QStringLiteral("Proben-ID des Labors:")), shown);
}

void TestReports::remarkRow_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<bool>("rowShown");

    // Report 1 leaves the row out when there is no remark. Report 2 keeps the row and shows an
    // empty cell.
    QTest::newRow("145 remark") << ReportTransform::kReport1 << QStringLiteral("Probe trüb") << true;
    QTest::newRow("145 no remark") << ReportTransform::kReport1 << "" << false;
    QTest::newRow("144 remark") << ReportTransform::kReportSchnittstelle << QStringLiteral("Probe trüb") << true;
    QTest::newRow("144 no remark") << ReportTransform::kReportSchnittstelle << "" << true;
}

void TestReports::remarkRow()
{
    QFETCH(int, form);
    QFETCH(QString, remark);
    QFETCH(bool, rowShown);

    xml::Document doc;
    loadFixture(doc);
    sampling(doc, 0).setAttribute(QStringLiteral("Bemerkung"), remark);
    const QString section = samplingSection(render(form, doc), 1);
    QCOMPARE(section.contains(QStringLiteral("Bemerkung:</th>")), rowShown);
    if (rowShown)
        QCOMPARE(cellAfter(section, QStringLiteral("Bemerkung:")), remark);
    if (form == ReportTransform::kReport1) {
        // The sampling table of report 1: the two-row headings and Medium beside the kind of
        // sampling in one row.
        QVERIFY(section.contains(QStringLiteral("<th rowspan=\"2\">Mess- und Probenahme- stelle:</th><th>Kennzahl</th>")));
        QVERIFY(section.contains(QStringLiteral("<th rowspan=\"2\">Probenahme:</th><th>Datum</th><td colspan=\"3\">12.03.2024</td>")));
        QVERIFY(section.contains(QStringLiteral("<th>Uhrzeit</th><td colspan=\"3\">08:30</td>")));
        QVERIFY(section.contains(QStringLiteral("Probengewinnung:</th><td>Stichprobe</td><th>Medium:</th><td>Abwasser</td></tr>")));
        // A null QString equals an empty one in the comparison, so this asks for a row that exists
        // and has an empty cell. If the row were missing, cellAfter would return its marker text
        // and the check would fail.
        QCOMPARE(cellAfter(section, QStringLiteral("Messprogramm:")), QString());
    }
}

void TestReports::fileLine_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("shown");

    for (const int form : {ReportTransform::kReport1, ReportTransform::kReportSchnittstelle}) {
        const QByteArray f = QByteArray::number(form);
        // The name is shown as it was passed in, with its folders and blanks, and only markup
        // characters are changed. With an empty name the line and its label stay on the page.
        QTest::newRow(f + " path") << form << "/home/anna/Messungen/Deponie 2024.qd" << "/home/anna/Messungen/Deponie 2024.qd";
        QTest::newRow(f + " empty") << form << "" << "";
        QTest::newRow(f + " markup") << form << "a<b>&c.qd" << "a&lt;b&gt;&amp;c.qd";
    }
}

void TestReports::fileLine()
{
    QFETCH(int, form);
    QFETCH(QString, fileName);
    QFETCH(QString, shown);

    xml::Document doc;
    loadFixture(doc);
    const QString html = render(form, doc, fileName);
    const QString line = QStringLiteral("<div class=\"datei\"><b>Datei:") + kNbsp + QStringLiteral("</b>") + shown
        + QStringLiteral("</div>");
    // On failure the message shows 120 characters from the first "datei" on, so the actual line
    // can be read without printing the whole page.
    QVERIFY2(html.contains(line), qPrintable(html.mid(html.indexOf(QStringLiteral("datei")), 120)));
}

void TestReports::pageBreaks_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("samplings");
    QTest::addColumn<bool>("pageBreaks");

    // Two reports, one or three samplings, and breaks on or off give eight rows. One sampling is
    // the edge case: even with breaks switched on, the page must not contain any.
    for (const int form : {ReportTransform::kReport1, ReportTransform::kReportSchnittstelle}) {
        for (const int n : {1, 3}) {
            for (const bool breaks : {false, true}) {
                QTest::addRow("%d, %d sampling(s), %s", form, n, breaks ? "breaks" : "no breaks")
                    << form << n << breaks;
            }
        }
    }
}

// Before every sampling an empty paragraph; with page breaks it carries the break style,
// except before the first sampling.
void TestReports::pageBreaks()
{
    QFETCH(int, form);
    QFETCH(int, samplings);
    QFETCH(bool, pageBreaks);

    xml::Document doc;
    loadFixture(doc);
    xml::Element root = doc.documentElement();
    // Removing the element at this index moves the next one into its place. With one sampling
    // wanted, index 1 is removed twice and the first stays; with three wanted, the loop does not
    // run.
    while (root.selectNodes(QStringLiteral("P")).length() > samplings)
        root.removeChild(sampling(doc, samplings));
    const QString html = render(form, doc, QStringLiteral("x.qd"), pageBreaks);

    const QString plain = QStringLiteral("<p></p>");
    const QString breaking = QStringLiteral("<p style=\"page-break-before:always\"></p>");
    const QString lfd = QStringLiteral("<div class=\"lfd\">Lfd. Nr. der Probenahmestelle:") + kNbsp;
    QCOMPARE(html.count(lfd), samplings);
    // Counts every paragraph of either form, so the page may have no paragraphs other than the
    // ones before the samplings. With breaks and three samplings, two of the three carry the
    // style.
    QCOMPARE(html.count(QStringLiteral("<p")), samplings);
    QCOMPARE(html.count(breaking), pageBreaks ? samplings - 1 : 0);
    // The paragraph and the sampling line are searched as one string, because they must follow
    // each other directly. Sampling 1 has the plain form whether breaks are wanted or not, so the
    // printed page does not start with an empty sheet.
    QVERIFY(html.contains(plain + lfd + QStringLiteral("1<")));
    for (int n = 2; n <= samplings; ++n)
        QVERIFY(html.contains((pageBreaks ? breaking : plain) + lfd + QString::number(n) + QLatin1Char('<')));
}

void TestReports::parameterDefaults_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::newRow("145") << ReportTransform::StylesheetPath(ReportTransform::kReport1);
    QTest::newRow("144") << ReportTransform::StylesheetPath(ReportTransform::kReportSchnittstelle);
}

// Without parameters: no page breaks and p_Debug 1 (context menu allowed). The view passes
// p_Debug 0, which switches the context menu off.
void TestReports::parameterDefaults()
{
    QFETCH(QString, sheet);

    xml::Document doc;
    loadFixture(doc);
    // The style sheet is loaded directly here, since RenderReport sets the parameters itself and
    // would hide the defaults. It works only because initTestCase has registered the report
    // functions.
    xml::Stylesheet xslt;
    xslt.loadFile(sheet);
    const QString bare = xslt.transform(doc, {});
    QVERIFY(bare.contains(QStringLiteral("<body><span class=\"titel\">")));
    QVERIFY(!bare.contains(QStringLiteral("page-break-before")));
    QVERIFY(!bare.contains(QStringLiteral("oncontextmenu")));
    QVERIFY(bare.contains(QStringLiteral("<b>Datei:") + kNbsp + QStringLiteral("</b></div>")));

    const QString debugZero = xslt.transform(doc, {{QStringLiteral("p_Debug"), 0LL}});
    QVERIFY(debugZero.contains(QStringLiteral("<body oncontextmenu=\"return false\">")));
    // The view passes a number, but a string has to work as well: "1" must leave the context menu
    // on just as the default does.
    const QString debugString = xslt.transform(doc, {{QStringLiteral("p_Debug"), QStringLiteral("1")}});
    QVERIFY(!debugString.contains(QStringLiteral("oncontextmenu")));
    const QString breaksString = xslt.transform(doc, {{QStringLiteral("p_Seitenumbruch"), QStringLiteral("1")}});
    // The fixture has three samplings and the first gets no break, so two remain.
    QCOMPARE(breaksString.count(QStringLiteral("page-break-before:always")), 2);

    // The sheet's path decides which report number is rendered. This time the parameters come from
    // ReportTransform, and the body tag must show that p_Debug was 0.
    const QString viaRender = render(sheet.contains(QLatin1String("report1")) ? ReportTransform::kReport1
                                                                               : ReportTransform::kReportSchnittstelle,
                                     doc);
    QVERIFY(viaRender.contains(QStringLiteral("<body oncontextmenu=\"return false\">")));
}

void TestReports::dataIsEscaped_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("145") << ReportTransform::kReport1;
    QTest::newRow("144") << ReportTransform::kReportSchnittstelle;
}

// Values from the file are text on the page, never markup.
void TestReports::dataIsEscaped()
{
    QFETCH(int, form);

    xml::Document doc;
    loadFixture(doc);
    // The name goes into the page title and the header table, the remark into a sampling table, so
    // the text is tested in different places of the page.
    kopf(doc).setAttribute(QStringLiteral("Bezeichnung"), QStringLiteral("<script>alert(1)</script>"));
    sampling(doc, 0).setAttribute(QStringLiteral("Bemerkung"), QStringLiteral("<img src=x onerror=alert(1)>"));
    sampling(doc, 0).firstChildElement(QStringLiteral("W")).setAttribute(QStringLiteral("Messwert"), QStringLiteral("<b>1</b>"));
    const QString html = render(form, doc);
    // The two checks for absence that follow would also pass on the empty page of a failed
    // rendering.
    QVERIFY(!html.isEmpty());
    QVERIFY(!html.contains(QStringLiteral("<script")));
    QVERIFY(!html.contains(QStringLiteral("<img")));
    // The data must not just be dropped. The complete text has to be there in escaped form.
    QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    QVERIFY(html.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;")));
}

void TestReports::withoutReferenceData_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("145") << ReportTransform::kReport1;
    QTest::newRow("144") << ReportTransform::kReportSchnittstelle;
}

// An empty reference document gives empty code texts and no error.
void TestReports::withoutReferenceData()
{
    QFETCH(int, form);

    xml::Document doc;
    loadFixture(doc);
    CReferenceData empty;
    // RenderReport is called directly and not through render, so an exception is not turned into
    // an empty page here. The reference object has never loaded anything.
    const QString html = ReportTransform::RenderReport(form, doc, empty, QStringLiteral("x.qd"), false);
    QCOMPARE(cellAfter(samplingSection(html, 1), form == ReportTransform::kReport1 ? QStringLiteral("<th>Medium:")
                                                                                   : QStringLiteral(">Medium:")),
             QString());
    QCOMPARE(cellAfter(html, QStringLiteral("Laborname:")), QString());
    // The lookups come back empty, but the samplings themselves do not depend on the reference
    // data, so all three must be on the page.
    QCOMPARE(html.count(QStringLiteral("<div class=\"lfd\">")), 3);
}

void TestReports::pageStyle_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QStringList>("rules");

    // These texts are searched literally in the page, so blanks and the order within a rule
    // matter. Reformatting the style in a style sheet breaks this test even if the page looks the
    // same.
    const QStringList common{
        "font-family: Arial", "font-size: 9pt", "width: 165mm", "border: 1pt solid #C0C0C0",
        "border-collapse: collapse", "padding: 0 4px", "text-align: left", "vertical-align: top",
        ".titel { font-size: 12pt; font-weight: bold; }", ".datei { font-size: 8pt; }",
        "charset=UTF-8"};
    // In report 1 the fifth column is aligned right and the sixth left. The two halves of a value,
    // such as "12" and ",5", therefore meet at the cell border and all decimal commas stand below
    // each other. Changing one alignment without the other would undo this.
    QTest::newRow("145") << ReportTransform::kReport1
                         << common + QStringList{"vertical-align: top; background-color: #DCDCDC; }",
                                                 "tr:nth-child(odd) td { background-color: #FFFFFF; }",
                                                 "tr:nth-child(even) td { background-color: #F5F5F5; }",
                                                 "th.label { white-space: nowrap;", "<col style=\"width:50mm\">",
                                                 "<col style=\"width:40mm\">", "<th style=\"width:50pt\">Sonder-zeichen</th>",
                                                 "td:nth-child(2) { font-size: 8pt;", "td:nth-child(4) { text-align: center;",
                                                 "td:nth-child(5) { text-align: right;", "td:nth-child(6) { text-align: left;"};
    // Report 2 has the value in one cell, its sixth, aligned right. The sign stands in the fifth
    // column, not in the fourth as in report 1, so the column rules cannot be shared.
    QTest::newRow("144") << ReportTransform::kReportSchnittstelle
                         << common + QStringList{"th { font-weight: bold; background-color: #E0FFFF; }",
                                                 "td { background-color: #F0FFFF; }", "<col style=\"width:65mm\">",
                                                 "td:nth-child(5) { text-align: center;", "td:nth-child(6) { text-align: right;",
                                                 "<th class=\"rechts\">Messwert / Unterschlüssel</th>"};
}

// The page's own style: font, table width and borders, colours and column widths.
void TestReports::pageStyle()
{
    QFETCH(int, form);
    QFETCH(QStringList, rules);

    xml::Document doc;
    loadFixture(doc);
    const QString html = render(form, doc);
    QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"")));
    // The message names the rule that was not found, since the line number is the same for all of
    // them.
    for (const QString &rule : rules)
        QVERIFY2(html.contains(rule), qPrintable(rule));
}

void TestReports::unknownReportIsRefused()
{
    xml::Document doc;
    loadFixture(doc);
    // Called without render, which would catch the exception. A number that belongs to neither
    // report must raise an error and not fall back to one of the two.
    QVERIFY_THROWS_EXCEPTION(xml::Error, ReportTransform::RenderReport(0, doc, m_Ref, QString(), false));
    QVERIFY_THROWS_EXCEPTION(xml::Error, ReportTransform::RenderReport(142, doc, m_Ref, QString(), false));
    QVERIFY(ReportTransform::StylesheetPath(0).isEmpty());
    xml::Stylesheet sheet;
    QString why;
    // Unlike RenderReport, this function reports an unknown number through its result and a
    // message. The message has to contain the number that was asked for.
    QVERIFY(!ReportTransform::LoadReportStylesheet(0, sheet, &why));
    QVERIFY(why.contains(QLatin1String("0")));
    // The two steps the view takes give the same page as the one call.
    QVERIFY(ReportTransform::LoadReportStylesheet(ReportTransform::kReport1, sheet, &why));
    QCOMPARE(ReportTransform::TransformReport(sheet, doc, m_Ref, QStringLiteral("a.qd"), true),
             ReportTransform::RenderReport(ReportTransform::kReport1, doc, m_Ref, QStringLiteral("a.qd"), true));
    const QList<ReportTransform::ReportChoice> choices = ReportTransform::ReportChoices();
    // The size is checked before at() is used. The order counts as well: report 1 comes first, and
    // each text must keep its own resource number.
    QCOMPARE(choices.size(), 2);
    QCOMPARE(choices.at(0).sText, QStringLiteral("Report 1"));
    QCOMPARE(choices.at(0).nResource, 145);
    QCOMPARE(choices.at(1).sText, QStringLiteral("Report gemäß Schnittstellenformat"));
    QCOMPARE(choices.at(1).nResource, 144);
}

void TestReports::excerptIsTheBeginningOfThePage_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("minNodes");
    QTest::addColumn<bool>("pageBreaks");
    for (int form : {ReportTransform::kReport1, ReportTransform::kReportSchnittstelle}) {
        const QByteArray name = QByteArray::number(form);
        // One node asks for the shortest beginning that still ends at a block boundary, and 200
        // nodes for a longer one. A million is more than the page has, so the excerpt becomes the
        // whole page.
        QTest::newRow(name + " one node") << form << 1 << false;
        QTest::newRow(name + " some blocks") << form << 200 << false;
        QTest::newRow(name + " some blocks, page breaks") << form << 200 << true;
        QTest::newRow(name + " more than the page") << form << 1000000 << false;
    }
}

// The beginning the view shows first is the page's own text up to a block boundary, closed
// as the page is, so its pages are laid out as the page's first pages.
void TestReports::excerptIsTheBeginningOfThePage()
{
    QFETCH(int, form);
    QFETCH(int, minNodes);
    QFETCH(bool, pageBreaks);
    xml::Document doc;
    loadFixture(doc);
    xml::Stylesheet sheet;
    // The message argument is left out here. The loaded sheet is used for every transformation in
    // this test, so it also has to stay usable after an excerpt was taken.
    QVERIFY(ReportTransform::LoadReportStylesheet(form, sheet));
    xml::Stylesheet::Excerpt excerpt;
    // nMinNodes is the input. The transformation fills in the text and sets bWhole when nothing
    // had to be cut.
    excerpt.nMinNodes = minNodes;
    const QString page = ReportTransform::TransformReport(sheet, doc, m_Ref, QStringLiteral("a.qd"), pageBreaks, &excerpt);
    // The page itself is what it is without an excerpt.
    QCOMPARE(page, ReportTransform::RenderReport(form, doc, m_Ref, QStringLiteral("a.qd"), pageBreaks));
    if (minNodes >= 1000000) {
        // With nothing cut, the excerpt must equal the page exactly, and the checks on the cut
        // below do not apply.
        QVERIFY(excerpt.bWhole);
        QCOMPARE(excerpt.text, page);
        return;
    }
    QVERIFY(!excerpt.bWhole);
    // The cut lies directly before the closing body tag. Up to there the excerpt has to be a plain
    // prefix of the page, and from there on it must equal the end of the page.
    const int bodyEnd = excerpt.text.indexOf(QStringLiteral("</body>"));
    QVERIFY(bodyEnd > 0);
    QVERIFY(page.startsWith(excerpt.text.left(bodyEnd)));
    QCOMPARE(excerpt.text.mid(bodyEnd), page.mid(page.indexOf(QStringLiteral("</body>"))));
    // Guards against an excerpt that is in fact the whole page while bWhole says otherwise.
    QVERIFY(excerpt.text.size() < page.size());
    // Cut after whole blocks: every table that opens also closes.
    QCOMPARE(excerpt.text.count(QStringLiteral("<table")), excerpt.text.count(QStringLiteral("</table>")));
    QVERIFY(excerpt.text.contains(QStringLiteral("Anlagenüberwachung")));
    // More nodes asked for, more of the page.
    if (minNodes == 200) {
        // Both sizes are taken from the same sheet and data, so only the number of nodes differs.
        // The comparison is strict: 200 nodes must give a longer text than one node.
        xml::Stylesheet::Excerpt smaller;
        smaller.nMinNodes = 1;
        ReportTransform::TransformReport(sheet, doc, m_Ref, QStringLiteral("a.qd"), pageBreaks, &smaller);
        QVERIFY(smaller.text.size() < excerpt.text.size());
    }
}

namespace {

// Reference lists with the cases a lookup must get right: several entries of a code, an entry
// without Text or without Code, an empty code, lists of the same name nested in an entry and
// deeper in the document, and a list of another name.
const char kCodeLists[] = R"X(<R>
  <Parameter>
    <Z Code="1" Text="eins"/><Z Code="1" Text="zweites eins"/>
    <Z Code="2"/><Z Code="2" Text="spätes zwei"/>
    <Z Text="ohne Code"/><Z Code="" Text="leer"/>
    <Y Code="3" Text="anderer Name"><Parameter><Z Code="5" Text="innen zuerst"/></Parameter></Y>
    <Z Code="5" Text="außen später"/>
    text<!-- kein Eintrag -->
  </Parameter>
  <Andere><Z Code="1" Text="andere Liste"/><Z Code="7" Text="nur anderswo"/></Andere>
  <Gruppe><Parameter><Z Code="6" Text="tief"/><Z Code="1" Text="tief eins"/></Parameter></Gruppe>
</R>)X";

// Looks each code of the data up twice: through a key as the report style sheets did, and
// through app:code-text.
const char kCodeTextSheet[] = R"X(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:app="urn:tivor:app" exclude-result-prefixes="app">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:param name="p_InitDaten" select="/.."/>
  <xsl:key name="k_Parameter" match="Parameter/*" use="@Code"/>
  <xsl:variable name="v_Referenz" select="$p_InitDaten[1] | (/)[not($p_InitDaten)]"/>
  <xsl:template match="/">
    <xsl:for-each select="/*/Q">
      <xsl:variable name="v_Q" select="."/>
      <xsl:for-each select="$v_Referenz">[<xsl:value-of select="key('k_Parameter', string($v_Q/@c))[1]/@Text"/>]</xsl:for-each>
      <xsl:text>=</xsl:text>
      <xsl:value-of select="concat('[', app:code-text($v_Referenz, 'Parameter', $v_Q/@c), ']')"/>
      <xsl:text>;</xsl:text>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>)X";

} // namespace

namespace {

// The split of a value at its first "." or ",": as the report wrote it in XPath, and through
// app:split-number.
const char kSplitSheet[] = R"X(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:app="urn:tivor:app" exclude-result-prefixes="app">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:template match="/">
    <xsl:for-each select="/*/Q">
      <xsl:variable name="v_Wert" select="string(@v)"/>
      <xsl:variable name="v_Vor" select="substring-before(concat(translate($v_Wert, '.', ','), ','), ',')"/>
      <xsl:value-of select="concat('[', $v_Vor, '|')"/>
      <xsl:value-of select="substring(concat(',', substring($v_Wert, string-length($v_Vor) + 2)),
                                      1 div (string-length($v_Vor) &lt; string-length($v_Wert)))"/>
      <xsl:value-of select="concat(']=[', app:split-number(@v, 1), '|', app:split-number(@v, 2), '];')"/>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>)X";

} // namespace

void TestReports::splitNumberIsTheDecimalSplit_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // The third column is the rest including its comma, so joining both parts gives back the value
    // with a comma for its first separator.
    QTest::newRow("comma") << "12,5" << "12" << ",5";
    QTest::newRow("point") << "12.5" << "12" << ",5";
    QTest::newRow("whole") << "7" << "7" << "";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("separator first") << ",5" << "" << ",5";
    QTest::newRow("separator last") << "5," << "5" << ",";
    QTest::newRow("only the first is replaced") << "1.234,5" << "1" << ",234,5";
    QTest::newRow("point after comma kept") << "1,2.3" << "1" << ",2.3";
    QTest::newRow("other characters") << "Ä ≤ 0,5 µg" << "Ä ≤ 0" << ",5 µg";
    // A null string stands for a Q element without the attribute, as opposed to the row "empty",
    // where the attribute exists and is empty. Both must give two empty parts.
    QTest::newRow("no value attribute") << QString() << "" << "";
}

// The report splits measured values with app:split-number: the same two cells as the XPath
// it replaced, for every kind of value.
void TestReports::splitNumberIsTheDecimalSplit()
{
    QFETCH(QString, value);
    QFETCH(QString, before);
    QFETCH(QString, after);
    xml::Document data;
    // Escaping keeps quotes, "<" and "&" from ending the attribute or breaking the XML. The parser
    // turns them back, so the style sheet sees the original value.
    const QString q = value.isNull() ? QStringLiteral("<Q/>") : QStringLiteral("<Q v=\"%1\"/>").arg(value.toHtmlEscaped());
    QVERIFY(data.loadXML(QStringLiteral("<D>%1</D>").arg(q)));
    xml::Stylesheet sheet;
    sheet.load(kSplitSheet);
    const QString cells = QStringLiteral("[%1|%2]").arg(before, after);
    // The left half comes from the XPath, the right one from the function. For "12.5" the part
    // before is "12"; 2 is less than 4, so the substring starts at 1 div 1 and gives ",5". For "7"
    // both lengths are 1, the start is 1 div 0, which is infinity, and nothing is left.
    QCOMPARE(sheet.transform(data, {}), cells + QLatin1Char('=') + cells + QLatin1Char(';'));
}

void TestReports::codeTextIsTheKeysFirstText_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first of two") << "1" << "eins";
    // The first entry with code 2 decides although it has no Text. The result is empty, and the
    // search does not go on to "spätes zwei".
    QTest::newRow("first has no Text") << "2" << "";
    QTest::newRow("entry of another name") << "3" << "anderer Name";
    // Document order counts, not depth. The nested list stands inside the entry with code 3, ahead
    // of the outer entry with code 5, so its text is found first.
    QTest::newRow("nested list comes first") << "5" << "innen zuerst";
    QTest::newRow("list deeper in the document") << "6" << "tief";
    QTest::newRow("only in another list") << "7" << "";
    // An empty code is a code like any other and finds the entry with Code="". The entry before
    // it, which has no Code attribute at all, is not found this way.
    QTest::newRow("empty code") << "" << "leer";
    QTest::newRow("unknown") << "9" << "";
    // The code is compared exactly, so " 1" does not find the entry "1".
    QTest::newRow("blank before") << " 1" << "";
}

// The reports look code texts up with app:code-text: the same text as the first entry a key
// on "List/*" by @Code finds, with and without reference data.
void TestReports::codeTextIsTheKeysFirstText()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    xml::Document ref;
    QVERIFY(ref.loadXML(QString::fromUtf8(kCodeLists)));
    xml::Document data;
    // The same code is looked up twice in one transformation, so a repeated lookup has to give the
    // same text as the first. The call to arg replaces both places, since they carry the same
    // number.
    QVERIFY(data.loadXML(QStringLiteral("<D><Q c=\"%1\"/><Q c=\"%1\"/></D>").arg(code.toHtmlEscaped())));
    xml::Stylesheet sheet;
    sheet.load(kCodeTextSheet);
    const QString one = QStringLiteral("[%1]=[%1];").arg(expected);
    // The parameter is an element, not the document. That is enough for the key, which searches
    // the whole document of the current node once the for-each has switched to it.
    QCOMPARE(sheet.transform(data, {{"p_InitDaten", ref.documentElement()}}), one + one);
    // Without reference data the lookups run in the data set, which holds no lists.
    QCOMPARE(sheet.transform(data, {{"p_InitDaten", xml::Element()}}), QStringLiteral("[]=[];[]=[];"));
}

// This main function sets up a QCoreApplication, so the tests run without a display. The moc file
// is included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
