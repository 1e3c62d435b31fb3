/*
 * Presents a CEditListCtrl to Qt's accessibility layer as a table of column headers and cells. The
 * installed factory makes one GridAccessible for a grid; that object creates a GridCell when a
 * position is first asked for and caches it until the model changes. Cells hold only a position
 * and read text, state and geometry from the grid at each call. AnnounceCurrentCell reports caret
 * movements with the same child numbering that child() and indexOfChild() use. The factory must be
 * installed before a grid's interface is first queried, because Qt keeps the interface it made for
 * an object.
 */
#include "grids/GridAccessible.h"
#include "grids/FaultMarks.h"

#include "document/Messages.h"
#include "grids/CEditListCtrl.h"
#include "ui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>

namespace {

// One sink for the whole process, null for none. While it is set, events are built and sent even
// if no accessibility client is active.
GridEventSink g_pEventSink = nullptr;

constexpr int kMsgZeileVon = 9350; // "Zeile %d von %d"

void SendEvent(QAccessibleEvent *event)
{
    // The sink sees the event before Qt does. The senders here keep their events on the stack, so
    // a sink must not hold on to the pointer.
    if (g_pEventSink)
        g_pEventSink(event);
    QAccessible::updateAccessibility(event);
}

CEditListCtrl *GridOf(QObject *object)
{
    return qobject_cast<CEditListCtrl *>(object);
}

bool FocusInside(const QWidget *w)
{
    // Starts at the focus widget and climbs through its parents, so w counts when it has the focus
    // itself as well as when a widget inside it does.
    for (const QWidget *f = QApplication::focusWidget(); f; f = f->parentWidget())
        if (f == w)
            return true;
    return false;
}

// The text of a cell as the user sees it: the open editor's text on the current cell.
QString CellText(const CEditListCtrl *grid, int row, int col)
{
    // Text typed into the open editor is not in the cell until it is committed; reading the item
    // alone would report the old value.
    if (row == grid->GetCurRow() && col == grid->GetCurCol()) {
        if (QWidget *editor = grid->GetEditor(col); editor && !editor->isHidden()) {
            if (auto *edit = qobject_cast<QLineEdit *>(editor))
                return edit->text();
            if (auto *combo = qobject_cast<QComboBox *>(editor))
                return combo->currentText();
        }
    }
    return grid->GetItemText(row, col);
}

// A column header as it is read: "Kennzahl *" is read "Kennzahl, Pflichtfeld", as the
// labels of the form's fields are.
QString HeaderText(const CEditListCtrl *grid, int col)
{
    const QTableWidgetItem *item = grid->horizontalHeaderItem(col);
    return item ? SpokenLabelText(item->text()) : QString();
}

// The open editor of the current cell, or null.
QWidget *OpenEditor(const CEditListCtrl *grid)
{
    QWidget *editor = grid->GetEditor(grid->GetCurCol());
    // A closed editor is hidden, not gone, so a pointer from GetEditor does not yet mean that
    // something is open.
    return editor && !editor->isHidden() ? editor : nullptr;
}

// first and last are rows or columns depending on the type; for a model reset they are ignored.
// While accessibility is active, Qt hands this event on to the table's modelChange, which empties
// the cell cache.
void SendModelChange(CEditListCtrl *grid, QAccessibleTableModelChangeEvent::ModelChangeType type, int first, int last)
{
    if (!QAccessible::isActive() && !g_pEventSink)
        return;
    QAccessibleTableModelChangeEvent event(grid, type);
    if (type == QAccessibleTableModelChangeEvent::RowsInserted
        || type == QAccessibleTableModelChangeEvent::RowsRemoved) {
        event.setFirstRow(first);
        event.setLastRow(last);
    } else if (type != QAccessibleTableModelChangeEvent::ModelReset) {
        event.setFirstColumn(first);
        event.setLastColumn(last);
    }
    SendEvent(&event);
}

class GridAccessible;

// One cell, or (row -1) one column header cell.
class GridCell : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    GridCell(CEditListCtrl *grid, int row, int col) : m_pGrid(grid), m_nRow(row), m_nCol(col) {}

    bool isHeader() const { return m_nRow < 0; }

    bool isValid() const override
    {
        // A cell can be held by a client longer than its row exists, so validity is worked out
        // anew at each call. A header cell needs only a valid column and stays valid in a grid
        // without rows.
        return m_pGrid && m_nCol >= 0 && m_nCol < m_pGrid->columnCount()
            && (isHeader() || m_nRow < m_pGrid->rowCount());
    }
    // A cell is no QObject; clients reach the grid through parent() or table().
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_pGrid ? m_pGrid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_pGrid); }
    // The current cell holds the open editor, so that walking down the tree reaches the
    // control that has the focus.
    QAccessibleInterface *child(int index) const override
    {
        QWidget *editor = index == 0 ? editorHere() : nullptr;
        return editor ? QAccessible::queryAccessibleInterface(editor) : nullptr;
    }
    int childCount() const override { return editorHere() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Compared by widget, so the answer does not depend on which interface object the caller
        // holds for the editor.
        QWidget *editor = editorHere();
        return editor && child && child->object() == editor ? 0 : -1;
    }
    QAccessibleInterface *focusChild() const override
    {
        QWidget *editor = editorHere();
        return editor && FocusInside(editor) ? QAccessible::queryAccessibleInterface(editor) : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        switch (t) {
        case QAccessible::Name:
            return isHeader() ? HeaderText(m_pGrid, m_nCol) : CellText(m_pGrid, m_nRow, m_nCol);
        case QAccessible::Description: {
            if (isHeader())
                return QString();
            // A cell at fault says so: the column, then the fault.
            const CGridMarks *marks = CGridMarks::Of(m_pGrid);
            const QString fault = marks ? marks->FaultAt(m_nRow, m_nCol) : QString();
            // A cell without a fault is described by its column header alone; with one, message
            // 9519 joins header and fault. A grid without a CGridMarks delegate counts as having
            // no faults.
            return fault.isEmpty() ? HeaderText(m_pGrid, m_nCol)
                                   : FormatMessage(9519, {HeaderText(m_pGrid, m_nCol), fault});
        }
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        if (isHeader()) {
            QHeaderView *h = m_pGrid->horizontalHeader();
            // sectionViewportPosition already takes horizontal scrolling into account; what is
            // left is the step to screen coordinates, which accessibility clients expect.
            const QRect r(h->sectionViewportPosition(m_nCol), 0, h->sectionSize(m_nCol), h->height());
            return QRect(h->viewport()->mapToGlobal(r.topLeft()), r.size());
        }
        // visualRect is relative to the viewport, hence mapped from the viewport and not from the
        // grid, whose origin lies above the header.
        const QRect r = m_pGrid->visualRect(m_pGrid->model()->index(m_nRow, m_nCol));
        return QRect(m_pGrid->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::Role role() const override { return isHeader() ? QAccessible::ColumnHeader : QAccessible::Cell; }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        if (isHeader())
            return s;
        s.selectable = true;
        s.focusable = true;
        s.selected = isSelected();
        const bool current = m_nRow == m_pGrid->GetCurRow() && m_nCol == m_pGrid->GetCurCol();
        // The cell counts as focused also while its editor has the focus, since the editor is a
        // widget inside the grid.
        s.focused = current && FocusInside(m_pGrid);
        // Whether a cell can be edited is decided by its column: it is editable if the column has
        // an editor, open or not.
        s.editable = m_pGrid->GetEditor(m_nCol) != nullptr;
        s.readOnly = !s.editable;
        // A column of width 0 is reported as invisible just like a hidden one.
        if (m_pGrid->isColumnHidden(m_nCol) || m_pGrid->columnWidth(m_nCol) == 0)
            s.invisible = true;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // Header cells do not offer the cell interface: their row is -1, which would mean nothing
        // to a client asking for a row index.
        if (t == QAccessible::TableCellInterface && !isHeader())
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    // table cell
    bool isSelected() const override
    {
        // Selection is by whole rows, so every cell of a selected row is selected.
        return isValid() && !isHeader() && m_pGrid->selectionModel()->isRowSelected(m_nRow, QModelIndex());
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_nCol; }
    int rowIndex() const override { return m_nRow; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return QAccessible::queryAccessibleInterface(m_pGrid); }

private:
    QWidget *editorHere() const
    {
        // Only the caret's cell can have a child; for the others childCount() is 0 and child() is
        // null.
        if (!isValid() || isHeader() || m_nRow != m_pGrid->GetCurRow() || m_nCol != m_pGrid->GetCurCol())
            return nullptr;
        return OpenEditor(m_pGrid);
    }

    // Becomes null when the grid is destroyed; isValid() tests it first, and the methods that read
    // the grid rely on that test.
    QPointer<CEditListCtrl> m_pGrid;
    int m_nRow;
    int m_nCol;
};

// The grid: a table whose children are the column header cells followed by the cells row by row.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit GridAccessible(CEditListCtrl *grid) : QAccessibleWidget(grid, QAccessible::Table)
    {
        using E = QAccessibleTableModelChangeEvent;
        QAbstractItemModel *model = grid->model();
        // The grid is both the context object and the only capture, so these connections do not
        // touch this interface and end with the grid. The signals come after the change, so the
        // row and column counts are already the new ones.
        QObject::connect(model, &QAbstractItemModel::rowsInserted, grid,
                         [grid](const QModelIndex &, int f, int l) { SendModelChange(grid, E::RowsInserted, f, l); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, grid,
                         [grid](const QModelIndex &, int f, int l) { SendModelChange(grid, E::RowsRemoved, f, l); });
        QObject::connect(model, &QAbstractItemModel::columnsInserted, grid,
                         [grid](const QModelIndex &, int f, int l) { SendModelChange(grid, E::ColumnsInserted, f, l); });
        QObject::connect(model, &QAbstractItemModel::columnsRemoved, grid,
                         [grid](const QModelIndex &, int f, int l) { SendModelChange(grid, E::ColumnsRemoved, f, l); });
        QObject::connect(model, &QAbstractItemModel::modelReset, grid,
                         [grid] { SendModelChange(grid, E::ModelReset, 0, 0); });
    }
    ~GridAccessible() override
    {
        // The registered cells belong to Qt's accessibility cache and would stay there after the
        // table is gone.
        for (QAccessible::Id id : std::as_const(m_Cells))
            QAccessible::deleteAccessibleInterface(id);
    }

    // The cast holds because GridFactory creates this class for a CEditListCtrl only.
    CEditListCtrl *grid() const { return static_cast<CEditListCtrl *>(widget()); }

    // The hint in the empty area of a grid that takes no input is its description.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description && grid()->GetRowCount() == 0 && !grid()->EmptyAreaText().isEmpty())
            return grid()->EmptyAreaText();
        return QAccessibleWidget::text(t);
    }

    // Does not check its arguments: callers pass a position in range, with row -1 for a header.
    QAccessibleInterface *cell(int row, int col) const
    {
        // The row goes into the upper 32 bits, the column into the lower: row 3, column 2 is
        // 0x0000000300000002. The cast to quint32 keeps the column from reaching into the row's
        // half, and a header's row -1 comes back as -1 when the key is shifted right.
        const qint64 key = (qint64(row) << 32) | quint32(col);
        // A missing key yields ID 0. An ID whose interface has been deleted elsewhere yields null,
        // and a new cell then replaces the entry.
        if (QAccessible::Id id = m_Cells.value(key))
            if (QAccessibleInterface *iface = QAccessible::accessibleInterface(id))
                return iface;
        auto *iface = new GridCell(grid(), row, col);
        // Registering hands the cell over to Qt; only its ID is kept here. Later calls for the
        // same position return the same object.
        m_Cells.insert(key, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // One extra row for the headers: 4 columns and 3 rows make 16 children.
    int childCount() const override { return columnCount() * (rowCount() + 1); }
    QAccessibleInterface *child(int index) const override
    {
        const int cols = columnCount();
        if (index < 0 || cols == 0 || index >= childCount())
            return nullptr;
        // With 4 columns, index 2 is the header of column 2, and index 9 is row 9 / 4 - 1 = 1,
        // column 9 % 4 = 1.
        return index < cols ? cell(-1, index) : cell(index / cols - 1, index % cols);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Turns away null and the cells of other grids.
        if (!child || child->parent() != this)
            return -1;
        if (child->role() == QAccessible::ColumnHeader || child->role() == QAccessible::Cell) {
            // The position is recovered from the cache key, by a search through the cached cells;
            // a cell no longer in the cache gives -1.
            for (auto it = m_Cells.cbegin(); it != m_Cells.cend(); ++it) {
                if (QAccessible::accessibleInterface(it.value()) != child)
                    continue;
                const int row = int(it.key() >> 32);
                const int col = int(quint32(it.key() & 0xffffffff));
                // The inverse of child(): row 1, column 1 of 4 columns is 2 * 4 + 1 = 9, and a
                // header's row -1 leaves just the column.
                return (row + 1) * columnCount() + col;
            }
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        CEditListCtrl *g = grid();
        const QPoint p = g->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = g->indexAt(p);
        if (index.isValid())
            return cell(index.row(), index.column());
        const QPoint ph = g->horizontalHeader()->viewport()->mapFromGlobal(QPoint(x, y));
        if (g->horizontalHeader()->rect().contains(ph)) {
            const int col = g->horizontalHeader()->logicalIndexAt(ph);
            if (col >= 0)
                return cell(-1, col);
        }
        return nullptr;
    }
    // The current cell (the caret's) while the grid has rows.
    QAccessibleInterface *focusChild() const override
    {
        CEditListCtrl *g = grid();
        // In a grid without rows no current row passes this test, so the result is null.
        if (g->GetCurRow() < 0 || g->GetCurRow() >= g->rowCount() || g->GetCurCol() < 0
            || g->GetCurCol() >= g->columnCount())
            return nullptr;
        return cell(g->GetCurRow(), g->GetCurCol());
    }

    // table
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        return cell(row, column);
    }
    // Whole rows are selected, so 2 rows in a grid of 5 columns count as 10 cells, hidden columns
    // included.
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (int row : selectedRows())
            for (int col = 0; col < columnCount(); ++col)
                cells << cell(row, col);
        return cells;
    }
    QString columnDescription(int column) const override { return HeaderText(grid(), column); }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return grid()->columnCount(); }
    int rowCount() const override { return grid()->rowCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        // Collected from top to bottom, so the list is in ascending order.
        for (int row = 0; row < rowCount(); ++row)
            if (grid()->selectionModel()->isRowSelected(row, QModelIndex()))
                rows << row;
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        return grid()->selectionModel()->isRowSelected(row, QModelIndex());
    }
    bool selectRow(int row) override
    {
        if (row < 0 || row >= rowCount())
            return false;
        // Moves the caret, in its present column, instead of only changing the selection, so that
        // the grid's current cell and the selection stay together.
        grid()->GoToCell(row, grid()->GetCurCol(), true);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Rows come and go: cells are addressed by position, so the cached ones are dropped.
    void modelChange(QAccessibleTableModelChangeEvent *) override
    {
        // Deletes the cell objects themselves: pointers handed out earlier are dead after this,
        // and a position has to be asked for again through cell().
        for (QAccessible::Id id : std::as_const(m_Cells))
            QAccessible::deleteAccessibleInterface(id);
        m_Cells.clear();
    }

private:
    // Position key to interface ID. Mutable because the const queries fill it through cell().
    mutable QHash<qint64, QAccessible::Id> m_Cells;
};

// Defined here because it needs the complete GridAccessible.
QList<QAccessibleInterface *> GridCell::columnHeaderCells() const
{
    if (!isValid())
        return {};
    // The downcast relies on the grid's interface having come from GridFactory.
    auto *table = static_cast<GridAccessible *>(QAccessible::queryAccessibleInterface(m_pGrid));
    return {table->cell(-1, m_nCol)};
}

QAccessibleInterface *GridFactory(const QString &, QObject *object)
{
    // The class name is ignored and the object itself is tested; null lets Qt go on to its other
    // factories.
    if (CEditListCtrl *grid = GridOf(object))
        return new GridAccessible(grid);
    return nullptr;
}

} // namespace

void SetGridEventSink(GridEventSink sink)
{
    g_pEventSink = sink;
}

void InstallGridAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(GridFactory);
}

void NameCurrentEditor(CEditListCtrl *pGrid)
{
    if (!pGrid)
        return;
    const int row = pGrid->GetCurRow(), col = pGrid->GetCurCol();
    // The caret can stand outside the cells, for instance in an empty grid; then there is nothing
    // to name.
    if (row < 0 || row >= pGrid->rowCount() || col < 0 || col >= pGrid->columnCount())
        return;
    // The editor that holds the focus speaks for its cell: the column, and the row's place.
    if (QWidget *editor = pGrid->GetEditor(col)) {
        editor->setAccessibleName(HeaderText(pGrid, col));
        // Rows are counted from 1 for the listener: row index 1 of 7 is read as 2 of 7.
        editor->setAccessibleDescription(
            FormatMessage(kMsgZeileVon, {QString::number(row + 1), QString::number(pGrid->rowCount())}));
        // The line edit inside an editable combo box has an accessible object of its own, which
        // would otherwise stay without a name.
        if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->lineEdit()) {
            combo->lineEdit()->setAccessibleName(editor->accessibleName());
            combo->lineEdit()->setAccessibleDescription(editor->accessibleDescription());
        }
    }
}

void AnnounceCurrentCell(CEditListCtrl *pGrid, bool bFocusEvent)
{
    if (!pGrid)
        return;
    const int row = pGrid->GetCurRow(), col = pGrid->GetCurCol();
    if (row < 0 || row >= pGrid->rowCount() || col < 0 || col >= pGrid->columnCount())
        return;
    // Done before the test for a listener, so the editor's name and description are current even
    // when no event is sent. It also has to precede the events, whose receivers read those texts.
    NameCurrentEditor(pGrid);
    // A grid without the focus stays silent: a change of its current cell in the background must
    // not pull a screen reader away.
    if ((!QAccessible::isActive() && !g_pEventSink) || !FocusInside(pGrid))
        return;
    if (!QAccessible::queryAccessibleInterface(pGrid))
        return;
    // The same numbering as in child(), headers first: row 2, column 1 of 4 columns is 3 * 4 + 1 =
    // 13.
    const int child = (row + 1) * pGrid->columnCount() + col;
    // The table manages its cells: the current one is its active descendant.
    QAccessibleEvent active(pGrid, QAccessible::ActiveDescendantChanged);
    active.setChild(child);
    SendEvent(&active);
    if (!bFocusEvent)
        return; // the focus moved during the movement, and the toolkit said so
    // The focus stayed where it was (in the same editor, or on the grid itself): one focus
    // event tells of the new cell.
    QWidget *focus = QApplication::focusWidget();
    // With an editor focused, the event comes from the editor, which carries the name and
    // description set above; otherwise it comes from the grid and names the cell by its child
    // index.
    if (focus && focus != pGrid && pGrid->isAncestorOf(focus)) {
        QAccessibleEvent event(focus, QAccessible::Focus);
        SendEvent(&event);
    } else {
        QAccessibleEvent event(pGrid, QAccessible::Focus);
        event.setChild(child);
        SendEvent(&event);
    }
}
