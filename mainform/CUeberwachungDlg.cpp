#include "mainform/CUeberwachungDlg.h"
#include "mainform/FaultWatch.h"
#include "dialogs/CFehlerListeDlg.h"
#include "ui/WindowPlace.h"

// The main form's wiring: it builds the grids, connects the buttons and header controls,
// initialises, filters the events of its widgets (keys, dropped files, tooltips), runs every
// command through the command pre-processing to its handler and asks before closing. The
// jobs live beside it: HeaderBinding.cpp, FileCommands.cpp, RowCommands.cpp,
// CheckCommands.cpp, FormLayout.cpp and UnsavedWork.cpp.

#include "ui/ReportModule.h"

#include "dialogs/CBeurteilungDlg.h"
#include "document/Documents.h"
#include "document/Messages.h"
#include "document/xml/Xml.h"
#include "grids/CMesswertList.h"
#include "grids/CProbenahmeList.h"
#include "ui/DocumentUndo.h"
#include "mainform/CInfoDlg.h"
#include "ui/BitmapButton.h"
#include "ui/Icons.h"
#include "ui/MessageBoxService.h"
#include "ui/RecoveryFile.h"
#include "ui/ResourceIds.h"
#include "ui/ToolTipCtrl.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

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

// String-table numbers.
enum {
    IDS_PROGRAMM_BEENDEN = 225,
};

} // namespace


CUeberwachungDlg::CUeberwachungDlg(QWidget *parent) : CTemplateDialog(IDD, parent)
{
    g_nNextElementID = 1;
    // The grids are attached while the data document holds no data set; the first row a grid
    // adds while it sets itself up then creates no element. New or Open follows at once.
    DataDocument().clear();
    if (control(IDC_PROBENAHME_LIST)) {
        auto *samplings = new CProbenahmeList;
        replaceControl(IDC_PROBENAHME_LIST, samplings);
        samplings->Attach();
        connect(samplings, &QTableWidget::itemSelectionChanged, this,
                &CUeberwachungDlg::OnSamplingSelectionChanged);
    }
    if (control(IDC_MESSWERT_LIST)) {
        auto *values = new CMesswertList;
        replaceControl(IDC_MESSWERT_LIST, values);
        values->Attach();
    }
    connectCommandButtons();
    connectHeaderControls();
    connectUnsavedWork();
    SetupEditing();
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

CProbenahmeList *CUeberwachungDlg::ProbenahmeList() const
{
    return qobject_cast<CProbenahmeList *>(control(IDC_PROBENAHME_LIST));
}

CMesswertList *CUeberwachungDlg::MesswertList() const
{
    return qobject_cast<CMesswertList *>(control(IDC_MESSWERT_LIST));
}

void CUeberwachungDlg::connectCommandButtons()
{
    for (int id : controlIds()) {
        if (auto *b = button(id))
            connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        // The form has no default button: Enter moves the focus on instead.
        if (QPushButton *p = pushButton(id))
            p->setAutoDefault(false);
    }
    // The context menu of "Prüfen" offers the list of every fault.
    if (QAbstractButton *check = button(IDC_PRUEFEN)) {
        check->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(check, &QWidget::customContextMenuRequested, this, [this, check](const QPoint &pos) {
            QMenu menu(this);
            const QAction *all = menu.addAction(LoadString(9687));
            if (menu.exec(check->mapToGlobal(pos)) == all)
                OnCommand(ID_ALLE_FEHLER);
        });
    }
}

void CUeberwachungDlg::connectHeaderControls()
{
    if (QComboBox *art = comboBox(IDC_OBJEKTART))
        connect(art, &QComboBox::currentIndexChanged, this, [this] { runGuarded([this] { ApplyObjectKindRule(); }); });
    if (QLineEdit *kennzahl = edit(IDC_KENNZAHL))
        connect(kennzahl, &QLineEdit::textChanged, this, [this] { runGuarded([this] { OnKennzahlChanged(); }); });
}

void CUeberwachungDlg::runGuarded(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
    }
}

// --- initialisation ------------------------------------------------------------------------

void CUeberwachungDlg::OnInitDialog()
{
    // Icon and bitmap buttons (the about entry of the system menu has no counterpart on this
    // platform; the "?" button opens the about box).
    setWindowIcon(ProgramIcon());
    SetupBitmapButtons();

    runGuarded([this] { FillHeaderLists(); });

    runGuarded([this] {
        if (m_bAskForRecovery && OfferRecovery())
            return;
        if (!m_sStartFile.isEmpty())
            OpenFile(m_sStartFile);
        // A start file that was refused (210, 213) leaves no data set: a new one, exactly as
        // after a failed Open.
        if (m_sStartFile.isEmpty() || DataDocument().documentElement().isNull())
            OnNew();
    });

    m_bInitialised = true;

    // Files dropped onto the form open as with Öffnen.
    setAcceptDrops(true);

    SetupToolTips();
    SetupStatusLine();
    m_pFaultWatch = new CFaultWatch(this);
    m_pFaultWatch->Schedule();
    m_rcFirstWindow = frameGeometry();
    m_szLaidOut = size();
    setMinimumSize(size());
    if (m_bRememberPlace)
        WindowPlace::Restore(this, QStringLiteral("Hauptformular"));
    else
        WindowPlace::KeepOnScreen(this);

    // As a dialog does, the form starts with the focus in its first control that takes it.
    for (QWidget *w : allControls()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->isHidden()) {
            w->setFocus(Qt::TabFocusReason);
            break;
        }
    }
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
            w->setAccessibleName(text); // the button shows only an image
        }
    }
    // Every event of the form's widgets passes the form first: keyboard, dropped files,
    // tooltips.
    qApp->installEventFilter(this);
}

// --- grids -----------------------------------------------------------------------------------

void CUeberwachungDlg::LoadSamplings()
{
    if (CProbenahmeList *samplings = ProbenahmeList())
        samplings->LoadSamplings();
}

void CUeberwachungDlg::ResetGrids()
{
    if (CMesswertList *values = MesswertList())
        values->ResetRows();
    if (CProbenahmeList *samplings = ProbenahmeList())
        samplings->ResetRows();
}

void CUeberwachungDlg::OnSamplingSelectionChanged()
{
    CProbenahmeList *samplings = ProbenahmeList();
    CMesswertList *values = MesswertList();
    if (!samplings || !values)
        return;
    const int row = samplings->GetSelectedRow();
    if (row >= 0) {
        values->LoadValues(int(samplings->GetItemData(row)), false);
    } else {
        values->CommitAndDropEmptyRow(true);
        values->ResetRows();
    }
}

CEditListCtrl *CUeberwachungDlg::gridOf(const QWidget *w) const
{
    for (; w && w != this; w = w->parentWidget())
        if (auto *grid = qobject_cast<CEditListCtrl *>(const_cast<QWidget *>(w)))
            return grid;
    return nullptr;
}

// --- events of the form's widgets ------------------------------------------------------------

bool CUeberwachungDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    const QEvent::Type type = event->type();

    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return w->window() == this && handleKey(w, static_cast<QKeyEvent *>(event));
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return w->window() == this && acceptDrops() && handleDrop(w, event);
    case QEvent::FocusOut:
        if (w == control(IDC_KENNZAHL))
            runGuarded([this] { OnKennzahlKillFocus(); });
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            OnFocusLeft(w);
        return false;
    default:
        break;
    }

    if (!m_pToolTip)
        return false;
    if (type != QEvent::ToolTip && type != QEvent::MouseMove && type != QEvent::Enter && type != QEvent::HoverMove)
        return false;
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

int CUeberwachungDlg::AcceleratorCommand(int key)
{
    switch (key) {
    case Qt::Key_F1: return IDC_HILFE;
    case Qt::Key_F2: return IDC_NEU;
    case Qt::Key_F3: return IDC_OEFFNEN;
    case Qt::Key_F4: return IDC_SPEICHERN;
    case Qt::Key_F5: return IDC_SPEICHERN_UNTER;
    case Qt::Key_F6: return IDC_IMPORTIEREN;
    case Qt::Key_F7: return IDC_EXPORTIEREN;
    case Qt::Key_F8: return IDC_ANSICHT_DRUCKEN;
    case Qt::Key_F9: return IDC_PRUEFEN;
    default: return 0;
    }
}

bool CUeberwachungDlg::handleKey(QWidget *target, QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();

    // Shift+F9 lists every fault of the data set, like a key F1 to F9 wherever the focus is.
    if (key == Qt::Key_F9 && modifiers == Qt::ShiftModifier) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            OnAccelerator(ID_ALLE_FEHLER);
        return true;
    }

    // F1 to F9 (without Shift, Ctrl or Alt) are the form's commands, wherever the focus is.
    if (const int id = AcceleratorCommand(key); id != 0 && modifiers == Qt::NoModifier) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            OnAccelerator(id);
        return true;
    }

    if (HandleEditingKey(event))
        return true;

    // Inside a grid the grid's own keyboard table decides (Escape undoes typing, Enter moves
    // to the next row).
    if (gridOf(target))
        return false;

    // Escape never closes the form.
    if (key == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    // Enter moves the focus on, as Tab does.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            const bool bBack = modifiers & Qt::ShiftModifier;
            QKeyEvent tab(QEvent::KeyPress, bBack ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
            QCoreApplication::sendEvent(target, &tab);
        }
        return true;
    }
    return false;
}

// --- closing -------------------------------------------------------------------------------

void CUeberwachungDlg::reject()
{
    // Only closing the window ends the form (after its question), never Escape.
    if (m_bClosing)
        CTemplateDialog::reject();
}

void CUeberwachungDlg::closeEvent(QCloseEvent *event)
{
    // What the form shows goes into the data set first, so that every change counts.
    if (m_bInitialised)
        runGuarded([this] { PreprocessCommand(0); });
    if (m_bModified) {
        // In place of question 225: save, end without saving, or stay.
        bool bMayClose = false;
        runGuarded([&] { bMayClose = AskToSaveChanges(); });
        if (!bMayClose) {
            event->ignore();
            return;
        }
    } else if (AskQuestion(FormatMessage(IDS_PROGRAMM_BEENDEN), MsgButtons::YesNo, MsgIcon::Question,
                           MsgAnswer::No)
               != MsgAnswer::Yes) {
        event->ignore();
        return;
    }
    // A clean end: no recovery copy stays behind.
    if (m_pRecovery)
        m_pRecovery->Remove();
    if (m_bRememberPlace)
        WindowPlace::Save(this, QStringLiteral("Hauptformular"));
    if (m_pFaultPanel)
        m_pFaultPanel->close();
    m_bClosing = true;
    CTemplateDialog::closeEvent(event);
    m_bClosing = false;
}

// --- commands ------------------------------------------------------------------------------

void CUeberwachungDlg::OnCommand(int nID)
{
    // The pending edits are one step of undo, the command another.
    m_pUndo->beginGroup();
    if (m_bInitialised)
        runGuarded([&] { PreprocessCommand(nID); });
    m_pUndo->checkpoint();
    runGuarded([&] { DispatchCommand(nID); });
    m_pUndo->endGroup();
    // After a row command the recovery copy follows at once.
    switch (nID) {
    case IDC_PROBENAHME_KOPIEREN:
    case IDC_PROBENAHME_DELETE:
    case IDC_PROBENAHME_UP:
    case IDC_PROBENAHME_DOWN:
    case IDC_MESSWERT_ADD:
    case IDC_MESSWERT_DELETE:
    case IDC_MESSWERT_UP:
    case IDC_MESSWERT_DOWN:
        if (m_bInitialised && m_bModified)
            WriteRecoveryCopy();
        break;
    default:
        break;
    }
}

void CUeberwachungDlg::OnAccelerator(int nID)
{
    // The keys commit both grids.
    m_pUndo->beginGroup();
    if (m_bInitialised)
        runGuarded([&] { PreprocessCommand(0); });
    m_pUndo->checkpoint();
    runGuarded([&] { DispatchCommand(nID); });
    m_pUndo->endGroup();
}

void CUeberwachungDlg::PreprocessCommand(int nID)
{
    HeaderTransfer();

    // The row a move command is given for, as it is selected before the grids commit.
    CEditListCtrl *moveGrid = nullptr;
    if (nID == IDC_PROBENAHME_UP || nID == IDC_PROBENAHME_DOWN)
        moveGrid = ProbenahmeList();
    else if (nID == IDC_MESSWERT_UP || nID == IDC_MESSWERT_DOWN)
        moveGrid = MesswertList();
    const int moveRow = moveGrid ? moveGrid->GetSelectedRow() : -1;
    const quint32 moveData = moveRow >= 0 ? moveGrid->GetItemData(moveRow) : 0;
    m_bMoveRowDropped = false;

    // Delete discards the pending edit of its own grid; Find keeps the values grid's editor.
    if (nID != IDC_PROBENAHME_DELETE)
        if (CProbenahmeList *samplings = ProbenahmeList())
            samplings->CommitAndDropEmptyRow(false);
    if (nID != IDC_MESSWERT_FIND && nID != IDC_MESSWERT_DELETE)
        if (CMesswertList *values = MesswertList())
            values->CommitAndDropEmptyRow(false);

    // An empty row dropped by the commit is not to be moved; the caret has gone to another
    // row, which the user did not ask to move.
    if (moveRow >= 0) {
        const int selected = moveGrid->GetSelectedRow();
        m_bMoveRowDropped = selected < 0 || moveGrid->GetItemData(selected) != moveData;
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
    case ID_ALLE_FEHLER: OnCheckAll(); break;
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

// --- assessment and view/print ----------------------------------------------------------

void CUeberwachungDlg::OnAssessment()
{
    if (CBeurteilungDlg::EditAssessment(DataDocument(), this))
        SetModified(true);
}

// "Ansicht/Drucken (F8)": the report dialog for the data set being edited, with its file name
// ("" for a data set that was never saved). The header and the grids were written into the
// document by the command pre-processing.
void CUeberwachungDlg::OnViewPrint()
{
    ReportModule::ViewPrint(m_sCurrentFile, this);
}
