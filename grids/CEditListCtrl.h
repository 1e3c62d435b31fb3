#pragma once
// CEditListCtrl: a grid of rows and columns whose cells are edited in place, in the manner
// of a small spreadsheet. Both measurement grids (CProbenahmeList, CMesswertList) derive
// from it.
//
// Each editable column owns one editor, a single-line edit box or a drop-down combo box,
// created once and kept hidden. When the caret enters a cell, the editor of that cell's
// column is laid over the cell, filled with the cell's text and given the focus; leaving
// the cell commits the editor's text back into the cell through CellTextFromEditor. The
// grid appends an empty row when the user moves past the last row and drops an empty
// current row when the user moves away from it upwards or backwards; OnRowAdded and
// OnRowRemoving let a derived grid keep its backing store (the XML document) in step.
//
// The class knows nothing of the XML document. Cells hold text only; each row carries a
// 32-bit item data value that this class never reads or writes (the derived grids keep the
// identifier of the row's XML element there).
//
// Keyboard: every key press aimed at the grid or at one of its editors (or at the open
// drop-down list of a combo box) passes through PreTranslateKey first. A consumed key never
// reaches the editor or the list; a key passed on goes to the editor and then to the window
// that contains the grid. The list itself never acts on a key: the view's own cursor and
// selection follow the caret only.

#include <QTableWidget>

#include <functional>
#include <map>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;

// Identifier of the next editor that any grid creates; starts at 100 and is incremented by
// every creation, so the identifiers of all editors of all grids are distinct.
extern int g_nNextEditorID;

class CEditListCtrl : public QTableWidget
{
    Q_OBJECT

public:
    // The two kinds of combo box (the dwStyle of CreateComboCtrl).
    enum ComboStyle : unsigned {
        CBS_DROPDOWN = 0x0002,     // edit field plus list: typing allowed
        CBS_DROPDOWNLIST = 0x0003, // list only: choice only
    };

    explicit CEditListCtrl(QWidget *pParent = nullptr);
    ~CEditListCtrl() override;

    // --- set-up: InitGrid runs once per window -------------------------------------------
    // The grid makes its own window: runs InitGrid; when it returns false the message
    // "Fehler: mc_Edit.Create" is shown and the result is false (the caller discards the grid).
    bool Create();
    // The grid takes the place of a list control of a dialog template: runs InitGrid and
    // ignores its result.
    void Attach();
    bool IsGridInitialised() const { return m_bInitRun; }

    // --- the seven virtual operations, in this order -------------------------------------
    // Sets the width of every column so that its header and all its texts fit.
    virtual void AutoSizeColumns();
    // Hides every editor, empties its text and clears a combo box's selection; the current
    // cell becomes (0, 0); deletes all rows without calling OnRowRemoving.
    virtual void ResetRows();
    // Grid lines and full-row selection; true. An override calls the base, then creates its
    // columns and editors; false means that setting up failed.
    virtual bool InitGrid();
    // Called when an editor is committed. strText is the editor's text and may be changed in
    // place; nComboIndex is the chosen entry of a combo box or -1 (always -1 for an edit
    // box). The result is written into the cell. Base: strText unchanged.
    virtual QString CellTextFromEditor(int nRow, int nCol, QString &strText, int nComboIndex);
    // Called right after the grid appended an empty row at nRow by itself. Base: nothing.
    virtual void OnRowAdded(int nRow);
    // Called right before the grid deletes row nRow (user command or dropped empty row).
    // Base: nothing.
    virtual void OnRowRemoving(int nRow);
    // True if nRow lies outside the grid or every cell of the row is empty. Decides which
    // rows are dropped and where appending stops.
    virtual bool IsRowEmpty(int nRow) const;
    // True when every cell of the row from that column on is empty (or the row does not exist).
    bool AreCellsEmpty(int nRow, int nFirstColumn) const;

    // --- editors -------------------------------------------------------------------------
    // Gives column nCol an edit box (single line, scrolling horizontally) that accepts at
    // most nMaxChars characters when nMaxChars > 0; returns the existing one if the column
    // already has an edit box. dwStyle is kept for the callers' sake and has no bits of its
    // own here. On failure "Fehler: CEdit::Create()" is shown and the result is null.
    QLineEdit *CreateEditCtrl(int nCol, unsigned dwStyle = 0, int nMaxChars = 0);
    // Gives column nCol a combo box of style CBS_DROPDOWN or CBS_DROPDOWNLIST; returns the
    // existing one if the column already has a combo box. Never sorted: entry i is the i-th
    // string inserted. On failure "Fehler: ComboBox.Create" is shown and the result is null.
    QComboBox *CreateComboCtrl(int nCol, unsigned dwStyle, int nMaxChars = 0);
    QLineEdit *GetEditCtrl(int nCol) const;
    QComboBox *GetComboCtrl(int nCol) const;
    QWidget *GetEditor(int nCol) const;
    // The identifier an editor was created with (0 for any other widget).
    static int GetEditorID(const QWidget *pEditor);
    // CBS_DROPDOWN or CBS_DROPDOWNLIST (0 for a combo box not made by a grid).
    static unsigned GetComboStyle(const QComboBox *pCombo);
    // The minimum width of a combo box's drop-down list; 1 after creation, so that the list
    // is as wide as the box until a grid sets a wider one.
    static void SetDroppedWidth(QComboBox *pCombo, int nWidth);
    static int GetDroppedWidth(const QComboBox *pCombo);
    static bool IsDroppedDown(const QComboBox *pCombo);

    // --- rows, columns and cells (the list's own operations) -----------------------------
    int GetColumnCount() const;
    int GetRowCount() const;
    // First selected row, -1 if none.
    int GetSelectedRow() const;
    // Selects row nRow (the only selected one) and makes it the focused row.
    void SelectRow(int nRow);
    // Inserts a header item (left-aligned); nWidth < 0 leaves the default width.
    int InsertColumn(int nCol, const QString &strHeader, int nWidth = -1);
    void SetColumnWidth(int nCol, int nWidth);
    int GetColumnWidth(int nCol) const;
    // Width that fits the column's header and all its texts.
    void AutoSizeColumn(int nCol);
    // Inserts a row at nRow (clamped to 0..row count) with strText in column 0; returns its
    // index. Calls no hook.
    int InsertItem(int nRow, const QString &strText = QString());
    // Deletes row nRow; calls no hook.
    bool DeleteItem(int nRow);
    QString GetItemText(int nRow, int nCol) const;
    void SetItemText(int nRow, int nCol, const QString &strText);
    quint32 GetItemData(int nRow) const;
    void SetItemData(int nRow, quint32 nData);

    // --- the caret -----------------------------------------------------------------------
    int GetCurRow() const { return m_nCurRow; }
    int GetCurCol() const { return m_nCurCol; }
    // Makes (nRow, nCol) the current cell and opens its editor. False outside the grid
    // (nothing changes) and for a column without an editor (the row is selected).
    bool GoToCell(int nRow, int nCol, bool bEnsureVisible);
    // Hides the current column's editor without committing it; the cell keeps its text.
    void HideEditor();
    // Puts the current cell's text into the current column's editor.
    void LoadEditor();
    // Writes the editor's text into the current cell (only when the editor is shown).
    void CommitEditor(bool bKeepVisible);
    // Commits, then removes the current row if it is empty.
    void CommitAndDropEmptyRow(bool bKeepVisible);

    // --- navigation commands (bound to keys, see PreTranslateKey) ------------------------
    void NextCell();         // Tab
    void PrevCell();         // Shift+Tab
    void FirstCellOfRow();   // Home
    void LastCellOfRow();    // End
    void FirstCellOfGrid();  // Ctrl+Home, Shift+Home
    void LastCellOfGrid();   // Ctrl+End, Shift+End
    void RowDown();          // Down (Ctrl+Down in a combo column)
    void RowUp();            // Up (Ctrl+Up in a combo column)
    // Ctrl+Del: the current row, or every selected row when several are selected.
    void DeleteCurrentRow();

    // --- spreadsheet keys ----------------------------------------------------------------
    // Type to edit: a printable key while the current cell has no open editor opens the
    // editor of the current cell (of the first editable column when the current one has
    // none) and hands it the key: an edit box starts over with that character, a drop-down
    // list selects the first entry that begins with it. In an empty grid that takes input
    // the key starts the first row. False when no editor could open.
    bool TypeToEdit(QKeyEvent *pEvent);
    // The selected rows, top to bottom.
    QList<int> GetSelectedRows() const;
    // Extends the row selection from the current row to nRow (Shift+Up/Down, Shift+click);
    // the pending edit is committed and the editor closes.
    void ExtendSelectionTo(int nRow);
    // The rows as tab-separated lines, as spreadsheets read them: every shown column except
    // the running number, one line per row, each ending with a line break.
    QString RowsAsText(const QList<int> &rows) const;
    // Ctrl+C: the current cell's text (the open editor's text), or the selected rows as
    // tab-separated lines when several rows are selected or the cell has no open editor.
    void CopyToClipboard();
    // Ctrl+V: several cells (rows, or fields between tabs) go to OnPasteLines; otherwise the
    // text is pasted into the current cell's editor (opened when needed), with tabs and line
    // breaks as blanks. True when the key was used.
    bool PasteFromClipboard();

    // True when the current row lies in the grid and the user can see it as chosen: its cell
    // is being edited or the row is selected. Row commands act only on such a row.
    bool HasChosenRow() const;

    // Whether the grid takes input. A grid that takes none appends no row and opens no
    // editor (its rows, if any, stay as they are), and shows `text` in its empty area while
    // it has no rows.
    void SetTakesInput(bool bTakesInput, const QString &text = QString());
    bool TakesInput() const { return m_bTakesInput; }
    // The text shown in the empty area while the grid takes no input ("" when it takes input).
    QString EmptyAreaText() const { return m_bTakesInput ? QString() : m_sEmptyAreaText; }

signals:
    // The grid changed the data behind it: a value written that differs from the stored one,
    // a row with data removed, rows moved. Emitted by the derived grids and MoveSelectedRow.
    void DataChanged();

protected:
    void NotifyDataChanged() { emit DataChanged(); }
    void paintEvent(QPaintEvent *pEvent) override;

    // Header notification: the user starts dragging the border of column nCol. Returning
    // true refuses the drag. Base: false.
    virtual bool OnHeaderBeginTrack(int nCol);

    // --- moving rows (the Up and Down commands of the derived grids) ---------------------
    // Moves the selected row one place up (bUp) or down. Nothing happens without a selected
    // row, for Up on row 0 or on an empty last row, and for Down on the last row. Otherwise
    // the pending edit is committed (an empty current row is dropped; when that was the row
    // to move, nothing more happens), then moveElement(nMoved, nBefore) is asked to put the
    // backing element of row nMoved immediately before that of row nBefore (for Up the
    // selected row before the one above it, for Down the row below before the selected
    // one). Only when it reports success do the two rows exchange their texts (all columns
    // but the running number) and item data; then the row that now holds the moved entry
    // is selected and the caret follows it (RowUp or RowDown).
    void MoveSelectedRow(bool bUp, const std::function<bool(int nMoved, int nBefore)> &moveElement);
    // Exchanges the texts of two rows in every column except column 0, and their item data.
    void ExchangeRows(int nRowA, int nRowB);

    // The keyboard table. Returns true when the key is consumed, false when it is passed on.
    bool PreTranslateKey(QKeyEvent *pEvent);
    // Several cells pasted into the grid (rows, or fields between tabs). Base: false (the text
    // then goes into the current cell's editor).
    virtual bool OnPasteLines(const QString &strText);
    // The grid with the focus shows its selection in the active highlight colour, the other
    // grids in the inactive one.
    void UpdateSelectionColours();

    // The grid announces its caret itself (once per movement, see CaretMove): the view's own
    // focus event for its current index is not sent.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

    bool event(QEvent *pEvent) override;
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void focusInEvent(QFocusEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;

    int m_nCurRow = 0; // row of the caret
    int m_nCurCol = 0; // column of the caret
    // The editor of each editable column, a QLineEdit or a QComboBox, owned by the grid.
    std::map<quint16, QWidget *> mc_Editors;

private:
    // A movement of the caret (a command, a key, a click): GoToCell may run several times
    // (columns without an editor are skipped by trying them), but assistive technology hears
    // of the movement once, where it ends. While one runs, an editor that lets go of the focus
    // does not hand it to the grid first.
    class CaretMove
    {
    public:
        explicit CaretMove(CEditListCtrl *pGrid);
        ~CaretMove();

    private:
        CEditListCtrl *m_pGrid;
    };
    void BeginCaretMove();
    void EndCaretMove();

    void OnClick(const QPoint &ptViewport, Qt::KeyboardModifiers modifiers);
    void OnScrollAction(int nAction);
    void OnScrolled();
    bool OnHeaderMousePress(const QPoint &ptHeader);
    int HeaderHandleAt(int x) const;
    bool IsKeyTarget(const QObject *pObject) const;
    bool HasReachableEditor() const;
    void RegisterEditor(int nCol, QWidget *pEditor);
    void ClearEditor(QWidget *pEditor);
    void ParkFocus(QWidget *pEditor);
    void EnsureCellVisible(int nRow, int nCol);
    // The frame around the caret's cell while the grid itself has the focus, in the grey that
    // contrasts best with the selected row and with the other rows.
    void PaintFocusMark();
    QColor FocusMarkColour() const;
    QRect CellRect(int nRow, int nCol) const;
    void AppendRowByGrid();
    void RemoveRowByGrid(int nRow);
    void ClampCurrentRow();

    bool m_bInitRun = false;       // InitGrid has run for this window
    bool m_bInitResult = false;    // what it returned
    int m_nForwardingKey = 0;      // > 0 while a passed-on key travels on from an editor
    int m_nNoFocusForward = 0;     // > 0 while the grid takes the focus back from an editor
    bool m_bSkipNextRelease = false; // the release that ends a double click is no click
    QColor m_ActiveHighlight, m_ActiveHighlightedText, m_InactiveHighlight; // selection colours
    bool m_bEditorOutOfView = false; // the current cell's editor waits for its row to come into view
    int m_nSelectionEnd = -1;        // the far end of an extended row selection
    int m_nCaretMoves = 0;           // > 0 while a movement of the caret runs
    bool m_bCaretMoved = false;      // GoToCell ran during the movement
    bool m_bFocusLetGo = false;      // an editor let go of the focus during the movement
    bool m_bFocusPending = false;    // the editor where the movement ends takes the focus
    QWidget *m_pFocusBeforeMove = nullptr; // the focus widget when the movement began
    int m_nFocusStaysOutside = 0;    // > 0 while a command from outside the grid moves the caret
    bool m_bListReturn = false;      // the Return being pressed chose an entry of an open list

    bool m_bTakesInput = true;
    QString m_sEmptyAreaText;
};
