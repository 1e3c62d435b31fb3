#include "grids/CEditListCtrl.h"
#include "grids/EditListPrivate.h"

#include "document/Messages.h"
#include "grids/GridAccessible.h"
#include "ui/Accessibility.h"

#include "exchange/ClipboardImport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

using namespace EditListPrivate;

int g_nNextEditorID = 100;

// =========================================================================================
// construction and set-up
// =========================================================================================

CEditListCtrl::CEditListCtrl(QWidget *pParent)
    : QTableWidget(pParent)
{
    InstallGridAccessibility();
    KeepSelectionVisibleWhenInactive(this);
    // A list of rows: no editing of its own, one selected row, no row header, no sorting.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setAutoScroll(false);
    setWordWrap(false);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setShowGrid(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->viewport()->installEventFilter(this);

    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            &CEditListCtrl::OnScrollAction);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            &CEditListCtrl::OnScrollAction);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, &CEditListCtrl::OnScrolled);
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this, &CEditListCtrl::OnScrolled);
    connect(qApp, &QApplication::focusChanged, this, &CEditListCtrl::UpdateSelectionColours);
    UpdateSelectionColours();
}

CEditListCtrl::~CEditListCtrl()
{
    // Every editor is destroyed and deleted, then the list.
    ++m_nNoFocusForward;
    horizontalHeader()->viewport()->removeEventFilter(this);
    std::map<quint16, QWidget *> editors;
    editors.swap(mc_Editors);
    for (auto &entry : editors) {
        QWidget *pEditor = entry.second;
        pEditor->removeEventFilter(this);
        if (auto *pCombo = qobject_cast<QComboBox *>(pEditor))
            pCombo->view()->removeEventFilter(this);
        delete pEditor;
    }
}

bool CEditListCtrl::Create()
{
    if (!m_bInitRun) {
        m_bInitRun = true;
        m_bInitResult = InitGrid();
        if (!m_bInitResult)
            ShowCreateError(9516);
    }
    return m_bInitResult;
}

void CEditListCtrl::Attach()
{
    if (!m_bInitRun) {
        m_bInitRun = true;
        m_bInitResult = InitGrid();
    }
}

// =========================================================================================
// the seven virtual operations
// =========================================================================================

void CEditListCtrl::AutoSizeColumns()
{
    for (int c = 0; c < GetColumnCount(); ++c)
        AutoSizeColumn(c);
}

void CEditListCtrl::ResetRows()
{
    for (auto &entry : mc_Editors)
        ClearEditor(entry.second);
    m_nCurRow = 0;
    m_nCurCol = 0;
    setRowCount(0);
}

bool CEditListCtrl::InitGrid()
{
    // Grid lines and full-row selection; the other settings stay as they are.
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->show();
    return true;
}

QString CEditListCtrl::CellTextFromEditor(int, int, QString &strText, int)
{
    return strText;
}

void CEditListCtrl::OnRowAdded(int)
{
}

void CEditListCtrl::OnRowRemoving(int)
{
}

bool CEditListCtrl::IsRowEmpty(int nRow) const
{
    return AreCellsEmpty(nRow, 0);
}

bool CEditListCtrl::AreCellsEmpty(int nRow, int nFirstColumn) const
{
    if (nRow < 0 || nRow >= GetRowCount())
        return true;
    for (int c = nFirstColumn; c < GetColumnCount(); ++c)
        if (!GetItemText(nRow, c).isEmpty())
            return false;
    return true;
}

bool CEditListCtrl::OnHeaderBeginTrack(int)
{
    return false;
}

// =========================================================================================
// rows, columns, cells
// =========================================================================================

int CEditListCtrl::GetColumnCount() const
{
    return columnCount();
}

int CEditListCtrl::GetRowCount() const
{
    return rowCount();
}

int CEditListCtrl::GetSelectedRow() const
{
    int nFirst = -1;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected)
        if (nFirst < 0 || index.row() < nFirst)
            nFirst = index.row();
    return nFirst;
}

void CEditListCtrl::SelectRow(int nRow)
{
    if (nRow < 0 || nRow >= GetRowCount() || GetColumnCount() == 0)
        return;
    const QModelIndex first = model()->index(nRow, 0);
    const QModelIndex last = model()->index(nRow, GetColumnCount() - 1);
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
}

int CEditListCtrl::InsertColumn(int nCol, const QString &strHeader, int nWidth)
{
    nCol = std::clamp(nCol, 0, GetColumnCount());
    insertColumn(nCol);
    auto *pHeader = new QTableWidgetItem(strHeader);
    pHeader->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHorizontalHeaderItem(nCol, pHeader);
    if (nWidth >= 0)
        setColumnWidth(nCol, nWidth);
    return nCol;
}

void CEditListCtrl::SetColumnWidth(int nCol, int nWidth)
{
    setColumnWidth(nCol, std::max(0, nWidth));
}

int CEditListCtrl::GetColumnWidth(int nCol) const
{
    return columnWidth(nCol);
}

void CEditListCtrl::AutoSizeColumn(int nCol)
{
    if (nCol < 0 || nCol >= GetColumnCount())
        return;
    // The widest text of the column plus the margins the item painter keeps, or the header.
    const QFontMetrics metrics(font());
    int nWidest = 0;
    for (int r = 0; r < GetRowCount(); ++r) {
        if (const QTableWidgetItem *pItem = item(r, nCol))
            nWidest = std::max(nWidest, metrics.horizontalAdvance(pItem->text()));
    }
    const int nMargin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const int nContent = nWidest + nMargin + 4 + (showGrid() ? 1 : 0);
    setColumnWidth(nCol, std::max(nContent, horizontalHeader()->sectionSizeHint(nCol)));
}

int CEditListCtrl::InsertItem(int nRow, const QString &strText)
{
    nRow = std::clamp(nRow, 0, GetRowCount());
    insertRow(nRow);
    if (GetColumnCount() > 0)
        SetItemText(nRow, 0, strText);
    return nRow;
}

bool CEditListCtrl::DeleteItem(int nRow)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return false;
    removeRow(nRow);
    return true;
}

QString CEditListCtrl::GetItemText(int nRow, int nCol) const
{
    const QTableWidgetItem *pItem = item(nRow, nCol);
    return pItem ? pItem->text() : QString();
}

void CEditListCtrl::SetItemText(int nRow, int nCol, const QString &strText)
{
    if (nRow < 0 || nRow >= GetRowCount() || nCol < 0 || nCol >= GetColumnCount())
        return;
    if (QTableWidgetItem *pItem = item(nRow, nCol)) {
        pItem->setText(strText);
        return;
    }
    auto *pItem = new QTableWidgetItem(strText);
    pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    pItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setItem(nRow, nCol, pItem);
}

quint32 CEditListCtrl::GetItemData(int nRow) const
{
    const QTableWidgetItem *pItem = item(nRow, 0);
    return pItem ? pItem->data(Qt::UserRole).toUInt() : 0;
}

void CEditListCtrl::SetItemData(int nRow, quint32 nData)
{
    if (nRow < 0 || nRow >= GetRowCount() || GetColumnCount() == 0)
        return;
    if (!item(nRow, 0))
        SetItemText(nRow, 0, QString());
    item(nRow, 0)->setData(Qt::UserRole, nData);
}

// The grid appends an empty row at the end by itself.
void CEditListCtrl::AppendRowByGrid()
{
    const int nRow = InsertItem(GetRowCount());
    OnRowAdded(nRow);
}

// The grid deletes a row by itself (the hook first).
void CEditListCtrl::RemoveRowByGrid(int nRow)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return;
    OnRowRemoving(nRow);
    DeleteItem(nRow);
}

void CEditListCtrl::ClampCurrentRow()
{
    m_nCurRow = std::max(0, std::min(m_nCurRow, GetRowCount() - 1));
}

// =========================================================================================
// focus, mouse, scrolling, header
// =========================================================================================

void CEditListCtrl::focusInEvent(QFocusEvent *pEvent)
{
    QTableWidget::focusInEvent(pEvent);
    if (m_nNoFocusForward > 0)
        return;
    QWidget *pEditor = GetEditor(m_nCurCol);
    if (pEditor && !pEditor->isHidden())
        pEditor->setFocus(Qt::OtherFocusReason);
}

void CEditListCtrl::mousePressEvent(QMouseEvent *pEvent)
{
    // The list's own selection does not follow the mouse; a click is handled on release.
    pEvent->accept();
}

void CEditListCtrl::mouseReleaseEvent(QMouseEvent *pEvent)
{
    pEvent->accept();
    if (pEvent->button() != Qt::LeftButton)
        return;
    if (m_bSkipNextRelease) {
        m_bSkipNextRelease = false;
        return;
    }
    OnClick(pEvent->position().toPoint(), pEvent->modifiers());
}

void CEditListCtrl::mouseDoubleClickEvent(QMouseEvent *pEvent)
{
    // The first click of the pair was a click; the second is none.
    pEvent->accept();
    if (pEvent->button() == Qt::LeftButton)
        m_bSkipNextRelease = true;
}

void CEditListCtrl::mouseMoveEvent(QMouseEvent *pEvent)
{
    if (pEvent->buttons() != Qt::NoButton) {
        pEvent->accept(); // no drag selection
        return;
    }
    QTableWidget::mouseMoveEvent(pEvent);
}

void CEditListCtrl::OnClick(const QPoint &ptViewport, Qt::KeyboardModifiers modifiers)
{
    const CaretMove move(this);
    // Shift+click selects the rows from the current one to the clicked one.
    if ((modifiers & Qt::ShiftModifier) && rowAt(ptViewport.y()) >= 0) {
        ExtendSelectionTo(rowAt(ptViewport.y()));
        return;
    }
    CommitEditor(false);
    const int nRow = rowAt(ptViewport.y());
    if (nRow < 0) {
        // Below the last row: a row is appended unless the last one is already empty.
        LastCellOfGrid();
        NextCell();
        return;
    }
    const int nCol = columnAt(ptViewport.x());
    // An empty last row is dropped when the user clicks elsewhere.
    if (m_nCurRow > 0 && m_nCurRow == GetRowCount() - 1)
        RowUp();
    GoToCell(nRow, nCol, true);
}

void CEditListCtrl::OnScrollAction(int nAction)
{
    if (nAction == QAbstractSlider::SliderNoAction)
        return;
    // Before the list scrolls: commit and lay the editor over its cell again. The editor
    // is a child of the scrolled area, so it moves with the cell.
    CommitEditor(false);
    GoToCell(m_nCurRow, m_nCurCol, false);
}

// After the list scrolled: an editor that waited for its row to come into view is laid over
// the cell again at once, as long as the grid keeps the focus.
void CEditListCtrl::OnScrolled()
{
    if (!m_bEditorOutOfView || !hasFocus())
        return;
    GoToCell(m_nCurRow, m_nCurCol, false);
}
