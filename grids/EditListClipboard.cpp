// CEditListCtrl: the spreadsheet keys: type to edit, the selection of rows, copy and paste.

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
