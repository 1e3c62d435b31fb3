#include "grids/CEditListCtrl.h"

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

int g_nNextEditorID = 100;

namespace {

const char *const kEditorIdProperty = "tivorEditorID";
const char *const kComboStyleProperty = "tivorComboStyle";
const char *const kDroppedWidthProperty = "tivorDroppedWidth";
const char *const kTextLimitProperty = "tivorCellTextLimit";

// The text limit of an editor limits what the user types; a cell's text that is longer (read
// from a file) is loaded whole, so that committing the cell does not cut it.
void FitLimitTo(QLineEdit *pEdit, const QString &strText)
{
    const int nLimit = pEdit->property(kTextLimitProperty).toInt();
    if (nLimit > 0)
        pEdit->setMaxLength(std::max(nLimit, int(strText.size())));
}

// Width in pixels of the frame that marks the caret's cell while the grid has the focus.
constexpr int kFocusMarkWidth = 2;

bool FocusInsideGrid(const QWidget *pGrid)
{
    const QWidget *pFocus = QApplication::focusWidget();
    return pFocus && (pFocus == pGrid || pGrid->isAncestorOf(pFocus));
}

// Height in pixels of a combo box's drop-down list.
constexpr int kDropDownHeight = 300;

void ShowCreateError(const char *pszText)
{
    Messages().show(QString::fromLatin1(pszText), MsgButtons::Ok, MsgIcon::Warning);
}

} // namespace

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
            ShowCreateError("Fehler: mc_Edit.Create");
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
// editors
// =========================================================================================

void CEditListCtrl::RegisterEditor(int nCol, QWidget *pEditor)
{
    pEditor->hide();
    pEditor->setGeometry(0, 0, 1, 1);
    pEditor->setProperty(kEditorIdProperty, g_nNextEditorID++);
    pEditor->installEventFilter(this);
    mc_Editors[static_cast<quint16>(nCol)] = pEditor;
    // The open editor stands for the grid in the tab order: it follows the grid, not the
    // controls made before it.
    QWidget::setTabOrder(this, pEditor);
}

QLineEdit *CEditListCtrl::CreateEditCtrl(int nCol, unsigned /*dwStyle*/, int nMaxChars)
{
    if (QLineEdit *pExisting = GetEditCtrl(nCol))
        return pExisting;
    // The column key is 16 bits wide; a column that already has a combo box keeps it.
    if (nCol < 0 || nCol > 0xFFFF || GetEditor(nCol)) {
        ShowCreateError("Fehler: CEdit::Create()");
        return nullptr;
    }
    auto *pEdit = new QLineEdit(viewport()); // the list's font is inherited
    pEdit->setFrame(true);                   // sunken edge
    if (nMaxChars > 0) {
        pEdit->setMaxLength(nMaxChars);
        pEdit->setProperty(kTextLimitProperty, nMaxChars);
    }
    RegisterEditor(nCol, pEdit);
    return pEdit;
}

QComboBox *CEditListCtrl::CreateComboCtrl(int nCol, unsigned dwStyle, int nMaxChars)
{
    if (QComboBox *pExisting = GetComboCtrl(nCol))
        return pExisting;
    const unsigned nKind = dwStyle & 0x3;
    if (nCol < 0 || nCol > 0xFFFF || GetEditor(nCol)
        || (nKind != CBS_DROPDOWN && nKind != CBS_DROPDOWNLIST)) {
        ShowCreateError("Fehler: ComboBox.Create");
        return nullptr;
    }
    auto *pCombo = new QComboBox(viewport());
    pCombo->setProperty(kComboStyleProperty, nKind);
    if (nKind == CBS_DROPDOWN) {
        pCombo->setEditable(true);
        pCombo->setInsertPolicy(QComboBox::NoInsert);
        pCombo->setCompleter(nullptr); // no completion while typing
        if (nMaxChars > 0) {
            pCombo->lineEdit()->setMaxLength(nMaxChars);
            pCombo->lineEdit()->setProperty(kTextLimitProperty, nMaxChars);
        }
        // Typing in the edit field clears the chosen entry, as the text no longer need be
        // that entry's; the commit then looks for an entry that begins with the text.
        QLineEdit *pLine = pCombo->lineEdit();
        connect(pLine, &QLineEdit::textEdited, pCombo, [pCombo, pLine]() {
            if (pCombo->currentIndex() < 0 || IsDroppedDown(pCombo))
                return;
            const QString strText = pLine->text();
            const int nCursor = pLine->cursorPosition();
            const QSignalBlocker blocker(pCombo);
            pCombo->setCurrentIndex(-1);
            pLine->setText(strText);
            pLine->setCursorPosition(nCursor);
        });
    }
    // The drop-down list is 300 pixels tall and has scroll bars when it needs them.
    const int nItemHeight = std::max(1, pCombo->fontMetrics().height() + 4);
    pCombo->setMaxVisibleItems(std::max(1, kDropDownHeight / nItemHeight));
    pCombo->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pCombo->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pCombo->view()->installEventFilter(this);
    SetDroppedWidth(pCombo, 1);
    RegisterEditor(nCol, pCombo);
    return pCombo;
}

QWidget *CEditListCtrl::GetEditor(int nCol) const
{
    if (nCol < 0 || nCol > 0xFFFF)
        return nullptr;
    const auto it = mc_Editors.find(static_cast<quint16>(nCol));
    return it == mc_Editors.end() ? nullptr : it->second;
}

QLineEdit *CEditListCtrl::GetEditCtrl(int nCol) const
{
    return qobject_cast<QLineEdit *>(GetEditor(nCol));
}

QComboBox *CEditListCtrl::GetComboCtrl(int nCol) const
{
    return qobject_cast<QComboBox *>(GetEditor(nCol));
}

int CEditListCtrl::GetEditorID(const QWidget *pEditor)
{
    return pEditor ? pEditor->property(kEditorIdProperty).toInt() : 0;
}

unsigned CEditListCtrl::GetComboStyle(const QComboBox *pCombo)
{
    return pCombo ? pCombo->property(kComboStyleProperty).toUInt() : 0;
}

void CEditListCtrl::SetDroppedWidth(QComboBox *pCombo, int nWidth)
{
    if (!pCombo)
        return;
    pCombo->setProperty(kDroppedWidthProperty, nWidth);
    pCombo->view()->setMinimumWidth(std::max(0, nWidth));
}

int CEditListCtrl::GetDroppedWidth(const QComboBox *pCombo)
{
    return pCombo ? pCombo->property(kDroppedWidthProperty).toInt() : 0;
}

bool CEditListCtrl::IsDroppedDown(const QComboBox *pCombo)
{
    return pCombo && pCombo->view() && pCombo->view()->isVisible();
}

// Hides an editor, empties its text and clears a combo box's selection.
void CEditListCtrl::ClearEditor(QWidget *pEditor)
{
    m_bEditorOutOfView = false;
    if (!pEditor)
        return;
    ParkFocus(pEditor);
    if (auto *pCombo = qobject_cast<QComboBox *>(pEditor)) {
        pCombo->hidePopup();
        pEditor->hide();
        pCombo->setCurrentIndex(-1);
        if (pCombo->isEditable())
            pCombo->clearEditText();
    } else {
        pEditor->hide();
        if (auto *pEdit = qobject_cast<QLineEdit *>(pEditor))
            pEdit->clear();
    }
}

// Before an editor that holds the focus is hidden, the grid takes the focus, so that the
// keys keep coming to the grid instead of going to the next control of the window.
void CEditListCtrl::ParkFocus(QWidget *pEditor)
{
    QWidget *pFocus = window()->focusWidget();
    if (!pFocus || (pFocus != pEditor && !pEditor->isAncestorOf(pFocus)))
        return;
    if (m_nCaretMoves > 0) {
        // The caret moves on: the editor lets go of the focus without a stop on the grid,
        // and the movement gives it to the editor (or the grid) where it ends.
        m_bFocusLetGo = true;
        pFocus->clearFocus();
        return;
    }
    ++m_nNoFocusForward;
    setFocus(Qt::OtherFocusReason);
    --m_nNoFocusForward;
}

bool CEditListCtrl::HasReachableEditor() const
{
    for (const auto &entry : mc_Editors)
        if (entry.first < GetColumnCount())
            return true;
    return false;
}

bool CEditListCtrl::IsKeyTarget(const QObject *pObject) const
{
    for (const auto &entry : mc_Editors) {
        if (pObject == entry.second)
            return true;
        if (auto *pCombo = qobject_cast<QComboBox *>(entry.second))
            if (pObject == pCombo->view())
                return true;
    }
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
// the caret
// =========================================================================================

// The cell's rectangle in viewport coordinates.
QRect CEditListCtrl::CellRect(int nRow, int nCol) const
{
    return QRect(columnViewportPosition(nCol), rowViewportPosition(nRow), columnWidth(nCol),
                 rowHeight(nRow));
}

void CEditListCtrl::EnsureCellVisible(int nRow, int nCol)
{
    // The row fully into view; the horizontal position is the grid's own business below.
    QScrollBar *pHorz = horizontalScrollBar();
    const int nHorz = pHorz->value();
    scrollTo(model()->index(nRow, nCol), QAbstractItemView::EnsureVisible);
    pHorz->setValue(nHorz);

    const QRect rcCell = CellRect(nRow, nCol);
    const int nClientRight = viewport()->width();
    const int nCellLeft = rcCell.x();
    const int nCellRight = rcCell.x() + rcCell.width();
    int nScroll = 0;
    if (nCellRight > nClientRight)
        nScroll += nCellRight - nClientRight;
    if (nCellLeft < 0) // measured before the first scroll
        nScroll += nCellLeft;
    if (nScroll != 0)
        pHorz->setValue(pHorz->value() + nScroll);
}

bool CEditListCtrl::GoToCell(int nRow, int nCol, bool bEnsureVisible)
{
    if (nRow < 0 || nRow >= GetRowCount() || nCol < 0 || nCol >= GetColumnCount())
        return false;
    const CaretMove move(this);
    m_bCaretMoved = true;
    executeDelayedItemsLayout(); // positions and scroll ranges must know the rows just added

    ClearEditor(GetEditor(m_nCurCol));
    m_nCurRow = nRow;
    m_nCurCol = nCol;

    if (bEnsureVisible)
        EnsureCellVisible(nRow, nCol);

    // Going to a cell ends an extended selection of several rows.
    m_nSelectionEnd = -1;
    if (!selectionModel()->isRowSelected(nRow, QModelIndex()) || GetSelectedRows().size() > 1)
        SelectRow(nRow);

    QWidget *pEditor = GetEditor(nCol);
    if (!pEditor)
        return false;

    // The editor is 2 pixels taller above and 1 below the cell. A cell whose widened top
    // edge lies less than half the editor's height below the top of the list's client area
    // (where the header starts) is too far up: no editor is shown.
    const QRect rcCell = CellRect(nRow, nCol);
    const int nTop = rcCell.top() - 2;
    const int nHeight = rcCell.height() + 3;
    const int nClientTop = nTop + viewport()->geometry().top() - contentsRect().top();
    if (nClientTop - nHeight / 2 < 0) {
        // Shown again as soon as scrolling brings the row back into view.
        m_bEditorOutOfView = true;
        return true;
    }

    pEditor->setGeometry(rcCell.left(), nTop, std::max(0, rcCell.width()), nHeight);
    pEditor->show();
    pEditor->raise();
    LoadEditor();
    NameCurrentEditor(this); // before the focus event, which speaks of the new cell
    // A command from outside the grid (a row button) keeps the focus where it is. Within a
    // longer movement (Enter: to the end of the row, then to the next row) the editor where
    // the movement ends takes the focus, once.
    if (m_nFocusStaysOutside == 0 || FocusInsideGrid(this) || m_bFocusLetGo) {
        if (m_nCaretMoves > 1)
            m_bFocusPending = true;
        else
            pEditor->setFocus(Qt::OtherFocusReason);
    }
    UpdateSelectionColours(); // an editor opened in a grid without the focus is grey
    return true;
}

CEditListCtrl::CaretMove::CaretMove(CEditListCtrl *pGrid) : m_pGrid(pGrid)
{
    m_pGrid->BeginCaretMove();
}

CEditListCtrl::CaretMove::~CaretMove()
{
    m_pGrid->EndCaretMove();
}

void CEditListCtrl::BeginCaretMove()
{
    if (m_nCaretMoves++ > 0)
        return;
    m_bCaretMoved = false;
    m_bFocusLetGo = false;
    m_bFocusPending = false;
    m_pFocusBeforeMove = QApplication::focusWidget();
}

void CEditListCtrl::EndCaretMove()
{
    if (--m_nCaretMoves > 0)
        return;
    QWidget *pEditor = GetEditor(m_nCurCol);
    if (m_bFocusPending && pEditor && !pEditor->isHidden()) {
        pEditor->setFocus(Qt::OtherFocusReason);
    } else if (m_bFocusLetGo && !QApplication::focusWidget() && isVisible()) {
        // The movement ended where no editor opened: the grid keeps the focus.
        ++m_nNoFocusForward;
        setFocus(Qt::OtherFocusReason);
        --m_nNoFocusForward;
    }
    const bool bFocusMoved = m_bFocusLetGo || QApplication::focusWidget() != m_pFocusBeforeMove;
    m_bFocusLetGo = false;
    m_bFocusPending = false;
    m_pFocusBeforeMove = nullptr;
    if (m_bCaretMoved) {
        m_bCaretMoved = false;
        AnnounceCurrentCell(this, !bFocusMoved);
    }
    viewport()->update(); // the focus mark follows the caret
}

void CEditListCtrl::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QAbstractItemView::currentChanged(current, previous);
}

void CEditListCtrl::HideEditor()
{
    ClearEditor(GetEditor(m_nCurCol));
}

void CEditListCtrl::LoadEditor()
{
    QWidget *pEditor = GetEditor(m_nCurCol);
    if (!pEditor)
        return;
    const QString strText = GetItemText(m_nCurRow, m_nCurCol);
    // All of the text is selected with the caret at its start, so that a text about as wide
    // as the cell shows from its first character.
    auto selectFromStart = [](QLineEdit *pLine) {
        const int nLength = int(pLine->text().size());
        pLine->setSelection(nLength, -nLength);
    };
    if (auto *pEdit = qobject_cast<QLineEdit *>(pEditor)) {
        FitLimitTo(pEdit, strText);
        pEdit->setText(strText);
        selectFromStart(pEdit);
    } else if (auto *pCombo = qobject_cast<QComboBox *>(pEditor)) {
        pCombo->hidePopup();
        // The entry whose text equals the cell's, ignoring case, or none.
        pCombo->setCurrentIndex(pCombo->findText(strText, Qt::MatchFixedString));
        if (pCombo->isEditable()) {
            FitLimitTo(pCombo->lineEdit(), strText);
            pCombo->setEditText(strText);
            selectFromStart(pCombo->lineEdit());
        }
    }
}

void CEditListCtrl::CommitEditor(bool bKeepVisible)
{
    QWidget *pEditor = GetEditor(m_nCurCol);
    if (!pEditor || pEditor->isHidden() || m_nCurRow < 0 || m_nCurRow >= GetRowCount()
        || m_nCurCol >= GetColumnCount())
        return;

    QString strText;
    int nComboIndex = -1;
    auto *pCombo = qobject_cast<QComboBox *>(pEditor);
    if (auto *pEdit = qobject_cast<QLineEdit *>(pEditor)) {
        strText = pEdit->text();
    } else if (pCombo) {
        // While the list is open, the highlighted entry is the chosen one.
        if (IsDroppedDown(pCombo)) {
            const QModelIndex highlighted = pCombo->view()->currentIndex();
            if (highlighted.isValid())
                pCombo->setCurrentIndex(highlighted.row());
            pCombo->hidePopup();
        }
        strText = pCombo->currentText();
        nComboIndex = pCombo->currentIndex();
        if (nComboIndex < 0 && !strText.isEmpty()) {
            // The first entry that begins with the text, ignoring case.
            for (int i = 0; i < pCombo->count(); ++i) {
                if (pCombo->itemText(i).startsWith(strText, Qt::CaseInsensitive)) {
                    pCombo->setCurrentIndex(i);
                    nComboIndex = i;
                    break;
                }
            }
        }
    }

    const QString strCell = CellTextFromEditor(m_nCurRow, m_nCurCol, strText, nComboIndex);
    SetItemText(m_nCurRow, m_nCurCol, strCell);

    if (bKeepVisible) {
        pEditor->show();
    } else {
        m_bEditorOutOfView = false;
        ParkFocus(pEditor);
        pEditor->hide();
        if (pCombo) {
            pCombo->hidePopup();
            pCombo->setCurrentIndex(-1);
        }
    }

    // A column narrower than the committed text (as the hook left it) is widened.
    if (GetColumnWidth(m_nCurCol) < fontMetrics().horizontalAdvance(strText))
        AutoSizeColumn(m_nCurCol);
}

void CEditListCtrl::CommitAndDropEmptyRow(bool bKeepVisible)
{
    const CaretMove move(this);
    CommitEditor(bKeepVisible);
    if (m_nCurRow < 0 || m_nCurRow >= GetRowCount() || !IsRowEmpty(m_nCurRow))
        return;
    // The editor lay over the row that goes; it does not stay behind over nothing.
    ClearEditor(GetEditor(m_nCurCol));
    RemoveRowByGrid(m_nCurRow);
    ClampCurrentRow();
    GoToCell(m_nCurRow, m_nCurCol, true);
}

// =========================================================================================
// navigation
// =========================================================================================

void CEditListCtrl::NextCell()
{
    const CaretMove move(this);
    CommitEditor(false);
    if (!HasReachableEditor() || !m_bTakesInput)
        return;
    int nRow = m_nCurRow;
    int nCol = m_nCurCol;
    for (;;) {
        ++nCol;
        if (nCol >= GetColumnCount()) {
            nCol = 0;
            // No row follows an empty row.
            if (nRow < GetRowCount() && IsRowEmpty(nRow)) {
                GoToCell(nRow, 0, true);
                return;
            }
            ++nRow;
        }
        // Past the last row (or in an empty grid): an empty row is appended at the end.
        if (nRow >= GetRowCount()) {
            nCol = 0;
            nRow = GetRowCount();
            AppendRowByGrid();
        }
        if (GoToCell(nRow, nCol, true))
            return;
    }
}

void CEditListCtrl::PrevCell()
{
    const CaretMove move(this);
    CommitEditor(false);
    if (!HasReachableEditor())
        return;
    int nRow = m_nCurRow;
    int nCol = m_nCurCol;
    do {
        if (nCol > 0) {
            --nCol;
        } else {
            if (nRow <= 0)
                return;
            if (nRow < GetRowCount() && IsRowEmpty(nRow))
                RemoveRowByGrid(nRow);
            nCol = GetColumnCount() - 1;
            --nRow;
        }
    } while (!GoToCell(nRow, nCol, true));
}

void CEditListCtrl::FirstCellOfRow()
{
    const CaretMove move(this);
    CommitEditor(false);
    if (mc_Editors.empty())
        return;
    for (int c = 0; c < GetColumnCount(); ++c)
        if (GoToCell(m_nCurRow, c, true))
            return;
}

void CEditListCtrl::LastCellOfRow()
{
    const CaretMove move(this);
    CommitEditor(false);
    if (mc_Editors.empty())
        return;
    for (int c = GetColumnCount() - 1; c >= 0; --c)
        if (GoToCell(m_nCurRow, c, true))
            return;
}

void CEditListCtrl::FirstCellOfGrid()
{
    const CaretMove move(this);
    CommitEditor(false);
    if (mc_Editors.empty() || !m_bTakesInput)
        return;
    if (m_nCurRow >= 0 && m_nCurRow < GetRowCount() && IsRowEmpty(m_nCurRow))
        RemoveRowByGrid(m_nCurRow);
    if (GetRowCount() == 0)
        AppendRowByGrid();
    for (int c = 0; c < GetColumnCount(); ++c)
        if (GoToCell(0, c, true))
            return;
}

void CEditListCtrl::LastCellOfGrid()
{
    const CaretMove move(this);
    CommitEditor(false);
    if (mc_Editors.empty() || GetRowCount() == 0)
        return;
    const int nLast = GetRowCount() - 1;
    for (int c = GetColumnCount() - 1; c >= 0; --c)
        if (GoToCell(nLast, c, true))
            return;
}

void CEditListCtrl::RowDown()
{
    const CaretMove move(this);
    if (GetRowCount() == 0 || m_nCurRow >= GetRowCount() - 1)
        return;
    CommitEditor(false);
    if (mc_Editors.empty())
        return;
    // An empty row is never removed on the way down.
    GoToCell(m_nCurRow + 1, m_nCurCol, true);
}

void CEditListCtrl::RowUp()
{
    const CaretMove move(this);
    if (m_nCurRow <= 0)
        return;
    CommitEditor(false);
    if (mc_Editors.empty())
        return;
    const int nRow = m_nCurRow;
    if (nRow < GetRowCount() && IsRowEmpty(nRow))
        RemoveRowByGrid(nRow);
    GoToCell(nRow - 1, m_nCurCol, true);
}

void CEditListCtrl::DeleteCurrentRow()
{
    const CaretMove move(this);
    // Only a row the user sees as chosen is deleted; the caret's row alone (row 0 after the
    // grid was filled) is no choice.
    if (!HasChosenRow())
        return;
    HideEditor(); // the pending text is discarded, not committed
    const QList<int> rows = GetSelectedRows();
    if (rows.size() > 1 && rows.contains(m_nCurRow)) {
        // Several rows selected: all of them go, the lowest first, so that the indexes of the
        // others stay valid; the caret takes the place of the first.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            RemoveRowByGrid(*it);
        m_nCurRow = rows.first();
    } else {
        RemoveRowByGrid(m_nCurRow);
    }
    ClampCurrentRow();
    GoToCell(m_nCurRow, m_nCurCol, true);
}

bool CEditListCtrl::HasChosenRow() const
{
    if (m_nCurRow < 0 || m_nCurRow >= GetRowCount())
        return false;
    const QWidget *pEditor = GetEditor(m_nCurCol);
    if (pEditor && !pEditor->isHidden())
        return true;
    return selectionModel()->isRowSelected(m_nCurRow, QModelIndex());
}

void CEditListCtrl::SetTakesInput(bool bTakesInput, const QString &text)
{
    m_bTakesInput = bTakesInput;
    m_sEmptyAreaText = text;
    if (!bTakesInput)
        HideEditor();
    viewport()->update();
}

void CEditListCtrl::paintEvent(QPaintEvent *pEvent)
{
    QTableWidget::paintEvent(pEvent);
    PaintFocusMark();
    if (m_bTakesInput || m_sEmptyAreaText.isEmpty() || GetRowCount() > 0)
        return;
    // Why nothing can be typed here, in the middle of the empty area: a grey that is readable
    // (4.5 : 1, with room for the lighter edges of the letters).
    QPainter painter(viewport());
    const QColor base = palette().color(QPalette::Base);
    QColor text = palette().color(QPalette::Disabled, QPalette::Text);
    text.setAlpha(255);
    const bool bDarken = RelativeLuminance(base) > 0.5;
    for (int i = 0; i < 60 && ContrastRatio(text, base) < 5.0; ++i)
        text = bDarken ? text.darker(110) : text.lighter(110);
    painter.setPen(text);
    painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, m_sEmptyAreaText);
}

QColor CEditListCtrl::FocusMarkColour() const
{
    // The grey that stands out best from both the selected row and the other rows.
    const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
    const QColor base = palette().color(QPalette::Active, QPalette::Base);
    QColor best(Qt::black);
    double bestRatio = 0;
    for (int v = 0; v <= 255; v += 5) {
        const QColor c(v, v, v);
        const double ratio = std::min(ContrastRatio(c, highlight), ContrastRatio(c, base));
        if (ratio > bestRatio) {
            bestRatio = ratio;
            best = c;
        }
    }
    return best;
}

void CEditListCtrl::PaintFocusMark()
{
    // The caret's cell shows the focus while the grid itself has it (no editor is open there).
    if (!hasFocus() || m_nCurRow < 0 || m_nCurRow >= GetRowCount() || m_nCurCol < 0 || m_nCurCol >= GetColumnCount())
        return;
    const QRect rcCell = CellRect(m_nCurRow, m_nCurCol);
    if (!rcCell.intersects(viewport()->rect()))
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(FocusMarkColour(), 0)); // one pixel wide, as often as the mark is wide
    painter.setBrush(Qt::NoBrush);
    // Inside the cell's grid lines (an outline drawn with a one-pixel pen covers its
    // rectangle's right and bottom edge as well).
    for (int i = 0; i < kFocusMarkWidth; ++i)
        painter.drawRect(rcCell.adjusted(i, i, -2 - i, -2 - i));
}

// =========================================================================================
// moving rows
// =========================================================================================

void CEditListCtrl::MoveSelectedRow(bool bUp, const std::function<bool(int, int)> &moveElement)
{
    const int nRow = GetSelectedRow();
    const int nCount = GetRowCount();
    if (bUp) {
        if (nRow <= 0 || nRow >= nCount || (nRow == nCount - 1 && IsRowEmpty(nRow)))
            return;
    } else if (nRow < 0 || nRow >= nCount - 1) {
        return;
    }

    const quint32 nData = GetItemData(nRow);
    // The command comes from a button (or a key) outside the grid: the focus stays there.
    ++m_nFocusStaysOutside;
    struct Restore
    {
        int &n;
        ~Restore() { --n; }
    } restore{m_nFocusStaysOutside};
    CommitAndDropEmptyRow(false);
    // Committing dropped the row (it was empty): there is nothing left to move.
    if (nRow >= GetRowCount() || GetItemData(nRow) != nData)
        return;
    const int nOther = bUp ? nRow - 1 : nRow + 1;
    if (nOther < 0 || nOther >= GetRowCount())
        return;

    // The backing store first; a row whose element is missing moves nowhere.
    const bool bMoved = bUp ? moveElement(nRow, nOther) : moveElement(nOther, nRow);
    if (!bMoved)
        return;

    // The running numbers stay where they are; everything else changes places.
    ExchangeRows(nRow, nOther);
    NotifyDataChanged();
    SelectRow(nOther);
    if (bUp)
        RowUp();
    else
        RowDown();
}

void CEditListCtrl::ExchangeRows(int nRowA, int nRowB)
{
    const int nCount = GetRowCount();
    if (nRowA < 0 || nRowA >= nCount || nRowB < 0 || nRowB >= nCount || nRowA == nRowB)
        return;
    for (int c = 1; c < GetColumnCount(); ++c) {
        const QString strA = GetItemText(nRowA, c);
        const QString strB = GetItemText(nRowB, c);
        SetItemText(nRowA, c, strB);
        SetItemText(nRowB, c, strA);
    }
    const quint32 nDataA = GetItemData(nRowA);
    SetItemData(nRowA, GetItemData(nRowB));
    SetItemData(nRowB, nDataA);
}

// =========================================================================================
// keyboard
// =========================================================================================

bool CEditListCtrl::PreTranslateKey(QKeyEvent *pEvent)
{
    const CaretMove move(this); // Enter runs two movements: one announcement
    const Qt::KeyboardModifiers modifiers = pEvent->modifiers() & ~Qt::KeypadModifier;
    // Keys held with Alt are system keys: they are not examined.
    if (modifiers & Qt::AltModifier)
        return false;
    const bool bCtrl = modifiers & Qt::ControlModifier;
    const bool bShift = modifiers & Qt::ShiftModifier;
    const bool bListReturn = m_bListReturn; // this Return chose an entry of an open list
    m_bListReturn = false;

    switch (pEvent->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (bCtrl) {
            if (IsRowEmpty(m_nCurRow))
                RowUp();
            return false;
        }
        if (bShift || pEvent->key() == Qt::Key_Backtab)
            PrevCell();
        else
            NextCell();
        return true;

    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (bListReturn)
            return true;
        if (QComboBox *pCombo = GetComboCtrl(m_nCurCol); pCombo && IsDroppedDown(pCombo)) {
            // In an open drop-down list Return only chooses the highlighted entry; the caret
            // stays in the cell.
            const QModelIndex highlighted = pCombo->view()->currentIndex();
            if (highlighted.isValid())
                pCombo->setCurrentIndex(highlighted.row());
            pCombo->hidePopup();
            return true;
        }
        if (bCtrl) {
            if (IsRowEmpty(m_nCurRow))
                RowUp();
            return false;
        }
        if (bShift)
            LastCellOfGrid(); // a row follows the last one unless that one is empty
        else
            LastCellOfRow(); // the first editable cell of the next row follows
        NextCell();
        return true;

    case Qt::Key_Escape:
        LoadEditor(); // typing is undone
        return true;

    case Qt::Key_Home:
        if (bCtrl || bShift)
            FirstCellOfGrid();
        else
            FirstCellOfRow();
        return true;

    case Qt::Key_End:
        if (bCtrl || bShift)
            LastCellOfGrid();
        else
            LastCellOfRow();
        return true;

    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool bUp = pEvent->key() == Qt::Key_Up;
        if (bCtrl) {
            bUp ? RowUp() : RowDown();
            return true;
        }
        if (bShift) {
            const int nFrom = m_nSelectionEnd >= 0 ? m_nSelectionEnd : m_nCurRow;
            ExtendSelectionTo(bUp ? nFrom - 1 : nFrom + 1);
            return true;
        }
        if (QComboBox *pCombo = GetComboCtrl(m_nCurCol)) {
            if (IsDroppedDown(pCombo))
                return false; // moves within the open list
            // An editor that a command closed opens again over its cell first.
            if (pCombo->isHidden())
                GoToCell(m_nCurRow, m_nCurCol, true);
            if (!pCombo->isHidden())
                pCombo->showPopup();
            return true;
        }
        bUp ? RowUp() : RowDown();
        return true;
    }

    case Qt::Key_Delete:
        if (bCtrl) {
            DeleteCurrentRow();
            return true;
        }
        return false;

    case Qt::Key_C:
        if (!bCtrl || bShift)
            return false;
        if (QLineEdit *pLine = qobject_cast<QLineEdit *>(GetEditor(m_nCurCol)); pLine
            && !pLine->isHidden() && pLine->hasSelectedText() && pLine->selectedText() != pLine->text()
            && GetSelectedRows().size() <= 1)
            return false; // the editor copies the part of its text the user selected
        if (QComboBox *pCombo = GetComboCtrl(m_nCurCol); pCombo && pCombo->isEditable()
            && !pCombo->isHidden() && pCombo->lineEdit()->hasSelectedText()
            && pCombo->lineEdit()->selectedText() != pCombo->currentText() && GetSelectedRows().size() <= 1)
            return false;
        CopyToClipboard();
        return true;

    case Qt::Key_V:
        if (!bCtrl || bShift)
            return false;
        return PasteFromClipboard();

    default:
        return false;
    }
}

bool CEditListCtrl::event(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        auto *pKey = static_cast<QKeyEvent *>(pEvent);
        // A key that an editor passed on travels on to the window that contains the grid;
        // the list itself acts on no key.
        if (m_nForwardingKey == 0 && PreTranslateKey(pKey)) {
            pKey->accept();
            return true;
        }
        // A printable key while no editor is open starts editing the current cell.
        if (m_nForwardingKey == 0 && TypeToEdit(pKey)) {
            pKey->accept();
            return true;
        }
        pKey->ignore();
        return false;
    }
    return QTableWidget::event(pEvent);
}

bool CEditListCtrl::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    // Return in an open drop-down list reaches the list first as a shortcut check, where the
    // combo box would choose and close; the grid chooses and closes itself and remembers that
    // the Return that follows was used.
    if (pEvent->type() == QEvent::ShortcutOverride && m_nForwardingKey == 0) {
        auto *pKey = static_cast<QKeyEvent *>(pEvent);
        QComboBox *pCombo = GetComboCtrl(m_nCurCol);
        if (pCombo && pWatched == pCombo->view() && IsDroppedDown(pCombo)
            && (pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter)) {
            const QModelIndex highlighted = pCombo->view()->currentIndex();
            if (highlighted.isValid())
                pCombo->setCurrentIndex(highlighted.row());
            pCombo->hidePopup();
            m_bListReturn = true;
            pKey->accept();
            return true;
        }
    }
    if (pEvent->type() == QEvent::KeyPress && m_nForwardingKey == 0 && IsKeyTarget(pWatched)) {
        auto *pKey = static_cast<QKeyEvent *>(pEvent);
        // The editor opens with all of its text selected and the caret at the start (so the
        // text shows from its first character); Right and Left end that selection at its end
        // and at its start, as the caret would stand after the whole text was selected.
        QLineEdit *pLine = qobject_cast<QLineEdit *>(pWatched);
        if (auto *pCombo = qobject_cast<QComboBox *>(pWatched))
            pLine = pCombo->lineEdit();
        if (pLine && (pKey->key() == Qt::Key_Right || pKey->key() == Qt::Key_Left)
            && (pKey->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !pLine->text().isEmpty()
            && pLine->selectedText() == pLine->text() && pLine->cursorPosition() == 0) {
            pLine->setCursorPosition(pKey->key() == Qt::Key_Right ? int(pLine->text().size()) : 0);
            pLine->deselect();
            pKey->accept();
            return true;
        }
        if (PreTranslateKey(pKey)) {
            pKey->accept();
            return true;
        }
        // Passed on: the key goes to the editor (or its open list) and from there, if the
        // editor leaves it, to the window that contains the grid.
        ++m_nForwardingKey;
        QCoreApplication::sendEvent(pWatched, pEvent);
        --m_nForwardingKey;
        pKey->accept();
        return true;
    }

    if (pWatched == horizontalHeader()->viewport()) {
        if (pEvent->type() == QEvent::MouseButtonPress) {
            auto *pMouse = static_cast<QMouseEvent *>(pEvent);
            if (pMouse->button() == Qt::LeftButton
                && OnHeaderMousePress(pMouse->position().toPoint()))
                return true;
        } else if (pEvent->type() == QEvent::MouseButtonRelease) {
            // The end of dragging a column border (or of a click on the header): the editor
            // takes the cell's new width. The header then handles the release as usual.
            CommitEditor(false);
            GoToCell(m_nCurRow, m_nCurCol, true);
        }
    }
    return QTableWidget::eventFilter(pWatched, pEvent);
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

// =========================================================================================
// spreadsheet keys: type to edit, selection of rows, copy and paste
// =========================================================================================

bool CEditListCtrl::TypeToEdit(QKeyEvent *pEvent)
{
    const Qt::KeyboardModifiers modifiers = pEvent->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const QString strText = pEvent->text();
    if (modifiers != Qt::NoModifier || strText.isEmpty() || !strText.at(0).isPrint())
        return false;
    if (GetRowCount() == 0 && m_bTakesInput && HasReachableEditor()) {
        // Typing into an empty grid starts its first row with that key.
        AppendRowByGrid();
        m_nCurRow = 0;
        m_nCurCol = 0;
    }
    if (m_nCurRow < 0 || m_nCurRow >= GetRowCount())
        return false;
    QWidget *pEditor = GetEditor(m_nCurCol);
    if (pEditor && !pEditor->isHidden())
        return false; // the editor is open: the key is the editor's
    int nCol = m_nCurCol;
    if (!pEditor) {
        // The first editable column of the row.
        nCol = -1;
        for (int c = 0; c < GetColumnCount() && nCol < 0; ++c)
            if (GetEditor(c))
                nCol = c;
        if (nCol < 0)
            return false;
    }
    if (!GoToCell(m_nCurRow, nCol, true))
        return false;
    pEditor = GetEditor(nCol);
    if (!pEditor || pEditor->isHidden())
        return false;
    // The editor has all of its text selected: the key replaces it (an edit box) or selects
    // the first entry that begins with it (a drop-down list).
    QKeyEvent key(QEvent::KeyPress, pEvent->key(), pEvent->modifiers(), strText);
    QCoreApplication::sendEvent(pEditor, &key);
    return true;
}

QList<int> CEditListCtrl::GetSelectedRows() const
{
    QList<int> rows;
    const QModelIndexList selected = selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    if (rows.isEmpty()) {
        // Rows whose cells are selected one by one count as selected rows too.
        for (const QModelIndex &index : selectionModel()->selectedIndexes())
            if (!rows.contains(index.row()))
                rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CEditListCtrl::ExtendSelectionTo(int nRow)
{
    if (GetRowCount() == 0 || GetColumnCount() == 0)
        return;
    nRow = std::clamp(nRow, 0, GetRowCount() - 1);
    CommitEditor(false);
    const int nAnchor = std::clamp(m_nCurRow, 0, GetRowCount() - 1);
    m_nSelectionEnd = nRow;
    const QModelIndex first = model()->index(std::min(nAnchor, nRow), 0);
    const QModelIndex last = model()->index(std::max(nAnchor, nRow), GetColumnCount() - 1);
    selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
    scrollTo(model()->index(nRow, 0), QAbstractItemView::EnsureVisible);
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
}

QString CEditListCtrl::RowsAsText(const QList<int> &rows) const
{
    QString strOut;
    for (int nRow : rows) {
        if (nRow < 0 || nRow >= GetRowCount())
            continue;
        QStringList fields;
        for (int c = 1; c < GetColumnCount(); ++c)
            if (!isColumnHidden(c) && GetColumnWidth(c) > 0)
                fields.append(GetItemText(nRow, c));
        strOut += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return strOut;
}

void CEditListCtrl::CopyToClipboard()
{
    const QList<int> rows = GetSelectedRows();
    QWidget *pEditor = GetEditor(m_nCurCol);
    QString strText;
    if (rows.size() <= 1 && pEditor && !pEditor->isHidden()) {
        if (auto *pEdit = qobject_cast<QLineEdit *>(pEditor))
            strText = pEdit->text();
        else if (auto *pCombo = qobject_cast<QComboBox *>(pEditor))
            strText = pCombo->currentText();
    } else if (!rows.isEmpty()) {
        strText = RowsAsText(rows);
    } else {
        return;
    }
    QApplication::clipboard()->setText(strText);
}

bool CEditListCtrl::OnPasteLines(const QString &)
{
    return false;
}

bool CEditListCtrl::PasteFromClipboard()
{
    const QString strClipboard = QApplication::clipboard()->text();
    // Several cells (rows, or fields between tabs) are the derived grid's to place.
    if (ClipboardImport::IsBlock(strClipboard) && OnPasteLines(strClipboard))
        return true;
    if (strClipboard.isEmpty() || m_nCurRow < 0 || m_nCurRow >= GetRowCount())
        return false;
    // One cell: a spreadsheet's quoting is read; tabs and line breaks become blanks.
    const ClipboardImport::Table table = ClipboardImport::SplitText(strClipboard);
    const QString strText = ClipboardImport::SingleLine(
        table.rows.size() == 1 && table.rows.first().size() == 1 ? table.rows.first().first() : strClipboard);
    QWidget *pEditor = GetEditor(m_nCurCol);
    if (!pEditor || pEditor->isHidden()) {
        int nCol = pEditor ? m_nCurCol : -1;
        for (int c = 0; c < GetColumnCount() && nCol < 0; ++c)
            if (GetEditor(c))
                nCol = c;
        if (nCol < 0 || !GoToCell(m_nCurRow, nCol, true))
            return false;
        pEditor = GetEditor(nCol);
        if (!pEditor || pEditor->isHidden())
            return false;
    }
    if (auto *pEdit = qobject_cast<QLineEdit *>(pEditor)) {
        pEdit->insert(strText);
        return true;
    }
    auto *pCombo = qobject_cast<QComboBox *>(pEditor);
    if (!pCombo)
        return false;
    if (pCombo->isEditable()) {
        pCombo->lineEdit()->insert(strText);
        return true;
    }
    // A drop-down list takes the entry the text names, or the first that begins with it.
    const QString strWanted = strText.trimmed();
    int nIndex = pCombo->findText(strWanted, Qt::MatchFixedString);
    for (int i = 0; nIndex < 0 && i < pCombo->count(); ++i)
        if (pCombo->itemText(i).startsWith(strWanted, Qt::CaseInsensitive))
            nIndex = i;
    if (nIndex >= 0)
        pCombo->setCurrentIndex(nIndex);
    return true;
}

void CEditListCtrl::UpdateSelectionColours()
{
    // The active colours are the readable ones the grid got when it was made; the inactive
    // selection is a grey of the same brightness, so that it keeps the same contrast to the
    // text on it and to the rows around it.
    if (!m_ActiveHighlight.isValid()) {
        m_ActiveHighlight = palette().color(QPalette::Active, QPalette::Highlight);
        m_ActiveHighlightedText = palette().color(QPalette::Active, QPalette::HighlightedText);
        const double target = RelativeLuminance(m_ActiveHighlight);
        int lo = 0, hi = 255;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (RelativeLuminance(QColor(mid, mid, mid)) < target)
                lo = mid + 1;
            else
                hi = mid;
        }
        m_InactiveHighlight = QColor(lo, lo, lo);
        // Rounding must not cost contrast to the text.
        const bool darken = RelativeLuminance(m_ActiveHighlightedText) > RelativeLuminance(m_InactiveHighlight);
        const double wanted = ContrastRatio(m_ActiveHighlightedText, m_ActiveHighlight);
        for (int i = 0; i < 8 && ContrastRatio(m_ActiveHighlightedText, m_InactiveHighlight) < wanted; ++i) {
            const int v = std::clamp(m_InactiveHighlight.red() + (darken ? -1 : 1), 0, 255);
            m_InactiveHighlight = QColor(v, v, v);
        }
    }
    QWidget *pFocus = QApplication::focusWidget();
    const bool bActive = pFocus && (pFocus == this || isAncestorOf(pFocus));
    const QColor highlight = bActive ? m_ActiveHighlight : m_InactiveHighlight;
    // An editor left open in a grid without the focus takes the grey of the selected row, so
    // that it does not look like the focus; with the focus it is a field again.
    for (auto &entry : mc_Editors) {
        QWidget *pEditor = entry.second;
        if (!pFocus && m_nCaretMoves > 0)
            break; // the caret moves on within the grid
        QPalette editorPal = pEditor->palette();
        const QColor base = bActive ? palette().color(QPalette::Active, QPalette::Base) : m_InactiveHighlight;
        const QColor text = bActive ? palette().color(QPalette::Active, QPalette::Text) : m_ActiveHighlightedText;
        if (editorPal.color(QPalette::Active, QPalette::Base) == base && editorPal.color(QPalette::Active, QPalette::Text) == text)
            continue;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            editorPal.setColor(group, QPalette::Base, base);
            editorPal.setColor(group, QPalette::Text, text);
            editorPal.setColor(group, QPalette::Button, base);
            editorPal.setColor(group, QPalette::ButtonText, text);
            editorPal.setColor(group, QPalette::WindowText, text);
        }
        pEditor->setPalette(editorPal);
    }
    if (!pFocus && m_nCaretMoves > 0)
        return; // the caret moves on within the grid: the colours stay
    viewport()->update(); // the focus mark comes or goes
    QPalette pal = palette();
    if (pal.color(QPalette::Active, QPalette::Highlight) == highlight
        && pal.color(QPalette::Inactive, QPalette::Highlight) == highlight)
        return;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, highlight);
        pal.setColor(group, QPalette::HighlightedText, m_ActiveHighlightedText);
    }
    setPalette(pal);
}

// The column whose right border the header point x lies on (within the grip margin), as the
// header itself decides where a drag begins; -1 if none.
int CEditListCtrl::HeaderHandleAt(int x) const
{
    const QHeaderView *pHeader = horizontalHeader();
    int nVisual = pHeader->visualIndexAt(x);
    if (nVisual < 0)
        return -1;
    const int nLogical = pHeader->logicalIndex(nVisual);
    const int nPos = pHeader->sectionViewportPosition(nLogical);
    const int nGrip = pHeader->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, pHeader);
    bool bAtLeft = x < nPos + nGrip;
    bool bAtRight = x > nPos + pHeader->sectionSize(nLogical) - nGrip;
    if (isRightToLeft())
        std::swap(bAtLeft, bAtRight);
    if (bAtLeft) {
        while (nVisual > 0) {
            const int nPrev = pHeader->logicalIndex(--nVisual);
            if (!pHeader->isSectionHidden(nPrev))
                return nPrev;
        }
        return -1;
    }
    return bAtRight ? nLogical : -1;
}

bool CEditListCtrl::OnHeaderMousePress(const QPoint &ptHeader)
{
    const int nCol = HeaderHandleAt(ptHeader.x());
    if (nCol < 0 || horizontalHeader()->sectionResizeMode(nCol) != QHeaderView::Interactive)
        return false;
    return OnHeaderBeginTrack(nCol);
}
