// Editing the main form as users of spreadsheets expect, with real key and mouse events:
// undo and redo of every kind of change (the saved file after undo equals the file before the
// change, byte for byte), type to edit, copy of rows and cells, paste into a cell and of
// several lines into the values grid, the mnemonics of the grid labels, Up/Down in a drop-down
// column after a command, editors after wheel scrolling, the selection colours of the grid
// with the focus, the keys of the message boxes and the "Alle Dateien" filter.

#include "TestSupport.h"
#include "gui/GuiTestSupport.h"

#include "dialogs/CBeurteilungDlg.h"
#include "document/Documents.h"
#include "document/ReferenceData.h"
#include "document/xml/Xml.h"
#include "grids/CMesswertList.h"
#include "grids/CProbenahmeList.h"
#include "mainform/CUeberwachungDlg.h"
#include "ui/Accessibility.h"
#include "ui/DocumentUndo.h"
#include "ui/Platform.h"
#include "ui/ResourceIds.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWheelEvent>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ids;

namespace {

// Walks the document afresh on each call, so a test sees what the last command, undo or redo left
// there. The list follows document order, and the tests index it with the row number of the
// samplings grid.
QList<xml::Element> Samplings()
{
    QList<xml::Element> result;
    for (const xml::Element &e : DataDocument().documentElement().childElements())
        if (e.tagName() == QLatin1String("P"))
            result << e;
    return result;
}

// The point is in viewport coordinates, as visualRect() gives them. A row scrolled out of view
// yields a point outside the viewport, so the cell has to be visible.
QPoint cellCenter(CEditListCtrl *grid, int row, int col)
{
    return grid->visualRect(grid->model()->index(row, col)).center();
}

// The click goes to the viewport and not to the grid itself: an item view receives its mouse
// events there, and cellCenter() counts from the viewport's corner.
void clickCell(CEditListCtrl *grid, int row, int col, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cellCenter(grid, row, col));
}

// A drop-down column has a combo box as its editor, and the text is typed into the line edit
// inside it. The result is null when the editor is neither a line edit nor a combo box with one;
// the callers use it unchecked, so they name only columns with a text field.
QLineEdit *editorField(CEditListCtrl *grid, int col)
{
    QWidget *editor = grid->GetEditor(col);
    if (auto *box = qobject_cast<QComboBox *>(editor))
        return box->lineEdit();
    return qobject_cast<QLineEdit *>(editor);
}

// The event loop turns once, as it does between two actions of a user.
void settle()
{
    // Handles the events that are pending now and does not wait for later ones.
    QCoreApplication::processEvents();
}

// Null while no window of the application is active, which is why openForm() waits for activation
// first.
QWidget *focused()
{
    return QApplication::focusWidget();
}

// While a cell is edited the focus sits in the editor, a descendant of the grid, so asking only
// the grid itself would give a wrong no.
bool hasFocusWithin(const QWidget *w)
{
    const QWidget *f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}

} // namespace

using Action = std::function<void()>;
// Lets QTest::addColumn and QFETCH carry a function through QVariant. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

class TestEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // QtTest pairs a slot with the one of the same name plus "_data" and runs the test once for
    // each row that slot adds.
    void undoRestoresSavedFile_data();
    void undoRestoresSavedFile();
    void undoShowsRestoredStateAndRedoComesBack();
    void emptyRowLeftAgainIsNoStep();
    void newAndOpenStartAfresh();

    void typeToEdit_data();
    void typeToEdit();
    void editorShowsTextFromFirstCharacter();

    void copyRowsAsTabSeparatedLines();
    void copyCurrentCell();
    void pasteIntoCellEditor();
    void pasteThreeLinesGoesThroughClipboardImport();

    void mnemonicsReachTheGrids();
    void comboUpDownAfterCommandOpensList();
    void editorBackAfterWheelScrolling();
    void gridWithFocusShowsActiveSelection();

    void labelsShareOneFontSize();
    void messageBoxKeys_data();
    void messageBoxKeys();
    void allFilesShowsNamesWithoutDot();

private:
    // The caller owns the form. The raw pointers below refer to it and its grids, so they hold
    // only as long as the returned pointer lives.
    std::unique_ptr<CUeberwachungDlg> openForm(const QByteArray &replaceFrom = {}, const QByteArray &replaceTo = {});
    void clickButton(int id);
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier);
    void selectSampling(int row);
    QByteArray save();

    // Removed from disk together with the test object. All tests share one file name in it, and
    // openForm() writes that file anew each time.
    QTemporaryDir m_Dir;
    QString m_sPath;
    std::unique_ptr<ScopedMessageRecorder> m_pMessages;
    // These three are borrowed from the form of the running test: set at the end of openForm(),
    // null again after cleanup().
    CUeberwachungDlg *m_pForm = nullptr;
    CProbenahmeList *m_pSamplings = nullptr;
    CMesswertList *m_pValues = nullptr;
};

// Runs once before all tests. The reference data loaded here is shared by them, and a failure here
// stops the whole class.
void TestEditing::initTestCase()
{
    QVERIFY(m_Dir.isValid());
    const Outcome o = ReferenceData().LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

// Runs before every test function and every data row, so no row sees messages recorded for
// another.
void TestEditing::init()
{
    Platform::OverrideTempDirectory(QStringLiteral("/nonexistent-tivor-temp/"));
    Platform::OverrideWindowsDirectory(QString());
    m_pMessages = std::make_unique<ScopedMessageRecorder>();
}

// Runs after each row, a failed one included. The form was a local of the test function and is
// already destroyed here, so the pointers to it are cleared without being used.
void TestEditing::cleanup()
{
    m_pForm = nullptr;
    m_pSamplings = nullptr;
    m_pValues = nullptr;
    m_pMessages.reset();
    Platform::OverrideTempDirectory(QString());
    Platform::OverrideWindowsDirectory(QString());
}

// Works on a copy in the temporary directory, because save() writes back to the opened file and
// the test data must stay as it is. Returns null when the copy cannot be written or the window
// does not become active; callers have to check that before they touch the members.
std::unique_ptr<CUeberwachungDlg> TestEditing::openForm(const QByteArray &replaceFrom, const QByteArray &replaceTo)
{
    m_sPath = m_Dir.filePath(QStringLiteral("editing.qd"));
    QByteArray text = readAll(testDataPath(QStringLiteral("grids.qd")));
    // Without arguments the copy equals the test data. A pattern that does not occur changes
    // nothing and gives no message, so it has to match the file's spelling and attribute order
    // exactly.
    if (!replaceFrom.isEmpty())
        text.replace(replaceFrom, replaceTo);
    QFile f(m_sPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return nullptr;
    // Closing flushes the buffered bytes; the form reads the file by its path a few lines further
    // on.
    f.close();
    auto form = std::make_unique<CUeberwachungDlg>();
    form->resize(1100, 800);
    form->show();
    // Keyboard focus exists only in an active window. Without this, focused() would be null and
    // the typed keys would not reach the cell editors.
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get()))
        return nullptr;
    form->OpenFile(m_sPath);
    settle();
    // Set only now that everything has worked, so after a failed opening the members are still
    // null.
    m_pForm = form.get();
    m_pSamplings = form->ProbenahmeList();
    m_pValues = form->MesswertList();
    return form;
}

// A failing QVERIFY here leaves only this helper, not the test that called it. The button must be
// visible and enabled, since a simulated click on a disabled one would simply do nothing.
void TestEditing::clickButton(int id)
{
    QAbstractButton *b = m_pForm->button(id);
    QVERIFY(b && b->isVisible() && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    settle();
}

// Sends the key to the widget that has the focus, as a keyboard would, so a cell editor gets the
// chance to handle it before the grid or the form. The form is the fallback when nothing has the
// focus.
void TestEditing::key(int k, Qt::KeyboardModifiers m)
{
    QTest::keyClick(focused() ? focused() : m_pForm, Qt::Key(k), m);
    settle();
}

// The values grid shows the values of the sampling selected here, so tests call this before they
// click into m_pValues.
void TestEditing::selectSampling(int row)
{
    clickCell(m_pSamplings, row, SamplingColumn::Name);
    settle();
    QCOMPARE(m_pSamplings->GetSelectedRow(), row);
}

// F4: the data set as the program writes it.
QByteArray TestEditing::save()
{
    // The key goes through the focused widget, so an editor may still be open when saving starts;
    // the tests rely on its text being in the file.
    key(Qt::Key_F4);
    return readAll(m_sPath);
}

// --- undo and redo ------------------------------------------------------------------------------

void TestEditing::undoRestoresSavedFile_data()
{
    // The actions are stored now but run later, inside the test. At this point no form is open and
    // the member pointers are null, so the lambdas capture this and read the members only when
    // called.
    QTest::addColumn<Action>("change");
    QTest::addColumn<int>("steps"); // Ctrl+Z presses that take the change back

    // Tab leaves the cell and so ends the edit; the three typed letters together count as one
    // step.
    QTest::newRow("sampling cell") << Action([this] {
        clickCell(m_pSamplings, 1, SamplingColumn::Bemerkung);
        QTest::keyClicks(editorField(m_pSamplings, SamplingColumn::Bemerkung), QStringLiteral("neu"));
        key(Qt::Key_Tab);
    }) << 1;
    QTest::newRow("value cell") << Action([this] {
        selectSampling(0);
        clickCell(m_pValues, 1, ValueColumn::Messwert);
        QTest::keyClicks(editorField(m_pValues, ValueColumn::Messwert), QStringLiteral("3.5"));
        key(Qt::Key_Tab);
    }) << 1;
    // No Tab follows here: the focus stays in the field, so saving and Ctrl+Z meet text in a field
    // that was not left. All fifteen characters have to go back with a single press.
    QTest::newRow("header field") << Action([this] {
        QLineEdit *betreff = m_pForm->edit(IDC_BETREFF);
        betreff->setFocus();
        betreff->selectAll();
        QTest::keyClicks(betreff, QStringLiteral("Zweites Quartal"));
        settle();
    }) << 1;
    // Two changes, the appended row and the number typed into it, hence two presses of Ctrl+Z. It
    // is the one row with more than one step, so it also tests the order in which steps are
    // undone.
    QTest::newRow("sampling row added and filled") << Action([this] {
        // Return appends a row only from the end of the list, so the caret is put into the last
        // row first.
        clickCell(m_pSamplings, m_pSamplings->GetRowCount() - 1, SamplingColumn::Bemerkung);
        settle();
        key(Qt::Key_Return); // a row is appended
        QTest::keyClicks(editorField(m_pSamplings, SamplingColumn::Kennzahl), QStringLiteral("4110012300009"));
        key(Qt::Key_Tab);
    }) << 2;
    // Plain Delete would edit the text in the open cell editor; with Ctrl it removes the row.
    QTest::newRow("value row deleted") << Action([this] {
        selectSampling(0);
        clickCell(m_pValues, 1, ValueColumn::Messwert);
        key(Qt::Key_Delete, Qt::ControlModifier);
    }) << 1;
    QTest::newRow("sampling row deleted") << Action([this] {
        selectSampling(1);
        clickButton(IDC_PROBENAHME_DELETE);
    }) << 1;
    // The third sampling has neighbours above it, so the move really changes the order and the
    // saved file.
    QTest::newRow("sampling moved up") << Action([this] {
        selectSampling(2);
        clickButton(IDC_PROBENAHME_UP);
    }) << 1;
    QTest::newRow("value moved down") << Action([this] {
        selectSampling(0);
        clickCell(m_pValues, 0, ValueColumn::Messwert);
        clickButton(IDC_MESSWERT_DOWN);
    }) << 1;
    QTest::newRow("sampling copied") << Action([this] {
        selectSampling(0);
        clickButton(IDC_PROBENAHME_KOPIEREN);
    }) << 1;
    QTest::newRow("assessment") << Action([this] {
        // The handler has to be registered before the click: the click returns only after the
        // modal dialog has closed. The returned flag tells afterwards whether a dialog came up at
        // all.
        auto found = onNextModalDialog([](QDialog *dlg) {
            auto *d = qobject_cast<CBeurteilungDlg *>(dlg);
            QPlainTextEdit *edit = d ? d->multiLineEdit(CBeurteilungDlg::IDC_TEXT) : nullptr;
            // An unexpected dialog is rejected rather than left open, because the click that
            // opened it would otherwise never return.
            if (!edit) {
                dlg->reject();
                return;
            }
            // Text is added on a new line after the existing assessment, so undo has to restore
            // the old text and not just empty the field.
            edit->moveCursor(QTextCursor::End);
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClicks(edit, QStringLiteral("Nitrat erhoeht."));
            dlg->accept();
        });
        clickButton(IDC_BEURTEILUNG);
        QVERIFY(*found);
    }) << 1;
    QTest::newRow("clipboard import") << Action([this] {
        // Each line holds parameter, sign and value, separated by tabs. The first line has no
        // sign, so its second field is empty; the second line reads as parameter 0005, sign "<",
        // value 7.
        QApplication::clipboard()->setText(QStringLiteral("0001\t\t1.5\n0005\t<\t7\n"));
        selectSampling(2);
        auto found = onNextModalDialog([](QDialog *dlg) { dlg->accept(); });
        clickButton(IDC_MESSWERT_ADD);
        QVERIFY(*found);
    }) << 1;
    // F9 turns 1.2.2004 into 01.02.2004 and 8:5 into 08:05. Both attributes change in one command,
    // so one press has to take both back. The short forms come from the replacement in
    // undoRestoresSavedFile().
    QTest::newRow("check normalises date and time") << Action([this] {
        key(Qt::Key_F9);
        QCOMPARE(Samplings().at(0).getAttribute(QStringLiteral("Probenahme_Datum")), QStringLiteral("01.02.2004"));
        QCOMPARE(Samplings().at(0).getAttribute(QStringLiteral("Probenahme_Uhrzeit")), QStringLiteral("08:05"));
    }) << 1;
}

// Saves before and after the change, then goes back, forward and back again, comparing the whole
// file each time. Comparing bytes also catches differences that no grid shows, such as the order
// of elements or attributes.
void TestEditing::undoRestoresSavedFile()
{
    QFETCH(Action, change);
    QFETCH(int, steps);
    // The first sampling's date and time as a file may hold them, valid but not in their
    // stored form; the header passes its check.
    auto form = openForm("Probenahme_Datum=\"01.02.2004\" Probenahme_Uhrzeit=\"08:05\"",
                         "Probenahme_Datum=\"1.2.2004\" Probenahme_Uhrzeit=\"8:5\"");
    QVERIFY(form);
    // Done before the first save, so these two edits belong to the state that undo has to come
    // back to and are not part of the change under test.
    if (QTest::currentDataTag() == QByteArray("check normalises date and time")) {
        form->comboBox(IDC_EMPFAENGER)->setEditText(QStringLiteral("Amt"));
        form->edit(IDC_KENNZAHL)->clear();
    }
    // The reference is the file as the program writes it, not the test data as read, so
    // differences in layout between the two do not count.
    const QByteArray before = save();
    QVERIFY(!before.isEmpty());
    QVERIFY(form->DocumentUndo()->isSaved());

    change();
    // A failed check inside the action or clickButton() leaves only that function. Without this
    // question the test would go on and report follow-up errors.
    if (QTest::currentTestFailed())
        return;
    const QByteArray after = save();
    // Guards against an action that did nothing: undo would then seem to work although there was
    // nothing to take back.
    QVERIFY(after != before);

    for (int i = 0; i < steps; ++i)
        key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(save(), before);
    QVERIFY(form->DocumentUndo()->isSaved());

    // Both redo shortcuts are used in turn: step 0 sends Ctrl+Shift+Z, step 1 Ctrl+Y. With a
    // single step only Ctrl+Shift+Z is pressed.
    for (int i = 0; i < steps; ++i)
        key(i % 2 ? Qt::Key_Y : Qt::Key_Z, i % 2 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(save(), after);

    // And back once more: undo after redo.
    for (int i = 0; i < steps; ++i)
        key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(save(), before);
}

// Makes two changes in different places, a grid cell and a header field, and checks that they come
// back in reverse order, on screen as well as in the document.
void TestEditing::undoShowsRestoredStateAndRedoComesBack()
{
    auto form = openForm();
    QVERIFY(form);
    const QString oldText = m_pSamplings->GetItemText(2, SamplingColumn::Bemerkung);
    clickCell(m_pSamplings, 2, SamplingColumn::Bemerkung);
    QTest::keyClicks(editorField(m_pSamplings, SamplingColumn::Bemerkung), QStringLiteral("geaendert"));
    key(Qt::Key_Tab); // on to the next sampling
    // Read after Tab, which has moved the selection on. Undo later changes row 2, and the
    // selection must not jump there.
    const int caretRow = m_pSamplings->GetSelectedRow();
    QLineEdit *betreff = form->edit(IDC_BETREFF);
    betreff->setFocus();
    betreff->selectAll();
    QTest::keyClicks(betreff, QStringLiteral("Neu"));
    settle();

    // The typed header field is the last change.
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(betreff->text(), QStringLiteral("Grids"));
    QCOMPARE(m_pSamplings->GetItemText(2, SamplingColumn::Bemerkung), QStringLiteral("geaendert"));
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_pSamplings->GetItemText(2, SamplingColumn::Bemerkung), oldText);
    // The grid could show the old text while the document still holds the new one, so both are
    // asked.
    QCOMPARE(Samplings().at(2).getAttribute(QStringLiteral("Bemerkung")), oldText);
    // The caret stays on the sampling it was on.
    QCOMPARE(m_pSamplings->GetSelectedRow(), caretRow);

    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(m_pSamplings->GetItemText(2, SamplingColumn::Bemerkung), QStringLiteral("geaendert"));
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(betreff->text(), QStringLiteral("Neu"));
    // Two steps were undone and two redone, so nothing may be left to redo.
    QVERIFY(!form->DocumentUndo()->canRedo());
}

// Opening an empty row by accident must not leave traces: neither a step on the undo stack nor a
// data set marked as changed.
void TestEditing::emptyRowLeftAgainIsNoStep()
{
    auto form = openForm();
    QVERIFY(form);
    selectSampling(0);
    const int steps = form->DocumentUndo()->stack()->count();
    // Tab past the last value opens an empty row; going up drops it again.
    clickCell(m_pValues, 2, ValueColumn::Probenvorbehandlung);
    key(Qt::Key_Tab);
    // The first sampling has three values; the fourth row is the empty one Tab has opened.
    QCOMPARE(m_pValues->GetRowCount(), 4);
    key(Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(m_pValues->GetRowCount(), 3);
    // Counts the steps instead of asking canUndo(), so an add and a remove that cancel each other
    // out would be noticed too.
    QCOMPARE(form->DocumentUndo()->stack()->count(), steps);
    QVERIFY(form->DocumentUndo()->isSaved());
}

// A new data set and an opened file both begin with an empty history; a step left over from the
// previous data set would otherwise be applied to the wrong document.
void TestEditing::newAndOpenStartAfresh()
{
    auto form = openForm();
    QVERIFY(form);
    clickCell(m_pSamplings, 0, SamplingColumn::Bemerkung);
    QTest::keyClicks(editorField(m_pSamplings, SamplingColumn::Bemerkung), QStringLiteral("x"));
    key(Qt::Key_Tab);
    QVERIFY(form->DocumentUndo()->canUndo());
    key(Qt::Key_F2);
    QVERIFY(!form->DocumentUndo()->canUndo());
    QVERIFY(!form->DocumentUndo()->canRedo());
    QVERIFY(form->DocumentUndo()->isSaved());
    // Ctrl+Z on a new data set changes nothing.
    const QByteArray empty = DataDocument().toBytes();
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(DataDocument().toBytes(), empty);

    form->OpenFile(m_sPath);
    settle();
    QVERIFY(!form->DocumentUndo()->canUndo());
    // The five samplings come from the file on disk; the "x" typed above was never saved.
    QCOMPARE(m_pSamplings->GetRowCount(), 5);
}

// --- type to edit ------------------------------------------------------------------------------

void TestEditing::typeToEdit_data()
{
    QTest::addColumn<int>("column");      // current column when the key comes
    QTest::addColumn<int>("editorColumn"); // column whose editor opens
    QTest::addColumn<QString>("keys");
    QTest::newRow("edit column") << int(SamplingColumn::Bemerkung) << int(SamplingColumn::Bemerkung)
                                 << "Neu";
    QTest::newRow("running number: first editable column") << int(SamplingColumn::Number)
                                                           << int(SamplingColumn::Kennzahl) << "4110";
    // The keys are left empty because the letter depends on the entries of the list; typeToEdit()
    // takes it from the combo box.
    QTest::newRow("list column") << int(SamplingColumn::Medium) << int(SamplingColumn::Medium) << "";
}

// Checks that the key which opens an editor is not lost. The editor is closed first, so the first
// character reaches the grid and the grid has to pass it on.
void TestEditing::typeToEdit()
{
    QFETCH(int, column);
    QFETCH(int, editorColumn);
    QFETCH(QString, keys);
    auto form = openForm();
    QVERIFY(form);
    // A command closed the editor; the grid keeps the focus.
    m_pSamplings->GoToCell(1, column, true);
    m_pSamplings->setFocus();
    form->OnCommand(0);
    settle();
    QVERIFY(m_pSamplings->hasFocus());
    QWidget *editor = m_pSamplings->GetEditor(editorColumn);
    QVERIFY(editor->isHidden());

    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        // The first entry that begins with the typed letter (any case) is chosen.
        QVERIFY(box->count() >= 2);
        // The letter comes from the last entry, in lower case, while the expected index is the
        // first entry with that initial. If entries 1 and 3 both begin with it, 1 is expected
        // although 3 supplied the letter.
        const QString target = box->itemText(box->count() - 1).trimmed();
        const QChar letter = target.at(0).toLower();
        int expected = -1;
        for (int i = 0; i < box->count() && expected < 0; ++i)
            if (box->itemText(i).startsWith(letter, Qt::CaseInsensitive))
                expected = i;
        QTest::keyClicks(m_pSamplings, QString(letter));
        QVERIFY(editor->isVisible());
        QCOMPARE(box->currentIndex(), expected);
        key(Qt::Key_Tab);
        QCOMPARE(m_pSamplings->GetItemText(1, editorColumn), box->itemText(expected).trimmed());
        return;
    }
    // For "4110" the grid gets the "4" and the editor, which has the focus by then, gets "110". An
    // editor showing only "110" would mean that the first key was swallowed.
    QTest::keyClicks(m_pSamplings, keys.left(1));
    QVERIFY(editor->isVisible());
    QCOMPARE(m_pSamplings->GetCurCol(), editorColumn);
    QTest::keyClicks(focused(), keys.mid(1));
    QCOMPARE(qobject_cast<QLineEdit *>(editor)->text(), keys);
    key(Qt::Key_Tab);
    // The grid may show the number divided by slashes, while the typed text has none; they are
    // taken out before comparing.
    QCOMPARE(m_pSamplings->GetItemText(1, editorColumn).remove(QLatin1Char('/')), keys);
}

void TestEditing::editorShowsTextFromFirstCharacter()
{
    auto form = openForm();
    QVERIFY(form);
    const QString text = m_pSamplings->GetItemText(0, SamplingColumn::PlantName);
    QVERIFY(!text.isEmpty());
    // The column just as wide as its text.
    m_pSamplings->AutoSizeColumn(SamplingColumn::PlantName);
    clickCell(m_pSamplings, 0, SamplingColumn::PlantName);
    QLineEdit *edit = editorField(m_pSamplings, SamplingColumn::PlantName);
    QVERIFY(edit->isVisible());
    QCOMPARE(edit->selectedText(), text);
    // The whole text is selected but the cursor stands at its start. A line edit scrolls to its
    // cursor, so with the cursor at the end the first characters could be pushed out of view.
    QCOMPARE(edit->cursorPosition(), 0);
    // Typing still replaces the whole text.
    QTest::keyClicks(edit, QStringLiteral("W"));
    QCOMPARE(edit->text(), QStringLiteral("W"));
}

// --- copy and paste ------------------------------------------------------------------------------

void TestEditing::copyRowsAsTabSeparatedLines()
{
    auto form = openForm();
    QVERIFY(form);
    // Emptied first, so text left by an earlier test cannot pass for the copy.
    QApplication::clipboard()->clear();
    clickCell(m_pSamplings, 0, SamplingColumn::Number);
    clickCell(m_pSamplings, 2, SamplingColumn::Number, Qt::ShiftModifier);
    QCOMPARE(m_pSamplings->GetSelectedRows(), (QList<int>{0, 1, 2}));
    key(Qt::Key_C, Qt::ControlModifier);

    // Skipping empty parts drops only the piece after a final line break. A row of empty cells
    // still holds its tabs and is kept.
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    for (int r = 0; r < 3; ++r) {
        const QStringList fields = lines.at(r).split(QLatin1Char('\t'));
        // The running number in column 0 is not copied, so a line has one field fewer than the
        // grid has columns, and column c is found at field c - 1. Empty cells count as fields too.
        QCOMPARE(fields.size(), int(SamplingColumn::Count) - 1);
        for (int c = 1; c < SamplingColumn::Count; ++c)
            QCOMPARE(fields.at(c - 1), m_pSamplings->GetItemText(r, c));
    }
    // A fixed text as an anchor: the loop above compares the copy only with the grid itself. Field
    // 1 is column 2.
    QCOMPARE(lines.at(0).split(QLatin1Char('\t')).at(1), QStringLiteral("Brunnen Nord"));

    // Shift+Down extends the selection from the keyboard too.
    clickCell(m_pValues, 0, ValueColumn::Number);
    m_pValues->setFocus();
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             m_pValues->RowsAsText({0, 1}));
    QVERIFY(QApplication::clipboard()->text().startsWith(m_pValues->GetItemText(0, 1) + QLatin1Char('\t')));
}

// One clicked cell without a range of rows: the copy is the cell's text alone, with no tabs and no
// other columns.
void TestEditing::copyCurrentCell()
{
    auto form = openForm();
    QVERIFY(form);
    clickCell(m_pSamplings, 2, SamplingColumn::Name);
    key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Brunnen Sued"));
}

void TestEditing::pasteIntoCellEditor()
{
    auto form = openForm();
    QVERIFY(form);
    QApplication::clipboard()->setText(QStringLiteral("Pegel 7"));
    clickCell(m_pSamplings, 1, SamplingColumn::Name);
    key(Qt::Key_V, Qt::ControlModifier);
    // The result is exactly the clipboard text, so the paste replaced the old name instead of
    // being inserted into it.
    QCOMPARE(editorField(m_pSamplings, SamplingColumn::Name)->text(), QStringLiteral("Pegel 7"));
    key(Qt::Key_Tab);
    QCOMPARE(Samplings().at(1).getAttribute(QStringLiteral("Name_der_Mess_und_Probenahmestelle")),
             QStringLiteral("Pegel 7"));

    // With no editor open, Ctrl+V opens the cell's editor first.
    QApplication::clipboard()->setText(QStringLiteral("12"));
    selectSampling(0);
    clickCell(m_pValues, 0, ValueColumn::Messwert);
    // Closes the editor the click has opened, while the values grid keeps the focus and so
    // receives the next Ctrl+V.
    form->OnCommand(0);
    settle();
    QVERIFY(m_pValues->GetEditor(ValueColumn::Messwert)->isHidden());
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editorField(m_pValues, ValueColumn::Messwert)->text(), QStringLiteral("12"));
}

// A single line goes into the cell editor, but several lines must not end up in one cell: the same
// key then opens the import dialog and adds values to the selected sampling.
void TestEditing::pasteThreeLinesGoesThroughClipboardImport()
{
    auto form = openForm();
    QVERIFY(form);
    selectSampling(3);
    clickCell(m_pValues, 0, ValueColumn::Parameter);
    // Three different shapes of line: a short parameter with a surplus fourth field, a value with
    // a sign and an empty last field, and a number with both dot and comma.
    QApplication::clipboard()->setText(QStringLiteral("12\t\t1.5\tX\n0005\t<\t7\t\n0200\t\t1.234,5\n"));
    auto found = onNextModalDialog([](QDialog *dlg) {
        auto *import = qobject_cast<CTemplateDialog *>(dlg);
        QPushButton *ok = import ? import->pushButton(1) : nullptr;
        // The dialog is confirmed by a real click on its button with ID 1; any other dialog is
        // rejected so that the paste returns.
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            dlg->reject();
    });
    key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(*found);
    // Pasted lines follow the value the sampling holds.
    const QList<xml::Element> values = Samplings().at(3).childElements();
    // One value was there before and three lines were pasted.
    QCOMPARE(values.size(), 4);
    QCOMPARE(values.at(0).getAttribute(QStringLiteral("Parameter")), QStringLiteral("0100"));
    // The parameter is filled up to four digits: "12" becomes 0012.
    QCOMPARE(values.at(1).getAttribute(QStringLiteral("Parameter")), QStringLiteral("0012"));
    // The dot is read as a thousands separator and dropped, so "1.5" becomes 15 and, further down,
    // "1.234,5" becomes 1234,5.
    QCOMPARE(values.at(1).getAttribute(QStringLiteral("Messwert")), QStringLiteral("15"));
    QCOMPARE(values.at(2).getAttribute(QStringLiteral("Sonderzeichen")), QStringLiteral("<"));
    QCOMPARE(values.at(3).getAttribute(QStringLiteral("Messwert")), QStringLiteral("1234,5"));
    QCOMPARE(m_pValues->GetRowCount(), 4);
    // One step of undo brings the old value back.
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Samplings().at(3).childElements().size(), 1);
    QCOMPARE(m_pValues->GetRowCount(), 1);
}

// --- keyboard reach ------------------------------------------------------------------------------

void TestEditing::mnemonicsReachTheGrids()
{
    auto form = openForm();
    QVERIFY(form);
    // Starts outside both grids, so the first Alt+M has to move the focus for the check to hold.
    // The later keys are sent from inside a grid.
    form->edit(IDC_BETREFF)->setFocus();
    settle();
    QTest::keyClick(form.get(), Qt::Key_M, Qt::AltModifier);
    settle();
    QVERIFY(hasFocusWithin(m_pValues));
    QTest::keyClick(focused(), Qt::Key_P, Qt::AltModifier);
    settle();
    QVERIFY(hasFocusWithin(m_pSamplings));
    QTest::keyClick(focused(), Qt::Key_M, Qt::AltModifier);
    settle();
    QVERIFY(hasFocusWithin(m_pValues));
}

void TestEditing::comboUpDownAfterCommandOpensList()
{
    auto form = openForm();
    QVERIFY(form);
    selectSampling(0);
    clickCell(m_pValues, 1, ValueColumn::Probenvorbehandlung);
    auto *box = qobject_cast<QComboBox *>(m_pValues->GetEditor(ValueColumn::Probenvorbehandlung));
    QVERIFY(box && box->isVisible());
    // "Find" keeps the values grid's editor; any other command closes it.
    form->OnCommand(0);
    settle();
    QVERIFY(box->isHidden());
    QVERIFY(m_pValues->hasFocus());
    // With a closed editor, Down could also mean the next row. In a drop-down column it has to
    // open the editor with its list, and the current row stays 1.
    key(Qt::Key_Down);
    QVERIFY(box->isVisible());
    QVERIFY(CEditListCtrl::IsDroppedDown(box));
    QCOMPARE(m_pValues->GetCurRow(), 1);
    // An open list is a popup window that takes the input of the application, so it is closed
    // before the form goes away.
    box->hidePopup();
}

void TestEditing::editorBackAfterWheelScrolling()
{
    auto form = openForm();
    QVERIFY(form);
    selectSampling(0);
    // Enough values to scroll.
    xml::Element p = Samplings().at(0);
    // The values are put straight into the document, past the grid, so the grid knows nothing of
    // them until LoadValues() below. With the three it had, the sampling now holds 63 values.
    for (int i = 0; i < 60; ++i) {
        xml::Element w = DataDocument().createElement(QStringLiteral("W"));
        w.setAttribute(QStringLiteral("ID"), NextElementID());
        w.setAttribute(QStringLiteral("Parameter"), QStringLiteral("0001"));
        w.setAttribute(QStringLiteral("Messwert"), QString::number(i));
        p.appendChild(w);
    }
    // The grid is told the sampling by the data stored with the row, not by the row number.
    m_pValues->LoadValues(int(m_pSamplings->GetItemData(0)), true);
    clickCell(m_pValues, 1, ValueColumn::Messwert);
    QWidget *editor = m_pValues->GetEditor(ValueColumn::Messwert);
    QVERIFY(editor->isVisible());

    // One notch of a wheel is 120 units, and a negative angle scrolls down. The position is the
    // middle of the viewport, and the event is delivered at once by sendEvent().
    auto wheel = [this](int steps) {
        const QPoint pos = m_pValues->viewport()->rect().center();
        QWheelEvent e(pos, m_pValues->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_pValues->viewport(), &e);
        settle();
    };
    wheel(-3); // the row goes out of view above
    QVERIFY(m_pValues->verticalScrollBar()->value() > 1);
    // The editor may be hidden or merely moved out of view; both count as gone for the user.
    QVERIFY(!editor->isVisible() || !m_pValues->viewport()->rect().intersects(editor->geometry()));
    wheel(3); // and comes back
    QCOMPARE(m_pValues->verticalScrollBar()->value(), 0);
    QVERIFY(editor->isVisible());
    // The editor stands two pixels higher than its cell. The column does not matter here, since
    // all cells of a row share the same top.
    QCOMPARE(editor->geometry().top(), m_pValues->visualRect(m_pValues->model()->index(1, 3)).top() - 2);
    // The editor must also have the focus again, or typing after scrolling would go elsewhere.
    QCOMPARE(focused(), editor);
}

void TestEditing::gridWithFocusShowsActiveSelection()
{
    auto form = openForm();
    QVERIFY(form);
    // Reads the active colour group on purpose. Both grids are in the same active window, so Qt
    // draws both with that group, and a difference can come only from the palette each grid is
    // given.
    auto highlight = [](QWidget *grid) { return grid->palette().color(QPalette::Active, QPalette::Highlight); };
    clickCell(m_pSamplings, 0, SamplingColumn::Name);
    const QColor active = highlight(m_pSamplings);
    const QColor inactive = highlight(m_pValues);
    QVERIFY(active != inactive);
    // Typing goes to the values grid now: the colours change places.
    clickCell(m_pValues, 0, ValueColumn::Messwert);
    QCOMPARE(highlight(m_pValues), active);
    QCOMPARE(highlight(m_pSamplings), inactive);
    // The inactive selection is as readable as the active one.
    const QColor text = m_pSamplings->palette().color(QPalette::Active, QPalette::HighlightedText);
    // Swapping colours must not cost legibility: the contrast of the selected text may differ by
    // less than 0.3 between the two states.
    QVERIFY(qAbs(ContrastRatio(text, inactive) - ContrastRatio(text, active)) < 0.3);
    QCOMPARE(inactive.red(), inactive.blue()); // grey
}

// --- labels -------------------------------------------------------------------------------------

// Rows of a widget's picture that hold ink (pixels clearly darker than the background).
static int inkHeight(QWidget *w)
{
    const QImage image = w->grab().toImage();
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The margin of 80 grey levels leaves out the faint edges of smoothed letters: on a
            // background of 240 only pixels darker than 160 count.
            if (qGray(image.pixel(x, y)) + 80 < qGray(background)) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

// A label whose text barely fits must not be drawn in a smaller font than its neighbours. The size
// is measured on the drawn picture, so shrinking at paint time is noticed as well.
void TestEditing::labelsShareOneFontSize()
{
    CTemplateDialog dlg(102);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // "Kennzahl *" is as wide as its rectangle; "Labor *" has room to spare. Capitals and
    // ascenders without descenders: the same size gives the same height of ink.
    QLabel *kennzahl = dlg.label(1025);
    QLabel *labor = dlg.label(1038);
    QVERIFY(kennzahl && labor);
    QCOMPARE(kennzahl->text(), QStringLiteral("Kennzahl *"));
    // Without this check two blank labels would pass, as 0 equals 0.
    QVERIFY(inkHeight(labor) > 0);
    QCOMPARE(inkHeight(kennzahl), inkHeight(labor));
}

// --- message boxes and file dialogs --------------------------------------------------------------

void TestEditing::messageBoxKeys_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<MsgAnswer>("answer");
    QTest::newRow("J") << MsgButtons::YesNo << int(Qt::Key_J) << MsgAnswer::Yes;
    QTest::newRow("N") << MsgButtons::YesNo << int(Qt::Key_N) << MsgAnswer::No;
    QTest::newRow("A") << MsgButtons::OkCancel << int(Qt::Key_A) << MsgAnswer::Cancel;
}

void TestEditing::messageBoxKeys()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(int, key);
    QFETCH(MsgAnswer, answer);
    // The real service, not the recorder from init(), because real buttons have to react to the
    // key.
    CMessageBoxService service;
    QStringList texts;
    // The handler writes to locals by reference. They are still alive then, since the call that
    // shows the box returns only after it has closed.
    auto found = onNextModalDialog([&](QDialog *dlg) {
        for (QAbstractButton *b : dlg->findChildren<QAbstractButton *>())
            texts << b->text();
        // The bare letter without Alt, sent to the box itself and not to a particular button.
        QTest::keyClick(dlg, Qt::Key(key));
    });
    // The default button is the other one: only the key can give the answer.
    const MsgAnswer other = answer == MsgAnswer::Yes ? MsgAnswer::No : (answer == MsgAnswer::No ? MsgAnswer::Yes : MsgAnswer::Ok);
    const MsgAnswer got = service.showWithDefault(QStringLiteral("Frage"), buttons, MsgIcon::Question, other);
    QVERIFY(*found);
    QCOMPARE(got, answer);
    QVERIFY(texts.contains(buttons == MsgButtons::YesNo ? QStringLiteral("Ja") : QStringLiteral("Abbrechen")));
}

void TestEditing::allFilesShowsNamesWithoutDot()
{
    QTemporaryDir dir;
    // One name without a dot, one that fits the first filter and one that fits only "*.*": three
    // files in all, one of them for "*.qd".
    for (const char *name : {"LIESMICH", "daten.qd", "notiz.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    FileDialogRequest r;
    r.sFilter = QStringLiteral("Vavorozavue Messdaten (*.qd)|*.qd|Alle Dateien (*.*)|*.*||");
    // Counted from zero, so 1 selects the second entry, "Alle Dateien", and the dialog has to
    // begin with all three files.
    r.nFilterIndex = 1;
    r.sDirectory = dir.path();
    // Starts at -1, a number no list can have, so a handler that gave up early shows in the
    // comparisons at the end.
    int shown = -1;
    int shownFirstFilter = -1;
    auto found = onNextModalDialog([&](QDialog *dlg) {
        auto *fd = qobject_cast<QFileDialog *>(dlg);
        // These are the object names Qt's own file dialog gives its parts; a native dialog of the
        // platform has no such children.
        auto *list = fd ? fd->findChild<QListView *>(QStringLiteral("listView")) : nullptr;
        auto *types = fd->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        if (!list || !types) {
            dlg->reject();
            return;
        }
        // Counted below the root index, because the model holds the file system and the view shows
        // just one directory of it.
        auto rows = [list] { return list->model()->rowCount(list->rootIndex()); };
        // Qt's file model reads directories in the background, so the number is polled for up to
        // five seconds instead of being read once.
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 3, 5000);
        shown = rows();
        // The user chooses the other type and back.
        QTest::keyClick(types, Qt::Key_Up);
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 1, 5000);
        shownFirstFilter = rows();
        QTest::keyClick(types, Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 3, 5000);
        dlg->reject();
    });
    CQtFileDialogService().getOpenFileName(nullptr, r);
    QVERIFY(*found);
    QCOMPARE(shown, 3);
    QCOMPARE(shownFirstFilter, 1);
}

// Provides main() with a QApplication, which the widgets need, and runs the slots. The moc output
// is included after it because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
