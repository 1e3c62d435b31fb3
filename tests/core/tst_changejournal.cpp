// The change journal of the XML services: every change made through the services is recorded,
// and taking a change set back restores the saved bytes exactly (attribute values and order,
// element order, identities); making it again gives the changed bytes. Empty elements that
// were added and removed again leave no trace.
#include "TestSupport.h"
#include "document/xml/Xml.h"

#include <QtTest>

#include <functional>
#include <vector>

namespace {

// The identifiers 1 to 6 are each used once, so byId finds exactly one element for each of them;
// the cases below give new elements identifiers from 7 upwards.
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

// Elements with text, a comment and processing instructions: nodes of every kind a data set
// may hold.
const char *const kMixed =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<?vorher a?>\n"
    "<D ID=\"1\"><A ID=\"2\">eins<!--k-->zwei</A><B ID=\"3\">drei</B><C ID=\"4\"><?pi x?></C></D>\n";

using Change = std::function<void(xml::Document &)>;

// The identifier goes in as the XPath variable $id instead of being pasted into the expression, so
// it needs no quoting. The search covers the document's tree at every depth; an element that was
// created but not yet inserted is not found, and one whose ID was changed is found only under its
// new ID.
xml::Element byId(xml::Document &doc, const QString &id)
{
    return doc.selectSingleNode(QStringLiteral("//*[@ID=$id]"), {{QStringLiteral("id"), id}});
}

// The n-th child node (of any kind) of the element with that ID.
xml::Node child(xml::Document &doc, const QString &id, int n)
{
    // Counts from 0 over nodes of every kind, not just elements. In kMixed the element 2 has
    // "eins" at 0, the comment at 1 and "zwei" at 2. The index is looked up anew on each call, so
    // an earlier move in the same case can shift it.
    return byId(doc, id).childNodes().node(n);
}

} // namespace

// A test data column holds its values as QVariant, so the function type has to be known to Qt's
// meta types before addColumn and QFETCH can use it. The macro specialises a Qt template and
// therefore stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TestChangeJournal : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first and then runs the slot of the same name once
    // for each row it added.
    void undoRestoresBytes_data();
    void undoRestoresBytes();
    void unchangedValuesAreNotRecorded();
    void emptyElementAddedAndRemovedLeavesNoTrace();
    void filledElementAddedAndRemovedStays();
    void droppedEmptyElementWasANeighbour();
    void droppedEmptyElementsNamingEachOther();
    void namespacedAttributeNamesAreRefused();
    void nodesThatAreNoChildrenAreRefused();
    void clearingTheDocumentEmptiesTheJournal();
    void firstChangeIsAnnounced();
};

// Each row is a change and the bytes it starts from. A row must alter the saved bytes in the end,
// because undoRestoresBytes first checks that the bytes before and after differ.
void TestChangeJournal::undoRestoresBytes_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QByteArray>("start");
    const QByteArray data(kDataSet), mixed(kMixed);
    QTest::newRow("value of an attribute") << Change([](xml::Document &d) {
        byId(d, QStringLiteral("2")).setAttribute(QStringLiteral("Labor"), QStringLiteral("L2"));
    }) << data;
    QTest::newRow("new attribute at the end") << Change([](xml::Document &d) {
        byId(d, QStringLiteral("4")).setAttribute(QStringLiteral("Sonderzeichen"), QStringLiteral("<"));
    }) << data;
    QTest::newRow("removed attribute in the middle") << Change([](xml::Document &d) {
        byId(d, QStringLiteral("2")).removeAttribute(QStringLiteral("Betreff"));
    }) << data;
    // The attributes go from ID, Labor, Betreff, Bezeichnung to ID, Betreff, Bezeichnung, Labor.
    // Undo has to bring back the place of Labor as well as its value.
    QTest::newRow("removed and set again (goes to the end)") << Change([](xml::Document &d) {
        xml::Element kopf = byId(d, QStringLiteral("2"));
        kopf.removeAttribute(QStringLiteral("Labor"));
        kopf.setAttribute(QStringLiteral("Labor"), QStringLiteral("L9"));
    }) << data;
    // The euro sign has no byte in the declared ISO-8859-1, so this value cannot be saved as plain
    // characters of that encoding.
    QTest::newRow("umlaut and character outside Latin-1") << Change([](xml::Document &d) {
        byId(d, QStringLiteral("2")).setAttribute(QStringLiteral("Bezeichnung"), QStringLiteral("Zoë € Straße"));
    }) << data;
    // The ID "2" grows to "71", "3" grows to a twelve-digit number that does not fit into 32 bits,
    // "1,5" shrinks to "5", and Neu is an attribute that did not exist. Each lookup uses an ID
    // that the lines before it have not changed.
    QTest::newRow("numbers written over longer, shorter and short values") << Change([](xml::Document &d) {
        byId(d, QStringLiteral("2")).setNumberAttribute(QStringLiteral("ID"), 71);
        byId(d, QStringLiteral("3")).setNumberAttribute(QStringLiteral("ID"), 123456789012ULL);
        byId(d, QStringLiteral("4")).setNumberAttribute(QStringLiteral("Messwert"), 5);
        byId(d, QStringLiteral("5")).setNumberAttribute(QStringLiteral("Neu"), 0);
    }) << data;
    QTest::newRow("element moved up") << Change([](xml::Document &d) {
        xml::Element p = byId(d, QStringLiteral("3"));
        // The moved element comes first, the one it is put in front of second. Element 5 is
        // already a child of p, so this is a move and must not leave a second copy behind.
        p.insertBefore(byId(d, QStringLiteral("5")), byId(d, QStringLiteral("4")));
    }) << data;
    QTest::newRow("sampling removed with its values") << Change([](xml::Document &d) {
        d.documentElement().removeChild(byId(d, QStringLiteral("3")));
    }) << data;
    QTest::newRow("copy appended with new identifiers") << Change([](xml::Document &d) {
        xml::Element copy = byId(d, QStringLiteral("3")).cloneNode(true);
        copy.setAttribute(QStringLiteral("ID"), QStringLiteral("7"));
        for (xml::Element e : copy.selectNodes(QStringLiteral(".//*")).elements())
            e.setAttribute(QStringLiteral("ID"), QStringLiteral("8"));
        d.documentElement().appendChild(copy);
    }) << data;
    QTest::newRow("values replaced") << Change([](xml::Document &d) {
        xml::Element p = byId(d, QStringLiteral("3"));
        // The loop runs over the list that childElements returned before the first removal, so
        // taking children out does not disturb it.
        for (const xml::Element &w : p.childElements())
            p.removeChild(w);
        xml::Element w = d.createElement(QStringLiteral("W"));
        w.setAttribute(QStringLiteral("ID"), QStringLiteral("9"));
        p.appendChild(w);
        // Parameter is set after the element went into the tree, ID before it, so the change set
        // has to bring back both kinds on redo.
        w.setAttribute(QStringLiteral("Parameter"), QStringLiteral("0200"));
    }) << data;
    QTest::newRow("new element, then removed again after being filled") << Change([](xml::Document &d) {
        xml::Element w = d.createElement(QStringLiteral("W"));
        byId(d, QStringLiteral("6")).appendChild(w);
        w.setAttribute(QStringLiteral("ID"), QStringLiteral("10"));
        w.setAttribute(QStringLiteral("Messwert"), QStringLiteral("3"));
        byId(d, QStringLiteral("6")).removeChild(w);
        // Adding and removing w cancel each other out in the saved bytes. This last change makes
        // the result differ from the start, as the test demands.
        byId(d, QStringLiteral("6")).setAttribute(QStringLiteral("Medium"), QString());
    }) << data;
    // "zwei" leaves element 2 and stands directly behind "drei" in element 3, saved as "dreizwei".
    // The bytes no longer show where one text ends, yet undo must take back just the moved part.
    QTest::newRow("text appended onto text") << Change([](xml::Document &d) {
        byId(d, QStringLiteral("3")).appendChild(child(d, QStringLiteral("2"), 2));
    }) << mixed;
    // Here the moved text lands in front of its new neighbour: element 2 then reads eins, comment,
    // dreizwei, and element 3 is empty.
    QTest::newRow("text inserted next to text") << Change([](xml::Document &d) {
        byId(d, QStringLiteral("2")).insertBefore(child(d, QStringLiteral("3"), 0), child(d, QStringLiteral("2"), 2));
    }) << mixed;
    QTest::newRow("removed text appended onto text") << Change([](xml::Document &d) {
        // Between the removal and the appending the text belongs to no parent; the returned node
        // is what keeps hold of it.
        const xml::Node text = byId(d, QStringLiteral("2")).removeChild(child(d, QStringLiteral("2"), 0));
        byId(d, QStringLiteral("3")).appendChild(text);
    }) << mixed;
    QTest::newRow("comment and instruction moved") << Change([](xml::Document &d) {
        byId(d, QStringLiteral("3")).appendChild(child(d, QStringLiteral("2"), 1));
        // The comment has already left element 2 at this point, but "eins" is still its child 0,
        // so the instruction goes to the front.
        byId(d, QStringLiteral("2")).insertBefore(child(d, QStringLiteral("4"), 0), child(d, QStringLiteral("2"), 0));
    }) << mixed;
    // Nodes beside the root element: one newly created instruction, and one moved out of element 4
    // to the document level.
    QTest::newRow("instruction appended to the document") << Change([](xml::Document &d) {
        d.appendChild(d.createProcessingInstruction(QStringLiteral("nachher"), QStringLiteral("b")));
        d.appendChild(child(d, QStringLiteral("4"), 0));
    }) << mixed;
    // The new root is itself a descendant of the old one. Undo has to restore the old root and
    // also put element 3 back between its former siblings 2 and 4.
    QTest::newRow("root element replaced") << Change([](xml::Document &d) {
        d.setDocumentElement(byId(d, QStringLiteral("3")));
    }) << mixed;
    QTest::newRow("declared encoding changed") << Change([](xml::Document &d) {
        // The returned node is not inserted anywhere; for the target "xml" the call alone must
        // change the saved bytes, or the check that they differ fails.
        d.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='UTF-8'"));
    }) << data;
}

void TestChangeJournal::undoRestoresBytes()
{
    QFETCH(Change, change);
    QFETCH(QByteArray, start);
    xml::Document doc;
    QVERIFY(doc.loadBytes(start));
    xml::ChangeJournal journal;
    // Attached after loading, so that the journal starts empty and holds nothing but the change
    // under test.
    journal.attach(&doc);
    // The reference is what the document itself writes, not the bytes it was loaded from, since
    // saving may format them differently.
    const QByteArray before = doc.toBytes();

    change(doc);
    const QByteArray after = doc.toBytes();
    QVERIFY(after != before);
    QVERIFY(journal.hasChanges());
    const xml::ChangeSet changes = journal.take();
    QVERIFY(!journal.hasChanges());

    // Undo, redo and undo again: the second undo shows that a change set can be used repeatedly
    // and that redo leaves the tree in a state undo can start from.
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
    // Labor already has the value L1, so nothing is written down.
    byId(doc, QStringLiteral("2")).setAttribute(QStringLiteral("Labor"), QStringLiteral("L1"));
    byId(doc, QStringLiteral("2")).removeAttribute(QStringLiteral("Fehlt"));
    doc.documentElement().appendChild(byId(doc, QStringLiteral("6"))); // already the last child
    QVERIFY(!journal.hasChanges());
    // A real change as the counterpart: it shows that the journal was listening all along, and it
    // counts as one record. Setting a null string over "L1" is a change of value.
    byId(doc, QStringLiteral("2")).setAttribute(QStringLiteral("Labor"), QString());
    QCOMPARE(journal.take().size(), 1);
}

// The adding and the removing are taken as two separate change sets, so the pair can only cancel
// when append joins the sets.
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
    // A filled ID does not make the element count as filled; it is the other attributes that
    // matter. The next test sets Medium to "GW" instead and the trace stays.
    p.setAttribute(QStringLiteral("ID"), QStringLiteral("11"));
    p.setAttribute(QStringLiteral("Medium"), QString());
    // An unrelated change between the two, which must survive the cancelling.
    byId(doc, QStringLiteral("2")).setAttribute(QStringLiteral("Labor"), QStringLiteral("L3"));
    xml::ChangeSet first = journal.take();
    // ... and dropped again, empty.
    doc.documentElement().removeChild(p);
    xml::ChangeSet second = journal.take();

    const int total = first.size() + second.size();
    // With true as second argument append joins the sets only if something vanishes by it, and
    // returns whether it did.
    QVERIFY(first.append(second, true));
    // The four records that go are the appending of p, its ID, its empty Medium and its removal.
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
    // This value is the difference from the test before: the element now carries content, so its
    // adding and removing must stay on record.
    p.setAttribute(QStringLiteral("Medium"), QStringLiteral("GW"));
    xml::ChangeSet first = journal.take();
    doc.documentElement().removeChild(p);
    xml::ChangeSet second = journal.take();
    const int total = first.size() + second.size();
    QVERIFY(!first.append(second, true)); // nothing vanishes: nothing is joined
    // A refused append leaves both sets as they were; the call without the flag below then joins
    // all their records.
    QCOMPARE(first.size() + second.size(), total);
    QVERIFY(first.append(second));
    QCOMPARE(first.size(), total);
}

// Steps joined as the undo stack joins them: an empty element added and removed again would
// leave no trace, but an element inserted before it names it as its neighbour, so it stays.
// Redo puts that element where it was after its step, before the samplings, and the header
// stays.
void TestChangeJournal::droppedEmptyElementWasANeighbour()
{
    xml::Document doc;
    QVERIFY(doc.loadBytes(QByteArray(kDataSet)));
    xml::ChangeJournal journal;
    journal.attach(&doc);
    const QByteArray before = doc.toBytes();

    std::vector<xml::ChangeSet> steps;
    xml::Element empty = doc.createElement(QStringLiteral("P"));
    doc.documentElement().appendChild(empty);
    steps.push_back(journal.take());
    xml::Element kept = doc.createElement(QStringLiteral("P"));
    kept.setAttribute(QStringLiteral("ID"), QStringLiteral("12"));
    // The record of this insertion names the empty element as the neighbour. Without that element
    // in the tree, redo would not know where to put kept.
    doc.documentElement().insertBefore(kept, empty);
    xml::ChangeSet b = journal.take();
    QVERIFY(steps.back().append(b));
    doc.documentElement().removeChild(empty);
    xml::ChangeSet c = journal.take();
    // Either outcome is accepted: the removal joins the last step or becomes a step of its own.
    // What counts is that undo and redo of all steps give the right bytes.
    if (!steps.back().joinStep(c, {}))
        steps.push_back(std::move(c));
    const QByteArray after = doc.toBytes();

    // Newest step first, because each undo relies on the tree as its step left it; redo runs in
    // the opposite order.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        it->undo();
    QCOMPARE(doc.toBytes(), before);
    for (const xml::ChangeSet &step : steps)
        step.redo();
    QCOMPARE(doc.toBytes(), after);
    // Kopf, the two samplings 3 and 6, and kept; the empty element is gone.
    QCOMPARE(doc.documentElement().childElements().size(), 4);
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        it->undo();
    QCOMPARE(doc.toBytes(), before);
}

// Two empty elements that named each other as neighbours and both went again leave nothing.
void TestChangeJournal::droppedEmptyElementsNamingEachOther()
{
    xml::Document doc;
    QVERIFY(doc.loadBytes(QByteArray(kDataSet)));
    xml::ChangeJournal journal;
    journal.attach(&doc);
    const QByteArray before = doc.toBytes();
    xml::Element first = doc.createElement(QStringLiteral("P"));
    doc.documentElement().appendChild(first);
    xml::Element second = doc.createElement(QStringLiteral("P"));
    // The record of this insertion names first as the neighbour. As both elements are removed
    // again, no remaining record needs either of them.
    doc.documentElement().insertBefore(second, first);
    xml::ChangeSet a = journal.take();
    doc.documentElement().removeChild(first);
    doc.documentElement().removeChild(second);
    xml::ChangeSet b = journal.take();
    QVERIFY(a.append(b, true));
    QVERIFY(a.isEmpty());
    // No undo is needed here: the tree is already back in its first state, and the emptied set
    // agrees with it.
    QCOMPARE(doc.toBytes(), before);
}

// An attribute name whose prefix names a namespace would be an attribute the services neither
// read back nor take back: it is refused, and nothing changes. A prefix bound to nothing is
// part of a plain name.
void TestChangeJournal::namespacedAttributeNamesAreRefused()
{
    xml::Document doc;
    QVERIFY(doc.loadBytes(QByteArray("<D xmlns:n=\"urn:n\" ID=\"1\"><E ID=\"2\"/></D>")));
    xml::ChangeJournal journal;
    journal.attach(&doc);
    const QByteArray before = doc.toBytes();
    xml::Element e = byId(doc, QStringLiteral("2"));
    // The prefix xml is bound by the XML standard without a declaration, n is declared on the root
    // and in scope here, and the last two names would be namespace declarations.
    for (const char *name : {"xml:lang", "n:wert", "xmlns", "xmlns:m"}) {
        QVERIFY_THROWS_EXCEPTION(xml::Error, e.setAttribute(QString::fromLatin1(name), QStringLiteral("de")));
        QCOMPARE(doc.toBytes(), before);
        QVERIFY(!journal.hasChanges());
    }
    // The document binds no prefix "frei", so the whole name counts as the attribute's name and is
    // read back the same way.
    e.setAttribute(QStringLiteral("frei:wert"), QStringLiteral("1"));
    QCOMPARE(e.getAttribute(QStringLiteral("frei:wert")), QStringLiteral("1"));
    const QByteArray after = doc.toBytes();
    const xml::ChangeSet changes = journal.take();
    changes.undo();
    QCOMPARE(doc.toBytes(), before);
    changes.redo();
    QCOMPARE(doc.toBytes(), after);
}

// An attribute is no child: appending, inserting or removing it is refused and changes nothing.
void TestChangeJournal::nodesThatAreNoChildrenAreRefused()
{
    xml::Document doc;
    QVERIFY(doc.loadBytes(QByteArray(kMixed)));
    xml::ChangeJournal journal;
    journal.attach(&doc);
    const QByteArray before = doc.toBytes();
    xml::Element a = byId(doc, QStringLiteral("2"));
    const xml::Node attribute = a.selectNodes(QStringLiteral("@ID")).node(0);
    // Makes sure that the calls below are refused because the node is an attribute, and not
    // because nothing was found.
    QVERIFY(!attribute.isNull());
    QVERIFY_THROWS_EXCEPTION(xml::Error, a.removeChild(attribute));
    QVERIFY_THROWS_EXCEPTION(xml::Error, byId(doc, QStringLiteral("3")).appendChild(attribute));
    QVERIFY_THROWS_EXCEPTION(xml::Error, a.insertBefore(attribute, child(doc, QStringLiteral("2"), 0)));
    QVERIFY_THROWS_EXCEPTION(xml::Error, doc.appendChild(attribute));
    // Text belongs into elements, not beside the root.
    QVERIFY_THROWS_EXCEPTION(xml::Error, doc.appendChild(child(doc, QStringLiteral("2"), 0)));
    // One comparison for all refused calls together: none may leave the tree half changed.
    QCOMPARE(doc.toBytes(), before);
    QVERIFY(!journal.hasChanges());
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
    // Loading replaces the tree that the recorded change belongs to, so the record must go with
    // it. The first load does not count, as it came before the journal was attached and the
    // callback set.
    QVERIFY(doc.loadBytes(QByteArray(kDataSet)));
    QCOMPARE(cleared, 1);
    QVERIFY(!journal.hasChanges());
    // Attaching to null detaches the journal; the document must then no longer point to it.
    journal.attach(nullptr);
    QCOMPARE(doc.changeJournal(), nullptr);
}

// The callback fires when the empty journal gets its first record: L2 announces, L3 does not, and
// after take has emptied the journal L4 announces again.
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

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included
// because the class with Q_OBJECT stands in this source file.
QTEST_GUILESS_MAIN(TestChangeJournal)
#include "tst_changejournal.moc"
