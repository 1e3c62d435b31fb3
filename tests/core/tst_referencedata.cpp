// Reference data: merging the internal lists with the key-data file, the failure messages
// of the set-up and the lookups.
#include "TestSupport.h"
#include "document/ReferenceData.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks how CReferenceData merges the built-in lists with a key-data file, how it answers lookups
// on the merged tree and how it picks the file to load. Most tests build their own CReferenceData,
// load a small fixture, the shipped file or one written to a temporary folder, and query the
// result, so no state passes from one test to the next. The path rules, the combo text and the
// built-in lists are checked through static calls that need no loaded data. The expected lists,
// codes and limits are written out here, so a change to the built-in lists or the fixture has to
// be matched in these tests.
class TestReferenceData : public QObject
{
    Q_OBJECT

private slots:
    void internalDataHasTheFixedLists();
    void keyDataListWinsOverInternal();
    void internalListsAreAppendedAfterKeyData();
    // Qt Test pairs a slot whose name ends in _data with the slot of the same name without the
    // suffix and runs that one once for each row. Renaming only one of the two breaks the pairing.
    void loadFailures_data();
    void loadFailures();
    void keyDataInfo();
    void keyDataInfoWithoutAttributes();
    void referenceEntry_data();
    void referenceEntry();
    void displayText_data();
    void displayText();
    void comboText_data();
    void comboText();
    void fileExtForObjectKind_data();
    void fileExtForObjectKind();
    void keyDataFileExtIsSearchedFirst();
    void shippedKeyDataLoads();
    void administratorKeyDataPath_data();
    void administratorKeyDataPath();
    void administratorKeyDataPreferred_data();
    void administratorKeyDataPreferred();
    void shippedKeyDataFitsTheExchangeFields_data();
    void shippedKeyDataFitsTheExchangeFields();
    void largeParameterList();
};

// Returns the full path, so the call can stand directly inside a load. The file exists only as
// long as dir does, because QTemporaryDir deletes its folder when destroyed; the caller must keep
// dir alive until loading is done.
static QString writeTemp(QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    writeAll(path, bytes);
    return path;
}

void TestReferenceData::internalDataHasTheFixedLists()
{
    xml::Document internal;
    QVERIFY(internal.loadBytes(CReferenceData::InternalReferenceData()));
    const xml::Element root = internal.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("InitDaten"));
    QVERIFY(root.attributeNames().isEmpty());
    QStringList lists;
    for (const xml::Element &l : root.childElements())
        lists << l.tagName();
    // Compares names and order together. The same sequence is expected at the end of the merged
    // tree in internalListsAreAppendedAfterKeyData, so a new built-in list changes both tests.
    QCOMPARE(lists, (QStringList{"ObjArt", "UeArt", "Medium", "Vorzeichen", "FileExt"}));
    QStringList signs;
    for (const xml::Element &z : root.firstChildElement("Vorzeichen").childElements()) {
        signs << z.getAttribute("Code");
        // The built-in signs carry a code only. The first code is the empty string, which is a
        // real entry and not a gap.
        QVERIFY(!z.hasAttribute("Text"));
    }
    QCOMPARE(signs, (QStringList{"", "B", "N", "<", ">"}));
    QCOMPARE(root.firstChildElement("Medium").childElements().size(), 10);
    // The sum is 34 object kinds over all file extensions. Only the total is checked, so moving a
    // kind from one extension to another is not noticed here.
    QCOMPARE(root.selectNodes("FileExt/Z/OA").length(), 3 + 4 + 9 + 9 + 9);
}

void TestReferenceData::keyDataListWinsOverInternal()
{
    CReferenceData ref;
    QVERIFY(ref.LoadReferenceData(testDataPath("keydata-small.dat")).ok());
    QStringList media;
    for (const xml::Element &z : ref.ReferenceEntries("Medium"))
        media << z.getAttribute("Code");
    // The built-in Medium list has ten entries and the fixture's has two. Getting exactly these
    // two shows that the lists are not mixed: the first list of a name answers alone.
    QCOMPARE(media, (QStringList{"AW", "QW"}));
    QVERIFY(!ref.ReferenceEntry("Medium", "QW").isNull());
    // A code absent from the key-data list yields a null element; the lookup does not go on to the
    // later Medium list.
    QVERIFY(ref.ReferenceEntry("Medium", "GW").isNull());
}

void TestReferenceData::internalListsAreAppendedAfterKeyData()
{
    CReferenceData ref;
    QVERIFY(ref.LoadReferenceData(testDataPath("keydata-small.dat")).ok());
    const QList<xml::Element> lists = ref.root().childElements();
    QStringList tail;
    // Looks at the last five children only, since the number of lists before them depends on the
    // fixture. Medium is among them although the key data has its own, so a built-in list is
    // appended even when its name is already taken.
    for (int i = lists.size() - 5; i < lists.size(); ++i)
        tail << lists.at(i).tagName();
    QCOMPARE(tail, (QStringList{"ObjArt", "UeArt", "Medium", "Vorzeichen", "FileExt"}));
    QCOMPARE(ref.ReferenceDisplayText("UeArt", "B", false), QStringLiteral("Behörde"));
}

void TestReferenceData::loadFailures_data()
{
    QTest::addColumn<QByteArray>("content");   // empty: no file at all
    QTest::addColumn<int>("message");
    QTest::addColumn<bool>("systemText");
    // No file is written for this row, so the failure comes from opening it, and the message also
    // carries the system's reason.
    QTest::newRow("missing") << QByteArray() << 224 << true;
    QTest::newRow("not xml") << QByteArray("Das ist kein XML") << 224 << false;
    QTest::newRow("broken xml") << QByteArray("<InitDaten><Labor></InitDaten>") << 224 << false;
    // The content is one blank because loadFailures takes empty content to mean that no file
    // should exist. A blank still gives a file without any XML in it.
    QTest::newRow("empty file") << QByteArray(" ") << 224 << false;
}

void TestReferenceData::loadFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(int, message);
    QFETCH(bool, systemText);
    QTemporaryDir dir;
    const QString path = dir.filePath("ZEZURireradurez.dat");
    if (!content.isEmpty())
        QVERIFY(writeAll(path, content));
    CReferenceData ref;
    const Outcome o = ref.LoadReferenceData(path);
    QVERIFY(!o.ok());
    QCOMPARE(o.nMessage, message);
    QCOMPARE(o.args, QStringList{QDir::toNativeSeparators(path)});
    const QString text = o.text();
    QVERIFY(text.startsWith(QStringLiteral("Fehler beim Laden der Datei \"%1\".").arg(path)));
    // A blank line separates the message from the system's reason. It must be there for the
    // missing file and absent for files that could be read but not parsed.
    QCOMPARE(text.contains("\n\n"), systemText);
    // The separator alone is not enough. If it starts at index 40, the reason starts at 42, so the
    // text must be longer than 42 characters.
    if (systemText)
        QVERIFY(text.size() > text.indexOf("\n\n") + 2);
    // A failed load leaves no tree behind, not even the built-in lists.
    QVERIFY(ref.root().isNull());
}

void TestReferenceData::keyDataInfo()
{
    CReferenceData ref;
    QVERIFY(ref.LoadReferenceData(testDataPath("keydata-small.dat")).ok());
    const KeyDataInfoValues v = ref.KeyDataInfo();
    QCOMPARE(v.sVersion, QStringLiteral("T-1.0"));
    QCOMPARE(v.sDBInstance, QStringLiteral("TESTDB"));
    QCOMPARE(v.sDatum, QStringLiteral("01.01.2024"));
}

// Missing attributes on the root element give empty values and do not make the load fail.
void TestReferenceData::keyDataInfoWithoutAttributes()
{
    QTemporaryDir dir;
    const QString path = writeTemp(dir, "k.dat", "<Stammdaten><Labor><Z Code='1' Text='L'/></Labor></Stammdaten>");
    CReferenceData ref;
    QVERIFY(ref.LoadReferenceData(path).ok());
    const KeyDataInfoValues v = ref.KeyDataInfo();
    QVERIFY(v.sVersion.isEmpty() && v.sDBInstance.isEmpty() && v.sDatum.isEmpty());
    // The root's name is not interpreted.
    QCOMPARE(ref.ReferenceDisplayText("Labor", "1", true), QStringLiteral("1: L"));
}

void TestReferenceData::referenceEntry_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text"); // "-" when nothing is found
    QTest::newRow("medium") << "Medium" << "AW" << "Abwasser";
    QTest::newRow("case-sensitive") << "Medium" << "aw" << "-";
    // "*" means that an entry must be found while its text is left unchecked. The code mixes an
    // apostrophe with brackets and must still match exactly.
    QTest::newRow("apostrophe+brackets exact") << "Empfaenger" << "E'[1]" << "*";
    QTest::newRow("apostrophe") << "Parameter" << "00'1" << "-";
    QTest::newRow("bracket") << "Parameter" << "0001]" << "-";
    // Put unescaped into a quoted XPath condition, this code would close the quote and make the
    // condition true for every entry. Compared as plain text it matches nothing.
    QTest::newRow("xpath injection") << "Labor" << "x' or '1'='1" << "-";
    QTest::newRow("missing list") << "Gibtsnicht" << "AW" << "-";
    // The empty code is a valid key in this list, so it must not be treated as "nothing to look
    // up".
    QTest::newRow("empty code pretreatment") << "Probenvorbehandlung" << "" << "*";
    QTest::newRow("sign <") << "Vorzeichen" << "<" << "";
}

void TestReferenceData::referenceEntry()
{
    QFETCH(QString, list);
    QFETCH(QString, code);
    QFETCH(QString, text);
    CReferenceData ref;
    QVERIFY(ref.LoadReferenceData(testDataPath("keydata-small.dat")).ok());
    const xml::Element e = ref.ReferenceEntry(list, code);
    if (text == QLatin1String("-")) {
        QVERIFY(e.isNull());
        // Ends this row only; the remaining rows still run.
        return;
    }
    QVERIFY(!e.isNull());
    // Also covers the "*" rows: finding some other entry of the list would fail here.
    QCOMPARE(e.getAttribute("Code"), code);
    if (text != QLatin1String("*"))
        QCOMPARE(e.getAttribute("Text"), text);
}

void TestReferenceData::displayText_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("showCode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << "Medium" << "AW" << false << "Abwasser";
    QTest::newRow("code and text") << "Parameter" << "0404" << true << "0404: Blei [mg/l]";
    // An unknown code is shown as it is, without the colon that would introduce a text.
    QTest::newRow("unknown code") << "Parameter" << "0815" << true << "0815";
    // The entry exists, as the referenceEntry rows show, yet an empty code gives an empty display
    // text.
    QTest::newRow("empty code") << "Probenvorbehandlung" << "" << true << "";
    // With no list to search, the code is returned even though showCode is false, so the value
    // stays visible.
    QTest::newRow("missing list") << "Nichts" << "X" << false << "X";
}

void TestReferenceData::displayText()
{
    QFETCH(QString, list);
    QFETCH(QString, code);
    QFETCH(bool, showCode);
    QFETCH(QString, expected);
    CReferenceData ref;
    QVERIFY(ref.LoadReferenceData(testDataPath("keydata-small.dat")).ok());
    QCOMPARE(ref.ReferenceDisplayText(list, code, showCode), expected);
}

void TestReferenceData::comboText_data()
{
    QTest::addColumn<QString>("entryXml");
    QTest::addColumn<bool>("showCode");
    QTest::addColumn<QString>("expected");
    // With an empty code the "code: " prefix is dropped even when codes are wanted.
    QTest::newRow("sonstiges") << "<Z Code='' Text='Sonstiges'/>" << true << "Sonstiges";
    QTest::newRow("with code") << "<Z Code='AW' Text='Abwasser'/>" << true << "AW: Abwasser";
    QTest::newRow("without code") << "<Z Code='AW' Text='Abwasser'/>" << false << "Abwasser";
    // Leading blanks are removed from code and text separately, before the two are joined.
    QTest::newRow("leading blanks") << "<Z Code='  F' Text='  filtriert'/>" << true << "F: filtriert";
    // An entry with nothing to show becomes a single blank, not an empty string.
    QTest::newRow("empty text") << "<Z Code='' Text=''/>" << true << " ";
    QTest::newRow("missing text") << "<Z Code=''/>" << false << " ";
    // Without a text the code does not step in when showCode is false, unlike ReferenceDisplayText
    // with an unknown code.
    QTest::newRow("code only, no text") << "<Z Code='B'/>" << false << " ";
}

void TestReferenceData::comboText()
{
    QFETCH(QString, entryXml);
    QFETCH(bool, showCode);
    QFETCH(QString, expected);
    xml::Document doc;
    QVERIFY(doc.loadXML(entryXml));
    QCOMPARE(CReferenceData::ReferenceComboText(doc.documentElement(), showCode), expected);
}

void TestReferenceData::fileExtForObjectKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("code");
    QTest::newRow("6150") << "6150" << "dpn";
    QTest::newRow("Messnetz") << "Messnetz" << "mng";
    QTest::newRow("WVA") << "WVA" << "wva";
    // Several kinds can lead to one extension: this number and the name WVA both give wva.
    QTest::newRow("4120") << "4120" << "wva";
    QTest::newRow("6390") << "6390" << "asa";
    QTest::newRow("9999") << "9999" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("quote") << "61'0" << "";
}

void TestReferenceData::fileExtForObjectKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, code);
    CReferenceData ref;
    QVERIFY(ref.LoadReferenceData(testDataPath("keydata-small.dat")).ok());
    const xml::Element e = ref.FileExtForObjectKind(kind);
    // A null element counts as the empty code, which is how the rows without a match are written;
    // QString treats null and empty as equal in comparisons.
    QCOMPARE(e.isNull() ? QString() : e.getAttribute("Code"), code);
    if (code == QLatin1String("dpn"))
        QCOMPARE(e.getAttribute("Text"), QStringLiteral("Deponie"));
}

void TestReferenceData::keyDataFileExtIsSearchedFirst()
{
    QTemporaryDir dir;
    const QString path = writeTemp(dir, "k.dat",
        "<InitDaten><FileExt><Z Code='kla' Text='Kläranlage'><OA Text='6150'/></Z></FileExt></InitDaten>");
    CReferenceData ref;
    QVERIFY(ref.LoadReferenceData(path).ok());
    // The key-data entry wins: with the fixture, kind 6150 gives dpn. This search goes through
    // every FileExt list in turn, whereas ReferenceEntry stops at the first list of a name.
    QCOMPARE(ref.FileExtForObjectKind("6150").getAttribute("Code"), QStringLiteral("kla"));
    // Kinds the key-data list lacks are still found in the internal list.
    QCOMPARE(ref.FileExtForObjectKind("Messnetz").getAttribute("Code"), QStringLiteral("mng"));
    // Lookups by list name see only the first FileExt list.
    QCOMPARE(ref.ReferenceEntries("FileExt").size(), 1);
}

void TestReferenceData::shippedKeyDataLoads()
{
    CReferenceData ref;
    const Outcome o = ref.LoadReferenceData(keyDataPath());
    QVERIFY2(o.ok(), qPrintable(o.text()));
    // Every list must have at least one entry. The last five names are also built in, so a file
    // without them would still pass.
    for (const char *list : {"UeAnlass", "Labor", "Empfaenger", "Probengewinnung", "Parameter", "Probenvorbehandlung",
                             "Unterschluessel", "ObjArt", "UeArt", "Medium", "Vorzeichen", "FileExt"})
        QVERIFY2(!ref.ReferenceEntries(QLatin1String(list)).isEmpty(), list);
    QVERIFY(ref.ReferenceEntries("Parameter").size() >= 200);
    for (const xml::Element &z : ref.ReferenceEntries("Parameter")) {
        const QString code = z.getAttribute("Code");
        QVERIFY2(code.size() == 4 && code.toInt() >= 0, qPrintable(code));
    }
    QVERIFY(!ref.ReferenceEntry("Probenvorbehandlung", "").isNull());
    QVERIFY(!ref.KeyDataInfo().sVersion.isEmpty());
}

// What the header stores from the key data and the export writes keeps within its field of the
// exchange format, so that the file can be imported again.
void TestReferenceData::shippedKeyDataFitsTheExchangeFields_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<int>("limit");
    QTest::newRow("Empfaenger text (Empf\u00E4nger:)") << "Empfaenger" << "Text" << 50;
    QTest::newRow("Labor code (Labor - ID:)") << "Labor" << "Code" << 3;
    QTest::newRow("Labor text (Laborname:)") << "Labor" << "Text" << 50;
    QTest::newRow("UeAnlass code") << "UeAnlass" << "Code" << 5;
    QTest::newRow("Probengewinnung code") << "Probengewinnung" << "Code" << 1;
    QTest::newRow("Probenvorbehandlung code") << "Probenvorbehandlung" << "Code" << 1;
    QTest::newRow("Parameter code") << "Parameter" << "Code" << 4;
}

void TestReferenceData::shippedKeyDataFitsTheExchangeFields()
{
    QFETCH(QString, list);
    QFETCH(QString, attribute);
    QFETCH(int, limit);
    CReferenceData ref;
    QVERIFY(ref.LoadReferenceData(keyDataPath()).ok());
    const QList<xml::Element> entries = ref.ReferenceEntries(list);
    // Without this check a missing or empty list would pass, because the loop below would have
    // nothing to test.
    QVERIFY(!entries.isEmpty());
    for (const xml::Element &z : entries) {
        const QString value = z.getAttribute(attribute);
        // The limit counts characters and is inclusive: a Labor code of three fits, one of four
        // fails. An empty code, as in Probenvorbehandlung, fits any limit.
        QVERIFY2(value.size() <= limit, qPrintable(value));
    }
}

void TestReferenceData::largeParameterList()
{
    QByteArray bytes = "<InitDaten><Parameter>";
    // Codes are padded to four digits, from 0000 to 4999, and one arg call fills both places: 7
    // gives code 0007 with the text "Parameter 0007 [mg/l]".
    for (int i = 0; i < 5000; ++i)
        bytes += QStringLiteral("<Z Code='%1' Text='Parameter %1 [mg/l]'/>").arg(i, 4, 10, QLatin1Char('0')).toUtf8();
    bytes += "</Parameter></InitDaten>";
    QTemporaryDir dir;
    CReferenceData ref;
    QVERIFY(ref.LoadReferenceData(writeTemp(dir, "big.dat", bytes)).ok());
    // Every seventh entry from 0 to 4998 is looked up, 715 in all, which reaches across the whole
    // list.
    for (int i = 0; i < 5000; i += 7)
        QCOMPARE(ref.ReferenceEntry("Parameter", QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))).getAttribute("Text"),
                 QStringLiteral("Parameter %1 [mg/l]").arg(i, 4, 10, QLatin1Char('0')));
    // The first code past the end must not match.
    QVERIFY(ref.ReferenceEntry("Parameter", "5000").isNull());
}

void TestReferenceData::administratorKeyDataPath_data()
{
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<QString>("expected");

    const QString name = QStringLiteral("/tivor-qualitativ/ZEZURireradurez.dat");
    QTest::newRow("package") << QStringLiteral("/usr/lib/tivor-qualitativ") << QStringLiteral("/etc") + name;
    QTest::newRow("trailing slash") << QStringLiteral("/usr/lib/tivor-qualitativ/") << QStringLiteral("/etc") + name;
    // The path is cleaned before it is examined: /usr/bin/../lib counts as /usr/lib.
    QTest::newRow("through a dot-dot") << QStringLiteral("/usr/bin/../lib/tivor-qualitativ") << QStringLiteral("/etc") + name;
    // Only a prefix ending in usr gives up that folder in favour of etc beside it; other prefixes,
    // such as /usr/local, get an etc of their own.
    QTest::newRow("/usr/local") << QStringLiteral("/usr/local/lib/tivor-qualitativ")
                                << QStringLiteral("/usr/local/etc") + name;
    QTest::newRow("/opt prefix") << QStringLiteral("/opt/tivor/lib/tivor-qualitativ") << QStringLiteral("/opt/tivor/etc") + name;
    // The rule works below any root: /tmp/root/usr becomes /tmp/root/etc.
    QTest::newRow("unpacked root") << QStringLiteral("/tmp/root/usr/lib/tivor-qualitativ")
                                   << QStringLiteral("/tmp/root/etc") + name;
    // Outside the package folder there is no administrator's path, and the result is empty.
    QTest::newRow("build tree") << QStringLiteral("/work/build/bin") << QString();
    // The folder name must match as a whole. This row has extra characters after it, the next one
    // before it.
    QTest::newRow("similar folder") << QStringLiteral("/usr/lib/tivor-qualitativ-alt") << QString();
    QTest::newRow("folder of another name") << QStringLiteral("/usr/lib/xtivor-qualitativ") << QString();
}

void TestReferenceData::administratorKeyDataPath()
{
    QFETCH(QString, programDir);
    QFETCH(QString, expected);
    // Works on the text of the path alone; the test creates none of these folders.
    QCOMPARE(CReferenceData::AdministratorKeyDataPath(programDir, QStringLiteral("ZEZURireradurez.dat")), expected);
}

void TestReferenceData::administratorKeyDataPreferred_data()
{
    QTest::addColumn<QString>("programDir"); // below a temporary root
    QTest::addColumn<bool>("administratorFile"); // one exists in <root>/etc/tivor-qualitativ
    QTest::addColumn<QString>("expected");

    QTest::newRow("installed, administrator's file") << QStringLiteral("usr/lib/tivor-qualitativ") << true
                                                     << QStringLiteral("etc/tivor-qualitativ/k.dat");
    QTest::newRow("installed, none") << QStringLiteral("usr/lib/tivor-qualitativ") << false
                                     << QStringLiteral("usr/lib/tivor-qualitativ/k.dat");
    // The administrator's file exists here too, but the program does not run from the package
    // folder, so the file beside the program is used.
    QTest::newRow("build tree beside an installation") << QStringLiteral("usr/bin") << true
                                                       << QStringLiteral("usr/bin/k.dat");
}

void TestReferenceData::administratorKeyDataPreferred()
{
    QFETCH(QString, programDir);
    QFETCH(bool, administratorFile);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir().mkpath(root.filePath(programDir)));
    // The file beside the program is always present and is a copy of the fixture, which has a
    // Labor list.
    QVERIFY(writeAll(root.filePath(programDir + QStringLiteral("/k.dat")), readAll(testDataPath(QStringLiteral("keydata-small.dat")))));
    if (administratorFile) {
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("etc/tivor-qualitativ"))));
        // The administrator's file has no lists of its own. The built-in lists do not include
        // Labor, so its absence after loading shows which file was read.
        QVERIFY(writeAll(root.filePath(QStringLiteral("etc/tivor-qualitativ/k.dat")), "<InitDaten/>"));
    }
    const QString path = CReferenceData::KeyDataPathFor(root.filePath(programDir), QStringLiteral("k.dat"));
    QCOMPARE(path, root.filePath(expected));
    // The file chosen is the one loaded.
    CReferenceData ref;
    QVERIFY(ref.LoadReferenceData(path).ok());
    // Labor must be missing exactly when the path under etc was expected.
    QCOMPARE(ref.ReferenceList(QStringLiteral("Labor")).isNull(), expected.startsWith(QLatin1String("etc/")));
}

// Generates a main without a GUI application, so the tests run without a display. The moc file is
// included below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestReferenceData)
#include "tst_referencedata.moc"
