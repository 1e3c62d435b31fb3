#include "mainform/CUeberwachungDlg.h"

#include "report/CAnsichtDruckenDlg.h"

#include "ui/Platform.h"
#include "ui/RecoveryFile.h"
#include "ui/RunningCopies.h"
#include "dialogs/CBeurteilungDlg.h"
#include "dialogs/CFehlerListeDlg.h"
#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/FieldFormats.h"
#include "document/Messages.h"
#include "document/PlausibilityCheck.h"
#include "document/ReferenceData.h"
#include "document/ShownHeader.h"
#include "document/xml/Xml.h"
#include "dialogs/CZwischenablageImportDlg.h"
#include "exchange/ExchangeFileTypes.h"
#include "exchange/ExchangeImport.h"
#include "exchange/Export.h"
#include "grids/CMesswertList.h"
#include "grids/CProbenahmeList.h"
#include "grids/GridElements.h"
#include "ui/Accessibility.h"
#include "ui/BitmapButton.h"
#include "mainform/CInfoDlg.h"
#include "ui/FileDialogService.h"
#include "ui/Icons.h"
#include "mainform/MainFormLayout.h"
#include "mainform/TextLimit.h"
#include "ui/MessageBoxService.h"
#include "ui/ResourceIds.h"
#include "ui/ToolTipCtrl.h"
#include "ui/WaitCursor.h"


#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>

#include <cerrno>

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

// The header lists, in the order they are filled, with the box that shows each.
struct HeaderListDef
{
    const char *pszXPath;
    int nControl;
    bool bNumber;     // entries get their index as attribute NR
    bool bTrimLeft;   // leading white space is removed from the shown text
};
const HeaderListDef kHeaderLists[] = {
    {"*/ObjArt", IDC_OBJEKTART, true, false},
    {"*/UeArt", IDC_ART_DER_UEBERWACHUNG, true, true},
    {"*/UeAnlass", IDC_ANLASS_DER_UNTERSUCHUNG, true, true},
    {"*/Labor", IDC_LABOR, true, true},
    {"*/Empfaenger", IDC_EMPFAENGER, false, true},
};

// Attributes of Kopf.
const QString kKopf = QStringLiteral("*/Kopf");
const QString kAttrCode = QStringLiteral("Code");
const QString kAttrText = QStringLiteral("Text");
const QString kAttrUeberwachungsdatum = QStringLiteral("Ueberwachungsdatum");
const QString kAttrErstesSpeichern = QStringLiteral("Datum_des_ersten_Speicherns");
const QString kAttrObjektart = QStringLiteral("Art_des_ueberwachten_Objekts");
const QString kAttrKennzahl = QStringLiteral("Uebergeordnete_Objektkennzahl");
const QString kAttrBezeichnung = QStringLiteral("Bezeichnung");
const QString kAttrUeArt = QStringLiteral("Art_der_Ueberwachung");
const QString kAttrUeAnlass = QStringLiteral("Anlass_der_Untersuchung");
const QString kAttrLabor = QStringLiteral("Labor");
const QString kAttrBetreiber = QStringLiteral("Name_Betreiber_Traeger_Unternehmen");
const QString kAttrAbsender = QStringLiteral("Absender");
const QString kAttrEmpfaenger = QStringLiteral("Empfaenger");
const QString kAttrBetreff = QStringLiteral("Betreff");

// File dialogs of the data set files.
const QString kOpenFilter = QStringLiteral(
    "Vavorozavue Messdaten (*.qd)|*.qd|Vavorozavue Messdaten - Vorlagen (*.qdv)|*.qdv|Alle Dateien (*.*)|*.*||");
const QString kSaveFilter = QStringLiteral("Vavorozavue Messdaten (*.qd)|*.qd|Alle Dateien (*.*)|*.*||");
const QString kDataSetExt = QStringLiteral("qd");
const QString kTemplateExt = QStringLiteral("qdv");

// String-table numbers.
enum {
    IDS_SPEICHERN_UNTER = 104,
    IDS_IMPORTIEREN = 106,
    IDS_EXPORTIEREN = 107,
    IDS_NUR_EINE_DATEI = 203,
    IDS_NICHT_SPEICHERN_IN = 209,
    IDS_NICHT_LADEN_AUS = 210,
    IDS_GELADEN_NICHT_LADEN = 213,
    IDS_GELADEN_NICHT_UEBERSCHREIBEN = 214,
    IDS_DATEIENDUNG_UNGUELTIG = 216,
    IDS_PROGRAMM_BEENDEN = 225,
    IDS_PRUEFUNG_ERFOLGREICH = 500,
};

QString TrimLeft(const QString &s)
{
    int i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.mid(i);
}

QString TrimRight(const QString &s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// Removes trailing blanks and asterisks (the mark of a mandatory field).
QString WithoutMark(const QString &label)
{
    int n = label.size();
    while (n > 0 && (label.at(n - 1) == QLatin1Char(' ') || label.at(n - 1) == QLatin1Char('*')))
        --n;
    return label.left(n);
}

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
            const QAction *all = menu.addAction(QStringLiteral("Alle Fehler anzeigen (Umschalt+F9)"));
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
    m_rcFirstWindow = frameGeometry();
    m_szLaidOut = size();
    setMinimumSize(size());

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

void CUeberwachungDlg::FillHeaderLists()
{
    CWaitCursor wait;
    const xml::Document &ref = ReferenceData().document();
    for (int list = 0; list < LIST_COUNT; ++list) {
        const HeaderListDef &def = kHeaderLists[list];
        QComboBox *box = comboBox(def.nControl);
        m_ListNodes[list] = xml::Element();
        if (box)
            box->clear();
        const xml::Element node = ref.selectSingleNode(QString::fromLatin1(def.pszXPath));
        if (node.isNull())
            continue;
        m_ListNodes[list] = node;
        const QList<xml::Element> entries = node.childElements();
        for (int i = 0; i < entries.size(); ++i) {
            xml::Element entry = entries.at(i);
            if (def.bNumber)
                entry.setAttribute(QStringLiteral("NR"), QString::number(i));
            QString text = entry.getAttribute(kAttrText);
            if (def.bTrimLeft)
                text = TrimLeft(text);
            if (box)
                box->addItem(text.isEmpty() ? QStringLiteral(" ") : text);
        }
    }
    // The drop-down widths come with the template (1006: 350, 1008: 280, 1020: 220 pixels).
}

// --- header fields -------------------------------------------------------------------------

QString CUeberwachungDlg::EntryCode(HeaderList list, int index) const
{
    if (m_ListNodes[list].isNull() || index < 0)
        return QString();
    const QList<xml::Element> entries = m_ListNodes[list].childElements();
    if (index >= entries.size())
        return QString();
    return entries.at(index).getAttribute(kAttrCode);
}

QString CUeberwachungDlg::ObjectKindCode() const
{
    const QComboBox *art = comboBox(IDC_OBJEKTART);
    const QString code = TrimRight(EntryCode(LIST_OBJART, art ? art->currentIndex() : -1));
    return code.startsWith(QLatin1Char('#')) ? QString() : code;
}

void CUeberwachungDlg::ShowHeader()
{
    // What the controls show is worked out in the core, the same way the batch tool's check
    // sees the header.
    ShownHeader shown;
    if (!ShownHeaderFromKopf(DataDocument(), ReferenceData(), shown))
        return;

    auto select = [this](int control, int index) {
        if (QComboBox *box = comboBox(control))
            box->setCurrentIndex(index < box->count() ? index : -1);
    };

    // Texts from the file are shown whole; the text limits limit only what the user types.
    TextLimit::SetTextWhole(edit(IDC_UEBERWACHUNGSDATUM), shown.sUeberwachungsdatum);
    select(IDC_OBJEKTART, shown.nObjArt);

    QLineEdit *kennzahlEdit = edit(IDC_KENNZAHL);
    if (kennzahlEdit->text() != shown.sKennzahl)
        TextLimit::SetTextWhole(kennzahlEdit, shown.sKennzahl); // runs the identifier change rule
    else
        OnKennzahlChanged();

    TextLimit::SetTextWhole(edit(IDC_BEZEICHNUNG), shown.sBezeichnung);
    select(IDC_ART_DER_UEBERWACHUNG, shown.nUeArt);
    select(IDC_ANLASS_DER_UNTERSUCHUNG, shown.nUeAnlass);
    select(IDC_LABOR, shown.nLabor);

    TextLimit::SetTextWhole(edit(IDC_BETREIBER), shown.sBetreiber);
    TextLimit::SetTextWhole(comboBox(IDC_EMPFAENGER)->lineEdit(), shown.sEmpfaenger);
    TextLimit::SetTextWhole(edit(IDC_BETREFF), shown.sBetreff);

    // Fields show the beginning of a text longer than they are wide.
    for (int id : {IDC_UEBERWACHUNGSDATUM, IDC_BEZEICHNUNG, IDC_KENNZAHL, IDC_BETREIBER, IDC_EMPFAENGER, IDC_BETREFF})
        if (QLineEdit *e = edit(id))
            e->setCursorPosition(0);

    ApplyObjectKindRule();
}

void CUeberwachungDlg::HeaderTransfer()
{
    WriteHeaderInto(DataDocument().selectSingleNode(kKopf), true);
}

void CUeberwachungDlg::WriteHeaderInto(xml::Element kopf, bool bUpdateControls)
{
    if (kopf.isNull())
        return;

    auto setCode = [this, &kopf](const QString &attribute, HeaderList list, int control) {
        if (m_ListNodes[list].isNull())
            return; // without its list the attribute stays as it is
        const QComboBox *box = comboBox(control);
        kopf.setAttribute(attribute, EntryCode(list, box ? box->currentIndex() : -1).trimmed());
    };

    QLineEdit *datumEdit = edit(IDC_UEBERWACHUNGSDATUM);
    QString datum = datumEdit->text();
    QString stored = datum;
    if (ValidateDate(stored)) {
        if (stored != datum && bUpdateControls)
            datumEdit->setText(stored);
        datum = stored;
    }
    kopf.setAttribute(kAttrUeberwachungsdatum, datum);
    kopf.setAttribute(kAttrErstesSpeichern, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    setCode(kAttrObjektart, LIST_OBJART, IDC_OBJEKTART);
    kopf.setAttribute(kAttrKennzahl, edit(IDC_KENNZAHL)->text().remove(QLatin1Char('/')));
    kopf.setAttribute(kAttrBezeichnung, edit(IDC_BEZEICHNUNG)->text());
    setCode(kAttrUeArt, LIST_UEART, IDC_ART_DER_UEBERWACHUNG);
    setCode(kAttrUeAnlass, LIST_UEANLASS, IDC_ANLASS_DER_UNTERSUCHUNG);
    setCode(kAttrLabor, LIST_LABOR, IDC_LABOR);
    const QString betreiber = edit(IDC_BETREIBER)->text();
    kopf.setAttribute(kAttrBetreiber, betreiber);
    kopf.setAttribute(kAttrAbsender, betreiber);
    kopf.setAttribute(kAttrEmpfaenger, comboBox(IDC_EMPFAENGER)->currentText());
    kopf.setAttribute(kAttrBetreff, edit(IDC_BETREFF)->text());
    ExchangeDocument::BlankNonXmlCharacters(kopf);
}

void CUeberwachungDlg::ApplyObjectKindRule()
{
    const bool bKennzahl = ObjectKindCode().isEmpty();
    if (QLabel *l = label(IDC_LABEL_KENNZAHL))
        SetLabelText(l, WithoutMark(l->text()) + (bKennzahl ? QStringLiteral(" *") : QString()));
    if (QLabel *l = label(IDC_LABEL_NAME))
        SetLabelText(l, WithoutMark(l->text()) + (bKennzahl ? QString() : QStringLiteral(" *")));
}

void CUeberwachungDlg::OnKennzahlChanged()
{
    if (CProbenahmeList *samplings = ProbenahmeList())
        samplings->ShowPlantNameColumn(edit(IDC_KENNZAHL)->text().trimmed().isEmpty());
}

void CUeberwachungDlg::OnKennzahlKillFocus()
{
    QLineEdit *e = edit(IDC_KENNZAHL);
    QString text = e->text();
    if (FormatKennzahl(text) && text != e->text())
        e->setText(text);
}

HeaderCheckInput CUeberwachungDlg::HeaderInput() const
{
    HeaderCheckInput in;
    in.sUeberwachungsdatum = edit(IDC_UEBERWACHUNGSDATUM)->text();
    const QComboBox *labor = comboBox(IDC_LABOR);
    in.sLabor = labor->currentIndex() >= 0 ? labor->currentText() : QString();
    in.nArtIndex = comboBox(IDC_OBJEKTART)->currentIndex();
    in.sName = edit(IDC_BEZEICHNUNG)->text();
    in.sKennzahl = edit(IDC_KENNZAHL)->text();
    in.sBetreiber = edit(IDC_BETREIBER)->text();
    in.sEmpfaenger = comboBox(IDC_EMPFAENGER)->currentText();
    in.sBetreff = edit(IDC_BETREFF)->text();
    return in;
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
    const QRect frame = frameGeometry();
    const WinRect window = WinRect::fromQRect(QRect(frame.topLeft() - geometry().topLeft(), frame.size()));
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

bool CUeberwachungDlg::handleDrop(QWidget *target, QEvent *event)
{
    Q_UNUSED(target);
    auto *drop = static_cast<QDropEvent *>(event);
    const QMimeData *mime = drop->mimeData();
    if (!mime || !mime->hasUrls())
        return false;
    QStringList files;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    if (files.isEmpty())
        return false;
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop)
        OnDropFiles(files);
    return true;
}

void CUeberwachungDlg::OnDropFiles(const QStringList &files)
{
    activateWindow();
    raise();
    if (files.size() > 1) {
        Messages().message(IDS_NUR_EINE_DATEI);
        return;
    }
    if (files.size() == 1 && !files.constFirst().isEmpty())
        runGuarded([&] {
            // What the form shows goes into the data set first, so that the question sees
            // every change and Ja saves it.
            if (m_bInitialised)
                PreprocessCommand(0);
            if (AskToSaveChanges())
                OpenFile(files.constFirst());
        });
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
    m_bClosing = true;
    CTemplateDialog::closeEvent(event);
    m_bClosing = false;
}

// --- commands ------------------------------------------------------------------------------

void CUeberwachungDlg::OnCommand(int nID)
{
    if (m_bInitialised)
        runGuarded([&] { PreprocessCommand(nID); });
    runGuarded([&] { DispatchCommand(nID); });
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
    if (m_bInitialised)
        runGuarded([&] { PreprocessCommand(0); });
    runGuarded([&] { DispatchCommand(nID); });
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

bool CUeberwachungDlg::TakeMoveRowDropped()
{
    const bool dropped = m_bMoveRowDropped;
    m_bMoveRowDropped = false;
    return dropped;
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

// --- file commands ---------------------------------------------------------------------------

void CUeberwachungDlg::SetCurrentFile(const QString &path)
{
    m_sCurrentFile = path;
    // The place holder shows the modified mark; other copies find the window by the title
    // without it (CRunningCopies::TitleOf).
    setWindowTitle(CRunningCopies::TitleWithModifiedMark(
        path.isEmpty() ? ProgramTitle() : ProgramTitle() + QStringLiteral(" - ") + path));
}

bool CUeberwachungDlg::IsShownByOtherWindow(const QString &path) const
{
    const QString title = ProgramTitle() + QStringLiteral(" - ") + path;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows)
        if (w != this && w->isWindow() && w->isVisible() && CRunningCopies::TitleOf(w) == title)
            return true;
    return !RunningCopies().FindWindowOfOtherCopy(title).isNull();
}

bool CUeberwachungDlg::DirectoryRule(const QString &path, QString *refusedDirectory)
{
    auto refuse = [refusedDirectory](const QString &dir) {
        if (refusedDirectory)
            *refusedDirectory = dir;
        return false;
    };
    // Compared in its absolute, cleaned form, so that ".." cannot lead past the rule.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    const QString directory = absolute.left(absolute.lastIndexOf(QLatin1Char('/')) + 1);
    if (directory.size() < 2)
        return refuse(directory);
    const QString system = Platform::WindowsDirectory();
    if (!system.isEmpty() && absolute.startsWith(system, Qt::CaseInsensitive))
        return refuse(system);
    const QString temp = Platform::TempDirectory();
    if (!temp.isEmpty() && absolute.startsWith(temp, Qt::CaseInsensitive))
        return refuse(temp);
    if (refusedDirectory)
        refusedDirectory->clear();
    return true;
}

bool CUeberwachungDlg::IsTemplate(const QString &path, QString *extension)
{
    QString ext = QFileInfo(path).suffix();
    if (extension)
        *extension = ext;
    return ext.remove(QLatin1Char('.')).compare(kTemplateExt, Qt::CaseInsensitive) == 0;
}

QString CUeberwachungDlg::ProposedFileName() const
{
    if (!m_sCurrentFile.isEmpty() && !IsTemplate(m_sCurrentFile))
        return m_sCurrentFile;
    // A restored data set proposes the file it belongs to.
    if (m_sCurrentFile.isEmpty() && !m_sRestoredFile.isEmpty() && !IsTemplate(m_sRestoredFile))
        return m_sRestoredFile;

    QString date = edit(IDC_UEBERWACHUNGSDATUM)->text();
    ValidateDate(date, true); // a valid date becomes YYYY.MM.DD
    date.remove(QLatin1Char('.'));

    QString kind, name;
    if (!ObjectKindCode().isEmpty()) {
        kind = TrimLeft(comboBox(IDC_OBJEKTART)->currentText());
        name = edit(IDC_BEZEICHNUNG)->text();
    } else {
        kind = QStringLiteral("WWO");
        name = edit(IDC_KENNZAHL)->text().remove(QLatin1Char('/'));
    }
    QString proposed = QStringLiteral("U_%1_%2_%3").arg(date, kind, name);
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        proposed.replace(c, QLatin1Char('_'));
    return proposed;
}

void CUeberwachungDlg::OnNew()
{
    if (!AskToSaveChanges())
        return;
    NewDataSet();
}

void CUeberwachungDlg::NewDataSet()
{
    SetCurrentFile(QString());
    m_sRestoredFile.clear();
    ResetGrids();
    ExchangeDocument::NewDataSet(DataDocument());
    ShowHeader();
    LoadSamplings();
    SetModified(false);
}

void CUeberwachungDlg::OnOpen()
{
    if (!AskToSaveChanges())
        return;
    FileDialogRequest request;
    request.sFilter = kOpenFilter;
    request.sDefaultExt = kDataSetExt;
    request.bMustExist = true;
    const FileDialogResult chosen = FileDialogs().getOpenFileName(this, request);
    if (chosen.bAccepted)
        OpenFile(chosen.sPath);
}

void CUeberwachungDlg::OpenFile(const QString &path)
{
    if (IsShownByOtherWindow(path)) {
        Messages().message(IDS_GELADEN_NICHT_LADEN, {path});
        return;
    }
    QString refused;
    if (!DirectoryRule(path, &refused)) {
        Messages().message(IDS_NICHT_LADEN_AUS, {refused});
        return;
    }

    NewDataSet();

    Outcome opened;
    {
        CWaitCursor wait;
        // On failure the document holds a new empty data set again.
        opened = ExchangeDocument::OpenDataSet(DataDocument(), path);
    }
    if (!opened.ok()) {
        Messages().report(opened);
        ShowHeader();
        LoadSamplings();
        return;
    }
    ShowHeader();
    LoadSamplings();
    SetCurrentFile(path);
    SetModified(false);
}

void CUeberwachungDlg::OnSave()
{
    SaveToCurrentFile();
}

bool CUeberwachungDlg::SaveToCurrentFile()
{
    if (m_sCurrentFile.isEmpty())
        return SaveUnderNewName();
    QString refused;
    if (!DirectoryRule(m_sCurrentFile, &refused)) {
        Messages().message(IDS_NICHT_SPEICHERN_IN, {refused});
        return false;
    }
    QString extension;
    if (IsTemplate(m_sCurrentFile, &extension)) {
        Messages().message(IDS_DATEIENDUNG_UNGUELTIG, {extension});
        return false;
    }
    {
        CWaitCursor wait;
        ExchangeDocument::WriteFile(DataDocument(), m_sCurrentFile);
    }
    SetModified(false);
    return true;
}

void CUeberwachungDlg::OnSaveAs()
{
    SaveUnderNewName();
}

bool CUeberwachungDlg::SaveUnderNewName()
{
    FileDialogRequest request;
    request.sTitle = LoadString(IDS_SPEICHERN_UNTER);
    request.sFilter = kSaveFilter;
    request.sDefaultExt = kDataSetExt;
    request.sProposedName = ProposedFileName();
    request.bConfirmOverwrite = true;
    const FileDialogResult chosen = FileDialogs().getSaveFileName(this, request);
    if (!chosen.bAccepted)
        return false;
    const QString path = chosen.sPath;

    if (IsShownByOtherWindow(path)) {
        Messages().message(IDS_GELADEN_NICHT_UEBERSCHREIBEN, {path});
        return false;
    }
    QString refused;
    if (!DirectoryRule(path, &refused)) {
        Messages().message(IDS_NICHT_SPEICHERN_IN, {refused});
        return false;
    }
    QString extension;
    if (IsTemplate(path, &extension)) {
        Messages().message(IDS_DATEIENDUNG_UNGUELTIG, {extension});
        return false;
    }
    {
        CWaitCursor wait;
        ExchangeDocument::WriteFile(DataDocument(), path); // an error leaves title and file
    }
    SetCurrentFile(path);
    m_sRestoredFile.clear();
    SetModified(false);
    return true;
}

bool CUeberwachungDlg::ShellOpen(const QString &path, int *pError)
{
    const QFileInfo fi(path);
    int error = 0;
    if (!fi.exists())
        error = ENOENT;
    else if (!fi.isReadable())
        error = EACCES;
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath())))
        error = ENOEXEC;
    if (pError)
        *pError = error;
    return error == 0;
}

void CUeberwachungDlg::OnHelp()
{
    CWaitCursor wait;
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString base = exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName();
    const QString names[] = {base + QStringLiteral(".doc"), base + QStringLiteral(".htm"),
                             base + QStringLiteral(".pdf")};
    int error = 0;
    for (const QString &name : names)
        if (ShellOpen(name, &error))
            return;
    const QString alternative = QStringLiteral("\n    bzw.\n");
    Messages().show(Platform::SystemErrorText(error) + QLatin1Char('\n') + names[0] + alternative + names[1]
                    + alternative + names[2] + QLatin1Char('\n'));
}

void CUeberwachungDlg::OnImport()
{
    if (!AskToSaveChanges())
        return;
    FileDialogRequest request;
    request.sTitle = LoadString(IDS_IMPORTIEREN);
    request.sFilter = ExchangeFileTypes::FileTypeFilter(ReferenceData());
    request.bMustExist = true;
    const FileDialogResult chosen = FileDialogs().getOpenFileName(this, request);
    if (!chosen.bAccepted)
        return;

    // An imported data set has no file.
    NewDataSet();
    Outcome imported;
    {
        CWaitCursor wait;
        imported = ExchangeImport::ImportExchangeFile(DataDocument(), chosen.sPath);
    }
    Messages().report(imported);
    ShowHeader();
    LoadSamplings();
    // Imported data are kept nowhere yet.
    if (imported.ok())
        SetModified(true);
}

// --- plausibility check and export ------------------------------------------------------------

void CUeberwachungDlg::GoToPlace(const CheckPlace &place)
{
    switch (place.kind) {
    case CheckPlace::Kind::None:
        break;
    case CheckPlace::Kind::Header:
        if (QWidget *w = control(place.nControl))
            w->setFocus(Qt::OtherFocusReason);
        break;
    case CheckPlace::Kind::Sampling:
        if (CProbenahmeList *samplings = ProbenahmeList())
            samplings->GoToCell(place.nSamplingRow, place.nSamplingColumn, true);
        break;
    case CheckPlace::Kind::Value:
        // The sampling's row first: its selection makes the values grid show its values.
        if (CProbenahmeList *samplings = ProbenahmeList())
            samplings->GoToCell(place.nSamplingRow, place.nSamplingColumn, true);
        if (CMesswertList *values = MesswertList())
            values->GoToCell(place.nValueRow, place.nValueColumn, true);
        break;
    }
}

bool CUeberwachungDlg::CheckHeader()
{
    const CheckResult result = ::CheckHeader(HeaderInput(), ReferenceData());
    if (result.passed())
        return true;
    GoToPlace(result.place);
    Messages().report(result.outcome);
    return false;
}

bool CUeberwachungDlg::CheckSamplings()
{
    // The unknown-parameter question is asked with its value's cell open.
    const AcceptUnknownParameter ask = [this](const QString &parameter, const CheckPlace &place) {
        GoToPlace(place);
        return AskAcceptUnknownParameter(parameter);
    };
    // The check writes dates and times in their stored form: a change of the data set.
    const QByteArray before = DataDocument().toBytes();
    const CheckResult result = ::CheckSamplings(DataDocument(), edit(IDC_UEBERWACHUNGSDATUM)->text(),
                                                ReferenceData(), ask);
    if (DataDocument().toBytes() != before)
        SetModified(true);
    if (result.passed())
        return true;
    if (result.outcome.hasText()) {
        GoToPlace(result.place);
        Messages().report(result.outcome);
    }
    return false;
}

bool CUeberwachungDlg::RunPlausibilityCheck()
{
    return CheckHeader() && CheckSamplings();
}

void CUeberwachungDlg::OnCheck()
{
    CWaitCursor wait;
    if (RunPlausibilityCheck())
        Messages().message(IDS_PRUEFUNG_ERFOLGREICH);
}

void CUeberwachungDlg::OnCheckAll()
{
    CheckPlace place;
    if (CFehlerListeDlg::ShowAllFaults(HeaderInput(), this, &place))
        GoToPlace(place);
}

void CUeberwachungDlg::OnExport()
{
    {
        CWaitCursor wait;
        if (!RunPlausibilityCheck())
            return;
    }
    const QString unmappable = Export::UnmappableQuestion(DataDocument(), ReferenceData().root());
    if (!unmappable.isEmpty() && AskQuestion(unmappable, MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::No) != MsgAnswer::Yes)
        return;

    FileDialogRequest request;
    request.sTitle = LoadString(IDS_EXPORTIEREN);
    if (!m_sCurrentFile.isEmpty()) {
        const QFileInfo fi(m_sCurrentFile);
        request.sProposedName = QDir(fi.path()).filePath(fi.completeBaseName());
    }
    request.sFilter = Export::ExportFileFilter(ReferenceData(), ObjectKindCode(), edit(IDC_KENNZAHL)->text());
    request.sDefaultExt.clear(); // the extension of the chosen file type
    request.bConfirmOverwrite = true;
    const FileDialogResult chosen = FileDialogs().getSaveFileName(this, request);
    if (!chosen.bAccepted)
        return;
    const QString path = WithFilterExtension(chosen.sPath, request.sFilter, chosen.nFilterIndex);

    QString refused;
    if (!DirectoryRule(path, &refused)) {
        Messages().message(IDS_NICHT_SPEICHERN_IN, {refused});
        return;
    }
    Outcome written;
    {
        CWaitCursor wait;
        written = Export::WriteExportFile(DataDocument(), path, Export::Unmappable::WriteQuestionMark);
    }
    Messages().report(written);
}

// --- row commands ----------------------------------------------------------------------------

void CUeberwachungDlg::OnCopySampling()
{
    CProbenahmeList *samplings = ProbenahmeList();
    if (!samplings)
        return;
    const int row = samplings->GetSelectedRow();
    if (row < 0)
        return;

    try {
        xml::Element root = DataDocument().documentElement();
        const xml::Element source = GridElements::FindChildByID(root, QString(), samplings->GetItemData(row));
        if (source.isNull())
            return;
        // Everything is copied as it stands; only the identifiers are new, the copy's first,
        // then those of every element below it in document order.
        xml::Element copy = source.cloneNode(true);
        copy.setAttribute(QStringLiteral("ID"), NextElementID());
        for (xml::Element element : copy.selectNodes(QStringLiteral(".//*")).elements())
            element.setAttribute(QStringLiteral("ID"), NextElementID());
        root.appendChild(copy);
        SetModified(true);
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
    }

    // The copy is the last row; selecting it shows its values.
    samplings->LoadSamplings();
    samplings->GoToCell(samplings->GetRowCount() - 1, 0, true);
}

void CUeberwachungDlg::OnSamplingDelete()
{
    if (CProbenahmeList *samplings = ProbenahmeList())
        samplings->DeleteCurrentRow();
}

void CUeberwachungDlg::OnSamplingUp()
{
    if (TakeMoveRowDropped())
        return;
    if (CProbenahmeList *samplings = ProbenahmeList())
        samplings->MoveRowUp();
}

void CUeberwachungDlg::OnSamplingDown()
{
    if (TakeMoveRowDropped())
        return;
    if (CProbenahmeList *samplings = ProbenahmeList())
        samplings->MoveRowDown();
}

void CUeberwachungDlg::OnValueFind()
{
    if (CMesswertList *values = MesswertList())
        values->FindForCurrentCell();
}

void CUeberwachungDlg::OnValueDelete()
{
    if (CMesswertList *values = MesswertList())
        values->DeleteCurrentRow();
}

void CUeberwachungDlg::OnValueUp()
{
    if (TakeMoveRowDropped())
        return;
    if (CMesswertList *values = MesswertList())
        values->MoveRowUp();
}

void CUeberwachungDlg::OnValueDown()
{
    if (TakeMoveRowDropped())
        return;
    if (CMesswertList *values = MesswertList())
        values->MoveRowDown();
}

// --- assessment and clipboard import --------------------------------------------------------

void CUeberwachungDlg::OnAssessment()
{
    if (CBeurteilungDlg::EditAssessment(DataDocument(), this))
        SetModified(true);
}

void CUeberwachungDlg::OnValueClipboardImport()
{
    CProbenahmeList *samplings = ProbenahmeList();
    CMesswertList *values = MesswertList();
    if (!samplings || !values)
        return;
    const int row = samplings->GetSelectedRow();
    if (row < 0)
        return;
    values->HideEditor();
    const xml::Element probenahme = samplings->ElementOfRow(row);
    if (probenahme.isNull())
        return;
    CZwischenablageImportDlg dlg(probenahme, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    SetModified(true);
    values->LoadValues(int(samplings->GetItemData(row)), true);
    values->HideEditor();
}

// "Ansicht/Drucken (F8)": the report dialog for the data set being edited, with its file name
// ("" for a data set that was never saved). The header and the grids were written into the
// document by the command pre-processing.
void CUeberwachungDlg::OnViewPrint()
{
    CAnsichtDruckenDlg::ViewPrint(m_sCurrentFile, this);
}
