// The main form driven through its real widgets: header fields and their rules, the command
// pre-processing, keyboard and closing, the file commands with their refusals, dropped files,
// help, the check command and the import and export commands.

#include "TestSupport.h"
#include "gui/GuiTestSupport.h"

#include "ui/Platform.h"
#include "ui/RunningCopies.h"
#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/PlausibilityCheck.h"
#include "document/ReferenceData.h"
#include "document/xml/Xml.h"
#include "exchange/ExchangeFileTypes.h"
#include "exchange/ExchangeImport.h"
#include "grids/CMesswertList.h"
#include "grids/CProbenahmeList.h"
#include "mainform/CUeberwachungDlg.h"
#include "ui/ResourceIds.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cerrno>
#include <memory>

using namespace ids;

namespace {

// A command without handler: only the pre-processing runs.
const int kPreprocessingOnly = 0;

// Searches the current data set on every call instead of keeping an element, so a test that has
// just opened, imported or created a data set reads the header of that one. Tests also write
// through the returned element, as headerTransfer does.
xml::Element Kopf()
{
    return DataDocument().selectSingleNode(QStringLiteral("*/Kopf"));
}

// Tests compare the result with QString() for "nothing stored"; QCOMPARE treats a null and an
// empty string as equal, so that comparison does not tell a missing attribute from an empty one.
QString KopfAttribute(const QString &name)
{
    return Kopf().getAttribute(name);
}

// A data set file with the given Kopf attributes (the others empty) and one sampling.
QByteArray DataSetText(const QMap<QString, QString> &kopf, const QString &appVersion = QStringLiteral("2.0.0"))
{
    // Stays empty for an empty map, which gives a plain <Kopf/>; the "newer version" row of
    // openFailures_data relies on that.
    QString attributes;
    // A QMap is walked in key order, so the attributes come out sorted by name. Each brings its
    // own leading blank, and escaping the value keeps a quote or an ampersand from breaking the
    // XML.
    for (auto it = kopf.cbegin(); it != kopf.cend(); ++it)
        attributes += QStringLiteral(" %1=\"%2\"").arg(it.key(), it.value().toHtmlEscaped());
    // The two-string arg() fills %1 and %2 in a single pass, so a percent sign with a digit inside
    // an attribute value is not replaced again. The single sampling and value give tests a data
    // set that is not empty.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
                                        "<Datenaustausch AppInfo=\"x\" AppVersion=\"%1\">\n"
                                        "<Kopf%2/>\n"
                                        "<P Mess_und_Probenahmestelle=\"6150012300001\" Probenahme_Datum=\"01.03.2004\">"
                                        "<W Parameter=\"0001\" Messwert=\"1\"/></P>\n"
                                        "</Datenaustausch>\n")
                             .arg(appVersion, attributes);
    // The bytes must match the encoding named in the XML declaration; characters outside Latin-1
    // would be lost here, so the test values stay within it.
    return text.toLatin1();
}

// The elements of the data set.
QList<xml::Element> Samplings()
{
    // The path finds P elements at any depth in document order, so Samplings().at(1) is the second
    // sampling of the file. The list is built anew per call and does not follow later changes to
    // the data set.
    return DataDocument().selectNodes(QStringLiteral(".//P")).elements();
}
QList<xml::Element> ValuesOf(const xml::Element &p)
{
    // Searches below the given sampling, so index 0 is that sampling's first value and not the
    // first one of the document.
    return p.selectNodes(QStringLiteral(".//W")).elements();
}

// Opens a cell and types into its editor as the user does.
void TypeIntoCell(CEditListCtrl *grid, int row, int column, const QString &text)
{
    // A failed QVERIFY in this helper returns from the helper alone: the test is marked as failed
    // but its remaining lines still run, so a later failure there may be a consequence of this
    // one.
    QVERIFY(grid->GoToCell(row, column, true));
    QWidget *editor = grid->GetEditor(column);
    QVERIFY(editor && editor->isVisible());
    // A column's editor is either a line edit or a combo box with a line edit inside. For a box
    // that cannot be typed into lineEdit() is null, and the check below reports it.
    QLineEdit *field = qobject_cast<QLineEdit *>(editor);
    if (auto *box = qobject_cast<QComboBox *>(editor))
        field = box->lineEdit();
    QVERIFY(field);
    // Selecting the old content makes the typed text replace it. Nothing here ends the edit: the
    // editor stays open with the text uncommitted, which pendingEditsBeforeCommands depends on.
    field->selectAll();
    QTest::keyClicks(field, text);
}

// A message service that looks at the form at the moment a message is shown.
class WatchingMessages : public IMessageServiceWithDefault
{
public:
    // Called inside the message call, before the answer goes back, so it sees the form while the
    // command is still waiting. It may stay unset; then the texts are just collected.
    std::function<void(const QString &)> onShow;
    QStringList texts;
    // Given to Yes/No questions; every other kind of message is answered with Ok. The preset No
    // matches the cautious choice for a test that does not care.
    MsgAnswer answer = MsgAnswer::No;

    // Icon and default answer are ignored here; tests that look at them use ScopedMessageRecorder,
    // which records both.
    MsgAnswer showWithDefault(const QString &text, MsgButtons buttons, MsgIcon, MsgAnswer) override
    {
        texts << text;
        if (onShow)
            onShow(text);
        return buttons == MsgButtons::YesNo ? answer : MsgAnswer::Ok;
    }
};

// A form subclass whose help documents go to a desktop that opens them as the test says.
class HelpForm : public CUeberwachungDlg
{
public:
    // Paths in the order in which the form asked for them, the successful one included.
    QStringList opened;
    int nSucceedAt = -1; // index of the request that succeeds; -1: none
    bool bFilesThere = false; // the documents exist, but no program of the desktop takes them

protected:
    // Stands in for the desktop, so no program is started. The error code is written on failure
    // only, and the two codes lead to different reasons in the message that help() expects.
    bool ShellOpen(const QString &path, int *pError) override
    {
        opened << path;
        // The path was just appended, so size() - 1 is the index of this request: with nSucceedAt
        // = 1 the first call fails and the second succeeds. The index is at least 0 and therefore
        // cannot equal the preset -1.
        if (opened.size() - 1 == nSucceedAt)
            return true;
        *pError = bFilesThere ? ENOEXEC : ENOENT;
        return false;
    }
};

// A form subclass that records the commands that reach their handlers.
class CommandForm : public CUeberwachungDlg
{
public:
    // Holds "pre <id>" for each pre-processing and the bare id for each dispatched command, in the
    // order of the calls, so one comparison checks both the steps and their order.
    QStringList calls;

protected:
    // Records the call and then runs the real pre-processing, so its effects on the header and the
    // grids can still be tested although the command itself is swallowed below.
    void PreprocessCommand(int nID) override
    {
        calls << QStringLiteral("pre %1").arg(nID);
        CUeberwachungDlg::PreprocessCommand(nID);
    }
    // Does not call the base class: the command ends here, so no dialog opens, no file is written
    // and no row is deleted while its pre-processing is examined.
    void DispatchCommand(int nID) override { calls << QString::number(nID); }
};

} // namespace

// Qt Test runs the private slots as tests, feeding each one the rows of the slot with the same
// name plus "_data". The tests share the reference data loaded once, the global data set and one
// directory; what keeps them apart is that a new form starts with an empty data set and that init
// and cleanup reset the directory overrides.
class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests; if it fails, Qt Test runs none of them, since the lists of the
    // form would be without their entries.
    void initTestCase();
    // Runs before every test and, for tests with data, before every row.
    void init();
    // Runs after every test or row, also when a check failed half way, so what a test has
    // overridden does not reach the next one.
    void cleanup();

    void newDataSet();
    void objectKindRule_data();
    void objectKindRule();
    void headerTransfer_data();
    void headerTransfer();
    void showHeaderWithUnknownCodes_data();
    void showHeaderWithUnknownCodes();
    void identifierShownFormWhenLeavingTheField_data();
    void identifierShownFormWhenLeavingTheField();

    void functionKeysRunTheirCommands_data();
    void functionKeysRunTheirCommands();
    void escapeDoesNothing_data();
    void escapeDoesNothing();
    void enterMovesTheFocus_data();
    void enterMovesTheFocus();
    void closeAsks_data();
    void closeAsks();

    void openFile();
    void openFailures_data();
    void openFailures();
    void openShownElsewhere();
    void openDialog();
    void directoryRule_data();
    void directoryRule();
    void openFromRefusedDirectory_data();
    void openFromRefusedDirectory();
    void templateTest_data();
    void templateTest();

    void proposedName_data();
    void proposedName();
    void saveOnNewDataSetIsSaveAs();
    void saveAsRefusals_data();
    void saveAsRefusals();
    void saveAsProposesTheCurrentFile();
    void saveAsWriteError();
    void saveTemplate();
    void saveToRefusedDirectory();

    void droppedFiles_data();
    void droppedFiles();
    void help_data();
    void help();

    void checkHeaderFaults_data();
    void checkHeaderFaults();
    void checkWithoutSamplings();
    void checkPasses();

    void gridsFollowTheDataSet();
    void pendingEditsBeforeCommands_data();
    void pendingEditsBeforeCommands();
    void identifierHidesPlantName();
    void checkOpensTheFaultyCell_data();
    void checkOpensTheFaultyCell();
    void checkNamesTheColumnThatShowsTheFault_data();
    void checkNamesTheColumnThatShowsTheFault();
    void unknownParameterAskedAtItsCell_data();
    void unknownParameterAskedAtItsCell();
    void clipboardImport();
    void assessment();
    void editCheckExportSave();

    void importFile();
    void importFailure();
    void exportFile();
    void exportAsksAboutUnmappableCharacters_data();
    void exportAsksAboutUnmappableCharacters();
    void headerControlCharacterSavedAsBlank();
    void exportRefusals();
    void exportNeedsAPassingCheck();
    void extensionOfTheChosenType_data();
    void extensionOfTheChosenType();

private:
    // Takes ownership of the form passed in, which must therefore come from new. Without an
    // argument it creates a plain CUeberwachungDlg.
    std::unique_ptr<CUeberwachungDlg> showForm(CUeberwachungDlg *form = nullptr);
    QString writeFile(const QString &name, const QByteArray &bytes);
    QString copyFixture(const QString &fixture, const QString &name);

    // One directory for the whole run, removed when the test object is destroyed. Files from
    // earlier tests remain in it until then, which is why tests use their own file names or remove
    // a target before they check that it was written.
    QTemporaryDir m_Dir;
};

void TestMainForm::initTestCase()
{
    QVERIFY(m_Dir.isValid());
    // The small key data decides the expected entries, codes and positions in this file, for
    // example laboratory 101 at index 0, 110 at index 1 and 999 at index 2. Changing that fixture
    // means changing these expectations.
    const Outcome o = ReferenceData().LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

void TestMainForm::init()
{
    // The test files lie below the system's temporary directory: a temporary directory of
    // the program elsewhere lets the directory rule accept them.
    Platform::OverrideTempDirectory(QStringLiteral("/nonexistent-tivor-temp/"));
    // Drops a system directory such as /opt/sys that another test may have set, so a test starts
    // without it and sets one itself when it needs the rule.
    Platform::OverrideWindowsDirectory(QString());
}

void TestMainForm::cleanup()
{
    // Needed here as well as in init, because tests set overrides in the middle of their work and
    // a failed check returns at once, without a chance to undo them.
    Platform::OverrideTempDirectory(QString());
    Platform::OverrideWindowsDirectory(QString());
    // Works on a copy of the list, so hiding a window cannot disturb the loop.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Windows are hidden and not closed, since closing a main form asks whether to end the
    // program. Qt's tooltip window is left to Qt itself.
    for (QWidget *w : windows)
        if (w->isVisible() && !w->inherits("QTipLabel"))
            w->hide();
}

std::unique_ptr<CUeberwachungDlg> TestMainForm::showForm(CUeberwachungDlg *form)
{
    // Ownership passes here, before anything can fail. Callers that need a subclass keep their own
    // raw pointer beside the returned owner and must not use it after the owner is gone.
    std::unique_ptr<CUeberwachungDlg> f(form ? form : new CUeberwachungDlg);
    f->show();
    // Gives the form the keyboard focus as far as the platform allows at once. Tests that depend
    // on real focus changes also wait with qWaitForWindowActive, because activation may take
    // effect later.
    QApplication::setActiveWindow(f.get());
    return f;
}

QString TestMainForm::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_Dir.filePath(name);
    // Removing the file first makes sure that later reads see the new bytes and not the rest of an
    // earlier test.
    QFile::remove(path);
    // An empty path signals a failed write. Callers do not test for it; their next check on the
    // opened file fails instead.
    return writeAll(path, bytes) ? path : QString();
}

QString TestMainForm::copyFixture(const QString &fixture, const QString &name)
{
    // Tests work on a copy, so saving, and even a test that goes wrong, leaves the fixture in the
    // source tree as it was.
    return writeFile(name, readAll(testDataPath(fixture)));
}

// --- header fields ---------------------------------------------------------------------------

void TestMainForm::newDataSet()
{
    // Declared before the form and thus destroyed after it, so a message that the form shows at
    // any time in its life goes to the recorder and does not open a window that nobody answers.
    // The other tests keep the same order.
    ScopedMessageRecorder messages;
    auto form = showForm();
    QCOMPARE(CRunningCopies::TitleOf(form.get()), ProgramTitle());
    QVERIFY(form->CurrentFile().isEmpty());
    // Asks the form for its own focus widget, which works even before the window is active;
    // QApplication::focusWidget() would need an active window.
    QCOMPARE(form->focusWidget(), form->control(IDC_UEBERWACHUNGSDATUM)); // the first field
    QCOMPARE(form->comboBox(IDC_OBJEKTART)->currentText(), QStringLiteral("Sonstiges"));
    QCOMPARE(form->comboBox(IDC_ART_DER_UEBERWACHUNG)->currentIndex(), 0);
    QCOMPARE(form->comboBox(IDC_ART_DER_UEBERWACHUNG)->currentText(), QStringLiteral("Behörde"));
    QCOMPARE(form->comboBox(IDC_ANLASS_DER_UNTERSUCHUNG)->currentText(), QStringLiteral("Mindestuntersuchung"));
    QCOMPARE(form->comboBox(IDC_LABOR)->currentIndex(), 0);
    // The star marks the field that the kind of object makes compulsory. "Sonstiges" has an empty
    // code, and for an empty code that is the identifier and not the name.
    QCOMPARE(form->label(IDC_LABEL_KENNZAHL)->text(), QStringLiteral("Kennzahl *"));
    QCOMPARE(form->label(IDC_LABEL_NAME)->text(), QStringLiteral("Name"));
    for (int id : {IDC_UEBERWACHUNGSDATUM, IDC_BEZEICHNUNG, IDC_KENNZAHL, IDC_BETREIBER, IDC_BETREFF})
        QVERIFY(form->edit(id)->text().isEmpty());
    QVERIFY(form->comboBox(IDC_EMPFAENGER)->currentText().isEmpty());

    // The boxes keep the order of their lists; the entries are numbered in the reference
    // data, except the recipients, which are suggestions only.
    const QList<xml::Element> objArt = ReferenceData().ReferenceEntries(QStringLiteral("ObjArt"));
    QCOMPARE(form->comboBox(IDC_OBJEKTART)->count(), objArt.size());
    for (int i = 0; i < objArt.size(); ++i) {
        // The number in the reference data equals the position in the list, so a wrong order, in
        // the data or in the box, shows up at the first entry concerned.
        QCOMPARE(objArt.at(i).getAttribute(QStringLiteral("NR")), QString::number(i));
        QCOMPARE(form->comboBox(IDC_OBJEKTART)->itemText(i), objArt.at(i).getAttribute(QStringLiteral("Text")));
    }
    const QList<xml::Element> recipients = ReferenceData().ReferenceEntries(QStringLiteral("Empfaenger"));
    QCOMPARE(form->comboBox(IDC_EMPFAENGER)->count(), recipients.size());
    // Recipients carry no number. The box offers them as suggestions beside free text, unlike the
    // lists whose entries stand for stored codes.
    QVERIFY(!recipients.first().hasAttribute(QStringLiteral("NR")));
    QCOMPARE(form->comboBox(IDC_EMPFAENGER)->itemText(recipients.size() - 1), QStringLiteral(" ")); // no text

    // Given a command at once, the first entries' codes are stored.
    form->OnCommand(kPreprocessingOnly);
    QCOMPARE(KopfAttribute(QStringLiteral("Art_der_Ueberwachung")), QStringLiteral("B"));
    QCOMPARE(KopfAttribute(QStringLiteral("Anlass_der_Untersuchung")), QStringLiteral("MU"));
    QCOMPARE(KopfAttribute(QStringLiteral("Labor")), QStringLiteral("101"));
    // "Sonstiges" is shown, but its code is empty, so the attribute stays empty although an entry
    // is selected.
    QCOMPARE(KopfAttribute(QStringLiteral("Art_des_ueberwachten_Objekts")), QString());
    QVERIFY(messages.recorder.messages.isEmpty());
}

void TestMainForm::objectKindRule_data()
{
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("kennzahlLabel");
    QTest::addColumn<QString>("nameLabel");
    // This kind has a code of its own, yet the form treats it like the empty one: the identifier
    // stays compulsory. checkHeaderFaults and proposedName test the same exception for the check
    // and for the file name.
    QTest::newRow("code #1 counts as empty") << "Abfallentsorgungsanlage" << "Kennzahl *" << "Name";
    // For a kind with a real code the star moves to the name, as such objects are named and not
    // numbered.
    QTest::newRow("Messnetz") << "Messnetz" << "Kennzahl" << "Name *";
    QTest::newRow("WVA") << "WVA" << "Kennzahl" << "Name *";
    QTest::newRow("Sonstiges, empty code") << "Sonstiges" << "Kennzahl *" << "Name";
}

void TestMainForm::objectKindRule()
{
    QFETCH(QString, art);
    QFETCH(QString, kennzahlLabel);
    QFETCH(QString, nameLabel);
    auto form = showForm();
    QComboBox *box = form->comboBox(IDC_OBJEKTART);
    // From every other kind to this one: the marks follow the choice, never pile up.
    for (int i = 0; i < box->count(); ++i) {
        // First another entry, then the wanted one, so the change is handled on each round. When i
        // already is the wanted entry the second call changes nothing and the marks must simply
        // stay as they are.
        box->setCurrentIndex(i);
        box->setCurrentIndex(box->findText(art));
        // A rule that appended the star without removing the old one would show "Kennzahl * *"
        // after a few rounds; the exact comparison catches that.
        QCOMPARE(form->label(IDC_LABEL_KENNZAHL)->text(), kennzahlLabel);
        QCOMPARE(form->label(IDC_LABEL_NAME)->text(), nameLabel);
    }
}

void TestMainForm::headerTransfer_data()
{
    QTest::addColumn<int>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    // Day and month are padded to two digits, in the data set and in the field: the command also
    // rewrites what the user sees.
    QTest::newRow("valid date in its stored form") << IDC_UEBERWACHUNGSDATUM << "1.2.2004" << "Ueberwachungsdatum"
                                                  << "01.02.2004" << "01.02.2004";
    // February has no 31st day, so nothing is converted. The text is kept as typed, and it is left
    // to the check to report it.
    QTest::newRow("invalid date as typed") << IDC_UEBERWACHUNGSDATUM << "31.02.2004" << "Ueberwachungsdatum"
                                           << "31.02.2004" << "31.02.2004";
    // Slashes belong to the display only: 6150/0123/00001 is stored as 6150012300001, while the
    // field goes on showing the grouped form.
    QTest::newRow("identifier without slashes") << IDC_KENNZAHL << "6150/0123/00001"
                                                << "Uebergeordnete_Objektkennzahl" << "6150012300001"
                                                << "6150/0123/00001";
    // Blanks at both ends survive the transfer; the check for a missing operator copes with blanks
    // on its own, see checkHeaderFaults_data.
    QTest::newRow("operator") << IDC_BETREIBER << "  Deponie Nord  " << "Name_Betreiber_Traeger_Unternehmen"
                              << "  Deponie Nord  " << "  Deponie Nord  ";
    // Typed into the operator field but looked up as Absender: the sender has no field of its own
    // here and follows the operator.
    QTest::newRow("sender is the operator") << IDC_BETREIBER << "Wasserverband" << "Absender" << "Wasserverband"
                                            << "Wasserverband";
    QTest::newRow("recipient typed") << IDC_EMPFAENGER << "Landesamt" << "Empfaenger" << "Landesamt" << "Landesamt";
    QTest::newRow("name") << IDC_BEZEICHNUNG << "Brunnen Nord" << "Bezeichnung" << "Brunnen Nord" << "Brunnen Nord";
    QTest::newRow("subject") << IDC_BETREFF << "Jahresbericht" << "Betreff" << "Jahresbericht" << "Jahresbericht";
}

void TestMainForm::headerTransfer()
{
    QFETCH(int, control);
    QFETCH(QString, typed);
    QFETCH(QString, attribute);
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    ScopedMessageRecorder messages;
    auto form = showForm();
    // A plainly old date that the command must replace with today's; if the pre-processing left
    // the attribute alone, the comparison below would find 1999.
    Kopf().setAttribute(QStringLiteral("Datum_des_ersten_Speicherns"), QStringLiteral("01.01.1999"));
    QLineEdit *field = form->edit(control);
    // The recipient is an editable combo box, so edit() has to hand out a line edit for it as well
    // as for the plain fields.
    QVERIFY(field);
    field->setFocus();
    QTest::keyClicks(field, typed);
    QCOMPARE(KopfAttribute(attribute), QString()); // fields stay in their controls until a command

    // Any button: here "Prüfen (F9)", whose message goes to the recorder.
    QTest::mouseClick(form->button(IDC_PRUEFEN), Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(KopfAttribute(attribute), stored);
    QCOMPARE(field->text(), shown);
    QCOMPARE(KopfAttribute(QStringLiteral("Datum_des_ersten_Speicherns")),
             QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(KopfAttribute(QStringLiteral("Absender")), KopfAttribute(QStringLiteral("Name_Betreiber_Traeger_Unternehmen")));
    // The header is incomplete in every row, so the check stops at its first fault and shows
    // exactly one message.
    QCOMPARE(messages.recorder.messages.size(), 1);
}

void TestMainForm::showHeaderWithUnknownCodes_data()
{
    QTest::addColumn<QString>("objArt");
    QTest::addColumn<QString>("labor");
    QTest::addColumn<QString>("ueArt");
    QTest::addColumn<QString>("shownArt");
    QTest::addColumn<int>("shownLabor");
    QTest::addColumn<int>("shownUeArt");
    QTest::addColumn<QString>("storedArt");
    QTest::addColumn<QString>("storedLabor");
    QTest::addColumn<QString>("storedUeArt");

    // Base case for the rows below: all three codes are known. 110 and E stand at index 1 of their
    // lists, and the codes come back unchanged.
    QTest::newRow("known codes") << "WVA" << "110" << "E" << "WVA" << 1 << 1 << "WVA" << "110" << "E";
    // An unknown object kind falls back to the last entry, "Sonstiges", whose code is empty; the
    // next command therefore stores an empty attribute in place of XYZ.
    QTest::newRow("unknown object kind: last entry") << "XYZ" << "110" << "E" << "Sonstiges" << 1 << 1 << ""
                                                     << "110" << "E";
    // Laboratories fall back to the first entry, not the last: 777 is shown as index 0 and stored
    // as 101 by the next command.
    QTest::newRow("unknown laboratory: first") << "Messnetz" << "777" << "E" << "Messnetz" << 0 << 1
                                               << "Messnetz" << "101" << "E";
    QTest::newRow("unknown kind of monitoring: first") << "Messnetz" << "999" << "Q" << "Messnetz" << 2 << 0
                                                       << "Messnetz" << "999" << "B";
    // Neither case nor blanks are forgiven: "wva", " 110" and "e" differ from known codes in just
    // that and still count as unknown.
    QTest::newRow("codes compared exactly") << "wva" << " 110" << "e" << "Sonstiges" << 0 << 0 << "" << "101"
                                            << "B";
}

void TestMainForm::showHeaderWithUnknownCodes()
{
    QFETCH(QString, objArt);
    QFETCH(QString, labor);
    QFETCH(QString, ueArt);
    QFETCH(QString, shownArt);
    QFETCH(int, shownLabor);
    QFETCH(int, shownUeArt);
    QFETCH(QString, storedArt);
    QFETCH(QString, storedLabor);
    QFETCH(QString, storedUeArt);

    ScopedMessageRecorder messages;
    const QString path = writeFile(QStringLiteral("codes.qd"),
                                   DataSetText({{QStringLiteral("Art_des_ueberwachten_Objekts"), objArt},
                                                {QStringLiteral("Labor"), labor},
                                                {QStringLiteral("Art_der_Ueberwachung"), ueArt},
                                                {QStringLiteral("Uebergeordnete_Objektkennzahl"),
                                                 QStringLiteral("6150012300001")}}));
    auto form = showForm();
    form->OpenFile(path);
    // Unknown codes are replaced without a message. The user sees the entry shown in the list, and
    // the data set changes with the next command.
    QCOMPARE(messages.recorder.texts(), QStringList());
    QCOMPARE(form->comboBox(IDC_OBJEKTART)->currentText(), shownArt);
    QCOMPARE(form->comboBox(IDC_LABOR)->currentIndex(), shownLabor);
    QCOMPARE(form->comboBox(IDC_ART_DER_UEBERWACHUNG)->currentIndex(), shownUeArt);
    QCOMPARE(form->edit(IDC_KENNZAHL)->text(), QStringLiteral("6150/0123/00001"));

    // The next command stores the codes of the entries shown.
    form->OnCommand(kPreprocessingOnly);
    QCOMPARE(KopfAttribute(QStringLiteral("Art_des_ueberwachten_Objekts")), storedArt);
    QCOMPARE(KopfAttribute(QStringLiteral("Labor")), storedLabor);
    QCOMPARE(KopfAttribute(QStringLiteral("Art_der_Ueberwachung")), storedUeArt);
    // The identifier was shown with slashes in between, so this proves that showing and storing it
    // again gives back the original digits.
    QCOMPARE(KopfAttribute(QStringLiteral("Uebergeordnete_Objektkennzahl")), QStringLiteral("6150012300001"));
}

void TestMainForm::identifierShownFormWhenLeavingTheField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Thirteen digits are grouped as four, four and five: 6150, 0123 and 00001.
    QTest::newRow("valid, 13 digits") << "6150012300001" << "6150/0123/00001";
    // Surrounding blanks keep the text from being recognised, so it is left exactly as typed and
    // not trimmed.
    QTest::newRow("blanks around stay") << " 6150012300001 " << " 6150012300001 ";
    QTest::newRow("already shown form") << "6150/0123/00001" << "6150/0123/00001";
    QTest::newRow("invalid stays as typed") << "12345" << "12345";
    // Also thirteen digits, but the first four, 0150, give a number below 1000, so the identifier
    // is not valid and is not grouped.
    QTest::newRow("object kind below 1000 stays") << "0150012300001" << "0150012300001";
}

void TestMainForm::identifierShownFormWhenLeavingTheField()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    auto form = showForm();
    // Without an active window Qt sends no focus events, and the field would not notice that it is
    // left.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QLineEdit *kennzahl = form->edit(IDC_KENNZAHL);
    kennzahl->setFocus();
    QTest::keyClicks(kennzahl, typed);
    QCOMPARE(kennzahl->text(), typed); // unchanged while typing
    // Leaving the field is what triggers the regrouping; no command runs in this test, so the
    // stored header plays no part.
    form->edit(IDC_BETREFF)->setFocus();
    QCOMPARE(kennzahl->text(), shown);
}

// --- keyboard and closing ------------------------------------------------------------------

void TestMainForm::functionKeysRunTheirCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("command");
    // The column "focus" names the control that has the focus when the key is pressed. The rows
    // mix fields, lists and a button to show that the keys work from any of these kinds.
    QTest::newRow("F1 in the date") << int(Qt::Key_F1) << IDC_UEBERWACHUNGSDATUM << IDC_HILFE;
    QTest::newRow("F2 in a list") << int(Qt::Key_F2) << IDC_LABOR << IDC_NEU;
    QTest::newRow("F3") << int(Qt::Key_F3) << IDC_BETREFF << IDC_OEFFNEN;
    // F4 is the key with which Qt opens a combo box, so the form must take it before the box does.
    QTest::newRow("F4 in a list does not open it") << int(Qt::Key_F4) << IDC_OBJEKTART << IDC_SPEICHERN;
    QTest::newRow("F4 in the recipient") << int(Qt::Key_F4) << IDC_EMPFAENGER << IDC_SPEICHERN;
    QTest::newRow("F5") << int(Qt::Key_F5) << IDC_KENNZAHL << IDC_SPEICHERN_UNTER;
    QTest::newRow("F6") << int(Qt::Key_F6) << IDC_BEZEICHNUNG << IDC_IMPORTIEREN;
    QTest::newRow("F7") << int(Qt::Key_F7) << IDC_BETREIBER << IDC_EXPORTIEREN;
    QTest::newRow("F8") << int(Qt::Key_F8) << IDC_UEBERWACHUNGSDATUM << IDC_ANSICHT_DRUCKEN;
    QTest::newRow("F9 on a button") << int(Qt::Key_F9) << IDC_NEU << IDC_PRUEFEN;
    // Command 0 marks a key that must not start anything; the test then expects an empty list of
    // calls.
    QTest::newRow("F10 is no command") << int(Qt::Key_F10) << IDC_UEBERWACHUNGSDATUM << 0;
}

void TestMainForm::functionKeysRunTheirCommands()
{
    QFETCH(int, key);
    QFETCH(int, focus);
    QFETCH(int, command);
    // The raw pointer gives access to calls, which the base class pointer in owner does not have.
    // owner deletes the form at the end of the test.
    auto *form = new CommandForm;
    auto owner = showForm(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->control(focus)->setFocus();
    // A date that the pre-processing visibly changes: 1.2.2004 has to be 01.02.2004 in the header
    // afterwards, which shows that the real step ran and not just the recording.
    form->edit(IDC_UEBERWACHUNGSDATUM)->setText(QStringLiteral("1.2.2004"));
    // Forgets what was recorded while the form was shown and filled, so the comparison sees the
    // key alone.
    form->calls.clear();

    // Sent to the widget that really has the focus, which for an editable box may be its inner
    // line edit, so the key takes the way it takes for a user.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    if (command == 0) {
        QCOMPARE(form->calls, QStringList());
        return;
    }
    // The pre-processing for both grids (0), then the command.
    QCOMPARE(form->calls, (QStringList{QStringLiteral("pre 0"), QString::number(command)}));
    QCOMPARE(KopfAttribute(QStringLiteral("Ueberwachungsdatum")), QStringLiteral("01.02.2004"));
    // comboBox() gives null for controls of another kind; for a box the list must still be closed,
    // which matters for F4 above all.
    if (QComboBox *box = form->comboBox(focus))
        QVERIFY(!box->view()->isVisible());

    // With Ctrl the key is no command.
    form->calls.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(form->calls, QStringList());
}

void TestMainForm::escapeDoesNothing_data()
{
    QTest::addColumn<int>("focus");
    QTest::newRow("date") << IDC_UEBERWACHUNGSDATUM;
    QTest::newRow("list") << IDC_LABOR;
    QTest::newRow("recipient") << IDC_EMPFAENGER;
    QTest::newRow("button") << IDC_SPEICHERN;
}

void TestMainForm::escapeDoesNothing()
{
    QFETCH(int, focus);
    ScopedMessageRecorder messages;
    auto form = showForm();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->control(focus)->setFocus();
    // Remembered as the actual focus widget, because for the recipient this may be the line edit
    // inside the box and not the control itself.
    QWidget *focused = QApplication::focusWidget();
    QTest::keyClick(focused, Qt::Key_Escape);
    QVERIFY(form->isVisible());
    QCOMPARE(QApplication::focusWidget(), focused);
    // An attempt to close would have asked the question from closeAsks, so an empty recorder shows
    // that Escape did not even try.
    QVERIFY(messages.recorder.messages.isEmpty());
}

void TestMainForm::enterMovesTheFocus_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("shift");
    QTest::newRow("date") << IDC_UEBERWACHUNGSDATUM << false;
    QTest::newRow("date, backwards") << IDC_UEBERWACHUNGSDATUM << true;
    QTest::newRow("list") << IDC_ANLASS_DER_UNTERSUCHUNG << false;
    QTest::newRow("recipient") << IDC_EMPFAENGER << false;
    // Enter on "Neu" must move on like Tab does; a press of the button would start a new data set.
    QTest::newRow("button") << IDC_NEU << false;
}

void TestMainForm::enterMovesTheFocus()
{
    QFETCH(int, focus);
    QFETCH(bool, shift);
    ScopedMessageRecorder messages;
    auto form = showForm();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;

    // Where Tab goes from there ...
    form->control(focus)->setFocus();
    // Tab serves as the reference, so the test does not repeat the tab order and still holds when
    // controls are added or moved. With Shift the same key goes backwards.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
    QWidget *next = QApplication::focusWidget();
    QVERIFY(next);
    // The new focus must lie outside the control, including its inner widgets; otherwise a Tab
    // that went nowhere would make the comparisons below meaningless.
    QVERIFY(next != form->control(focus) && !form->control(focus)->isAncestorOf(next));

    // ... Enter goes too, and nothing else happens.
    form->control(focus)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, modifiers);
    QCOMPARE(QApplication::focusWidget(), next);
    form->control(focus)->setFocus();
    // The Enter key of the number pad has a key code of its own in Qt and is handled only if the
    // form looks for both codes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, modifiers | Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), next);
    QVERIFY(form->isVisible());
    QVERIFY(messages.recorder.messages.isEmpty());
    QCOMPARE(CRunningCopies::TitleOf(form.get()), ProgramTitle()); // "Neu" was not pressed
}

void TestMainForm::closeAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps the form open") << false;
    QTest::newRow("Yes closes it") << true;
}

void TestMainForm::closeAsks()
{
    QFETCH(bool, yes);
    ScopedMessageRecorder messages;
    // The answer must be queued before close(), because the question is asked and answered inside
    // that call.
    messages.recorder.answers << (yes ? MsgAnswer::Yes : MsgAnswer::No);
    auto form = showForm();
    // close() returns false when the form refuses the close event, so its result has to match the
    // answer given.
    QCOMPARE(form->close(), yes);
    QCOMPARE(form->isVisible(), !yes);
    QCOMPARE(messages.recorder.messages.size(), 1);
    const RecordedMessage &m = messages.recorder.messages.first();
    QCOMPARE(m.text, QStringLiteral("Möchten Sie das Programm beenden?"));
    QCOMPARE(m.buttons, MsgButtons::YesNo);
    QCOMPARE(m.icon, MsgIcon::Question);
    // With No as the default, a hasty Enter keeps the program running.
    QCOMPARE(m.defaultAnswer, MsgAnswer::No);
}

// --- open ------------------------------------------------------------------------------------

void TestMainForm::openFile()
{
    ScopedMessageRecorder messages;
    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("daten.qd"));
    auto form = showForm();
    form->OpenFile(path);
    QCOMPARE(messages.recorder.texts(), QStringList());
    QCOMPARE(form->CurrentFile(), path);
    // The title holds the full path. Other windows are compared with exactly this text to find out
    // whether a file is already open, see openShownElsewhere, so its format must not change on one
    // side only.
    QCOMPARE(CRunningCopies::TitleOf(form.get()), ProgramTitle() + QStringLiteral(" - ") + path);
    QCOMPARE(form->edit(IDC_UEBERWACHUNGSDATUM)->text(), QStringLiteral("01.03.2004"));
    QCOMPARE(form->edit(IDC_KENNZAHL)->text(), QStringLiteral("6150/0123/00001"));
    QCOMPARE(form->edit(IDC_BETREIBER)->text(), QStringLiteral("Deponie Nord GmbH"));
    QCOMPARE(form->comboBox(IDC_EMPFAENGER)->currentText(), QStringLiteral("Bezirkshauptmannschaft"));
    QCOMPARE(form->edit(IDC_BETREFF)->text(), QStringLiteral("Jahresuntersuchung"));
    QCOMPARE(form->comboBox(IDC_LABOR)->currentText(), QStringLiteral("Hydrolab Wasseranalytik GmbH"));
    QCOMPARE(form->edit(IDC_BETREIBER)->cursorPosition(), 0); // the beginning of a long text shows
    QCOMPARE(DataDocument().selectNodes(QStringLiteral(".//P")).size(), 2);

    // Opening the file this form shows reads it again, without message 213.
    form->edit(IDC_BETREFF)->setText(QStringLiteral("geändert"));
    form->OpenFile(path);
    QCOMPARE(messages.recorder.texts(), QStringList());
    QCOMPARE(form->edit(IDC_BETREFF)->text(), QStringLiteral("Jahresuntersuchung"));
    QCOMPARE(form->CurrentFile(), path);
}

void TestMainForm::openFailures_data()
{
    QTest::addColumn<QString>("name");
    // Doubles as a switch: empty content means that the test writes no file at all, so a row for
    // an empty file would need another mark.
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<int>("message");

    QTest::newRow("missing") << "fehlt.qd" << QByteArray() << 224;
    QTest::newRow("not XML") << "kaputt.qd" << QByteArray("kein XML") << 224;
    // Well-formed XML, but the root is not Datenaustausch. This is told apart from a file that
    // cannot be read and has a message of its own.
    QTest::newRow("another root") << "fremd.qd" << QByteArray("<?xml version=\"1.0\"?><Anderes/>") << 202;
    // AppVersion 3.1 is above the version of the program, so the file is refused although its
    // structure is fine; the message names both versions.
    QTest::newRow("written by a newer version") << "neu.qd" << DataSetText({}, QStringLiteral("3.1")) << 215;
}

void TestMainForm::openFailures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, message);

    ScopedMessageRecorder messages;
    const QString path = content.isEmpty() ? m_Dir.filePath(name) : writeFile(name, content);
    // Makes sure that the file for the "missing" row really does not exist; for the other rows it
    // changes nothing.
    QFile::remove(m_Dir.filePath(QStringLiteral("fehlt.qd")));
    // A good file is opened first, so that the empty form at the end is a result of the failure
    // and not just the state in which the form started.
    const QString before = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("vorher.qd"));
    auto form = showForm();
    form->OpenFile(before);
    QCOMPARE(form->CurrentFile(), before);

    form->OpenFile(path);
    QCOMPARE(messages.recorder.messages.size(), 1);
    const QString text = messages.recorder.messages.first().text;
    // The reason that follows message 224 depends on the reader, so just the beginning is
    // compared. For the missing file the reason is the system's own text, and the whole message is
    // checked further down.
    if (message == 224)
        QVERIFY2(text.startsWith(FormatMessage(224, {path})), qPrintable(text));
    else if (message == 215)
        QCOMPARE(text, FormatMessage(215, {QStringLiteral("3.1"), ProgramVersion(), QStringLiteral("3.1")}));
    else
        QCOMPARE(text, FormatMessage(message));
    if (content.isEmpty())
        QCOMPARE(text, FormatMessage(224, {path}) + QStringLiteral("\n\n") + Platform::SystemErrorText(ENOENT));

    // A new data set without file.
    QVERIFY(form->CurrentFile().isEmpty());
    QCOMPARE(CRunningCopies::TitleOf(form.get()), ProgramTitle());
    // The failed file must not leave an empty or foreign document behind: the root of a regular
    // data set is there, so the next command finds a header to write to.
    QCOMPARE(DataDocument().documentElement().tagName(), QStringLiteral("Datenaustausch"));
    QVERIFY(DataDocument().selectNodes(QStringLiteral(".//P")).isEmpty());
    QVERIFY(form->edit(IDC_BETREIBER)->text().isEmpty());
    QCOMPARE(form->comboBox(IDC_OBJEKTART)->currentText(), QStringLiteral("Sonstiges"));
}

void TestMainForm::openShownElsewhere()
{
    ScopedMessageRecorder messages;
    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("anderswo.qd"));
    auto form = showForm();
    form->edit(IDC_BETREFF)->setText(QStringLiteral("bleibt"));

    // Another window shows the file under the title a main form gives it.
    QWidget other;
    other.setWindowTitle(ProgramTitle() + QStringLiteral(" - ") + path);
    other.show();
    form->OpenFile(path);
    QCOMPARE(messages.recorder.texts(), QStringList{FormatMessage(213, {path})});
    // The refusal comes before anything is loaded: unlike a failed read, it leaves the form with
    // its typed text and its data set.
    QVERIFY(form->CurrentFile().isEmpty());
    QCOMPARE(form->edit(IDC_BETREFF)->text(), QStringLiteral("bleibt"));

    // Only the exact title counts.
    messages.recorder.clear();
    other.setWindowTitle(QStringLiteral("TIVOR qualitativ (V 1.0.0) - ") + path);
    form->OpenFile(path);
    QCOMPARE(messages.recorder.texts(), QStringList());
    QCOMPARE(form->CurrentFile(), path);
}

void TestMainForm::openDialog()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("dialog.qd"));
    auto form = showForm();

    // No answer is queued, and the recorder then behaves like a user who cancels. Other tests use
    // the same rule for their cancelled dialogs.
    form->OnCommand(IDC_OEFFNEN); // cancelled
    QCOMPARE(dialogs.recorder.calls.size(), 1);
    // Refers into the recorder's list, so it is used up before the next command appends another
    // call and may move the entries.
    const RecordingFileDialogService::Call &call = dialogs.recorder.calls.first();
    QVERIFY(!call.bSave);
    QVERIFY(call.request.sTitle.isEmpty());
    QCOMPARE(call.request.sDefaultExt, QStringLiteral("qd"));
    QVERIFY(call.request.sProposedName.isEmpty());
    QVERIFY(call.request.bMustExist);
    // Pairs of caption and pattern divided by "|", with "||" at the end. Templates are offered for
    // opening; the filter for saving leaves them out, see proposedName.
    QCOMPARE(call.request.sFilter,
             QStringLiteral("Vavorozavue Messdaten (*.qd)|*.qd|Vavorozavue Messdaten - Vorlagen (*.qdv)|*.qdv|"
                            "Alle Dateien (*.*)|*.*||"));
    QVERIFY(form->CurrentFile().isEmpty());

    dialogs.recorder.answers << RecordingFileDialogService::chosen(path);
    form->OnCommand(IDC_OEFFNEN);
    QCOMPARE(form->CurrentFile(), path);
    QCOMPARE(messages.recorder.texts(), QStringList());
}

void TestMainForm::directoryRule_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("refused");

    // System directory /opt/sys, temporary directory /var/tmpdir/ (see below).
    QTest::newRow("ordinary directory") << "/home/anna/daten/a.qd" << true << "";
    // Just the root itself is refused, not what lies below it; otherwise no path would pass.
    QTest::newRow("root directory") << "/a.qd" << false << "/";
    QTest::newRow("system directory") << "/opt/sys/a.qd" << false << "/opt/sys";
    QTest::newRow("below it") << "/opt/sys/x/y/a.qd" << false << "/opt/sys";
    // The system directory is given without a closing slash and compared by its leading
    // characters, so /opt/sysdaten is refused along with /opt/sys.
    QTest::newRow("only the leading characters") << "/opt/sysdaten/a.qd" << false << "/opt/sys";
    QTest::newRow("without regard to case") << "/OPT/Sys/a.qd" << false << "/opt/sys";
    QTest::newRow("temporary directory") << "/var/tmpdir/a.qd" << false << "/var/tmpdir/";
    QTest::newRow("temporary, other case") << "/VAR/TMPDIR/sub/a.qd" << false << "/var/tmpdir/";
    // The temporary directory ends with a slash, and that slash takes part in the comparison:
    // /var/tmpdirx/ differs from /var/tmpdir/ at that place and is allowed.
    QTest::newRow("beside the temporary directory") << "/var/tmpdirx/a.qd" << true << "";
    // The path is resolved before it is compared: two steps up from /home/anna lead to the root,
    // which leaves /opt/sys/a.qd.
    QTest::newRow("dots do not lead past the rule") << "/home/anna/../../opt/sys/a.qd" << false << "/opt/sys";
}

void TestMainForm::directoryRule()
{
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    QFETCH(QString, refused);
    Platform::OverrideWindowsDirectory(QStringLiteral("/opt/sys"));
    Platform::OverrideTempDirectory(QStringLiteral("/var/tmpdir/"));
    // A start value that is neither empty nor a directory, so the test notices if an allowed path
    // leaves the output untouched where it should be emptied.
    QString dir = QStringLiteral("unchanged");
    QCOMPARE(CUeberwachungDlg::DirectoryRule(path, &dir), allowed);
    QCOMPARE(dir, refused);
}

void TestMainForm::openFromRefusedDirectory_data()
{
    QTest::addColumn<bool>("temp"); // true: the test directory is the temporary one, else the system one
    QTest::newRow("temporary directory") << true;
    QTest::newRow("system directory") << false;
}

void TestMainForm::openFromRefusedDirectory()
{
    QFETCH(bool, temp);
    ScopedMessageRecorder messages;
    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("verboten.qd"));
    auto form = showForm();
    form->edit(IDC_BETREFF)->setText(QStringLiteral("bleibt"));
    QString refused;
    // The override follows the copying of the file and uses the form each directory has in the
    // rule: the temporary one with a closing slash, the system one without. The message has to
    // repeat it exactly so.
    if (temp) {
        refused = m_Dir.path() + QLatin1Char('/');
        Platform::OverrideTempDirectory(refused);
    } else {
        refused = m_Dir.path();
        Platform::OverrideWindowsDirectory(refused);
    }
    form->OpenFile(path);
    // Message 210 is the one for opening; saving into a refused directory gives 209, see
    // saveToRefusedDirectory.
    QCOMPARE(messages.recorder.texts(), QStringList{FormatMessage(210, {refused})});
    QVERIFY(form->CurrentFile().isEmpty());
    QCOMPARE(form->edit(IDC_BETREFF)->text(), QStringLiteral("bleibt"));
}

void TestMainForm::templateTest_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isTemplate");
    QTest::addColumn<QString>("extension");
    QTest::newRow("data set") << "/d/a.qd" << false << "qd";
    QTest::newRow("template") << "/d/a.qdv" << true << "qdv";
    // The case is ignored for the decision, but the extension is handed back as written, so that
    // messages can show it the way the user named the file.
    QTest::newRow("template, capitals") << "/d/a.QdV" << true << "QdV";
    // What counts is the text after the last dot: a.qdv.qd is an ordinary data set.
    QTest::newRow("only the last extension") << "/d/a.qdv.qd" << false << "qd";
    // The dot belongs to the directory, so the file has no extension and is no template.
    QTest::newRow("no extension") << "/d.qdv/a" << false << "";
}

void TestMainForm::templateTest()
{
    QFETCH(QString, path);
    QFETCH(bool, isTemplate);
    QFETCH(QString, extension);
    QString ext = QStringLiteral("unchanged");
    QCOMPARE(CUeberwachungDlg::IsTemplate(path, &ext), isTemplate);
    QCOMPARE(ext, extension);
}

// --- save --------------------------------------------------------------------------------------

void TestMainForm::proposedName_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kennzahl");
    QTest::addColumn<QString>("proposed");

    // Built as U_, the date as year, month and day, the code of the object kind and the name:
    // 1.2.2004 becomes 20040201.
    QTest::newRow("object with a name") << "1.2.2004" << "WVA" << "Brunnen Nord" << ""
                                        << "U_20040201_WVA_Brunnen Nord";
    // An empty code gives WWO and the identifier without slashes; the typed name is ignored,
    // although it is there.
    QTest::newRow("object with an identifier") << "1.2.2004" << "Sonstiges" << "Brunnen Nord" << "6150/0123/00001"
                                               << "U_20040201_WWO_6150012300001";
    QTest::newRow("code #1 counts as empty") << "01.02.2004" << "Abfallentsorgungsanlage" << ""
                                             << "6150012300001" << "U_20040201_WWO_6150012300001";
    // A date that cannot be converted loses its dots and is used as it is: 31.2.2004 becomes
    // 3122004.
    QTest::newRow("invalid date without dots") << "31.2.2004" << "Messnetz" << "Pegel" << ""
                                               << "U_3122004_Messnetz_Pegel";
    // Each forbidden character becomes one underscore, without merging neighbours: the question
    // mark and the quote after D give two in a row.
    QTest::newRow("forbidden characters") << "1.2.2004" << "WVA" << "A:B/C*D?\"E<F>G|H\\I" << ""
                                          << "U_20040201_WVA_A_B_C_D__E_F_G_H_I";
    // Empty parts keep their separators, so an untouched form still gives a usable name and the
    // parts stay in their places.
    QTest::newRow("nothing typed") << "" << "Sonstiges" << "" << "" << "U__WWO_";
}

void TestMainForm::proposedName()
{
    QFETCH(QString, date);
    QFETCH(QString, art);
    QFETCH(QString, name);
    QFETCH(QString, kennzahl);
    QFETCH(QString, proposed);

    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    auto form = showForm();
    form->edit(IDC_UEBERWACHUNGSDATUM)->setText(date);
    form->comboBox(IDC_OBJEKTART)->setCurrentIndex(form->comboBox(IDC_OBJEKTART)->findText(art));
    form->edit(IDC_BEZEICHNUNG)->setText(name);
    form->edit(IDC_KENNZAHL)->setText(kennzahl);

    // Save on a new data set behaves as Save as.
    form->OnCommand(IDC_SPEICHERN);
    QCOMPARE(dialogs.recorder.calls.size(), 1);
    const RecordingFileDialogService::Call &call = dialogs.recorder.calls.first();
    QVERIFY(call.bSave);
    QCOMPARE(call.request.sProposedName, proposed);
    QCOMPARE(call.request.sTitle, QStringLiteral("Speichern unter"));
    QCOMPARE(call.request.sDefaultExt, QStringLiteral("qd"));
    QVERIFY(call.request.bConfirmOverwrite);
    QCOMPARE(call.request.sFilter, QStringLiteral("Vavorozavue Messdaten (*.qd)|*.qd|Alle Dateien (*.*)|*.*||"));
    // The dialog was cancelled, so nothing has changed and a direct call must give the same name
    // that the dialog was offered.
    QCOMPARE(form->ProposedFileName(), proposed);
    QVERIFY(messages.recorder.messages.isEmpty());
    QVERIFY(form->CurrentFile().isEmpty());
}

void TestMainForm::saveOnNewDataSetIsSaveAs()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    const QString path = m_Dir.filePath(QStringLiteral("neu.qd"));
    // Without this a file from an earlier run of the test in the same directory could make the
    // load below succeed.
    QFile::remove(path);
    auto form = showForm();
    form->edit(IDC_BETREIBER)->setText(QStringLiteral("Wasserverband Süd"));
    dialogs.recorder.answers << RecordingFileDialogService::chosen(path);

    form->OnCommand(IDC_SPEICHERN);
    QCOMPARE(messages.recorder.texts(), QStringList());
    QCOMPARE(form->CurrentFile(), path);
    QCOMPARE(CRunningCopies::TitleOf(form.get()), ProgramTitle() + QStringLiteral(" - ") + path);
    // Loaded into a document of its own, so the values come from the disk and not from the data
    // set in memory.
    xml::Document saved;
    QVERIFY(saved.load(path));
    const xml::Element kopf = saved.selectSingleNode(QStringLiteral("*/Kopf"));
    QCOMPARE(kopf.getAttribute(QStringLiteral("Absender")), QStringLiteral("Wasserverband Süd"));
    // The user never touched this list; the code of the entry shown at the start is saved all the
    // same.
    QCOMPARE(kopf.getAttribute(QStringLiteral("Art_der_Ueberwachung")), QStringLiteral("B"));

    // Now Save writes to that file without asking.
    form->edit(IDC_BETREFF)->setText(QStringLiteral("Zweiter Stand"));
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F4);
    // Still the one call from the first save: now that the form has a file, F4 writes to it
    // without a dialog.
    QCOMPARE(dialogs.recorder.calls.size(), 1);
    QVERIFY(saved.load(path));
    QCOMPARE(saved.selectSingleNode(QStringLiteral("*/Kopf")).getAttribute(QStringLiteral("Betreff")),
             QStringLiteral("Zweiter Stand"));
    QCOMPARE(messages.recorder.texts(), QStringList());
}

void TestMainForm::saveAsRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("refusal"); // 214 shown elsewhere, 209 refused directory, 216 template

    QTest::newRow("template") << "vorlage.qdv" << 216;
    QTest::newRow("template, capitals") << "vorlage.QDV" << 216;
    QTest::newRow("refused directory") << "tmp.qd" << 209;
    QTest::newRow("shown in another window") << "offen.qd" << 214;
}

void TestMainForm::saveAsRefusals()
{
    QFETCH(QString, name);
    QFETCH(int, refusal);

    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    const QString path = m_Dir.filePath(name);
    QFile::remove(path);
    auto form = showForm();
    QWidget other;
    QString expected;
    switch (refusal) {
    case 216:
        // The message repeats the extension in the case in which it was typed, qdv or QDV, and
        // suffix() keeps it.
        expected = FormatMessage(216, {QFileInfo(name).suffix()});
        break;
    case 209:
        // Set after showForm and before the command, so this one refusal applies to the chosen
        // target. The system directory stays unset, which leaves a single possible cause.
        Platform::OverrideTempDirectory(m_Dir.path() + QLatin1Char('/'));
        expected = FormatMessage(209, {m_Dir.path() + QLatin1Char('/')});
        break;
    case 214:
        // The title that a main form showing this file would have. The file itself need not exist;
        // the title alone makes the save refuse.
        other.setWindowTitle(ProgramTitle() + QStringLiteral(" - ") + path);
        other.show();
        expected = FormatMessage(214, {path});
        break;
    }
    dialogs.recorder.answers << RecordingFileDialogService::chosen(path);
    form->OnCommand(IDC_SPEICHERN_UNTER);
    QCOMPARE(messages.recorder.texts(), QStringList{expected});
    // Each refusal has to come before the file is created; an empty file left behind would already
    // be a failure.
    QVERIFY(!QFile::exists(path));
    QVERIFY(form->CurrentFile().isEmpty());
    QCOMPARE(CRunningCopies::TitleOf(form.get()), ProgramTitle());
}

void TestMainForm::saveAsProposesTheCurrentFile()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("aktuell.qd"));
    auto form = showForm();
    form->OpenFile(path);
    form->OnCommand(IDC_SPEICHERN_UNTER);
    QCOMPARE(dialogs.recorder.calls.size(), 1);
    // With a file open the full path is proposed, not a name built from the header. Templates are
    // the exception, see saveTemplate.
    QCOMPARE(dialogs.recorder.calls.first().request.sProposedName, path);
    QCOMPARE(form->CurrentFile(), path); // cancelled: unchanged
}

void TestMainForm::saveAsWriteError()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    const QString before = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("bisher.qd"));
    // The directory "fehlt" is not created anywhere in this test, so the file cannot be opened for
    // writing.
    const QString target = m_Dir.filePath(QStringLiteral("fehlt/neu.qd"));
    auto form = showForm();
    form->OpenFile(before);
    dialogs.recorder.answers << RecordingFileDialogService::chosen(target);
    form->OnCommand(IDC_SPEICHERN_UNTER);
    // The error's description is shown; the data set keeps its file and title.
    QCOMPARE(messages.recorder.messages.size(), 1);
    // The wording of the error comes from below and is not fixed here; one message with the error
    // icon is what the test asks for.
    QCOMPARE(messages.recorder.messages.first().icon, MsgIcon::Error);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(form->CurrentFile(), before);
    QCOMPARE(CRunningCopies::TitleOf(form.get()), ProgramTitle() + QStringLiteral(" - ") + before);
}

void TestMainForm::saveTemplate()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("vorlage.qdv"));
    // The bytes are compared afterwards, which catches a template rewritten with the same content
    // in another layout as well.
    const QByteArray before = readAll(path);
    auto form = showForm();
    form->OpenFile(path); // templates are read like any data set
    QCOMPARE(form->CurrentFile(), path);
    form->edit(IDC_BETREFF)->setText(QStringLiteral("geändert"));

    form->OnCommand(IDC_SPEICHERN);
    QCOMPARE(messages.recorder.texts(), QStringList{FormatMessage(216, {QStringLiteral("qdv")})});
    QCOMPARE(readAll(path), before);
    // Save on a template just refuses; it does not turn into Save as by itself, as it does on a
    // new data set.
    QVERIFY(dialogs.recorder.calls.isEmpty());

    // Save as proposes a name built from the header instead of the template.
    form->OnCommand(IDC_SPEICHERN_UNTER);
    QCOMPARE(dialogs.recorder.calls.size(), 1);
    // From the header of the fixture: 01.03.2004 gives 20040301, the empty object kind gives WWO,
    // and the identifier follows without slashes.
    QCOMPARE(dialogs.recorder.calls.first().request.sProposedName, QStringLiteral("U_20040301_WWO_6150012300001"));
}

void TestMainForm::saveToRefusedDirectory()
{
    ScopedMessageRecorder messages;
    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("gesperrt.qd"));
    const QByteArray before = readAll(path);
    auto form = showForm();
    form->OpenFile(path);
    // Must come after OpenFile, which would otherwise refuse the same directory with message 210
    // and leave nothing to save.
    Platform::OverrideWindowsDirectory(m_Dir.path());
    form->edit(IDC_BETREFF)->setText(QStringLiteral("geändert"));
    form->OnCommand(IDC_SPEICHERN);
    QCOMPARE(messages.recorder.texts(), QStringList{FormatMessage(209, {m_Dir.path()})});
    QCOMPARE(readAll(path), before);
}

// --- dropped files and help ----------------------------------------------------------------------

void TestMainForm::droppedFiles_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("target");
    QTest::newRow("one file onto a field") << 1 << IDC_BETREFF;
    QTest::newRow("one file onto a label") << 1 << IDC_LABEL_LABOR;
    QTest::newRow("two files") << 2 << IDC_BETREFF;
}

void TestMainForm::droppedFiles()
{
    QFETCH(int, count);
    QFETCH(int, target);
    ScopedMessageRecorder messages;
    const QString first = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("gezogen1.qd"));
    const QString second = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("gezogen2.qd"));
    auto form = showForm();
    form->edit(IDC_BETREFF)->setText(QStringLiteral("bleibt"));

    QMimeData mime;
    QList<QUrl> urls{QUrl::fromLocalFile(first)};
    if (count == 2)
        urls << QUrl::fromLocalFile(second);
    // The events below keep a pointer to this object, so it has to live until both have been
    // delivered.
    mime.setUrls(urls);
    // The drag goes to a child of the form, a field or a label, since that is what lies under the
    // pointer. The form has to receive it in place of a line edit, which would take the path as
    // text.
    QWidget *w = form->control(target);
    const QPointF pos(2, 2);
    // The enter event must come first: Qt hands a drop to the widget that accepted the enter
    // before it.
    QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    // Two files are accepted at this stage too; they are refused when they are dropped, so that
    // the user gets a message and not merely a forbidden sign.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);

    if (count == 1) {
        QCOMPARE(messages.recorder.texts(), QStringList());
        QCOMPARE(form->CurrentFile(), first);
        QCOMPARE(form->edit(IDC_BETREFF)->text(), QStringLiteral("Jahresuntersuchung"));
    } else {
        // Neither file is loaded, not even the first, and the typed text stays.
        QCOMPARE(messages.recorder.texts(), QStringList{QStringLiteral("Das Programm kann nur eine Datei laden.")});
        QVERIFY(form->CurrentFile().isEmpty());
        QCOMPARE(form->edit(IDC_BETREFF)->text(), QStringLiteral("bleibt"));
    }
}

void TestMainForm::help_data()
{
    QTest::addColumn<int>("succeedAt"); // the desktop request that succeeds; -1: none
    QTest::addColumn<bool>("filesThere");
    // Without a help page beside the test program the ".htm" is missing and the ".pdf" is next.
    QTest::newRow("the .doc opens") << 0 << false;
    QTest::newRow("the .pdf opens") << 1 << false;
    QTest::newRow("none is there") << -1 << false;
    QTest::newRow("no program of the desktop takes them") << -1 << true;
}

void TestMainForm::help()
{
    QFETCH(int, succeedAt);
    QFETCH(bool, filesThere);
    ScopedMessageRecorder messages;
    auto *form = new HelpForm;
    auto owner = showForm(form);
    // Set before the key is pressed, as the form asks for the documents within that key press.
    form->nSucceedAt = succeedAt;
    form->bFilesThere = filesThere;
    QTest::keyClick(form->edit(IDC_UEBERWACHUNGSDATUM), Qt::Key_F1);

    // The help documents are expected beside the program under its own name, so in the test they
    // take the name of the test program.
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString base = exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName();
    const QStringList names{base + QStringLiteral(".doc"), base + QStringLiteral(".htm"), base + QStringLiteral(".pdf")};
    // A condition of the test, not a result: with an .htm file beside the program the help would
    // show there and the .pdf would not be asked for.
    QVERIFY(!QFileInfo::exists(names[1]));
    // The desktop gets the .doc and the .pdf; the .htm would show in the program's own window.
    const QStringList desktop{names[0], names[2]};
    // The requests end with the first success: succeedAt 0 gives one path, 1 gives two, and -1
    // gives both because every attempt fails.
    QCOMPARE(form->opened, desktop.mid(0, succeedAt < 0 ? 2 : succeedAt + 1));
    if (succeedAt >= 0) {
        QVERIFY(messages.recorder.messages.isEmpty());
        return;
    }
    // Each document with its own reason.
    const QString desktopReason = filesThere ? LoadString(9251) : Platform::SystemErrorText(ENOENT);
    QCOMPARE(messages.recorder.texts(),
             QStringList{FormatMessage(9250, {names[0] + QStringLiteral("\n    => ") + desktopReason + QStringLiteral("\n")
                                              + names[1] + QStringLiteral("\n    => ") + Platform::SystemErrorText(ENOENT) + QStringLiteral("\n")
                                              + names[2] + QStringLiteral("\n    => ") + desktopReason + QStringLiteral("\n")})});
}

// --- check -----------------------------------------------------------------------------------------

void TestMainForm::checkHeaderFaults_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kennzahl");
    QTest::addColumn<QString>("betreiber");
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("message");

    // A valid identifier for the rows whose fault lies elsewhere. Each row has a single intended
    // fault, so the first message is the one under test.
    const QString k = QStringLiteral("6150012300001");
    QTest::newRow("date missing") << "" << "Sonstiges" << "" << k << "B" << IDC_UEBERWACHUNGSDATUM
                                  << FormatMessage(1008);
    QTest::newRow("date invalid") << "31.2.2004" << "Sonstiges" << "" << k << "B" << IDC_UEBERWACHUNGSDATUM
                                  << FormatMessage(1000, {QStringLiteral("31.2.2004")});
    // A named kind of object must not have an identifier as well, so the focus goes to the
    // identifier, the field to be emptied.
    QTest::newRow("named object with identifier") << "1.3.2004" << "Messnetz" << "Pegel" << k << "B" << IDC_KENNZAHL
                                                  << FormatMessage(1005);
    QTest::newRow("named object without name") << "1.3.2004" << "Messnetz" << "" << "" << "B" << IDC_BEZEICHNUNG
                                               << FormatMessage(1006);
    // Again the kind whose code counts as empty: it needs the identifier like "Sonstiges" does.
    QTest::newRow("identifier missing") << "1.3.2004" << "Abfallentsorgungsanlage" << "" << "" << "B" << IDC_KENNZAHL
                                        << FormatMessage(1009);
    // An invalid identifier gets its reason added after a blank line and an arrow; here it is text
    // 1010, for the leading 0150.
    QTest::newRow("identifier invalid") << "1.3.2004" << "Sonstiges" << "" << "0150012300001" << "B" << IDC_KENNZAHL
                                        << FormatMessage(1001, {QStringLiteral("0150012300001")})
                                               + QStringLiteral("\n\n=> ") + LoadString(1010);
    // Blanks alone count as missing, although headerTransfer shows that they are stored as typed.
    QTest::newRow("operator missing") << "1.3.2004" << "Sonstiges" << "" << k << "   " << IDC_BETREIBER
                                      << FormatMessage(1002);
}

void TestMainForm::checkHeaderFaults()
{
    QFETCH(QString, date);
    QFETCH(QString, art);
    QFETCH(QString, name);
    QFETCH(QString, kennzahl);
    QFETCH(QString, betreiber);
    QFETCH(int, focus);
    QFETCH(QString, message);

    ScopedMessageRecorder messages;
    auto form = showForm();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->edit(IDC_UEBERWACHUNGSDATUM)->setText(date);
    form->comboBox(IDC_OBJEKTART)->setCurrentIndex(form->comboBox(IDC_OBJEKTART)->findText(art));
    form->edit(IDC_BEZEICHNUNG)->setText(name);
    form->edit(IDC_KENNZAHL)->setText(kennzahl);
    form->edit(IDC_BETREIBER)->setText(betreiber);
    // Recipient and subject are filled in every row, so they cannot give a fault of their own
    // before or after the one under test.
    form->comboBox(IDC_EMPFAENGER)->setEditText(QStringLiteral("Landesamt"));
    form->edit(IDC_BETREFF)->setText(QStringLiteral("Bericht"));
    // The focus is put where no row expects it, so finding it in the faulty field proves that the
    // check moved it.
    form->button(IDC_NEU)->setFocus();

    QTest::mouseClick(form->button(IDC_PRUEFEN), Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(messages.recorder.texts(), QStringList{message});
    QCOMPARE(QApplication::focusWidget(), form->control(focus));
}

void TestMainForm::checkWithoutSamplings()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    // The whole header is valid here, so the check gets past it and reaches the samplings, of
    // which a new data set has none.
    form->edit(IDC_UEBERWACHUNGSDATUM)->setText(QStringLiteral("1.3.2004"));
    form->edit(IDC_KENNZAHL)->setText(QStringLiteral("6150/0123/00001"));
    form->edit(IDC_BETREIBER)->setText(QStringLiteral("Betreiber"));
    form->comboBox(IDC_EMPFAENGER)->setEditText(QStringLiteral("Landesamt"));
    form->edit(IDC_BETREFF)->setText(QStringLiteral("Bericht"));
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F9);
    QCOMPARE(messages.recorder.texts(), QStringList{QStringLiteral("Die Überwachung hat keine Probenahme.")});
}

void TestMainForm::checkPasses()
{
    ScopedMessageRecorder messages;
    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("gut.qd"));
    auto form = showForm();
    form->OpenFile(path);
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F9);
    // The fixture passes the check as it is. Tests that change a single value of it count on this,
    // because the fault they find must be their own.
    QCOMPARE(messages.recorder.texts(),
             QStringList{QStringLiteral("Die Plausibilitätsprüfung wurde erfolgreich durchgeführt.")});
}

// --- the grids in the form ---------------------------------------------------------------------

void TestMainForm::gridsFollowTheDataSet()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("raster.qd"));
    auto form = showForm();
    CProbenahmeList *samplings = form->ProbenahmeList();
    CMesswertList *values = form->MesswertList();
    QVERIFY(samplings && values);
    // Both pairs of accessors must lead to the same objects; they differ in how the caller sees
    // the grid, not in the grid.
    QCOMPARE(form->SamplingsGrid(), samplings);
    QCOMPARE(form->ValuesGrid(), values);
    QCOMPARE(samplings->GetRowCount(), 0);
    QCOMPARE(values->GetRowCount(), 0);

    // Open: one row per sampling, the first selected and its values shown.
    form->OpenFile(path);
    QCOMPARE(samplings->GetRowCount(), 2);
    QCOMPARE(samplings->GetSelectedRow(), 0);
    QCOMPARE(samplings->GetItemText(1, SamplingColumn::Datum), QStringLiteral("02.03.2004"));
    QCOMPARE(values->GetRowCount(), 2);
    // The values of the fixture serve as marks: the first sampling has 12,5 and 250, the second 25
    // and 0,5, so a cell tells whose values are shown.
    QCOMPARE(values->GetItemText(1, ValueColumn::Messwert), QStringLiteral("250"));

    // The values follow the selection.
    samplings->SelectRow(1);
    // The grid of the values keeps the ID of its sampling, not the row, so it is compared with the
    // attribute in the data set.
    QCOMPARE(values->GetProbenahmeID(), Samplings().at(1).getAttribute(QStringLiteral("ID")).toInt());
    QCOMPARE(values->GetItemText(0, ValueColumn::Messwert), QStringLiteral("25"));
    QCOMPARE(values->GetItemText(1, ValueColumn::Messwert), QStringLiteral("0,5"));
    samplings->clearSelection();
    // No selection means no values: the grid is emptied and does not keep showing the last
    // sampling.
    QCOMPARE(values->GetRowCount(), 0);

    // Import fills the grids from the imported data set.
    dialogs.recorder.answers << RecordingFileDialogService::chosen(testDataPath(QStringLiteral("exchange_full.mng")));
    form->OnCommand(IDC_IMPORTIEREN);
    QCOMPARE(samplings->GetRowCount(), Samplings().size());
    QVERIFY(samplings->GetRowCount() > 0);
    QCOMPARE(values->GetRowCount(), ValuesOf(Samplings().first()).size());

    // New empties both (the imported data set is not saved: Nein to the question).
    messages.recorder.answers << MsgAnswer::No;
    form->OnCommand(IDC_NEU);
    QCOMPARE(samplings->GetRowCount(), 0);
    QCOMPARE(values->GetRowCount(), 0);
    QCOMPARE(messages.recorder.texts(), QStringList{QStringLiteral("Die Änderungen am Datensatz speichern?")});
}

void TestMainForm::pendingEditsBeforeCommands_data()
{
    // Pre-processing commits open edits in both grids, except when the command works on one grid
    // itself: then that grid is left alone and just the other one is committed.
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("samplingsCommitted");
    QTest::addColumn<bool>("valuesCommitted");
    QTest::newRow("a command") << int(IDC_SPEICHERN) << true << true;
    // Function keys pass 0 to the pre-processing, which stands for both grids, whatever command
    // follows.
    QTest::newRow("a key F1 to F9") << 0 << true << true;
    // The sampling being edited is about to be deleted, so its text is not written, while an open
    // value is.
    QTest::newRow("delete a sampling") << int(IDC_PROBENAHME_DELETE) << false << true;
    QTest::newRow("delete a value") << int(IDC_MESSWERT_DELETE) << true << false;
    QTest::newRow("find") << int(IDC_MESSWERT_FIND) << true << false;
}

void TestMainForm::pendingEditsBeforeCommands()
{
    QFETCH(int, command);
    QFETCH(bool, samplingsCommitted);
    QFETCH(bool, valuesCommitted);

    ScopedMessageRecorder messages;
    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("offen.qd"));
    // The recording form swallows the commands. Otherwise saving, deleting or finding would change
    // the data set or open a dialog before the checks below.
    auto *form = new CommandForm;
    auto owner = showForm(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->OpenFile(path);
    CProbenahmeList *samplings = form->ProbenahmeList();
    CMesswertList *values = form->MesswertList();

    // Text in an editor of each grid, not yet committed.
    TypeIntoCell(samplings, 0, SamplingColumn::Bemerkung, QStringLiteral("Regen"));
    TypeIntoCell(values, 0, ValueColumn::Messwert, QStringLiteral("7.5"));
    // Typing into the second grid took the focus from the first, yet neither text has reached the
    // data set: losing the focus does not commit an edit.
    QCOMPARE(Samplings().at(0).getAttribute(QStringLiteral("Bemerkung")), QString());
    QCOMPARE(ValuesOf(Samplings().at(0)).at(0).getAttribute(QStringLiteral("Messwert")), QStringLiteral("12,5"));

    form->calls.clear();
    // 0 is no command that could be sent here; the row stands for a function key, so a real one is
    // pressed.
    if (command == 0)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    else
        form->OnCommand(command);
    // Just the first entry is compared: the pre-processing has to come before anything else, and
    // the dispatched command after it is of no interest.
    QCOMPARE(form->calls.first(), QStringLiteral("pre %1").arg(command));
    QCOMPARE(Samplings().at(0).getAttribute(QStringLiteral("Bemerkung")),
             samplingsCommitted ? QStringLiteral("Regen") : QString());
    // Committing turns the typed decimal point into a comma, so 7.5 is stored as 7,5; uncommitted,
    // the 12,5 of the file stays.
    QCOMPARE(ValuesOf(Samplings().at(0)).at(0).getAttribute(QStringLiteral("Messwert")),
             valuesCommitted ? QStringLiteral("7,5") : QStringLiteral("12,5"));
    // A grid that is not committed keeps its editor open with the typed text.
    if (!valuesCommitted) {
        QVERIFY(values->GetEditCtrl(ValueColumn::Messwert)->isVisible());
        QCOMPARE(values->GetEditCtrl(ValueColumn::Messwert)->text(), QStringLiteral("7.5"));
    }
}

void TestMainForm::identifierHidesPlantName()
{
    ScopedMessageRecorder messages;
    QByteArray text = readAll(testDataPath(QStringLiteral("plausibility.qd")));
    // The fixture has an identifier and no plant names; the test needs it the other way round. If
    // the fixture changed so that a replacement found nothing, the checks after opening would
    // fail.
    text.replace("Uebergeordnete_Objektkennzahl=\"6150012300001\"", "Uebergeordnete_Objektkennzahl=\"\"");
    text.replace("Name_der_Wassergewinnungsanlage=\"\"", "Name_der_Wassergewinnungsanlage=\"Werk A\"");
    const QString path = writeFile(QStringLiteral("werk.qd"), text);
    auto form = showForm();
    form->OpenFile(path);
    CProbenahmeList *samplings = form->ProbenahmeList();
    QVERIFY(samplings->IsPlantNameShown());
    QVERIFY(samplings->GetColumnWidth(SamplingColumn::PlantName) > 0);
    QCOMPARE(samplings->GetItemText(0, SamplingColumn::PlantName), QStringLiteral("Werk A"));

    // The first character hides the column and empties the names in every sampling.
    form->edit(IDC_KENNZAHL)->setFocus();
    // One key press is enough: the grid reacts while the user types, without leaving the field and
    // without a command.
    QTest::keyClick(form->edit(IDC_KENNZAHL), Qt::Key_6);
    QVERIFY(!samplings->IsPlantNameShown());
    QCOMPARE(samplings->GetColumnWidth(SamplingColumn::PlantName), 0);
    for (const xml::Element &p : Samplings())
        QCOMPARE(p.getAttribute(QStringLiteral("Name_der_Wassergewinnungsanlage")), QString());

    // Blanks count as empty; deleting the text shows the column again, without the names.
    QTest::keyClick(form->edit(IDC_KENNZAHL), Qt::Key_Backspace);
    // The field now holds one blank, and still the column is back, so the rule looks at the
    // trimmed text.
    QTest::keyClick(form->edit(IDC_KENNZAHL), Qt::Key_Space);
    QVERIFY(samplings->IsPlantNameShown());
    QVERIFY(samplings->GetColumnWidth(SamplingColumn::PlantName) > 0);
    // Emptying the names cannot be undone by deleting the identifier: "Werk A" is gone from the
    // data set and not just hidden.
    QCOMPARE(samplings->GetItemText(0, SamplingColumn::PlantName), QString());
}

void TestMainForm::checkOpensTheFaultyCell_data()
{
    // Sampling and value are positions counted from 0 in the data set, which are also the rows
    // expected in the grids.
    QTest::addColumn<int>("sampling");
    QTest::addColumn<int>("value"); // -1: the fault lies in the sampling
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");

    QTest::newRow("sampling date") << 1 << -1 << "Probenahme_Datum" << "30.02.2004" << 3
                                   << FormatMessage(1101, {QStringLiteral("30.02.2004")});
    QTest::newRow("sampling medium") << 0 << -1 << "Medium" << "XX" << 6 << FormatMessage(1108, {QStringLiteral("XX")});
    // A decimal point is turned into a comma when typed into the cell, but one that is already
    // stored is a fault.
    QTest::newRow("value of the second sampling") << 1 << 1 << "Messwert" << "1.5" << 3
                                                  << FormatMessage(1204, {QStringLiteral("1.5")});
    QTest::newRow("pretreatment") << 0 << 1 << "Probenvorbehandlung" << "Q" << 4
                                  << FormatMessage(1208, {QStringLiteral("Q")});
}

void TestMainForm::checkOpensTheFaultyCell()
{
    QFETCH(int, sampling);
    QFETCH(int, value);
    QFETCH(QString, attribute);
    QFETCH(QString, stored);
    QFETCH(int, column);
    QFETCH(QString, message);

    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("fehler.qd"));
    auto form = showForm();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->OpenFile(path);
    // The elements share the nodes of the data set, so the change below reaches what the check
    // reads. It goes past the grids, so this test looks at the place of the cell and not at its
    // text.
    xml::Element p = Samplings().at(sampling);
    xml::Element faulty = value < 0 ? p : ValuesOf(p).at(value);
    faulty.setAttribute(attribute, stored);
    CProbenahmeList *samplings = form->ProbenahmeList();
    CMesswertList *values = form->MesswertList();

    // What the form shows when the message appears.
    WatchingMessages messages;
    // The service lives on the stack of this test and has to be taken out again before the
    // function ends. That is why no check, which could return early, stands between here and the
    // second call.
    SetMessageService(&messages);
    CEditListCtrl *grid = nullptr;
    int row = -1, col = -1;
    QWidget *focus = nullptr;
    // Row, column and focus are noted while the message is up; after the command has ended the
    // form could have moved on. The checks follow later, outside the callback.
    messages.onShow = [&](const QString &) {
        // The two grids are of different classes, so one of them is cast to the common base to
        // give the conditional a single type.
        grid = value < 0 ? static_cast<CEditListCtrl *>(samplings) : values;
        row = grid->GetCurRow();
        col = grid->GetCurCol();
        focus = QApplication::focusWidget();
    };
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F9);
    SetMessageService(nullptr);

    QCOMPARE(messages.texts, QStringList{message});
    QCOMPARE(row, value < 0 ? sampling : value);
    QCOMPARE(col, column);
    QCOMPARE(focus, grid->GetEditor(column));
    // For a fault in a value its sampling must be selected as well, since otherwise the values of
    // another sampling would be on show.
    QCOMPARE(samplings->GetSelectedRow(), sampling);
    if (value >= 0)
        QCOMPARE(values->GetProbenahmeID(), p.getAttribute(QStringLiteral("ID")).toInt());
}

// Wherever a fault lies, F9 opens the cell that shows the faulty value, and the column that the
// check names for the reports (the batch tool's lines and JSON, the list of every fault) is the
// column the form shows there under that caption.
void TestMainForm::checkNamesTheColumnThatShowsTheFault_data()
{
    // Both numbers are single digits counted from 0: "P1W1 Parameter=815" changes the second value
    // of the second sampling.
    QTest::addColumn<QString>("edit"); // "P<n> attribute=value" or "P<n>W<m> attribute=value"
    QTest::addColumn<int>("message");
    QTest::newRow("measuring point") << "P1 Mess_und_Probenahmestelle=1" << 1100;
    QTest::newRow("sampling date") << "P1 Probenahme_Datum=30.02.2004" << 1101;
    // 2004 is a leap year, so this is a real date; the fault is that it lies one day before the
    // monitoring date of the fixture, 01.03.2004.
    QTest::newRow("date before the monitoring") << "P1 Probenahme_Datum=29.02.2004" << 1107;
    QTest::newRow("sampling time") << "P0 Probenahme_Uhrzeit=24:00" << 1102;
    QTest::newRow("medium") << "P0 Medium=XX" << 1108;
    QTest::newRow("kind of sampling") << "P1 Probengewinnung=X" << 1109;
    // Three digits are a fault in themselves. The four-digit 0815, in contrast, is merely unknown
    // and leads to a question, see unknownParameterAskedAtItsCell.
    QTest::newRow("parameter") << "P1W1 Parameter=815" << 1207;
    QTest::newRow("value") << "P0W0 Messwert=1.5" << 1204;
    QTest::newRow("sub-key") << "P0W1 Messwert=150" << 1205;
    QTest::newRow("pretreatment") << "P1W0 Probenvorbehandlung=Q" << 1208;
}

void TestMainForm::checkNamesTheColumnThatShowsTheFault()
{
    QFETCH(QString, edit);
    QFETCH(int, message);
    // The groups are sampling, optional value, attribute and the text after the first equals sign.
    // "P0 Medium=XX" leaves the second group empty, which becomes -1 below and means the sampling
    // itself.
    static const QRegularExpression re(QStringLiteral("^P(\\d)(?:W(\\d))? (\\w+)=(.*)$"));
    const QRegularExpressionMatch m = re.match(edit);
    QVERIFY(m.hasMatch());
    const int sampling = m.captured(1).toInt();
    const int value = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
    const QString stored = m.captured(4);

    // The faulty value is in the file, so that the grids show it from the start.
    xml::Document doc;
    QVERIFY(doc.load(testDataPath(QStringLiteral("plausibility.qd"))));
    // value() gives a null element for a position that does not exist, so a wrong number in a row
    // ends at the check below and not in a crash.
    const xml::Element p = childrenNamed(doc.documentElement(), QStringLiteral("P")).value(sampling);
    xml::Element faulty = value < 0 ? p : childrenNamed(p, QStringLiteral("W")).value(value);
    QVERIFY(!faulty.isNull());
    faulty.setAttribute(m.captured(3), stored);
    const QString path = m_Dir.filePath(QStringLiteral("spalte.qd"));
    QFile::remove(path);
    doc.save(path);
    auto form = showForm();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->OpenFile(path);

    // The place as the reports name it.
    const QList<CheckResult> faults =
        CheckPlausibilityAll(HeaderCheckInputFromKopf(DataDocument(), ReferenceData()), DataDocument(), ReferenceData());
    QVERIFY(!faults.isEmpty());
    // F9 stops at the first fault, so the first of the collected ones is the one to compare it
    // with.
    QCOMPARE(faults.first().outcome.nMessage, message);
    const CheckPlace place = faults.first().place;
    QCOMPARE(place.kind, value < 0 ? CheckPlace::Kind::Sampling : CheckPlace::Kind::Value);
    // The place carries a column for samplings and one for values; its kind tells which of the two
    // applies.
    const QString named = value < 0 ? SamplingColumnCaption(place.nSamplingColumn) : ValueColumnCaption(place.nValueColumn);

    // The cell F9 opens when the message appears.
    WatchingMessages messages;
    SetMessageService(&messages);
    QString shown, caption;
    messages.onShow = [&](const QString &) {
        CEditListCtrl *grid = value < 0 ? static_cast<CEditListCtrl *>(form->ProbenahmeList()) : form->MesswertList();
        // Read while the message is up, when the faulty cell is the current one; text and caption
        // are kept as strings for the checks after the command.
        shown = grid->GetItemText(grid->GetCurRow(), grid->GetCurCol());
        caption = grid->horizontalHeaderItem(grid->GetCurCol())->text();
    };
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F9);
    SetMessageService(nullptr);

    QCOMPARE(messages.texts.size(), 1);
    // Shows that the cell opened is the one with the faulty text and not just a cell in the right
    // row.
    QCOMPARE(shown, stored);
    QCOMPARE(caption, named);
}

void TestMainForm::unknownParameterAskedAtItsCell_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("texts");
    // For an unknown parameter the check asks whether to go on, while a faulty one would stop it.
    const QString question = FormatMessage(1206, {QStringLiteral("0815")});
    QTest::newRow("No ends the check") << false << QStringList{question};
    // After Yes the rest of the fixture has no fault, so the check ends with message 500, the one
    // for a passed check.
    QTest::newRow("Yes goes on") << true << QStringList{question, FormatMessage(500)};
}

void TestMainForm::unknownParameterAskedAtItsCell()
{
    QFETCH(bool, yes);
    QFETCH(QStringList, texts);

    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("unbekannt.qd"));
    auto form = showForm();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->OpenFile(path);
    xml::Element w = ValuesOf(Samplings().at(1)).at(1);
    w.setAttribute(QStringLiteral("Parameter"), QStringLiteral("0815"));
    CMesswertList *values = form->MesswertList();

    WatchingMessages messages;
    messages.answer = yes ? MsgAnswer::Yes : MsgAnswer::No;
    SetMessageService(&messages);
    // Lists and not single variables, as the callback runs twice when the answer is Yes; the first
    // entry belongs to the question.
    QList<QPoint> cells;
    QList<QWidget *> focus;
    messages.onShow = [&](const QString &) {
        // Column as x and row as y, so the expected QPoint below is the parameter column in row 1.
        cells << QPoint(values->GetCurCol(), values->GetCurRow());
        focus << QApplication::focusWidget();
    };
    form->OnCommand(IDC_PRUEFEN);
    SetMessageService(nullptr);

    QCOMPARE(messages.texts, texts);
    // The question comes with the value's Parameter cell open in the second sampling.
    QCOMPARE(cells.first(), QPoint(ValueColumn::Parameter, 1));
    QCOMPARE(focus.first(), values->GetEditor(ValueColumn::Parameter));
    QCOMPARE(form->ProbenahmeList()->GetSelectedRow(), 1);
}

void TestMainForm::clipboardImport()
{
    ScopedMessageRecorder messages;
    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("ablage.qd"));
    auto form = showForm();
    form->OpenFile(path);
    form->ProbenahmeList()->SelectRow(1);
    // One value per line with tabs between the fields. The second field is the special sign, empty
    // in the first line, and the third the value.
    QApplication::clipboard()->setText(QStringLiteral("0005\t\t7,1\t\n0010\t<\t450\tF\n"));

    // Cancelled: the values stay.
    auto found = onNextModalDialog([](QDialog *dlg) { dlg->reject(); });
    form->OnCommand(IDC_MESSWERT_ADD);
    QVERIFY(*found);
    QCOMPARE(ValuesOf(Samplings().at(1)).size(), 2);

    // OK replaces the values of the selected sampling and the grid shows them.
    found = onNextModalDialog([](QDialog *dlg) { dlg->accept(); });
    form->OnCommand(IDC_MESSWERT_ADD);
    QVERIFY(*found);
    const QList<xml::Element> w = ValuesOf(Samplings().at(1));
    // Two new values in place of two old ones, not four: the import replaces and does not append.
    // The contents below show that they are the new ones.
    QCOMPARE(w.size(), 2);
    QCOMPARE(w.at(0).getAttribute(QStringLiteral("Messwert")), QStringLiteral("7,1"));
    QCOMPARE(w.at(1).getAttribute(QStringLiteral("Sonderzeichen")), QStringLiteral("<"));
    CMesswertList *values = form->MesswertList();
    QCOMPARE(values->GetRowCount(), 2);
    QCOMPARE(values->GetItemText(0, ValueColumn::Messwert), QStringLiteral("7,1"));
    // After the replacement no cell editor may remain open, as its text would belong to a value
    // that is gone. There may also be no current cell and thus no editor at all.
    QVERIFY(!values->GetEditor(values->GetCurCol()) || !values->GetEditor(values->GetCurCol())->isVisible());
    QCOMPARE(ValuesOf(Samplings().at(0)).size(), 2); // the other sampling keeps its values

    // Without a selected sampling the dialog does not open.
    form->ProbenahmeList()->clearSelection();
    found = onNextModalDialog([](QDialog *dlg) { dlg->reject(); });
    form->OnCommand(IDC_MESSWERT_ADD);
    QCoreApplication::processEvents(); // the look for a dialog has run
    QVERIFY(!*found);
    QCOMPARE(messages.recorder.texts(), QStringList());
}

void TestMainForm::assessment()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    auto found = onNextModalDialog([](QDialog *dlg) {
        auto *text = dlg->findChild<QPlainTextEdit *>();
        QVERIFY(text);
        // Every line of the text becomes a Z element of its own below Beurteilung, so these two
        // lines give two elements in the same order.
        text->setPlainText(QStringLiteral("Keine Auffälligkeiten.\nGrenzwerte eingehalten."));
        dlg->accept();
    });
    form->OnCommand(IDC_BEURTEILUNG);
    QVERIFY(*found);
    const QList<xml::Element> lines =
        DataDocument().selectNodes(QStringLiteral("*/Beurteilung/Z")).elements();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1).getAttribute(QStringLiteral("Text")), QStringLiteral("Grenzwerte eingehalten."));
}

// A day's work: start with a file, edit header and cells, check with a fault, mend it, check,
// export, save, and open the saved file again.
void TestMainForm::editCheckExportSave()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("tag.qd"));
    const QString exported = m_Dir.filePath(QStringLiteral("tag.dpn"));
    QFile::remove(exported);

    auto *form = new CUeberwachungDlg;
    // Has to be set before the form is shown; the check below expects the file to be open once the
    // window is up.
    form->SetStartFile(path);
    auto owner = showForm(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    QCOMPARE(form->CurrentFile(), path);
    CProbenahmeList *samplings = form->ProbenahmeList();
    CMesswertList *values = form->MesswertList();

    // Header field and cells.
    form->edit(IDC_BETREFF)->setFocus();
    form->edit(IDC_BETREFF)->selectAll();
    QTest::keyClicks(form->edit(IDC_BETREFF), QStringLiteral("Quartal 1"));
    TypeIntoCell(samplings, 1, SamplingColumn::Bemerkung, QStringLiteral("nach Regen"));
    // The value grid shows the selected sampling, so row 1 is selected before typing; otherwise
    // the text would go to the first sampling's value.
    samplings->SelectRow(1);
    // Not a number, and still accepted by the cell: the editor does not refuse bad text, the check
    // finds it after it has been committed.
    TypeIntoCell(values, 0, ValueColumn::Messwert, QStringLiteral("2x"));

    // F9 finds the bad value and leaves its editor open with the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    QCOMPARE(messages.recorder.texts(), QStringList{FormatMessage(1204, {QStringLiteral("2x")})});
    QCOMPARE(QApplication::focusWidget(), values->GetEditor(ValueColumn::Messwert));
    QCOMPARE(values->GetCurRow(), 0);

    // Mended, the check passes.
    messages.recorder.clear();
    // The editor is still open after the fault, so Ctrl+A selects the bad text and the next keys
    // replace it without going to the cell again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2.25"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    QCOMPARE(messages.recorder.texts(), QStringList{FormatMessage(500)});

    // F7 exports; the file reads back with the edits.
    messages.recorder.clear();
    dialogs.recorder.answers << RecordingFileDialogService::chosen(exported);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    QCOMPARE(messages.recorder.texts(), QStringList());
    xml::Document reread;
    // Read into a separate document through the real import, so the data set of the form plays no
    // part in the result.
    QVERIFY(ExchangeImport::ImportExchangeBytes(reread, readAll(exported)).ok());
    QCOMPARE(reread.selectSingleNode(QStringLiteral("*/Kopf")).getAttribute(QStringLiteral("Betreff")),
             QStringLiteral("Quartal 1"));
    const QList<xml::Element> p = reread.selectNodes(QStringLiteral(".//P")).elements();
    QCOMPARE(p.size(), 2);
    QCOMPARE(p.at(1).getAttribute(QStringLiteral("Bemerkung")), QStringLiteral("nach Regen"));
    // Typed with a point, committed with a comma and exported that way.
    QCOMPARE(ValuesOf(p.at(1)).at(0).getAttribute(QStringLiteral("Messwert")), QStringLiteral("2,25"));

    // F4 saves over the file; opened again it holds the same content.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QCOMPARE(messages.recorder.texts(), QStringList());
    // The single dialog was the one of the export; F4 saved to the start file without asking.
    QCOMPARE(dialogs.recorder.calls.size(), 1);
    // The old form must be gone before the file is opened again: its window title carries this
    // path, and the new form could refuse the file as shown elsewhere.
    owner.reset();
    auto again = showForm();
    again->OpenFile(path);
    QCOMPARE(again->edit(IDC_BETREFF)->text(), QStringLiteral("Quartal 1"));
    QCOMPARE(again->ProbenahmeList()->GetItemText(1, SamplingColumn::Bemerkung), QStringLiteral("nach Regen"));
    again->ProbenahmeList()->SelectRow(1);
    QCOMPARE(again->MesswertList()->GetItemText(0, ValueColumn::Messwert), QStringLiteral("2,25"));
    QCOMPARE(messages.recorder.texts(), QStringList());

    // The batch tool reads the exported file back as well.
    const QString qdtool = QStringLiteral(TIVOR_BIN_DIR "/qdtool");
    // Skipping comes last on purpose: everything about the form has been checked by then, so a
    // build without the tool loses just the part below.
    if (!QFileInfo::exists(qdtool))
        QSKIP("qdtool is not built");
    const QString converted = m_Dir.filePath(QStringLiteral("zurueck.qd"));
    QFile::remove(converted);
    QProcess tool;
    // The tool is given the same key data as the tests, then the command with its source and
    // target.
    tool.start(qdtool, {QStringLiteral("--keydata"), testDataPath(QStringLiteral("keydata-small.dat")),
                        QStringLiteral("import"), exported, converted});
    // Waits without a time limit. It also returns false if the tool could not be started, so the
    // exit code below belongs to a finished run.
    QVERIFY(tool.waitForFinished(-1));
    QCOMPARE(tool.exitCode(), 0);
    xml::Document back;
    QVERIFY(back.load(converted));
    // The whole round, from cell to exchange file to tool to data set, must keep the same two
    // edits that the form's own import found above.
    const QList<xml::Element> backP = back.selectNodes(QStringLiteral(".//P")).elements();
    QCOMPARE(backP.size(), 2);
    QCOMPARE(backP.at(1).getAttribute(QStringLiteral("Bemerkung")), QStringLiteral("nach Regen"));
    QCOMPARE(ValuesOf(backP.at(1)).at(0).getAttribute(QStringLiteral("Messwert")), QStringLiteral("2,25"));
}

// --- import and export ----------------------------------------------------------------------------

void TestMainForm::importFile()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    const QString before = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("vorimport.qd"));
    auto form = showForm();
    // Opens a file first, so that the checks below can show that the import lets go of its name
    // and title.
    form->OpenFile(before);

    dialogs.recorder.answers << RecordingFileDialogService::chosen(testDataPath(QStringLiteral("exchange_full.mng")));
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F6);
    QCOMPARE(dialogs.recorder.calls.size(), 1);
    const RecordingFileDialogService::Call &call = dialogs.recorder.calls.first();
    QVERIFY(!call.bSave);
    QCOMPARE(call.request.sTitle, QStringLiteral("Importieren"));
    // Every exchange file type first, then each type of the key data on its own.
    const QString types = ExchangeFileTypes::FileTypeFilter(ReferenceData());
    // The summary entry is followed by "|" and the unchanged list of the single types, so both
    // parts are compared without spelling out the whole filter.
    QVERIFY(call.request.sFilter.startsWith(QStringLiteral("Alle Austauschdateien (")));
    QVERIFY(call.request.sFilter.endsWith(QLatin1Char('|') + types));
    QVERIFY(types.startsWith(QStringLiteral("Messnetz Grundwasser (*.mng)|*.mng|")));
    QVERIFY(call.request.sDefaultExt.isEmpty());
    QVERIFY(call.request.sProposedName.isEmpty());

    QCOMPARE(messages.recorder.texts(), QStringList());
    // The imported data set has no file: Save will ask for a name and cannot overwrite the .qd
    // file that was open before.
    QVERIFY(form->CurrentFile().isEmpty());
    QCOMPARE(CRunningCopies::TitleOf(form.get()), ProgramTitle());
    // Umlauts and the ampersand have to survive the change from the exchange file to the field.
    QCOMPARE(form->edit(IDC_BETREIBER)->text(), QStringLiteral("Wasserverband Süd-Ost & Söhne"));
    QCOMPARE(form->comboBox(IDC_OBJEKTART)->currentText(), QStringLiteral("Messnetz"));
    QCOMPARE(form->edit(IDC_KENNZAHL)->text(), QStringLiteral("1131000012345")); // not valid: unchanged
    QCOMPARE(form->edit(IDC_UEBERWACHUNGSDATUM)->text(), QStringLiteral("12.03.2024"));
    // The rule of objectKindRule applies to imported headers too: for Messnetz the star stands at
    // the name.
    QCOMPARE(form->label(IDC_LABEL_NAME)->text(), QStringLiteral("Name *"));
    QVERIFY(!DataDocument().selectNodes(QStringLiteral(".//P")).isEmpty());
}

void TestMainForm::importFailure()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    // Nothing but the first line of an exchange file, without any content after it, which the
    // import refuses with message 9002.
    const QString broken = writeFile(QStringLiteral("kaputt.mng"), QByteArray("/DATENAUSTAUSCH/V2.0/ASCII/<>/\n"));
    const QString before = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("vorfehler.qd"));
    auto form = showForm();
    form->OpenFile(before);

    dialogs.recorder.answers << RecordingFileDialogService::chosen(broken);
    form->OnCommand(IDC_IMPORTIEREN);
    QCOMPARE(messages.recorder.texts(), QStringList{FormatMessage(9002)});
    // The new empty data set, usable for further commands.
    QVERIFY(form->CurrentFile().isEmpty());
    QVERIFY(form->edit(IDC_BETREIBER)->text().isEmpty());
    QVERIFY(DataDocument().selectNodes(QStringLiteral(".//P")).isEmpty());
    form->edit(IDC_BETREFF)->setText(QStringLiteral("weiter"));
    form->OnCommand(kPreprocessingOnly);
    QCOMPARE(KopfAttribute(QStringLiteral("Betreff")), QStringLiteral("weiter"));

    // Cancelled: nothing happens.
    messages.recorder.clear();
    // The queue of answers is used up, so this dialog counts as cancelled, and the header field
    // keeps its text.
    form->OnCommand(IDC_IMPORTIEREN);
    QCOMPARE(form->edit(IDC_BETREFF)->text(), QStringLiteral("weiter"));
    QVERIFY(messages.recorder.messages.isEmpty());
}

void TestMainForm::exportFile()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("bericht.qd"));
    // Chosen without an extension; the program has to add .dpn itself, so the file is looked for
    // under that name below.
    const QString target = m_Dir.filePath(QStringLiteral("bericht"));
    QFile::remove(target + QStringLiteral(".dpn"));
    auto form = showForm();
    form->OpenFile(path);

    dialogs.recorder.answers << RecordingFileDialogService::chosen(target);
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F7);
    QCOMPARE(messages.recorder.texts(), QStringList());
    QCOMPARE(dialogs.recorder.calls.size(), 1);
    const RecordingFileDialogService::Call &call = dialogs.recorder.calls.first();
    QVERIFY(call.bSave);
    QCOMPARE(call.request.sTitle, QStringLiteral("Exportieren"));
    // Proposed is the path of the open file without its extension: bericht.qd becomes bericht,
    // which is also the target chosen here.
    QCOMPARE(call.request.sProposedName, target);
    // No object kind: the first four digits of the identifier (6150) select the type.
    QCOMPARE(call.request.sFilter, QStringLiteral("Deponie (*.dpn)|*.dpn||"));
    QVERIFY(call.request.sDefaultExt.isEmpty());
    QVERIFY(call.request.bConfirmOverwrite);

    // A name without extension gets the chosen type's; the file reads back into the data set.
    const QByteArray text = readAll(target + QStringLiteral(".dpn"));
    // The line that identifies the format has to come first, directly followed by the header
    // section.
    QVERIFY(text.startsWith("/DATENAUSTAUSCH/V2.0/ASCII/<>/\n<KOPF>"));
    xml::Document reread;
    const Outcome o = ExchangeImport::ImportExchangeBytes(reread, text);
    QVERIFY2(o.ok(), qPrintable(o.text()));
    QCOMPARE(reread.selectNodes(QStringLiteral(".//P")).size(), 2);
    QCOMPARE(reread.selectNodes(QStringLiteral(".//W")).size(), 4);
    QCOMPARE(reread.selectSingleNode(QStringLiteral("*/Kopf")).getAttribute(QStringLiteral("Betreff")),
             QStringLiteral("Jahresuntersuchung"));
}

// A character that the exchange file cannot hold: the export asks first, naming the place and
// the character, with Nein as the default; Nein writes nothing, Ja writes "?" in its place.
void TestMainForm::exportAsksAboutUnmappableCharacters_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Nein (default)") << false;
    QTest::newRow("Ja") << true;
}

void TestMainForm::exportAsksAboutUnmappableCharacters()
{
    QFETCH(bool, yes);
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("zeichen.qd"));
    const QString target = m_Dir.filePath(QStringLiteral("zeichen.dpn"));
    QFile::remove(target);
    auto form = showForm();
    form->OpenFile(path);
    // The arrow U+2192 can be held by the data set but not by the exchange file, while the rest of
    // the text can.
    form->edit(IDC_BETREFF)->setText(QStringLiteral("Pfeil \u2192 Ziel"));

    // For Nein no answer is queued, so the recorder falls back on the default answer of the
    // question; the row thereby tests the default itself.
    if (yes)
        messages.recorder.answers << MsgAnswer::Yes;
    dialogs.recorder.answers << RecordingFileDialogService::chosen(target);
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F7);
    QCOMPARE(messages.recorder.messages.size(), 1);
    const RecordedMessage &asked = messages.recorder.messages.first();
    QCOMPARE(asked.buttons, MsgButtons::YesNo);
    QCOMPARE(asked.defaultAnswer, MsgAnswer::No);
    // The message shows the character in German quotation marks with its code, then names the
    // place by section and field.
    QCOMPARE(asked.text, FormatMessage(9060, {QStringLiteral("\u201E\u2192\u201C (U+2192)"), QStringLiteral("Kopf, Feld Betreff")}));
    // The question comes before the file dialog: after Nein the user is not asked for a file, and
    // the answer queued for the dialog stays unused.
    QCOMPARE(dialogs.recorder.calls.size(), yes ? 1 : 0);
    QCOMPARE(QFile::exists(target), yes);
    if (yes)
        QVERIFY(readAll(target).contains("\nBetreff:Pfeil ? Ziel\n"));
    // The replacement concerns the exported file alone; the data set keeps the arrow with either
    // answer.
    QCOMPARE(DataDocument().selectSingleNode(QStringLiteral("*/Kopf")).getAttribute(QStringLiteral("Betreff")),
             QStringLiteral("Pfeil \u2192 Ziel"));
}

// A control character in a header field enters the data set as a blank: the saved file opens again.
void TestMainForm::headerControlCharacterSavedAsBlank()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    const QString path = m_Dir.filePath(QStringLiteral("steuerzeichen.qd"));
    QFile::remove(path);
    auto form = showForm();
    form->edit(IDC_BETREFF)->setText(QStringLiteral("a\u0001b\u001Fc"));
    dialogs.recorder.answers << RecordingFileDialogService::chosen(path);
    form->OnCommand(IDC_SPEICHERN);
    QCOMPARE(messages.recorder.texts(), QStringList());
    xml::Document saved;
    // Opened the way the program opens data sets, with its own checks, and not just loaded as XML.
    QVERIFY(ExchangeDocument::OpenDataSet(saved, path).ok());
    QCOMPARE(saved.selectSingleNode(QStringLiteral("*/Kopf")).getAttribute(QStringLiteral("Betreff")),
             QStringLiteral("a b c"));
}

void TestMainForm::exportRefusals()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    const QString path = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("export2.qd"));
    const QString target = m_Dir.filePath(QStringLiteral("export2.dpn"));
    QFile::remove(target);
    auto form = showForm();
    form->OpenFile(path);
    // Set after the file is open, as opening from this directory would be refused too. The .qd
    // file and the target lie in the same directory, so the message can only come from the export.
    Platform::OverrideTempDirectory(m_Dir.path() + QLatin1Char('/'));

    dialogs.recorder.answers << RecordingFileDialogService::chosen(target);
    form->OnCommand(IDC_EXPORTIEREN);
    QCOMPARE(messages.recorder.texts(), QStringList{FormatMessage(209, {m_Dir.path() + QLatin1Char('/')})});
    QVERIFY(!QFile::exists(target));

    // Cancelled: nothing is written and nothing shown.
    messages.recorder.clear();
    form->OnCommand(IDC_EXPORTIEREN);
    // The second dialog did open: the earlier refusal leaves the export usable, and it was the
    // cancelling that ended it.
    QCOMPARE(dialogs.recorder.calls.size(), 2);
    QVERIFY(messages.recorder.messages.isEmpty());
}

void TestMainForm::exportNeedsAPassingCheck()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    auto form = showForm();
    // Chooses a kind of object but leaves the date empty, and the missing date is the first fault
    // the check reports.
    form->comboBox(IDC_OBJEKTART)->setCurrentIndex(form->comboBox(IDC_OBJEKTART)->findText(QStringLiteral("WVA")));
    form->OnCommand(IDC_EXPORTIEREN);
    QCOMPARE(messages.recorder.texts(), QStringList{FormatMessage(1008)});
    // The check comes before the file dialog, so the user is not asked for a name for a file that
    // will not be written.
    QVERIFY(dialogs.recorder.calls.isEmpty());
}

void TestMainForm::extensionOfTheChosenType_data()
{
    QTest::addColumn<QString>("path");
    // Position of the chosen type in the filter, counted from 0.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("result");
    QTest::newRow("first type") << "/d/bericht" << 0 << "/d/bericht.mng";
    QTest::newRow("second type") << "/d/bericht" << 1 << "/d/bericht.dpn";
    QTest::newRow("name with an extension keeps it") << "/d/bericht.txt" << 1 << "/d/bericht.txt";
    // A dot in a directory name is not taken for an extension of the file, so .dpn is still added.
    QTest::newRow("dot in the directory only") << "/d.x/bericht" << 1 << "/d.x/bericht.dpn";
    // An index beyond the two types changes nothing and does not fall back on another type.
    QTest::newRow("no such type") << "/d/bericht" << 5 << "/d/bericht";
}

void TestMainForm::extensionOfTheChosenType()
{
    QFETCH(QString, path);
    QFETCH(int, type);
    QFETCH(QString, result);
    const QString filter = QStringLiteral("Messnetz Grundwasser (*.mng)|*.mng|Deponie (*.dpn)|*.dpn||");
    QCOMPARE(WithFilterExtension(path, filter, type), result);
    // All files name no extension of their own.
    QCOMPARE(WithFilterExtension(path, QStringLiteral("Alle Dateien (*.*)|*.*||"), 0), path);
}

// Creates the QApplication that the widgets need and runs the tests. The include after it brings
// in the moc output, which a class with Q_OBJECT needs when it is declared in a .cpp file.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
