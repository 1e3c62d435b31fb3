// Nothing the user types is lost: the seams of the main form and unsaved work.
//
// The seams: row commands act only on a row the user sees as chosen; the values grid takes no
// input while no sampling is shown; texts the program puts into the header fields are kept
// whole (the limits limit typing); a refused start file leaves a new data set; a move and
// resize in one step lays the form out from the new geometry.
//
// Unsaved work: the modified state and the window's mark, the question before New, Open,
// Import, a dropped file and closing, and the recovery copy, also of a real second process
// killed with SIGKILL and restored at the next start.
//
// The second process is this test program started again with TIVOR_RECOVERY_HELPER set to a
// directory: it opens the data set named by TIVOR_RECOVERY_FILE, types into the form, deletes
// a value row, prints "WRITTEN <recovery copy>" and waits to be killed.

#include "TestSupport.h"
#include "gui/GuiTestSupport.h"

#include "ui/Platform.h"
#include "ui/RecoveryFile.h"
#include "ui/RunningCopies.h"
#include "document/Documents.h"
#include "document/ReferenceData.h"
#include "document/xml/Xml.h"
#include "grids/CMesswertList.h"
#include "grids/CProbenahmeList.h"
#include "mainform/CUeberwachungDlg.h"
#include "mainform/MainFormLayout.h"
#include "ui/ResourceIds.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QtTest>

#include <cstdio>
#include <memory>

using namespace ids;

// QtTest keeps the values of a data column in a QVariant, so addColumn<MsgAnswer> and QFETCH need
// the type declared to Qt's meta type system. The macro has to stand at global scope and before
// its first use, therefore above the unnamed namespace.
Q_DECLARE_METATYPE(MsgAnswer)

namespace {

// recoveryOfAKilledProcess sets these two variables for the child and main reads them there;
// sharing the constants keeps both sides on the same names.
const char kHelperVar[] = "TIVOR_RECOVERY_HELPER";
const char kHelperFileVar[] = "TIVOR_RECOVERY_FILE";

// Reads the global data set, not the form's fields. A text just typed shows up here only after a
// command has carried it over, or after the saved file has been loaded again.
QString KopfAttribute(const QString &name)
{
    return DataDocument().selectSingleNode(QStringLiteral("*/Kopf")).getAttribute(name);
}

// Takes the sampling's zero-based position in the data set. A position past the end gives an empty
// list, so a missing sampling shows as a failed comparison and not as an access out of range; a
// negative one is not caught.
QList<xml::Element> Values(int sampling)
{
    const QList<xml::Element> p = DataDocument().selectNodes(QStringLiteral("*/P")).elements();
    return sampling < p.size() ? p.at(sampling).selectNodes(QStringLiteral("W")).elements() : QList<xml::Element>();
}

// visualRect gives viewport coordinates, so the point fits only events sent to the grid's
// viewport, as clickCell does.
QPoint cellCenter(CEditListCtrl *grid, int row, int col)
{
    return grid->visualRect(grid->model()->index(row, col)).center();
}

void clickCell(CEditListCtrl *grid, int row, int col)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(grid, row, col));
}

void clickButton(CUeberwachungDlg *form, int id)
{
    QTest::mouseClick(form->button(id), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
}

// Types into a header field as the user does (the cursor at the end).
void typeInto(QLineEdit *field, const QString &text)
{
    // end(false) puts the cursor behind the last character and drops a selection, so the keys
    // append and do not replace: a field showing "Grids" becomes "Grids neu" after typing " neu".
    // Several tests compare with such joined texts.
    field->setFocus();
    field->end(false);
    QTest::keyClicks(field, text);
}

// Sends a dropped file to a control as the desktop does.
void dropFile(QWidget *target, const QString &path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // The enter event has to come first: QApplication offers it to the target and then to its
    // parents, and hands the drop to the widget that accepted it. This is how a drop on a mere
    // label can reach the form. The mime data may lie on the stack because sendEvent returns only
    // after delivery.
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// ---- the second process -----------------------------------------------------------------------

int RunRecoveryHelper(const QString &directory, const QString &file)
{
    // The overrides come before the form is made, so its recovery copy goes to the directory the
    // parent process looks into. Exit code 2 means the reference data did not load, 3 that no
    // recovery copy was written; in both cases the parent waits in vain for the WRITTEN line and
    // its test fails.
    CRecoveryFile::OverrideDirectory(directory);
    Platform::OverrideTempDirectory(QStringLiteral("/nonexistent-tivor-temp/"));
    // Static, because the service is registered by address and has to outlive this function's
    // locals for as long as the process runs.
    static RecordingMessageService messages;
    SetMessageService(&messages);
    const Outcome o = ReferenceData().LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    if (!o.ok())
        return 2;
    // The form stays alive until the kill. Closing it in an orderly way would remove the recovery
    // copy, and that copy is what the parent needs.
    auto *form = new CUeberwachungDlg;
    form->SetStartFile(file);
    form->show();
    QApplication::setActiveWindow(form);
    typeInto(form->edit(IDC_BETREFF), QStringLiteral(" ungespeichert"));
    // A value row chosen by a click and deleted: a row command writes the recovery copy.
    clickCell(form->MesswertList(), 1, 3);
    // The clicked row is index 1 of three, so the recovery copy holds two values for this
    // sampling. The parent checks that number after restoring.
    clickButton(form, IDC_MESSWERT_DELETE);
    if (!QFileInfo::exists(form->RecoveryFilePath()))
        return 3;
    std::printf("WRITTEN %s\n", form->RecoveryFilePath().toLocal8Bit().constData());
    // Standard output is a pipe here and therefore buffered. Without the flush the line would stay
    // in this process while exec runs, and the parent would give up after its 60 seconds.
    std::fflush(stdout);
    return QApplication::exec(); // until killed
}

} // namespace

// Each test builds its own form on the stack of the test function, but the forms share the global
// data set, the directory overrides and the two temporary directories. init and cleanup bring the
// overrides and the recovery folder back to a known state around each data row; the data files are
// renewed by copyFixture.
class TestUnsavedWork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // the seams
    void rowCommandsNeedAChosenRow_data();
    void rowCommandsNeedAChosenRow();
    void noValuesWithoutSampling();
    void headerTextsKeptWhole();
    void typingStopsAtTheLimit();
    void longCellTextsKeptWhole();
    void refusedStartFileGivesNewDataSet_data();
    void refusedStartFileGivesNewDataSet();
    void assessmentWithoutDataSetSaysSo();
    void moveAndResizeInOneStep();

    // unsaved work
    void modifiedByTheForm_data();
    void modifiedByTheForm();
    void clearedByNewOpenSave();
    void titleLookupFindsModifiedWindow();
    void questionBeforeReplacingTheDataSet_data();
    void questionBeforeReplacingTheDataSet();
    void cancelledSaveCancelsTheCommand();
    void noQuestionWhenUnmodified();
    void recoveryCopyWhileModified();
    void recoveryOfAKilledProcess_data();
    void recoveryOfAKilledProcess();
    void runningProgramsCopyIsNotOffered();

private:
    std::unique_ptr<CUeberwachungDlg> showForm(const QString &startFile = QString(), bool askForRecovery = false);
    QString copyFixture(const QString &fixture, const QString &name);

    // Holds the data files of all tests for the whole run. refusedStartFileGivesNewDataSet also
    // declares this directory to be the Windows directory, to have a file in it refused.
    QTemporaryDir m_Dir;
    // Kept apart from the data files, so that a listing of its subfolder "sicherung" shows nothing
    // but what the recovery code left there.
    QTemporaryDir m_Recovery;
};

// Runs once before the tests. If a check fails here, QtTest runs none of the test functions, which
// keeps a missing reference file from showing up as many unrelated failures.
void TestUnsavedWork::initTestCase()
{
    QVERIFY(m_Dir.isValid());
    QVERIFY(m_Recovery.isValid());
    const Outcome o = ReferenceData().LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

// QtTest calls this before each test function and again before each of its data rows, so a row
// never sees the directories set by the one before.
void TestUnsavedWork::init()
{
    // The test files lie below the system's temporary directory.
    Platform::OverrideTempDirectory(QStringLiteral("/nonexistent-tivor-temp/"));
    Platform::OverrideWindowsDirectory(QString());
    CRecoveryFile::OverrideDirectory(m_Recovery.filePath(QStringLiteral("sicherung")));
}

void TestUnsavedWork::cleanup()
{
    Platform::OverrideTempDirectory(QString());
    Platform::OverrideWindowsDirectory(QString());
    // The forms are locals of the tests and already destroyed by now, even after a failed check.
    // This catches other windows still showing; they are hidden and not closed, so no close
    // handling runs. Qt's tooltip class is private, hence the test by class name.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->inherits("QTipLabel"))
            w->hide();
    // A recovery copy left behind would be offered to the next form shown with askForRecovery and
    // would put an unexpected question into that test.
    QDir(m_Recovery.filePath(QStringLiteral("sicherung"))).removeRecursively();
}

// The start file and the recovery flag have to be set before show, because the form deals with
// both while it is being shown. Callers therefore create the message recorder and queue its
// answers before this call. Declared before the form, the recorder also outlives it.
std::unique_ptr<CUeberwachungDlg> TestUnsavedWork::showForm(const QString &startFile, bool askForRecovery)
{
    auto form = std::make_unique<CUeberwachungDlg>();
    form->SetStartFile(startFile);
    form->SetAskForRecovery(askForRecovery);
    form->show();
    // QApplication::focusWidget gives a widget only within the active window, and many tests send
    // their keys to it.
    QApplication::setActiveWindow(form.get());
    return form;
}

// Each call starts from the fixture again, so what an earlier data row saved under the same name
// is gone: the Ja rows of questionBeforeReplacingTheDataSet do write to their file. An empty
// result means that the copy could not be written.
QString TestUnsavedWork::copyFixture(const QString &fixture, const QString &name)
{
    const QString path = m_Dir.filePath(name);
    QFile::remove(path);
    return writeAll(path, readAll(testDataPath(fixture))) ? path : QString();
}

// ---- the seams ------------------------------------------------------------------------------

void TestUnsavedWork::rowCommandsNeedAChosenRow_data()
{
    // The first sampling of the fixture holds three values. Deleting the clicked one leaves two; a
    // command without a chosen row has to leave three, and the later comparison of the parameters
    // also shows that Down moved nothing.
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<int>("valuesAfter");
    QTest::newRow("Delete without a chosen row") << int(IDC_MESSWERT_DELETE) << false << 3;
    QTest::newRow("Delete of the clicked row") << int(IDC_MESSWERT_DELETE) << true << 2;
    QTest::newRow("Down without a chosen row") << int(IDC_MESSWERT_DOWN) << false << 3;
}

void TestUnsavedWork::rowCommandsNeedAChosenRow()
{
    QFETCH(int, button);
    QFETCH(bool, choose);
    QFETCH(int, valuesAfter);
    ScopedMessageRecorder messages;
    const QString path = copyFixture(QStringLiteral("grids.qd"), QStringLiteral("zeilen.qd"));
    auto form = showForm(path);
    CProbenahmeList *samplings = form->ProbenahmeList();
    CMesswertList *values = form->MesswertList();

    // The third sampling chosen with the keys, then back to the first with Up: the values grid
    // is loaded and none of its rows is chosen.
    clickCell(samplings, 0, 1);
    // The keys go to the widget with the focus and not to the grid, since a click on a cell can
    // open an editor that then holds the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(samplings->GetSelectedRow(), 0);
    QCOMPARE(values->GetRowCount(), 3);
    // -1 stands for no chosen row. The cases without a click rest on this state, so it is checked
    // before the button is pressed.
    QCOMPARE(values->GetSelectedRow(), -1);
    const QStringList before{QStringLiteral("0005"), QStringLiteral("9999"), QStringLiteral("0200")};
    if (choose)
        clickCell(values, 1, 3);
    clickButton(form.get(), button);

    QCOMPARE(values->GetRowCount(), valuesAfter);
    // F4 saves to the form's file. Loading that file again replaces the data set in memory, so the
    // parameters compared below come from the disk.
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F4);
    QVERIFY(DataDocument().load(path));
    QStringList stored;
    for (const xml::Element &w : Values(0))
        stored << w.getAttribute(QStringLiteral("Parameter"));
    QStringList expected = before;
    // With row 1 deleted, "0005", "9999", "0200" becomes "0005", "0200".
    if (choose)
        expected.removeAt(1);
    QCOMPARE(stored, expected);
}

// Without a start file the form begins with a new data set that has no sampling, the state in
// which a value would have no sampling to belong to.
void TestUnsavedWork::noValuesWithoutSampling()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    CMesswertList *values = form->MesswertList();
    QCOMPARE(form->ProbenahmeList()->GetRowCount(), 0);
    QVERIFY(!values->TakesInput());
    QCOMPARE(values->EmptyAreaText(), QStringLiteral("Zuerst eine Probenahme anlegen"));

    // A click into the empty grid and typing as a user would: no row, no editor.
    QTest::mouseClick(values->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    values->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7.0"));
    QCOMPARE(values->GetRowCount(), 0);
    // A column may have no editor at all, which gives null, or one that is there but hidden; both
    // count as no editor open.
    for (int c = 1; c < ValueColumn::Count; ++c)
        QVERIFY(!values->GetEditor(c) || values->GetEditor(c)->isHidden());

    // The empty area shows why: the text is painted.
    const QImage empty = values->viewport()->grab().toImage();
    // Between the two pictures only the input flag changes, so a difference in the pixels comes
    // from what the grid paints while it takes no input.
    values->SetTakesInput(true);
    const QImage plain = values->viewport()->grab().toImage();
    QVERIFY(empty != plain);

    // Once a sampling exists, values can be typed.
    QTest::mouseClick(form->ProbenahmeList()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(form->ProbenahmeList()->GetRowCount(), 1);
    QVERIFY(values->TakesInput());
    QCOMPARE(values->EmptyAreaText(), QString());
    // The same click that had no effect before now adds a row, because the sampling grid has a row
    // for the value to belong to.
    QTest::mouseClick(values->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(values->GetRowCount(), 1);
}

// Takes overlong texts through the whole way: file, data set, form fields, save and file again. A
// field that cut its text anywhere on that way would make one of the comparisons fail.
void TestUnsavedWork::headerTextsKeptWhole()
{
    ScopedMessageRecorder messages;
    // Every header field at its limit and 20 characters more.
    auto longText = [](int limit, QChar c) { return QString(limit + 20, c); };
    const QString datum = QString(30, QLatin1Char('d'));
    const QString kennzahl = QString(35, QLatin1Char('7'));
    const QString bezeichnung = longText(50, QLatin1Char('b'));
    // 62 + 20 gives 82 characters. 0xe4 is a letter outside ASCII that takes one byte in ISO
    // 8859-1, so toLatin1 below writes the file in the encoding its XML header names, and the text
    // tests the encoding along with the length.
    const QString betreiber = longText(62, QChar(0xe4));
    const QString empfaenger = longText(50, QLatin1Char('e'));
    const QString betreff = longText(50, QLatin1Char('f'));
    // %4 stands twice: the operator's name also fills Absender, which has no text field compared
    // below but has to come back from the saved file as well.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
                                        "<Datenaustausch AppInfo=\"x\" AppVersion=\"2.0.0\">"
                                        "<Kopf Ueberwachungsdatum=\"%1\" Uebergeordnete_Objektkennzahl=\"%2\" "
                                        "Bezeichnung=\"%3\" Name_Betreiber_Traeger_Unternehmen=\"%4\" "
                                        "Absender=\"%4\" Empfaenger=\"%5\" Betreff=\"%6\"/></Datenaustausch>\n")
                             .arg(datum, kennzahl, bezeichnung, betreiber, empfaenger, betreff);
    const QString path = m_Dir.filePath(QStringLiteral("lang.qd"));
    QVERIFY(writeAll(path, text.toLatin1()));

    auto form = showForm(path);
    QCOMPARE(form->edit(IDC_UEBERWACHUNGSDATUM)->text(), datum);
    QCOMPARE(form->edit(IDC_KENNZAHL)->text(), kennzahl);
    QCOMPARE(form->edit(IDC_BEZEICHNUNG)->text(), bezeichnung);
    QCOMPARE(form->edit(IDC_BETREIBER)->text(), betreiber);
    QCOMPARE(form->comboBox(IDC_EMPFAENGER)->currentText(), empfaenger);
    QCOMPARE(form->edit(IDC_BETREFF)->text(), betreff);

    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F4);
    // An empty list means that saving texts beyond the typing limits raised no message.
    QCOMPARE(messages.recorder.texts(), QStringList());
    QVERIFY(DataDocument().load(path));
    QCOMPARE(KopfAttribute(QStringLiteral("Ueberwachungsdatum")), datum);
    QCOMPARE(KopfAttribute(QStringLiteral("Uebergeordnete_Objektkennzahl")), kennzahl);
    QCOMPARE(KopfAttribute(QStringLiteral("Bezeichnung")), bezeichnung);
    QCOMPARE(KopfAttribute(QStringLiteral("Name_Betreiber_Traeger_Unternehmen")), betreiber);
    QCOMPARE(KopfAttribute(QStringLiteral("Absender")), betreiber);
    QCOMPARE(KopfAttribute(QStringLiteral("Empfaenger")), empfaenger);
    QCOMPARE(KopfAttribute(QStringLiteral("Betreff")), betreff);

    // A long recipient chosen from the list is kept whole as well.
    QComboBox *box = form->comboBox(IDC_EMPFAENGER);
    const QString chosen = longText(50, QLatin1Char('z'));
    box->addItem(chosen);
    box->setFocus();
    // The program puts the selection on the last entry but one and the Down key moves it to the
    // new last one, so the choice itself is made as a user makes it.
    box->setCurrentIndex(box->count() - 2);
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), chosen);
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F4);
    QVERIFY(DataDocument().load(path));
    QCOMPARE(KopfAttribute(QStringLiteral("Empfaenger")), chosen);
}

void TestUnsavedWork::typingStopsAtTheLimit()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    QLineEdit *betreff = form->edit(IDC_BETREFF);
    // Five characters more than the field takes, so the last five are refused.
    typeInto(betreff, QString(55, QLatin1Char('a')));
    QCOMPARE(betreff->text(), QString(50, QLatin1Char('a')));

    // A longer text from the program can be shortened, but not made longer again.
    form->OnCommand(0);
    // The text goes into the data set and from there through ShowHeader into the field, the way a
    // loaded file does, because keys could not bring more than 50 characters in.
    DataDocument().selectSingleNode(QStringLiteral("*/Kopf")).setAttribute(QStringLiteral("Betreff"), QString(60, QLatin1Char('b')));
    form->ShowHeader();
    QCOMPARE(betreff->text().size(), 60);
    betreff->setFocus();
    betreff->end(false);
    QTest::keyClick(betreff, Qt::Key_Backspace);
    QTest::keyClicks(betreff, QStringLiteral("cc"));
    // From 60 characters Backspace leaves 59. That is still above the limit of 50, so both "c" are
    // refused and neither cuts the text back to 50.
    QCOMPARE(betreff->text(), QString(59, QLatin1Char('b')));
}

void TestUnsavedWork::longCellTextsKeptWhole()
{
    ScopedMessageRecorder messages;
    // A measured value longer than the ten characters its editor takes.
    const QString wert = QStringLiteral("1234567890,123");
    QString text = QString::fromLatin1(readAll(testDataPath(QStringLiteral("grids.qd"))));
    // The long value has 14 characters. Should the fixture no longer contain this attribute,
    // replace changes nothing and the comparison after loading fails.
    text.replace(QStringLiteral("Messwert=\"7,2\""), QStringLiteral("Messwert=\"%1\"").arg(wert));
    const QString path = m_Dir.filePath(QStringLiteral("langwert.qd"));
    QVERIFY(writeAll(path, text.toLatin1()));
    auto form = showForm(path);
    CMesswertList *values = form->MesswertList();
    QCOMPARE(values->GetItemText(0, ValueColumn::Messwert), wert);

    // Through the cell's editor and out again, then saved.
    clickCell(values, 0, ValueColumn::Messwert);
    QCOMPARE(values->GetEditCtrl(ValueColumn::Messwert)->text(), wert);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(values->GetItemText(0, ValueColumn::Messwert), wert);
    // Leaving the editor writes the same text back to the cell, and that must not count as a
    // change. An editor that cut the value to ten characters would show here too.
    QVERIFY(!form->IsModified());
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F4);
    QVERIFY(readAll(path).contains(wert.toLatin1()));

    // Typed text still stops at ten characters.
    clickCell(values, 1, ValueColumn::Messwert);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("123456789012"));
    // Twelve digits typed, the last two refused.
    QCOMPARE(values->GetEditCtrl(ValueColumn::Messwert)->text(), QStringLiteral("1234567890"));
}

void TestUnsavedWork::refusedStartFileGivesNewDataSet_data()
{
    QTest::addColumn<bool>("shownElsewhere");
    QTest::newRow("210 refused directory") << false;
    QTest::newRow("213 shown by another window") << true;
}

void TestUnsavedWork::refusedStartFileGivesNewDataSet()
{
    QFETCH(bool, shownElsewhere);
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    const QString path = copyFixture(QStringLiteral("grids.qd"), QStringLiteral("start.qd"));
    // Stands in for the window of another copy of the program. Only its title matters: program
    // title, " - " and the path, the same form that titleLookupFindsModifiedWindow checks for a
    // real one.
    QWidget other;
    if (shownElsewhere) {
        other.setWindowTitle(ProgramTitle() + QStringLiteral(" - ") + path);
        other.show();
    } else {
        // The start file lies in this directory, and being in the Windows directory gets it
        // refused with message 210. cleanup takes the override back.
        Platform::OverrideWindowsDirectory(m_Dir.path());
    }
    auto form = showForm(path);
    QCOMPARE(messages.recorder.messages.size(), 1);
    QCOMPARE(messages.recorder.texts().first(),
             shownElsewhere ? FormatMessage(213, {path}) : FormatMessage(210, {m_Dir.path()}));

    // A new data set with the program title, exactly as after a failed Open.
    QCOMPARE(CRunningCopies::TitleOf(form.get()), ProgramTitle());
    QVERIFY(form->CurrentFile().isEmpty());
    QCOMPARE(DataDocument().documentElement().tagName(), QStringLiteral("Datenaustausch"));
    typeInto(form->edit(IDC_BETREFF), QStringLiteral("Neu"));
    // F9 runs the check, which first carries the header into the data set. A form left without a
    // data set would have no place for the text and would report an empty document.
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F9);
    QCOMPARE(KopfAttribute(QStringLiteral("Betreff")), QStringLiteral("Neu"));
    QVERIFY(!messages.recorder.texts().contains(QStringLiteral("Das Dokument ist leer.")));
}

void TestUnsavedWork::assessmentWithoutDataSetSaysSo()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    // Cleared after the form is shown, because showing it creates a data set. The recorder is
    // emptied as well, so the one message counted below comes from the assessment.
    DataDocument().clear();
    messages.recorder.clear();
    form->OnCommand(IDC_BEURTEILUNG);
    QCOMPARE(messages.recorder.messages.size(), 1);
    QCOMPARE(messages.recorder.messages.first().icon, MsgIcon::Error);
    QCOMPARE(messages.recorder.texts().first(), QStringLiteral("Zugriff auf ein nicht vorhandenes XML-Element."));
}

void TestUnsavedWork::moveAndResizeInOneStep()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    QWindow *window = form->windowHandle();
    QVERIFY(window);
    // The window system moves and resizes the window in one step, as when the top-left
    // corner is dragged: the resize reaches the form before the move.
    const QRect before = form->geometry();
    // The top-left corner moves by 60 and 40 and the size grows by the same, so the bottom right
    // corner stays. Example: 800 x 600 at (100, 100) becomes 860 x 640 at (40, 60), and both end
    // at (900, 700).
    window->setGeometry(QRect(window->geometry().topLeft() - QPoint(60, 40), window->geometry().size() + QSize(60, 40)));
    // The window system answers in its own time, so size and position are polled and not compared
    // at once. The layout is examined only when both have arrived.
    QTRY_COMPARE(form->size(), before.size() + QSize(60, 40));
    QTRY_VERIFY(form->geometry().topLeft() != before.topLeft());

    // Laid out in the form's own coordinates from the new geometry.
    const QRect frame = form->frameGeometry();
    const QPoint origin = form->geometry().topLeft();
    // L, R and B are the frame's edges seen from the client area's origin, B without the status
    // line. With a border of 4 and a client width of 800 the frame is 808 wide, L is -4, R is 804
    // and x3 becomes 796.
    const int L = frame.x() - origin.x(), R = L + frame.width(),
              B = frame.y() - origin.y() + frame.height() - StatusLineHeight(*form);
    const int x3 = R - 8;
    // Gives a control's rectangle in the form's coordinates, whatever its direct parent is, so
    // that it can be compared with the edges above.
    auto rc = [&form](int id) {
        const QWidget *w = form->control(id);
        return QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size());
    };
    QCOMPARE(rc(IDC_BEURTEILUNG).x() + rc(IDC_BEURTEILUNG).width(), x3);
    for (int id : MainFormBottomRowIds())
        QCOMPARE(rc(id).y() + rc(id).height(), B - 8);
    QCOMPARE(rc(IDC_MESSWERT_LIST).x() + rc(IDC_MESSWERT_LIST).width(), x3);
    QVERIFY(form->rect().contains(rc(IDC_MESSWERT_DOWN)));
    QVERIFY(form->rect().contains(rc(IDC_PROBENAHME_KOPIEREN)));
}

// ---- unsaved work ---------------------------------------------------------------------------

void TestUnsavedWork::modifiedByTheForm_data()
{
    // The text picks the branch in the test function. QtTest stores a plain literal as a QString,
    // which is why it fits the column type.
    QTest::addColumn<QString>("change");
    QTest::newRow("typing in a header field") << "header";
    QTest::newRow("choosing in a header list") << "list";
    QTest::newRow("a cell") << "cell";
    QTest::newRow("deleting a value row") << "delete";
    QTest::newRow("moving a sampling") << "move";
    QTest::newRow("copying a sampling") << "copy";
    QTest::newRow("the check's normalisation") << "check";
}

void TestUnsavedWork::modifiedByTheForm()
{
    QFETCH(QString, change);
    ScopedMessageRecorder messages;
    const QString path = copyFixture(change == QLatin1String("check") ? QStringLiteral("plausibility.qd")
                                                                       : QStringLiteral("grids.qd"),
                                     QStringLiteral("geaendert.qd"));
    auto form = showForm(path);
    QVERIFY(!form->IsModified());
    QVERIFY(!form->isWindowModified());

    // Looking, committing unchanged cells and running commands change nothing.
    clickCell(form->MesswertList(), 0, 3);
    clickCell(form->MesswertList(), 1, 3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    form->OnCommand(0);
    QVERIFY(!form->IsModified());

    if (change == QLatin1String("header")) {
        typeInto(form->edit(IDC_BEZEICHNUNG), QStringLiteral(" 2"));
    } else if (change == QLatin1String("list")) {
        form->comboBox(IDC_LABOR)->setFocus();
        QTest::keyClick(form->comboBox(IDC_LABOR), Qt::Key_Down);
    } else if (change == QLatin1String("cell")) {
        clickCell(form->MesswertList(), 0, 3);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("8.5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } else if (change == QLatin1String("delete")) {
        clickCell(form->MesswertList(), 2, 3);
        clickButton(form.get(), IDC_MESSWERT_DELETE);
    } else if (change == QLatin1String("move")) {
        clickCell(form->ProbenahmeList(), 1, 1);
        clickButton(form.get(), IDC_PROBENAHME_UP);
    } else if (change == QLatin1String("copy")) {
        clickButton(form.get(), IDC_PROBENAHME_KOPIEREN);
    } else if (change == QLatin1String("check")) {
        // The first sampling's date is stored in another form than the check writes it.
        DataDocument().selectSingleNode(QStringLiteral("*/P")).setAttribute(QStringLiteral("Probenahme_Datum"),
                                                                            QStringLiteral("1.3.2004"));
        // Writing to the data set directly does not set the form's modified state. The state found
        // at the end can therefore come only from F9, whose check rewrites the date in its own
        // form.
        QVERIFY(!form->IsModified());
        QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F9);
    }
    QVERIFY(form->IsModified());
    QVERIFY(form->isWindowModified());
}

void TestUnsavedWork::clearedByNewOpenSave()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    const QString path = copyFixture(QStringLiteral("grids.qd"), QStringLiteral("klar.qd"));
    auto form = showForm(path);
    typeInto(form->edit(IDC_BETREFF), QStringLiteral("x"));
    QVERIFY(form->IsModified());
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F4);
    QVERIFY(!form->IsModified());

    typeInto(form->edit(IDC_BETREFF), QStringLiteral("y"));
    // Answers are queued before the key, because the question is asked and answered while the key
    // event is being handled. No lets New go on without saving.
    messages.recorder.answers << MsgAnswer::No;
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F2);
    QVERIFY(!form->IsModified());
    QVERIFY(form->CurrentFile().isEmpty());

    typeInto(form->edit(IDC_BETREFF), QStringLiteral("z"));
    messages.recorder.answers << MsgAnswer::No;
    // Open needs two answers: No for the question about the changes, then the file for the dialog.
    dialogs.recorder.answers << RecordingFileDialogService::chosen(path);
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F3);
    QCOMPARE(form->CurrentFile(), path);
    QVERIFY(!form->IsModified());
    QVERIFY(!form->isWindowModified());
}

void TestUnsavedWork::titleLookupFindsModifiedWindow()
{
    ScopedMessageRecorder messages;
    // "[*]" in a window title is Qt's placeholder for the modified mark. A file name containing it
    // has to be escaped on the way into the title, or the mark would land inside the path and the
    // text itself would vanish.
    const QString path = copyFixture(QStringLiteral("grids.qd"), QStringLiteral("titel[*].qd"));
    auto form = showForm(path);
    typeInto(form->edit(IDC_BETREFF), QStringLiteral("x"));
    QVERIFY(form->isWindowModified());
    const QString title = ProgramTitle() + QStringLiteral(" - ") + path;
    // The window shows the mark; other copies find it by its title without the mark.
    QCOMPARE(form->windowHandle()->title(), title + QLatin1Char('*'));
    QCOMPARE(CRunningCopies::TitleOf(form.get()), title);
    QCOMPARE(CRunningCopies::LocalWindow(title), form.get());
}

void TestUnsavedWork::questionBeforeReplacingTheDataSet_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<MsgAnswer>("answer");
    // Five commands with three answers each make fifteen rows, named for example "Open, Nein".
    for (const char *command : {"New", "Open", "Import", "Drop", "Close"}) {
        QTest::addRow("%s, Ja", command) << QString::fromLatin1(command) << MsgAnswer::Yes;
        QTest::addRow("%s, Nein", command) << QString::fromLatin1(command) << MsgAnswer::No;
        QTest::addRow("%s, Abbrechen", command) << QString::fromLatin1(command) << MsgAnswer::Cancel;
    }
}

void TestUnsavedWork::questionBeforeReplacingTheDataSet()
{
    QFETCH(QString, command);
    QFETCH(MsgAnswer, answer);
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    const QString path = copyFixture(QStringLiteral("grids.qd"), QStringLiteral("frage.qd"));
    const QString other = copyFixture(QStringLiteral("plausibility.qd"), QStringLiteral("andere.qd"));
    const QString exchange = copyFixture(QStringLiteral("exchange_full.mng"), QStringLiteral("austausch.mng"));
    auto form = showForm(path);
    typeInto(form->edit(IDC_BETREFF), QStringLiteral(" neu"));
    // The question is the first message a command raises, so it takes this answer.
    messages.recorder.answers << answer;
    if (command == QLatin1String("Open"))
        dialogs.recorder.answers << RecordingFileDialogService::chosen(other);
    if (command == QLatin1String("Import"))
        dialogs.recorder.answers << RecordingFileDialogService::chosen(exchange);

    // Only Close sets this; close() returns false when the form refuses to go.
    bool closed = false;
    if (command == QLatin1String("New"))
        QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F2);
    else if (command == QLatin1String("Open"))
        QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F3);
    else if (command == QLatin1String("Import"))
        QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F6);
    else if (command == QLatin1String("Drop"))
        dropFile(form->control(IDC_LABEL_LABOR), other);
    else
        closed = form->close();

    QVERIFY(!messages.recorder.messages.isEmpty());
    const RecordedMessage &question = messages.recorder.messages.first();
    QCOMPARE(question.text, QStringLiteral("Die Änderungen am Datensatz speichern?"));
    QCOMPARE(question.buttons, MsgButtons::YesNoCancel);
    QCOMPARE(question.icon, MsgIcon::Question);
    QCOMPARE(question.defaultAnswer, MsgAnswer::Yes);
    // 225 is the question an unmodified form asks when closed, see noQuestionWhenUnmodified. The
    // question about the changes takes its place, so the user is not asked twice.
    QVERIFY(!messages.recorder.texts().contains(FormatMessage(225)));

    // Ja saves to the data set's file, as F4 does; the others leave the file as it was.
    QVERIFY(readAll(path).contains("Grids neu") == (answer == MsgAnswer::Yes));
    const bool goesOn = answer != MsgAnswer::Cancel;
    if (command == QLatin1String("Close")) {
        QCOMPARE(closed, goesOn);
        return;
    }
    if (!goesOn) {
        QCOMPARE(form->CurrentFile(), path);
        QCOMPARE(form->edit(IDC_BETREFF)->text(), QStringLiteral("Grids neu"));
        QVERIFY(form->IsModified());
        // Cancel ends the command before a file dialog opens, so the dialog answer queued for Open
        // or Import stays unused.
        QCOMPARE(dialogs.recorder.calls.size(), 0);
        return;
    }
    // The old text is gone, so another data set is shown. Open and Drop take over the file's path,
    // while New and Import leave a data set without a file.
    QVERIFY(form->edit(IDC_BETREFF)->text() != QStringLiteral("Grids neu"));
    if (command == QLatin1String("Open") || command == QLatin1String("Drop"))
        QCOMPARE(form->CurrentFile(), other);
    else
        QVERIFY(form->CurrentFile().isEmpty());
}

void TestUnsavedWork::cancelledSaveCancelsTheCommand()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    auto form = showForm();
    typeInto(form->edit(IDC_BETREFF), QStringLiteral("ohne Datei"));
    // Ja on a data set without file is Save as; its dialog cancelled ends the command.
    messages.recorder.answers << MsgAnswer::Yes;
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F2);
    // No dialog answer is queued, and the recorder treats that as a cancelled dialog. One call
    // shows that Save as was reached, and the unchanged field below that New was given up after
    // it.
    QCOMPARE(dialogs.recorder.calls.size(), 1);
    QVERIFY(dialogs.recorder.calls.first().bSave);
    QCOMPARE(form->edit(IDC_BETREFF)->text(), QStringLiteral("ohne Datei"));
    QVERIFY(form->IsModified());

    // Closing the same way keeps the form open.
    messages.recorder.answers << MsgAnswer::Yes;
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
}

void TestUnsavedWork::noQuestionWhenUnmodified()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F2);
    QCOMPARE(messages.recorder.texts(), QStringList());
    // Closing asks 225 as before.
    messages.recorder.answers << MsgAnswer::No;
    QVERIFY(!form->close());
    QCOMPARE(messages.recorder.texts(), QStringList{FormatMessage(225)});
}

void TestUnsavedWork::recoveryCopyWhileModified()
{
    ScopedMessageRecorder messages;
    const QString path = copyFixture(QStringLiteral("grids.qd"), QStringLiteral("sicher.qd"));
    auto form = showForm(path);
    QVERIFY(!form->RecoveryTimer()->isActive());
    // Two minutes in milliseconds. The timer runs only while there are unsaved changes, so it
    // starts with the first key typed and stops on saving.
    QCOMPARE(form->RecoveryTimer()->interval(), 2 * 60 * 1000);

    typeInto(form->edit(IDC_BETREFF), QStringLiteral(" Kopf"));
    QVERIFY(form->RecoveryTimer()->isActive());
    // A row command writes the copy at once, with the header as shown and the file beside it.
    clickCell(form->MesswertList(), 0, 3);
    clickButton(form.get(), IDC_MESSWERT_DELETE);
    const QString copy = form->RecoveryFilePath();
    QVERIFY(QFileInfo::exists(copy));
    QVERIFY(copy.startsWith(m_Recovery.filePath(QStringLiteral("sicherung"))));
    QVERIFY(readAll(copy).contains("Grids Kopf"));
    // Cutting the three characters of ".qd" and adding ".pfad" gives the companion file: "x.qd"
    // goes with "x.pfad". It holds nothing but the original path in UTF-8, which the next start
    // needs for its question and for the name proposed on saving.
    QCOMPARE(readAll(copy.left(copy.size() - 3) + QStringLiteral(".pfad")), path.toUtf8());
    // The header as typed since the last command goes into the copy, not into the data set.
    typeInto(form->edit(IDC_BETREFF), QStringLiteral(" mehr"));
    form->WriteRecoveryCopy();
    QVERIFY(readAll(copy).contains("Grids Kopf mehr"));
    // The row command had carried "Grids Kopf" into the data set. " mehr" was typed later and must
    // not get there just because a copy is written, so the copy has to take the header from the
    // fields.
    QCOMPARE(KopfAttribute(QStringLiteral("Betreff")), QStringLiteral("Grids Kopf"));

    // Saving removes it, and the timer rests.
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F4);
    QVERIFY(!QFileInfo::exists(copy));
    QVERIFY(!form->RecoveryTimer()->isActive());

    // A clean end removes it as well.
    typeInto(form->edit(IDC_BETREFF), QStringLiteral("!"));
    form->WriteRecoveryCopy();
    QVERIFY(QFileInfo::exists(form->RecoveryFilePath()));
    messages.recorder.answers << MsgAnswer::No;
    QVERIFY(form->close());
    QVERIFY(!QFileInfo::exists(copy));
    // An empty folder shows that the companion file with the path has gone too.
    QVERIFY(QDir(m_Recovery.filePath(QStringLiteral("sicherung"))).entryList(QDir::Files).isEmpty());
}

void TestUnsavedWork::recoveryOfAKilledProcess_data()
{
    QTest::addColumn<MsgAnswer>("answer");
    QTest::newRow("Ja restores") << MsgAnswer::Yes;
    QTest::newRow("Nein removes") << MsgAnswer::No;
}

void TestUnsavedWork::recoveryOfAKilledProcess()
{
    QFETCH(MsgAnswer, answer);
    const QString path = copyFixture(QStringLiteral("grids.qd"), QStringLiteral("absturz.qd"));
    // Kept to show that neither the typing, the deletion nor the recovery copy touched the data
    // file itself.
    const QByteArray original = readAll(path);
    const QString dir = m_Recovery.filePath(QStringLiteral("sicherung"));

    QProcess helper;
    // The child starts from this process's environment, so settings such as the Qt platform reach
    // it as well; the two variables only switch it to the helper branch in main.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHelperVar), dir);
    env.insert(QString::fromLatin1(kHelperFileVar), path);
    helper.setProcessEnvironment(env);
    helper.setProgram(QCoreApplication::applicationFilePath());
    helper.start();
    QByteArray output;
    // The line may arrive in pieces, so reading goes on until the newline. Should the helper end
    // early with code 2 or 3, waitForReadyRead returns false and the test fails with the helper's
    // error output.
    while (!output.contains('\n')) {
        QVERIFY2(helper.waitForReadyRead(60000), helper.readAllStandardError().constData());
        output += helper.readAllStandardOutput();
    }
    QVERIFY2(output.startsWith("WRITTEN "), output.constData());
    // "WRITTEN " is eight characters long; trimmed takes off the newline. The helper writes the
    // path in the local 8-bit encoding, so it is read back the same way.
    const QString copy = QString::fromLocal8Bit(output.mid(8).trimmed());
    QVERIFY(QFileInfo::exists(copy));
    helper.kill(); // SIGKILL: nothing of the program runs any more
    QVERIFY(helper.waitForFinished(30000));
    // CrashExit confirms that the process was ended by the signal. A normal exit could have
    // removed the copy.
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
    QVERIFY(QFileInfo::exists(copy));
    QCOMPARE(readAll(path), original);

    // The next start offers it.
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    messages.recorder.answers << answer;
    auto form = showForm(QString(), true);
    QCOMPARE(messages.recorder.messages.size(), 1);
    const RecordedMessage &question = messages.recorder.messages.first();
    QVERIFY2(question.text.contains(QStringLiteral("\"") + path + QStringLiteral("\"")), qPrintable(question.text));
    QVERIFY(question.text.endsWith(QStringLiteral("Soll sie wiederhergestellt werden?")));
    QCOMPARE(question.buttons, MsgButtons::YesNo);
    QCOMPARE(question.defaultAnswer, MsgAnswer::Yes);
    // The offered copy is used up by either answer, so a later start does not ask about it again.
    QVERIFY(!QFileInfo::exists(copy));

    if (answer == MsgAnswer::No) {
        QVERIFY(!form->IsModified());
        QVERIFY(form->edit(IDC_BETREFF)->text().isEmpty());
        QVERIFY(QDir(dir).entryList({QStringLiteral("*.qd")}, QDir::Files).isEmpty());
        return;
    }
    // Restored: modified, what was typed and deleted, no file of its own yet.
    QVERIFY(form->IsModified());
    QVERIFY(form->isWindowModified());
    QVERIFY(form->CurrentFile().isEmpty());
    QCOMPARE(form->edit(IDC_BETREFF)->text(), QStringLiteral("Grids ungespeichert"));
    // Three values in the fixture less the one the helper deleted.
    QCOMPARE(form->MesswertList()->GetRowCount(), 2);
    // Save proposes the original file.
    dialogs.recorder.answers << RecordingFileDialogService::chosen(path);
    // The restored data set has no file of its own, so F4 opens the Save as dialog and does not
    // overwrite the original unasked.
    QTest::keyClick(form->edit(IDC_BETREFF), Qt::Key_F4);
    QCOMPARE(dialogs.recorder.calls.size(), 1);
    QCOMPARE(dialogs.recorder.calls.first().request.sProposedName, path);
    QCOMPARE(form->CurrentFile(), path);
    QVERIFY(!form->IsModified());
    QVERIFY(readAll(path).contains("Grids ungespeichert"));
}

void TestUnsavedWork::runningProgramsCopyIsNotOffered()
{
    ScopedMessageRecorder messages;
    auto first = showForm();
    typeInto(first->edit(IDC_BETREFF), QStringLiteral("laeuft"));
    first->WriteRecoveryCopy();
    QVERIFY(QFileInfo::exists(first->RecoveryFilePath()));
    messages.recorder.clear();
    // The copy of a program that still runs is none to restore.
    auto second = showForm(QString(), true);
    QCOMPARE(messages.recorder.texts(), QStringList());
    QVERIFY(QFileInfo::exists(first->RecoveryFilePath()));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The helper branch needs the QApplication for its form, but has to come before qExec:
    // otherwise the child would run the tests itself and start further children. This branch is
    // why the program has its own main and not QTest's macro.
    const QString helperDir = qEnvironmentVariable(kHelperVar);
    if (!helperDir.isEmpty())
        return RunRecoveryHelper(helperDir, qEnvironmentVariable(kHelperFileVar));
    // Fixes the resolution assumed for fonts at 96 dpi, so sizes in the tests do not depend on the
    // screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestUnsavedWork tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_unsavedwork.moc"
