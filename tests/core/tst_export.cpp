// Export to the ASCII exchange format: the text the export style sheet writes, the spelling of
// the measurement network during and after the transform, the written file, the file type for
// the object kind, and the way back through the import.
#include "TestSupport.h"
#include "document/ExchangeDocument.h"
#include "document/ReferenceData.h"
#include "exchange/CodePage.h"
#include "exchange/ExchangeImport.h"
#include "exchange/Export.h"

#include <QTemporaryDir>
#include <QtTest>

// Runs the exporter on small data sets from the test data and compares the resulting bytes, first
// for the text in memory, then for files on disk, and lastly for files read back through the
// import. Slots ending in _data fill a table, and Qt Test calls the slot of the same name once per
// row. The reference data is loaded once before the tests and then just read, while the documents
// are loaded afresh inside the test functions, so a change made for one row cannot reach the next.
// Many checks look at the document again after the export, because the exporter respells the
// measurement network in the caller's document while it works.
class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportTextByteForByte();
    void writtenText_data();
    void writtenText();
    void withoutReferenceData();
    void objectKindSpellingAroundTransform_data();
    void objectKindSpellingAroundTransform();
    void writeExportFile();
    void writeExportFileFailure();
    void fileTypeForObjectKind_data();
    void fileTypeForObjectKind();
    void roundTrip_data();
    void roundTrip();
    void everyWindows1252CharacterRoundTrips();
    void utf8ConversionAgreesWithTheCodePage();
    void unmappableCharacterRefused_data();
    void unmappableCharacterRefused();

private:
    // Filled once in initTestCase and shared by the tests. The exports get its root element, from
    // which laboratory names are looked up; ExportFileFilter takes the object itself.
    CReferenceData m_Ref;
};

// Maps each byte to the character of the same number, so nothing is lost or merged when output is
// compared or printed. Byte 0x80 shows as U+0080 here, not as the euro sign it means in
// Windows-1252.
static QString latin1(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

// Turns a parse error into a test failure that carries the parser's own message.
static void loadFixture(xml::Document &doc, const QString &name)
{
    QVERIFY2(doc.load(testDataPath(name)), qPrintable(doc.parseError()));
}

// Reads the object kind as the document holds it at this moment. Calling it after an export shows
// which spelling the exporter left behind.
static QString objectKind(const xml::Document &doc)
{
    return doc.selectSingleNode("*/Kopf").getAttribute("Art_des_ueberwachten_Objekts");
}

// Qt Test calls this before the other slots; if it fails, they are not run, so a broken reference
// file shows up here and not as wrong laboratory names later.
void TestExport::initTestCase()
{
    const Outcome o = m_Ref.LoadReferenceData(testDataPath("keydata-small.dat"));
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

void TestExport::exportTextByteForByte()
{
    xml::Document doc;
    loadFixture(doc, "export_small.qd");
    QByteArray out;
    const Outcome o = Export::ExportExchangeText(doc, m_Ref.root(), out);
    QVERIFY2(o.ok(), qPrintable(o.text()));
    const QByteArray expected = readAll(testDataPath("export_small.expected"));
    // An empty expected file would equal an empty export, so the comparison below would prove
    // nothing.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(latin1(out), latin1(expected)); // readable difference first
    QCOMPARE(out, expected);
    // The data set keeps its own spelling of the measurement network.
    QCOMPARE(objectKind(doc), QStringLiteral("Messnetz"));
}

// Each row changes one thing in the small data set (an attribute set or removed, or an element
// removed) and names a piece of the text that must then be written.
void TestExport::writtenText_data()
{
    QTest::addColumn<QString>("xpath");
    QTest::addColumn<QString>("attribute"); // "" removes the element
    QTest::addColumn<QString>("value");
    // Looked at only when an attribute is named; with an empty attribute the whole element goes,
    // whatever this column says.
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("expected");
    // Text that must not occur anywhere in the output; "" skips the check.
    QTest::addColumn<QString>("absent");

    const QString kopf = QStringLiteral("*/Kopf");
    // The field follows the data set, but the first line of the file still says V2.0, because
    // writtenText checks that frame for this row too.
    QTest::newRow("interface version kept") << kopf << "Schnittstellenversion" << "1.9" << false
                                            << "\nSchnittstellenversion:1.9\n" << "Schnittstellenversion:2.0";
    QTest::newRow("interface version missing") << kopf << "Schnittstellenversion" << "" << true
                                               << "\nSchnittstellenversion:2.0\n" << "";
    // The absent text is searched in the whole output, so the fixture must not contain "#1" in
    // another field.
    QTest::newRow("object kind #1 written empty") << kopf << "Art_des_ueberwachten_Objekts" << "#1" << false
                                                  << "\nArt des \u00FCberwachten Objekts:\n" << "#1";
    QTest::newRow("object kind WVA") << kopf << "Art_des_ueberwachten_Objekts" << "WVA" << false
                                     << "\nArt des \u00FCberwachten Objekts:WVA\n" << "";
    // Both occurrences must be respelled; replacing just the first would leave "Meßnetz/Messnetz".
    QTest::newRow("object kind with two networks")
        << kopf << "Art_des_ueberwachten_Objekts" << "Messnetz/Messnetz" << false
        << "\nArt des \u00FCberwachten Objekts:Me\u00DFnetz/Me\u00DFnetz\n" << "Messnetz/";
    // The name is looked up by the code in the reference data, so changing the code alone changes
    // the Laborname line as well.
    QTest::newRow("other laboratory") << kopf << "Labor" << "110" << false
                                      << "\nLabor - ID:110\nLaborname:Hydrolab Wasseranalytik GmbH\n" << "";
    // A code without an entry is no error: the ID is written and the name stays empty.
    QTest::newRow("unknown laboratory") << kopf << "Labor" << "777" << false
                                        << "\nLabor - ID:777\nLaborname:\n" << "";
    // An XPath 1.0 string literal cannot hold both kinds of quote, so a lookup that pasted the
    // code into an expression would break on this value. It has to end like any unknown code.
    QTest::newRow("laboratory code with quotes") << kopf << "Labor" << "1'\"" << false
                                                 << "\nLabor - ID:1'\"\nLaborname:\n" << "";
    QTest::newRow("Windows-1252 character outside Latin-1") << kopf << "Bezeichnung" << "5 \u20AC" << false
                                               << "\nBezeichnung:5 \u0080\n" << "";
    // ExportExchangeText succeeds and puts "?" for the arrow. WriteExportFile is stricter and
    // refuses such a text by default, see unmappableCharacterRefused.
    QTest::newRow("character outside Windows-1252") << kopf << "Bezeichnung" << "5 \u2192" << false
                                                    << "\nBezeichnung:5 ?\n" << "";
    QTest::newRow("time minutes first") << "*/P[1]" << "Probenahme_Uhrzeit" << "23:59" << false
                                        << "\t12.03.2024\t59:23\tS\t" << "";
    // "nicht bekannt" must be missing from the whole text, so the other samplings of the fixture
    // must not produce it either.
    QTest::newRow("sample id given") << "*/P[1]" << "Proben_ID_des_Labors" << "A-1" << false
                                     << "\nP\tA-1\tGW\t" << "nicht bekannt";
    // A value must not start a line or a field of its own.
    QTest::newRow("tab and line breaks in a remark")
        << "*/P[1]" << "Bemerkung" << "a\tb\nW\t9999\t\t\t1\r" << false
        << "\nB\ta b W 9999   1 \r\n" << "\nW\t9999";
    // The line break becomes a blank. Written as it is, it would start a second Überwachungsdatum
    // line that a reader could not tell from the real one.
    QTest::newRow("line break in the header") << kopf << "Betreff"
                                              << "x\n\u00DCberwachungsdatum:01.01.1999" << false
                                              << "\nBetreff:x \u00DCberwachungsdatum:01.01.1999\n"
                                              << "\n\u00DCberwachungsdatum:01.01.1999";
    // Tabs separate fields and line feeds end lines, so each one inside a value becomes one blank:
    // "<", LF, "W", tab, "1", three tabs, "2" gives "< W 1   2" with three blanks before the 2.
    // The measured value 0,05 therefore stays in its own column.
    QTest::newRow("line break in a sign") << "*/P[1]/W[2]" << "Sonderzeichen" << "<\nW\t1\t\t\t2" << false
                                          << "\nW\t0200\tF\t< W 1   2\t0,05\n" << "\nW\t1\t";
    // Assessment lines end in a bare CR, so a CR inside the text would split one line into two.
    QTest::newRow("CR in an assessment line") << "*/Beurteilung/Z[2]" << "Text" << "a\rb" << false
                                              << "Keine Beanstandungen.\ra b\rEnde.\r" << "a\rb";
    // The B line is written even without a remark, with an empty field after the tab. P[2] must be
    // the last sampling of the fixture, as the remark block has to follow directly.
    QTest::newRow("remark missing") << "*/P[2]" << "Bemerkung" << "" << true
                                    << "\nB\t\r\n<DATEI:BEMERKUNG" << "";
    // selectSingleNode yields one W and one is removed, so the row needs P[2] to have a single
    // value. Its B line then follows the sampling line directly.
    QTest::newRow("sampling without values") << "*/P[2]/W" << "" << "" << true
                                             << "\tWasserwerk S\u00FCd\nB\t\r\n" << "\nW\t1031";
    // Without an assessment its block stays empty: the end line comes straight after the opening
    // marker, and the last assessment line "Ende." is gone.
    QTest::newRow("no assessment") << "*/Beurteilung" << "" << "" << true
                                   << "Gesamtbefundes>\n<Ende DATENAUSTAUSCH >\n" << "Ende.\r";
}

void TestExport::writtenText()
{
    QFETCH(QString, xpath);
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    QFETCH(bool, remove);
    QFETCH(QString, expected);
    QFETCH(QString, absent);

    xml::Document doc;
    loadFixture(doc, "export_small.qd");
    xml::Element e = doc.selectSingleNode(xpath);
    QVERIFY(!e.isNull());
    // The empty attribute is tested first, so a row that removes an element may leave the value
    // empty and the flag set. The element is taken out through its parent.
    if (attribute.isEmpty())
        xml::Element(e.parentNode()).removeChild(e);
    else if (remove)
        e.removeAttribute(attribute);
    else
        e.setAttribute(attribute, value);

    QByteArray out;
    const Outcome o = Export::ExportExchangeText(doc, m_Ref.root(), out);
    QVERIFY2(o.ok(), qPrintable(o.text()));
    QVERIFY2(out.contains(expected.toLatin1()), qPrintable(latin1(out)));
    if (!absent.isEmpty())
        QVERIFY2(!out.contains(absent.toLatin1()), qPrintable(latin1(out)));
    // Whatever changed, the frame of the file stays.
    QVERIFY(out.startsWith("/DATENAUSTAUSCH/V2.0/ASCII/<>/\n<KOPF>\nWASSER - ABWASSER - ANALYSE\n"));
    QVERIFY(out.endsWith("<Ende DATENAUSTAUSCH >\n"));
    // The data set itself is as it was before the export.
    if (!attribute.isEmpty() && !remove)
        QCOMPARE(e.getAttribute(attribute), value);
}

// A null element stands for missing reference data. The export must still succeed, with the
// laboratory ID written and its name left empty.
void TestExport::withoutReferenceData()
{
    xml::Document doc;
    loadFixture(doc, "export_small.qd");
    QByteArray out;
    const Outcome o = Export::ExportExchangeText(doc, xml::Element(), out);
    QVERIFY2(o.ok(), qPrintable(o.text()));
    QVERIFY(out.contains("\nLabor - ID:101\nLaborname:\n"));
    QVERIFY(!out.contains("Landeslabor"));
}

// The style sheet sees "Meßnetz" in the document; afterwards the document holds "Messnetz",
// also when the transform fails.
void TestExport::objectKindSpellingAroundTransform_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("terminate");
    // What the sheet below read from the document, taken from its output; not compared in rows
    // where the transform fails.
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("after");

    QTest::newRow("transform succeeds") << "Messnetz" << false << "Me\u00DFnetz" << "Messnetz";
    QTest::newRow("transform fails") << "Messnetz" << true << "" << "Messnetz";
    // The result is "Messnetz" although the document came with "Meßnetz": the exporter settles on
    // one spelling and does not put back what it found.
    QTest::newRow("stored as Me\u00DFnetz") << "Me\u00DFnetz" << false << "Me\u00DFnetz" << "Messnetz";
    QTest::newRow("stored as Me\u00DFnetz, transform fails") << "Me\u00DFnetz" << true << "" << "Messnetz";
    QTest::newRow("other kind untouched") << "WVA" << true << "" << "WVA";
}

void TestExport::objectKindSpellingAroundTransform()
{
    QFETCH(QString, kind);
    QFETCH(bool, terminate);
    QFETCH(QString, seen);
    QFETCH(QString, after);

    // The sheet writes out just the object kind, so its output shows the spelling the document had
    // during the transform. In the failing rows the message comes after the value, so text has
    // already been produced when the transform stops, yet none of it may be handed back. The
    // default '/..' of the parameter is an empty node-set.
    const QByteArray sheetText =
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:output method='text' encoding='UTF-8'/>"
        "<xsl:param name='p_InitDaten' select='/..'/>"
        "<xsl:template match='/'>"
        "<xsl:value-of select='*/Kopf/@Art_des_ueberwachten_Objekts'/>"
        + QByteArray(terminate ? "<xsl:message terminate='yes'>Abbruch</xsl:message>" : "")
        + "</xsl:template></xsl:stylesheet>";
    xml::Stylesheet sheet;
    sheet.load(sheetText);

    xml::Document doc;
    loadFixture(doc, "export_small.qd");
    doc.selectSingleNode("*/Kopf").setAttribute("Art_des_ueberwachten_Objekts", kind);

    // Old content makes both outcomes visible: success has to replace it, not append to it, and
    // failure has to clear it.
    QByteArray out = "stale";
    const Outcome o = Export::TransformToExchangeText(doc, sheet, m_Ref.root(), out);
    QCOMPARE(o.ok(), !terminate);
    if (terminate) {
        QVERIFY(o.isError());
        QVERIFY(out.isEmpty());
    } else {
        // The sheet produces UTF-8, but "ß" must arrive as the single byte 0xDF; its two UTF-8
        // bytes would show as two characters here.
        QCOMPARE(latin1(out), seen);
    }
    QCOMPARE(objectKind(doc), after);
}

void TestExport::writeExportFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("a.mng");
    QVERIFY(writeAll(path, QByteArray(5000, 'x'))); // an existing, longer file is replaced

    xml::Document doc;
    loadFixture(doc, "export_small.qd");
    const Outcome o = Export::WriteExportFile(doc, path, m_Ref.root());
    QVERIFY2(o.ok(), qPrintable(o.text()));
    QCOMPARE(readAll(path), readAll(testDataPath("export_small.expected")));
    QCOMPARE(objectKind(doc), QStringLiteral("Messnetz"));
    // Hidden files are listed too, so a temporary file left beside the target would fail the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.mng"});
}

void TestExport::writeExportFileFailure()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder "fehlt" does not exist, so the file cannot be created. The error has to name the
    // file, and the document must have its usual spelling again even though the export failed.
    const QString path = dir.filePath("fehlt/a.mng");

    xml::Document doc;
    loadFixture(doc, "export_small.qd");
    const Outcome o = Export::WriteExportFile(doc, path, m_Ref.root());
    QVERIFY(!o.ok());
    QVERIFY(o.isError());
    QVERIFY(o.text().contains("a.mng"));
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(objectKind(doc), QStringLiteral("Messnetz"));
}

void TestExport::fileTypeForObjectKind_data()
{
    QTest::addColumn<QString>("objArtCode");
    QTest::addColumn<QString>("kennzahl");
    QTest::addColumn<QString>("expected");

    // The filter is a chain of description and pattern pairs parted by "|" and closed by one more
    // "|". This full list is the answer when neither code nor Kennzahl decides; its order is part
    // of the comparison.
    const QString all = QStringLiteral(
        "Messnetz Grundwasser (*.mng)|*.mng|Wasserversorgungsanlage (*.wva)|*.wva|Deponie (*.dpn)|*.dpn|"
        "Abfall-Behandlungs-/Verwertungsanlage (*.bva)|*.bva|Abfall-Sammelanlage (*.asa)|*.asa||");
    const QString mng = QStringLiteral("Messnetz Grundwasser (*.mng)|*.mng||");
    const QString wva = QStringLiteral("Wasserversorgungsanlage (*.wva)|*.wva||");
    const QString dpn = QStringLiteral("Deponie (*.dpn)|*.dpn||");
    const QString bva = QStringLiteral("Abfall-Behandlungs-/Verwertungsanlage (*.bva)|*.bva||");
    const QString asa = QStringLiteral("Abfall-Sammelanlage (*.asa)|*.asa||");

    QTest::newRow("WVA") << "WVA" << "" << wva;
    // The code wins: 6110 alone would give the Deponie filter, as a row below shows.
    QTest::newRow("WVA, Kennzahl ignored") << "WVA" << "6110/0000/00001" << wva;
    QTest::newRow("Messnetz") << "Messnetz" << "" << mng;
    QTest::newRow("code with trailing blanks") << "Messnetz  " << "" << mng;
    // With an empty code or "#1" the leading digits of the Kennzahl decide. 6110 gives dpn, 6290
    // bva, 6390 asa, 4130 wva and 1132 mng, with or without slashes after them.
    QTest::newRow("Sonstiges with Deponie Kennzahl") << "" << "6110/0000/00001" << dpn;
    QTest::newRow("#1 with 6290") << "#1" << "6290000000001" << bva;
    QTest::newRow("#1 with 6390") << "#1" << "6390/1234/56789" << asa;
    QTest::newRow("Sonstiges with 4130") << "" << "4130" << wva;
    QTest::newRow("Sonstiges with 1132") << "" << "1132/0000/00001" << mng;
    QTest::newRow("no match") << "" << "9999/0000/00001" << all;
    // A code that is given but unknown does not fall back on the Kennzahl, although 6110 would
    // match.
    QTest::newRow("unknown code") << "ABC" << "6110/0000/00001" << all;
    QTest::newRow("nothing given") << "" << "" << all;
    QTest::newRow("#1 without Kennzahl") << "#1" << "" << all;
    QTest::newRow("short Kennzahl") << "" << "611" << all;
    // Blanks before the Kennzahl are not skipped, unlike the trailing blanks of the code above.
    QTest::newRow("Kennzahl with leading blank") << "" << " 6110" << all;
}

void TestExport::fileTypeForObjectKind()
{
    QFETCH(QString, objArtCode);
    QFETCH(QString, kennzahl);
    QFETCH(QString, expected);
    QCOMPARE(Export::ExportFileFilter(m_Ref, objArtCode, kennzahl), expected);
}

// Export, then import: the data set comes back, except for what the exchange format does not
// carry (the laboratory name is not kept, a "#" object kind comes back empty, attributes the
// format has no field for are lost, identifiers are new).
void TestExport::roundTrip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("kindAfter");

    QTest::newRow("Messnetz") << "Messnetz" << "Messnetz";
    QTest::newRow("WVA") << "WVA" << "WVA";
    // The export writes "#1" as an empty field, so after the import it cannot be told from the
    // next row.
    QTest::newRow("#1 comes back empty") << "#1" << "";
    QTest::newRow("Sonstiges") << "" << "";
}

void TestExport::roundTrip()
{
    QFETCH(QString, kind);
    QFETCH(QString, kindAfter);

    xml::Document original;
    loadFixture(original, "export_roundtrip.qd");
    xml::Element kopf = original.selectSingleNode("*/Kopf");
    kopf.setAttribute("Art_des_ueberwachten_Objekts", kind);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("rund.mng");
    Outcome o = Export::WriteExportFile(original, path, m_Ref.root());
    QVERIFY2(o.ok(), qPrintable(o.text()));

    xml::Document back;
    o = ExchangeImport::ImportExchangeFile(back, path);
    QVERIFY2(o.ok(), qPrintable(o.text()));

    // Header: every attribute of the format comes back; the object kind as the row says.
    const xml::Element kopfBack = back.selectSingleNode("*/Kopf");
    QVERIFY(!kopfBack.isNull());
    // The object kind is left out of this list because it may change on the way; it is compared
    // with the row's kindAfter instead.
    const QStringList kopfAttributes = {
        "Schnittstellenversion", "Datum_des_ersten_Speicherns", "Ueberwachungsdatum",
        "Uebergeordnete_Objektkennzahl", "Bezeichnung", "Art_der_Ueberwachung",
        "Anlass_der_Untersuchung", "Labor", "Name_Betreiber_Traeger_Unternehmen", "Absender",
        "Empfaenger", "Betreff"};
    for (const QString &a : kopfAttributes) {
        QVERIFY2(!kopf.getAttribute(a).isEmpty(), qPrintable(a)); // the fixture fills every field
        QCOMPARE(kopfBack.getAttribute(a), kopf.getAttribute(a));
    }
    QCOMPARE(kopfBack.getAttribute("Art_des_ueberwachten_Objekts"), kindAfter);
    QVERIFY(!kopfBack.getAttribute("Labor").contains("Hydrolab")); // the name is not kept

    // Samplings and their values, in order.
    const QStringList pAttributes = {
        "Proben_ID_des_Labors", "Medium", "Probenahme_Datum", "Probenahme_Uhrzeit",
        "Probengewinnung", "Mess_und_Probenahmestelle", "Name_der_Mess_und_Probenahmestelle",
        "Name_der_Wassergewinnungsanlage", "Bemerkung"};
    const QStringList wAttributes = {"Parameter", "Probenvorbehandlung", "Sonderzeichen", "Messwert"};
    const QList<xml::Element> ps = original.selectNodes("*/P").elements();
    const QList<xml::Element> psBack = back.selectNodes("*/P").elements();
    // QCOMPARE leaves the test on a difference, so the loop below can index both lists with the
    // same n.
    QCOMPARE(psBack.size(), ps.size());
    for (int n = 0; n < ps.size(); ++n) {
        for (const QString &a : pAttributes) {
            QVERIFY2(!ps[n].getAttribute(a).isEmpty(), qPrintable(a));
            QCOMPARE(psBack[n].getAttribute(a), ps[n].getAttribute(a));
        }
        // Not carried by the format.
        QVERIFY(!ps[n].getAttribute("Messprogramm").isEmpty());
        // The line above makes sure the fixture has a value here; otherwise an empty result would
        // not show that the format drops it.
        QVERIFY(psBack[n].getAttribute("Messprogramm").isEmpty());
        QVERIFY(psBack[n].getAttribute("ID") != ps[n].getAttribute("ID"));

        const QList<xml::Element> ws = ps[n].selectNodes("W").elements();
        const QList<xml::Element> wsBack = psBack[n].selectNodes("W").elements();
        QCOMPARE(wsBack.size(), ws.size());
        for (int i = 0; i < ws.size(); ++i)
            for (const QString &a : wAttributes)
                QCOMPARE(wsBack[i].getAttribute(a), ws[i].getAttribute(a));
    }

    // The assessment, line by line, blanks kept.
    QStringList lines, linesBack;
    for (const xml::Element &z : original.selectNodes("*/Beurteilung/Z").elements())
        lines << z.getAttribute("Text");
    for (const xml::Element &z : back.selectNodes("*/Beurteilung/Z").elements())
        linesBack << z.getAttribute("Text");
    // Fixes the number of lines in the fixture, so two empty lists cannot pass as equal.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(linesBack, lines);

    // The source data set keeps its spelling.
    QCOMPARE(kopf.getAttribute("Art_des_ueberwachten_Objekts"), kind);
}

// Every character of the bytes 0x80-0xFF is written as its Windows-1252 byte, read back as the
// same character, and written again as the same byte.
void TestExport::everyWindows1252CharacterRoundTrips()
{
    // 128 bytes, so index n stands for byte 0x80 + n. Windows-1252 leaves 0x81, 0x8D, 0x8F, 0x90
    // and 0x9D unassigned, yet the checks below require these to survive the way out and back as
    // well.
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high += char(b);
    const QString characters = CodePage::FromWindows1252(high);
    // Makes sure the decoding is Windows-1252. Latin-1 would give U+0080 here.
    QCOMPARE(characters.at(0), QChar(0x20AC));

    xml::Document original;
    loadFixture(original, "export_roundtrip.qd");
    xml::Element root = original.documentElement();
    // The fixture's own assessment has to go, since exactly the four lines made below are expected
    // after the import.
    xml::Element old = root.firstChildElement("Beurteilung");
    if (!old.isNull())
        root.removeChild(old);
    xml::Element beurteilung = original.createElement("Beurteilung");
    root.appendChild(beurteilung);
    // Line n holds the bytes 0x80 + 32n to 0x9F + 32n. The second line starts with the no-break
    // space 0xA0, so trimming on the way would be noticed.
    for (int n = 0; n < 4; ++n) {
        xml::Element z = original.createElement("Z");
        beurteilung.appendChild(z);
        z.setAttribute("Text", characters.mid(32 * n, 32));
    }
    // The first 32 characters are the range where Windows-1252 departs from Latin-1, so the header
    // field is tested with those.
    original.selectSingleNode("*/Kopf").setAttribute("Betreff", characters.mid(0, 32)); // € „ “ ’ – …

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("cp1252.mng");
    Outcome o = Export::WriteExportFile(original, path, m_Ref.root());
    QVERIFY2(o.ok(), qPrintable(o.text()));
    const QByteArray written = readAll(path);
    for (int n = 0; n < 4; ++n)
        QVERIFY(written.contains(high.mid(32 * n, 32) + "\r"));
    QVERIFY(written.contains("\nBetreff:" + high.left(32) + "\n"));
    // "?" replaces a character that could not be converted. The fixture itself must therefore
    // contain no question mark.
    QVERIFY(!written.contains('?'));

    xml::Document back;
    o = ExchangeImport::ImportExchangeFile(back, path);
    QVERIFY2(o.ok(), qPrintable(o.text()));
    const QList<xml::Element> lines = back.selectNodes("*/Beurteilung/Z").elements();
    QCOMPARE(lines.size(), 4);
    for (int n = 0; n < 4; ++n)
        QCOMPARE(lines.at(n).getAttribute("Text"), characters.mid(32 * n, 32));
    QCOMPARE(back.selectSingleNode("*/Kopf").getAttribute("Betreff"), characters.left(32));

    // Saved as a data set (ISO-8859-1 with character references) and exported again: the same bytes.
    const QString saved = dir.filePath("cp1252.qd");
    ExchangeDocument::WriteFile(back, saved);
    xml::Document reopened;
    o = ExchangeDocument::OpenDataSet(reopened, saved);
    QVERIFY2(o.ok(), qPrintable(o.text()));
    const QString again = dir.filePath("wieder.mng");
    o = Export::WriteExportFile(reopened, again, m_Ref.root());
    QVERIFY2(o.ok(), qPrintable(o.text()));
    // The re-imported data set has new identifiers and lacks what the format does not carry, so
    // equal bytes also show that none of this affects the exported text.
    QCOMPARE(readAll(again), written);
}

// The conversion from UTF-8 bytes gives what the way through a QString gives, for every
// character of the basic plane between others; a character beyond it is one "?", and bytes that
// are not UTF-8 are a "?" each.
void TestExport::utf8ConversionAgreesWithTheCodePage()
{
    for (char32_t c = 1; c < 0x10000; ++c) {
        // Surrogates are not characters of their own and have no valid UTF-8 form; they are tested
        // as broken input in the table below.
        if (c >= 0xD800 && c < 0xE000)
            continue;
        // The character stands between "a" and "ä", so a conversion that takes too many or too few
        // bytes also spoils its neighbours. The count of lost characters must agree as well as the
        // text.
        const QByteArray around = "a" + QString::fromUcs4(&c, 1).toUtf8() + "\xC3\xA4z";
        int nLost = -1, nLostUtf8 = -1;
        const QByteArray viaText = CodePage::ToWindows1252(QString::fromUtf8(around), &nLost);
        if (CodePage::Utf8ToWindows1252(around, &nLostUtf8) != viaText || nLostUtf8 != nLost)
            QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))));
    }
    // Some literals are split because a hex escape takes in all hex digits that follow: "\xBCbung"
    // would read the b as part of the number.
    const struct
    {
        QByteArray utf8;
        QByteArray written;
        int nLost;
    } rows[] = {
        {"Tr\xC3\xBC" "bung \xE2\x80\x93 5 \xE2\x82\xAC", "Tr\xFC" "bung \x96 5 \x80", 0},
        {"\xF0\x9F\x92\xA7!", "?!", 1},      // beyond the basic plane
        {"a\xC3", "a?", 1},                  // cut short at the end
        {"\xE2\x82", "??", 2},               // cut short, three bytes
        {"\xC3(", "?(", 1},                  // no continuation
        {"\xC0\xA9", "??", 2},               // overlong "©"
        {"\xE0\x81\xA9", "???", 3},          // overlong, three bytes
        {"\xED\xA0\x80", "???", 3},          // a surrogate
        {"\xA9\xFF", "??", 2},               // a lone continuation byte, a byte never in UTF-8
    };
    for (const auto &row : rows) {
        // No count can be -1, so the function has to set the value even when nothing is lost.
        int nLost = -1;
        // The number of "?" depends on validity, not length: F0 9F 92 A7 is one valid character
        // and gives one, while ED A0 80 encodes a surrogate, is not valid UTF-8 and gives three.
        QCOMPARE(CodePage::Utf8ToWindows1252(row.utf8, &nLost), row.written);
        QCOMPARE(nLost, row.nLost);
    }
}

// A character that Windows-1252 cannot hold is named with its place; the export refuses to write
// unless "?" in its place is accepted.
void TestExport::unmappableCharacterRefused_data()
{
    QTest::addColumn<QString>("xpath");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("place");
    QTest::addColumn<uint>("character");
    // "ü" has a Windows-1252 byte and must not be reported; the one character expected from this
    // field is U+4E2D.
    QTest::newRow("header") << "*/Kopf" << "Betreff" << QStringLiteral("Pr\u00FCfung \u4E2D") << "Kopf, Feld Betreff" << 0x4E2Du;
    QTest::newRow("sampling") << "*/P[1]" << "Bemerkung" << QStringLiteral("Zeichen \u2192 Pfeil") << "Probenahme 1, Spalte Bemerkung" << 0x2192u;
    // U+2009 is a thin space. On screen it looks like a blank, which is why the report has to give
    // its number and place.
    QTest::newRow("value") << "*/P[1]/W[1]" << "Messwert" << QStringLiteral("1\u2009000") << "Probenahme 1, Messwert 1, Spalte Messwert" << 0x2009u;
    QTest::newRow("after characters beyond ASCII") << "*/P[1]/W[2]" << "Messwert" << QStringLiteral("\u00B5\u00E4\u2192")
        << "Probenahme 1, Messwert 2, Spalte Messwert" << 0x2192u;
    // This character takes two UTF-16 units in a QString but must be reported once, with its full
    // number. The place uses the column title of the format, not the attribute name.
    QTest::newRow("outside the BMP") << "*/P[1]" << "Name_der_Mess_und_Probenahmestelle"
        << QStringLiteral("Q ") + QString::fromUcs4(U"\U0001F4A7", 1) << "Probenahme 1, Spalte Name der Mess-/Probenahmestelle" << 0x1F4A7u;
}

void TestExport::unmappableCharacterRefused()
{
    QFETCH(QString, xpath);
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    QFETCH(QString, place);
    QFETCH(uint, character);

    xml::Document doc;
    loadFixture(doc, "export_roundtrip.qd");
    xml::Element e = doc.selectSingleNode(xpath);
    QVERIFY(!e.isNull());
    e.setAttribute(attribute, value);
    // A second place after it, in the assessment.
    xml::Element z = doc.createElement("Z");
    xml::Element beurteilung = doc.selectSingleNode("*/Beurteilung");
    if (beurteilung.isNull()) {
        beurteilung = doc.createElement("Beurteilung");
        doc.documentElement().appendChild(beurteilung);
    }
    beurteilung.appendChild(z);
    z.setAttribute("Text", QStringLiteral("\u2264 50"));

    const QList<Export::UnmappableCharacter> found = Export::FindUnmappableCharacters(doc, m_Ref.root());
    // Exactly two: the one from the row and the one added to the assessment. The fixture must hold
    // no other such character, and the order follows the text, with the assessment last.
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).sPlace, place);
    QCOMPARE(uint(found.at(0).character), character);
    // The line number is left open because it depends on how many lines the fixture already has.
    QVERIFY(found.at(1).sPlace.startsWith("Beurteilung, Zeile "));
    QCOMPARE(uint(found.at(1).character), 0x2264u);
    const QString question = Export::UnmappableQuestion(doc, m_Ref.root());
    QVERIFY(question.contains(place));
    // At least four hex digits in capitals: 0x2192 gives "U+2192", 0x1F4A7 gives "U+1F4A7".
    QVERIFY(question.contains(QStringLiteral("U+%1").arg(character, 4, 16, QLatin1Char('0')).toUpper()));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("a.mng");
    // Without the last argument the export refuses, names the place in its message and leaves no
    // file behind.
    Outcome o = Export::WriteExportFile(doc, path, m_Ref.root());
    QVERIFY(!o.ok());
    QVERIFY(o.text().contains(place));
    QVERIFY(!QFileInfo::exists(path));

    o = Export::WriteExportFile(doc, path, m_Ref.root(), Export::Unmappable::WriteQuestionMark);
    QVERIFY2(o.ok(), qPrintable(o.text()));
    QString expected = value;
    expected.replace(QString::fromUcs4(reinterpret_cast<const char32_t *>(&character), 1), QStringLiteral("?"));
    QVERIFY(latin1(readAll(path)).contains(expected));
    QCOMPARE(e.getAttribute(attribute), value); // the data set keeps the character
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
