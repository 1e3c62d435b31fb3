// The editable grid CEditListCtrl, driven through a small derived grid with real key and
// mouse events: appending and dropping rows, the keyboard table (consumed and passed-on
// keys), combo boxes, clicks, scrolling, column resizing, focus, and editor creation.

#include "GuiTestSupport.h"
#include "document/Messages.h"
#include "grids/CEditListCtrl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Runs a grid with five fixed columns inside a real window and checks the caret, the cell texts,
// the shown editor, the focus and the order of hook calls after each event. CTestGrid logs hook
// calls as short strings, CContainer keeps the keys that the grid lets through, and
// RecordingMessages collects message texts instead of opening a box. init() builds a fresh window
// for each test, and the helpers of TestEditListCtrl send keys to whatever widget has the focus at
// that moment. Tests usually fill rows, place the caret with GoToCell, send events and compare the
// log. A test that provokes messages must clear them before it ends, because cleanup() fails on
// any that are left.
class RecordingMessages : public IMessageService
{
public:
    QStringList texts;
    // Answers Ok at once, whatever buttons are offered, so no modal dialog can stall the run.
    MsgAnswer show(const QString &text, MsgButtons, MsgIcon) override
    {
        texts << text;
        return MsgAnswer::Ok;
    }
};

// A grid of five columns: 0 running number (no editor), 1 edit box, 2 drop-down list,
// 3 edit box (5 characters), 4 combo box with edit field. It records the hook calls.
class CTestGrid : public CEditListCtrl
{
public:
    // One entry per hook call, oldest first, so comparing the whole list also checks the order and
    // that nothing else was called.
    QStringList calls;
    // Returned by InitGrid() only after columns and editors exist, so a grid set to false still
    // has its full layout. It must be set before Create() or Attach().
    bool bInitResult = true;
    bool bNumbered = false; // OnRowAdded writes the running number; IsRowEmpty skips column 0
    int nInitRuns = 0;
    // The column whose border OnHeaderBeginTrack() refuses to let go; -1 matches no real column,
    // so dragging is allowed by default.
    int nRefuseTrack = -1;

    // Creates the editors in the order of columns 1 to 4. createEditorsAndTheirErrors relies on
    // that order, since it expects consecutive identifiers for them.
    bool InitGrid() override
    {
        ++nInitRuns;
        CEditListCtrl::InitGrid();
        InsertColumn(0, QStringLiteral("lfd.Nr."));
        InsertColumn(1, QStringLiteral("Text"));
        InsertColumn(2, QStringLiteral("Liste"));
        InsertColumn(3, QStringLiteral("Wert"));
        InsertColumn(4, QStringLiteral("Code"));
        // The last argument is the greatest text length: 20 characters here, 5 in column 3.
        // commitWidensNarrowColumn types exactly 20 characters, so a smaller limit here would cut
        // its text.
        CreateEditCtrl(1, 0, 20);
        QComboBox *pList = CreateComboCtrl(2, CBS_DROPDOWNLIST);
        pList->addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
        CreateEditCtrl(3, 0, 5);
        QComboBox *pCode = CreateComboCtrl(4, CBS_DROPDOWN);
        // The entries are picked for the prefix tests: "0" begins both of the first two, so the
        // first must win, while "12" begins only the third.
        pCode->addItems({QStringLiteral("0012: Eins"), QStringLiteral("0100: Hundert"),
                         QStringLiteral("1234: Viel")});
        AutoSizeColumns();
        return bInitResult;
    }
    // Logs row, column, text and entry index, for example "text 0,2,Beta,1"; an edit box gives -1
    // as index. The entry is written before the base class gets strText, which it receives by
    // reference and could change, so the log shows what the editor handed over.
    QString CellTextFromEditor(int nRow, int nCol, QString &strText, int nComboIndex) override
    {
        calls << QStringLiteral("text %1,%2,%3,%4").arg(nRow).arg(nCol).arg(strText).arg(nComboIndex);
        return CEditListCtrl::CellTextFromEditor(nRow, nCol, strText, nComboIndex);
    }
    // With bNumbered set, the number goes in during the hook, so a row appended by a key already
    // has it when the test looks: row 0 gets "1", row 1 gets "2".
    void OnRowAdded(int nRow) override
    {
        calls << QStringLiteral("added %1").arg(nRow);
        if (bNumbered)
            SetItemText(nRow, 0, QString::number(nRow + 1));
    }
    void OnRowRemoving(int nRow) override
    {
        calls << QStringLiteral("removing %1").arg(nRow);
    }
    // With bNumbered set, a row holding nothing but its running number counts as empty. Without
    // this override, the number alone would make each appended row look filled, and the tests on
    // dropping empty rows would not work.
    bool IsRowEmpty(int nRow) const override
    {
        // Row indexes outside the grid go to the base class too, so the loop below only reads
        // existing rows.
        if (!bNumbered || nRow < 0 || nRow >= GetRowCount())
            return CEditListCtrl::IsRowEmpty(nRow);
        for (int c = 1; c < GetColumnCount(); ++c)
            if (!GetItemText(nRow, c).isEmpty())
                return false;
        return true;
    }
    // The prefix becomes part of a regular expression anchored at the start, so alternatives such
    // as "(added|removing)" work, and a typed text containing the word "added" is not matched by
    // accident.
    QStringList hookCalls(const QString &prefix) const
    {
        return calls.filter(QRegularExpression(QLatin1Char('^') + prefix));
    }

protected:
    // Returning true refuses the drag. The call is logged before the decision, so a refused
    // attempt leaves an entry as well.
    bool OnHeaderBeginTrack(int nCol) override
    {
        calls << QStringLiteral("begintrack %1").arg(nCol);
        return nCol == nRefuseTrack;
    }
};

// The window that contains the grid: records the keys that reach it (the presses of the
// modifier keys themselves, which QTest sends too, aside).
class CContainer : public QWidget
{
public:
    QList<QPair<int, Qt::KeyboardModifiers>> keys;

protected:
    // QTest sends Ctrl+Tab as a press of Ctrl followed by the Tab press. Skipping the modifier
    // keys makes that one entry in the list instead of two, so tests can compare plain counts.
    void keyPressEvent(QKeyEvent *pEvent) override
    {
        switch (pEvent->key()) {
        case Qt::Key_Control:
        case Qt::Key_Shift:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
            break;
        default:
            keys.append({pEvent->key(), pEvent->modifiers()});
        }
        pEvent->accept();
    }
};

} // namespace

// Qt Test runs each private slot as a test, apart from the specially named set-up slots and the
// _data functions. Helpers therefore belong in the plain private section; moved below "private
// slots", those without parameters would be run as tests.
class TestEditListCtrl : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and is registered by plain pointer, which is why
    // cleanupTestCase() must take it out of service again.
    RecordingMessages m_messages;
    // Owns the window and, through Qt's parent relation, the grid and the line edit. The two
    // pointers below own nothing and are valid only between init() and cleanup().
    std::unique_ptr<CContainer> m_pWindow;
    CTestGrid *m_pGrid = nullptr;
    QLineEdit *m_pOther = nullptr; // another control of the window

    // Where the platform delivers a key: the open popup's focus widget, else the focus widget.
    QWidget *keyTarget() const
    {
        // An open combo list is a popup and gets the keys before the focus widget does. Sending
        // them to the combo box instead would bypass the list's own key handling.
        if (QWidget *pPopup = QApplication::activePopupWidget())
            return pPopup->focusWidget() ? pPopup->focusWidget() : pPopup;
        if (QWidget *pFocus = QApplication::focusWidget())
            return pFocus;
        // Used when no widget has the focus, so that the key still goes to the grid under test.
        return m_pGrid;
    }
    // Looks up the target anew for each key, because the previous key may have opened another
    // editor or a list and moved the focus there.
    void key(Qt::Key nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(keyTarget(), nKey, modifiers);
    }
    // The target is looked up once for the whole string, so the text should not contain characters
    // that move the focus on the way.
    void type(const QString &strText) { QTest::keyClicks(keyTarget(), strText); }

    // Builds the failure text for checks that no key got through, so that a failing test names the
    // stray keys.
    QString windowKeys() const
    {
        QStringList keys;
        for (const auto &k : m_pWindow->keys)
            keys << QKeySequence(k.first | k.second).toString();
        return QStringLiteral("keys that reached the window: ") + keys.join(QLatin1Char(' '));
    }
    QString cell(int r, int c) const { return m_pGrid->GetItemText(r, c); }
    // The point is (column, row), the reverse of the argument order of GoToCell(row, column):
    // QPoint(1, 0) means column 1 of row 0.
    QPoint cur() const { return QPoint(m_pGrid->GetCurCol(), m_pGrid->GetCurRow()); }
    // isHidden() tests the editor's own hidden state and does not depend on whether the window is
    // visible. The column must have an editor, since the pointer is used unchecked; column 0 has
    // none.
    bool shown(int nCol) const { return !m_pGrid->GetEditor(nCol)->isHidden(); }
    int shownEditors() const
    {
        int n = 0;
        for (int c : {1, 2, 3, 4})
            n += shown(c) ? 1 : 0;
        return n;
    }
    QLineEdit *edit(int nCol) const { return m_pGrid->GetEditCtrl(nCol); }
    QComboBox *combo(int nCol) const { return m_pGrid->GetComboCtrl(nCol); }

    // Rows put in directly (no hooks): row r gets texts[r] in column 1.
    void fill(const QStringList &texts)
    {
        // The rows below carry a number in column 0, so IsRowEmpty() has to ignore that column.
        // fill({"a", ""}) thus gives row 0 with "1" and "a", which is filled, and row 1 with "2",
        // which counts as empty.
        m_pGrid->bNumbered = true;
        for (const QString &t : texts) {
            const int r = m_pGrid->InsertItem(m_pGrid->GetRowCount(), QString::number(m_pGrid->GetRowCount() + 1));
            m_pGrid->SetItemText(r, 1, t);
        }
        // Leaves the log empty, so a test can compare it as a whole with what its own events
        // cause.
        m_pGrid->calls.clear();
    }
    // Gives viewport coordinates, so the mouse events must be sent to the viewport, not to the
    // grid itself. The cell has to be scrolled into view for a click to hit it.
    QPoint cellCenter(int r, int c) const
    {
        return m_pGrid->visualRect(m_pGrid->model()->index(r, c)).center();
    }

private slots:
    void initTestCase()
    {
        InstallPlatformNoteFilter();
        // Set once for the whole run; init() only empties the collected texts between tests.
        SetMessageService(&m_messages);
    }
    void cleanupTestCase()
    {
        // Withdraws the pointer while m_messages still exists, so nothing can call a destroyed
        // service afterwards.
        SetMessageService(nullptr);
        RemovePlatformNoteFilter();
    }

    // Runs before each test and before each data row. The grid is set up before the window is
    // shown, and the focus is set last, because QApplication::focusWidget() reports a widget only
    // while its window is active.
    void init()
    {
        m_messages.texts.clear();
        m_pWindow = std::make_unique<CContainer>();
        auto *pLayout = new QVBoxLayout(m_pWindow.get());
        m_pOther = new QLineEdit(m_pWindow.get());
        pLayout->addWidget(m_pOther);
        // Created without a parent; adding it to the window's layout makes it a child of the
        // window, which then deletes it.
        m_pGrid = new CTestGrid;
        pLayout->addWidget(m_pGrid);
        // Runs InitGrid(), so each test starts with columns and editors in place and nInitRuns at
        // 1.
        m_pGrid->Attach();
        m_pWindow->resize(700, 320);
        m_pWindow->show();
        QApplication::setActiveWindow(m_pWindow.get());
        QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
        // With no editor open, the first key of a test goes to the grid itself.
        m_pGrid->setFocus();
    }
    // The window goes first, so a message raised while it is being destroyed is caught too.
    // m_pGrid is cleared before the check because a failing QVERIFY2 leaves the function at once.
    void cleanup()
    {
        m_pWindow.reset();
        m_pGrid = nullptr;
        QVERIFY2(m_messages.texts.isEmpty(), qPrintable(m_messages.texts.join(QLatin1Char('|'))));
    }

    // --- set-up and editors ---------------------------------------------------------------

    void initGridRunsOncePerWindow()
    {
        QCOMPARE(m_pGrid->nInitRuns, 1);
        m_pGrid->Attach();
        QVERIFY(m_pGrid->Create());
        QCOMPARE(m_pGrid->nInitRuns, 1);
        QCOMPARE(m_pGrid->GetColumnCount(), 5);
        QCOMPARE(m_pGrid->GetRowCount(), 0);
        QCOMPARE(cur(), QPoint(0, 0));
        QVERIFY(m_pGrid->showGrid());
        QCOMPARE(m_pGrid->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(shownEditors(), 0);
    }

    void createFailureShowsMessage()
    {
        CTestGrid failing;
        // Has to come before Create(), since that call runs InitGrid() and uses its result.
        failing.bInitResult = false;
        QVERIFY(!failing.Create());
        QCOMPARE(m_messages.texts, QStringList{QStringLiteral("Fehler: mc_Edit.Create")});
        QVERIFY(!failing.Create()); // once per window: no second run, no second message
        QCOMPARE(failing.nInitRuns, 1);
        QCOMPARE(m_messages.texts.size(), 1);

        CTestGrid attached; // attached to an existing control: the result is ignored
        attached.bInitResult = false;
        attached.Attach();
        QCOMPARE(attached.nInitRuns, 1);
        QCOMPARE(m_messages.texts.size(), 1);
        // The expected message was checked above; left in the list, it would make cleanup() fail.
        m_messages.texts.clear();
    }

    void createEditorsAndTheirErrors()
    {
        QLineEdit *pEdit1 = edit(1);
        QComboBox *pList = combo(2);
        QLineEdit *pEdit3 = edit(3);
        QComboBox *pCode = combo(4);
        QVERIFY(pEdit1 && pList && pEdit3 && pCode);
        // GetEditor() finds an editor of either kind, while GetComboCtrl() and GetEditCtrl()
        // return null for a column that has the other kind.
        QVERIFY(!m_pGrid->GetEditor(0));
        QVERIFY(!m_pGrid->GetComboCtrl(1));
        QVERIFY(!m_pGrid->GetEditCtrl(2));

        // Identifiers: distinct, at least 100, in the order of creation.
        const int id1 = CEditListCtrl::GetEditorID(pEdit1);
        // The counter is shared by all grids of the program and grows with each test's window, so
        // only the distance from the first identifier can be checked. If id1 were 100, the others
        // would be 101, 102 and 103, and the next free one 104.
        QVERIFY(id1 >= 100);
        QCOMPARE(CEditListCtrl::GetEditorID(pList), id1 + 1);
        QCOMPARE(CEditListCtrl::GetEditorID(pEdit3), id1 + 2);
        QCOMPARE(CEditListCtrl::GetEditorID(pCode), id1 + 3);
        QCOMPARE(g_nNextEditorID, id1 + 4);

        QCOMPARE(pEdit1->maxLength(), 20);
        QCOMPARE(pEdit3->maxLength(), 5);
        QVERIFY(!pList->isEditable());
        QVERIFY(pCode->isEditable());
        QCOMPARE(CEditListCtrl::GetComboStyle(pList), unsigned(CEditListCtrl::CBS_DROPDOWNLIST));
        QCOMPARE(CEditListCtrl::GetComboStyle(pCode), unsigned(CEditListCtrl::CBS_DROPDOWN));
        QCOMPARE(CEditListCtrl::GetDroppedWidth(pList), 1);
        QCOMPARE(pList->itemText(2), QStringLiteral("Gamma")); // never sorted

        // The existing editor of the same kind comes back; no new identifier is used.
        QCOMPARE(m_pGrid->CreateEditCtrl(1, 0, 20), pEdit1);
        QCOMPARE(m_pGrid->CreateComboCtrl(2, CEditListCtrl::CBS_DROPDOWNLIST), pList);
        QCOMPARE(g_nNextEditorID, id1 + 4);
        QVERIFY(m_messages.texts.isEmpty());

        // A column that has the other kind of editor, a column outside the 16-bit range,
        // a combo box kind that does not exist: messages, null, nothing changes.
        QVERIFY(!m_pGrid->CreateComboCtrl(1, CEditListCtrl::CBS_DROPDOWN));
        QVERIFY(!m_pGrid->CreateEditCtrl(2));
        QVERIFY(!m_pGrid->CreateEditCtrl(-1));
        // 70000 is above 65535, the largest value that 16 bits hold.
        QVERIFY(!m_pGrid->CreateComboCtrl(70000, CEditListCtrl::CBS_DROPDOWNLIST));
        QVERIFY(!m_pGrid->CreateComboCtrl(6, 0x0001));
        // One message per failed call, in call order: two for combo boxes and edit boxes mixed as
        // called, so the text shows which of the two functions refused.
        QCOMPARE(m_messages.texts,
                 QStringList({QStringLiteral("Fehler: ComboBox.Create"), QStringLiteral("Fehler: CEdit::Create()"),
                              QStringLiteral("Fehler: CEdit::Create()"), QStringLiteral("Fehler: ComboBox.Create"),
                              QStringLiteral("Fehler: ComboBox.Create")}));
        // The refused combo box for column 6 must not leave a half-made editor behind, and the
        // existing editors of columns 1 and 2 must be the same objects as before.
        QVERIFY(!m_pGrid->GetEditor(6));
        QCOMPARE(m_pGrid->GetEditor(1), pEdit1);
        QCOMPARE(m_pGrid->GetEditor(2), pList);
        m_messages.texts.clear();
    }

    // --- Tab --------------------------------------------------------------------------------

    void tabInEmptyGridAppendsFirstRow()
    {
        key(Qt::Key_Tab);
        QCOMPARE(m_pGrid->GetRowCount(), 1);
        QCOMPARE(m_pGrid->calls, QStringList{QStringLiteral("added 0")});
        QCOMPARE(cur(), QPoint(1, 0));
        QVERIFY(shown(1));
        QCOMPARE(QApplication::focusWidget(), edit(1));
        QCOMPARE(m_pGrid->GetSelectedRow(), 0);
    }

    void tabCommitsAndMovesRight()
    {
        fill({QString()});
        m_pGrid->GoToCell(0, 1, true);
        type(QStringLiteral("abc"));
        key(Qt::Key_Tab);
        QCOMPARE(cell(0, 1), QStringLiteral("abc"));
        // Comparing the full log shows that the cell is committed exactly once and that opening
        // column 2 commits nothing.
        QCOMPARE(m_pGrid->calls, QStringList{QStringLiteral("text 0,1,abc,-1")});
        QCOMPARE(cur(), QPoint(2, 0));
        QVERIFY(!shown(1));
        QVERIFY(shown(2));
        QCOMPARE(QApplication::focusWidget(), combo(2));
        QCOMPARE(shownEditors(), 1);
    }

    // Column 4 is the last one, so Tab has nowhere to go in the row. As the "a" in column 1 makes
    // the row filled, a new row follows and the caret starts at its first editable cell.
    void tabAtEndOfFilledRowAppendsOneRow()
    {
        fill({QStringLiteral("a")});
        m_pGrid->GoToCell(0, 4, true);
        key(Qt::Key_Tab);
        QCOMPARE(m_pGrid->GetRowCount(), 2);
        // Filtered by hook, because leaving column 4 also logs the commit of its combo box.
        QCOMPARE(m_pGrid->hookCalls("added"), QStringList{QStringLiteral("added 1")});
        QCOMPARE(cur(), QPoint(1, 1));
        QVERIFY(shown(1));
        QCOMPARE(m_pGrid->GetSelectedRow(), 1);
    }

    // Row 1 is the last row and holds only its number, so appending is refused; otherwise repeated
    // Tabs would pile up empty rows.
    void tabAtEndOfEmptyRowAppendsNothing()
    {
        fill({QStringLiteral("a"), QString()});
        m_pGrid->GoToCell(1, 4, true);
        key(Qt::Key_Tab);
        QCOMPARE(m_pGrid->GetRowCount(), 2);
        QVERIFY(m_pGrid->hookCalls("added").isEmpty());
        QCOMPARE(cur(), QPoint(0, 1)); // column 0 of the same row: no editor there
        QCOMPARE(shownEditors(), 0);
        // The keys still come to the grid.
        key(Qt::Key_Tab);
        QCOMPARE(cur(), QPoint(1, 1));
        QVERIFY(shown(1));
    }

    void numberedGridAppendsAfterFilledRowOnly()
    {
        // Set by hand instead of through fill(), so that the rows come from the grid's own
        // appending and get their number in OnRowAdded().
        m_pGrid->bNumbered = true;
        key(Qt::Key_Tab); // row 0 with its running number
        QCOMPARE(cell(0, 0), QStringLiteral("1"));
        QVERIFY(m_pGrid->IsRowEmpty(0));
        type(QStringLiteral("x"));
        // Moving to the last cell commits the "x". Without that, the row would still count as
        // empty and the next Tab would append nothing.
        m_pGrid->LastCellOfRow();
        key(Qt::Key_Tab);
        QCOMPARE(m_pGrid->GetRowCount(), 2);
        QCOMPARE(cell(1, 0), QStringLiteral("2"));
        m_pGrid->LastCellOfRow();
        key(Qt::Key_Tab); // the new row is empty: no third row
        QCOMPARE(m_pGrid->GetRowCount(), 2);
        QCOMPARE(cur(), QPoint(0, 1));
    }

    // --- Shift+Tab --------------------------------------------------------------------------

    void shiftTabOutOfEmptyRowRemovesIt()
    {
        fill({QStringLiteral("a"), QString()});
        m_pGrid->GoToCell(1, 1, true);
        key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(m_pGrid->hookCalls("removing"), QStringList{QStringLiteral("removing 1")});
        QCOMPARE(m_pGrid->GetRowCount(), 1);
        QCOMPARE(cur(), QPoint(4, 0)); // the last editable cell of the row above
        QVERIFY(shown(4));
        QCOMPARE(QApplication::focusWidget(), combo(4));
    }

    void backtabMovesLeftInFilledRow()
    {
        fill({QStringLiteral("a"), QStringLiteral("b")});
        m_pGrid->GoToCell(1, 1, true);
        // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held. This sends the first
        // form and the call further down the second; both have to move left.
        QTest::keyClick(keyTarget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(m_pGrid->hookCalls("removing").isEmpty());
        QCOMPARE(m_pGrid->GetRowCount(), 2);
        // From column 1, the first editable cell, the step goes to the last cell of the row above.
        QCOMPARE(cur(), QPoint(4, 0));
        key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(cur(), QPoint(3, 0));
    }

    void shiftTabInRowZeroOnlyCommits()
    {
        fill({QString()});
        m_pGrid->GoToCell(0, 1, true);
        type(QStringLiteral("q"));
        key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(cell(0, 1), QStringLiteral("q"));
        // The commit comes before any look at the row: "q" is stored, no row lies above, and
        // nothing is removed or added. Only the editor is closed.
        QCOMPARE(m_pGrid->calls, QStringList{QStringLiteral("text 0,1,q,-1")});
        QCOMPARE(m_pGrid->GetRowCount(), 1);
        QCOMPARE(shownEditors(), 0);
    }

    // --- Enter ------------------------------------------------------------------------------

    void enterGoesToFirstEditableCellOfNextRow()
    {
        fill({QStringLiteral("a"), QStringLiteral("b")});
        // Starts in column 2 to show that Enter does not keep the column: the caret lands in
        // column 1 of the next row.
        m_pGrid->GoToCell(0, 2, true);
        key(Qt::Key_Return);
        QCOMPARE(cur(), QPoint(1, 1));
        QCOMPARE(m_pGrid->GetRowCount(), 2);
        // The keypad's Enter has its own key code and modifier and must act like Return.
        key(Qt::Key_Enter, Qt::KeypadModifier); // the last row is filled: a row is appended
        QCOMPARE(m_pGrid->GetRowCount(), 3);
        QCOMPARE(m_pGrid->hookCalls("added"), QStringList{QStringLiteral("added 2")});
        QCOMPARE(cur(), QPoint(1, 2));
        key(Qt::Key_Return); // the appended row is empty: no further row
        QCOMPARE(m_pGrid->GetRowCount(), 3);
        QCOMPARE(cur(), QPoint(0, 2));
        QCOMPARE(shownEditors(), 0);
        QVERIFY2(m_pWindow->keys.isEmpty(), qPrintable(windowKeys())); // consumed
    }

    void shiftEnterAppendsAfterLastRow()
    {
        fill({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        m_pGrid->GoToCell(0, 1, true);
        // Pressed in row 0 of three rows: the new row gets index 3, after the last one, not after
        // the caret's row.
        key(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(m_pGrid->GetRowCount(), 4);
        QCOMPARE(m_pGrid->hookCalls("added"), QStringList{QStringLiteral("added 3")});
        QCOMPARE(cur(), QPoint(1, 3));
        m_pGrid->GoToCell(0, 1, true);
        key(Qt::Key_Return, Qt::ShiftModifier); // the last row is empty now
        QCOMPARE(m_pGrid->GetRowCount(), 4);
        // An empty last row is reused instead of adding another, and the caret rests in its column
        // 0, which has no editor.
        QCOMPARE(cur(), QPoint(0, 3));
    }

    void ctrlTabOnEmptyRowMovesUpAndIsPassedOn()
    {
        fill({QStringLiteral("a"), QString()});
        m_pGrid->GoToCell(1, 3, true);
        key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(m_pGrid->hookCalls("removing"), QStringList{QStringLiteral("removing 1")});
        // Unlike Shift+Tab, which goes to the last cell of the row above, this keeps column 3.
        QCOMPARE(cur(), QPoint(3, 0));
        QCOMPARE(m_pWindow->keys.size(), 1);
        // Qt widgets use a plain Tab to move the focus, but with Ctrl held it reaches the window's
        // key handler and can be recorded there.
        QCOMPARE(m_pWindow->keys.at(0).first, int(Qt::Key_Tab));

        // On a filled row it only passes the key on; so does Ctrl+Enter.
        key(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(cur(), QPoint(3, 0));
        QCOMPARE(m_pGrid->GetRowCount(), 1);
        QCOMPARE(m_pWindow->keys.size(), 2);
        QCOMPARE(m_pWindow->keys.at(1).first, int(Qt::Key_Return));
    }

    // --- Up, Down, Ctrl+Del -----------------------------------------------------------------

    void upDropsEmptyRowDownNeverDoes()
    {
        fill({QStringLiteral("a")});
        m_pGrid->GoToCell(0, 4, true);
        key(Qt::Key_Tab); // appends row 1
        QCOMPARE(cur(), QPoint(1, 1));
        m_pGrid->calls.clear();
        key(Qt::Key_Up);
        // The empty text is committed first and the row removed afterwards. The order matters:
        // only after the commit is it certain that the row is empty.
        QCOMPARE(m_pGrid->calls, QStringList({QStringLiteral("text 1,1,,-1"), QStringLiteral("removing 1")}));
        QCOMPARE(m_pGrid->GetRowCount(), 1);
        QCOMPARE(cur(), QPoint(1, 0));
        QVERIFY(shown(1));

        // Up in row 0 and Down in the last row do not even commit.
        m_pGrid->calls.clear();
        // An editor opens with its text selected, so the typing replaces "a" rather than adding to
        // it. The text then stays uncommitted through both keys, while the cell still holds "a".
        type(QStringLiteral("zz"));
        key(Qt::Key_Up);
        key(Qt::Key_Down);
        QVERIFY(m_pGrid->calls.isEmpty());
        QCOMPARE(cur(), QPoint(1, 0));
        QCOMPARE(edit(1)->text(), QStringLiteral("zz"));
        QCOMPARE(cell(0, 1), QStringLiteral("a"));
    }

    // Row 0 is empty, but Down must not drop it: removing it would shift row 1 up under the moving
    // caret.
    void downFromEmptyRowKeepsIt()
    {
        fill({QString(), QStringLiteral("b")});
        m_pGrid->GoToCell(0, 3, true);
        key(Qt::Key_Down);
        QCOMPARE(m_pGrid->GetRowCount(), 2);
        QVERIFY(m_pGrid->hookCalls("removing").isEmpty());
        QCOMPARE(cur(), QPoint(3, 1));
        key(Qt::Key_Up); // row 1 is filled: kept
        QCOMPARE(m_pGrid->GetRowCount(), 2);
        QCOMPARE(cur(), QPoint(3, 0));
    }

    void ctrlDeleteRemovesRowAndDiscardsTyping()
    {
        fill({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        m_pGrid->GoToCell(1, 1, true);
        type(QStringLiteral("zzz"));
        key(Qt::Key_Delete, Qt::ControlModifier);
        // No "text" entry appears, which shows that the typed "zzz" is thrown away and not
        // committed into a row about to vanish.
        QCOMPARE(m_pGrid->calls, QStringList{QStringLiteral("removing 1")});
        QCOMPARE(m_pGrid->GetRowCount(), 2);
        // The old row 2 has moved up to index 1. The caret stays at index 1, and the editor is
        // loaded again with the text now there.
        QCOMPARE(cell(1, 1), QStringLiteral("c"));
        QCOMPARE(cur(), QPoint(1, 1));
        QCOMPARE(edit(1)->text(), QStringLiteral("c"));

        m_pGrid->GoToCell(1, 1, true); // the last row: the caret goes to the new last row
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(m_pGrid->GetRowCount(), 1);
        QCOMPARE(cur(), QPoint(1, 0));
        QCOMPARE(edit(1)->text(), QStringLiteral("a"));
        QVERIFY2(m_pWindow->keys.isEmpty(), qPrintable(windowKeys()));
    }

    void ctrlDeleteOfOnlyRowLeavesEmptyGrid()
    {
        fill({QStringLiteral("a")});
        m_pGrid->GoToCell(0, 4, true);
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(m_pGrid->GetRowCount(), 0);
        QCOMPARE(m_pGrid->calls, QStringList{QStringLiteral("removing 0")});
        QCOMPARE(shownEditors(), 0);
        // No row is left to select, so the selected row is -1, while the caret still reports row
        // 0.
        QCOMPARE(m_pGrid->GetSelectedRow(), -1);
        // Tab from there starts the grid again, although the caret's column is the last one.
        QCOMPARE(cur(), QPoint(4, 0));
        key(Qt::Key_Tab);
        QCOMPARE(m_pGrid->GetRowCount(), 1);
        QCOMPARE(cur(), QPoint(1, 0)); // an appended row starts over from column 0
    }

    // --- Escape, passed-on keys --------------------------------------------------------------

    void escapeRestoresCommittedText()
    {
        fill({QStringLiteral("orig")});
        m_pGrid->GoToCell(0, 1, true);
        type(QStringLiteral("xyz"));
        QCOMPARE(edit(1)->text(), QStringLiteral("xyz"));
        key(Qt::Key_Escape);
        QCOMPARE(edit(1)->text(), QStringLiteral("orig"));
        // The restored text is selected again, just as after opening the cell, so further typing
        // replaces it.
        QCOMPARE(edit(1)->selectedText(), QStringLiteral("orig"));
        QCOMPARE(cell(0, 1), QStringLiteral("orig"));
        QVERIFY(m_pGrid->calls.isEmpty());
        QVERIFY(shown(1));
        QVERIFY2(m_pWindow->keys.isEmpty(), qPrintable(windowKeys())); // consumed: the window never sees it
    }

    void otherKeysGoToEditorThenToWindow()
    {
        fill({QStringLiteral("abcd")});
        m_pGrid->GoToCell(0, 1, true);
        // The whole text is selected at first. Right drops the selection and leaves the caret
        // behind "d", Left puts it before "d", and Backspace removes "c", which gives "abd". The
        // later Delete removes "d" and leaves "ab".
        key(Qt::Key_Right); // moves the caret inside the edit box
        QVERIFY(!edit(1)->hasSelectedText());
        key(Qt::Key_Left);
        key(Qt::Key_Backspace);
        QCOMPARE(edit(1)->text(), QStringLiteral("abd"));
        key(Qt::Key_Delete); // without Ctrl: the edit box's own Delete
        QCOMPARE(edit(1)->text(), QStringLiteral("ab"));
        QCOMPARE(m_pGrid->GetRowCount(), 1);
        QVERIFY2(m_pWindow->keys.isEmpty(), qPrintable(windowKeys())); // the edit box took all of them
        key(Qt::Key_F5); // the edit box leaves it: on to the window
        QCOMPARE(m_pWindow->keys.size(), 1);
        QCOMPARE(m_pWindow->keys.at(0).first, int(Qt::Key_F5));
        QVERIFY(m_pGrid->calls.isEmpty());
    }

    // Without Alt, Down would commit and move to row 1. Here the caret stays and the log remains
    // empty, so not even a commit takes place.
    void keysHeldWithAltAreNotExamined()
    {
        fill({QStringLiteral("a"), QStringLiteral("b")});
        m_pGrid->GoToCell(0, 1, true);
        key(Qt::Key_Down, Qt::AltModifier);
        key(Qt::Key_Home, Qt::AltModifier);
        QCOMPARE(cur(), QPoint(1, 0));
        QVERIFY(m_pGrid->calls.isEmpty());
    }

    // --- Home, End -------------------------------------------------------------------------

    void homeAndEnd()
    {
        fill({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        m_pGrid->GoToCell(1, 2, true);
        key(Qt::Key_End);
        QCOMPARE(cur(), QPoint(4, 1));
        key(Qt::Key_Home);
        QCOMPARE(cur(), QPoint(1, 1));
        // With Ctrl or Shift the keys span the whole grid: End goes to the last cell of row 2,
        // Home to column 1 of row 0, never to column 0, which has no editor.
        key(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(cur(), QPoint(4, 2));
        key(Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(cur(), QPoint(1, 0));
        key(Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(cur(), QPoint(4, 2));
        key(Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(cur(), QPoint(1, 0));
        QCOMPARE(m_pGrid->GetRowCount(), 3);
        // Row 2 is filled, so leaving it drops nothing, and reaching the end of the grid appends
        // nothing.
        QVERIFY(m_pGrid->hookCalls("(added|removing)").isEmpty());
        QVERIFY2(m_pWindow->keys.isEmpty(), qPrintable(windowKeys()));
    }

    void homeAndEndDoNotMoveTheCaretInsideTheEditBox()
    {
        fill({QStringLiteral("abcd")});
        m_pGrid->GoToCell(0, 3, true);
        edit(3)->setCursorPosition(2);
        key(Qt::Key_Home);
        QCOMPARE(cur(), QPoint(1, 0)); // a cell move instead
        QCOMPARE(QApplication::focusWidget(), edit(1));
    }

    void ctrlHomeOnOnlyEmptyRowReplacesIt()
    {
        key(Qt::Key_Tab);
        QCOMPARE(m_pGrid->GetRowCount(), 1);
        m_pGrid->calls.clear();
        key(Qt::Key_Home, Qt::ControlModifier);
        // The key leaves the empty last row, which is committed and removed. That empties the
        // grid, so going to its first cell has to append a row again, and the user is back where
        // he started.
        QCOMPARE(m_pGrid->calls,
                 QStringList({QStringLiteral("text 0,1,,-1"), QStringLiteral("removing 0"), QStringLiteral("added 0")}));
        QCOMPARE(m_pGrid->GetRowCount(), 1);
        QCOMPARE(cur(), QPoint(1, 0));
        QVERIFY(shown(1));
    }

    void ctrlEndInEmptyGridDoesNothing()
    {
        key(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(m_pGrid->GetRowCount(), 0);
        QVERIFY(m_pGrid->calls.isEmpty());
    }

    // --- combo boxes -----------------------------------------------------------------------

    void upDownOpenTheDropDownListThenMoveInIt()
    {
        fill({QStringLiteral("a"), QStringLiteral("b")});
        // Written before GoToCell(), because the editor takes its text from the cell when it
        // opens; "Beta" is entry 1.
        m_pGrid->SetItemText(0, 2, QStringLiteral("Beta"));
        m_pGrid->GoToCell(0, 2, true);
        QComboBox *pList = combo(2);
        QCOMPARE(pList->currentIndex(), 1);
        QVERIFY(!CEditListCtrl::IsDroppedDown(pList));

        key(Qt::Key_Down); // opens; the key itself moves nothing
        // The list may appear only after some events have been handled, so the check is repeated
        // until it holds or times out.
        QTRY_VERIFY(CEditListCtrl::IsDroppedDown(pList));
        QCOMPARE(pList->view()->currentIndex().row(), 1);
        QCOMPARE(cur(), QPoint(2, 0));

        key(Qt::Key_Down); // open: moves within the list
        QCOMPARE(pList->view()->currentIndex().row(), 2);
        QVERIFY(CEditListCtrl::IsDroppedDown(pList));
        QCOMPARE(cur(), QPoint(2, 0));

        key(Qt::Key_Tab); // the highlighted entry is committed
        QVERIFY(!CEditListCtrl::IsDroppedDown(pList));
        QCOMPARE(cell(0, 2), QStringLiteral("Gamma"));
        // The log must contain the highlighted "Gamma" with its index 2, although it was never
        // chosen with Enter.
        QVERIFY(m_pGrid->calls.contains(QStringLiteral("text 0,2,Gamma,2")));
        QCOMPARE(cur(), QPoint(3, 0));

        m_pGrid->GoToCell(0, 2, true);
        key(Qt::Key_Up);
        QTRY_VERIFY(CEditListCtrl::IsDroppedDown(pList));
        // The first Up only opened the list at "Gamma", entry 2; this one moves the highlight to
        // "Beta", entry 1. Escape must then bring back entry 2.
        key(Qt::Key_Up);
        QCOMPARE(pList->view()->currentIndex().row(), 1);
        key(Qt::Key_Escape); // closes the list and takes back the cell's entry
        QVERIFY(!CEditListCtrl::IsDroppedDown(pList));
        QCOMPARE(pList->currentIndex(), 2);
        QCOMPARE(cell(0, 2), QStringLiteral("Gamma"));
        QVERIFY(shown(2));

        // Ctrl+Down and Ctrl+Up move between rows in a combo column.
        key(Qt::Key_Down, Qt::ControlModifier);
        // Ctrl is needed here because plain Up and Down belong to the list in a combo column.
        QCOMPARE(cur(), QPoint(2, 1));
        QVERIFY(!CEditListCtrl::IsDroppedDown(pList));
        key(Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(cur(), QPoint(2, 0));
        QVERIFY2(m_pWindow->keys.isEmpty(), qPrintable(windowKeys()));
    }

    void enterInOpenListChoosesHighlightedEntry()
    {
        fill({QStringLiteral("a"), QStringLiteral("b")});
        m_pGrid->GoToCell(0, 2, true);
        QCOMPARE(combo(2)->currentIndex(), -1);
        key(Qt::Key_Down);
        QTRY_VERIFY(CEditListCtrl::IsDroppedDown(combo(2)));
        key(Qt::Key_Down);
        // With no entry chosen beforehand, the place where the highlight starts is left to the
        // list, so the test reads the row instead of assuming one.
        const int nHighlighted = combo(2)->view()->currentIndex().row();
        QVERIFY(nHighlighted >= 0);
        // Return only chooses: the list closes, the caret stays in the cell.
        key(Qt::Key_Return);
        QVERIFY(!CEditListCtrl::IsDroppedDown(combo(2)));
        QCOMPARE(combo(2)->currentIndex(), nHighlighted);
        QCOMPARE(cur(), QPoint(2, 0));
        QVERIFY(shown(2));
        QCOMPARE(m_pGrid->GetRowCount(), 2);
        // Leaving the cell commits the choice.
        key(Qt::Key_Tab);
        QCOMPARE(cell(0, 2), combo(2)->itemText(nHighlighted));
    }

    void dropDownListCommitsChosenEntry()
    {
        fill({QStringLiteral("a")});
        m_pGrid->SetItemText(0, 2, QStringLiteral("beta")); // matched ignoring case
        m_pGrid->GoToCell(0, 2, true);
        QCOMPARE(combo(2)->currentIndex(), 1);
        key(Qt::Key_Tab);
        // The committed text is the entry's own spelling, so passing through the cell turns "beta"
        // into "Beta".
        QCOMPARE(m_pGrid->calls, QStringList{QStringLiteral("text 0,2,Beta,1")});
        QCOMPARE(cell(0, 2), QStringLiteral("Beta"));

        // A text the list lacks selects nothing; leaving the cell stores the empty text.
        m_pGrid->SetItemText(0, 2, QStringLiteral("Delta"));
        m_pGrid->GoToCell(0, 2, true);
        QCOMPARE(combo(2)->currentIndex(), -1);
        m_pGrid->calls.clear();
        key(Qt::Key_Tab);
        QCOMPARE(m_pGrid->calls, QStringList{QStringLiteral("text 0,2,,-1")});
        QCOMPARE(cell(0, 2), QString());
    }

    // Each row gives the cell's text, what is typed over it and the log entry expected on commit.
    // The last number in that entry is the index of the first list entry beginning with the text,
    // or -1 for none or for an empty text.
    void dropDownTypedTextChoosesFirstEntryItBegins_data()
    {
        QTest::addColumn<QString>("cellText");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("call");
        QTest::newRow("prefix") << QString() << "12" << "text 0,4,12,2";
        QTest::newRow("first entry with the prefix") << QString() << "0" << "text 0,4,0,0";
        QTest::newRow("prefix ignoring case") << QString() << "0100: h" << "text 0,4,0100: h,1";
        QTest::newRow("no entry begins with it") << QString() << "99" << "text 0,4,99,-1";
        // The loaded "0100: Hundert" is selected, so typing replaces it and the index changes from
        // 1 to 2, the entry "1234: Viel".
        QTest::newRow("typing clears the chosen entry") << "0100: Hundert" << "1234" << "text 0,4,1234,2";
        QTest::newRow("typing nothing keeps it") << "0100: Hundert" << "" << "text 0,4,0100: Hundert,1";
        QTest::newRow("empty text chooses none") << "" << "" << "text 0,4,,-1";
    }
    // Runs once per data row, each time in a fresh window. The stored cell text must be what was
    // typed, not the entry it matched.
    void dropDownTypedTextChoosesFirstEntryItBegins()
    {
        QFETCH(QString, cellText);
        QFETCH(QString, typed);
        QFETCH(QString, call);
        fill({QStringLiteral("a")});
        m_pGrid->SetItemText(0, 4, cellText);
        m_pGrid->GoToCell(0, 4, true);
        QCOMPARE(combo(4)->currentText(), cellText);
        QCOMPARE(combo(4)->lineEdit()->selectedText(), cellText);
        if (!typed.isEmpty())
            type(typed);
        // The argument true keeps the editor open after the commit, which the last check confirms.
        m_pGrid->CommitEditor(true);
        QCOMPARE(m_pGrid->calls, QStringList{call});
        // Cuts the text out of the expected log entry: "text 0,4,12,2" split at commas gives "12"
        // as the third field, and -2 stops before the index. A typed text must therefore fit this
        // comma-separated form.
        QCOMPARE(cell(0, 4), call.section(QLatin1Char(','), 2, -2));
        QVERIFY(shown(4));
    }

    void dropDownLoadsCellTextAndMatchingEntry()
    {
        fill({QStringLiteral("a")});
        m_pGrid->SetItemText(0, 4, QStringLiteral("0100: hundert"));
        m_pGrid->GoToCell(0, 4, true);
        QCOMPARE(combo(4)->currentIndex(), 1);
        // The entry is matched ignoring case, but the edit field keeps the cell's own spelling
        // with the small "h".
        QCOMPARE(combo(4)->currentText(), QStringLiteral("0100: hundert"));
        m_pGrid->SetItemText(0, 4, QStringLiteral("0013"));
        // Changing the cell's text does not by itself count as opening it, so the editor is loaded
        // again explicitly. No entry begins with "0013", so the index falls to -1 while the text
        // is kept.
        m_pGrid->LoadEditor();
        QCOMPARE(combo(4)->currentIndex(), -1);
        QCOMPARE(combo(4)->currentText(), QStringLiteral("0013"));
    }

    // An edit box has no list to open, so Up and Down change the row at once and keep column 3;
    // holding Ctrl makes no difference.
    void upDownInEditColumnMoveRows()
    {
        fill({QStringLiteral("a"), QStringLiteral("b")});
        m_pGrid->GoToCell(0, 3, true);
        key(Qt::Key_Down);
        QCOMPARE(cur(), QPoint(3, 1));
        key(Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(cur(), QPoint(3, 0));
    }

    // --- mouse -------------------------------------------------------------------------------

    void clickBelowRowsAppendsRow()
    {
        fill({QStringLiteral("a"), QStringLiteral("b")});
        m_pGrid->GoToCell(0, 1, true);
        type(QStringLiteral("x"));
        // The point lies three row heights below the top of row 1, the last row, and so two
        // heights below its lower edge. Its x position is in column 2, yet the new row opens at
        // column 1.
        const QPoint below(cellCenter(1, 2).x(), m_pGrid->rowViewportPosition(1) + 3 * m_pGrid->rowHeight(1));
        QTest::mouseClick(m_pGrid->viewport(), Qt::LeftButton, Qt::NoModifier, below);
        QCOMPARE(cell(0, 1), QStringLiteral("x")); // committed first
        QCOMPARE(m_pGrid->GetRowCount(), 3);
        QCOMPARE(m_pGrid->hookCalls("added"), QStringList{QStringLiteral("added 2")});
        QCOMPARE(cur(), QPoint(1, 2));
        QCOMPARE(QApplication::focusWidget(), edit(1));

        // The last row is empty now: no further row.
        QTest::mouseClick(m_pGrid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(below.x(), m_pGrid->rowViewportPosition(2) + 3 * m_pGrid->rowHeight(2)));
        QCOMPARE(m_pGrid->GetRowCount(), 3);
        QCOMPARE(m_pGrid->hookCalls("added").size(), 1);
    }

    void clickInEmptyGridAppendsFirstRow()
    {
        // Without rows, any point in the viewport lies below the rows, so the exact position does
        // not matter.
        QTest::mouseClick(m_pGrid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
        QCOMPARE(m_pGrid->GetRowCount(), 1);
        QCOMPARE(m_pGrid->calls, QStringList{QStringLiteral("added 0")});
        QCOMPARE(cur(), QPoint(1, 0));
        QVERIFY(shown(1));
    }

    void clickOnCellOpensItAndDropsEmptyLastRow()
    {
        fill({QStringLiteral("a"), QStringLiteral("b"), QString()});
        m_pGrid->GoToCell(2, 1, true);
        QTest::mouseClick(m_pGrid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(0, 3));
        // The row that loses the caret is the empty last one and is dropped. The clicked row 0
        // lies above it and keeps its index.
        QCOMPARE(m_pGrid->hookCalls("removing"), QStringList{QStringLiteral("removing 2")});
        QCOMPARE(m_pGrid->GetRowCount(), 2);
        QCOMPARE(cur(), QPoint(3, 0));
        QVERIFY(shown(3));
        QCOMPARE(m_pGrid->GetSelectedRow(), 0);

        // A filled last row stays.
        m_pGrid->GoToCell(1, 1, true);
        QTest::mouseClick(m_pGrid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(0, 2));
        QCOMPARE(m_pGrid->GetRowCount(), 2);
        QCOMPARE(cur(), QPoint(2, 0));

        // A column without an editor: the row is selected, no editor is shown.
        QTest::mouseClick(m_pGrid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(1, 0));
        QCOMPARE(cur(), QPoint(0, 1));
        QCOMPARE(m_pGrid->GetSelectedRow(), 1);
        QCOMPARE(shownEditors(), 0);
    }

    void rightClickDoesNothing()
    {
        fill({QStringLiteral("a"), QStringLiteral("b")});
        m_pGrid->GoToCell(0, 1, true);
        QTest::mouseClick(m_pGrid->viewport(), Qt::RightButton, Qt::NoModifier, cellCenter(1, 3));
        // Neither the caret nor the selected row follows a right click, so the open editor stays
        // with its cell.
        QCOMPARE(cur(), QPoint(1, 0));
        QCOMPARE(m_pGrid->GetSelectedRow(), 0);
    }

    // --- GoToCell and friends ----------------------------------------------------------------

    void goToCellOutsideChangesNothing()
    {
        fill({QStringLiteral("a")});
        QVERIFY(m_pGrid->GoToCell(0, 1, true));
        // With one row and five columns, row 1, column 5 and row -1 are each just outside the
        // valid range. The call must return false before it touches the open editor.
        QVERIFY(!m_pGrid->GoToCell(1, 1, true));
        QVERIFY(!m_pGrid->GoToCell(0, 5, true));
        QVERIFY(!m_pGrid->GoToCell(-1, 1, true));
        QCOMPARE(cur(), QPoint(1, 0));
        QVERIFY(shown(1));

        // False therefore has two meanings: the target does not exist and nothing changed, or the
        // caret moved to a cell that has no editor.
        QVERIFY(!m_pGrid->GoToCell(0, 0, true)); // no editor: the row is selected all the same
        QCOMPARE(cur(), QPoint(0, 0));
        QCOMPARE(shownEditors(), 0);
        QCOMPARE(m_pGrid->GetSelectedRow(), 0);
    }

    void editorLiesOverItsCell()
    {
        fill({QStringLiteral("a"), QStringLiteral("b")});
        QVERIFY(m_pGrid->GoToCell(1, 3, true));
        const QRect rcCell = m_pGrid->visualRect(m_pGrid->model()->index(1, 3));
        const QRect rcEditor = edit(3)->geometry();
        QCOMPARE(rcEditor.left(), rcCell.left());
        QCOMPARE(rcEditor.width(), m_pGrid->columnWidth(3));
        // The editor begins 2 pixels above the row and is 3 pixels taller, so it reaches 1 pixel
        // past the row's lower edge.
        QCOMPARE(rcEditor.top(), m_pGrid->rowViewportPosition(1) - 2);
        QCOMPARE(rcEditor.height(), m_pGrid->rowHeight(1) + 3);
        // Being a child of the viewport, the editor shares the coordinates of the cells, which
        // makes the comparisons above valid.
        QCOMPARE(edit(3)->parentWidget(), m_pGrid->viewport());
    }

    void editorStaysHiddenWhenCellIsTooFarUp()
    {
        QStringList rows;
        for (int i = 0; i < 40; ++i)
            rows << QStringLiteral("r%1").arg(i);
        fill(rows);
        QCoreApplication::processEvents(); // the scroll range follows the rows
        m_pGrid->verticalScrollBar()->setValue(10); // rows 0-9 lie above the client area
        // The argument false forbids scrolling. The caret moves and the call succeeds, but the
        // editor stays hidden, so true does not mean that an editor is visible.
        QVERIFY(m_pGrid->GoToCell(5, 1, false));
        QCOMPARE(cur(), QPoint(1, 5));
        QVERIFY(!shown(1));
        QVERIFY(m_pGrid->GoToCell(10, 1, false)); // the first visible row
        QVERIFY(shown(1));
        QVERIFY(m_pGrid->GoToCell(2, 1, true)); // scrolled into view
        QVERIFY(shown(1));
        // The scroll bar counts in rows here: value 2 means that row 2 is now the top one, so the
        // grid scrolled just far enough.
        QCOMPARE(m_pGrid->verticalScrollBar()->value(), 2);
        QVERIFY(m_pGrid->GoToCell(39, 1, true));
        QVERIFY(shown(1));
        const int nBottom = m_pGrid->rowViewportPosition(39) + m_pGrid->rowHeight(39);
        QVERIFY(nBottom <= m_pGrid->viewport()->height());
    }

    void goToCellScrollsHorizontally()
    {
        fill({QStringLiteral("a")});
        // Five columns of 300 pixels make 1500, far more than the 700-pixel window, so column 4
        // can only be reached by scrolling.
        for (int c = 0; c < 5; ++c)
            m_pGrid->SetColumnWidth(c, 300);
        QVERIFY(m_pGrid->GoToCell(0, 4, true));
        const QRect rc = m_pGrid->visualRect(m_pGrid->model()->index(0, 4));
        QVERIFY(rc.left() + m_pGrid->columnWidth(4) <= m_pGrid->viewport()->width());
        QVERIFY(m_pGrid->horizontalScrollBar()->value() > 0);
        QVERIFY(m_pGrid->GoToCell(0, 1, true));
        QVERIFY(m_pGrid->visualRect(m_pGrid->model()->index(0, 1)).left() >= 0);
    }

    void commitAndDropEmptyRow()
    {
        fill({QStringLiteral("a"), QString()});
        m_pGrid->GoToCell(1, 1, true);
        m_pGrid->CommitAndDropEmptyRow(false);
        QCOMPARE(m_pGrid->calls, QStringList({QStringLiteral("text 1,1,,-1"), QStringLiteral("removing 1")}));
        QCOMPARE(m_pGrid->GetRowCount(), 1);
        // The caret goes to the row above and its editor opens, although false was passed; the
        // argument only decides for a row that stays.
        QCOMPARE(cur(), QPoint(1, 0));
        QVERIFY(shown(1));

        m_pGrid->calls.clear(); // a filled row stays; the editor is hidden when asked
        type(QStringLiteral("neu"));
        m_pGrid->CommitAndDropEmptyRow(false);
        QCOMPARE(m_pGrid->calls, QStringList{QStringLiteral("text 0,1,neu,-1")});
        QCOMPARE(cell(0, 1), QStringLiteral("neu"));
        QCOMPARE(shownEditors(), 0);

        m_pGrid->calls.clear(); // nothing shown: nothing committed
        m_pGrid->CommitEditor(false);
        QVERIFY(m_pGrid->calls.isEmpty());
    }

    // Even with true, no editor may remain here, because no row is left that it could belong to.
    void commitAndDropLastEmptyRowLeavesNoEditor()
    {
        key(Qt::Key_Tab);
        m_pGrid->calls.clear();
        m_pGrid->CommitAndDropEmptyRow(true);
        QCOMPARE(m_pGrid->calls, QStringList({QStringLiteral("text 0,1,,-1"), QStringLiteral("removing 0")}));
        QCOMPARE(m_pGrid->GetRowCount(), 0);
        QCOMPARE(shownEditors(), 0);
    }

    void resetRowsEmptiesEverything()
    {
        fill({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        m_pGrid->SetItemText(1, 2, QStringLiteral("Beta"));
        m_pGrid->GoToCell(1, 2, true);
        m_pGrid->ResetRows();
        QCOMPARE(m_pGrid->GetRowCount(), 0);
        // The caret returns to column 0 as well, whereas Ctrl+Delete of the only row leaves its
        // column unchanged.
        QCOMPARE(cur(), QPoint(0, 0));
        QVERIFY(m_pGrid->calls.isEmpty()); // no OnRowRemoving
        QCOMPARE(shownEditors(), 0);
        // The editors are emptied along with the rows, so no old text can turn up in a cell of the
        // next filling.
        QCOMPARE(combo(2)->currentIndex(), -1);
        QCOMPARE(combo(4)->currentText(), QString());
        QCOMPARE(edit(1)->text(), QString());
    }

    // HideEditor() is the way out without saving: the typed "neu" is lost and no hook runs.
    // CommitEditor() is the one that stores.
    void hideEditorKeepsCellText()
    {
        fill({QStringLiteral("alt")});
        m_pGrid->GoToCell(0, 1, true);
        type(QStringLiteral("neu"));
        m_pGrid->HideEditor();
        QCOMPARE(cell(0, 1), QStringLiteral("alt"));
        QCOMPARE(edit(1)->text(), QString());
        QVERIFY(!shown(1));
        QVERIFY(m_pGrid->calls.isEmpty());
    }

    void isRowEmptyOfTheBase()
    {
        fill({QString(), QStringLiteral("b")});
        // fill() switched numbering on; turning it off sends IsRowEmpty() to the base class for
        // every row.
        m_pGrid->bNumbered = false;
        m_pGrid->SetItemText(0, 0, QString());
        QVERIFY(m_pGrid->IsRowEmpty(0));
        QVERIFY(!m_pGrid->IsRowEmpty(1));
        m_pGrid->SetItemText(0, 0, QStringLiteral("1")); // every column counts in the base
        QVERIFY(!m_pGrid->IsRowEmpty(0));
        // The grid has rows 0 and 1, so 2 is just past the end. The base counts a row that does
        // not exist as empty rather than failing.
        QVERIFY(m_pGrid->IsRowEmpty(2));
        QVERIFY(m_pGrid->IsRowEmpty(-1));
    }

    // Commits the text of row 0 and walks on into row 1; neither storing a text nor moving may
    // touch the number attached to a row.
    void itemDataIsLeftAlone()
    {
        fill({QStringLiteral("a"), QStringLiteral("b")});
        m_pGrid->SetItemData(0, 4711);
        m_pGrid->SetItemData(1, 4712);
        m_pGrid->GoToCell(0, 1, true);
        type(QStringLiteral("x"));
        key(Qt::Key_Return);
        key(Qt::Key_Tab);
        QCOMPARE(m_pGrid->GetItemData(0), quint32(4711));
        QCOMPARE(m_pGrid->GetItemData(1), quint32(4712));
    }

    void commitWidensNarrowColumn()
    {
        fill({QStringLiteral("a")});
        // Far too narrow for the text typed below, so the column has to grow when the cell is
        // committed.
        m_pGrid->SetColumnWidth(1, 40);
        m_pGrid->GoToCell(0, 1, true);
        const QString strLong(20, QLatin1Char('W'));
        type(strLong);
        key(Qt::Key_Tab);
        QVERIFY(m_pGrid->columnWidth(1) >= m_pGrid->fontMetrics().horizontalAdvance(strLong));
    }

    // --- scrolling, column resizing, focus ----------------------------------------------------

    void userScrollCommitsAndKeepsEditor()
    {
        QStringList rows;
        for (int i = 0; i < 50; ++i)
            rows << QStringLiteral("r%1").arg(i);
        fill(rows);
        m_pGrid->GoToCell(3, 1, true);
        type(QStringLiteral("neu"));
        // Triggers the step as a user's click on the scroll bar would, unlike the plain setValue()
        // in editorStaysHiddenWhenCellIsTooFarUp. The open cell is committed, yet its editor
        // stays.
        m_pGrid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(m_pGrid->verticalScrollBar()->value(), 1);
        QCOMPARE(cell(3, 1), QStringLiteral("neu"));
        QCOMPARE(m_pGrid->calls, QStringList{QStringLiteral("text 3,1,neu,-1")});
        QVERIFY(shown(1));
        QCOMPARE(edit(1)->text(), QStringLiteral("neu"));
        // The editor moved with its cell.
        QCOMPARE(edit(1)->geometry().top(), m_pGrid->rowViewportPosition(3) - 2);
    }

    void headerReleaseRelaysEditor()
    {
        fill({QStringLiteral("a"), QStringLiteral("b")});
        m_pGrid->GoToCell(1, 1, true);
        type(QStringLiteral("t"));
        m_pGrid->horizontalHeader()->resizeSection(1, 180);
        // Resizing from code leaves the editor at its old width; it is laid out anew only when the
        // mouse button is released on the header.
        QVERIFY(edit(1)->width() != 180);
        QHeaderView *pHeader = m_pGrid->horizontalHeader();
        const QPoint inSection3(pHeader->sectionViewportPosition(3) + 5, pHeader->height() / 2);
        QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, Qt::NoModifier, inSection3);
        QCOMPARE(edit(1)->width(), 180);
        QVERIFY(shown(1));
        QCOMPARE(cell(1, 1), QStringLiteral("t"));
        QCOMPARE(cur(), QPoint(1, 1));
        // A click on the header selects no column.
        QCOMPARE(m_pGrid->selectionModel()->selectedIndexes().size(), m_pGrid->GetColumnCount());
        QCOMPARE(m_pGrid->GetSelectedRow(), 1);
    }

    void dragColumnBorder()
    {
        fill({QStringLiteral("a")});
        m_pGrid->GoToCell(0, 1, true);
        QHeaderView *pHeader = m_pGrid->horizontalHeader();
        const int nOld = pHeader->sectionSize(1);
        // The last pixel of column 1, where the header takes hold of the border instead of
        // treating the press as a click.
        const int x = pHeader->sectionViewportPosition(1) + nOld - 1;
        const int y = pHeader->height() / 2;
        QTest::mousePress(pHeader->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        QTest::mouseMove(pHeader->viewport(), QPoint(x + 40, y));
        QTest::mouseRelease(pHeader->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x + 40, y));
        QVERIFY(m_pGrid->calls.contains(QStringLiteral("begintrack 1")));
        QCOMPARE(pHeader->sectionSize(1), nOld + 40);
        // The editor has followed the new width of its column by the time the button is released.
        QCOMPARE(edit(1)->width(), nOld + 40);

        // A grid may refuse the drag of a border.
        m_pGrid->nRefuseTrack = 1;
        // Worked out again because the border has moved 40 pixels to the right; the old position
        // would now lie inside the column.
        const int x2 = pHeader->sectionViewportPosition(1) + pHeader->sectionSize(1) - 1;
        QTest::mousePress(pHeader->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x2, y));
        QTest::mouseMove(pHeader->viewport(), QPoint(x2 + 40, y));
        QTest::mouseRelease(pHeader->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x2 + 40, y));
        // The same 40-pixel drag has no effect this time, so the width from the first drag
        // remains.
        QCOMPARE(pHeader->sectionSize(1), nOld + 40);
    }

    void focusOnListGoesToVisibleEditor()
    {
        fill({QStringLiteral("a")});
        m_pGrid->GoToCell(0, 3, true);
        m_pOther->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_pOther));
        m_pGrid->setFocus();
        // The grid passes the focus on to the editor that is still open. The check is repeated
        // because this may happen only after further events.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit(3)));

        m_pGrid->HideEditor(); // no editor shown: the list keeps the focus
        m_pOther->setFocus();
        m_pGrid->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_pGrid));
    }

    void hidingFocusedEditorKeepsFocusInGrid()
    {
        fill({QStringLiteral("a")});
        m_pGrid->GoToCell(0, 1, true);
        QCOMPARE(QApplication::focusWidget(), edit(1));
        m_pGrid->GoToCell(0, 0, true); // no editor there
        // Qt hands the focus of a hidden widget to another one, which could be the line edit above
        // the grid. The grid must hold it, or the Tab below would go elsewhere.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_pGrid));
        key(Qt::Key_Tab);
        QCOMPARE(cur(), QPoint(1, 0));
    }

    // Column 1 is measured by its longest text, while column 3 has no texts and is measured by its
    // header. Both start at 10 pixels, so the check fails unless each is widened.
    void autoSizeColumnsFitsHeaderAndTexts()
    {
        fill({QStringLiteral("kurz"), QStringLiteral("ein viel längerer Text in der Zelle")});
        m_pGrid->SetColumnWidth(1, 10);
        m_pGrid->SetColumnWidth(3, 10);
        m_pGrid->AutoSizeColumns();
        const QFontMetrics metrics(m_pGrid->font());
        QVERIFY(m_pGrid->columnWidth(1) > metrics.horizontalAdvance(cell(1, 1)));
        QVERIFY(m_pGrid->columnWidth(3) >= m_pGrid->horizontalHeader()->sectionSizeHint(3));
    }
};

// Supplies main() with an application object and runs the slots. The moc file is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestEditListCtrl)
#include "tst_editlistctrl.moc"
