// The XML services: attributes, selection, tree operations, encodings, transforms and
// the handling of hostile files.
#include "TestSupport.h"
#include "document/xml/Xml.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

// Exercises the XML wrapper through Qt Test: documents are built from literal text or bytes, read
// or changed through the wrapper, and compared with fixed values, a reloaded copy or the answer of
// an equivalent XPath query. A slot whose name ends in _data fills a table, and the slot of the
// same name without that ending then runs once per row and fetches its columns by name. The class
// has no data members, so tests hand nothing to one another and build their own documents and
// style sheets. Cases that touch the disk work in a temporary directory that goes when the test
// returns.
class TestXml : public QObject
{
    Q_OBJECT

private slots:
    void attributesKeepTheirPlace();
    void absentAttributeReadsEmpty();
    void attributeReadsItsWholeValue_data();
    void attributeReadsItsWholeValue();
    void setValueReplacesOnlyItsOwn_data();
    void setValueReplacesOnlyItsOwn();
    void selectionFollowsDocumentOrder();
    void walkFindsWhatXPathSelects_data();
    void walkFindsWhatXPathSelects();
    void groupsHoldWhatXPathSelects_data();
    void groupsHoldWhatXPathSelects();
    void attributesInOnePassReadAsOne_data();
    void attributesInOnePassReadAsOne();
    void tagNameTestWithoutText_data();
    void tagNameTestWithoutText();
    void siblingWalkTakesTheChildElements();
    void childCountAgreesWithXPath_data();
    void childCountAgreesWithXPath();
    void variablesAreNeverQueryText_data();
    void variablesAreNeverQueryText();
    void invalidExpressionThrows();
    void appendMovesAttachedNode();
    void cloneIsDeepAndDetached();
    void removedNodeCanBeAppendedAgain();
    void loadXmlEmptyTextEmptiesDocument();
    void latin1RoundTrip();
    void loadXmlKeepsDeclaredEncoding();
    void declarationFromProcessingInstruction();
    void saveReplacesFileAtomically();
    void saveToMissingDirectoryThrows();
    void notWellFormedFails();
    void externalEntityIsNotResolved();
    void entityBombFailsFast();
    void transformWithParameters();
    void transformCannotReadFiles();
    void brokenStylesheetThrows();
    void programFunctionsReachTransforms();
    void partsBeginAtForcedPageBreaks_data();
    void partsBeginAtForcedPageBreaks();
};

void TestXml::attributesKeepTheirPlace()
{
    // Setting an existing attribute must change it in place, while a new one goes to the end. Here
    // c is added and a rewritten, and the order stays a, b, c; an implementation that removed and
    // re-added a would give b, c, a.
    xml::Document doc;
    QVERIFY(doc.loadXML(QStringLiteral("<r a='1' b='2'/>")));
    xml::Element r = doc.documentElement();
    r.setAttribute(QStringLiteral("c"), QStringLiteral("3"));
    r.setAttribute(QStringLiteral("a"), QStringLiteral("neu"));
    QCOMPARE(r.attributeNames(), (QStringList{"a", "b", "c"}));
    QCOMPARE(r.getAttribute("a"), QStringLiteral("neu"));
    // Values are stored as text: markup characters never become markup.
    r.setAttribute(QStringLiteral("b"), QStringLiteral("<&'\">"));
    xml::Document again;
    // Reading back the serialised bytes shows that the markup characters were escaped on output. A
    // raw < or & in the value would make this load fail, and an unescaped quote would end the
    // value early.
    QVERIFY(again.loadBytes(doc.toBytes()));
    QCOMPARE(again.documentElement().getAttribute("b"), QStringLiteral("<&'\">"));
}

void TestXml::absentAttributeReadsEmpty()
{
    xml::Document doc;
    QVERIFY(doc.loadXML(QStringLiteral("<r a=''/>")));
    const xml::Element r = doc.documentElement();
    // QString compares null and empty as equal, so this check cannot tell an absent attribute from
    // an empty one. Callers that need the difference have to ask hasAttribute, as the next two
    // lines do.
    QCOMPARE(r.getAttribute("missing"), QString());
    QVERIFY(!r.hasAttribute("missing"));
    QVERIFY(r.hasAttribute("a"));
}

// However libxml2 holds a value (one text node, text and entity references, a default of the
// document type, a name beyond ASCII or longer than a short buffer), it reads back whole, and
// an attribute in a namespace is never read for the plain name.
void TestXml::attributeReadsItsWholeValue_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // Seventy characters, so that a name copied into a short fixed buffer would be cut off or need
    // another path.
    const QString longName = QString(70, QLatin1Char('n'));
    QTest::newRow("text") << "<r a='Wert 1'/>" << "a" << "Wert 1";
    QTest::newRow("empty") << "<r a=''/>" << "a" << "";
    // The parser turns the references into characters before the value is read: x, then & from
    // &amp;, y, é from &#233; and < from &lt;, which makes the five characters expected.
    QTest::newRow("character references") << "<r a='x&amp;y&#233;&lt;'/>" << "a" << "x&y\u00E9<";
    // With the reference kept as a node of its own, the value lies in three pieces, and reading
    // just the first would give "vor". The expected text joins vor, mitte and nach.
    QTest::newRow("entity reference") << "<!DOCTYPE r [<!ENTITY e 'mitte'>]><r a='vor&e;nach'/>" << "a"
                                      << "vormittenach";
    QTest::newRow("only an entity reference") << "<!DOCTYPE r [<!ENTITY e 'ganz'>]><r a='&e;'/>" << "a" << "ganz";
    // The element carries no attribute at all here; the value comes from the ATTLIST declaration
    // in the internal subset.
    QTest::newRow("default of the document type") << "<!DOCTYPE r [<!ATTLIST r a CDATA 'vorgabe'>]><r/>" << "a"
                                                  << "vorgabe";
    // A value that begins with U+FEFF keeps it (decoders drop it at the start of a file).
    QTest::newRow("byte order mark first") << "<r a='&#xFEFF;&#xFEFF;x'/>" << "a" << QStringLiteral("\uFEFF\uFEFFx");
    QTest::newRow("byte order mark alone") << "<r a='&#xFEFF;'/>" << "a" << QStringLiteral("\uFEFF");
    // The plain attribute a beside it is a decoy with another value, so a lookup that gets the
    // encoding of the name wrong cannot pass by accident.
    QTest::newRow("name beyond ASCII") << "<r \u00C4nderung='ja' a='nein'/>" << "\u00C4nderung" << "ja";
    QTest::newRow("long name") << "<r " + longName + "='lang' a='kurz'/>" << longName << "lang";
    // The only attribute is x:a, so asking for a must give the empty value and not "fremd". The
    // next row puts the namespaced one first, where a search by local name alone would stop too
    // early.
    QTest::newRow("namespaced twin") << "<r xmlns:x='urn:x' x:a='fremd'/>" << "a" << "";
    QTest::newRow("namespaced twin first") << "<r xmlns:x='urn:x' x:a='fremd' a='eigen'/>" << "a" << "eigen";
}

void TestXml::attributeReadsItsWholeValue()
{
    QFETCH(QString, document);
    QFETCH(QString, name);
    QFETCH(QString, value);
    xml::Document doc;
    QVERIFY(doc.loadXML(document));
    QCOMPARE(doc.documentElement().getAttribute(name), value);
}

// A value set replaces that one attribute's value whole, however libxml2 held the old one
// (short values shared through the document's dictionary, longer ones of their own, several
// nodes around an entity reference), whether the new one is shorter or longer; every other
// attribute keeps its value and the file written says the same.
void TestXml::setValueReplacesOnlyItsOwn_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("number"); // >= 0: written with setNumberAttribute
    // Elements a and b hold the same C and L values, which the parser may store once for both.
    // Writing into the old value's memory on a would then show up on b.
    const QString shared = QStringLiteral("<D><a C='ab' L='12345' M='x'/><b C='ab' L='12345'/></D>");
    QTest::newRow("short value shared with a twin") << shared << "C" << "xy" << qint64(-1);
    QTest::newRow("shorter than its own") << shared << "L" << "7" << qint64(-1);
    QTest::newRow("longer than its own") << shared << "L" << "1234567890 und mehr" << qint64(-1);
    QTest::newRow("emptied") << shared << "L" << "" << qint64(-1);
    // The new value contains the five characters &amp; as plain text. After writing and reloading
    // they must still be five characters and not have shrunk to a single ampersand.
    QTest::newRow("markup stays text") << shared << "M" << "<&'\"&amp;" << qint64(-1);
    QTest::newRow("new attribute") << shared << "N" << "neu" << qint64(-1);
    QTest::newRow("number over a shared value") << shared << "C" << "9" << qint64(9);
    QTest::newRow("number shorter than its own") << shared << "L" << "42" << qint64(42);
    // 123456789012 does not fit in 32 bits, so this row also catches a number narrowed on its way
    // to text.
    QTest::newRow("number longer than its own") << shared << "L" << "123456789012" << qint64(123456789012);
    QTest::newRow("value around an entity reference")
        << "<!DOCTYPE D [<!ENTITY e 'E'>]><D><a L='x&e;y'/><b L='x&e;y'/></D>" << "L" << "z" << qint64(-1);
}

void TestXml::setValueReplacesOnlyItsOwn()
{
    QFETCH(QString, document);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(qint64, number);
    xml::Document doc;
    QVERIFY(doc.loadXML(document));
    // Flattens a document into one line per attribute, in document order. The shared document
    // gives a.C=ab, a.L=12345, a.M=x, b.C=ab, b.L=12345; D has no attributes and adds nothing.
    // Comparing two such lists shows a change to any attribute, not just to the one written.
    const auto values = [](const xml::Document &d) {
        QStringList out;
        for (const xml::Element &e : d.selectNodes(QStringLiteral(".//*")).elements())
            for (const QString &n : e.attributeNames())
                out << e.tagName() + '.' + n + '=' + e.getAttribute(n);
        return out;
    };
    // Taken before the write, so the expectation comes from the old state plus one edited entry
    // and owes nothing to the code under test.
    QStringList expected = values(doc);
    xml::Element a = doc.selectSingleNode(QStringLiteral("D/a"));
    const QString entry = "a." + name + '=';
    // A QStringList search by regular expression matches whole entries, hence the trailing ".*" to
    // cover the old value. The escape keeps the dot in "a.L=" from matching any character.
    const qsizetype at = expected.indexOf(QRegularExpression(QRegularExpression::escape(entry) + ".*"));
    // The first entry of b marks the end of a's attributes, where a new one is expected. In the
    // shared document that is index 3, so N lands as a.N=neu between a.M and b.C.
    const qsizetype firstOfB = expected.indexOf(QRegularExpression(QStringLiteral("b\\..*")));
    QVERIFY(firstOfB > 0);
    if (at >= 0)
        expected[at] = entry + value;
    else
        expected.insert(firstOfB, entry + value);
    // The value column holds the expected text in both cases; a number of 0 or more only selects
    // the other setter. The check for the sign comes before the cast, since -1 would become a huge
    // unsigned number.
    if (number >= 0)
        a.setNumberAttribute(name, quint64(number));
    else
        a.setAttribute(name, value);
    // The tree in memory is checked first and the reloaded bytes after it, so a failure tells
    // whether the setter or the serialised form is at fault.
    QCOMPARE(values(doc), expected);
    xml::Document back;
    QVERIFY(back.loadBytes(doc.toBytes()));
    QCOMPARE(values(back), expected);
}

void TestXml::selectionFollowsDocumentOrder()
{
    xml::Document doc;
    QVERIFY(doc.loadXML(QStringLiteral("<D><K ID='1'/><P ID='2'><W ID='3'/></P><B ID='4'/><P ID='5'/></D>")));
    const xml::NodeList all = doc.selectNodes(QStringLiteral(".//*"));
    QStringList ids;
    for (const xml::Element &e : all.elements())
        ids << e.getAttribute("ID");
    QCOMPARE(ids, (QStringList{"", "1", "2", "3", "4", "5"}));
    const xml::NodeList ps = doc.selectNodes(QStringLiteral(".//P"));
    QCOMPARE(ps.length(), 2);
    // Valid indexes are 0 and 1 for two matches. The index equal to the length and a negative one
    // both give a null element instead of failing.
    QVERIFY(ps.item(2).isNull());
    QVERIFY(ps.item(-1).isNull());
    const xml::Element root = doc.documentElement();
    QCOMPARE(root.selectSingleNode(QStringLiteral("./*[@ID='5']")).tagName(), QStringLiteral("P"));
    QVERIFY(root.selectSingleNode(QStringLiteral("./*[@ID='3']")).isNull()); // not a child
    QVERIFY(doc.selectSingleNode(QStringLiteral("*/Nichts")).isNull());
}

// The walk over the tree takes the elements ".//*" and ".//name" select, in the same order:
// nested elements of one name, elements after a deep subtree, namespaced twins (a name test
// without a prefix takes none of them), and what lies outside the tree proper (comments,
// processing instructions, a document type declaration, entity references).
void TestXml::walkFindsWhatXPathSelects_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("name");
    // The expected order is P 1, then P 3 nested two levels inside it, then P 4, which is reached
    // only after climbing back out of B, C and E.
    QTest::newRow("nested and after a subtree")
        << "<D><P ID='1'><W ID='2'><P ID='3'/></W></P><B><C><E/></C></B><P ID='4'><W ID='5'/></P></D>" << "P";
    // An empty name stands for every element. Here that makes six, D, P, W, W, P and K, with the
    // comment, the instruction and the text passed over.
    QTest::newRow("every element") << "<D><P><W/><W/></P><!--c--><?pi x?><P/>text<K/></D>" << "";
    QTest::newRow("the root by its name") << "<P><P/></P>" << "P";
    // Two elements match: the plain W and the W inside n:P, which has no namespace because only a
    // default declaration is inherited by unprefixed names. n:W and the W with its own xmlns are
    // left out.
    QTest::newRow("namespaced twins") << "<D xmlns:n='urn:x'><n:W/><W/><W xmlns='urn:y'/><n:P><W/></n:P></D>" << "W";
    QTest::newRow("namespaced, every element") << "<D xmlns:n='urn:x'><n:W><W/></n:W><W xmlns='urn:y'/></D>" << "";
    // libxml2 links an entity reference node to the entity's declaration as its child, and the
    // declaration of W in the document type carries the same name. A walk that follows child links
    // without looking at node types would stray out of the tree or pick up a declaration.
    QTest::newRow("declaration and entity reference")
        << "<!DOCTYPE D [<!ELEMENT W ANY><!ENTITY e '<W>in</W>'>]><D><W>&e;</W><P>&e;<W/></P></D>" << "W";
    QTest::newRow("none of that name") << "<D><P/></D>" << "W";
}

void TestXml::walkFindsWhatXPathSelects()
{
    QFETCH(QString, document);
    QFETCH(QString, name);
    xml::Document doc;
    QVERIFY(doc.loadXML(document));
    const QByteArray n = name.toLatin1();
    const QList<xml::Element> walked = n.isEmpty() ? doc.descendantElements() : doc.descendantElements(n.constData());
    const QList<xml::Element> selected = doc.selectNodes(".//" + (n.isEmpty() ? QStringLiteral("*") : name)).elements();
    // Guards against two empty lists agreeing for nothing. W is exempt because the row without a
    // match asks for that name.
    QVERIFY(!selected.isEmpty() || name == "W");
    QCOMPARE(walked.size(), selected.size());
    QVERIFY(walked == selected);
}

// The outer elements are those ".//P" selects, and each one's inner elements those ".//W"
// selects from it: at any depth, through other elements, below a nested P (then in both), none
// outside every P, none of a namespace, none from an entity's contents.
void TestXml::groupsHoldWhatXPathSelects_data()
{
    QTest::addColumn<QString>("document");
    // Covers the ordinary shape, including a P without any W between two others: the inner counts
    // are 2, 0 and 1.
    QTest::newRow("flat") << "<D><K/><P><W/><W/></P><P/><P><W/></P></D>";
    QTest::newRow("value outside any sampling") << "<D><W ID='1'/><P><W ID='2'/></P><W ID='3'/></D>";
    // The outer elements are P 1, 4, 6 and 8. Their inner ones are 2 3 5 7 for P 1, 5 for P 4,
    // none for P 6 and 9 for P 8, so W 5 belongs to two groups.
    QTest::newRow("deeper and nested")
        << "<D><P ID='1'><W ID='2'/><X><W ID='3'/></X><P ID='4'><W ID='5'/><P ID='6'/></P><W ID='7'/></P>"
           "<Q><P ID='8'><W ID='9'/></P></Q></D>";
    // Both P elements end with the document, so their groups have to be closed when the walk runs
    // out and not when a later element turns up. The outer P holds both W, the nested one only the
    // second.
    QTest::newRow("last in the document") << "<P><W/><P><X><W/></X></P></P>";
    QTest::newRow("a sampling below a value") << "<D><P><W><P><W/></P></W></P></D>";
    QTest::newRow("namespaced twins") << "<D xmlns:n='urn:x'><n:P><W/></n:P><P><n:W/><W xmlns='urn:y'/><W/></P></D>";
    QTest::newRow("text, comments and entities")
        << "<!DOCTYPE D [<!ELEMENT W ANY><!ENTITY e '<W>in</W>'>]><D><P>a<!--c--><W>&e;</W>&e;<?pi?></P>t</D>";
    QTest::newRow("no sampling") << "<D><W/></D>";
}

void TestXml::groupsHoldWhatXPathSelects()
{
    QFETCH(QString, document);
    xml::Document doc;
    QVERIFY(doc.loadXML(document));
    // Returns the outer elements, one list of inner ones and, for each outer element, a begin and
    // an end. As a nested P lies wholly inside its parent, its W form a stretch of the parent's
    // stretch, and no element has to be stored twice.
    const xml::ElementGroups g = doc.descendantGroups("P", "W");
    QVERIFY(g.outers == doc.selectNodes(".//P").elements());
    QCOMPARE(g.begin.size(), g.outers.size());
    QCOMPARE(g.end.size(), g.outers.size());
    // Each group is rebuilt through innerCount and inner and compared with a query that starts at
    // that outer element. The message counts from 1, so "sampling 2" means index 1.
    for (qsizetype k = 0; k < g.outers.size(); ++k) {
        const QList<xml::Element> expected = g.outers.at(k).selectNodes(".//W").elements();
        QList<xml::Element> inner;
        for (qsizetype i = 0; i < g.innerCount(k); ++i)
            inner.append(g.inner(k, i));
        QVERIFY2(inner == expected, qPrintable(QStringLiteral("sampling %1").arg(k + 1)));
    }
    // Each inner element once: those below some P, in document order.
    QVERIFY(g.inners == doc.selectNodes(".//W[ancestor::P]").elements());
}

// Several attributes read in one pass give what each read alone gives, whatever the form of
// the value; the others of the pass (one before, one absent) are not disturbed.
void TestXml::attributesInOnePassReadAsOne_data()
{
    attributeReadsItsWholeValue_data();
}

void TestXml::attributesInOnePassReadAsOne()
{
    QFETCH(QString, document);
    QFETCH(QString, name);
    QFETCH(QString, value);
    xml::Document doc;
    QVERIFY(doc.loadXML(document));
    const xml::Element r = doc.documentElement();
    // The names are passed as raw pointers, so this array has to outlive the call below.
    const QByteArray n = name.toUtf8();
    // The tested name sits between others on purpose: a comes first and again last, and "fehlt"
    // exists in no row. Repeated names must each fill their own slot, and an absent one must leave
    // its slot empty without shifting the rest.
    const char *const names[] = {"a", n.constData(), "fehlt", "a"};
    QString values[4];
    r.getAttributes(names, values, 4);
    QCOMPARE(values[1], value);
    QCOMPARE(values[0], r.getAttribute("a"));
    QCOMPARE(values[2], QString());
    QCOMPARE(values[3], values[0]);
    // More names than one pass holds are read one by one, to the same values.
    QList<QByteArray> many;
    // Twenty names, of which only number 17 is the tested one. The others, x0 to x19 without x17,
    // occur in no document and have to stay empty.
    for (int k = 0; k < 20; ++k)
        many.append(k == 17 ? n : QByteArray("x") + QByteArray::number(k));
    // Holds pointers into the byte arrays of the list above, which is therefore filled completely
    // first and left alone until the values have been read.
    QList<const char *> manyNames;
    for (const QByteArray &m : std::as_const(many))
        manyNames.append(m.constData());
    QString manyValues[20];
    r.getAttributes(manyNames.constData(), manyValues, 20);
    QCOMPARE(manyValues[17], value);
    QCOMPARE(manyValues[3], QString());
}

void TestXml::tagNameTestWithoutText_data()
{
    // The table has no column for the expected answer, because the test takes it from tagName().
    // The rows with a longer and a shorter name catch a comparison that stops at the end of either
    // string.
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "<Unterschluessel/>" << "Unterschluessel";
    QTest::newRow("other") << "<Unterschluessel2/>" << "Unterschluessel";
    QTest::newRow("shorter") << "<Unter/>" << "Unterschluessel";
    QTest::newRow("default namespace") << "<Unterschluessel xmlns='urn:x'/>" << "Unterschluessel";
    QTest::newRow("prefix") << "<x:Unterschluessel xmlns:x='urn:x'/>" << "Unterschluessel";
    QTest::newRow("prefix asked for") << "<x:Unterschluessel xmlns:x='urn:x'/>" << "x:Unterschluessel";
    // Both prefixes stand for the same namespace, which separates a comparison of the name as
    // written from one by namespace and local name.
    QTest::newRow("other prefix") << "<y:Unterschluessel xmlns:y='urn:x'/>" << "x:Unterschluessel";
    QTest::newRow("beyond ASCII") << "<Änderung/>" << "Änderung";
}

// hasTagName answers as comparing tagName() does.
void TestXml::tagNameTestWithoutText()
{
    QFETCH(QString, document);
    QFETCH(QString, name);
    xml::Document doc;
    QVERIFY(doc.loadXML(document));
    const xml::Element r = doc.documentElement();
    QCOMPARE(r.hasTagName(name.toUtf8().constData()), r.tagName() == name);
}

void TestXml::siblingWalkTakesTheChildElements()
{
    xml::Document doc;
    // The root has three child elements, a, b and d, mixed with text, a comment and an
    // instruction. c is a grandchild, and a walk that descends into b would wrongly count four.
    QVERIFY(doc.loadXML(QStringLiteral("<r>t<a/><!--c--><b><c/></b>u<?pi?><d/>v</r>")));
    const xml::Element r = doc.documentElement();
    QList<xml::Element> walked;
    for (xml::Element e = r.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        walked.append(e);
    QCOMPARE(walked.size(), 3);
    QVERIFY(walked == r.childElements());
    // The walk ends on a null element, and asking a null element for its child or sibling gives
    // null again. Loops and chained calls can therefore rely on a single isNull test at the end.
    QVERIFY(r.firstChildElement().firstChildElement().isNull());
    QVERIFY(xml::Element().firstChildElement().isNull());
    QVERIFY(xml::Element().nextSiblingElement().isNull());
}

// countChildElements(name) against XPath's "count(name)" at every element: namespaced twins,
// grandchildren, text and comments between the children, an element without children.
void TestXml::childCountAgreesWithXPath_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("name");
    // Counted at every element, this gives 3 for the first P, 0 for the empty one and 1 for the
    // last. D itself gives 0, because its W are all grandchildren.
    QTest::newRow("values of samplings") << "<D><P>\n<W/>\n<W/><!--c--><X/><W/></P><P/><P><W/></P>t</D>" << "W";
    QTest::newRow("grandchildren not counted") << "<D><W><W/><W/></W><P><W/></P></D>" << "W";
    // At D only the plain W counts. The P with its own default namespace passes that namespace on
    // to the W inside it, so the count there is 0.
    QTest::newRow("namespaced twins") << "<D xmlns:n='urn:x'><n:W/><W/><W xmlns='urn:y'/><P xmlns='urn:y'><W/></P></D>" << "W";
    QTest::newRow("entity reference") << "<!DOCTYPE D [<!ENTITY e '<W/>'>]><D>&e;<W/></D>" << "W";
}

void TestXml::childCountAgreesWithXPath()
{
    QFETCH(QString, document);
    QFETCH(QString, name);
    xml::Document doc;
    QVERIFY(doc.loadXML(document));
    const QByteArray n = name.toLatin1();
    const QList<xml::Element> all = doc.descendantElements();
    // Without this, a row in which both sides give 0 everywhere would pass while showing nothing.
    bool bSomeCounted = false;
    for (const xml::Element &e : all) {
        const qsizetype counted = e.countChildElements(n.constData());
        // A bare name as a relative path selects along the child axis, so it covers exactly the
        // elements a count of children may include.
        QCOMPARE(counted, qsizetype(e.selectNodes(name).size()));
        bSomeCounted = bSomeCounted || counted > 0;
    }
    QVERIFY(bSomeCounted);
}

void TestXml::variablesAreNeverQueryText_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("matches");
    QTest::newRow("plain") << "AW" << 1;
    QTest::newRow("apostrophe") << "A'W" << 1;
    // Pasted between quotes, this text would turn the predicate into @Code='x' or '1'='1', which
    // holds for all three Z. Bound as a variable it is just an unusual code, and the count is 0.
    QTest::newRow("injection") << "x' or '1'='1" << 0;
    QTest::newRow("bracket") << "]" << 0;
    QTest::newRow("quote") << "\"" << 0;
}

void TestXml::variablesAreNeverQueryText()
{
    QFETCH(QString, code);
    QFETCH(int, matches);
    xml::Document doc;
    QVERIFY(doc.loadXML(QStringLiteral("<L><Z Code='AW'/><Z Code=\"A'W\"/><Z Code='GW'/></L>")));
    // The expression text is the same for every row and only the value of $code changes. That also
    // makes A'W findable without any quoting by the caller.
    const xml::NodeList l = doc.selectNodes(QStringLiteral("L/Z[@Code=$code]"), {{"code", code}});
    QCOMPARE(l.length(), matches);
    if (matches)
        QCOMPARE(l.item(0).getAttribute("Code"), code);
}

void TestXml::invalidExpressionThrows()
{
    xml::Document doc;
    QVERIFY(doc.loadXML(QStringLiteral("<r/>")));
    // The expression breaks off inside the predicate. The macro checks only the type of the
    // exception, so the same call is made again below to look at its description.
    QVERIFY_THROWS_EXCEPTION(xml::Error, doc.selectNodes(QStringLiteral("r[@a=")));
    try {
        doc.selectNodes(QStringLiteral("r[@a="));
    } catch (const xml::Error &e) {
        QVERIFY(!e.description().isEmpty());
    }
}

void TestXml::appendMovesAttachedNode()
{
    xml::Document doc;
    QVERIFY(doc.loadXML(QStringLiteral("<r><a/><b/><c/></r>")));
    xml::Element r = doc.documentElement();
    // The node is already a child of r, so appending must first unlink it from its old place: a b
    // c becomes b c a. The insertBefore further down moves c in front of b in the same way and
    // gives c b a.
    r.appendChild(r.firstChildElement("a"));
    QStringList names;
    for (const xml::Element &e : r.childElements())
        names << e.tagName();
    QCOMPARE(names, (QStringList{"b", "c", "a"}));
    r.insertBefore(r.firstChildElement("c"), r.firstChildElement("b"));
    names.clear();
    for (const xml::Element &e : r.childElements())
        names << e.tagName();
    QCOMPARE(names, (QStringList{"c", "b", "a"}));
    // A node cannot go into itself.
    QVERIFY_THROWS_EXCEPTION(xml::Error, r.firstChildElement("c").appendChild(r));
}

void TestXml::cloneIsDeepAndDetached()
{
    xml::Document doc;
    QVERIFY(doc.loadXML(QStringLiteral("<r><P ID='1'><W ID='2'/><W ID='3'/></P></r>")));
    xml::Element p = doc.documentElement().firstChildElement("P");
    // A deep copy brings both W along but has no parent until it is appended. Changing its ID
    // afterwards shows that it shares no attributes with the original.
    xml::Element copy = p.cloneNode(true);
    QVERIFY(copy.parentNode().isNull());
    QCOMPARE(copy.childElements().size(), 2);
    copy.setAttribute("ID", "9");
    QCOMPARE(p.getAttribute("ID"), QStringLiteral("1"));
    doc.documentElement().appendChild(copy);
    // Two W from the original and two from the copy. The copy keeps its children when it is
    // appended.
    QCOMPARE(doc.selectNodes(".//W").length(), 4);
    // A clone that is never appended is released with its document (no leak, no crash).
    p.cloneNode(true);
}

void TestXml::removedNodeCanBeAppendedAgain()
{
    xml::Document doc;
    QVERIFY(doc.loadXML(QStringLiteral("<r><a/><b/></r>")));
    xml::Element r = doc.documentElement();
    // The removed node stays usable through the returned handle, because the document keeps it
    // alive although it is no longer in the tree.
    xml::Node a = r.removeChild(r.firstChildElement("a"));
    QCOMPARE(r.childElements().size(), 1);
    // a is no longer a child of r at this point. Removing it a second time has to throw, and it
    // must leave the node fit for the append that follows.
    QVERIFY_THROWS_EXCEPTION(xml::Error, r.removeChild(a));
    r.appendChild(a);
    QCOMPARE(r.childElements().last().tagName(), QStringLiteral("a"));
    r.removeChild(r.firstChildElement("b")); // stays detached until the document goes
}

void TestXml::loadXmlEmptyTextEmptiesDocument()
{
    xml::Document doc;
    QVERIFY(doc.loadXML(QStringLiteral("<r/>")));
    // An empty text is reported as a failed load, yet the earlier content goes all the same. The
    // document then has no root element, and a query on it gives an empty list without throwing.
    QVERIFY(!doc.loadXML(QString()));
    QVERIFY(doc.isEmpty());
    QVERIFY(doc.documentElement().isNull());
    QCOMPARE(doc.selectNodes(".//*").length(), 0);
}

void TestXml::latin1RoundTrip()
{
    // Every character here exists in ISO-8859-1, so each takes one byte in the file and toLatin1
    // loses nothing. The bytes built below really are in the encoding that their declaration
    // names.
    const QString text = QStringLiteral("Größe Maß Übung äöüÄÖÜß µ°");
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<r t=\"";
    bytes += text.toLatin1();
    bytes += "\">";
    bytes += text.toLatin1();
    bytes += "</r>\n";
    QTemporaryDir dir;
    const QString in = dir.filePath("in.qd");
    const QString out = dir.filePath("out.qd");
    QVERIFY(writeAll(in, bytes));
    xml::Document doc;
    QVERIFY(doc.load(in));
    QCOMPARE(doc.documentElement().getAttribute("t"), text);
    QCOMPARE(doc.documentElement().text(), text);
    // The euro sign has no place in ISO-8859-1. Saving in the declared encoding can keep it only
    // as a character reference, and the reload at the end checks that it comes back as the same
    // character.
    doc.documentElement().setAttribute("euro", QStringLiteral("5 €"));
    doc.save(out);
    const QByteArray written = readAll(out);
    QVERIFY(written.contains(text.toLatin1())); // one byte per umlaut
    QVERIFY(!written.contains("Ã"));          // no UTF-8
    QVERIFY(written.toLower().contains("encoding=\"iso-8859-1\""));
    xml::Document again;
    QVERIFY(again.load(out));
    QCOMPARE(again.documentElement().getAttribute("t"), text);
    QCOMPARE(again.documentElement().getAttribute("euro"), QStringLiteral("5 €"));
}

void TestXml::loadXmlKeepsDeclaredEncoding()
{
    xml::Document doc;
    // The text arrives as a QString, already decoded, while its declaration names another
    // encoding. The declaration must not be used to decode it a second time, but it has to be
    // remembered for toBytes, where ß becomes a single byte again.
    QVERIFY(doc.loadXML(QStringLiteral("<?xml version='1.0' encoding='iso-8859-1'?><r t='Maß'/>")));
    QCOMPARE(doc.documentElement().getAttribute("t"), QStringLiteral("Maß"));
    QCOMPARE(doc.encoding().toLower(), QStringLiteral("iso-8859-1"));
    QVERIFY(doc.toBytes().contains(QStringLiteral("Maß").toLatin1()));
}

void TestXml::declarationFromProcessingInstruction()
{
    xml::Document doc;
    // Instruction data named "xml" has to take effect as the XML declaration, including the
    // encoding of the output. The expected start shows it written with double quotes although it
    // was given with single ones.
    doc.appendChild(doc.createProcessingInstruction("xml", "version='1.0' encoding='iso-8859-1'"));
    xml::Element root = doc.createElement("Datenaustausch");
    doc.appendChild(root);
    root.setAttribute("Text", QStringLiteral("Kontrolldränwasser"));
    const QByteArray bytes = doc.toBytes();
    QVERIFY2(bytes.startsWith("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"), bytes.constData());
    QVERIFY(bytes.contains(QStringLiteral("dränwasser").toLatin1()));
    // An element created but never appended goes with the document.
    doc.createElement("Waise");
}

void TestXml::saveReplacesFileAtomically()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.qd");
    // The target exists beforehand, so the save has to replace a file and not merely create one.
    // The listing at the end would show any helper file left beside it.
    QVERIFY(writeAll(path, "alt"));
    xml::Document doc;
    QVERIFY(doc.loadXML("<r a='1'/>"));
    doc.save(path);
    QVERIFY(readAll(path).contains("<r a=\"1\"/>"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.qd"}); // no temporary left
}

void TestXml::saveToMissingDirectoryThrows()
{
    xml::Document doc;
    QVERIFY(doc.loadXML("<r/>"));
    // A failed save throws, unlike loading, which reports failure through its return value.
    QVERIFY_THROWS_EXCEPTION(xml::Error, doc.save("/nonexistent-dir/x/a.qd"));
}

void TestXml::notWellFormedFails()
{
    xml::Document doc;
    // The end tag of r arrives while a is still open. After such a failure the document is empty
    // and parseError holds a message; a missing file makes load return false as well.
    QVERIFY(!doc.loadXML("<r><a></r>"));
    QVERIFY(doc.isEmpty());
    QVERIFY(!doc.parseError().isEmpty());
    QVERIFY(!doc.load("/nonexistent/file.qd"));
}

void TestXml::externalEntityIsNotResolved()
{
    QTemporaryDir dir;
    const QString secret = dir.filePath("secret.txt");
    QVERIFY(writeAll(secret, "GEHEIM"));
    const QByteArray bytes = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file://"
                             + secret.toUtf8() + "\">]>\n<r a=\"1\">&x;</r>";
    const QString path = dir.filePath("evil.qd");
    QVERIFY(writeAll(path, bytes));
    xml::Document doc;
    // Both outcomes are accepted: the parser may refuse the document, or load it with the
    // reference left unexpanded. In the second case the file's content must appear neither in the
    // text nor in the serialised bytes.
    if (doc.load(path)) {
        QVERIFY(!doc.documentElement().text().contains("GEHEIM"));
        QVERIFY(!doc.toBytes().contains("GEHEIM"));
    }
}

void TestXml::entityBombFailsFast()
{
    // The text of a0 has 15 characters and each further entity repeats the one before it ten
    // times, so a12 would expand to 15 times 10 to the 12th characters. The load has to give up
    // long before that.
    QByteArray bytes = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY a0 \"lollollollollol\">\n";
    for (int i = 1; i <= 12; ++i)
        bytes += QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">\n").arg(i).arg(i - 1).toUtf8();
    // The entity is used in an attribute and in the content, two places where a parser expands
    // references by different paths.
    bytes += "]>\n<r a=\"&a12;\">&a12;</r>";
    xml::Document doc;
    QVERIFY(!doc.loadBytes(bytes));
    QVERIFY(doc.isEmpty());
}

// Writes five fields separated by bars: the text, the number plus one, a lookup by predicate, the
// count of the node-set and the same lookup by key. key() searches only the document of the
// context node, so the for-each first steps into the reference data. The variable m has to be set
// before that, since D/@M would find nothing there.
static const char kSheet[] = R"X(<?xml version="1.0" encoding="iso-8859-1"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="iso-8859-1"/>
  <xsl:param name="p_Text"/>
  <xsl:param name="p_Zahl"/>
  <xsl:param name="p_InitDaten"/>
  <xsl:key name="medium" match="Medium/Z" use="@Code"/>
  <xsl:template match="/">
    <xsl:value-of select="$p_Text"/>|<xsl:value-of select="$p_Zahl + 1"/>|<xsl:value-of select="$p_InitDaten/Medium/Z[@Code=current()/D/@M]/@Text"/>|<xsl:value-of select="count($p_InitDaten)"/>|<xsl:variable name="m" select="D/@M"/><xsl:for-each select="$p_InitDaten"><xsl:value-of select="key('medium', $m)/@Text"/></xsl:for-each>
  </xsl:template>
</xsl:stylesheet>)X";

void TestXml::transformWithParameters()
{
    xml::Document ref;
    QVERIFY(ref.loadXML(QStringLiteral("<InitDaten><Medium><Z Code='KW' Text='Kontrolldränwasser'/></Medium></InitDaten>")));
    xml::Document data;
    QVERIFY(data.loadXML("<D M='KW'/>"));
    xml::Stylesheet sheet;
    sheet.load(kSheet);
    QString enc;
    // The text contains both kinds of quotes, which no single XPath 1.0 string literal can hold,
    // so it has to be passed as a value and not as an expression. 41 arrives as a number and comes
    // out as 42.
    const QByteArray out = sheet.transformToBytes(
        data, {{"p_Text", QStringLiteral("it's \"Meß\"")}, {"p_Zahl", 41LL}, {"p_InitDaten", ref.documentElement()}}, &enc);
    QCOMPARE(enc.toLower(), QStringLiteral("iso-8859-1"));
    QCOMPARE(xml::decode(out, enc), QStringLiteral("it's \"Meß\"|42|Kontrolldränwasser|1|Kontrolldränwasser"));
    // Without reference data the parameter is an empty node-set.
    const QString empty = sheet.transform(data, {{"p_Text", QString()}, {"p_Zahl", 0LL}, {"p_InitDaten", xml::Element()}});
    QCOMPARE(empty, QStringLiteral("|1||0|"));
    // The same style sheet again: keys on the reference data work on every run.
    QCOMPARE(sheet.transform(data, {{"p_Text", QString()}, {"p_Zahl", 0LL}, {"p_InitDaten", ref.documentElement()}}),
             QStringLiteral("|1|Kontrolldränwasser|1|Kontrolldränwasser"));
}

void TestXml::transformCannotReadFiles()
{
    QTemporaryDir dir;
    const QString secret = dir.filePath("secret.xml");
    QVERIFY(writeAll(secret, "<g>GEHEIM</g>"));
    // The raw string is interrupted to insert the path of the temporary file into the document()
    // call.
    const QByteArray sheetText = R"X(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:template match="/"><xsl:value-of select="document(')X" + secret.toUtf8() + R"X(')"/></xsl:template>
</xsl:stylesheet>)X";
    xml::Stylesheet sheet;
    sheet.load(sheetText);
    xml::Document data;
    QVERIFY(data.loadXML("<D/>"));
    QString out;
    // The transform may fail or carry on with an empty node-set. Either is accepted as long as the
    // file's content does not reach the output, and after an exception the output simply stays
    // empty.
    try {
        out = sheet.transform(data, {});
    } catch (const xml::Error &) {
    }
    QVERIFY(!out.contains("GEHEIM"));
}

void TestXml::brokenStylesheetThrows()
{
    xml::Stylesheet sheet;
    // The first text is not well-formed XML; the second is, but it is no style sheet. Both have to
    // fail while loading. The last check covers a style sheet that was never loaded, which fails
    // only when it is used.
    QVERIFY_THROWS_EXCEPTION(xml::Error, sheet.load("<xsl:stylesheet"));
    QVERIFY_THROWS_EXCEPTION(xml::Error, sheet.load("<nothing/>"));
    xml::Document data;
    QVERIFY(data.loadXML("<D/>"));
    xml::Stylesheet none;
    QVERIFY_THROWS_EXCEPTION(xml::Error, none.transform(data, {}));
}

// A registered program function gets its arguments as it declares them, keeps its data for
// one transform, and a call with the wrong number of arguments fails the transform.
void TestXml::programFunctionsReachTransforms()
{
    using Kind = xml::FunctionCall::Kind;
    // The list of kinds fixes the number of arguments and the type each is converted to before the
    // function runs. The function reads them by position and type: nodes(0), string(1) and
    // number(2).
    xml::RegisterXPathFunction(QStringLiteral("test-describe"), {Kind::NodeSet, Kind::String, Kind::Number},
                               [](const xml::FunctionCall &call) {
                                   // The storage is empty at the first call of a transform and is
                                   // kept between its calls. Counting in it makes the fourth field
                                   // 1, 2 and 3 within one run.
                                   std::any &data = call.transformData();
                                   const int calls = data.has_value() ? std::any_cast<int>(data) + 1 : 1;
                                   data = calls;
                                   QStringList names;
                                   for (const xml::Node &n : call.nodes(0))
                                       names << n.nodeName();
                                   return QStringLiteral("%1:%2:%3:%4").arg(names.join(QLatin1Char(',')), call.string(1))
                                       .arg(call.number(2)).arg(calls);
                               });
    const QByteArray sheetText = R"X(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:app="urn:tivor:app" exclude-result-prefixes="app">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:template match="/">
    <xsl:value-of select="app:test-describe(/*/*, /*/b/@v, '2.5')"/>|<xsl:value-of
        select="app:test-describe(/*, 7, 1 div 0)"/>|<xsl:value-of select="app:test-describe(/*/@x, 'ü', 0)"/>
  </xsl:template>
</xsl:stylesheet>)X";
    xml::Stylesheet sheet;
    sheet.load(sheetText);
    xml::Document data;
    QVERIFY(data.loadXML(QStringLiteral("<r x='1'><a/><b v='wert'/></r>")));
    // The first call gets the nodes a and b, the attribute v turned into its text "wert" and the
    // string '2.5' turned into a number. The second turns 7 into text, and 1 div 0 arrives as
    // infinity. The third passes an attribute node, whose name is x.
    const QString once = QStringLiteral("a,b:wert:2.5:1|r:7:inf:2|x:ü:0:3");
    QCOMPARE(sheet.transform(data, {}), once);
    QCOMPARE(sheet.transform(data, {}), once); // the data start afresh with each transform

    xml::Stylesheet wrong;
    // Two arguments where three are declared. The style sheet loads without complaint, and the
    // mistake shows only once the call is carried out.
    wrong.load(R"X(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:app="urn:tivor:app"><xsl:template match="/"><xsl:value-of select="app:test-describe(/, 'x')"/></xsl:template>
</xsl:stylesheet>)X");
    QVERIFY_THROWS_EXCEPTION(xml::Error, wrong.transform(data, {}));
    xml::Stylesheet notNodes;
    // XPath converts values to strings and numbers but never a string to a node-set, so 'a' cannot
    // serve as the first argument.
    notNodes.load(R"X(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:app="urn:tivor:app"><xsl:template match="/"><xsl:value-of select="app:test-describe('a', 'x', 1)"/></xsl:template>
</xsl:stylesheet>)X");
    QVERIFY_THROWS_EXCEPTION(xml::Error, notNodes.transform(data, {}));
}

namespace {

// An HTML page whose body holds the input's blocks as they are.
const char kPageSheet[] = R"X(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/">
    <html><head><title>Seite</title><style type="text/css">td { color: black; }</style></head>
    <body><xsl:copy-of select="/d/node()"/></body></html>
  </xsl:template>
</xsl:stylesheet>)X";

// The ids of the top-level blocks of a page's body, in order.
QString BlockIds(const QString &page)
{
    const int begin = int(page.indexOf(QStringLiteral("<body>")));
    const int end = int(page.indexOf(QStringLiteral("</body>")));
    // The question mark matches no expected list of ids, so a page without a body, or with one
    // that cannot be parsed, fails the comparison in the caller.
    if (begin < 0 || end < begin)
        return QStringLiteral("?");
    xml::Document body;
    // The 6 skips the length of "<body>". The wrapper element gives the blocks a single root,
    // without which several blocks or loose text would not be well-formed.
    if (!body.loadXML(QStringLiteral("<b>") + page.mid(begin + 6, end - begin - 6) + QStringLiteral("</b>")))
        return QStringLiteral("?");
    QStringList ids;
    // The path "*" takes children only, so the ids of elements nested inside a block do not
    // appear.
    for (const xml::Element &e : body.documentElement().selectNodes(QStringLiteral("*")).elements())
        ids << e.getAttribute(QStringLiteral("id"));
    return ids.join(QLatin1Char(' '));
}

} // namespace

void TestXml::partsBeginAtForcedPageBreaks_data()
{
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<int>("minNodes");
    QTest::addColumn<QStringList>("parts"); // the blocks of each part; none: the page is not cut
    const QString plain = QStringLiteral("<div id='a'>Kopf</div><div id='b'><p>x</p></div><div id='c'>y</div>");
    QTest::newRow("no forced break") << plain << 1 << QStringList();
    const QString breaks = QStringLiteral(
        "<div id='a'>Kopf</div>"
        "<div id='b'><p style='page-break-before:always'></p><table><tr><td>1</td></tr></table></div>"
        "<div id='c'><p style='page-break-before:always'></p><table><tr><td>2</td></tr></table></div>"
        "<div id='d'><p style='page-break-before:always'></p><table><tr><td>3</td></tr></table></div>");
    QTest::newRow("a part per break") << breaks << 1 << QStringList{"a", "b", "c", "d"};
    // a: 2 nodes, b, c, d: 6 each.
    QTest::newRow("parts of at least eight nodes") << breaks << 8 << QStringList{"a b", "c d"};
    // Block a is a div with its text, 2 nodes, so reaching the minimum exactly is enough to stand
    // alone. With 8, a and b together reach it (2 + 6) and the cut falls before c; c and d then
    // make 12.
    QTest::newRow("parts of at least two nodes") << breaks << 2 << QStringList{"a", "b", "c", "d"};
    // The whole page has 2 + 3 times 6 = 20 nodes, so no part can reach 100 and the page stays
    // uncut.
    QTest::newRow("more than the page") << breaks << 100 << QStringList();
    QTest::newRow("break on the block itself")
        << QStringLiteral("<div id='a'>1</div><div id='b' style='color: red; page-break-before: always'>2</div>") << 1
        << QStringList{"a", "b"};
    // Property names, values and the attribute name count in any letter case, with blanks around
    // the colon. The break may also sit several levels down, as long as nothing in the block comes
    // before it.
    QTest::newRow("break-before: page, in capitals")
        << QStringLiteral("<div id='a'>1</div><div id='b'><div><P STYLE='BREAK-BEFORE : PAGE'>2</P></div></div>") << 1
        << QStringList{"a", "b"};
    QTest::newRow("blanks and a comment before the break")
        << QStringLiteral("<div id='a'>1</div><div id='b'> <!-- x --> <p style='page-break-before:always'>2</p></div>")
        << 1 << QStringList{"a", "b"};
    // Not where the block begins: the break falls inside the block's layout.
    QTest::newRow("break after text") << QStringLiteral("<div id='a'>1</div><div id='b'>2<p style='page-break-before:always'>3</p></div>")
                                      << 1 << QStringList();
    QTest::newRow("break after an element")
        << QStringLiteral("<div id='a'>1</div><div id='b'><span>2</span><p style='page-break-before:always'>3</p></div>") << 1
        << QStringList();
    // Not forced, or forced to a left or right page, which a part cannot repeat.
    QTest::newRow("page-break-before: avoid")
        << QStringLiteral("<div id='a'>1</div><div id='b' style='page-break-before:avoid'>2</div>") << 1 << QStringList();
    QTest::newRow("page-break-before: left")
        << QStringLiteral("<div id='a'>1</div><div id='b' style='page-break-before:left'>2</div>") << 1 << QStringList();
    // The property name has to match as a whole; a search for the text "page-break-before:always"
    // would find it here as well.
    QTest::newRow("another property's name ends so")
        << QStringLiteral("<div id='a'>1</div><div id='b' style='x-page-break-before:always'>2</div>") << 1 << QStringList();
    // Nothing comes before the first block, so its break separates nothing. As b has no break of
    // its own, the page is not cut.
    QTest::newRow("the first block's own break")
        << QStringLiteral("<div id='a' style='page-break-before:always'>1</div><div id='b'>2</div>") << 1 << QStringList();
    // A text between blocks goes with the block before it.
    QTest::newRow("text between blocks")
        << QStringLiteral("<div id='a'>1</div>Zwischentext<div id='b' style='page-break-before:always'>2</div>") << 1
        << QStringList{"a", "b"};
}

// A page cut into parts that each begin where the page forces a new one: every part is the
// page itself (head, body's attributes, end) with a run of its blocks, serialised as the whole
// is, and the parts hold every block once, in order.
void TestXml::partsBeginAtForcedPageBreaks()
{
    QFETCH(QString, blocks);
    QFETCH(int, minNodes);
    QFETCH(QStringList, parts);
    xml::Document data;
    QVERIFY(data.loadXML(QStringLiteral("<d>") + blocks + QStringLiteral("</d>")));
    xml::Stylesheet sheet;
    sheet.load(kPageSheet);
    xml::Stylesheet::Parts cut;
    cut.nMinNodes = minNodes;
    xml::Stylesheet::Excerpt excerpt;
    excerpt.nMinNodes = 1;
    // Page, excerpt and parts come from a single run. The runs below, without parts, give the
    // reference for the page and for the excerpt, which needs the same minimum to be comparable.
    const QString page = sheet.transform(data, {}, &excerpt, &cut);
    // The page and its beginning are what they are without the parts.
    QCOMPARE(page, sheet.transform(data, {}));
    xml::Stylesheet::Excerpt alone;
    alone.nMinNodes = 1;
    sheet.transform(data, {}, &alone);
    QCOMPARE(excerpt.text, alone.text);
    QCOMPARE(excerpt.bWhole, alone.bWhole);

    QStringList ids;
    // One entry per part, the ids of its blocks joined by blanks. An uncut page has no parts and
    // gives an empty list, as its rows expect.
    for (const QString &part : std::as_const(cut.texts))
        ids << BlockIds(part);
    QCOMPARE(ids, parts);
    // With no parts the joined bodies would be empty and could not equal the page's body, so the
    // comparisons below apply to cut pages only.
    if (parts.isEmpty())
        return;
    const int bodyBegin = int(page.indexOf(QStringLiteral("<body>"))) + 6;
    const int bodyEnd = int(page.indexOf(QStringLiteral("</body>")));
    // The serialiser sets line ends between blocks and around them that a part's ends do not
    // have: the blocks are compared without blanks.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString bodies;
    for (const QString &part : std::as_const(cut.texts)) {
        const int begin = int(part.indexOf(QStringLiteral("<body>"))) + 6;
        const int end = int(part.indexOf(QStringLiteral("</body>")));
        // Everything up to and including "<body>" and everything from "</body>" on has to be the
        // page's own text, character for character. Only the stretch between may differ from part
        // to part.
        QCOMPARE(part.left(begin), page.left(bodyBegin));
        QCOMPARE(part.mid(end), page.mid(bodyEnd));
        bodies += part.mid(begin, end - begin).remove(blanks);
    }
    // The joined bodies must give the page's body, so a block that is lost, repeated or out of
    // order shows up. This also covers the loose text between blocks, which the list of ids cannot
    // see.
    QCOMPARE(bodies,
             page.mid(bodyBegin, bodyEnd - bodyBegin).remove(blanks));
}

// Runs the tests with a core application only, so no display is needed. The moc include below
// belongs to it, because a class with Q_OBJECT defined in a source file needs its generated code
// compiled in the same file.
QTEST_GUILESS_MAIN(TestXml)
#include "tst_xml.moc"
