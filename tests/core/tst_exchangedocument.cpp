// The data set as a whole: new data set, reading and accepting files, identifiers, code
// normalisation and writing.
#include "TestSupport.h"
#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/ReferenceData.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <cstring>

using namespace ExchangeDocument;

// Drives the data set functions through real files: a test writes bytes into its own temporary
// folder, passes the path to OpenDataSet or CReferenceData::LoadReferenceData, then checks the
// returned Outcome and the xml::Document left behind. Refusals show as message numbers: 224 for a
// file that cannot be read or parsed, 202 for a wrong root and 215 for a version newer than the
// program's. Qt Test runs the private slots, and a slot ending in _data fills the table whose rows
// the slot of the same name fetches one at a time. The tests share no member state, so they do not
// depend on their order.
class TestExchangeDocument : public QObject
{
    Q_OBJECT

private slots:
    void newDataSet();
    void versionNumber_data();
    void versionNumber();
    void versionRule_data();
    void versionRule();
    void refusedFiles_data();
    void refusedFiles();
    void acceptSetsProgramAndIdentifiers();
    void codeNormalisation();
    void identifiersNeverRepeat();
    void assessmentBetweenSamplings();
    void latin1FileReadsAndWritesBack();
    void writeFailureLeavesOldFile();
    void readFailureNamesTheSystemsReason_data();
    void readFailureNamesTheSystemsReason();
    void declarationsRefused_data();
    void declarationsRefused();
    void elementDeclarationsRead();
    void saveRefusesWhatWouldNotParseBack_data();
    void saveRefusesWhatWouldNotParseBack();
    void hostileFilesAreHarmless_data();
    void hostileFilesAreHarmless();
};

// Both arguments go in as raw XML, so the caller does the quoting and escaping. The two-argument
// arg() replaces both places in one pass, so a "%2" inside the attributes would not be filled
// again. Callers write the result with toLatin1() to match the declared encoding.
static QString dataSet(const QString &rootAttrs, const QString &body = QString())
{
    return QStringLiteral("<?xml version='1.0' encoding='iso-8859-1'?><Datenaustausch %1><Kopf/>%2</Datenaustausch>")
        .arg(rootAttrs, body);
}

void TestExchangeDocument::newDataSet()
{
    xml::Document doc;
    NewDataSet(doc);
    const QByteArray bytes = doc.toBytes();
    // The comparison is byte for byte, so the double quotes and the lower-case encoding name count
    // too.
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"));
    const xml::Element root = doc.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("Datenaustausch"));
    // Comparing lists checks the order of the attributes as well as their presence.
    QCOMPARE(root.attributeNames(), (QStringList{"AppInfo", "AppVersion", "ID"}));
    QCOMPARE(root.getAttribute("AppInfo"), QStringLiteral("TIVOR qualitativ (V 2.0.0)"));
    QCOMPARE(root.getAttribute("AppVersion"), QStringLiteral("2.0.0"));
    const QList<xml::Element> children = root.childElements();
    QCOMPARE(children.size(), 1);
    const xml::Element kopf = children.first();
    QCOMPARE(kopf.tagName(), QStringLiteral("Kopf"));
    QCOMPARE(kopf.attributeNames(),
             (QStringList{"Schnittstellenversion", "Datum_des_ersten_Speicherns", "Ueberwachungsdatum",
                          "Art_des_ueberwachten_Objekts", "Uebergeordnete_Objektkennzahl", "Bezeichnung",
                          "Art_der_Ueberwachung", "Anlass_der_Untersuchung", "Labor",
                          "Name_Betreiber_Traeger_Unternehmen", "Absender", "Empfaenger", "Betreff", "ID"}));
    // The fields must exist but be empty; the identifier is the only value a new header carries.
    for (const QString &a : kopf.attributeNames())
        if (a != QLatin1String("ID"))
            QVERIFY(kopf.getAttribute(a).isEmpty());
    // Identifiers are handed out in document order, root first, so the header gets the next
    // number. Text that is no number converts to 0 on both sides, and 1 == 0 then fails the check.
    QVERIFY(root.getAttribute("ID").toUInt() + 1 == kopf.getAttribute("ID").toUInt());
}

// The number is the longest numeric beginning of the text, after leading blanks; the rest is
// ignored. "2.0.0" stops at the second point and gives 2.0. The value is a decimal number and not
// a list of parts, so "2.10" equals 2.1. Text without a leading number gives 0.
void TestExchangeDocument::versionNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("2.0.0") << "2.0.0" << 2.0;
    QTest::newRow("2.10") << "2.10" << 2.1;
    QTest::newRow("blanks") << "  3.5abc" << 3.5;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters") << "V2" << 0.0;
    QTest::newRow("point only") << "." << 0.0;
    QTest::newRow("exponent") << "1e1" << 10.0;
    // An "e" without digits after it is not part of the number, so reading stops before it.
    QTest::newRow("dangling exponent") << "2e" << 2.0;
    // Overflow has to give infinity and not 0, otherwise a huge version would pass as an old one
    // in versionRule.
    QTest::newRow("overflow") << "1e400" << HUGE_VAL;
    QTest::newRow("decimal comma ends the number") << "2,5" << 2.0;
}

void TestExchangeDocument::versionNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(VersionNumber(text), value);
}

void TestExchangeDocument::versionRule_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<bool>("accepted");
    // Reads as 2.0, which is not above the program's own 2.0, so a third part never makes a file
    // too new.
    QTest::newRow("2.0.1") << "AppVersion='2.0.1'" << true;
    QTest::newRow("1.5") << "AppVersion='1.5'" << true;
    // A file without the attribute is accepted like an old one, in line with empty text counting
    // as 0.
    QTest::newRow("none") << "" << true;
    QTest::newRow("2.1") << "AppVersion='2.1'" << false;
    // Shows that the comparison is numeric: as text, "10" would sort before "2.0.0".
    QTest::newRow("10") << "AppVersion='10'" << false;
    QTest::newRow("1e400 overflows: newer than any") << "AppVersion='1e400'" << false;
}

void TestExchangeDocument::versionRule()
{
    QFETCH(QString, attrs);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    const QString path = dir.filePath("v.qd");
    QVERIFY(writeAll(path, dataSet(attrs).toLatin1()));
    xml::Document doc;
    const Outcome o = OpenDataSet(doc, path);
    QCOMPARE(o.ok(), accepted);
    if (!accepted) {
        QCOMPARE(o.nMessage, 215);
        // Takes the text between the first and second quote, so AppVersion='2.1' gives 2.1. A
        // refused row therefore needs its version in single quotes.
        const QString fileVersion = attrs.section('\'', 1, 1);
        // The message names the file's version twice, around the program's. It is the text as
        // written in the file, so the overflow row expects "1e400" and not a converted number.
        QCOMPARE(o.args, (QStringList{fileVersion, "2.0.0", fileVersion}));
        QVERIFY(o.text().startsWith(QStringLiteral("Die Datei wurde vom Programm mit der Version %1 erstellt und \n").arg(fileVersion)));
        // The refused content does not stay: the data set is the new empty one.
        QCOMPARE(doc.documentElement().getAttribute("AppVersion"), QStringLiteral("2.0.0"));
        QCOMPARE(doc.selectNodes("*/*").length(), 1);
    }
}

void TestExchangeDocument::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // "" = no file
    QTest::addColumn<int>("message");
    QTest::newRow("missing") << QByteArray() << 224;
    QTest::newRow("not xml") << QByteArray("/DATENAUSTAUSCH/V2.0/ASCII/<>/") << 224;
    QTest::newRow("truncated") << QByteArray("<Datenaustausch><Kopf") << 224;
    // Well-formed, so it passes the parser and fails only at the root check. Its P element lets
    // the test see that nothing of the refused file stays in the document.
    QTest::newRow("wrong root") << QByteArray("<InitDaten><Kopf/><P/></InitDaten>") << 202;
    // The local name fits, but the element belongs to another namespace, which makes it a wrong
    // root as well.
    QTest::newRow("namespace prefix on the root")
        << QByteArray("<x:Datenaustausch xmlns:x='urn:fremd'><x:Kopf/></x:Datenaustausch>") << 202;
}

void TestExchangeDocument::refusedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(int, message);
    QTemporaryDir dir;
    const QString path = dir.filePath("x.qd");
    // Empty content leaves the file uncreated, so the "missing" row meets a failed open and not
    // the parsing of an empty file.
    if (!content.isEmpty())
        QVERIFY(writeAll(path, content));
    xml::Document doc;
    const Outcome o = OpenDataSet(doc, path);
    QCOMPARE(o.nMessage, message);
    if (message == 224) {
        QCOMPARE(o.args, QStringList{QDir::toNativeSeparators(path)});
        // In these rows only the missing file adds a reason after a blank line; the two parse
        // failures show the message without one.
        QCOMPARE(o.text().contains("\n\n"), content.isEmpty());
    } else {
        QCOMPARE(o.text(), QStringLiteral("Das Dateiformat ist ungültig."));
    }
    // Whatever the reason for the refusal, the caller is left with a usable new data set: the
    // right root, one Kopf and no samplings.
    QCOMPARE(doc.documentElement().tagName(), QStringLiteral("Datenaustausch"));
    QCOMPARE(doc.selectNodes(".//P").length(), 0);
    QCOMPARE(doc.selectNodes("*/Kopf").length(), 1);
}

void TestExchangeDocument::acceptSetsProgramAndIdentifiers()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("alt.qd");
    // The same identifier stands on the root, P and W, and Kopf has none, so opening must both
    // replace and add identifiers.
    QVERIFY(writeAll(path, dataSet("AppInfo='TIVOR qualitativ (V 1.2)' AppVersion='1.2' ID='77'",
                                   "<P ID='77'><W ID='77'/></P>").toLatin1()));
    xml::Document doc;
    QVERIFY(OpenDataSet(doc, path).ok());
    const xml::Element root = doc.documentElement();
    QCOMPARE(root.getAttribute("AppInfo"), QStringLiteral("TIVOR qualitativ (V 2.0.0)"));
    QCOMPARE(root.getAttribute("AppVersion"), QStringLiteral("2.0.0"));
    QSet<QString> ids;
    for (const xml::Element &e : doc.selectNodes(".//*").elements())
        ids.insert(e.getAttribute("ID"));
    // Four elements: Datenaustausch, Kopf, P and W. A repeated identifier would shrink the set.
    QCOMPARE(ids.size(), 4);
    QVERIFY(!ids.contains("77"));
    const QString out = dir.filePath("neu.qd");
    WriteFile(doc, out);
    QVERIFY(readAll(out).contains("AppVersion=\"2.0.0\""));
}

void TestExchangeDocument::codeNormalisation()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.qd");
    // A code attribute is cut at the first colon followed by a blank, so "GW: Grundwasser" becomes
    // "GW". Bemerkung and Messwert hold the same pattern but are no codes and must come through
    // whole.
    const QString body = QStringLiteral(
        "<P Medium='GW: Grundwasser' Probengewinnung='S: ' Bemerkung='Wert: 5'>"
        "<W Parameter='0404: Blei [mg/l]' Probenvorbehandlung='F:x: y' Messwert='1: 2'/>"
        "<n:W xmlns:n='urn:x' Parameter='0404: Blei'/></P>");
    QVERIFY(writeAll(path, QStringLiteral("<?xml version='1.0' encoding='iso-8859-1'?><Datenaustausch><Kopf Labor='ABC' Art_der_Ueberwachung='B: Behörde' "
                                          "Betreff='Re: x'/>%1</Datenaustausch>").arg(body).toLatin1()));
    xml::Document doc;
    QVERIFY(OpenDataSet(doc, path).ok());
    const xml::Element kopf = doc.selectSingleNode("*/Kopf");
    // A code without the separator stays as it is.
    QCOMPARE(kopf.getAttribute("Labor"), QStringLiteral("ABC"));
    QCOMPARE(kopf.getAttribute("Art_der_Ueberwachung"), QStringLiteral("B"));
    QCOMPARE(kopf.getAttribute("Betreff"), QStringLiteral("Re: x"));
    QVERIFY(!kopf.hasAttribute("Art_des_ueberwachten_Objekts")); // absent stays absent
    const xml::Element p = doc.selectSingleNode(".//P");
    QCOMPARE(p.getAttribute("Medium"), QStringLiteral("GW"));
    // The separator is cut off even when no text follows it.
    QCOMPARE(p.getAttribute("Probengewinnung"), QStringLiteral("S"));
    QCOMPARE(p.getAttribute("Bemerkung"), QStringLiteral("Wert: 5"));
    // In XPath 1.0 a name without prefix matches only elements in no namespace, so this cannot
    // pick the n:W twin.
    const xml::Element w = doc.selectSingleNode(".//W");
    QCOMPARE(w.getAttribute("Parameter"), QStringLiteral("0404"));
    // A colon without a blank after it belongs to the code: "F:x: y" is cut after the x.
    QCOMPARE(w.getAttribute("Probenvorbehandlung"), QStringLiteral("F:x"));
    QCOMPARE(w.getAttribute("Messwert"), QStringLiteral("1: 2"));
    // An element of another namespace is no value of ours: its texts stay as they are.
    const xml::Element twin = doc.selectSingleNode(".//*[local-name()='W' and namespace-uri()='urn:x']");
    QCOMPARE(twin.getAttribute("Parameter"), QStringLiteral("0404: Blei"));
}

void TestExchangeDocument::identifiersNeverRepeat()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("i.qd");
    QVERIFY(writeAll(path, dataSet("", "<P><W/><W/></P><P/>").toLatin1()));
    // Declared outside the loop, so it collects the identifiers of both openings. Each run yields
    // six (root, Kopf, two P, two W), and all twelve must differ: numbering goes on when the same
    // file is opened again and does not restart per data set.
    QSet<QString> seen;
    xml::Document doc;
    for (int run = 0; run < 2; ++run) {
        QVERIFY(OpenDataSet(doc, path).ok());
        for (const xml::Element &e : doc.selectNodes(".//*").elements()) {
            const QString id = e.getAttribute("ID");
            QVERIFY2(!seen.contains(id), qPrintable(id));
            seen.insert(id);
        }
    }
}

void TestExchangeDocument::assessmentBetweenSamplings()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("b.qd");
    // The assessment stands between two samplings; both P elements must still be found and the
    // text lines must keep their order.
    QVERIFY(writeAll(path, dataSet("", "<P/><Beurteilung><Z Text='Zeile 1'/><Z Text='Zeile 2'/></Beurteilung><P/>").toLatin1()));
    xml::Document doc;
    QVERIFY(OpenDataSet(doc, path).ok());
    QCOMPARE(doc.selectNodes("*/P").length(), 2);
    const QList<xml::Element> lines = doc.selectSingleNode("*/Beurteilung").childElements();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1).getAttribute("Text"), QStringLiteral("Zeile 2"));
}

void TestExchangeDocument::latin1FileReadsAndWritesBack()
{
    // The dash (U+2013) does not exist in ISO-8859-1, so the writer cannot store it as a plain
    // byte, and the "&" needs escaping. The second string fits Latin-1 completely and is used to
    // check the raw bytes.
    const QString umlauts = QStringLiteral("Müller & Söhne – Kläranlage Groß-Gerungs ÄÖÜß");
    const QString latin = QStringLiteral("Kläranlage Groß-Gerungs ÄÖÜß äöü");
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<Datenaustausch AppVersion=\"2.0.0\">"
                       "<Kopf Bezeichnung=\"";
    // Converted explicitly, because the file declares iso-8859-1 and each umlaut must be a single
    // byte in it.
    bytes += latin.toLatin1();
    bytes += QStringLiteral("\"/><P Bemerkung=\"Trübung &amp; Geruch &lt;5&gt;\"/></Datenaustausch>").toLatin1();
    QTemporaryDir dir;
    const QString path = dir.filePath("umlaut.qd");
    QVERIFY(writeAll(path, bytes));
    xml::Document doc;
    QVERIFY(OpenDataSet(doc, path).ok());
    QCOMPARE(doc.selectSingleNode("*/Kopf").getAttribute("Bezeichnung"), latin);
    doc.selectSingleNode("*/Kopf").setAttribute("Betreff", umlauts);
    const QString out = dir.filePath("out.qd");
    WriteFile(doc, out);
    const QByteArray written = readAll(out);
    // Characters that fit the encoding are written as single bytes, not as character references.
    QVERIFY(written.contains(latin.toLatin1()));
    QVERIFY(written.contains("&amp;"));
    xml::Document again;
    QVERIFY(OpenDataSet(again, out).ok());
    QCOMPARE(again.selectSingleNode("*/Kopf").getAttribute("Bezeichnung"), latin);
    QCOMPARE(again.selectSingleNode("*/Kopf").getAttribute("Betreff"), umlauts); // – outside Latin-1 survives
    QCOMPARE(again.selectSingleNode("*/P").getAttribute("Bemerkung"), QStringLiteral("Trübung & Geruch <5>"));
}

void TestExchangeDocument::writeFailureLeavesOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("alt.qd");
    QVERIFY(writeAll(path, "ALT"));
    // Without write permission on the folder no entry can be created or replaced in it, although
    // the old file itself stays writable.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    xml::Document doc;
    NewDataSet(doc);
    bool threw = false;
    try {
        WriteFile(doc, path);
    } catch (const xml::Error &e) {
        threw = true;
        QVERIFY(!e.description().isEmpty());
    }
    // Restored before the checks: a failing QCOMPARE or QVERIFY leaves the function at once, and
    // the temporary folder could then not be emptied.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (threw)
        QCOMPARE(readAll(path), QByteArray("ALT"));
    else
        QVERIFY(readAll(path).contains("Datenaustausch")); // root ignores permissions; then the write succeeded whole
    // A missing parent folder makes the write fail for root as well, so this check does not depend
    // on permissions.
    QVERIFY_THROWS_EXCEPTION(xml::Error, WriteFile(doc, dir.filePath("fehlt/x.qd")));
}

// Data set and key data share the reading step: a file that cannot be read gives 224 with the
// reason of the call that failed.
void TestExchangeDocument::readFailureNamesTheSystemsReason_data()
{
    QTest::addColumn<bool>("keyData");
    QTest::addColumn<QString>("relative"); // below the temporary folder, which holds the file "datei"
    QTest::addColumn<int>("err");
    for (const bool keyData : {false, true}) {
        const char *reader = keyData ? "key data" : "data set";
        QTest::addRow("%s: missing", reader) << keyData << "fehlt.qd" << int(ENOENT);
        // "datei" is a regular file used here as if it were a folder, which gives ENOTDIR and not
        // ENOENT.
        QTest::addRow("%s: below a file", reader) << keyData << "datei/x.qd" << int(ENOTDIR);
        // On Linux a folder can be opened for reading and only the read itself fails, so the
        // reason must also be taken from a failed read.
        QTest::addRow("%s: a folder", reader) << keyData << "ordner" << int(EISDIR);
    }
}

void TestExchangeDocument::readFailureNamesTheSystemsReason()
{
    QFETCH(bool, keyData);
    QFETCH(QString, relative);
    QFETCH(int, err);
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.filePath("datei"), "<Datenaustausch/>"));
    QVERIFY(QDir(dir.path()).mkdir("ordner"));
    const QString path = dir.filePath(relative);
    Outcome o;
    if (keyData) {
        CReferenceData ref;
        o = ref.LoadReferenceData(path);
    } else {
        xml::Document doc;
        o = OpenDataSet(doc, path);
    }
    QCOMPARE(o.nMessage, 224);
    QCOMPARE(o.args, QStringList{QDir::toNativeSeparators(path)});
    // The expected text comes from strerror, so the test holds in whatever language the system
    // reports its errors.
    QCOMPARE(o.sSuffix, QStringLiteral("\n\n") + QString::fromLocal8Bit(std::strerror(err)));
}

// A document type declaration that declares entities or attributes is refused, for data sets
// and key data, before a value is read. Entities: a small file whose entity is expanded at every
// read. Attributes: a default or #FIXED value would be read as the value of every element
// without the attribute (the check would pass a sampling whose medium the file never names,
// while the export writes none), and a declared type would change the blanks inside values.
void TestExchangeDocument::declarationsRefused_data()
{
    QTest::addColumn<bool>("keyData");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason"); // a word of the reason
    // 13 KB: one entity of 10,000 characters, referenced 1,000 times in a value (10 MB at every
    // read of that value, and again in every transform).
    QByteArray wide = "<?xml version='1.0' encoding='iso-8859-1'?>\n<!DOCTYPE Datenaustausch [\n<!ENTITY e '"
                    + QByteArray(10000, 'x') + "'>\n]>\n<Datenaustausch><Kopf Bezeichnung='";
    for (int i = 0; i < 1000; ++i)
        wide += "&e;";
    wide += "'/></Datenaustausch>\n";
    // A parameter entity can be used only inside the declaration, never in the content, and is
    // refused all the same.
    const QByteArray parameterEntity =
        "<!DOCTYPE Datenaustausch [<!ENTITY % p 'x'>]>\n<Datenaustausch><Kopf/></Datenaustausch>";
    // Nothing refers to the entity, so the declaration alone must cause the refusal. With the data
    // set reader this root would also be wrong; expecting 224 and not 202 fixes that declarations
    // are checked before the root name.
    const QByteArray unused =
        "<!DOCTYPE InitDaten [<!ENTITY n 'nie benutzt'>]>\n<InitDaten><Labor><Z Code='1' Text='a'/></Labor></InitDaten>";
    const QString entities = QStringLiteral("Entit\u00E4ten");
    for (const bool keyData : {false, true}) {
        const char *reader = keyData ? "key data" : "data set";
        QTest::addRow("%s: 13 KB entity file", reader) << keyData << wide << entities;
        QTest::addRow("%s: parameter entity", reader) << keyData << parameterEntity << entities;
        QTest::addRow("%s: declared, never used", reader) << keyData << unused << entities;
    }

    const QString attributes = QStringLiteral("Attribute");
    const QByteArray body =
        "<Datenaustausch AppVersion='2.0.0'><Kopf Bezeichnung='Werk'/>"
        "<P Probenahme_Datum='01.02.2024' Bemerkung='  zwei   Blanks  '><W Parameter='0001'/></P></Datenaustausch>\n";
    // Leaves the internal subset open; each row adds its declarations and closes it with "]>".
    const QByteArray head = "<?xml version='1.0' encoding='iso-8859-1'?>\n<!DOCTYPE Datenaustausch [";
    QTest::newRow("data set: default value") << false << head + "<!ATTLIST P Medium CDATA 'AW'>]>\n" + body << attributes;
    QTest::newRow("data set: #FIXED value") << false << head + "<!ATTLIST P Medium CDATA #FIXED 'AW'>]>\n" + body
                                            << attributes;
    // #IMPLIED supplies no value, but the type would make a parser turn "  zwei   Blanks  " into
    // "zwei Blanks".
    QTest::newRow("data set: #IMPLIED, typed") << false << head + "<!ATTLIST P Bemerkung NMTOKENS #IMPLIED>]>\n" + body
                                               << attributes;
    // Neither a default nor blanks are involved here: the refusal rests on the declaration being
    // present, not on its effect.
    QTest::newRow("data set: ID type") << false << head + "<!ATTLIST W Parameter ID #IMPLIED>]>\n" + body << attributes;
    // The attribute declaration stands between two harmless ones, so the check must look at the
    // whole subset and not just its first entry.
    QTest::newRow("data set: among element declarations")
        << false << head + "<!ELEMENT P ANY><!ATTLIST Kopf Labor CDATA '101'><!ELEMENT W EMPTY>]>\n" + body << attributes;
    QTest::newRow("key data: default text")
        << true << QByteArray("<!DOCTYPE InitDaten [<!ATTLIST Z Text CDATA 'Vorgabe'>]>\n"
                              "<InitDaten><Labor><Z Code='1'/></Labor></InitDaten>") << attributes;
}

void TestExchangeDocument::declarationsRefused()
{
    QFETCH(bool, keyData);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("entitaeten.xml");
    QVERIFY(writeAll(path, content));
    Outcome o;
    if (keyData) {
        CReferenceData ref;
        o = ref.LoadReferenceData(path);
        // After a refusal the key data holds no document at all, whereas OpenDataSet leaves a new
        // data set.
        QVERIFY(ref.root().isNull());
    } else {
        xml::Document doc;
        o = OpenDataSet(doc, path);
        QCOMPARE(doc.selectSingleNode("*/Kopf").getAttribute("Bezeichnung"), QString()); // the new empty data set
        QVERIFY(doc.selectSingleNode("*/P").isNull());
        // ReadFile must refuse by itself; the check is not something only OpenDataSet adds.
        QVERIFY(!ReadFile(doc, path).ok());
    }
    QCOMPARE(o.nMessage, 224);
    QCOMPARE(o.args, QStringList{QDir::toNativeSeparators(path)});
    QVERIFY2(o.sSuffix.startsWith("\n\n") && o.sSuffix.contains(reason), qPrintable(o.sSuffix));
}

// Declarations of elements alone change no value: such a file is read, its values as written.
void TestExchangeDocument::elementDeclarationsRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("elemente.qd");
    QVERIFY(writeAll(path, "<?xml version='1.0' encoding='iso-8859-1'?>\n"
                           "<!DOCTYPE Datenaustausch [<!ELEMENT P ANY><!ELEMENT W EMPTY>]>\n"
                           "<Datenaustausch AppVersion='2.0.0'><Kopf Bezeichnung='Werk'/>"
                           "<P Bemerkung='  zwei   Blanks  '><W Parameter='0001'/></P></Datenaustausch>\n"));
    xml::Document doc;
    const Outcome o = OpenDataSet(doc, path);
    QVERIFY2(o.ok(), qPrintable(o.text()));
    // Without a declared type the value counts as plain character data, so its blanks keep their
    // number.
    QCOMPARE(doc.selectSingleNode("*/P").getAttribute("Bemerkung"), QStringLiteral("  zwei   Blanks  "));
    QVERIFY(!doc.selectSingleNode("*/P").hasAttribute("Medium"));
}

// A document holding a character that XML 1.0 cannot hold is not written: the old file stays.
void TestExchangeDocument::saveRefusesWhatWouldNotParseBack_data()
{
    // XML 1.0 excludes these characters even as numeric references, so escaping cannot save them
    // and refusing the write is the only way to keep the file readable.
    QTest::addColumn<QString>("value");
    QTest::newRow("U+0001") << QStringLiteral("a\u0001b");
    QTest::newRow("U+001B") << QStringLiteral("\u001B[0m");
    QTest::newRow("U+FFFF") << QStringLiteral("x\uFFFF");
}

void TestExchangeDocument::saveRefusesWhatWouldNotParseBack()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath("alt.qd");
    QVERIFY(writeAll(path, "ALT"));
    xml::Document doc;
    NewDataSet(doc);
    // The attribute accepts the value; the refusal comes only when the document is written.
    doc.selectSingleNode("*/Kopf").setAttribute("Betreff", value);
    QVERIFY_THROWS_EXCEPTION(xml::Error, WriteFile(doc, path));
    QCOMPARE(readAll(path), QByteArray("ALT"));
    QVERIFY_THROWS_EXCEPTION(xml::Error, WriteFile(doc, dir.filePath("neu.qd")));
    // Hidden files are listed too, so a temporary file left behind by the failed write would show
    // up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"alt.qd"});
}

void TestExchangeDocument::hostileFilesAreHarmless_data()
{
    QTest::addColumn<QByteArray>("content");
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE Datenaustausch [\n<!ENTITY a0 \"hahahahaha\">\n";
    // Each entity refers ten times to the one before. From the 10 characters of a0, a1 grows to
    // 100 and a12 to 10^13. The first arg() fills %1 with the entity's own number, the second
    // fills every %2 with the previous one.
    for (int i = 1; i <= 12; ++i)
        bomb += QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">\n").arg(i).arg(i - 1).toUtf8();
    bomb += "]>\n<Datenaustausch><Kopf Bezeichnung=\"&a12;\"/></Datenaustausch>";
    QTest::newRow("entity bomb") << bomb;
    // If the entity were resolved, the system file's text would land in P and show up as "root:"
    // in the serialised document.
    QTest::newRow("external entity")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE Datenaustausch [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
                      "<Datenaustausch><Kopf Bezeichnung=\"x\"/><P>&x;</P></Datenaustausch>");
    QTest::newRow("external dtd")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE Datenaustausch SYSTEM \"http://127.0.0.1:9/x.dtd\">\n"
                      "<Datenaustausch><Kopf/></Datenaustausch>");
}

void TestExchangeDocument::hostileFilesAreHarmless()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("boese.qd");
    QVERIFY(writeAll(path, content));
    xml::Document doc;
    const Outcome o = OpenDataSet(doc, path);
    // Accepting and refusing are both allowed; what counts is the state of the document
    // afterwards.
    QVERIFY(o.ok() || o.nMessage == 224);
    const QByteArray bytes = doc.toBytes();
    QVERIFY(!bytes.contains("root:"));
    // Expanding the chain would break this bound early: a4 alone is already 100,000 characters.
    QVERIFY(bytes.size() < 100000);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"boese.qd"}); // nothing written
}

// Runs with a QCoreApplication, so no display is needed. The moc include below it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestExchangeDocument)
#include "tst_exchangedocument.moc"
