// CEditListCtrl: the navigation commands, moving rows and the keyboard table.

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
