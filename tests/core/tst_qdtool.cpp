// The batch tool qdtool, run as a program: its command line, the one-line messages with their
// places, the files it writes and its exit status.
#include "TestSupport.h"
#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/PlausibilityCheck.h"
#include "document/ReferenceData.h"
#include "exchange/ExchangeImport.h"
#include "exchange/Export.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kPassed = QStringLiteral("500: Die Plausibilit\u00E4tspr\u00FCfung wurde erfolgreich durchgef\u00FChrt.");

struct Run
{
    int nExit = -1;
    QStringList out; // stdout, line by line
    QString err;
};

QString toolPath()
{
    return QStringLiteral(TIVOR_BIN_DIR "/qdtool");
}

Run runTool(const QStringList &args, const QString &program = toolPath())
{
    Run r;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(-1))
        return r;
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit)
        return r;
    r.nExit = p.exitCode();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    r.out = out.split(QLatin1Char('\n'));
    if (!r.out.isEmpty() && r.out.last().isEmpty())
        r.out.removeLast();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString smallKeyData()
{
    return testDataPath(QStringLiteral("keydata-small.dat"));
}

// Replaces {data}, {kd} and {tmp} in the arguments.
QStringList expand(QStringList args, const QString &tmp)
{
    for (QString &a : args) {
        a.replace(QStringLiteral("{data}"), QStringLiteral(TIVOR_TEST_DATA_DIR));
        a.replace(QStringLiteral("{kd}"), smallKeyData());
        a.replace(QStringLiteral("{tmp}"), tmp);
    }
    return args;
}

} // namespace

class TestQdtool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void usage_data();
    void usage();
    void help();
    void checkFaults_data();
    void checkFaults();
    void checkSeveralFiles_data();
    void checkSeveralFiles();
    void defaultKeyDataBesideTheTool();
    void importWritesTheDataSet();
    void importFailures_data();
    void importFailures();
    void exportWritesTheExchangeText();
    void exportFailures_data();
    void exportFailures();

private:
    CReferenceData m_Ref;
};

void TestQdtool::initTestCase()
{
    QVERIFY2(QFileInfo(toolPath()).isExecutable(), qPrintable(toolPath()));
    const Outcome o = m_Ref.LoadReferenceData(smallKeyData());
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

// Wrong command lines: exit status 2, a hint on stderr, nothing on stdout.
void TestQdtool::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"pruefen", "{data}/plausibility.qd"};
    QTest::newRow("check without file") << QStringList{"--keydata", "{kd}", "check"};
    QTest::newRow("import with one file") << QStringList{"import", "{data}/exchange_full.mng"};
    QTest::newRow("import with three files") << QStringList{"import", "a", "b", "c"};
    QTest::newRow("export with one file") << QStringList{"export", "{data}/plausibility.qd"};
    QTest::newRow("keydata without file") << QStringList{"--keydata"};
    QTest::newRow("unknown option") << QStringList{"--schnell", "check", "{data}/plausibility.qd"};
    QTest::newRow("option after the command") << QStringList{"check", "--keydata", "{kd}"};
    QTest::newRow("accept option with import")
        << QStringList{"--accept-unknown-parameters", "import", "{data}/exchange_full.mng", "{tmp}/x.qd"};
}

void TestQdtool::usage()
{
    QFETCH(QStringList, args);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const Run r = runTool(expand(args, tmp.path()));
    QCOMPARE(r.nExit, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.contains(QStringLiteral("qdtool --help")));
    QVERIFY(QDir(tmp.path()).isEmpty());
}

void TestQdtool::help()
{
    for (const QString &option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Run r = runTool({option});
        QCOMPARE(r.nExit, 0);
        const QString text = r.out.join(QLatin1Char('\n'));
        QVERIFY(text.contains(QStringLiteral("qdtool [--keydata DATEI] [--accept-unknown-parameters] check DATEI...")));
        QVERIFY(text.contains(QStringLiteral("qdtool [--keydata DATEI] import AUSTAUSCHDATEI AUSGABE.qd")));
        QVERIFY(text.contains(QStringLiteral("qdtool [--keydata DATEI] [--accept-unknown-parameters] export DATEI.qd AUSGABE")));
        QVERIFY(text.contains(QStringLiteral("Exit-Status")));
    }
}

// The check of one data set: plausibility.qd passes with the small key data; each row changes
// one attribute in a copy and names the lines that must be printed.
void TestQdtool::checkFaults_data()
{
    QTest::addColumn<QStringList>("edits"); // "xpath attribute=value"
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("exitCode");

    const QStringList none;
    const QStringList accept{"--accept-unknown-parameters"};
    QTest::newRow("passes") << QStringList{} << none << QStringList{kPassed} << 0;
    QTest::newRow("header: monitoring date missing")
        << QStringList{"*/Kopf Ueberwachungsdatum="} << none
        << QStringList{QStringLiteral("1008: Feld <\u00DCberwachungsdatum> muss angegeben werden. (Feld \u00DCberwachungsdatum *)")}
        << 1;
    QTest::newRow("header: Kennzahl with reason on one line")
        << QStringList{"*/Kopf Uebergeordnete_Objektkennzahl=0999012300001"} << none
        << QStringList{QStringLiteral("1001: Die Kennzahl des \u00FCbergeordneten Objekts <0999012300001> ist ung\u00FCltig.  => Die Objektart ist ung\u00FCltig. (Feld Kennzahl *)")}
        << 1;
    QTest::newRow("header: unknown laboratory shows the first one")
        << QStringList{"*/Kopf Labor=XYZ"} << none << QStringList{kPassed} << 0;
    QTest::newRow("sampling: date")
        << QStringList{"*/P[2] Probenahme_Datum=31.02.2004"} << none
        << QStringList{QStringLiteral("1101: Das Datum der Probenahme <31.02.2004> ist ung\u00FCltig. (Probenahme 2, Spalte Datum *)")}
        << 1;
    QTest::newRow("sampling: medium")
        << QStringList{"*/P[1] Medium=GW"} << none
        << QStringList{QStringLiteral("1108: Das Medium der Probenahme <GW> ist ung\u00FCltig. (Probenahme 1, Spalte Medium *)")}
        << 1;
    QTest::newRow("value: decimal point")
        << QStringList{"*/P[1]/W[1] Messwert=1.5"} << none
        << QStringList{QStringLiteral("1204: Der Messwert <1.5> ist ung\u00FCltig. (Probenahme 1, Messwert 1, Spalte Messwert)")}
        << 1;
    const QString question = QStringLiteral(
        "1206: Der Parameter <0815> ist unbekannt. M\u00F6chten dieser Parameter trotzdem akzeptieren?");
    QTest::newRow("unknown parameter answered No")
        << QStringList{"*/P[2]/W[2] Parameter=0815"} << none
        << QStringList{question + QStringLiteral(" (Probenahme 2, Messwert 2, Spalte Parameter *)")} << 1;
    QTest::newRow("unknown parameter accepted")
        << QStringList{"*/P[2]/W[2] Parameter=0815"} << accept
        << QStringList{question + QStringLiteral(" (Probenahme 2, Messwert 2, Spalte Parameter *; akzeptiert)"), kPassed} << 0;
    QTest::newRow("unknown parameter accepted, later fault")
        << QStringList{"*/P[1]/W[1] Parameter=0815", "*/P[2]/W[2] Messwert=12.5"} << accept
        << QStringList{question + QStringLiteral(" (Probenahme 1, Messwert 1, Spalte Parameter *; akzeptiert)"),
                       QStringLiteral("1204: Der Messwert <12.5> ist ung\u00FCltig. (Probenahme 2, Messwert 2, Spalte Messwert)")}
        << 1;
}

void TestQdtool::checkFaults()
{
    QFETCH(QStringList, edits);
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    QFETCH(int, exitCode);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    xml::Document doc;
    QVERIFY(doc.load(testDataPath("plausibility.qd")));
    for (const QString &edit : edits) {
        const int blank = edit.indexOf(QLatin1Char(' '));
        const int equals = edit.indexOf(QLatin1Char('='));
        xml::Element e = doc.selectSingleNode(edit.left(blank));
        QVERIFY2(!e.isNull(), qPrintable(edit));
        e.setAttribute(edit.mid(blank + 1, equals - blank - 1), edit.mid(equals + 1));
    }
    const QString path = tmp.filePath("fall.qd");
    doc.save(path);
    const QByteArray before = readAll(path);

    const Run r = runTool(QStringList{"--keydata", smallKeyData()} + options + QStringList{"check", path});
    QCOMPARE(r.out, expected);
    QCOMPARE(r.nExit, exitCode);
    QVERIFY(r.err.isEmpty());
    QCOMPARE(readAll(path), before); // check never writes the data set
}

void TestQdtool::checkSeveralFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected"); // {data} stands for the fixture folder
    QTest::addColumn<int>("exitCode");

    const QString fault = QStringLiteral(
        "1100: Die Kennzahl der Mess-/Probenahmestelle <1131000000017> ist ung\u00FCltig.  => ");
    QTest::newRow("pass and fault")
        << QStringList{"plausibility.qd", "export_small.qd"}
        << QStringList{"{data}/plausibility.qd:", kPassed, "{data}/export_small.qd:", "*" + fault}
        << 1;
    QTest::newRow("missing file wins")
        << QStringList{"export_small.qd", "fehlt.qd", "plausibility.qd"}
        << QStringList{"{data}/export_small.qd:", "*" + fault, "{data}/fehlt.qd:",
                       "*224: Fehler beim Laden der Datei \"{data}/fehlt.qd\".  ",
                       "{data}/plausibility.qd:", kPassed}
        << 2;
    QTest::newRow("not a data set")
        << QStringList{"keydata-small.dat", "plausibility.qd"}
        << QStringList{"{data}/keydata-small.dat:", "202: Das Dateiformat ist ung\u00FCltig.",
                       "{data}/plausibility.qd:", kPassed}
        << 2;
}

void TestQdtool::checkSeveralFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    QFETCH(int, exitCode);

    QStringList args{"--keydata", smallKeyData(), "check"};
    for (const QString &f : files)
        args << testDataPath(f);
    const Run r = runTool(args);
    QCOMPARE(r.nExit, exitCode);
    QCOMPARE(r.out.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QString want = expected.at(i);
        want.replace(QStringLiteral("{data}"), QStringLiteral(TIVOR_TEST_DATA_DIR));
        // A leading "*" marks a line given by its start only.
        if (want.startsWith(QLatin1Char('*')))
            QVERIFY2(r.out.at(i).startsWith(want.mid(1)), qPrintable(r.out.at(i)));
        else
            QCOMPARE(r.out.at(i), want);
    }
}

// Without --keydata the tool reads the desktop program's key-data file from its own folder.
void TestQdtool::defaultKeyDataBesideTheTool()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString tool = tmp.filePath("qdtool");
    QVERIFY(QFile::copy(toolPath(), tool));
    QVERIFY(QFile::setPermissions(tool, QFile::permissions(toolPath())));

    const QString keyData = tmp.filePath(QStringLiteral(TIVOR_EXE_NAME ".dat"));
    Run r = runTool({"check", testDataPath("plausibility.qd")}, tool);
    QCOMPARE(r.nExit, 2);
    QCOMPARE(r.out.size(), 1);
    QVERIFY2(r.out.at(0).startsWith(QStringLiteral("224: Fehler beim Laden der Datei \"%1\".").arg(keyData)),
             qPrintable(r.out.at(0)));

    QVERIFY(QFile::copy(smallKeyData(), keyData));
    r = runTool({"check", testDataPath("plausibility.qd")}, tool);
    QCOMPARE(r.out, QStringList{kPassed});
    QCOMPARE(r.nExit, 0);
}

// The written data set is the one the import makes in this process.
void TestQdtool::importWritesTheDataSet()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString out = tmp.filePath("import.qd");
    const Run r = runTool({"--keydata", smallKeyData(), "import", testDataPath("exchange_full.mng"), out});
    QCOMPARE(r.out, QStringList{});
    QCOMPARE(r.nExit, 0);

    xml::Document doc;
    g_nNextElementID = 1;
    const Outcome o = ExchangeImport::ImportExchangeFile(doc, testDataPath("exchange_full.mng"));
    QVERIFY2(o.ok(), qPrintable(o.text()));
    QCOMPARE(QString::fromLatin1(readAll(out)), QString::fromLatin1(doc.toBytes()));

    xml::Document written;
    QVERIFY(written.load(out));
    QCOMPARE(written.selectNodes("*/P").length(), 3);
    QCOMPARE(written.selectSingleNode("*/Kopf").getAttribute("Art_des_ueberwachten_Objekts"),
             QStringLiteral("Messnetz"));
}

void TestQdtool::importFailures_data()
{
    QTest::addColumn<QByteArray>("content"); // written to {tmp}/ein.mng; "-" writes no file
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");   // the start of the one line printed
    QTest::addColumn<int>("exitCode");

    const QByteArray full = readAll(testDataPath("exchange_full.mng"));
    QByteArray noIdent = full;
    noIdent.replace("/DATENAUSTAUSCH/V2.0/ASCII/<>/", "");
    QByteArray badLine = full;
    badLine.replace("\nW\t0001\tX", "\nQ\t0001\tX");

    QTest::newRow("identification missing") << noIdent << "aus.qd"
        << "9001: Der Text \"/DATENAUSTAUSCH/V2.0/ASCII/<>/\" fehlt." << 1;
    QTest::newRow("wrong data line") << badLine << "aus.qd"
        << "9000: Fehler in der Zeile \"Q\t0001\tX\t\t7,25\"." << 1;
    QTest::newRow("empty file") << QByteArray() << "aus.qd" << "202: Das Dateiformat ist ung\u00FCltig." << 1;
    QTest::newRow("only a NUL byte") << QByteArray(1, '\0') << "aus.qd"
        << "202: Das Dateiformat ist ung\u00FCltig." << 1;
    QTest::newRow("file missing") << QByteArray("-") << "aus.qd" << "Fehler: " << 2;
    QTest::newRow("template as target") << full << "aus.qdv"
        << "216: Die Dateiendung \"qdv\" ist ung\u00FCltig." << 2;
    QTest::newRow("target folder missing") << full << "fehlt/aus.qd" << "Fehler: " << 2;
}

void TestQdtool::importFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    QFETCH(int, exitCode);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString source = tmp.filePath("ein.mng");
    if (content != "-")
        QVERIFY(writeAll(source, content));
    const QString out = tmp.filePath(target);
    const Run r = runTool({"--keydata", smallKeyData(), "import", source, out});
    QCOMPARE(r.nExit, exitCode);
    QCOMPARE(r.out.size(), 1);
    QVERIFY2(r.out.at(0).startsWith(expected), qPrintable(r.out.at(0)));
    QVERIFY(!QFileInfo::exists(out));
}

// The written file holds what the export makes in this process from the checked data set.
void TestQdtool::exportWritesTheExchangeText()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // A sampling date stored as 2.3.2004: the check normalises it before the export.
    xml::Document doc;
    QVERIFY(doc.load(testDataPath("plausibility.qd")));
    doc.selectSingleNode("*/P[2]").setAttribute("Probenahme_Datum", "2.3.2004");
    doc.selectSingleNode("*/Kopf").setAttribute("Art_des_ueberwachten_Objekts", "Messnetz");
    doc.selectSingleNode("*/Kopf").setAttribute("Uebergeordnete_Objektkennzahl", "");
    doc.selectSingleNode("*/Kopf").setAttribute("Bezeichnung", "Messnetz Nord");
    const QString source = tmp.filePath("ein.qd");
    doc.save(source);
    const QByteArray before = readAll(source);

    const QString out = tmp.filePath("aus.mng");
    const Run r = runTool({"--keydata", smallKeyData(), "export", source, out});
    QCOMPARE(r.out, QStringList{});
    QCOMPARE(r.nExit, 0);

    const QByteArray written = readAll(out);
    QVERIFY(written.contains("\nP\tL-2\tQW\t02.03.2004\t30:09\tZ\t"));
    QVERIFY(written.contains("\nArt des \xFC" "berwachten Objekts:Me\xDFnetz\n"));
    QVERIFY(written.contains("\nLaborname:Hydrolab Wasseranalytik GmbH\n"));

    xml::Document expectedDoc;
    QVERIFY(ExchangeDocument::OpenDataSet(expectedDoc, source).ok());
    const CheckResult check = CheckPlausibility(HeaderCheckInputFromKopf(expectedDoc, m_Ref),
                                                expectedDoc, m_Ref, {});
    QVERIFY(check.passed());
    QByteArray expected;
    QVERIFY(Export::ExportExchangeText(expectedDoc, m_Ref.root(), expected).ok());
    QCOMPARE(QString::fromLatin1(written), QString::fromLatin1(expected));
    QCOMPARE(readAll(source), before); // the data set on disk stays as it was
}

void TestQdtool::exportFailures_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("expected"); // start of the one line on stdout; "" for none
    QTest::addColumn<int>("exitCode");

    QTest::newRow("check fault") << "{data}/export_small.qd" << "{tmp}/aus.mng" << QStringList{}
        << "1100: Die Kennzahl der Mess-/Probenahmestelle <1131000000017>" << 1;
    QTest::newRow("missing data set") << "{tmp}/fehlt.qd" << "{tmp}/aus.mng" << QStringList{}
        << "224: Fehler beim Laden der Datei" << 2;
    QTest::newRow("target folder missing") << "{data}/plausibility.qd" << "{tmp}/fehlt/aus.mng"
        << QStringList{} << "Fehler: " << 2;
    QTest::newRow("target is the data set") << "{tmp}/kopie.qd" << "{tmp}/kopie.qd" << QStringList{}
        << "" << 2;
    QTest::newRow("key data missing") << "{data}/plausibility.qd" << "{tmp}/aus.mng"
        << QStringList{"--keydata", "{tmp}/fehlt.dat"} << "224: Fehler beim Laden der Datei" << 2;
}

void TestQdtool::exportFailures()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QStringList, options);
    QFETCH(QString, expected);
    QFETCH(int, exitCode);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString copy = tmp.filePath("kopie.qd");
    QVERIFY(QFile::copy(testDataPath("plausibility.qd"), copy));
    const QByteArray before = readAll(copy);

    QStringList args = options.isEmpty() ? QStringList{"--keydata", "{kd}"} : options;
    args << "export" << source << target;
    const Run r = runTool(expand(args, tmp.path()));
    QCOMPARE(r.nExit, exitCode);
    if (expected.isEmpty()) {
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    } else {
        QCOMPARE(r.out.size(), 1);
        QVERIFY2(r.out.at(0).startsWith(expected), qPrintable(r.out.at(0)));
    }
    QCOMPARE(readAll(copy), before);
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{"kopie.qd"});
}

QTEST_GUILESS_MAIN(TestQdtool)
#include "tst_qdtool.moc"
