// The batch tool qdtool, run as a program: its command line, the one-line messages with their
// places, the files it writes and its exit status.
#include "TestSupport.h"
#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/PlausibilityCheck.h"
#include "document/ReferenceData.h"
#include "exchange/ExchangeImport.h"
#include "exchange/Export.h"
#include "report/ReportTransform.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The text is compared with a whole output line, number and colon included, so a change of wording
// in the tool needs the same change here. The umlauts are written as escapes, which keeps the
// comparison independent of the encoding in which the compiler reads the source.
const QString kPassed = QStringLiteral("500: Die Plausibilit\u00E4tspr\u00FCfung wurde erfolgreich durchgef\u00FChrt.");

// What one run left behind. runTool returns it with the defaults untouched when the program could
// not be started or crashed, so a test that compares nExit with 0, 1 or 2 fails by itself and
// needs no separate check for such runs.
struct Run
{
    // A normal exit yields a status of 0 or more, so -1 cannot be mistaken for a real one.
    int nExit = -1;
    // The newline that ends the last line adds no entry, so size() is the number of printed lines.
    // Blank lines in between stay as empty strings.
    QStringList out; // stdout, line by line
    QString err;
};

// TIVOR_BIN_DIR is a string literal supplied by the build; the compiler joins it with "/qdtool"
// into one literal before QStringLiteral sees it.
QString toolPath()
{
    return QStringLiteral(TIVOR_BIN_DIR "/qdtool");
}

// `env` replaces the environment when it is not empty; `workDir` is the working directory.
Run runTool(const QStringList &args, const QString &program = toolPath(),
            const QProcessEnvironment &env = QProcessEnvironment(), const QString &workDir = QString())
{
    // Runs the program to its end and collects both streams. All waits are without a time limit,
    // because printing a PDF through the browser engine may take long on a loaded machine; the
    // price is that a hanging tool also hangs its test.
    Run r;
    QProcess p;
    // An empty environment object means "inherit the one of this process", so this helper cannot
    // start the tool with no variables at all. headlessEnvironment() therefore begins with the
    // system's variables and removes some.
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    if (!p.waitForStarted(-1))
        return r;
    // Closes the tool's standard input. If it ever reads from there it gets end of file at once,
    // instead of waiting for input while the test waits for it to finish.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    // After a crash exitCode() has no meaning, so the result keeps its -1 and the output collected
    // up to then is dropped.
    if (p.exitStatus() != QProcess::NormalExit)
        return r;
    r.nExit = p.exitCode();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Splitting "a\nb\n" gives "a", "b" and an empty last entry, which is removed, leaving two
    // lines. No output at all splits into one empty string, which goes the same way, so a silent
    // run compares equal to an empty QStringList. Only one entry is removed: "a\n\n" still shows
    // its blank line.
    r.out = out.split(QLatin1Char('\n'));
    if (!r.out.isEmpty() && r.out.last().isEmpty())
        r.out.removeLast();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// plausibility.qd as a measurement network without identifier: a data set that passes the
// check, its second sampling's date stored as `date`.
bool loadExportable(xml::Document &doc, const char *date)
{
    // Changes the document in memory only; the caller saves it where the tool is to read it. The
    // date is a parameter because one test needs an unpadded spelling that the check has to
    // normalise, while another starts from the padded form.
    if (!doc.load(testDataPath("plausibility.qd")))
        return false;
    doc.selectSingleNode("*/P[2]").setAttribute("Probenahme_Datum", date);
    // A measurement network goes with an empty superior identifier here, so the object type and
    // the identifier are changed together. Setting one without the other would leave a combination
    // that this helper does not vouch for.
    xml::Element kopf = doc.selectSingleNode("*/Kopf");
    kopf.setAttribute("Art_des_ueberwachten_Objekts", "Messnetz");
    kopf.setAttribute("Uebergeordnete_Objektkennzahl", "");
    kopf.setAttribute("Bezeichnung", "Messnetz Nord");
    return true;
}

// The tool gets this file through --keydata and initTestCase loads the same one into m_Ref.
// Results computed in this process can be compared with the tool's output only as long as both use
// the same key data.
QString smallKeyData()
{
    return testDataPath(QStringLiteral("keydata-small.dat"));
}

// Replaces {data}, {kd} and {tmp} in the arguments.
QStringList expand(QStringList args, const QString &tmp)
{
    // The list is a copy, so the fetched test row stays unchanged. A placeholder is replaced
    // wherever it stands in an argument: "--keydata={kd}" works as well as a separate "{kd}", and
    // "{tmp}/a.qd" becomes a path in the test's temporary folder.
    for (QString &a : args) {
        a.replace(QStringLiteral("{data}"), QStringLiteral(TIVOR_TEST_DATA_DIR));
        a.replace(QStringLiteral("{kd}"), smallKeyData());
        a.replace(QStringLiteral("{tmp}"), tmp);
    }
    return args;
}

// The environment of a batch run without a screen: no platform, no display, nothing that
// prepares the browser engine (the tool has to do that itself).
QProcessEnvironment headlessEnvironment()
{
    // Starting from the system's environment keeps variables such as PATH and HOME, which the tool
    // and its libraries may need. Only those that would hand it a display or a prepared engine are
    // taken out.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "QTWEBENGINE_CHROMIUM_FLAGS"})
        env.remove(QString::fromLatin1(name));
    // As root the engine's sandbox cannot run; the tool turns it off by itself then.
    if (::geteuid() == 0)
        env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    return env;
}

// What pdfinfo tells about a PDF. Callers compare sizes.size() with nPages, which reveals a page
// whose size line was not recognised.
struct PdfPages
{
    // Stays 0 when pdfinfo printed no "Pages:" line, for example because the file is not a
    // readable PDF.
    int nPages = 0;
    QList<QSizeF> sizes; // in points, one per page
};

// Calls pdfinfo twice: the first call gives the number of pages, the second needs that number as
// the end of its range. Without a range pdfinfo prints a single "Page size:" line, with "-f 1 -l
// n" one numbered line for each page.
PdfPages pdfPages(const QString &pdf)
{
    PdfPages result;
    const QString info = PopplerOutput(QStringLiteral("pdfinfo"), {pdf});
    // The multiline option lets ^ and $ match at each line of the output; without it they would
    // match only at the ends of the whole text, and "Pages:" is not its first line.
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                                             QRegularExpression::MultilineOption).match(info);
    if (!pages.hasMatch())
        return result;
    result.nPages = pages.captured(1).toInt();
    const QString sizes = PopplerOutput(QStringLiteral("pdfinfo"),
                                        {"-f", "1", "-l", QString::number(result.nPages), pdf});
    // A line such as "Page    1 size: 595.28 x 841.89 pts (A4)" yields the two captures 595.28 and
    // 841.89. The pattern ends at "pts", so the paper name that may follow does not matter.
    const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                  QRegularExpression::MultilineOption);
    for (auto it = size.globalMatch(sizes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result.sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return result;
}

// The numbers of the samplings whose line "Lfd. Nr. der Probenahmestelle:" is in the text.
QList<int> samplingNumbers(const QString &text)
{
    // Returns the numbers in the order of the text and keeps duplicates, so a comparison with {1,
    // 2, 3} also proves the order and that no sampling is printed twice. A text without such a
    // line gives an empty list.
    QList<int> numbers;
    // The no-break space is named explicitly because \s does not match it unless Unicode
    // properties are switched on for the expression. Text taken from a PDF may have either kind of
    // blank between label and number.
    const QRegularExpression line(QStringLiteral("Lfd\\. Nr\\. der Probenahmestelle:[\\s\\x{00A0}]*(\\d+)"));
    for (auto it = line.globalMatch(text); it.hasNext();)
        numbers << it.next().captured(1).toInt();
    return numbers;
}

// Texts that only one of the two reports writes.
QStringList reportMarks(int resource)
{
    // reportHtml uses these lists in both directions: the marks of the requested report must be
    // present, those of the other one absent. A new mark must therefore not occur in the other
    // report. The same value shows the difference: this report splits 12,5 mg/l into the cells
    // "12" and ",5".
    if (resource == ReportTransform::kReport1)
        return {QStringLiteral("<th class=\"label\">Kennzahl der Anlage:</th><td>6110/1234/56789</td>"),
                QStringLiteral("<th colspan=\"2\">Messwert/ Unterschl.</th>"),
                QStringLiteral("<td>Blei</td><td></td><td>12</td><td>,5</td><td>mg/l</td>"),
                QStringLiteral("<td>Chlorid</td><td>&lt;</td><td>0</td><td>,003</td>")};
    // Any value other than kReport1 ends here. This report keeps the number in one cell as "12.5"
    // and puts the unit behind the parameter's name, so neither list can match the other's table.
    return {QStringLiteral("<th class=\"label\">Schnittstellenversion:</th><td class=\"wert\">2.0</td>"),
            QStringLiteral("<th class=\"label\">Kennzahl der Anlage / Messnetz:</th><td class=\"wert\">6110/1234/56789</td>"),
            QStringLiteral("Messwert / Unterschl\u00FCssel"),
            QStringLiteral("<td>Blei [mg/l]</td><td>K\u00F6nigswasseraufschluss</td><td></td><td>12.5</td>")};
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase first. A
// slot named like a test plus "_data" fills the table whose rows that test then receives one by
// one. The tests share only m_Ref: each one works in its own temporary folder, so they do not
// depend on files from one another and can be run singly.
class TestQdtool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void usage_data();
    void usage();
    void help();
    void optionSpellings_data();
    void optionSpellings();
    void checkFaults_data();
    void checkFaults();
    void checkSeveralFiles_data();
    void checkSeveralFiles();
    void defaultKeyDataBesideTheTool();
    void importWritesTheDataSet();
    void importFailures_data();
    void importFailures();
    void exportWritesTheExchangeText();
    void exportUnmappableCharacters_data();
    void exportUnmappableCharacters();
    void exportFailures_data();
    void exportFailures();
    void reportHtml_data();
    void reportHtml();
    void reportReadsAsPrintMode();
    void reportPdf_data();
    void reportPdf();
    void reportPdfLayout_data();
    void reportPdfLayout();
    void reportFailures_data();
    void reportFailures();
    void checkAll_data();
    void checkAll();
    void checkAllSeveralFiles();
    void checkAllJson();
    void checkExchangeFile_data();
    void checkExchangeFile();
    void exportWithoutKnownLaboratory_data();
    void exportWithoutKnownLaboratory();
    void unforeseenFailureIsOneLine();

private:
    // The small key data, loaded once for the whole class. The tests that rebuild an expected
    // result in this process pass it to the check, the export and the report transform.
    CReferenceData m_Ref;
};

// A failure here makes Qt Test leave out all other tests. A tool that was not built or key data
// that cannot be loaded thus shows as one clear message with the path or the reason, not as a
// failure in each row.
void TestQdtool::initTestCase()
{
    QVERIFY2(QFileInfo(toolPath()).isExecutable(), qPrintable(toolPath()));
    const Outcome o = m_Ref.LoadReferenceData(smallKeyData());
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

// Wrong command lines: exit status 2, a hint on stderr, nothing on stdout.
void TestQdtool::usage_data()
{
    // The rows hold placeholders that usage() expands before the run. Several name files that do
    // not exist, such as "a", "b" and "c": the mistake has to be found from the arguments, without
    // opening them.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"pruefen", "{data}/plausibility.qd"};
    QTest::newRow("check without file") << QStringList{"--keydata", "{kd}", "check"};
    QTest::newRow("--accept-question-marks for import")
        << QStringList{"--accept-question-marks", "import", "{data}/exchange_full.mng", "{tmp}/a.qd"};
    QTest::newRow("import with one file") << QStringList{"import", "{data}/exchange_full.mng"};
    QTest::newRow("import with three files") << QStringList{"import", "a", "b", "c"};
    QTest::newRow("export with one file") << QStringList{"export", "{data}/plausibility.qd"};
    QTest::newRow("keydata without file") << QStringList{"--keydata"};
    QTest::newRow("unknown option") << QStringList{"--schnell", "check", "{data}/plausibility.qd"};
    QTest::newRow("option after the command") << QStringList{"check", "--keydata", "{kd}"};
    QTest::newRow("accept option with import")
        << QStringList{"--accept-unknown-parameters", "import", "{data}/exchange_full.mng", "{tmp}/x.qd"};
    QTest::newRow("report with one file") << QStringList{"report", "{data}/report_small.qd"};
    QTest::newRow("report with three files")
        << QStringList{"report", "{data}/report_small.qd", "{tmp}/a.html", "{tmp}/b.html"};
    QTest::newRow("report: unknown form")
        << QStringList{"report", "--form", "3", "{data}/report_small.qd", "{tmp}/x.html"};
    QTest::newRow("report: unknown form, PDF")
        << QStringList{"report", "--form=144", "{data}/report_small.qd", "{tmp}/x.pdf"};
    QTest::newRow("report: form without number")
        << QStringList{"report", "{data}/report_small.qd", "{tmp}/x.html", "--form"};
    QTest::newRow("report: empty form") << QStringList{"report", "--form=", "{data}/report_small.qd", "{tmp}/x.html"};
    QTest::newRow("report: unknown option") << QStringList{"report", "--seiten", "{data}/report_small.qd", "{tmp}/x.html"};
    QTest::newRow("report: accept option")
        << QStringList{"--accept-unknown-parameters", "report", "{data}/report_small.qd", "{tmp}/x.html"};
    // No a.qd is created for this row, so the tool has to notice from the two names that the
    // report would overwrite its own source. A message about a missing file would go to stdout and
    // fail the test.
    QTest::newRow("report: target is the data set") << QStringList{"report", "{tmp}/a.qd", "{tmp}/a.qd"};
    QTest::newRow("page breaks with check") << QStringList{"--page-breaks", "check", "{data}/report_small.qd"};
    QTest::newRow("form after check") << QStringList{"check", "--form", "2", "{data}/report_small.qd"};
    QTest::newRow("all with export") << QStringList{"--all", "export", "{data}/plausibility.qd", "{tmp}/x.dpn"};
    QTest::newRow("all after report")
        << QStringList{"report", "--all", "{data}/report_small.qd", "{tmp}/x.html"};
    QTest::newRow("check: unknown format") << QStringList{"check", "--all", "--format", "xml", "{data}/plausibility.qd"};
    QTest::newRow("check: format without name") << QStringList{"check", "{data}/plausibility.qd", "--format"};
}

void TestQdtool::usage()
{
    QFETCH(QStringList, args);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const Run r = runTool(expand(args, tmp.path()));
    // Status 2 alone would not tell a wrong command line from an unreadable file, which has the
    // same status. The difference lies in the streams: usage errors leave stdout empty and write
    // to stderr, while file errors print their line on stdout.
    QCOMPARE(r.nExit, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.contains(QStringLiteral("qdtool --help")));
    // Many rows name a target in this folder, so the empty folder proves that the command line was
    // refused before any output file was opened.
    QVERIFY(QDir(tmp.path()).isEmpty());
}

void TestQdtool::help()
{
    // Help that was asked for is a success: status 0 and text on stdout, in contrast to the hint
    // on stderr after a wrong call.
    for (const QString &option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Run r = runTool({option});
        QCOMPARE(r.nExit, 0);
        const QString text = r.out.join(QLatin1Char('\n'));
        // The synopsis lines are matched word for word, including brackets and placeholder names.
        // A new option in the help text needs its change here as well.
        QVERIFY(text.contains(QStringLiteral("qdtool [--keydata DATEI] [--accept-unknown-parameters] check DATEI...")));
        QVERIFY(text.contains(QStringLiteral("qdtool [--keydata DATEI] import AUSTAUSCHDATEI AUSGABE.qd")));
        QVERIFY(text.contains(QStringLiteral("qdtool [--keydata DATEI] [--accept-unknown-parameters] export DATEI.qd AUSGABE")));
        QVERIFY(text.contains(QStringLiteral("qdtool [--keydata DATEI] report [--form 1|2] [--page-breaks] DATEI.qd AUSGABE")));
        QVERIFY(text.contains(QStringLiteral("Exit-Status")));
        // The blanks count too: two before the option and eight behind it, so this line also fixes
        // the column in which the descriptions start.
        QVERIFY(text.contains(QStringLiteral("  --accept-question-marks        Nur export: Zeichen, die Windows-1252 nicht")));
    }
}

// How options are written: "--x V" and "--x=V" mean the same, before or after the command as
// the option allows; the user's mistakes are named as typed. `err` is the first line on stderr
// ("" for none), `out` the first line on stdout ("*" for any), `mark` a text of the written file.
void TestQdtool::optionSpellings_data()
{
    // Each row gives a complete command line. Rows that name a mark must write to {tmp}/r.html,
    // since optionSpellings() looks for the text in that file.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("mark");

    const QString passed = QStringLiteral("500: Die Plausibilit\u00E4tspr\u00FCfung wurde erfolgreich durchgef\u00FChrt.");
    const QString report2 = QStringLiteral("Schnittstellenversion:");
    QTest::newRow("--keydata V") << QStringList{"--keydata", "{kd}", "check", "{data}/plausibility.qd"} << 0 << ""
                                 << passed << "";
    QTest::newRow("--keydata=V") << QStringList{"--keydata={kd}", "check", "{data}/plausibility.qd"} << 0 << ""
                                 << passed << "";
    QTest::newRow("--format V after the command")
        << QStringList{"--keydata", "{kd}", "check", "--format", "json", "{data}/plausibility.qd"} << 0 << "" << "["
        << "";
    QTest::newRow("--format=V before the command")
        << QStringList{"--keydata", "{kd}", "--format=json", "check", "{data}/plausibility.qd"} << 0 << "" << "["
        << "";
    QTest::newRow("--form V") << QStringList{"--keydata", "{kd}", "report", "--form", "2", "{data}/report_small.qd",
                                             "{tmp}/r.html"}
                              << 0 << "" << "" << report2;
    QTest::newRow("--form=V before the command")
        << QStringList{"--keydata", "{kd}", "--form=2", "report", "{data}/report_small.qd", "{tmp}/r.html"} << 0 << ""
        << "" << report2;
    // --form is given twice, 2 before the command and 1 after it. The mark is a label cell as
    // report 1 writes it; report 2 has "Kennzahl der Anlage / Messnetz:" there, so the row fails
    // if the earlier value wins.
    QTest::newRow("the last value counts")
        << QStringList{"--keydata", "{kd}", "--form=2", "report", "--form", "1", "{data}/report_small.qd",
                       "{tmp}/r.html"}
        << 0 << "" << "" << "Kennzahl der Anlage:</th><td>";
    // After "--" the word "--all" is a file name. No such file exists, so the run ends with status
    // 2 through a file error on stdout; the empty stderr shows that it was not taken for a usage
    // error.
    QTest::newRow("a file after --")
        << QStringList{"--keydata", "{kd}", "check", "--", "--all"} << 2 << "" << "*" << "";
    // The word after --keydata is its value whatever it looks like, so the tool looks for a
    // key-data file named "--all" and reports that on stdout. Were it read as a switch, the
    // message would be about a missing value, on stderr.
    QTest::newRow("a value that looks like an option")
        << QStringList{"--keydata", "--all", "check", "{data}/plausibility.qd"} << 2 << "" << "*" << "";

    // From here on the rows are usage errors: status 2, nothing on stdout and a first stderr line
    // that quotes the argument exactly as typed, with its "=value" if it had one.
    QTest::newRow("unknown option") << QStringList{"--schnell", "check", "x"} << 2
                                    << "qdtool: Unbekannte Option \"--schnell\"." << "" << "";
    QTest::newRow("unknown option with a value") << QStringList{"--schnell=1", "check", "x"} << 2
                                                 << "qdtool: Unbekannte Option \"--schnell=1\"." << "" << "";
    QTest::newRow("switch with a value") << QStringList{"--all=1", "check", "x"} << 2
                                         << "qdtool: Unbekannte Option \"--all=1\"." << "" << "";
    QTest::newRow("unknown letter") << QStringList{"-x", "check", "x"} << 2 << "qdtool: Unbekannte Option \"-x\"."
                                    << "" << "";
    QTest::newRow("letters after -h") << QStringList{"-hx", "check", "x"} << 2
                                      << "qdtool: Unbekannte Option \"-hx\"." << "" << "";
    QTest::newRow("a dash before the command") << QStringList{"-", "check", "x"} << 2
                                               << "qdtool: Unbekannte Option \"-\"." << "" << "";
    QTest::newRow("-- before the command") << QStringList{"--", "check", "x"} << 2
                                           << "qdtool: Unbekannte Option \"--\"." << "" << "";
    // A known option in the wrong place gets a message of its own, which tells the user to move
    // it. "Unbekannte Option" would send him looking for a spelling mistake.
    QTest::newRow("general option after the command")
        << QStringList{"check", "--keydata", "{kd}"} << 2 << "qdtool: \"--keydata\": Optionen stehen vor dem Befehl."
        << "" << "";
    QTest::newRow("switch with a value after the command")
        << QStringList{"check", "--all=1", "x"} << 2 << "qdtool: \"--all=1\": Optionen stehen vor dem Befehl." << ""
        << "";
    QTest::newRow("--keydata without value") << QStringList{"--keydata"} << 2
                                             << "qdtool: Zu --keydata fehlt die Datei." << "" << "";
    QTest::newRow("--keydata= without value") << QStringList{"--keydata=", "check", "x"} << 2
                                              << "qdtool: Zu --keydata fehlt die Datei." << "" << "";
    // An empty argument, as a shell passes for an unset quoted variable, counts as a missing
    // value, just like "--keydata=" and a --keydata at the very end.
    QTest::newRow("--keydata with an empty value") << QStringList{"--keydata", "", "check", "x"} << 2
                                                   << "qdtool: Zu --keydata fehlt die Datei." << "" << "";
    QTest::newRow("--form without value") << QStringList{"report", "a", "b", "--form"} << 2
                                          << "qdtool: Zu --form fehlt die Nummer des Reports (1 oder 2)." << "" << "";
    QTest::newRow("--format without value") << QStringList{"--format"} << 2
                                            << "qdtool: Zu --format fehlt das Format (text oder json)." << "" << "";
    QTest::newRow("--form=V unknown") << QStringList{"--form=3", "report", "a", "b"} << 2
                                      << "qdtool: Unbekannter Report \"3\" bei --form (1 oder 2)." << "" << "";
    QTest::newRow("--format V unknown") << QStringList{"check", "--format", "xml", "a"} << 2
                                        << "qdtool: Unbekanntes Format \"xml\" bei --format (text oder json)." << ""
                                        << "";
    QTest::newRow("no command") << QStringList{"--accept-unknown-parameters"} << 2
                                << "qdtool: Es fehlt der Befehl (check, import, export oder report)." << "" << "";
    QTest::newRow("unknown command") << QStringList{"pruefen", "a"} << 2
                                     << "qdtool: Unbekannter Befehl \"pruefen\"." << "" << "";
    QTest::newRow("option of another command") << QStringList{"--page-breaks", "check", "a"} << 2
                                               << "qdtool: --form und --page-breaks gelten nur f\u00FCr report." << ""
                                               << "";
}

void TestQdtool::optionSpellings()
{
    QFETCH(QStringList, args);
    QFETCH(int, exit);
    QFETCH(QString, err);
    QFETCH(QString, out);
    QFETCH(QString, mark);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const Run r = runTool(expand(args, tmp.path()));
    QCOMPARE(r.nExit, exit);
    // section() with 0, 0 takes the text up to the first newline and gives an empty string for
    // empty input, so a row with "" as its error expects nothing in that first line. The rest of
    // the message is checked only for the hint below.
    QCOMPARE(r.err.section(QLatin1Char('\n'), 0, 0), err);
    if (!err.isEmpty())
        QVERIFY(r.err.contains(QStringLiteral("(qdtool --help)")));
    // value(0) returns an empty string when there is no line at all, where at(0) would assert. A
    // row with "" here therefore stands for a run that printed nothing.
    if (out != QLatin1String("*"))
        QCOMPARE(r.out.value(0), out);
    if (!mark.isEmpty())
        QVERIFY2(readAll(tmp.filePath(QStringLiteral("r.html"))).contains(mark.toUtf8()), qPrintable(mark));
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
    // The message has two line breaks before "=>", as checkAllJson shows for the same fault. In
    // text form each break becomes a blank, hence the two blanks here: one message stays one line
    // and scripts can read the output line by line.
    QTest::newRow("header: Kennzahl with reason on one line")
        << QStringList{"*/Kopf Uebergeordnete_Objektkennzahl=0999012300001"} << none
        << QStringList{QStringLiteral("1001: Die Kennzahl des \u00FCbergeordneten Objekts <0999012300001> ist ung\u00FCltig.  => Die Objektart ist ung\u00FCltig. (Feld Kennzahl *)")}
        << 1;
    // An unknown laboratory is not a fault: the data set passes with status 0.
    // exportWithoutKnownLaboratory follows the same case through the export.
    QTest::newRow("header: unknown laboratory shows the first one")
        << QStringList{"*/Kopf Labor=XYZ"} << none << QStringList{kPassed} << 0;
    // The date has the right form but does not exist, since February 2004 had 29 days. The row
    // thus covers the calendar and not just the pattern of digits and dots.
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
    // A batch run cannot ask the user, so the question is printed as a fault and answered No:
    // status 1 and no line about a passed check.
    QTest::newRow("unknown parameter answered No")
        << QStringList{"*/P[2]/W[2] Parameter=0815"} << none
        << QStringList{question + QStringLiteral(" (Probenahme 2, Messwert 2, Spalte Parameter *)")} << 1;
    // With the option the same question is printed with "akzeptiert" inside the brackets, the
    // check goes on, and the line about the passed check follows with status 0.
    QTest::newRow("unknown parameter accepted")
        << QStringList{"*/P[2]/W[2] Parameter=0815"} << accept
        << QStringList{question + QStringLiteral(" (Probenahme 2, Messwert 2, Spalte Parameter *; akzeptiert)"), kPassed} << 0;
    // The accepted parameter comes first in the order of the check, the wrong value later. Two
    // lines in this order show that accepting really continues the check, and status 1 that an
    // acceptance does not hide a later fault.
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
    // Taken after save() rather than from the fixture, because saving may lay out the XML
    // differently from the file that was loaded. The comparison at the end is then about the tool
    // alone.
    const QByteArray before = readAll(path);

    const Run r = runTool(QStringList{"--keydata", smallKeyData()} + options + QStringList{"check", path});
    QCOMPARE(r.out, expected);
    QCOMPARE(r.nExit, exitCode);
    QVERIFY(r.err.isEmpty());
    QCOMPARE(readAll(path), before); // check never writes the data set
}

void TestQdtool::checkSeveralFiles_data()
{
    // With more than one file the lines of each are preceded by its path and a colon; checkFaults
    // shows that a single file has no such heading.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected"); // {data} stands for the fixture folder
    QTest::addColumn<int>("exitCode");

    // Ends right after "=> ", so it is used as the start of a line. The reason that follows is
    // left open on purpose and may change without breaking these rows.
    const QString fault = QStringLiteral(
        "1100: Die Kennzahl der Mess-/Probenahmestelle <1131000000017> ist ung\u00FCltig.  => ");
    QTest::newRow("pass and fault")
        << QStringList{"plausibility.qd", "export_small.qd"}
        << QStringList{"{data}/plausibility.qd:", kPassed, "{data}/export_small.qd:", "*" + fault}
        << 1;
    // The three files end with a fault (1), a load error (2) and a pass (0); the status of the
    // whole run is the highest, 2. The last file is still checked, so a missing one does not end
    // the run.
    QTest::newRow("missing file wins")
        << QStringList{"export_small.qd", "fehlt.qd", "plausibility.qd"}
        << QStringList{"{data}/export_small.qd:", "*" + fault, "{data}/fehlt.qd:",
                       "*224: Fehler beim Laden der Datei \"{data}/fehlt.qd\".  ",
                       "{data}/plausibility.qd:", kPassed}
        << 2;
    // The key data can be read but is not a data set. For check that counts as a file that could
    // not be checked, status 2, and not as a fault found in a data set.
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
    // Comparing the sizes first keeps r.out.at(i) in range in the loop and reports a missing or
    // surplus line as such.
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
    // The copy makes the temporary folder the tool's "own folder". The build folder may already
    // have a key-data file, which would spoil the first half of this test.
    const QString tool = tmp.filePath("qdtool");
    QVERIFY(QFile::copy(toolPath(), tool));
    QVERIFY(QFile::setPermissions(tool, QFile::permissions(toolPath())));

    // The file is named after the desktop program, not after qdtool, so both programs can share
    // one file in an installation folder.
    const QString keyData = tmp.filePath(QStringLiteral(TIVOR_EXE_NAME ".dat"));
    // This run must come before the key data is copied. It proves where the tool looks: the error
    // names the full path beside the tool. The second run, with the same arguments, then passes
    // only because that file has appeared.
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
    // The counter is global to the process. Earlier work here may have moved it on, while the tool
    // starts in a fresh process; without the reset the ID attributes could differ and the
    // comparison of the files would fail.
    g_nNextElementID = 1;
    const Outcome o = ExchangeImport::ImportExchangeFile(doc, testDataPath("exchange_full.mng"));
    QVERIFY2(o.ok(), qPrintable(o.text()));
    // Latin-1 turns each byte into exactly one character, so comparing the strings is as strict as
    // comparing the bytes, but a failure shows readable text.
    QCOMPARE(QString::fromLatin1(readAll(out)), QString::fromLatin1(doc.toBytes()));

    // The comparison above would also hold if tool and test made the same mistake. Reading the
    // file back and looking at known contents of the fixture, three samplings and the object type,
    // guards against that.
    xml::Document written;
    QVERIFY(written.load(out));
    QCOMPARE(written.selectNodes("*/P").length(), 3);
    QCOMPARE(written.selectSingleNode("*/Kopf").getAttribute("Art_des_ueberwachten_Objekts"),
             QStringLiteral("Messnetz"));
}

void TestQdtool::importFailures_data()
{
    // The exit status separates two kinds of failure: 1 when the exchange file was read but its
    // content is wrong, 2 when a file cannot be read or written or the target's name is refused.
    // None of them may leave an output file.
    QTest::addColumn<QByteArray>("content"); // written to {tmp}/ein.mng; "-" writes no file
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");   // the start of the one line printed
    QTest::addColumn<int>("exitCode");

    const QByteArray full = readAll(testDataPath("exchange_full.mng"));
    // The faulty inputs are made from the good fixture by one replacement each, so nothing else in
    // them is wrong. The replaced text must occur in the fixture: if it did not, the content would
    // stay valid, the import would succeed and the row would fail.
    QByteArray noIdent = full;
    noIdent.replace("/DATENAUSTAUSCH/V2.0/ASCII/<>/", "");
    QByteArray badLine = full;
    // Changes the letter that begins one value line into one that the format does not know. The
    // tabs and the value 7,25 in the expected message come from that line of the fixture, so a
    // change there has to be made here too.
    badLine.replace("\nW\t0001\tX", "\nQ\t0001\tX");

    QTest::newRow("identification missing") << noIdent << "aus.qd"
        << "9001: Der Text \"/DATENAUSTAUSCH/V2.0/ASCII/<>/\" fehlt." << 1;
    QTest::newRow("wrong data line") << badLine << "aus.qd"
        << "9000: Fehler in der Zeile \"Q\t0001\tX\t\t7,25\"." << 1;
    QTest::newRow("empty file") << QByteArray() << "aus.qd" << "202: Das Dateiformat ist ung\u00FCltig." << 1;
    // Built with an explicit length because a "\0" literal without one would give an empty array,
    // which is the row before. Both count as a wrong file format.
    QTest::newRow("only a NUL byte") << QByteArray(1, '\0') << "aus.qd"
        << "202: Das Dateiformat ist ung\u00FCltig." << 1;
    QTest::newRow("file missing") << QByteArray("-") << "aus.qd" << "Fehler: " << 2;
    // The import itself would succeed here; the template extension of the target is what is
    // refused. That makes it a status 2, like other problems with the output.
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
    // The marker leaves the source file out altogether. An empty array would not do as a marker,
    // since an empty file is a case of its own.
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
    QVERIFY(loadExportable(doc, "2.3.2004"));
    const QString source = tmp.filePath("ein.qd");
    doc.save(source);
    // Compared at the end: the check normalises the date in memory for the export, and this change
    // must not find its way back into the user's data set.
    const QByteArray before = readAll(source);

    const QString out = tmp.filePath("aus.mng");
    const Run r = runTool({"--keydata", smallKeyData(), "export", source, out});
    QCOMPARE(r.out, QStringList{});
    QCOMPARE(r.nExit, 0);

    const QByteArray written = readAll(out);
    // Stored as 2.3.2004, written as 02.03.2004. The padded date shows that the tool exports the
    // document after the check has worked on it, not the one it read.
    QVERIFY(written.contains("\nP\tL-2\tQW\t02.03.2004\t30:09\tZ\t"));
    // The literal is split after \xFC because a hex escape takes all hex digits that follow, and
    // "be" would be swallowed by it. \xDF needs no split, as "n" is no hex digit. The bytes also
    // show the one-byte encoding, and that the stored "Messnetz" is written with a sharp s.
    QVERIFY(written.contains("\nArt des \xFC" "berwachten Objekts:Me\xDFnetz\n"));
    QVERIFY(written.contains("\nLaborname:Hydrolab Wasseranalytik GmbH\n"));

    xml::Document expectedDoc;
    QVERIFY(ExchangeDocument::OpenDataSet(expectedDoc, source).ok());
    // The same steps as in the tool, and in this order: open, check, export. The check changes
    // expectedDoc, so an export made before it would hold the date as stored and differ from the
    // written file.
    const CheckResult check = CheckPlausibility(HeaderCheckInputFromKopf(expectedDoc, m_Ref),
                                                expectedDoc, m_Ref, {});
    QVERIFY(check.passed());
    QByteArray expected;
    QVERIFY(Export::ExportExchangeText(expectedDoc, m_Ref.root(), expected).ok());
    QCOMPARE(QString::fromLatin1(written), QString::fromLatin1(expected));
    QCOMPARE(readAll(source), before); // the data set on disk stays as it was
}

// Characters that the exchange file cannot hold: one line per place and nothing written, or
// with --accept-question-marks the same lines and "?" in their place.
void TestQdtool::exportUnmappableCharacters_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("refused") << false;
    QTest::newRow("accepted") << true;
}

void TestQdtool::exportUnmappableCharacters()
{
    QFETCH(bool, accept);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    xml::Document doc;
    QVERIFY(doc.load(testDataPath("plausibility.qd")));
    // Two characters outside Windows-1252 in fields that are exported, and one in Messprogramm,
    // which is not. Only two lines are expected below, so the search must be limited to what
    // really goes into the exchange file.
    doc.selectSingleNode("*/Kopf").setAttribute("Betreff", QStringLiteral("Bericht \u4E2D"));
    doc.selectSingleNode("*/P[1]").setAttribute("Bemerkung", QStringLiteral("a \u2192 b"));
    doc.selectSingleNode("*/P[1]").setAttribute("Messprogramm", QStringLiteral("\u2192 not exported"));
    const QString source = tmp.filePath("ein.qd");
    doc.save(source);

    const QString out = tmp.filePath("aus.mng");
    QStringList args{"--keydata", smallKeyData()};
    if (accept)
        args << "--accept-question-marks";
    args << "export" << source << out;
    const Run r = runTool(args);
    // Both runs print the same places; the suffix alone tells whether a question mark was written
    // there or the export was refused.
    const QString suffix = accept ? QStringLiteral(" (als \"?\" geschrieben)") : QString();
    // The parentheses around the list are needed: the preprocessor does not treat braces as
    // grouping and would take the comma between the two strings for a separator of macro
    // arguments.
    QCOMPARE(r.out, (QStringList{
        QStringLiteral("Kopf, Feld Betreff: Das Zeichen \u201E\u4E2D\u201C (U+4E2D) kann in der Austauschdatei "
                       "(Windows-1252) nicht dargestellt werden.") + suffix,
        QStringLiteral("Probenahme 1, Spalte Bemerkung: Das Zeichen \u201E\u2192\u201C (U+2192) kann in der "
                       "Austauschdatei (Windows-1252) nicht dargestellt werden.") + suffix}));
    // A refused export is a problem of the content, hence status 1 and no file. Accepting turns
    // the same finding into a success with a file.
    QCOMPARE(r.nExit, accept ? 0 : 1);
    QCOMPARE(QFileInfo::exists(out), accept);
    if (accept) {
        const QByteArray written = readAll(out);
        // Each character becomes exactly one "?", and its neighbours stay as they were.
        QVERIFY(written.contains("\nBetreff:Bericht ?\n"));
        QVERIFY(written.contains("\nB\ta ? b\r"));
    }
}

void TestQdtool::exportFailures_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("expected"); // start of the one line on stdout; "" for none
    QTest::addColumn<int>("exitCode");

    // Export checks the data set first and prints the fault it finds, with status 1, just as the
    // check command would for this file. The other rows are about files and names and end with 2.
    QTest::newRow("check fault") << "{data}/export_small.qd" << "{tmp}/aus.mng" << QStringList{}
        << "1100: Die Kennzahl der Mess-/Probenahmestelle <1131000000017>" << 1;
    QTest::newRow("missing data set") << "{tmp}/fehlt.qd" << "{tmp}/aus.mng" << QStringList{}
        << "224: Fehler beim Laden der Datei" << 2;
    QTest::newRow("target folder missing") << "{data}/plausibility.qd" << "{tmp}/fehlt/aus.mng"
        << QStringList{} << "Fehler: " << 2;
    // Writing the export over its own source would destroy the data set, so this is refused as a
    // usage error: nothing on stdout, a message on stderr. kopie.qd exists in this test, and its
    // bytes are compared afterwards.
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
    // The copy is made for every row, not just for the one that uses it. The final listing can
    // then expect the same single entry in all cases.
    QVERIFY(QFile::copy(testDataPath("plausibility.qd"), copy));
    const QByteArray before = readAll(copy);

    // A row's options replace the usual --keydata instead of being added to it, so that the
    // missing key-data file is the only one named.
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
    // Files and folders are both listed, so this catches a half-written target, a temporary file
    // left behind and a missing target folder that the tool would have created.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{"kopie.qd"});
}

// The HTML of both reports: the bytes the style sheet writes for the data set read as print
// mode reads it, with the file name as given and the page-break paragraph before every
// sampling but the first when asked for.
void TestQdtool::reportHtml_data()
{
    QTest::addColumn<QStringList>("before"); // options before the command
    QTest::addColumn<QStringList>("after");  // options after it
    QTest::addColumn<int>("resource");
    QTest::addColumn<bool>("pageBreaks");

    const int r1 = ReportTransform::kReport1;
    const int r2 = ReportTransform::kReportSchnittstelle;
    // The rows vary the spelling and the place of the options together with the report, so form
    // and page breaks are seen before and after the command and with both forms of a value.
    QTest::newRow("default: report 1") << QStringList{} << QStringList{} << r1 << false;
    QTest::newRow("form 1, page breaks") << QStringList{} << QStringList{"--form", "1", "--page-breaks"} << r1 << true;
    QTest::newRow("form 2") << QStringList{} << QStringList{"--form", "2"} << r2 << false;
    QTest::newRow("form=2, page breaks before the command")
        << QStringList{"--page-breaks"} << QStringList{"--form=2"} << r2 << true;
}

void TestQdtool::reportHtml()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, resource);
    QFETCH(bool, pageBreaks);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString source = testDataPath("report_small.qd");
    const QString out = tmp.filePath("bericht.html");
    const Run r = runTool(QStringList{"--keydata", smallKeyData()} + before + QStringList{"report"} + after
                          + QStringList{source, out});
    QCOMPARE(r.out, QStringList{});
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QCOMPARE(r.nExit, 0);

    const QString html = QString::fromUtf8(readAll(out));
    for (const QString &mark : reportMarks(resource))
        QVERIFY2(html.contains(mark), qPrintable(mark));
    // The report that was not asked for. Its marks must be missing, otherwise the test would not
    // notice a tool that always writes the same report or both of them.
    const int other = resource == ReportTransform::kReport1 ? ReportTransform::kReportSchnittstelle
                                                            : ReportTransform::kReport1;
    for (const QString &mark : reportMarks(other))
        QVERIFY2(!html.contains(mark), qPrintable(mark));
    QVERIFY(html.contains(QStringLiteral("Anlagen\u00FCberwachung - Analysenergebnisse")));
    QVERIFY(html.contains(QStringLiteral("<b>Datei:\u00A0</b>") + source));

    // Before each sampling's line its paragraph: a page break from the second sampling on.
    const QStringList parts = html.split(QStringLiteral("Lfd. Nr. der Probenahmestelle:"));
    QCOMPARE(parts.size(), 4);
    for (int n = 1; n <= 3; ++n) {
        const QString &part = parts.at(n - 1);
        // Takes the last paragraph before the label. The length is the position of its "</p>" plus
        // the 4 characters of that tag minus the start: for "<p></p>" at 100 the end tag is at
        // 103, which gives 7 characters.
        const int p = part.lastIndexOf(QStringLiteral("<p"));
        QVERIFY(p >= 0);
        const QString paragraph = part.mid(p, part.indexOf(QStringLiteral("</p>"), p) + 4 - p);
        const QString expected = pageBreaks && n > 1 ? QStringLiteral("<p style=\"page-break-before:always\"></p>")
                                                     : QStringLiteral("<p></p>");
        QCOMPARE(paragraph, expected);
    }
    // Two breaks for three samplings, since the first has none. Counting over the whole file also
    // shows that the style is used nowhere else, and not at all when it was not requested.
    QCOMPARE(html.count(QStringLiteral("page-break-before")), pageBreaks ? 2 : 0);

    // The whole file is what the report transform writes in this process.
    xml::Document doc;
    QVERIFY(ExchangeDocument::ReadFile(doc, source).ok());
    ExchangeDocument::NormalizeCodes(doc);
    // The name passed here has to be the string given on the command line, because it is printed
    // in the "Datei:" line. NormalizeCodes comes before the rendering for the same reason as in
    // the tool: the reports look up texts by the bare code.
    QCOMPARE(readAll(out), ReportTransform::RenderReportBytes(resource, doc, m_Ref, source, pageBreaks));
}

// The data set is read as print mode reads it: codes written as "code: text" are cut to the
// code, so the reports find their texts; a data set of an older version is not refused. The
// "Datei:" line carries the name as it was given, also a relative one.
void TestQdtool::reportReadsAsPrintMode()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    xml::Document doc;
    QVERIFY(doc.load(testDataPath("report_small.qd")));
    // The stored text is wrong on purpose. If the medium is cut to "QW", the report prints
    // "Quellwasser" from the key data; if the stored text got through, "falsch" would be in the
    // output, and the last line of this test looks for that word.
    doc.selectSingleNode("*/P[1]").setAttribute("Medium", "QW: Quellwasser (falsch)");
    doc.selectSingleNode("*/Kopf").setAttribute("Labor", "101: irgendein Labor");
    doc.documentElement().setAttribute("AppVersion", "1.0");
    doc.save(tmp.filePath("daten.qd"));

    // Source and target are relative names, so the working directory is set to the temporary
    // folder. The report must then show "daten.qd" just as given and not an absolute path. The
    // target also tries the short extension ".htm".
    const Run r = runTool({"--keydata", smallKeyData(), "report", "daten.qd", "aus.htm"}, toolPath(),
                          QProcessEnvironment(), tmp.path());
    QCOMPARE(r.out, QStringList{});
    QCOMPARE(r.nExit, 0);
    const QString html = QString::fromUtf8(readAll(tmp.filePath("aus.htm")));
    QVERIFY(html.contains(QStringLiteral("<b>Datei:\u00A0</b>daten.qd</div>")));
    QVERIFY(html.contains(QStringLiteral("<td>Stichprobe</td><th>Medium:</th><td>Quellwasser</td>")));
    QVERIFY(html.contains(QStringLiteral("<th class=\"label\">Laborname:</th><td colspan=\"3\">"
                                         "Landeslabor f\u00FCr Umwelt- und Wasseranalytik</td>")));
    QVERIFY(!html.contains(QStringLiteral("falsch")));
}

// A PDF, printed by the browser engine on A4 in a run without screen or prepared environment.
// The data set has three samplings: with page breaks each has a page of its own, without them
// they share fewer pages.
void TestQdtool::reportPdf_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("label"); // a label only this report prints

    QTest::newRow("report 1") << "1" << "bericht.pdf" << "Anzahl Probenahmestellen:";
    QTest::newRow("report 2, upper-case extension") << "2" << "bericht.PDF" << "Schnittstellenversion:";
}

void TestQdtool::reportPdf()
{
    QFETCH(QString, form);
    QFETCH(QString, target);
    QFETCH(QString, label);
    // The PDF can only be judged with these two programs. On a machine without them the test is
    // reported as skipped, which stays visible in the log, instead of failing for a reason outside
    // the tool.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdfinfo and pdftotext (poppler-utils) are needed to read the PDF files.");

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // Read before the first run. The footer check accepts this date or the one at the time of the
    // check, so a run that passes midnight does not fail.
    const QDate today = QDate::currentDate();
    // Indexed by the loop's bool: pages[0] is the number without page breaks, pages[1] the number
    // with them.
    int pages[2] = {0, 0};
    for (const bool pageBreaks : {false, true}) {
        // The number 0 or 1 in front keeps the two files apart, for example "0bericht.PDF" and
        // "1bericht.PDF", and leaves the extension as the row gives it. The extension is what
        // makes the tool write a PDF.
        const QString out = tmp.filePath(QString::number(pageBreaks) + target);
        QStringList args{"--keydata", smallKeyData(), "report", "--form", form};
        if (pageBreaks)
            args << "--page-breaks";
        args << testDataPath("report_small.qd") << out;
        const Run r = runTool(args, toolPath(), headlessEnvironment());
        QCOMPARE(r.out, QStringList{});
        QVERIFY2(r.nExit == 0, qPrintable(r.err));
        // Nothing of the engine's own notes.
        QCOMPARE(r.err, QString());
        QVERIFY(readAll(out).startsWith("%PDF-"));

        const PdfPages pdf = pdfPages(out);
        QVERIFY(pdf.nPages >= 1);
        QCOMPARE(pdf.sizes.size(), pdf.nPages);
        for (const QSizeF &size : pdf.sizes) {
            // A4 portrait: 210 mm x 297 mm.
            QVERIFY2(qAbs(size.width() - 595.28) < 1.0 && qAbs(size.height() - 841.89) < 1.0,
                     qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        }
        pages[pageBreaks] = pdf.nPages;

        QString all;
        for (int page = 1; page <= pdf.nPages; ++page) {
            const QString text = PdfText(out, page, true);
            all += text;
            // With page breaks, page 1 holds sampling 1 and nothing of another, and so on. This
            // relies on each sampling of the fixture fitting on one page.
            if (pageBreaks)
                QCOMPARE(samplingNumbers(text), QList<int>{page});
            // Each page's footer: its number of all and the print date.
            QVERIFY2(text.contains(QStringLiteral("Seite %1 von %2").arg(page).arg(pdf.nPages)), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Gedruckt am ") + today.toString(QStringLiteral("dd.MM.yyyy")))
                         || text.contains(QStringLiteral("Gedruckt am ")
                                          + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
                     qPrintable(text));
        }
        QVERIFY(all.contains(QStringLiteral("Anlagen\u00FCberwachung - Analysenergebnisse")));
        QVERIFY(all.contains(label));
        QVERIFY(all.contains(QStringLiteral("Sickerwasserschacht S1")));
        // Checked over all pages together, so that no sampling is lost or repeated when several
        // share a page.
        QCOMPARE(samplingNumbers(all), (QList<int>{1, 2, 3}));
    }
    QCOMPARE(pages[1], 3);
    // Without breaks the samplings must move together, which leaves one or two pages. Equal
    // numbers would mean that the option has no effect.
    QVERIFY2(pages[0] < pages[1], qPrintable(QStringLiteral("%1 pages without page breaks").arg(pages[0])));
}

void TestQdtool::reportPdfLayout_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("report 1") << "1";
    QTest::newRow("report 2") << "2";
}

// Text without break points (a long path in the "Datei:" line, a line of 250 "X" in the
// assessment) wraps inside the page instead of shrinking it; every sampling's heading shares
// its page with the first row of its values (the values heading never ends a page).
void TestQdtool::reportPdfLayout()
{
    QFETCH(QString, form);
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdfinfo and pdftotext (poppler-utils) are needed to read the PDF files.");

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QString folderName;
    // Appends the 26 letters until at least 160 characters are reached: six rounds give 156, the
    // seventh 182. That is longer than a line of the report, yet below the 255 bytes that common
    // file systems allow for one name.
    while (folderName.size() < 160)
        folderName += QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    QVERIFY(QDir(tmp.path()).mkdir(folderName));
    const QString source = tmp.path() + QLatin1Char('/') + folderName + QStringLiteral("/daten.qd");
    QVERIFY(source.size() >= 178);

    // Samplings of 1 to 23 values, so that their headings fall everywhere on the pages, and one
    // longer than a page; the first value of sampling n has the code Z000n.
    constexpr int kTall = 20;
    const QString xs(250, QLatin1Char('X'));
    // The data set is written by hand because its shape matters here and no fixture has it. The
    // XML declaration says iso-8859-1, which has to agree with the toLatin1() that writes the
    // file.
    QString text = QStringLiteral(
        "<?xml version='1.0' encoding='iso-8859-1'?>\n"
        "<Datenaustausch AppInfo=\"TIVOR qualitativ (V 2.0.0)\" AppVersion=\"2.0.0\" ID=\"1\">\n"
        "<Kopf Ueberwachungsdatum=\"12.03.2024\" Art_des_ueberwachten_Objekts=\"#1\" "
        "Uebergeordnete_Objektkennzahl=\"6110123456789\" Bezeichnung=\"Deponie\" Labor=\"101\" ID=\"2\"/>\n"
        "<Beurteilung ID=\"3\"><Z Text=\"Vorher.\"/><Z Text=\"%1\"/></Beurteilung>\n").arg(xs);
    // The header elements above use the IDs 1 to 3; counting from 10 keeps those of samplings and
    // values unique in the document.
    int id = 10;
    const int nSamplings = 40;
    for (int n = 1; n <= nSamplings; ++n) {
        text += QStringLiteral("<P ID=\"%1\" Mess_und_Probenahmestelle=\"6110123456790\" "
                               "Name_der_Mess_und_Probenahmestelle=\"Stelle %2\" Probenahme_Datum=\"13.03.2024\" "
                               "Probenahme_Uhrzeit=\"14:05\" Medium=\"AW\" Probengewinnung=\"S\">\n")
                    .arg(id++)
                    .arg(n);
        // Sampling 20 is longer than a page.
        const int nValues = n == kTall ? 91 : (n * 7) % 23 + 1;
        for (int v = 0; v < nValues; ++v)
            text += QStringLiteral("<W ID=\"%1\" Parameter=\"%2\" Sonderzeichen=\"\" Messwert=\"1,5\" "
                                   "Probenvorbehandlung=\"\"/>\n")
                        .arg(id++)
                        .arg(v == 0 ? QStringLiteral("Z%1").arg(n, 4, 10, QLatin1Char('0')) : QStringLiteral("0404"));
        text += QStringLiteral("</P>\n");
    }
    text += QStringLiteral("</Datenaustausch>\n");
    QVERIFY(writeAll(source, text.toLatin1()));

    const QString out = tmp.filePath(QStringLiteral("bericht.pdf"));
    const Run r = runTool({"--keydata", smallKeyData(), "report", "--form", form, source, out}, toolPath(),
                          headlessEnvironment());
    QVERIFY2(r.nExit == 0, qPrintable(r.out.join(QLatin1Char('\n'))));
    const PdfPages pdf = pdfPages(out);
    // More than two pages are needed, or the page changes that this test is about would not occur.
    QVERIFY(pdf.nPages > 2);

    // Nothing is shrunk: the heading keeps its 12 pt, and no word reaches past the page.
    const QString boxes = PopplerOutput(QStringLiteral("pdftotext"), {"-bbox", out, "-"});
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    bool bHeadingSeen = false;
    int nWords = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++nWords;
        // The right edge of each word has to stay 30 pt inside the page, at 565.3 or less. A line
        // that does not wrap would reach beyond that, or make the engine scale the page down,
        // which the height below detects.
        QVERIFY2(m.captured(3).toDouble() <= 595.3 - 30, qPrintable(m.captured(5)));
        // Only the first such word is measured, the one in the report's heading. Scaled to 90
        // percent, a box of 12 pt would be 10.8 high and fail the limit of 11.
        if (m.captured(5).startsWith(QStringLiteral("Anlagen")) && !bHeadingSeen) {
            bHeadingSeen = true;
            const double height = m.captured(4).toDouble() - m.captured(2).toDouble();
            QVERIFY2(height > 11, qPrintable(QString::number(height)));
        }
    }
    // Guards the loop itself: if the pattern matched nothing, for instance after a change in the
    // format of pdftotext, the checks inside would never run and the test would pass without
    // having looked at anything.
    QVERIFY(nWords > 100);
    QVERIFY(bHeadingSeen);

    // Every character is there, wrapped over several lines.
    QStringList pages;
    for (int page = 1; page <= pdf.nPages; ++page)
        pages << PdfText(out, page, true);
    const QString all = pages.join(QString());
    QString joined = all;
    // Removing all white space closes the gaps where a text was wrapped, so the full path and all
    // 250 "X" can be found as one run. The check after it uses the text with its line breaks: no
    // run of 120 may be left there, which proves that the line was really broken.
    joined.remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY(joined.contains(folderName + QStringLiteral("/daten.qd")));
    QVERIFY(joined.contains(xs));
    QVERIFY(!all.contains(QString(120, QLatin1Char('X'))));

    for (int n = 1; n <= nSamplings; ++n) {
        // Page numbers in this loop count from 0, as the list does, and -1 means that no page
        // shows this sampling. The messages add 1 to match the PDF.
        int headingPage = -1;
        for (int page = 0; page < pages.size(); ++page)
            if (samplingNumbers(pages.at(page)).contains(n))
                headingPage = page;
        QVERIFY2(headingPage >= 0, qPrintable(QString::number(n)));
        // Heading and first value must be on the same page. If the table's heading stayed behind
        // at the foot of a page, Z000n would turn up on the next one and this fails with the
        // number of the sampling.
        QVERIFY2(pages.at(headingPage).contains(QStringLiteral("Z%1").arg(n, 4, 10, QLatin1Char('0'))),
                 qPrintable(QStringLiteral("sampling %1 on page %2").arg(n).arg(headingPage + 1)));
        // The long one goes on over the next page, under its repeated values heading.
        if (n == kTall) {
            // 91 values do not fit on the rest of a page, so there must be a following one. It
            // either has no sampling heading at all or begins the next sampling, 21, after the end
            // of this one; any other number would mean that the samplings are out of order.
            QVERIFY(headingPage + 1 < pages.size());
            QVERIFY(samplingNumbers(pages.at(headingPage + 1)).isEmpty()
                    || samplingNumbers(pages.at(headingPage + 1)).first() == kTall + 1);
            // The word is a column title and not among the values, which leave that attribute
            // empty. Finding it on the next page shows that the table's heading is repeated there.
            QVERIFY2(pages.at(headingPage + 1).contains(QStringLiteral("Probenvorbehandlung")),
                     qPrintable(pages.at(headingPage + 1)));
        }
    }
}

// Data sets that cannot be read and outputs that cannot be written: one line, exit status 2,
// no output file.
void TestQdtool::reportFailures_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected"); // the start of the one line printed

    const QString missing = QStringLiteral("224: Fehler beim Laden der Datei \"{tmp}/fehlt.qd\".");
    const QString notDataSet = QStringLiteral("202: Das Dateiformat ist ung\u00FCltig.");
    // Each failure is tried with an HTML and a PDF target. The message for a bad source must not
    // depend on the kind of output that was to be written.
    QTest::newRow("missing file") << "{tmp}/fehlt.qd" << "{tmp}/aus.html" << missing;
    QTest::newRow("missing file, PDF") << "{tmp}/fehlt.qd" << "{tmp}/aus.pdf" << missing;
    // The key-data file serves as a readable file that is no data set. For a report this ends with
    // status 2, unlike the import, where wrong content gives 1.
    QTest::newRow("wrong root") << "{kd}" << "{tmp}/aus.html" << notDataSet;
    QTest::newRow("wrong root, PDF") << "{kd}" << "{tmp}/aus.pdf" << notDataSet;
    QTest::newRow("output folder missing") << "{data}/report_small.qd" << "{tmp}/fehlt/aus.html"
        << "Fehler: {tmp}/fehlt/aus.html: ";
    QTest::newRow("output folder missing, PDF") << "{data}/report_small.qd" << "{tmp}/fehlt/aus.pdf"
        << "Fehler: {tmp}/fehlt/aus.pdf: ";
}

void TestQdtool::reportFailures()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, expected);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QStringList args = expand({"--keydata", "{kd}", "report", source, target}, tmp.path());
    const Run r = runTool(args, toolPath(), headlessEnvironment());
    QCOMPARE(r.nExit, 2);
    QCOMPARE(r.out.size(), 1);
    // The expected text contains {tmp} as well, so it takes the same way through expand() as the
    // arguments; the list of one string is only wrapping for that.
    const QString want = expand({expected}, tmp.path()).at(0);
    QVERIFY2(r.out.at(0).startsWith(want), qPrintable(r.out.at(0)));
    // Source and key data lie elsewhere or do not exist, so the folder has to be as empty as
    // before the run, without a partial report.
    QVERIFY(QDir(tmp.path()).isEmpty());
}

namespace {
// A copy of plausibility.qd in `dir` under `name` with the edits "xpath attribute=value".
QString EditedDataSet(const QTemporaryDir &dir, const QString &name, const QStringList &edits)
{
    // Returns the path of the saved copy, or an empty string when the fixture cannot be loaded or
    // a path finds no element. A caller can test for that with isEmpty(), because QVERIFY cannot
    // be used in a function that returns a value.
    xml::Document doc;
    if (!doc.load(testDataPath("plausibility.qd")))
        return QString();
    for (const QString &edit : edits) {
        const int blank = int(edit.indexOf(QLatin1Char(' ')));
        // The search for "=" starts at the blank, so an "=" in front of it, in the path, would do
        // no harm. The path itself must still be free of blanks, while the value may contain both
        // characters.
        const int equals = int(edit.indexOf(QLatin1Char('='), blank));
        xml::Element e = doc.selectSingleNode(edit.left(blank));
        if (e.isNull())
            return QString();
        e.setAttribute(edit.mid(blank + 1, equals - blank - 1), edit.mid(equals + 1));
    }
    const QString path = dir.filePath(name);
    doc.save(path);
    return path;
}
} // namespace

// The full check of one data set: every fault on a line of its own, in the order of the
// check's steps, then the summary line.
void TestQdtool::checkAll_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QStringList>("options"); // {all} stands for --all after the command
    QTest::addColumn<QStringList>("expected"); // {file} stands for the data set's path
    QTest::addColumn<int>("exitCode");

    const QStringList all{"check", "--all"};
    const QString question = QStringLiteral(
        "1206: Der Parameter <0815> ist unbekannt. M\u00F6chten dieser Parameter trotzdem akzeptieren?");
    const QString value = QStringLiteral("1204: Der Messwert <1.5> ist ung\u00FCltig. (Probenahme 1, Messwert 1, Spalte Messwert)");
    // Even a clean data set gets its summary line, after the line about the passed check, so a
    // script finds the count in the last line in all cases with --all.
    QTest::newRow("passes") << QStringList{} << all << QStringList{kPassed, "{file}: 0 Fehler"} << 0;
    // The edits are listed in another order than the expected lines. The check goes through the
    // header, then sampling 1 with its values, then sampling 2, so the value of sampling 1 is
    // reported before the date of sampling 2.
    QTest::newRow("faults of header, value and sampling")
        << QStringList{"*/Kopf Betreff=", "*/P[2] Probenahme_Datum=31.02.2004", "*/P[1]/W[1] Messwert=1.5"} << all
        << QStringList{QStringLiteral("1004: Feld <Betreff> muss angegeben werden. (Feld Betreff *)"), value,
                       QStringLiteral("1101: Das Datum der Probenahme <31.02.2004> ist ung\u00FCltig. (Probenahme 2, Spalte Datum *)"),
                       "{file}: 3 Fehler"}
        << 1;
    // An empty medium and an unknown one have different numbers, 1104 and 1108. Both are reported,
    // since with --all the check continues after a fault.
    QTest::newRow("option before the command")
        << QStringList{"*/P[1] Medium=", "*/P[2] Medium=GW"} << QStringList{"--all", "check"}
        << QStringList{QStringLiteral("1104: Das Medium der Probenahme muss angegeben werden. (Probenahme 1, Spalte Medium *)"),
                       QStringLiteral("1108: Das Medium der Probenahme <GW> ist ung\u00FCltig. (Probenahme 2, Spalte Medium *)"),
                       "{file}: 2 Fehler"}
        << 1;
    QTest::newRow("unknown parameter is a fault")
        << QStringList{"*/P[2]/W[2] Parameter=0815", "*/P[1]/W[1] Messwert=1.5"} << all
        << QStringList{value, question + QStringLiteral(" (Probenahme 2, Messwert 2, Spalte Parameter *)"),
                       "{file}: 2 Fehler"}
        << 1;
    // An accepted parameter is counted apart from the faults: 1 Fehler and 1 akzeptiert, not 2
    // Fehler. The other fault still decides the status, and the line about the passed check is
    // missing.
    QTest::newRow("unknown parameter accepted, other fault")
        << QStringList{"*/P[2]/W[2] Parameter=0815", "*/P[1]/W[1] Messwert=1.5"}
        << QStringList{"--accept-unknown-parameters", "check", "--all"}
        << QStringList{value, question + QStringLiteral(" (Probenahme 2, Messwert 2, Spalte Parameter *; akzeptiert)"),
                       "{file}: 1 Fehler, 1 unbekannter Parameter akzeptiert"}
        << 1;
    // With acceptances only, the data set passes: 0 Fehler and status 0. The two rows together
    // also cover the singular and the plural of the summary text.
    QTest::newRow("unknown parameters accepted only")
        << QStringList{"*/P[2]/W[2] Parameter=0815", "*/P[1]/W[1] Parameter=0815"}
        << QStringList{"--accept-unknown-parameters", "check", "--all"}
        << QStringList{question + QStringLiteral(" (Probenahme 1, Messwert 1, Spalte Parameter *; akzeptiert)"),
                       question + QStringLiteral(" (Probenahme 2, Messwert 2, Spalte Parameter *; akzeptiert)"),
                       kPassed, "{file}: 0 Fehler, 2 unbekannte Parameter akzeptiert"}
        << 0;
    // Naming the default format must not switch on anything else: without --all there is only the
    // first fault and no summary line.
    QTest::newRow("text format as without the option")
        << QStringList{"*/Kopf Betreff="} << QStringList{"check", "--format=text"}
        << QStringList{QStringLiteral("1004: Feld <Betreff> muss angegeben werden. (Feld Betreff *)")} << 1;
}

void TestQdtool::checkAll()
{
    QFETCH(QStringList, edits);
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    QFETCH(int, exitCode);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = EditedDataSet(tmp, QStringLiteral("fall.qd"), edits);
    QVERIFY(!path.isEmpty());
    const QByteArray before = readAll(path);

    const Run r = runTool(QStringList{"--keydata", smallKeyData()} + options + QStringList{path});
    expected.replaceInStrings(QStringLiteral("{file}"), path);
    QCOMPARE(r.out, expected);
    QCOMPARE(r.nExit, exitCode);
    QVERIFY(r.err.isEmpty());
    QCOMPARE(readAll(path), before); // the check never writes the data set
}

void TestQdtool::checkAllSeveralFiles()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString good = EditedDataSet(tmp, QStringLiteral("gut.qd"), {});
    const QString bad = EditedDataSet(tmp, QStringLiteral("fehler.qd"), {"*/P[1] Probengewinnung=Q", "*/P[2]/W[1] Messwert="});
    const QString missing = tmp.filePath(QStringLiteral("fehlt.qd"));
    const Run r = runTool({"--keydata", smallKeyData(), "check", "--all", good, bad, missing});
    QCOMPARE(r.nExit, 2);
    // These eight lines are known in full. After them come two more, the load error, of which only
    // the start is fixed because a reason may follow, and the summary of the missing file.
    const QStringList expected{
        good + ":", kPassed, good + ": 0 Fehler",
        bad + ":",
        QStringLiteral("1109: Die Probengewinnung <Q> ist ung\u00FCltig. (Probenahme 1, Spalte Probengewinnung *)"),
        QStringLiteral("1202: Der Messwert muss angegeben werden. (Probenahme 2, Messwert 1, Spalte Messwert)"),
        bad + ": 2 Fehler",
        missing + ":"};
    QCOMPARE(r.out.mid(0, expected.size()), expected);
    QCOMPARE(r.out.size(), expected.size() + 2);
    QVERIFY2(r.out.at(expected.size()).startsWith(QStringLiteral("224: Fehler beim Laden der Datei \"%1\".").arg(missing)),
             qPrintable(r.out.at(expected.size())));
    // A file that could not be read gets "nicht geprüft" and not "0 Fehler", which a reader would
    // take for a pass. It also raises the status of the whole run to 2.
    QCOMPARE(r.out.last(), missing + QStringLiteral(": nicht gepr\u00FCft"));
}

// The JSON output is one array of every line of every file, valid JSON, with the message
// number, the text as the message box shows it and the place as data.
void TestQdtool::checkAllJson()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString good = EditedDataSet(tmp, QStringLiteral("gut.qd"), {});
    // Three faults of different kinds, for the header, a sampling and a value, so that each kind
    // of place appears once in the JSON output.
    const QString bad = EditedDataSet(tmp, QStringLiteral("fehler.qd"),
                                      {"*/Kopf Uebergeordnete_Objektkennzahl=0999012300001",
                                       "*/P[2] Probenahme_Uhrzeit=", "*/P[2]/W[2] Parameter=0815"});
    const QString exchange = tmp.filePath(QStringLiteral("kaputt.mng"));
    // The identification line is right and the next line is not, so the file is recognised as an
    // exchange file and then fails in its content.
    QVERIFY(writeAll(exchange, "/DATENAUSTAUSCH/V2.0/ASCII/<>/\r\nfalsch\r\n"));

    const Run r = runTool({"--keydata", smallKeyData(), "--accept-unknown-parameters", "check", "--all",
                           "--format", "json", good, bad, exchange});
    QCOMPARE(r.nExit, 1);
    QJsonParseError error;
    // runTool has split the output into lines; joining them with newlines restores the text for
    // the parser. Any line outside the array, such as a heading or a summary, would make it
    // invalid JSON.
    const QJsonDocument json = QJsonDocument::fromJson(r.out.join(QLatin1Char('\n')).toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QVERIFY(json.isArray());
    const QJsonArray lines = json.array();
    // Three entries come from the faulty data set and one from the exchange file. The good one
    // adds none: neither the passed message nor the summaries appear in JSON.
    QCOMPARE(lines.size(), 4);

    // The header fault: the text with its line breaks, the field as place.
    QJsonObject o = lines.at(0).toObject();
    QCOMPARE(o.value("file").toString(), bad);
    QCOMPARE(o.value("number").toInt(), 1001);
    QCOMPARE(o.value("text").toString(),
             QStringLiteral("Die Kennzahl des \u00FCbergeordneten Objekts <0999012300001> ist ung\u00FCltig.\n\n=> Die Objektart ist ung\u00FCltig."));
    QJsonObject place = o.value("place").toObject();
    QCOMPARE(place.value("kind").toString(), QStringLiteral("header"));
    QCOMPARE(place.value("control").toInt(), 1019);
    QCOMPARE(place.value("field").toString(), QStringLiteral("Kennzahl *"));
    QCOMPARE(place.value("text").toString(), QStringLiteral("Feld Kennzahl *"));
    // The key is present only for accepted parameters. A reader must treat its absence as "not
    // accepted".
    QVERIFY(!o.contains("accepted"));

    // Then the second sampling's own fault, before its values.
    o = lines.at(1).toObject();
    QCOMPARE(o.value("number").toInt(), 1102);
    place = o.value("place").toObject();
    QCOMPARE(place.value("kind").toString(), QStringLiteral("sampling"));
    QCOMPARE(place.value("sampling").toInt(), 2);
    QCOMPARE(place.value("column").toInt(), 4);
    QCOMPARE(place.value("columnName").toString(), QStringLiteral("Uhrzeit *"));
    QCOMPARE(place.value("text").toString(), QStringLiteral("Probenahme 2, Spalte Uhrzeit *"));

    // The accepted unknown parameter: a value's place, numbers from 1.
    o = lines.at(2).toObject();
    QCOMPARE(o.value("number").toInt(), 1206);
    QCOMPARE(o.value("accepted").toBool(), true);
    place = o.value("place").toObject();
    QCOMPARE(place.value("kind").toString(), QStringLiteral("value"));
    QCOMPARE(place.value("sampling").toInt(), 2);
    QCOMPARE(place.value("value").toInt(), 2);
    QCOMPARE(place.value("column").toInt(), 1);
    QCOMPARE(place.value("columnName").toString(), QStringLiteral("Parameter *"));

    // The exchange file's format fault: no place.
    o = lines.at(3).toObject();
    QCOMPARE(o.value("file").toString(), exchange);
    // Only the range is checked, since the format faults begin at 9000, as importFailures shows
    // with 9000 and 9001.
    QVERIFY(o.value("number").toInt() >= 9000);
    // isNull() is true for a JSON null but not for a missing key, so the entry must have "place"
    // with the value null. Programs that read the output can then rely on the key.
    QVERIFY(o.value("place").isNull());

    // Nothing to report: an empty array.
    const Run passing = runTool({"--keydata", smallKeyData(), "check", "--format", "json", "--all", good});
    // Without faults the output still has to be an array. An empty output would not parse and
    // would force each reader to handle a special case.
    QCOMPARE(passing.nExit, 0);
    const QJsonDocument empty = QJsonDocument::fromJson(passing.out.join(QLatin1Char('\n')).toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(empty.array().size(), 0);
}

// An exchange file is imported as the import command does and then checked: its own format
// fault first (and then nothing else), or every fault of the imported data set.
void TestQdtool::checkExchangeFile_data()
{
    QTest::addColumn<QStringList>("edits");     // of plausibility.qd before it is exported
    QTest::addColumn<QByteArray>("content");    // instead of the export when not empty
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("expected");  // {file} stands for the exchange file's path
    QTest::addColumn<int>("exitCode");

    // One fault each in the header, in sampling 2 and in a value of sampling 1. They survive the
    // way through the export and import, and are expected in the order of the check.
    const QStringList faults{"*/Kopf Betreff=", "*/P[2] Medium=GW", "*/P[1]/W[2] Parameter=0816"};
    const QString betreff = QStringLiteral("1004: Feld <Betreff> muss angegeben werden. (Feld Betreff *)");
    QTest::newRow("every fault of the imported data set")
        << faults << QByteArray() << "fall.mng" << true
        << QStringList{betreff,
                       QStringLiteral("1206: Der Parameter <0816> ist unbekannt. M\u00F6chten dieser Parameter trotzdem "
                                      "akzeptieren? (Probenahme 1, Messwert 2, Spalte Parameter *)"),
                       QStringLiteral("1108: Das Medium der Probenahme <GW> ist ung\u00FCltig. (Probenahme 2, Spalte Medium *)"),
                       "{file}: 3 Fehler"}
        << 1;
    QTest::newRow("first fault only without --all") << faults << QByteArray() << "fall.mng" << false
                                                    << QStringList{betreff} << 1;
    // The extension is not one of an exchange file, so the tool has to recognise the format by the
    // content.
    QTest::newRow("passing exchange file, known by its first line")
        << QStringList{} << QByteArray() << "fall.txt" << true << QStringList{kPassed, "{file}: 0 Fehler"} << 0;
    // The single NUL byte makes the content non-empty, which is what selects it in
    // checkExchangeFile(); an empty array would mean "use the export". The explicit length is
    // needed because the literal alone ends at its first byte.
    QTest::newRow("empty exchange file") << QStringList{} << QByteArray("\0", 1) << "leer.dpn" << true
                                         << QStringList{QStringLiteral("202: Das Dateiformat ist ung\u00FCltig."),
                                                        "{file}: 1 Fehler"}
                                         << 1;
}

void TestQdtool::checkExchangeFile()
{
    QFETCH(QStringList, edits);
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(bool, all);
    QFETCH(QStringList, expected);
    QFETCH(int, exitCode);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(name);
    if (content.isEmpty()) {
        xml::Document doc;
        // Calls the export directly, without a check before it. The export command would refuse
        // these faulty data sets, so the tool itself could not produce the file that this test
        // needs.
        QVERIFY(ExchangeDocument::OpenDataSet(doc, EditedDataSet(tmp, QStringLiteral("quelle.qd"), edits)).ok());
        QByteArray text;
        QVERIFY(Export::ExportExchangeText(doc, m_Ref.root(), text).ok());
        QVERIFY(writeAll(path, text));
    } else {
        QVERIFY(writeAll(path, content));
    }

    QStringList args{"--keydata", smallKeyData(), "check"};
    if (all)
        args << "--all";
    const Run r = runTool(args << path);
    expected.replaceInStrings(QStringLiteral("{file}"), path);
    QCOMPARE(r.out, expected);
    QCOMPARE(r.nExit, exitCode);
}

// A data set whose laboratory is empty or not in the key data: checked, exported with an empty
// "Laborname:" line; an exchange file with an empty "Labor - ID:" imports and exports again.
void TestQdtool::exportWithoutKnownLaboratory_data()
{
    QTest::addColumn<QString>("labor");
    QTest::newRow("empty") << QString();
    QTest::newRow("unknown") << QStringLiteral("777");
}

void TestQdtool::exportWithoutKnownLaboratory()
{
    QFETCH(QString, labor);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    xml::Document doc;
    QVERIFY(loadExportable(doc, "02.03.2004"));
    doc.selectSingleNode("*/Kopf").setAttribute("Labor", labor);
    const QString source = tmp.filePath("ein.qd");
    doc.save(source);

    const QString out = tmp.filePath("aus.mng");
    Run r = runTool({"--keydata", smallKeyData(), "export", source, out});
    QCOMPARE(r.out, QStringList{});
    QCOMPARE(r.nExit, 0);
    const QByteArray written = readAll(out);
    // The two lines are searched as one piece, for example "Labor - ID:777" followed by
    // "Laborname:" with nothing behind it. The identifier is kept as stored even though there is
    // no name for it.
    QVERIFY2(written.contains("\nLabor - ID:" + labor.toLatin1() + "\nLaborname:\n"), written.constData());

    // The exchange file goes through the import and out again.
    const QString imported = tmp.filePath("zurueck.qd");
    r = runTool({"--keydata", smallKeyData(), "import", out, imported});
    QCOMPARE(r.out, QStringList{});
    QCOMPARE(r.nExit, 0);
    const QString again = tmp.filePath("nochmal.mng");
    r = runTool({"--keydata", smallKeyData(), "export", imported, again});
    QCOMPARE(r.out, QStringList{});
    QCOMPARE(r.nExit, 0);
    // Export, import and a second export must give the same bytes. Otherwise something would be
    // lost or changed each time a file without a known laboratory is passed on.
    QCOMPARE(readAll(again), written);
}

// A failure that no command foresees (here: the memory of a run with a limit on its address
// space does not hold a file of 8 GB) is one line "Fehler: ..." and exit status 2, no abort.
void TestQdtool::unforeseenFailureIsOneLine()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString huge = tmp.filePath("riesig.qd");
    {
        // The inner block ends the life of the file object, which closes the file before the tool
        // opens it.
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The cast comes before the shift because 8 << 30 does not fit into an int. The result is
        // 8 * 1024^3 bytes.
        QVERIFY(f.resize(qint64(8) << 30)); // sparse: takes no room on the disk
    }
    // Uses QProcess directly, since runTool has no way to set a limit for the child.
    QProcess p;
    // The function runs in the child process after the fork and before the tool is started, so the
    // limit holds for the tool and not for this test. At that point only very simple calls are
    // allowed; setrlimit is a plain system call and allocates nothing.
    p.setChildProcessModifier([] {
        // Soft and hard limit are both 3 GiB: room for the program and its libraries, but not for
        // the 8 GiB of the file. The cast is needed here too, as 3 << 30 is 3221225472 and exceeds
        // the largest int.
        const rlimit limit{rlim_t(3) << 30, rlim_t(3) << 30};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    p.start(toolPath(), {"--keydata", smallKeyData(), "check", huge});
    QVERIFY(p.waitForStarted(-1));
    QVERIFY(p.waitForFinished(-1));
    // Checked before the status: an uncaught exception would end the program by a signal, which
    // counts as a crash exit and not as a normal one.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 2);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines, QStringList{QStringLiteral("Fehler: Der Arbeitsspeicher reicht nicht aus.")});
}

// Creates a QCoreApplication instead of a GUI application, so the test runs without a display. The
// work with the browser engine is done in the tool's own process. The line after it includes the
// moc output, which is needed because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestQdtool)
#include "tst_qdtool.moc"
