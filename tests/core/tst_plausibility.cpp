// The plausibility check: the header stage over the texts of the header controls, the
// samplings stage over a data set, the place of each fault, the question about unknown
// parameters and the normalisations that the check writes into the document.
#include "TestSupport.h"

#include "document/Messages.h"
#include "document/PlausibilityCheck.h"
#include "document/ReferenceData.h"
#include "document/SubKeyCatalogue.h"

#include <QRegularExpression>
#include <QtTest>

// Lets CheckPlace travel through the test tables as a QVariant, which addColumn<CheckPlace> and
// QFETCH need. It has to stand before their first use.
Q_DECLARE_METATYPE(CheckPlace)

char *toString(const CheckPlace &p)
{
    // QCOMPARE finds this overload by argument-dependent lookup when it prints two places that
    // differ, and frees the result with delete[]. That is why the text is copied with qstrdup: the
    // QByteArray from toUtf8() dies at the end of the statement. Rows print zero-based, as the
    // tables below write them.
    return qstrdup(QStringLiteral("{kind %1, control %2, sampling %3/%4, value %5/%6}")
                       .arg(int(p.kind))
                       .arg(p.nControl)
                       .arg(p.nSamplingRow)
                       .arg(p.nSamplingColumn)
                       .arg(p.nValueRow)
                       .arg(p.nValueColumn)
                       .toUtf8()
                       .constData());
}

namespace {

// Shared by the header and the samplings stage. The tables lean on its exact value: a sampling on
// 29.02.2004 lies one day before it and fails, one on 01.03.2004 passes.
const QString kMonitoringDate = QStringLiteral("01.03.2004");

// Looks at direct children only and hands back a list of its own, so the callers can remove the
// elements from the parent while they walk the result.
QList<xml::Element> childrenNamed(const xml::Element &parent, const QString &name)
{
    QList<xml::Element> out;
    for (const xml::Element &e : parent.childElements())
        if (e.tagName() == name)
            out.append(e);
    return out;
}

// Counts from zero in document order. QList::value gives a default-constructed, null element when
// n is out of range, and applyEdits relies on that to reject a wrong index.
xml::Element sampling(const xml::Document &doc, int n)
{
    return childrenNamed(doc.documentElement(), QStringLiteral("P")).value(n);
}

// Applies edits to the data set: "P1 Attr=value" sets an attribute of sampling 1,
// "P1W0 Attr=value" one of its value 0, "P1 -W" removes the values of sampling 1,
// "-P" removes every sampling.
bool applyEdits(xml::Document &doc, const QStringList &edits)
{
    // Groups: 1 sampling, 2 value, 3 the "-W" form, 4 attribute, 5 text. "P1W0 Messwert=1,5" gives
    // "1", "0", "", "Messwert" and "1,5". The text is everything after the first '=', blanks
    // included and possibly empty, so rows can store untrimmed or empty attributes.
    static const QRegularExpression re(QStringLiteral("^P(\\d+)(?:W(\\d+))? (?:(-W)|(\\w+)=(.*))$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    xml::Element root = doc.documentElement();
    for (const QString &edit : edits) {
        // Handled ahead of the pattern, which demands a leading "P" and would reject this form.
        if (edit == QLatin1String("-P")) {
            for (const xml::Element &p : childrenNamed(root, QStringLiteral("P")))
                root.removeChild(p);
            continue;
        }
        const QRegularExpressionMatch m = re.match(edit);
        if (!m.hasMatch())
            return false;
        // Looked up anew for each edit, because an earlier "-P" may have emptied the data set. An
        // index that does not exist ends the edits with false; the edits before it stay applied.
        xml::Element p = sampling(doc, m.captured(1).toInt());
        if (p.isNull())
            return false;
        if (!m.captured(3).isEmpty()) {
            for (const xml::Element &w : childrenNamed(p, QStringLiteral("W")))
                p.removeChild(w);
            continue;
        }
        xml::Element target = p;
        // Group 2 is empty when the edit names no value, and the sampling itself is then the
        // target. For "P1W0" it holds "0", which is not empty, so value 0 is reached.
        if (!m.captured(2).isEmpty())
            target = childrenNamed(p, QStringLiteral("W")).value(m.captured(2).toInt());
        if (target.isNull())
            return false;
        target.setAttribute(m.captured(4), m.captured(5));
    }
    // The callers wrap the result in QVERIFY. A mistyped row thus fails at once instead of running
    // the check on an unedited data set.
    return true;
}

// A header that passes as it stands, so the fault in a table row comes from the edits of that row.
// sName is left unset, since a kind identified by a Kennzahl does not need it.
HeaderCheckInput baseHeader()
{
    HeaderCheckInput in;
    in.sUeberwachungsdatum = kMonitoringDate;
    in.sLabor = QStringLiteral("Hydrolab Wasseranalytik GmbH");
    in.nArtIndex = 3; // Sonstiges: identified by a Kennzahl
    // Three groups of four, four and five digits. The H7 rows below break one group at a time: the
    // kind of object, the TK25 number and the running number.
    in.sKennzahl = QStringLiteral("6150/0123/00001");
    in.sBetreiber = QStringLiteral("Deponie Nord GmbH");
    in.sEmpfaenger = QStringLiteral("Bezirkshauptmannschaft");
    in.sBetreff = QStringLiteral("Jahresuntersuchung");
    return in;
}

// Header edits "field=value"; "art=N" selects index N of "Art".
bool applyHeaderEdits(HeaderCheckInput &in, const QStringList &edits)
{
    for (const QString &edit : edits) {
        // Splits at the first '='. "betreff=" gives an empty value, which is how the rows clear a
        // field, and an entry without '=' is rejected as a typing error in the table.
        const int eq = int(edit.indexOf(QLatin1Char('=')));
        if (eq < 0)
            return false;
        const QString field = edit.left(eq);
        const QString value = edit.mid(eq + 1);
        if (field == QLatin1String("date"))
            in.sUeberwachungsdatum = value;
        else if (field == QLatin1String("labor"))
            in.sLabor = value;
        else if (field == QLatin1String("art"))
            in.nArtIndex = value.toInt();
        else if (field == QLatin1String("name"))
            in.sName = value;
        else if (field == QLatin1String("kennzahl"))
            in.sKennzahl = value;
        else if (field == QLatin1String("betreiber"))
            in.sBetreiber = value;
        else if (field == QLatin1String("empfaenger"))
            in.sEmpfaenger = value;
        else if (field == QLatin1String("betreff"))
            in.sBetreff = value;
        else
            return false;
    }
    return true;
}

// Builds the expected suffix from the same message table the check uses, so the rows need to name
// just a number. The literal wording is pinned down in messageTexts. Reason 0 gives a null string,
// which QCOMPARE treats as equal to an empty one.
QString reasonSuffix(int reason)
{
    return reason ? QStringLiteral("\n\n=> ") + LoadString(reason) : QString();
}

// Removes every list of that name from the reference document.
void removeLists(CReferenceData &ref, const QString &name)
{
    xml::Element root = ref.root();
    for (const xml::Element &list : childrenNamed(root, name))
        root.removeChild(list);
    // Both indexes have to go after the removal: the one inside the reference data and the
    // separate one for sub-keys. A lookup could otherwise still answer from entries that are no
    // longer in the document.
    ref.invalidateIndexes();
    InvalidateSubKeyIndex(&ref);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls each "_data" slot to
// fill the table for the test of the same name. The tests share the reference data in m_Ref, while
// each loads its own data set, because the check writes into the document. A test that takes
// something out of the reference data works on its own CReferenceData, so the order of the tests
// does not matter.
class TestPlausibility : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this one before the other slots and runs none of them if it fails.
    void initTestCase();

    void checkHeader_data();
    void checkHeader();
    void headerWithoutObjArtList();
    void messageTexts();

    void checkSamplings_data();
    void checkSamplings();
    void normalisationWrittenBack_data();
    void normalisationWrittenBack();
    void unknownParameter_data();
    void unknownParameter();
    void unknownParameterQuestion_data();
    void unknownParameterQuestion();
    void unknownParameterPlace_data();
    void unknownParameterPlace();
    void missingReferenceLists_data();
    void missingReferenceLists();
    void emptyPretreatmentNeedsEmptyCode();

    void bothStages();
    void headerInputFromKopf_data();
    void headerInputFromKopf();
    void placeDescriptions_data();
    void placeDescriptions();

private:
    // The two loaders return void because QVERIFY2 leaves the function with a plain return; they
    // fill an object the caller owns instead of returning one.
    void loadBase(xml::Document &doc);
    void loadReference(CReferenceData &ref);

    // Loaded once in initTestCase and from then on used for lookups only. A test that needs a list
    // or an entry missing has to load a reference of its own.
    CReferenceData m_Ref;
};

void TestPlausibility::loadReference(CReferenceData &ref)
{
    const Outcome o = ref.LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    // The tests that load their own reference keep it on the stack, where one test can easily get
    // the address another has just given up.
    InvalidateSubKeyIndex(&ref); // an earlier object may have lived at the same address
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

// The rows build on this data set: two samplings at one measuring point, sampling 0 taken on
// 01.03.2004 at 08:00 with medium AW and kind S. Value 0 of sampling 0 has an empty pretreatment,
// value 1 a parameter with sub-keys, and value 0 of sampling 1 is parameter 0100 with pretreatment
// F. Changing the data file can therefore shift the result of many rows.
void TestPlausibility::loadBase(xml::Document &doc)
{
    QVERIFY2(doc.load(testDataPath(QStringLiteral("plausibility.qd"))), qPrintable(doc.parseError()));
}

void TestPlausibility::initTestCase()
{
    loadReference(m_Ref);
}

// ---- header ------------------------------------------------------------------------------

void TestPlausibility::checkHeader_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<int>("message"); // 0: passes
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("reason"); // message whose text follows "\n\n=> ", 0 for none
    // Number of the header control the fault points to. The 0 of passing rows is a filler;
    // checkHeader then expects a default CheckPlace.
    QTest::addColumn<int>("control");

    // A typed constant, since operator<< of a test row cannot deduce a type from a bare {}.
    const QStringList none;
    // Shows that the base header is valid, which the failing rows below presuppose.
    QTest::newRow("complete header passes") << none << 0 << none << 0 << 0;
    QTest::newRow("trailing blanks are removed") << QStringList{"kennzahl=6150/0123/00001  ", "betreff=Bericht \t"}
                                                 << 0 << none << 0 << 0;

    // A missing date and an unreadable one are different faults. Blanks alone count as missing, so
    // they give 1008 and not 1000.
    QTest::newRow("H1 date empty") << QStringList{"date="} << 1008 << none << 0 << 1007;
    QTest::newRow("H1 date only blanks") << QStringList{"date=   "} << 1008 << none << 0 << 1007;
    // April has 30 days, so the date is refused by the calendar and not for its form.
    QTest::newRow("H2 date invalid") << QStringList{"date=31.04.2004"} << 1000 << QStringList{"31.04.2004"} << 0 << 1007;
    // The message argument comes back without the trailing blank, so the check quotes the text
    // after trimming it.
    QTest::newRow("H2 text right-trimmed") << QStringList{"date=30.2.2004 "} << 1000 << QStringList{"30.2.2004"} << 0 << 1007;
    QTest::newRow("H2 short valid date passes") << QStringList{"date=1.3.2004"} << 0 << none << 0 << 0;

    QTest::newRow("H3 laboratory empty") << QStringList{"labor="} << 1007 << none << 0 << 1008;
    QTest::newRow("H3 laboratory with empty text") << QStringList{"labor= "} << 1007 << none << 0 << 1008;

    // The base header still has its Kennzahl, which a Messnetz must not have. That is tested
    // before the missing name, so the next rows clear the Kennzahl to get as far as 1006.
    QTest::newRow("H4 Messnetz with Kennzahl") << QStringList{"art=1"} << 1005 << none << 0 << 1019;
    QTest::newRow("H5 Messnetz without name") << QStringList{"art=1", "kennzahl="} << 1006 << none << 0 << 1018;
    QTest::newRow("H5 WVA name only blanks") << QStringList{"art=2", "kennzahl=", "name=  "} << 1006 << none << 0 << 1018;
    QTest::newRow("WVA with name passes") << QStringList{"art=2", "kennzahl=", "name=Wasserwerk"} << 0 << none << 0 << 0;

    // Indexes 1 and 2 are the kinds with a name. The others tried here, 0, 3, -1 for no selection
    // and 4 beyond the list, all demand a Kennzahl.
    QTest::newRow("H6 Abfallentsorgungsanlage without Kennzahl") << QStringList{"art=0", "kennzahl="} << 1009 << none << 0 << 1019;
    QTest::newRow("H6 Sonstiges without Kennzahl") << QStringList{"art=3", "kennzahl="} << 1009 << none << 0 << 1019;
    QTest::newRow("H6 no selection") << QStringList{"art=-1", "kennzahl="} << 1009 << none << 0 << 1019;
    QTest::newRow("H6 index beyond the list") << QStringList{"art=4", "kennzahl=  "} << 1009 << none << 0 << 1019;
    QTest::newRow("Kennzahl kind ignores the name") << QStringList{"art=0", "name=Deponie"} << 0 << none << 0 << 0;

    // The first group, 0999, is below 1000. Message 1001 names the Kennzahl and the reason, 1010
    // here, tells which group is at fault.
    QTest::newRow("H7 object kind below 1000") << QStringList{"kennzahl=0999/0123/00001"} << 1001
                                               << QStringList{"0999/0123/00001"} << 1010 << 1019;
    QTest::newRow("H7 TK25 number out of range") << QStringList{"art=0", "kennzahl=6150/0050/00001"} << 1001
                                                 << QStringList{"6150/0050/00001"} << 1011 << 1019;
    // Thirteen digits without slashes are read as 6150, 0123 and 00000, so it is the running
    // number that fails, with reason 1012. The trailing blank is gone from the argument.
    QTest::newRow("H7 running number zero") << QStringList{"kennzahl=6150012300000 "} << 1001
                                            << QStringList{"6150012300000"} << 1012 << 1019;
    // One digit short of thirteen, so the text cannot be split into its groups and reason 1013 is
    // given. The missing selection does not spare the Kennzahl this check.
    QTest::newRow("H7 twelve digits") << QStringList{"art=-1", "kennzahl=615001230000"} << 1001
                                      << QStringList{"615001230000"} << 1013 << 1019;

    QTest::newRow("H8 operator empty") << QStringList{"betreiber="} << 1002 << none << 0 << 1013;
    QTest::newRow("H9 recipient blank") << QStringList{"empfaenger= "} << 1003 << none << 0 << 1020;
    QTest::newRow("H10 subject empty") << QStringList{"betreff="} << 1004 << none << 0 << 1016;

    // Three faults at once: just the one that comes first in the order of the checks is reported.
    QTest::newRow("first fault wins") << QStringList{"labor=", "kennzahl=", "betreff="} << 1007 << none << 0 << 1008;
    // Pins the order of the steps: the kind of object is judged before the operator, although both
    // are wrong here.
    QTest::newRow("kind checks before operator") << QStringList{"art=1", "betreiber="} << 1005 << none << 0 << 1019;
}

void TestPlausibility::checkHeader()
{
    QFETCH(QStringList, edits);
    QFETCH(int, message);
    QFETCH(QStringList, args);
    QFETCH(int, reason);
    QFETCH(int, control);

    HeaderCheckInput in = baseHeader();
    QVERIFY(applyHeaderEdits(in, edits));
    const CheckResult r = CheckHeader(in, m_Ref);

    // Message 0 in the table stands for a pass, so result and number have to agree on every row.
    QCOMPARE(r.passed(), message == 0);
    QCOMPARE(r.outcome.nMessage, message);
    QCOMPARE(r.outcome.args, args);
    QCOMPARE(r.outcome.sSuffix, reasonSuffix(reason));
    // A fault in what the user entered carries a message but does not count as an error.
    QVERIFY(!r.outcome.isError());
    QCOMPARE(r.place, message ? CheckPlace::header(control) : CheckPlace());
}

void TestPlausibility::headerWithoutObjArtList()
{
    // Without the ObjArt list the kind of object is not checked at all.
    CReferenceData ref;
    // A private copy, because the ObjArt list is about to be removed.
    loadReference(ref);
    HeaderCheckInput in = baseHeader();
    in.nArtIndex = 1;
    in.sKennzahl = QStringLiteral("kein Kennzeichen");
    // The counter-check: with the list present the same input fails, so the passes below are owed
    // to its removal.
    QCOMPARE(CheckHeader(in, ref).outcome.nMessage, 1005);

    removeLists(ref, QStringLiteral("ObjArt"));
    QVERIFY(ref.ReferenceList(QStringLiteral("ObjArt")).isNull());
    // The name kind with a malformed Kennzahl passes now, and so does the cleared one after it.
    // Neither the choice of kind nor the form of the number is looked at.
    QVERIFY(CheckHeader(in, ref).passed());
    in.sKennzahl.clear();
    QVERIFY(CheckHeader(in, ref).passed());
    // Dropping the ObjArt list skips the steps for the kind of object and no more; the subject
    // behind them is still required.
    in.sBetreff.clear();
    QCOMPARE(CheckHeader(in, ref).outcome.nMessage, 1004);
}

void TestPlausibility::messageTexts()
{
    // The full texts the user sees, including the reason after a blank line.
    HeaderCheckInput in = baseHeader();
    // 0999 as kind of object gives both parts of the text: the message with the Kennzahl in angle
    // brackets and the reason behind "=>".
    in.sKennzahl = QStringLiteral("0999/0123/00001");
    QCOMPARE(CheckHeader(in, m_Ref).outcome.text(),
             QStringLiteral("Die Kennzahl des übergeordneten Objekts <0999/0123/00001> ist ungültig."
                            "\n\n=> Die Objektart ist ungültig."));

    xml::Document doc;
    loadBase(doc);
    // 2004 is a leap year, so the 29th of February is a valid date and the fault is its place
    // before the monitoring date. The text shows it as 29.02.2004, already normalised.
    QVERIFY(applyEdits(doc, {QStringLiteral("P1 Probenahme_Datum=29.2.2004")}));
    QCOMPARE(CheckSamplings(doc, kMonitoringDate, m_Ref, {}).outcome.text(),
             QStringLiteral("Das Datum der Probenahme <29.02.2004> darf nicht vor dem "
                            "Überwachungsdatum <01.03.2004> sein."));

    // The same document is used again, so the date has to be put right first. It is checked before
    // the time and would hide the empty time behind the earlier message.
    QVERIFY(applyEdits(doc, {QStringLiteral("P1 Probenahme_Datum=02.03.2004"),
                             QStringLiteral("P1 Probenahme_Uhrzeit=")}));
    QCOMPARE(CheckSamplings(doc, kMonitoringDate, m_Ref, {}).outcome.text(),
             QStringLiteral("Die Uhrzeit der Probenahme <> ist ungültig."));
}

// ---- samplings -----------------------------------------------------------------------------

void TestPlausibility::checkSamplings_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<int>("message"); // 0: passes
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("reason");
    QTest::addColumn<CheckPlace>("place");

    const QStringList none;
    // The default place, expected on a pass and also for the one fault that belongs to no row, S0.
    const CheckPlace nowhere;
    // Row numbers count from zero. The columns used are 1 measuring point, 3 date, 4 time, 6
    // medium and 7 kind of sampling.
    auto S = [](int n, int col) { return CheckPlace::sampling(n, col); };
    // Sampling n, value i, both from zero. The columns used are 1 parameter, 3 measured value and
    // 4 pretreatment; faults of the sign are reported in column 3 too.
    auto V = [](int n, int i, int col) { return CheckPlace::value(n, i, col); };

    QTest::newRow("data set passes") << none << 0 << none << 0 << nowhere;

    // With no sampling left there is no row to point to, so a failing result comes with an empty
    // place.
    QTest::newRow("S0 no sampling") << QStringList{"-P"} << 1110 << none << 0 << nowhere;

    QTest::newRow("S1 object kind below 1000") << QStringList{"P1 Mess_und_Probenahmestelle=0999012300001"}
                                               << 1100 << QStringList{"0999012300001"} << 1010 << S(1, 1);
    // Unlike the Kennzahl of the header, the measuring point is not trimmed. The one blank after
    // thirteen digits makes it invalid, and the argument keeps that blank.
    QTest::newRow("S1 stored text not trimmed") << QStringList{"P0 Mess_und_Probenahmestelle=6150012300001 "}
                                                << 1100 << QStringList{"6150012300001 "} << 1013 << S(0, 1);
    QTest::newRow("S1 empty") << QStringList{"P1 Mess_und_Probenahmestelle="} << 1100 << QStringList{""} << 1013
                              << S(1, 1);
    QTest::newRow("S1 slashes pass") << QStringList{"P1 Mess_und_Probenahmestelle=6150/0123/00001"} << 0 << none
                                     << 0 << nowhere;

    QTest::newRow("S2 date empty") << QStringList{"P1 Probenahme_Datum="} << 1101 << QStringList{""} << 0 << S(1, 3);
    QTest::newRow("S2 date invalid") << QStringList{"P1 Probenahme_Datum=30.02.2004"} << 1101
                                     << QStringList{"30.02.2004"} << 0 << S(1, 3);
    // One day before the monitoring date. The date itself is valid, so this is 1107 and not 1101.
    QTest::newRow("S2a before the monitoring") << QStringList{"P1 Probenahme_Datum=29.02.2004"} << 1107
                                               << QStringList{"29.02.2004", "01.03.2004"} << 0 << S(1, 3);
    // Stored as 1.2.2004 but quoted as 01.02.2004: the date is normalised before it is compared
    // and reported.
    QTest::newRow("S2a names the normalised date") << QStringList{"P0 Probenahme_Datum=1.2.2004"} << 1107
                                                   << QStringList{"01.02.2004", "01.03.2004"} << 0 << S(0, 3);
    // The monitoring date itself is allowed. The time is moved to 10:00 so that this sampling
    // cannot collide with sampling 0, which was taken at 08:00 that day and would bring up 1106.
    QTest::newRow("S2a on the monitoring date") << QStringList{"P1 Probenahme_Datum=01.03.2004",
                                                               "P1 Probenahme_Uhrzeit=10:00"}
                                                << 0 << none << 0 << nowhere;

    QTest::newRow("S3 time empty") << QStringList{"P1 Probenahme_Uhrzeit="} << 1102 << QStringList{""} << 0 << S(1, 4);
    QTest::newRow("S3 time only blanks") << QStringList{"P1 Probenahme_Uhrzeit=   "} << 1102 << QStringList{""} << 0
                                         << S(1, 4);
    // Blanks are removed on both sides before the time is judged, so the argument is 24:00 without
    // them. An hour of 24 is out of range.
    QTest::newRow("S3 time invalid, trimmed") << QStringList{"P1 Probenahme_Uhrzeit= 24:00 "} << 1102
                                              << QStringList{"24:00"} << 0 << S(1, 4);

    QTest::newRow("S4 medium empty") << QStringList{"P1 Medium= "} << 1104 << none << 0 << S(1, 6);
    // A code that the internal list knows is not enough here; the check goes by the reference list
    // of media.
    QTest::newRow("S4a medium of the internal list only") << QStringList{"P1 Medium=GW"} << 1108
                                                          << QStringList{"GW"} << 0 << S(1, 6);
    // Codes are compared with their exact case: QW passes, qw does not.
    QTest::newRow("S4a medium in other case") << QStringList{"P1 Medium=qw"} << 1108 << QStringList{"qw"} << 0
                                              << S(1, 6);
    QTest::newRow("S4a code with its text") << QStringList{"P0 Medium= AW: Abwasser "} << 1108
                                            << QStringList{"AW: Abwasser"} << 0 << S(0, 6);
    QTest::newRow("S4a medium trimmed passes") << QStringList{"P1 Medium= QW "} << 0 << none << 0 << nowhere;

    QTest::newRow("S5 kind of sampling empty") << QStringList{"P1 Probengewinnung="} << 1105 << none << 0 << S(1, 7);
    QTest::newRow("S5a kind of sampling unknown") << QStringList{"P1 Probengewinnung=X"} << 1109 << QStringList{"X"}
                                                  << 0 << S(1, 7);
    // The text would alter a path expression if it were pasted into one. It has to be looked up as
    // plain data, be unknown and come back unchanged in the message.
    QTest::newRow("S5a quotes and brackets stay data") << QStringList{"P1 Probengewinnung=S'][@Code]"} << 1109
                                                       << QStringList{"S'][@Code]"} << 0 << S(1, 7);

    // Sampling 1 gets the date and time of sampling 0 at the same measuring point. The fault is
    // placed on the later of the two, in the column of the measuring point.
    QTest::newRow("S6 same sampling twice") << QStringList{"P1 Probenahme_Datum=01.03.2004",
                                                           "P1 Probenahme_Uhrzeit=08:00"}
                                            << 1106 << none << 0 << S(1, 1);
    // 1.3.2004 and 8:0 become 01.03.2004 and 08:00 before the comparison, so a different way of
    // writing does not hide the repeated sampling.
    QTest::newRow("S6 same after normalisation") << QStringList{"P1 Probenahme_Datum=1.3.2004",
                                                                "P1 Probenahme_Uhrzeit=8:0"}
                                                 << 1106 << none << 0 << S(1, 1);
    // Date and time are normalised, the measuring point is not: with slashes it differs as text
    // from the same number without them, and the two samplings count as different.
    QTest::newRow("S6 measuring point written otherwise") << QStringList{"P1 Mess_und_Probenahmestelle=6150/0123/00001",
                                                                         "P1 Probenahme_Datum=01.03.2004",
                                                                         "P1 Probenahme_Uhrzeit=08:00"}
                                                          << 0 << none << 0 << nowhere;

    // There is no value to point to, so the place is the sampling itself.
    QTest::newRow("S7 sampling without values") << QStringList{"P1 -W"} << 1209 << none << 0 << S(1, 1);

    QTest::newRow("V1 parameter empty") << QStringList{"P1W1 Parameter="} << 1200 << none << 0 << V(1, 1, 1);
    QTest::newRow("V1 parameter blanks") << QStringList{"P0W0 Parameter=  "} << 1200 << none << 0 << V(0, 0, 1);
    // A parameter needs exactly four characters after trimming. 815 has three, and 01031 in the
    // next row has five once its blanks are gone.
    QTest::newRow("V2 three characters") << QStringList{"P1W1 Parameter=815"} << 1207 << QStringList{"815"} << 0
                                         << V(1, 1, 1);
    QTest::newRow("V2 five characters, trimmed") << QStringList{"P0W1 Parameter= 01031 "} << 1207
                                                 << QStringList{"01031"} << 0 << V(0, 1, 1);

    // Sign B and a measured value exclude each other. The row sets the sign only and leaves the
    // stored value, which is what makes it fail; the next row empties the value and passes.
    QTest::newRow("V4 value with sign B") << QStringList{"P1W0 Sonderzeichen=B"} << 1203 << none << 0 << V(1, 0, 3);
    QTest::newRow("V4 sign B without value") << QStringList{"P1W0 Sonderzeichen=B", "P1W0 Messwert="} << 0 << none
                                             << 0 << nowhere;
    // Sign and value lose their trailing blanks before the rule is applied, so "B " counts as B
    // and two blanks count as no value.
    QTest::newRow("V4 right-trimmed sign and value") << QStringList{"P1W0 Sonderzeichen=B ", "P1W0 Messwert=  "}
                                                     << 0 << none << 0 << nowhere;

    // The comma is the decimal sign, so 1.5 is not a number here while 1,5 is.
    QTest::newRow("V5 decimal point") << QStringList{"P1W0 Messwert=1.5"} << 1204 << QStringList{"1.5"} << 0
                                      << V(1, 0, 3);
    QTest::newRow("V5 decimal comma passes") << QStringList{"P1W0 Messwert=1,5"} << 0 << none << 0 << nowhere;
    // Just the right side is trimmed: " 1,5 " becomes " 1,5", and the blank in front still makes
    // it invalid. The argument shows exactly that text.
    QTest::newRow("V5 leading blank") << QStringList{"P1W0 Messwert= 1,5 "} << 1204 << QStringList{" 1,5"} << 0
                                      << V(1, 0, 3);
    // Digits alone, yet refused for their length.
    QTest::newRow("V5 eleven characters") << QStringList{"P0W0 Messwert=12345678901"} << 1204
                                          << QStringList{"12345678901"} << 0 << V(0, 0, 3);

    // The parameter of this value has sub-keys, so the value must be one of them: 100 passes
    // further down, whereas 150, 800 and 10 do not.
    QTest::newRow("V6 built-in rule") << QStringList{"P0W1 Messwert=150"} << 1205 << QStringList{"150"} << 0
                                      << V(0, 1, 3);
    QTest::newRow("V6 no option") << QStringList{"P0W1 Messwert=800"} << 1205 << QStringList{"800"} << 0 << V(0, 1, 3);
    QTest::newRow("V6 too short") << QStringList{"P0W1 Messwert=10"} << 1205 << QStringList{"10"} << 0 << V(0, 1, 3);
    // The same 1,5 passes for the parameter of sampling 1. Where sub-keys exist, they replace the
    // check for a number.
    QTest::newRow("V6 a number is no sub-key") << QStringList{"P0W1 Messwert=1,5"} << 1205 << QStringList{"1,5"}
                                               << 0 << V(0, 1, 3);
    QTest::newRow("V6 labels only") << QStringList{"P0W1 Parameter=1060", "P0W1 Messwert=1"} << 1205
                                    << QStringList{"1"} << 0 << V(0, 1, 3);
    QTest::newRow("V6 valid sub-key") << QStringList{"P0W1 Messwert=100  "} << 0 << none << 0 << nowhere;

    QTest::newRow("V7 value missing") << QStringList{"P1W0 Messwert="} << 1202 << none << 0 << V(1, 0, 3);
    // The sign is compared with its case. A small b does not excuse the empty value, so it is
    // still reported as missing.
    QTest::newRow("V7 sign b is not B") << QStringList{"P1W0 Messwert=", "P1W0 Sonderzeichen=b"} << 1202 << none
                                        << 0 << V(1, 0, 3);

    // Value 1 becomes a second 0100 with pretreatment F beside value 0. The pair counts, not the
    // parameter alone, as the row with K shows, and the later value gets the blame.
    QTest::newRow("V8 same parameter and pretreatment") << QStringList{"P1W1 Parameter=0100",
                                                                       "P1W1 Probenvorbehandlung=F"}
                                                        << 1201 << none << 0 << V(1, 1, 1);
    QTest::newRow("V8 other pretreatment") << QStringList{"P1W1 Parameter=0100", "P1W1 Probenvorbehandlung=K"}
                                           << 0 << none << 0 << nowhere;
    // Pairs are compared within one sampling. Sampling 1 also has 0100 with F, which does not
    // matter here.
    QTest::newRow("V8 same pair in another sampling") << QStringList{"P0W1 Parameter=0100", "P0W1 Messwert=3",
                                                                     "P0W1 Probenvorbehandlung=F"}
                                                      << 0 << none << 0 << nowhere;
    // The comparison uses the stored texts, so "0100 " differs from "0100", although the lookup of
    // the parameter trims it and finds it known.
    QTest::newRow("V8 stored texts compared untrimmed") << QStringList{"P1W1 Parameter=0100 ",
                                                                       "P1W1 Probenvorbehandlung=F"}
                                                        << 0 << none << 0 << nowhere;

    QTest::newRow("V9 pretreatment unknown") << QStringList{"P1W0 Probenvorbehandlung=X"} << 1208 << QStringList{"X"}
                                             << 0 << V(1, 0, 4);
    QTest::newRow("V9 pretreatment trimmed") << QStringList{"P1W0 Probenvorbehandlung= K "} << 0 << none << 0
                                             << nowhere;

    // Rows with two faults fix the order of the steps. Here the measuring point comes before the
    // date of the same sampling.
    QTest::newRow("order: measuring point before date") << QStringList{"P1 Mess_und_Probenahmestelle=1",
                                                                       "P1 Probenahme_Datum="}
                                                        << 1100 << QStringList{"1"} << 1013 << S(1, 1);
    // The edits are listed in reverse on purpose: document order decides, and sampling 0 is
    // finished before sampling 1 is looked at.
    QTest::newRow("order: first sampling first") << QStringList{"P1 Probenahme_Datum=", "P0 Medium="} << 1104 << none
                                                 << 0 << S(0, 6);
    // The values of sampling 0 are checked before the fields of sampling 1, so the walk is
    // sampling by sampling and not field by field.
    QTest::newRow("order: values before the next sampling") << QStringList{"P1 Medium=", "P0W1 Messwert="} << 1202
                                                            << none << 0 << V(0, 1, 3);
    // Value 0 goes through all its steps, down to the pretreatment, before value 1 is compared
    // with it. The repeated pair in value 1 is therefore not reached.
    QTest::newRow("order: value 0 before value 1") << QStringList{"P1W1 Parameter=0100",
                                                                        "P1W1 Probenvorbehandlung=F",
                                                                        "P1W0 Probenvorbehandlung=X"}
                                                         << 1208 << QStringList{"X"} << 0 << V(1, 0, 4);
}

void TestPlausibility::checkSamplings()
{
    QFETCH(QStringList, edits);
    QFETCH(int, message);
    QFETCH(QStringList, args);
    QFETCH(int, reason);
    QFETCH(CheckPlace, place);

    xml::Document doc;
    loadBase(doc);
    QVERIFY(applyEdits(doc, edits));
    int asked = 0;
    // Answering No would end the check without a message and could blur what a row shows. Counting
    // the calls proves that no row of this table meets an unknown parameter.
    const CheckResult r = CheckSamplings(doc, kMonitoringDate, m_Ref, [&](const QString &, const CheckPlace &) {
        ++asked;
        return false;
    });

    QCOMPARE(asked, 0);
    QCOMPARE(r.passed(), message == 0);
    QCOMPARE(r.outcome.nMessage, message);
    QCOMPARE(r.outcome.args, args);
    QCOMPARE(r.outcome.sSuffix, reasonSuffix(reason));
    QVERIFY(!r.outcome.isError());
    QCOMPARE(r.place, place);
}

void TestPlausibility::normalisationWrittenBack_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("storedDate");
    QTest::addColumn<QString>("storedTime");

    // The case for sampling 0, with day, month, hour and minute all padded to two digits.
    QTest::newRow("short date and time") << 0 << "1.3.2004" << "8:5" << 0 << "01.03.2004" << "08:05";
    QTest::newRow("blanks around the time") << 1 << "02.03.2004" << " 9:30 " << 0 << "02.03.2004" << "09:30";
    // What follows a complete date is dropped, and so are the seconds of the time.
    QTest::newRow("text after the date") << 1 << "02.03.2004 x" << "09:30:15" << 0 << "02.03.2004" << "09:30";
    // 2.3.2004xx has ten characters, just like a normalised date, so length alone does not show
    // that a date is in its final form.
    QTest::newRow("ten characters with text after the date") << 1 << "2.3.2004xx" << "9:30 " << 0 << "02.03.2004"
                                                    << "09:30";
    // The date is written back before it is compared with the monitoring date, so it changes even
    // though 1107 follows. The check stops there and the time keeps its 9:30.
    QTest::newRow("written although a later step fails") << 1 << "29.2.2004" << "9:30" << 1107 << "29.02.2004"
                                                         << "9:30";
    // An unreadable date stays as the user typed it, leading blank included.
    QTest::newRow("invalid date stays") << 1 << " 30.2.2004" << "9:30" << 1101 << " 30.2.2004" << "9:30";
    // Both rules in one row: the valid date is already written back when the time fails, and the
    // invalid time keeps its blanks.
    QTest::newRow("invalid time stays") << 1 << "2.3.2004" << " 9:60 " << 1102 << "02.03.2004" << " 9:60 ";
}

void TestPlausibility::normalisationWrittenBack()
{
    QFETCH(int, n);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(int, message);
    QFETCH(QString, storedDate);
    QFETCH(QString, storedTime);

    xml::Document doc;
    loadBase(doc);
    const QString p = QStringLiteral("P%1 ").arg(n);
    QVERIFY(applyEdits(doc, {p + "Probenahme_Datum=" + date, p + "Probenahme_Uhrzeit=" + time}));
    // The data set has samplings 0 and 1, so 1 - n is the other one. Its date must come out of the
    // check unchanged.
    const QString before = sampling(doc, 1 - n).getAttribute(QStringLiteral("Probenahme_Datum"));

    const CheckResult r = CheckSamplings(doc, kMonitoringDate, m_Ref, {});
    QCOMPARE(r.outcome.nMessage, message);
    QCOMPARE(sampling(doc, n).getAttribute(QStringLiteral("Probenahme_Datum")), storedDate);
    QCOMPARE(sampling(doc, n).getAttribute(QStringLiteral("Probenahme_Uhrzeit")), storedTime);
    QCOMPARE(sampling(doc, 1 - n).getAttribute(QStringLiteral("Probenahme_Datum")), before);
}

void TestPlausibility::unknownParameter_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<int>("answer"); // 1 Yes, 0 No, -1 no callback
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("message");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<CheckPlace>("place");

    const CheckPlace nowhere;
    QTest::newRow("known parameters are not asked") << QStringList{} << 0 << QStringList{} << 0 << true << nowhere;
    // The check fails with message 0: the user has just answered the question and needs no second
    // text. The place still names the value, so the caller can go there.
    QTest::newRow("No ends the check silently") << QStringList{"P1W1 Parameter=0815"} << 0 << QStringList{"0815"}
                                                << 0 << false << CheckPlace::value(1, 1, 1);
    QTest::newRow("no callback counts as No") << QStringList{"P1W1 Parameter=0815"} << -1 << QStringList{} << 0
                                              << false << CheckPlace::value(1, 1, 1);
    // The question gets the trimmed text, 0815, while the stored attribute has blanks around it.
    QTest::newRow("Yes lets the check pass") << QStringList{"P1W1 Parameter= 0815 "} << 1 << QStringList{"0815"}
                                             << 0 << true << nowhere;
    // Yes waives the unknown parameter and nothing else; the measured value is checked next and
    // fails with its own message.
    QTest::newRow("Yes continues with the value") << QStringList{"P1W1 Parameter=0815", "P1W1 Messwert=1.5"} << 1
                                                  << QStringList{"0815"} << 1204 << false
                                                  << CheckPlace::value(1, 1, 3);
    // Yes holds for the one value. The same parameter in the next sampling brings up the question
    // again.
    QTest::newRow("asked for every value") << QStringList{"P0W0 Parameter=0815", "P1W0 Parameter=0815"} << 1
                                           << QStringList{"0815", "0815"} << 0 << true << nowhere;
    // With its quotes the text is four characters long, so it passes the length check and does
    // reach the lookup, where it must be treated as plain data.
    QTest::newRow("quotes stay data") << QStringList{"P0W0 Parameter='or'"} << 0 << QStringList{"'or'"} << 0
                                      << false << CheckPlace::value(0, 0, 1);
}

void TestPlausibility::unknownParameter()
{
    QFETCH(QStringList, edits);
    QFETCH(int, answer);
    QFETCH(QStringList, asked);
    QFETCH(int, message);
    QFETCH(bool, passed);
    QFETCH(CheckPlace, place);

    xml::Document doc;
    loadBase(doc);
    QVERIFY(applyEdits(doc, edits));

    QStringList questions;
    // Left empty when the row says -1, which is the case of a caller that passes no callback at
    // all.
    AcceptUnknownParameter ask;
    if (answer >= 0)
        ask = [&](const QString &parameter, const CheckPlace &) {
            questions << parameter;
            return answer == 1;
        };

    // The answer is not remembered: a second run asks again.
    for (int run = 0; run < 2; ++run) {
        // Cleared for each run; otherwise the second comparison would see the questions of both
        // runs.
        questions.clear();
        const CheckResult r = CheckSamplings(doc, kMonitoringDate, m_Ref, ask);
        QCOMPARE(questions, asked);
        QCOMPARE(r.passed(), passed);
        QCOMPARE(r.outcome.nMessage, message);
        // With No there is no text although the check did not pass, so a caller cannot tell a pass
        // from the absence of a message.
        QCOMPARE(r.outcome.hasText(), message != 0);
        QCOMPARE(r.place, place);
    }
}

void TestPlausibility::unknownParameterPlace_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QList<CheckPlace>>("places");

    QTest::newRow("each question names its value")
        << QStringList{"P0W0 Parameter=0815", "P1W1 Parameter=0816"} << true
        << QList<CheckPlace>{CheckPlace::value(0, 0, 1), CheckPlace::value(1, 1, 1)};
    // The second unknown parameter is not asked about, because the first No ends the walk.
    QTest::newRow("No stops at the first") << QStringList{"P0W1 Parameter=0815", "P1W0 Parameter=0816"} << false
                                           << QList<CheckPlace>{CheckPlace::value(0, 1, 1)};
}

void TestPlausibility::unknownParameterPlace()
{
    QFETCH(QStringList, edits);
    QFETCH(bool, yes);
    QFETCH(QList<CheckPlace>, places);

    xml::Document doc;
    loadBase(doc);
    QVERIFY(applyEdits(doc, edits));

    QList<CheckPlace> asked;
    const AcceptUnknownParameter ask = [&](const QString &, const CheckPlace &place) {
        asked << place;
        return yes;
    };
    const CheckResult r = CheckSamplings(doc, kMonitoringDate, m_Ref, ask);
    QCOMPARE(asked, places);
    QCOMPARE(r.passed(), yes);
    // After No the result points to the value of the last question. On a pass the place is empty,
    // so the comparison is limited to No.
    if (!yes)
        QCOMPARE(r.place, places.constLast());
}

namespace {
// Records what is shown and answers questions as told.
class RecordingMessages : public IMessageService
{
public:
    MsgAnswer answer = MsgAnswer::No;
    QStringList texts;
    QList<MsgButtons> buttons;
    QList<MsgIcon> icons;

    MsgAnswer show(const QString &text, MsgButtons b, MsgIcon i) override
    {
        texts << text;
        buttons << b;
        icons << i;
        // The preset answer applies to Yes/No questions alone; any other message is acknowledged
        // with Ok.
        return b == MsgButtons::YesNo ? answer : MsgAnswer::Ok;
    }
};
} // namespace

void TestPlausibility::unknownParameterQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestPlausibility::unknownParameterQuestion()
{
    QFETCH(bool, yes);
    RecordingMessages recorder;
    recorder.answer = yes ? MsgAnswer::Yes : MsgAnswer::No;
    // Replaces the message service for the whole program. The question of
    // AskAcceptUnknownParameter then lands in the recorder instead of waiting for a user.
    SetMessageService(&recorder);

    xml::Document doc;
    loadBase(doc);
    QVERIFY(applyEdits(doc, {QStringLiteral("P1W1 Parameter=0815")}));
    const CheckResult r = CheckSamplings(doc, kMonitoringDate, m_Ref, AskAcceptUnknownParameter);
    // Taken out before the comparisons: a failing QCOMPARE returns at once, and recorder is a
    // local whose address must not stay registered after that.
    SetMessageService(nullptr);

    // Comparing whole lists also proves that the question was put once and that no other message
    // was shown with it.
    QCOMPARE(recorder.texts, QStringList{QStringLiteral("Der Parameter <0815> ist unbekannt.\n"
                                                        "Möchten dieser Parameter trotzdem akzeptieren?")});
    QCOMPARE(recorder.buttons, QList<MsgButtons>{MsgButtons::YesNo});
    QCOMPARE(recorder.icons, QList<MsgIcon>{MsgIcon::Question});
    QCOMPARE(r.passed(), yes);
    // Holds for both answers: Yes passes, and No ends the check without a further text.
    QCOMPARE(r.outcome.hasText(), false);
}

void TestPlausibility::missingReferenceLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<int>("message");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<CheckPlace>("place");

    // Without a list no code in it is known, so an unedited data set already fails at its first
    // sampling, with AW as the argument.
    QTest::newRow("Medium") << "Medium" << QStringList{} << 1108 << QStringList{"AW"} << CheckPlace::sampling(0, 6);
    QTest::newRow("Probengewinnung") << "Probengewinnung" << QStringList{} << 1109 << QStringList{"S"}
                                     << CheckPlace::sampling(0, 7);
    // The first value has an empty pretreatment, which is looked up like any other code, so the
    // argument is an empty text.
    QTest::newRow("Probenvorbehandlung") << "Probenvorbehandlung" << QStringList{} << 1208 << QStringList{""}
                                         << CheckPlace::value(0, 0, 4);
    // Every parameter is unknown now. The question comes for the very first value, and the No from
    // missingReferenceLists ends the check silently.
    QTest::newRow("Parameter (question answered No)") << "Parameter" << QStringList{} << 0 << QStringList{}
                                                      << CheckPlace::value(0, 0, 1);
    // Without the catalogue no parameter has sub-keys: the value is read as a number.
    QTest::newRow("Unterschluessel") << "Unterschluessel" << QStringList{"P0W1 Messwert=1,5"} << 0 << QStringList{}
                                     << CheckPlace();
    // The rule for numbers has taken over, so the fault is 1204. With the catalogue present, a
    // value that is no sub-key gives 1205.
    QTest::newRow("Unterschluessel, sub-key no number") << "Unterschluessel" << QStringList{"P0W1 Messwert=1-5"}
                                                        << 1204 << QStringList{"1-5"} << CheckPlace::value(0, 1, 3);
}

void TestPlausibility::missingReferenceLists()
{
    QFETCH(QString, list);
    QFETCH(QStringList, edits);
    QFETCH(int, message);
    QFETCH(QStringList, args);
    QFETCH(CheckPlace, place);

    CReferenceData ref;
    loadReference(ref);
    removeLists(ref, list);
    QVERIFY(ref.ReferenceList(list).isNull());

    xml::Document doc;
    loadBase(doc);
    QVERIFY(applyEdits(doc, edits));
    const CheckResult r = CheckSamplings(doc, kMonitoringDate, ref, [](const QString &, const CheckPlace &) { return false; });
    // None of these rows has a failure without a place, so an empty place can stand for a pass.
    QCOMPARE(r.passed(), place.kind == CheckPlace::Kind::None);
    QCOMPARE(r.outcome.nMessage, message);
    QCOMPARE(r.outcome.args, args);
    QCOMPARE(r.place, place);
}

void TestPlausibility::emptyPretreatmentNeedsEmptyCode()
{
    // The fixture's pretreatment list has an entry with an empty code, so an empty
    // pretreatment passes; without that entry it fails with empty angle brackets.
    xml::Document doc;
    loadBase(doc);
    // The starting point, unedited. An empty callback is enough because the parameters of the data
    // set are known and no question arises.
    QVERIFY(CheckSamplings(doc, kMonitoringDate, m_Ref, {}).passed());

    CReferenceData ref;
    loadReference(ref);
    xml::Element list = ref.ReferenceList(QStringLiteral("Probenvorbehandlung"));
    xml::Element empty = ref.ReferenceEntry(QStringLiteral("Probenvorbehandlung"), QString());
    // Makes sure the entry with the empty code really was there; without it the failure below
    // would prove nothing.
    QVERIFY(!empty.isNull());
    list.removeChild(empty);
    // The removal goes straight to the document, past the index, so the index has to be dropped or
    // the lookup could still find the entry.
    ref.invalidateIndexes();

    const CheckResult r = CheckSamplings(doc, kMonitoringDate, ref, {});
    QCOMPARE(r.outcome.nMessage, 1208);
    QCOMPARE(r.outcome.text(), QStringLiteral("Die Probenvorbehandlung <> ist ungültig."));
    QCOMPARE(r.place, CheckPlace::value(0, 0, 4));
}

// ---- both stages, inputs from Kopf, places in words -------------------------------------------

void TestPlausibility::bothStages()
{
    xml::Document doc;
    loadBase(doc);
    // The short date serves as a marker: it turns into 02.03.2004 as soon as the samplings stage
    // reaches sampling 1.
    QVERIFY(applyEdits(doc, {QStringLiteral("P1 Probenahme_Datum=2.3.2004")}));

    // A failing header stops before the samplings: nothing is normalised.
    HeaderCheckInput in = baseHeader();
    in.sBetreff.clear();
    CheckResult r = CheckPlausibility(in, doc, m_Ref, {});
    QCOMPARE(r.outcome.nMessage, 1004);
    QCOMPARE(r.place, CheckPlace::header(1016));
    // Still in its short form, so the failing header kept the second stage from running.
    QCOMPARE(sampling(doc, 1).getAttribute(QStringLiteral("Probenahme_Datum")), QStringLiteral("2.3.2004"));

    // The samplings stage uses the header's monitoring date as given.
    in = baseHeader();
    // Valid for the header in its short form, and one day after sampling 0, which therefore fails.
    // The second argument below shows that the date is passed on without being padded.
    in.sUeberwachungsdatum = QStringLiteral("2.3.2004");
    r = CheckPlausibility(in, doc, m_Ref, {});
    QCOMPARE(r.outcome.nMessage, 1107);
    QCOMPARE(r.outcome.args, (QStringList{"01.03.2004", "2.3.2004"}));
    QCOMPARE(r.place, CheckPlace::sampling(0, 3));

    in = baseHeader();
    // The document is the same as before. Sampling 1 had kept its short date until now, because
    // the previous run stopped at sampling 0.
    QVERIFY(CheckPlausibility(in, doc, m_Ref, {}).passed());
    QCOMPARE(sampling(doc, 1).getAttribute(QStringLiteral("Probenahme_Datum")), QStringLiteral("02.03.2004"));

    // A data set without samplings: the header passes, then 1110.
    QVERIFY(applyEdits(doc, {QStringLiteral("-P")}));
    r = CheckPlausibility(in, doc, m_Ref, {});
    QCOMPARE(r.outcome.nMessage, 1110);
    QCOMPARE(r.place, CheckPlace());
}

void TestPlausibility::headerInputFromKopf_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("artIndex");
    QTest::addColumn<QString>("labor");
    QTest::addColumn<QString>("kennzahl");
    QTest::addColumn<int>("message");

    const QString hydrolab = QStringLiteral("Hydrolab Wasseranalytik GmbH");
    const QString kennzahl = QStringLiteral("6150/0123/00001");
    QTest::newRow("as stored") << "Betreff" << "Jahresuntersuchung" << 3 << hydrolab << kennzahl << 0;
    // The Kennzahl is taken over although the kind WVA goes by name, so the check then objects to
    // it with 1005.
    QTest::newRow("kind with a name") << "Art_des_ueberwachten_Objekts" << "WVA" << 2 << hydrolab << kennzahl << 1005;
    // A kind that is not in the list falls back to index 3, which takes a Kennzahl, so the header
    // still passes.
    QTest::newRow("unknown kind selects the last entry") << "Art_des_ueberwachten_Objekts" << "XYZ" << 3 << hydrolab
                                                         << kennzahl << 0;
    // An unknown laboratory number selects the first entry, so the laboratory field is not empty
    // and the check does not report it.
    QTest::newRow("unknown laboratory selects the first")
        << "Labor" << "555" << 3 << QStringLiteral("Landeslabor für Umwelt- und Wasseranalytik") << kennzahl << 0;
    // A Kennzahl that cannot be split into its groups is shown without slashes, just as it is
    // stored, and left to the check to reject.
    QTest::newRow("invalid Kennzahl shown unchanged") << "Uebergeordnete_Objektkennzahl" << "61500123" << 3
                                                      << hydrolab << "61500123" << 1001;
    QTest::newRow("monitoring date missing") << "Ueberwachungsdatum" << "" << 3 << hydrolab << kennzahl << 1008;
}

void TestPlausibility::headerInputFromKopf()
{
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    QFETCH(int, artIndex);
    QFETCH(QString, labor);
    QFETCH(QString, kennzahl);
    QFETCH(int, message);

    xml::Document doc;
    loadBase(doc);
    // The element is a handle on a node of the document, so setting the attribute on this
    // temporary changes doc itself.
    doc.documentElement().firstChildElement(QStringLiteral("Kopf")).setAttribute(attribute, value);

    const HeaderCheckInput in = HeaderCheckInputFromKopf(doc, m_Ref);
    QCOMPARE(in.nArtIndex, artIndex);
    QCOMPARE(in.sLabor, labor);
    QCOMPARE(in.sKennzahl, kennzahl);
    // Operator and recipient are not edited by any row, so fixed texts are enough to show that
    // they are read from the data set.
    QCOMPARE(in.sBetreiber, QStringLiteral("Deponie Nord GmbH"));
    QCOMPARE(in.sEmpfaenger, QStringLiteral("Bezirkshauptmannschaft"));
    QCOMPARE(CheckPlausibility(in, doc, m_Ref, {}).outcome.nMessage, message);
}

void TestPlausibility::placeDescriptions_data()
{
    QTest::addColumn<CheckPlace>("place");
    QTest::addColumn<QString>("text");

    // No place gives no words, so a caller can add the description without testing for it first.
    QTest::newRow("none") << CheckPlace() << QString();
    QTest::newRow("date field") << CheckPlace::header(1007) << QStringLiteral("Feld Überwachungsdatum *");
    QTest::newRow("operator field") << CheckPlace::header(1013)
                                    << QStringLiteral("Feld Betreiber/Träger/Unternehmen *");
    QTest::newRow("name field") << CheckPlace::header(1018) << QStringLiteral("Feld Name");
    // Rows count from zero in CheckPlace and from one in the text the user reads: sampling 1
    // becomes Probenahme 2.
    QTest::newRow("sampling date") << CheckPlace::sampling(1, 3) << QStringLiteral("Probenahme 2, Spalte Datum *");
    QTest::newRow("kind of sampling") << CheckPlace::sampling(0, 7)
                                      << QStringLiteral("Probenahme 1, Spalte Probengewinnung *");
    QTest::newRow("value parameter") << CheckPlace::value(1, 2, 1)
                                     << QStringLiteral("Probenahme 2, Messwert 3, Spalte Parameter *");
    // Row 11 shows that the offset also holds for two digits. This column's title has no star,
    // unlike the other column titles in the table.
    QTest::newRow("value pretreatment") << CheckPlace::value(11, 0, 4)
                                        << QStringLiteral("Probenahme 12, Messwert 1, Spalte Probenvorbehandlung");
}

void TestPlausibility::placeDescriptions()
{
    QFETCH(CheckPlace, place);
    QFETCH(QString, text);
    QCOMPARE(DescribeCheckPlace(place), text);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPlausibility)
#include "tst_plausibility.moc"
