// The full check: the rules of the plausibility check run on after a fault, so that one run
// lists every fault of a data set with its place, in the order of the check's steps, without
// the faults that only follow from an earlier one; its first entry is what the check that stops
// at the first fault reports or asks.
#include "TestSupport.h"

#include "document/Messages.h"
#include "document/PlausibilityCheck.h"
#include "document/ReferenceData.h"
#include "document/SubKeyCatalogue.h"

#include <QtTest>

namespace {

// A place in short: "H:1007" a header control, "S1:3" sampling 1 (from 0) column 3,
// "V1.0:3" value 0 of sampling 1 column 3, "-" no place.
QString ShortPlace(const CheckPlace &p)
{
    switch (p.kind) {
    case CheckPlace::Kind::Header: return QStringLiteral("H:%1").arg(p.nControl);
    case CheckPlace::Kind::Sampling: return QStringLiteral("S%1:%2").arg(p.nSamplingRow).arg(p.nSamplingColumn);
    case CheckPlace::Kind::Value:
        return QStringLiteral("V%1.%2:%3").arg(p.nSamplingRow).arg(p.nValueRow).arg(p.nValueColumn);
    case CheckPlace::Kind::None: break;
    }
    return QStringLiteral("-");
}

// "number place" for each fault.
QStringList ShortList(const QList<CheckResult> &faults)
{
    QStringList out;
    for (const CheckResult &r : faults)
        out << QString::number(r.outcome.nMessage) + QLatin1Char(' ') + ShortPlace(r.place);
    return out;
}

// Edits of the fixture: "XPATH Attr=value" sets an attribute on every element the XPath
// selects, "-XPATH" removes them.
bool ApplyEdits(xml::Document &doc, const QStringList &edits)
{
    for (const QString &edit : edits) {
        if (edit.startsWith(QLatin1Char('-'))) {
            const QList<xml::Element> found = doc.selectNodes(edit.mid(1)).elements();
            if (found.isEmpty())
                return false;
            for (xml::Element e : found)
                xml::Element(e.parentNode()).removeChild(e);
            continue;
        }
        const int blank = int(edit.indexOf(QLatin1Char(' ')));
        const int equals = int(edit.indexOf(QLatin1Char('='), blank));
        if (blank < 0 || equals < 0)
            return false;
        const QList<xml::Element> found = doc.selectNodes(edit.left(blank)).elements();
        if (found.isEmpty())
            return false;
        for (xml::Element e : found)
            e.setAttribute(edit.mid(blank + 1, equals - blank - 1), edit.mid(equals + 1));
    }
    return true;
}

} // namespace

class TestFullCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyFault_data();
    void everyFault();
    void messagesAndArguments();
    void normalisationsWritten();
    void firstFaultCheckUnchanged();
    void placesTheGridsNeverHold();

private:
    void load(xml::Document &doc, const QStringList &edits);
    CReferenceData m_Ref;
};

void TestFullCheck::initTestCase()
{
    const Outcome o = m_Ref.LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    InvalidateSubKeyIndex(&m_Ref);
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

void TestFullCheck::load(xml::Document &doc, const QStringList &edits)
{
    QVERIFY2(doc.load(testDataPath(QStringLiteral("plausibility.qd"))), qPrintable(doc.parseError()));
    QVERIFY(ApplyEdits(doc, edits));
}

// plausibility.qd passes: two samplings of one measuring point (08:00 on 01.03.2004 and 09:30
// on 02.03.2004, monitoring date 01.03.2004), values 0001/1031 and 0100 (F)/0001; 1031 has
// sub-keys. Each row spoils it in several ways at once.
void TestFullCheck::everyFault_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("passes") << QStringList{} << QStringList{};
    QTest::newRow("every header fault, no comparison with a missing monitoring date")
        << QStringList{"*/Kopf Ueberwachungsdatum=", "*/Kopf Empfaenger=", "*/Kopf Betreff= ",
                       "*/P[2] Probenahme_Datum=28.02.2004"}
        << QStringList{"1008 H:1007", "1003 H:1020", "1004 H:1016"};
    QTest::newRow("invalid monitoring date: one message, no comparison")
        << QStringList{"*/Kopf Ueberwachungsdatum=31.02.2004", "*/P[1] Probenahme_Datum=01.01.2004"}
        << QStringList{"1000 H:1007"};
    QTest::newRow("kind with a name: Kennzahl given and name missing")
        << QStringList{"*/Kopf Art_des_ueberwachten_Objekts=WVA", "*/Kopf Name_Betreiber_Traeger_Unternehmen="}
        << QStringList{"1005 H:1019", "1006 H:1018", "1002 H:1013"};
    QTest::newRow("missing Kennzahl is not also invalid")
        << QStringList{"*/Kopf Uebergeordnete_Objektkennzahl="} << QStringList{"1009 H:1019"};
    QTest::newRow("invalid sampling date: no comparison, no duplicate test")
        << QStringList{"*/P[2] Probenahme_Datum=31.02.2004", "*/P[2] Probenahme_Uhrzeit=08:00",
                       "*/P[2] Medium=GW"}
        << QStringList{"1101 S1:3", "1108 S1:6"};
    QTest::newRow("invalid measuring point: no duplicate test")
        << QStringList{"*/P Mess_und_Probenahmestelle=0999012300001", "*/P Probenahme_Datum=01.03.2004",
                       "*/P Probenahme_Uhrzeit=08:00"}
        << QStringList{"1100 S0:1", "1100 S1:1"};
    QTest::newRow("duplicate after normalisation, missing medium not also unknown")
        << QStringList{"*/P[2] Probenahme_Datum=1.3.2004", "*/P[2] Probenahme_Uhrzeit=8:0", "*/P[2] Medium= "}
        << QStringList{"1104 S1:6", "1106 S1:1"};
    QTest::newRow("before the monitoring date and invalid time, kind of sampling")
        << QStringList{"*/P[1] Probenahme_Datum=29.02.2004", "*/P[1] Probenahme_Uhrzeit=25:00",
                       "*/P[1] Probengewinnung=", "*/P[2] Probengewinnung=Q"}
        << QStringList{"1107 S0:3", "1102 S0:4", "1105 S0:7", "1109 S1:7"};
    QTest::newRow("values: each fault of each value")
        << QStringList{"*/P[1]/W[1] Messwert=1.5", "*/P[1]/W[2] Parameter=815", "*/P[1]/W[2] Probenvorbehandlung=X",
                       "*/P[2]/W[1] Sonderzeichen=B", "*/P[2]/W[2] Parameter=0100", "*/P[2]/W[2] Probenvorbehandlung=F"}
        << QStringList{"1204 V0.0:3", "1207 V0.1:1", "1208 V0.1:4", "1203 V1.0:3", "1201 V1.1:1"};
    QTest::newRow("unknown parameter listed, its value checked on")
        << QStringList{"*/P[1]/W[1] Parameter=0815", "*/P[1]/W[1] Messwert=1.5", "*/P[2]/W[2] Parameter=0816"}
        << QStringList{"1206 V0.0:1", "1204 V0.0:3", "1206 V1.1:1"};
    QTest::newRow("empty parameters: no further parameter tests, no duplicate")
        << QStringList{"*/P[2]/W Parameter=", "*/P[2]/W[1] Messwert=1-5"}
        << QStringList{"1200 V1.0:1", "1200 V1.1:1"};
    QTest::newRow("sub-key and missing value")
        << QStringList{"*/P[1]/W[2] Messwert=150", "*/P[2]/W[1] Messwert=", "*/P[2]/W[2] Sonderzeichen=B",
                       "*/P[2]/W[2] Messwert="}
        << QStringList{"1205 V0.1:3", "1202 V1.0:3"};
    QTest::newRow("header, a sampling without values, another sampling")
        << QStringList{"*/Kopf Betreff=", "-*/P[1]/W", "*/P[2] Medium=XX", "*/P[2]/W[1] Probenvorbehandlung=Z"}
        << QStringList{"1004 H:1016", "1209 S0:1", "1108 S1:6", "1208 V1.0:4"};
    // Parameter and pretreatment pairs are met per sampling; codes are looked up trimmed, pairs
    // compared as stored.
    QTest::newRow("a pair twice in one sampling, once in the next")
        << QStringList{"*/P[1]/W[2] Parameter=0001", "*/P[1]/W[2] Messwert=2"} << QStringList{"1201 V0.1:1"};
    QTest::newRow("codes with blanks: known, and no duplicate of the code without them")
        << QStringList{"*/P[1] Medium= AW ", "*/P[1] Probengewinnung=S ", "*/P[1]/W[2] Parameter= 0001",
                       "*/P[1]/W[2] Messwert=2", "*/P[2]/W[1] Probenvorbehandlung= F "}
        << QStringList{};
    QTest::newRow("codes missing from their lists")
        << QStringList{"*/P[1] Medium=GW", "*/P[1] Probengewinnung=X", "*/P[1]/W[1] Probenvorbehandlung=G",
                       "*/P[2]/W[1] Probenvorbehandlung= "}
        << QStringList{"1108 S0:6", "1109 S0:7", "1208 V0.0:4"};
    QTest::newRow("each value asks about its own parameter")
        << QStringList{"*/P[1]/W[1] Parameter=0815", "*/P[1]/W[1] Messwert=150", "*/P[2]/W[1] Parameter=1031",
                       "*/P[2]/W[1] Messwert=150", "*/P[2]/W[2] Parameter=0815", "*/P[2]/W[2] Messwert=0,5"}
        << QStringList{"1206 V0.0:1", "1205 V1.0:3", "1206 V1.1:1"};
    QTest::newRow("no sampling after a header fault")
        << QStringList{"*/Kopf Empfaenger=", "-*/P"}
        << QStringList{"1003 H:1020", "1110 -"};
}

void TestFullCheck::everyFault()
{
    QFETCH(QStringList, edits);
    QFETCH(QStringList, expected);

    xml::Document doc;
    load(doc, edits);
    const HeaderCheckInput input = HeaderCheckInputFromKopf(doc, m_Ref);
    const QList<CheckResult> faults = CheckPlausibilityAll(input, doc, m_Ref);
    QCOMPARE(ShortList(faults), expected);
    for (const CheckResult &r : faults) {
        QVERIFY(!r.passed());
        QVERIFY(!r.outcome.isError());
        QCOMPARE(r.isUnknownParameter(), r.outcome.nMessage == 1206);
    }

    // The first entry is what the check of "Prüfen" finds first, on a fresh copy: the same
    // message with the same arguments and place, or the question about the same parameter.
    xml::Document fresh;
    load(fresh, edits);
    QList<CheckPlace> asked;
    QStringList askedParameters;
    const AcceptUnknownParameter answerNo = [&](const QString &parameter, const CheckPlace &place) {
        askedParameters << parameter;
        asked << place;
        return false;
    };
    const CheckResult first = CheckPlausibility(HeaderCheckInputFromKopf(fresh, m_Ref), fresh, m_Ref, answerNo);
    if (faults.isEmpty()) {
        QVERIFY(first.passed());
        return;
    }
    QCOMPARE(first.place, faults.first().place);
    if (faults.first().isUnknownParameter()) {
        QCOMPARE(first.outcome.hasText(), false);
        QCOMPARE(askedParameters, faults.first().outcome.args);
        QCOMPARE(asked, QList<CheckPlace>{faults.first().place});
    } else {
        QVERIFY(asked.isEmpty());
        QCOMPARE(first.outcome.nMessage, faults.first().outcome.nMessage);
        QCOMPARE(first.outcome.text(), faults.first().outcome.text());
    }
}

void TestFullCheck::messagesAndArguments()
{
    // The entries carry the filled texts the first-fault check would show for each fault.
    xml::Document doc;
    load(doc, {"*/Kopf Uebergeordnete_Objektkennzahl=0999012300001", "*/P[1] Probenahme_Datum=29.2.2004",
               "*/P[2] Probenahme_Uhrzeit=", "*/P[2]/W[2] Parameter=0815"});
    const QList<CheckResult> faults = CheckPlausibilityAll(HeaderCheckInputFromKopf(doc, m_Ref), doc, m_Ref);
    QStringList texts;
    for (const CheckResult &r : faults)
        texts << r.outcome.text();
    QCOMPARE(texts, (QStringList{
                        QStringLiteral("Die Kennzahl des übergeordneten Objekts <0999012300001> ist ungültig."
                                       "\n\n=> Die Objektart ist ungültig."),
                        QStringLiteral("Das Datum der Probenahme <29.02.2004> darf nicht vor dem "
                                       "Überwachungsdatum <01.03.2004> sein."),
                        QStringLiteral("Die Uhrzeit der Probenahme <> ist ungültig."),
                        QStringLiteral("Der Parameter <0815> ist unbekannt.\nMöchten dieser Parameter trotzdem "
                                       "akzeptieren?")}));
}

void TestFullCheck::normalisationsWritten()
{
    // As the samplings check does, the full check stores valid dates and times in their
    // normalised form, also in samplings after a fault; invalid texts stay as they are.
    xml::Document doc;
    load(doc, {"*/P[1] Medium=", "*/P[1] Probenahme_Uhrzeit=8:5", "*/P[2] Probenahme_Datum=2.3.2004",
               "*/P[2] Probenahme_Uhrzeit=9:61"});
    const QList<CheckResult> faults = CheckPlausibilityAll(HeaderCheckInputFromKopf(doc, m_Ref), doc, m_Ref);
    QCOMPARE(ShortList(faults), (QStringList{"1104 S0:6", "1102 S1:4"}));
    const QList<xml::Element> p = doc.selectNodes(QStringLiteral("*/P")).elements();
    QCOMPARE(p.at(0).getAttribute(QStringLiteral("Probenahme_Uhrzeit")), QStringLiteral("08:05"));
    QCOMPARE(p.at(1).getAttribute(QStringLiteral("Probenahme_Datum")), QStringLiteral("02.03.2004"));
    QCOMPARE(p.at(1).getAttribute(QStringLiteral("Probenahme_Uhrzeit")), QStringLiteral("9:61"));
}

void TestFullCheck::firstFaultCheckUnchanged()
{
    // Running the full check in between leaves the first-fault check as it was: it stops at
    // the first fault, and Yes to the question lets it go on to the next.
    xml::Document doc;
    load(doc, {"*/P[1]/W[1] Parameter=0815", "*/P[2]/W[1] Messwert=2x", "*/P[2]/W[2] Messwert=3x"});
    const HeaderCheckInput input = HeaderCheckInputFromKopf(doc, m_Ref);
    QCOMPARE(ShortList(CheckPlausibilityAll(input, doc, m_Ref)),
             (QStringList{"1206 V0.0:1", "1204 V1.0:3", "1204 V1.1:3"}));
    int nAsked = 0;
    const CheckResult r = CheckPlausibility(input, doc, m_Ref, [&](const QString &, const CheckPlace &) {
        ++nAsked;
        return true;
    });
    QCOMPARE(nAsked, 1);
    QCOMPARE(r.outcome.nMessage, 1204);
    QCOMPARE(r.place, CheckPlace::value(1, 0, 3));
}

void TestFullCheck::placesTheGridsNeverHold()
{
    // A value outside every sampling belongs to none, one below another element to its
    // sampling, the values of a nested sampling to it and to the one around it; samplings are
    // numbered in document order wherever they stand.
    xml::Document doc;
    QVERIFY(doc.load(testDataPath(QStringLiteral("plausibility_nested.qd"))));
    const QList<CheckResult> faults = CheckPlausibilityAll(HeaderCheckInputFromKopf(doc, m_Ref), doc, m_Ref);
    QCOMPARE(ShortList(faults),
             (QStringList{"1203 V0.1:3", "1204 V0.2:3", "1200 V0.3:1", "1202 V0.3:3", "1208 V0.3:4", "1201 V0.4:1",
                          "1201 V0.5:1", "1106 S1:1", "1204 V1.0:3", "1200 V1.1:1", "1202 V1.1:3", "1208 V1.1:4",
                          "1209 S2:1", "1104 S3:6", "1105 S3:7", "1206 V3.0:1", "1205 V3.1:3", "1206 V3.2:1",
                          "1201 V3.2:1"}));
    const xml::Element outer = doc.selectSingleNode(QStringLiteral("*/P[1]"));
    QCOMPARE(outer.getAttribute(QStringLiteral("Probenahme_Datum")), QStringLiteral("01.03.2004"));
    QCOMPARE(outer.getAttribute(QStringLiteral("Probenahme_Uhrzeit")), QStringLiteral("08:00"));

    xml::Document fresh;
    QVERIFY(fresh.load(testDataPath(QStringLiteral("plausibility_nested.qd"))));
    const CheckResult first = CheckPlausibility(HeaderCheckInputFromKopf(fresh, m_Ref), fresh, m_Ref, {});
    QCOMPARE(first.place, faults.first().place);
    QCOMPARE(first.outcome.text(), faults.first().outcome.text());
}

QTEST_GUILESS_MAIN(TestFullCheck)
#include "tst_fullcheck.moc"
