// The form's side of the layout and the live tooltips: on a size change the controls are
// arranged by LayoutMainForm (MainFormLayout.h); under the mouse the tooltip offers the text of
// the field or grid cell.

#include "mainform/CUeberwachungDlg.h"

#include "grids/FaultMarks.h"
#include "mainform/MainFormLayout.h"
#include "ui/FieldMark.h"
#include "ui/ResourceIds.h"
#include "ui/ToolTipCtrl.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>

using namespace ids;

// --- layout --------------------------------------------------------------------------------

void CUeberwachungDlg::resizeEvent(QResizeEvent *event)
{
    CTemplateDialog::resizeEvent(event);
    Q_UNUSED(event);
    // Not during the initialisation, and not for the first size the window is shown with: a
    // form of the initial size keeps the template's layout until its first size change. The
    // sizes the event carries may lag behind when the window system moves and resizes in one
    // step; the form's own size counts.
    if (m_rcFirstWindow.isNull() || size() == m_szLaidOut)
        return;
    m_szLaidOut = size();
    RecalcLayout();
}

void CUeberwachungDlg::RecalcLayout()
{
    // Everything in the form's client coordinates, from the new geometry only: while the
    // window system moves and resizes the window in one step, the resize arrives before the
    // move, and screen positions would mix the old place of the frame with the new one.
    // The status line keeps the bottom strip: the controls are laid out above it.
    const QRect frame = frameGeometry();
    const int statusHeight = m_pStatusLine ? m_pStatusLine->height() : 0;
    const WinRect window = WinRect::fromQRect(
        QRect(frame.topLeft() - geometry().topLeft(), frame.size() - QSize(0, statusHeight)));
    if (m_pStatusLine)
        m_pStatusLine->setGeometry(StatusLineRect());
    ControlRects before;
    for (int id : MainFormLayoutIds()) {
        if (QWidget *w = control(id))
            before.insert(id, WinRect::fromQRect(QRect(w->mapTo(this, QPoint(0, 0)), w->size())));
    }
    const ControlRects after = LayoutMainForm(window, before);
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        if (it.value() == before.value(it.key()))
            continue;
        QWidget *w = control(it.key());
        const QRect client = it.value().toQRect();
        QWidget *parent = w->parentWidget();
        const QPoint topLeft = parent && parent != this ? parent->mapFrom(this, client.topLeft()) : client.topLeft();
        w->setGeometry(QRect(topLeft, client.size()));
        w->update();
    }
}

// --- tooltips ------------------------------------------------------------------------------

QWidget *CUeberwachungDlg::toolWindow(QWidget *w) const
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w ? w->parentWidget() : nullptr);
        area && area->viewport() == w)
        return area;
    return w;
}

bool CUeberwachungDlg::isGrid(const QWidget *w) const
{
    return w && (w == control(IDC_PROBENAHME_LIST) || w == control(IDC_MESSWERT_LIST));
}

void CUeberwachungDlg::OnSetCursor(QWidget *pChild, const QPoint &globalPos)
{
    if (!m_pToolTip || !pChild)
        return;
    QWidget *tool = toolWindow(pChild);
    QString text;
    if (auto *e = qobject_cast<QLineEdit *>(tool)) {
        text = e->text();
    } else if (auto *c = qobject_cast<QComboBox *>(tool)) {
        text = c->currentText();
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(tool)) {
        text = e->toPlainText();
    } else if (isGrid(tool)) {
        auto *view = qobject_cast<QAbstractItemView *>(tool);
        if (view) {
            const QPoint p = view->viewport()->mapFromGlobal(globalPos);
            const QModelIndex index = view->indexAt(p);
            if (index.isValid() && index.column() != 0 && view->visualRect(index).contains(p)) {
                text = index.data(Qt::DisplayRole).toString();
                // A fault, or the meaning of a sub-key, says more than the text itself.
                if (const CGridMarks *marks = CGridMarks::Of(view)) {
                    const QString tip = marks->ToolTipAt(index.row(), index.column());
                    if (!tip.isEmpty())
                        text = tip;
                }
            }
        }
    } else {
        return; // any other child keeps its tip
    }
    if (const CFieldMark *mark = CFieldMark::Of(tool))
        text = mark->Message();
    if (!m_pToolTip->HasTool(tool) || m_pToolTip->GetText(tool) != text) {
        m_pToolTip->Pop();
        m_pToolTip->DelTool(tool);
        m_pToolTip->AddTool(tool, text);
    }
}
