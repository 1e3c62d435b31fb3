// What the main form's header shows for a data set's Kopf, worked out without widgets: the
// entries the lists select (unknown codes: the last kind of object, the first entry of the
// other lists), the Kennzahl in its shown form, the texts as stored.
#include "TestSupport.h"

#include "document/ReferenceData.h"
#include "document/ShownHeader.h"

#include <QtTest>

// Checks ShownHeaderFromKopf by loading a data set, altering its Kopf in memory and comparing the
// resulting ShownHeader field by field. The key data in m_Ref is loaded once before the tests and
// then only read, while missingLists loads its own copy because it removes lists from it. Each
// data row gets a freshly loaded document, so a changed attribute cannot reach the next row.
class TestShownHeader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shown_data();
    void shown();
    void missingLists();
    void noKopf();

private:
    CReferenceData m_Ref;
};

void TestShownHeader::initTestCase()
{
    const Outcome o = m_Ref.LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

void TestShownHeader::shown_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("indexes"); // ObjArt, UeArt, UeAnlass, Labor
    QTest::addColumn<QString>("kennzahl");

    const QString shownKennzahl = QStringLiteral("6150/0123/00001");
    // Only Betreff is changed here, so these indexes are the ones the stored codes give; the other
    // rows differ from them in the altered field alone.
    QTest::newRow("as stored") << "Betreff" << "x" << QList<int>{3, 0, 0, 1} << shownKennzahl;
    QTest::newRow("kind with a name") << "Art_des_ueberwachten_Objekts" << "Messnetz" << QList<int>{1, 0, 0, 1}
                                      << shownKennzahl;
    QTest::newRow("unknown kind: the last") << "Art_des_ueberwachten_Objekts" << "XYZ" << QList<int>{3, 0, 0, 1}
                                            << shownKennzahl;
    // Neither the trailing blank nor the case is evened out before the comparison, so the code
    // counts as unknown and gives the last entry, 3.
    QTest::newRow("kind compared as it stands") << "Art_des_ueberwachten_Objekts" << "wva " << QList<int>{3, 0, 0, 1}
                                                << shownKennzahl;
    QTest::newRow("unknown laboratory: the first") << "Labor" << "555" << QList<int>{3, 0, 0, 0} << shownKennzahl;
    QTest::newRow("second occasion") << "Anlass_der_Untersuchung" << "UU" << QList<int>{3, 0, 1, 1} << shownKennzahl;
    // Eight digits do not fill the 4/4/5 grouping of the other rows, so no slashes are put in.
    QTest::newRow("invalid Kennzahl unchanged") << "Uebergeordnete_Objektkennzahl" << "61500123"
                                                << QList<int>{3, 0, 0, 1} << QStringLiteral("61500123");
}

void TestShownHeader::shown()
{
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    QFETCH(QList<int>, indexes);
    QFETCH(QString, kennzahl);

    xml::Document doc;
    QVERIFY(doc.load(testDataPath(QStringLiteral("plausibility.qd"))));
    doc.documentElement().firstChildElement(QStringLiteral("Kopf")).setAttribute(attribute, value);

    ShownHeader h;
    QVERIFY(ShownHeaderFromKopf(doc, m_Ref, h));
    // The outer parentheses keep the commas of the braced list from being taken as separators of
    // macro arguments.
    QCOMPARE((QList<int>{h.nObjArt, h.nUeArt, h.nUeAnlass, h.nLabor}), indexes);
    QCOMPARE(h.sKennzahl, kennzahl);
    QCOMPARE(h.sUeberwachungsdatum, QStringLiteral("01.03.2004"));
    QCOMPARE(h.sBetreiber, QStringLiteral("Deponie Nord GmbH"));
    QCOMPARE(h.sEmpfaenger, QStringLiteral("Bezirkshauptmannschaft"));
    QCOMPARE(h.sBetreff, attribute == QLatin1String("Betreff") ? value : QStringLiteral("Jahresuntersuchung"));
}

void TestShownHeader::missingLists()
{
    // Without its list a box selects nothing.
    CReferenceData ref;
    QVERIFY(ref.LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat"))).ok());
    xml::Element root = ref.root();
    // The first match is fetched anew after each removal, since a removed element no longer leads
    // to its former siblings.
    for (const QString &name : {QStringLiteral("ObjArt"), QStringLiteral("Labor")})
        for (xml::Element list = root.firstChildElement(name); !list.isNull(); list = root.firstChildElement(name))
            root.removeChild(list);
    // The lists were taken straight out of the tree, so indexes built from it earlier must be
    // dropped.
    ref.invalidateIndexes();

    xml::Document doc;
    QVERIFY(doc.load(testDataPath(QStringLiteral("plausibility.qd"))));
    ShownHeader h;
    QVERIFY(ShownHeaderFromKopf(doc, ref, h));
    QCOMPARE(h.nObjArt, -1);
    QCOMPARE(h.nLabor, -1);
    QCOMPARE(h.nUeAnlass, 0);
}

void TestShownHeader::noKopf()
{
    xml::Document doc;
    QVERIFY(doc.loadXML(QStringLiteral("<Datenaustausch/>")));
    ShownHeader h;
    // A preset value shows that the failing call leaves this field as it was.
    h.sBetreff = QStringLiteral("bleibt");
    QVERIFY(!ShownHeaderFromKopf(doc, m_Ref, h));
    QCOMPARE(h.sBetreff, QStringLiteral("bleibt"));
}

QTEST_GUILESS_MAIN(TestShownHeader)
#include "tst_shownheader.moc"
