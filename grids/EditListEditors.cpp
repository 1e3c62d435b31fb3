// CEditListCtrl: the editors of the columns and the caret that opens, loads and commits them.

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
        ShowCreateError(9517);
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
        ShowCreateError(9518);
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
