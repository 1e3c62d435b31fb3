// The change journal of the XML services: every change made through the services is recorded,
// and taking a change set back restores the saved bytes exactly (attribute values and order,
// element order, identities); making it again gives the changed bytes. Empty elements that
// were added and removed again leave no trace.
#include "TestSupport.h"
#include "document/xml/Xml.h"

#include <QtTest>

#include <functional>

namespace {

const char *const kDataSet =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<Datenaustausch ID=\"1\">\n"
    "  <Kopf ID=\"2\" Labor=\"L1\" Betreff=\"Quartal\" Bezeichnung=\"Brunnen Süd\"/>\n"
    "  <P ID=\"3\" Medium=\"GW\" Probenahme_Datum=\"01.02.2004\">\n"
    "    <W ID=\"4\" Parameter=\"0012\" Messwert=\"1,5\"/>\n"
    "    <W ID=\"5\" Parameter=\"0100\" Messwert=\"2\"/>\n"
    "  </P>\n"
    "  <P ID=\"6\" Medium=\"OW\"/>\n"
    "</Datenaustausch>\n";

using Change = std::function<void(xml::Document &)>;

xml::Element byId(xml::Document &doc, const QString &id)
{
    return doc.selectSingleNode(QStringLiteral("//*[@ID=$id]"), {{QStringLiteral("id"), id}});
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestChangeJournal : public QObject
{
    Q_OBJECT

private slots:
    void undoRestoresBytes_data();
    void undoRestoresBytes();
    void unchangedValuesAreNotRecorded();
    void emptyElementAddedAndRemovedLeavesNoTrace();
    void filledElementAddedAndRemovedStays();
    void clearingTheDocumentEmptiesTheJournal();
    void firstChangeIsAnnounced();
};

void TestChangeJournal::undoRestoresBytes_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("value of an attribute") << Change([](xml::Document &d) {
        byId(d, QStringLiteral("2")).setAttribute(QStringLiteral("Labor"), QStringLiteral("L2"));
    });
    QTest::newRow("new attribute at the end") << Change([](xml::Document &d) {
        byId(d, QStringLiteral("4")).setAttribute(QStringLiteral("Sonderzeichen"), QStringLiteral("<"));
    });
    QTest::newRow("removed attribute in the middle") << Change([](xml::Document &d) {
        byId(d, QStringLiteral("2")).removeAttribute(QStringLiteral("Betreff"));
    });
    QTest::newRow("removed and set again (goes to the end)") << Change([](xml::Document &d) {
        xml::Element kopf = byId(d, QStringLiteral("2"));
        kopf.removeAttribute(QStringLiteral("Labor"));
        kopf.setAttribute(QStringLiteral("Labor"), QStringLiteral("L9"));
    });
    QTest::newRow("umlaut and character outside Latin-1") << Change([](xml::Document &d) {
        byId(d, QStringLiteral("2")).setAttribute(QStringLiteral("Bezeichnung"), QStringLiteral("Zoë € Straße"));
    });
    QTest::newRow("element moved up") << Change([](xml::Document &d) {
        xml::Element p = byId(d, QStringLiteral("3"));
        p.insertBefore(byId(d, QStringLiteral("5")), byId(d, QStringLiteral("4")));
    });
    QTest::newRow("sampling removed with its values") << Change([](xml::Document &d) {
        d.documentElement().removeChild(byId(d, QStringLiteral("3")));
    });
    QTest::newRow("copy appended with new identifiers") << Change([](xml::Document &d) {
        xml::Element copy = byId(d, QStringLiteral("3")).cloneNode(true);
        copy.setAttribute(QStringLiteral("ID"), QStringLiteral("7"));
        for (xml::Element e : copy.selectNodes(QStringLiteral(".//*")).elements())
            e.setAttribute(QStringLiteral("ID"), QStringLiteral("8"));
        d.documentElement().appendChild(copy);
    });
    QTest::newRow("values replaced") << Change([](xml::Document &d) {
        xml::Element p = byId(d, QStringLiteral("3"));
        for (const xml::Element &w : p.childElements())
            p.removeChild(w);
        xml::Element w = d.createElement(QStringLiteral("W"));
        w.setAttribute(QStringLiteral("ID"), QStringLiteral("9"));
        p.appendChild(w);
        w.setAttribute(QStringLiteral("Parameter"), QStringLiteral("0200"));
    });
    QTest::newRow("new element, then removed again after being filled") << Change([](xml::Document &d) {
        xml::Element w = d.createElement(QStringLiteral("W"));
        byId(d, QStringLiteral("6")).appendChild(w);
        w.setAttribute(QStringLiteral("ID"), QStringLiteral("10"));
        w.setAttribute(QStringLiteral("Messwert"), QStringLiteral("3"));
        byId(d, QStringLiteral("6")).removeChild(w);
        byId(d, QStringLiteral("6")).setAttribute(QStringLiteral("Medium"), QString());
    });
}

void TestChangeJournal::undoRestoresBytes()
{
    QFETCH(Change, change);
    xml::Document doc;
    QVERIFY(doc.loadBytes(QByteArray(kDataSet)));
    xml::ChangeJournal journal;
    journal.attach(&doc);
    const QByteArray before = doc.toBytes();

    change(doc);
    const QByteArray after = doc.toBytes();
    QVERIFY(after != before);
    QVERIFY(journal.hasChanges());
    const xml::ChangeSet changes = journal.take();
    QVERIFY(!journal.hasChanges());

    changes.undo();
    QCOMPARE(doc.toBytes(), before);
    changes.redo();
    QCOMPARE(doc.toBytes(), after);
    changes.undo();
    QCOMPARE(doc.toBytes(), before);
    // Neither undo nor redo is recorded.
    QVERIFY(!journal.hasChanges());
}

void TestChangeJournal::unchangedValuesAreNotRecorded()
{
    xml::Document doc;
    QVERIFY(doc.loadBytes(QByteArray(kDataSet)));
    xml::ChangeJournal journal;
    journal.attach(&doc);
    byId(doc, QStringLiteral("2")).setAttribute(QStringLiteral("Labor"), QStringLiteral("L1"));
    byId(doc, QStringLiteral("2")).removeAttribute(QStringLiteral("Fehlt"));
    doc.documentElement().appendChild(byId(doc, QStringLiteral("6"))); // already the last child
    QVERIFY(!journal.hasChanges());
    byId(doc, QStringLiteral("2")).setAttribute(QStringLiteral("Labor"), QString());
    QCOMPARE(journal.take().size(), 1);
}

void TestChangeJournal::emptyElementAddedAndRemovedLeavesNoTrace()
{
    xml::Document doc;
    QVERIFY(doc.loadBytes(QByteArray(kDataSet)));
    xml::ChangeJournal journal;
    journal.attach(&doc);
    const QByteArray before = doc.toBytes();

    // A row opened at the end (its element with an ID and empty attributes) ...
    xml::Element p = doc.createElement(QStringLiteral("P"));
    doc.documentElement().appendChild(p);
    p.setAttribute(QStringLiteral("ID"), QStringLiteral("11"));
    p.setAttribute(QStringLiteral("Medium"), QString());
    byId(doc, QStringLiteral("2")).setAttribute(QStringLiteral("Labor"), QStringLiteral("L3"));
    xml::ChangeSet first = journal.take();
    // ... and dropped again, empty.
    doc.documentElement().removeChild(p);
    xml::ChangeSet second = journal.take();

    const int total = first.size() + second.size();
    QVERIFY(first.append(second, true));
    QCOMPARE(first.size(), total - 4); // only the Labor change remains
    QVERIFY(first.onlyAttributes({QStringLiteral("Labor")}));
    first.undo();
    QCOMPARE(doc.toBytes(), before);
}

void TestChangeJournal::filledElementAddedAndRemovedStays()
{
    xml::Document doc;
    QVERIFY(doc.loadBytes(QByteArray(kDataSet)));
    xml::ChangeJournal journal;
    journal.attach(&doc);
    xml::Element p = doc.createElement(QStringLiteral("P"));
    doc.documentElement().appendChild(p);
    p.setAttribute(QStringLiteral("ID"), QStringLiteral("11"));
    p.setAttribute(QStringLiteral("Medium"), QStringLiteral("GW"));
    xml::ChangeSet first = journal.take();
    doc.documentElement().removeChild(p);
    xml::ChangeSet second = journal.take();
    const int total = first.size() + second.size();
    QVERIFY(!first.append(second, true)); // nothing vanishes: nothing is joined
    QCOMPARE(first.size() + second.size(), total);
    QVERIFY(first.append(second));
    QCOMPARE(first.size(), total);
}

void TestChangeJournal::clearingTheDocumentEmptiesTheJournal()
{
    xml::Document doc;
    QVERIFY(doc.loadBytes(QByteArray(kDataSet)));
    xml::ChangeJournal journal;
    journal.attach(&doc);
    int cleared = 0;
    journal.onCleared = [&cleared] { ++cleared; };
    byId(doc, QStringLiteral("2")).setAttribute(QStringLiteral("Labor"), QStringLiteral("L2"));
    QVERIFY(doc.loadBytes(QByteArray(kDataSet)));
    QCOMPARE(cleared, 1);
    QVERIFY(!journal.hasChanges());
    journal.attach(nullptr);
    QCOMPARE(doc.changeJournal(), nullptr);
}

void TestChangeJournal::firstChangeIsAnnounced()
{
    xml::Document doc;
    QVERIFY(doc.loadBytes(QByteArray(kDataSet)));
    xml::ChangeJournal journal;
    journal.attach(&doc);
    int announced = 0;
    journal.onFirstChange = [&announced] { ++announced; };
    byId(doc, QStringLiteral("2")).setAttribute(QStringLiteral("Labor"), QStringLiteral("L2"));
    byId(doc, QStringLiteral("2")).setAttribute(QStringLiteral("Labor"), QStringLiteral("L3"));
    QCOMPARE(announced, 1);
    journal.take();
    byId(doc, QStringLiteral("2")).setAttribute(QStringLiteral("Labor"), QStringLiteral("L4"));
    QCOMPARE(announced, 2);
}

QTEST_GUILESS_MAIN(TestChangeJournal)
#include "tst_changejournal.moc"
