#include "mainform/CUeberwachungDlg.h"

#include "document/Messages.h"
#include "document/xml/Xml.h"
#include "mainform/BitmapButton.h"
#include "mainform/CInfoDlg.h"
#include "mainform/Icons.h"
#include "mainform/MainFormLayout.h"
#include "mainform/ResourceIds.h"
#include "mainform/ToolTipCtrl.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>

using namespace ids;

namespace {

// Bitmap buttons and their fixed tooltips (string numbers).
struct BitmapButtonTip
{
    int nId;
    int nString;
};
const BitmapButtonTip kBitmapButtons[] = {
    {IDC_PROBENAHME_DELETE, 2002}, {IDC_PROBENAHME_UP, 2000}, {IDC_PROBENAHME_DOWN, 2001},
    {IDC_MESSWERT_FIND, 2003},     {IDC_MESSWERT_ADD, 2004},  {IDC_MESSWERT_DELETE, 2002},
    {IDC_MESSWERT_UP, 2000},       {IDC_MESSWERT_DOWN, 2001},
};

const int kMaxTipWidth = 300;

} // namespace

CUeberwachungDlg::CUeberwachungDlg(QWidget *parent) : CTemplateDialog(IDD, parent)
{
    connectCommandButtons();
}

CUeberwachungDlg::~CUeberwachungDlg()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QAbstractItemView *CUeberwachungDlg::SamplingsGrid() const
{
    return itemView(IDC_PROBENAHME_LIST);
}

QAbstractItemView *CUeberwachungDlg::ValuesGrid() const
{
    return itemView(IDC_MESSWERT_LIST);
}

void CUeberwachungDlg::connectCommandButtons()
{
    for (int id : controlIds()) {
        if (auto *b = button(id))
            connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
}

// --- initialisation ------------------------------------------------------------------------

void CUeberwachungDlg::showEvent(QShowEvent *event)
{
    if (!m_bInitDialogDone) {
        m_bInitDialogDone = true;
        OnInitDialog();
    }
    CTemplateDialog::showEvent(event);
}

void CUeberwachungDlg::OnInitDialog()
{
    // Icon and bitmap buttons (the about entry of the system menu has no counterpart on this
    // platform; the "?" button opens the about box).
    setWindowIcon(ProgramIcon());
    SetupBitmapButtons();

    FillHeaderLists();

    if (!m_sStartFile.isEmpty())
        OpenFile(m_sStartFile);
    else
        OnNew();

    m_bInitialised = true;

    SetupToolTips();
    m_rcFirstWindow = frameGeometry();
    setMinimumSize(size());
}

void CUeberwachungDlg::SetupBitmapButtons()
{
    for (const BitmapButtonTip &b : kBitmapButtons)
        if (CBitmapButton *button = bitmapButton(b.nId))
            button->AutoLoad();
}

void CUeberwachungDlg::SetupToolTips()
{
    if (!m_pToolTip)
        m_pToolTip = new CToolTipCtrl(this);
    m_pToolTip->Activate(true);
    m_pToolTip->SetMaxTipWidth(kMaxTipWidth);
    for (const BitmapButtonTip &b : kBitmapButtons) {
        if (QWidget *w = control(b.nId)) {
            const QString text = LoadString(b.nString);
            m_pToolTip->AddTool(w, text);
            w->setToolTip(text);
        }
    }
    // Every event of the form's widgets passes the tooltip handling first.
    qApp->installEventFilter(this);
}

// --- layout --------------------------------------------------------------------------------

void CUeberwachungDlg::resizeEvent(QResizeEvent *event)
{
    CTemplateDialog::resizeEvent(event);
    // Not during the initialisation, and not for the first size the window is shown with: a
    // form of the initial size keeps the template's layout until its first size change.
    if (m_rcFirstWindow.isNull() || !event->oldSize().isValid() || event->oldSize() == event->size())
        return;
    RecalcLayout();
}

void CUeberwachungDlg::RecalcLayout()
{
    const WinRect window = WinRect::fromQRect(frameGeometry());
    ControlRects before;
    for (int id : MainFormLayoutIds()) {
        if (QWidget *w = control(id))
            before.insert(id, WinRect::fromQRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())));
    }
    const ControlRects after = LayoutMainForm(window, before);
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        if (it.value() == before.value(it.key()))
            continue;
        QWidget *w = control(it.key());
        const QRect screen = it.value().toQRect();
        w->setGeometry(QRect(mapFromGlobal(screen.topLeft()), screen.size()));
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
            if (index.isValid() && index.column() != 0 && view->visualRect(index).contains(p))
                text = index.data(Qt::DisplayRole).toString();
        }
    } else {
        return; // any other child keeps its tip
    }
    if (!m_pToolTip->HasTool(tool) || m_pToolTip->GetText(tool) != text) {
        m_pToolTip->Pop();
        m_pToolTip->DelTool(tool);
        m_pToolTip->AddTool(tool, text);
    }
}

bool CUeberwachungDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_pToolTip || !watched->isWidgetType())
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::ToolTip && type != QEvent::MouseMove && type != QEvent::Enter && type != QEvent::HoverMove)
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (w == this || w->window() != this)
        return false;

    if (type == QEvent::ToolTip) {
        const QPoint globalPos = static_cast<QHelpEvent *>(event)->globalPos();
        OnSetCursor(w, globalPos);
        QRect area;
        QWidget *tool = toolWindow(w);
        if (isGrid(tool)) {
            // The tip stays while the mouse stays in the cell.
            auto *view = static_cast<QAbstractItemView *>(tool);
            const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(globalPos));
            if (index.isValid())
                area = view->visualRect(index);
            if (w != view->viewport())
                area = QRect(w->mapFrom(view->viewport(), area.topLeft()), area.size());
        }
        return m_pToolTip->ShowTipFor(w, globalPos, area);
    }
    if (type == QEvent::MouseMove)
        OnSetCursor(w, static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    else
        OnSetCursor(w, QCursor::pos());
    return false;
}

// --- commands ------------------------------------------------------------------------------

void CUeberwachungDlg::OnCommand(int nID)
{
    if (m_bInitialised) {
        try {
            PreprocessCommand(nID);
        } catch (const xml::Error &e) {
            Messages().showError(e.description());
        }
    }
    try {
        DispatchCommand(nID);
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
    }
}

void CUeberwachungDlg::DispatchCommand(int nID)
{
    switch (nID) {
    case IDC_INFO: OnAbout(); break;
    case IDC_HILFE: OnHelp(); break;
    case IDC_NEU: OnNew(); break;
    case IDC_OEFFNEN: OnOpen(); break;
    case IDC_SPEICHERN: OnSave(); break;
    case IDC_SPEICHERN_UNTER: OnSaveAs(); break;
    case IDC_IMPORTIEREN: OnImport(); break;
    case IDC_EXPORTIEREN: OnExport(); break;
    case IDC_ANSICHT_DRUCKEN: OnViewPrint(); break;
    case IDC_PRUEFEN: OnCheck(); break;
    case IDC_BEURTEILUNG: OnAssessment(); break;
    case IDC_PROBENAHME_KOPIEREN: OnCopySampling(); break;
    case IDC_PROBENAHME_DELETE: OnSamplingDelete(); break;
    case IDC_PROBENAHME_UP: OnSamplingUp(); break;
    case IDC_PROBENAHME_DOWN: OnSamplingDown(); break;
    case IDC_MESSWERT_FIND: OnValueFind(); break;
    case IDC_MESSWERT_ADD: OnValueClipboardImport(); break;
    case IDC_MESSWERT_DELETE: OnValueDelete(); break;
    case IDC_MESSWERT_UP: OnValueUp(); break;
    case IDC_MESSWERT_DOWN: OnValueDown(); break;
    default:
        if (nID >= IDM_ABOUTBOX && nID <= IDM_ABOUTBOX + 15)
            OnAbout();
        break;
    }
}

void CUeberwachungDlg::OnAbout()
{
    CInfoDlg dlg(this);
    dlg.exec();
}
