// What a screen reader and a keyboard-only user get from the dialogs: the accessible names of
// every control of every template dialog, labels as buddies, the grids as tables with header
// and current cell, announcements of the current cell, message boxes and the report view's
// page text, the tab order, every button command of the main form by keyboard alone, visible
// focus on bitmap buttons, and the contrast of the colours of the form and of the reports.

#include "TestSupport.h"
#include "gui/GuiTestSupport.h"

#include "dialogs/CBeurteilungDlg.h"
#include "dialogs/CFehlerListeDlg.h"
#include "dialogs/CParameterSucheDlg.h"
#include "dialogs/CUnterschluesselDlg.h"
#include "dialogs/CZwischenablageImportDlg.h"
#include "document/Documents.h"
#include "document/ReferenceData.h"
#include "document/xml/Xml.h"
#include "grids/CMesswertList.h"
#include "grids/GridAccessible.h"
#include "grids/CProbenahmeList.h"
#include "mainform/CInfoDlg.h"
#include "mainform/CUeberwachungDlg.h"
#include "report/CAnsichtDruckenDlg.h"
#include "report/CDruckvorschauDlg.h"
#include "report/ReportView.h"
#include "ui/Accessibility.h"
#include "ui/BitmapButton.h"
#include "ui/DialogTemplate.h"
#include "ui/Platform.h"
#include "ui/ResourceIds.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QScopeGuard>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPdfView>
#include <QPdfWriter>
#include <QPointer>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QTableWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ids;

namespace {

constexpr int kLoadTimeoutMs = 60000;

const QString kMandatory = QStringLiteral(", Pflichtfeld");

// The dialogs built from templates, each created as the program creates it.
std::unique_ptr<CTemplateDialog> CreateDialog(int templateId)
{
    switch (templateId) {
    case 100: return std::make_unique<CInfoDlg>();
    case 102: return std::make_unique<CUeberwachungDlg>();
    case 131: return std::make_unique<CAnsichtDruckenDlg>(QStringLiteral("a.qd"));
    case 148: return std::make_unique<CBeurteilungDlg>();
    case 149: return std::make_unique<CParameterSucheDlg>();
    case 150: return std::make_unique<CUnterschluesselDlg>();
    case 151: return std::make_unique<CZwischenablageImportDlg>();
    default: return nullptr;
    }
}

bool InsideItemView(const QWidget *w, const QWidget *dialog)
{
    for (const QWidget *p = w->parentWidget(); p && p != dialog; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(p))
            return true;
    return false;
}

// The widgets of a dialog that the Tab key reaches (the insides of lists and grids are the
// list's business).
QList<QWidget *> FocusableWidgets(QWidget *dialog)
{
    QList<QWidget *> result;
    const auto widgets = dialog->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || w->isHidden() || !w->isVisibleTo(dialog))
            continue;
        if (InsideItemView(w, dialog) || w->window() != dialog)
            continue;
        if (qobject_cast<QAbstractItemView *>(w) && qobject_cast<QAbstractItemView *>(w->parentWidget()))
            continue; // a header view
        result << w;
    }
    return result;
}

// What a screen reader reads as a control's name: the name of the label that labels it (the
// platform bridge reads combo boxes this way, their own name being their current text), else
// the control's own name.
QString AccessibleName(QObject *o)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(o);
    if (!iface)
        return QString();
    const auto labels = iface->relations(QAccessible::Label);
    if (!labels.isEmpty() && labels.first().first)
        return labels.first().first->text(QAccessible::Name);
    return iface->text(QAccessible::Name);
}

// Collects the names and values of an accessibility tree (depth-first, bounded).
void CollectTexts(QAccessibleInterface *iface, QStringList *out, int depth = 0)
{
    if (!iface || depth > 40 || out->size() > 20000)
        return;
    for (QAccessible::Text t : {QAccessible::Name, QAccessible::Value}) {
        const QString s = iface->text(t);
        if (!s.isEmpty())
            *out << s;
    }
    const int n = iface->childCount();
    for (int i = 0; i < n; ++i)
        CollectTexts(iface->child(i), out, depth + 1);
}

// The first column of a grid that has an editor, -1 if none.
int FirstEditableColumn(const CEditListCtrl *grid)
{
    for (int c = 0; c < grid->GetColumnCount(); ++c)
        if (grid->GetEditor(c))
            return c;
    return -1;
}

// The interface of `object` in the tree below `iface` (depth-first, bounded), or null.
QAccessibleInterface *FindInTree(QAccessibleInterface *iface, QObject *object, int depth = 0)
{
    if (!iface || depth > 40)
        return nullptr;
    if (iface->object() == object)
        return iface;
    const int n = iface->childCount();
    for (int i = 0; i < n; ++i)
        if (QAccessibleInterface *found = FindInTree(iface->child(i), object, depth + 1))
            return found;
    return nullptr;
}

// The names of the nodes of a role in a tree, with the texts below each.
void CollectRole(QAccessibleInterface *iface, QAccessible::Role role, QStringList *out, int depth = 0)
{
    if (!iface || depth > 40)
        return;
    if (iface->role() == role) {
        QStringList texts;
        CollectTexts(iface, &texts);
        *out << texts.join(QLatin1Char(' '));
    }
    const int n = iface->childCount();
    for (int i = 0; i < n; ++i)
        CollectRole(iface->child(i), role, out, depth + 1);
}

// What assistive technology hears of focus while it lives: the toolkit announces every new
// focus widget; the grids announce their cells themselves. Each entry is the name and the
// description of what got the focus, at the moment it did.
struct FocusAnnouncements
{
    struct Heard
    {
        QObject *object;
        int child;
        QString name;
        QString description;
    };
    static QList<Heard> &heard()
    {
        static QList<Heard> list;
        return list;
    }
    static void gridEvent(QAccessibleEvent *e)
    {
        if (e->type() != QAccessible::Focus)
            return;
        QAccessibleInterface *iface = e->accessibleInterface();
        heard().append({e->object(), e->child(), iface ? iface->text(QAccessible::Name) : QString(),
                        iface ? iface->text(QAccessible::Description) : QString()});
    }
    FocusAnnouncements()
    {
        heard().clear();
        SetGridEventSink(&FocusAnnouncements::gridEvent);
        m_Connection = QObject::connect(qApp, &QApplication::focusChanged, [](QWidget *, QWidget *now) {
            if (!now)
                return;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(now);
            heard().append({now, -1, iface->text(QAccessible::Name), iface->text(QAccessible::Description)});
        });
    }
    ~FocusAnnouncements()
    {
        SetGridEventSink(nullptr);
        QObject::disconnect(m_Connection);
    }
    QMetaObject::Connection m_Connection;
};

// Records the accessibility events while it lives.
struct EventRecorder
{
    struct Event
    {
        QAccessible::Event type;
        QObject *object;
        int child;
    };
    static QList<Event> &events()
    {
        static QList<Event> list;
        return list;
    }
    static void handler(QAccessibleEvent *e) { events().append({e->type(), e->object(), e->child()}); }

    EventRecorder()
    {
        events().clear();
        SetGridEventSink(&EventRecorder::handler);
    }
    ~EventRecorder() { SetGridEventSink(nullptr); }
};

// A form that records the commands reaching their handlers and opens no help document.
class KeyboardForm : public CUeberwachungDlg
{
public:
    QList<int> dispatched;
    QStringList opened;

protected:
    void DispatchCommand(int nID) override
    {
        dispatched << nID;
        CUeberwachungDlg::DispatchCommand(nID);
    }
    bool ShellOpen(const QString &path, int *) override
    {
        opened << path;
        return true;
    }
};

QString ReportStyle(const QString &file)
{
    QFile f(QStringLiteral(TIVOR_TEST_DATA_DIR "/../../resources/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(f.readAll());
    const int a = text.indexOf(QLatin1String("<style"));
    const int b = text.indexOf(QLatin1String("</style>"));
    return a >= 0 && b > a ? text.mid(a, b - a) : QString();
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void spokenLabelText_data();
    void spokenLabelText();
    void controlNames_data();
    void controlNames();
    void everyFocusableControlHasAName_data();
    void everyFocusableControlHasAName();
    void tabOrderFollowsTheTemplate_data();
    void tabOrderFollowsTheTemplate();
    void namesFollowTheMandatoryMarks();
    void labelMnemonicMovesTheFocus();

    void gridAsTable();
    void gridAnnouncesTheCurrentCell();
    void ctrlTabLeavesTheGrid();
    void gridMoveIsAnnouncedOnce_data();
    void gridMoveIsAnnouncedOnce();
    void gridEditorIsInTheTree();
    void gridMandatoryColumnsAreReadAsSuch();
    void gridEmptyAreaHint();
    void tabOrderWithAnOpenEditor();
    void gridFocusMarkIsSeen();
    void otherGridsEditorIsGrey();
    void rowButtonsKeepTheFocus();
    void faultListTableIsNamed();
    void tablesAreLeftByKeyboard_data();
    void tablesAreLeftByKeyboard();
    void previewButtonsAreFocusableAndNamed();
    void escapeClosesTheViewFromThePage();
    void keyboardWalksTheOtherDialogs();
    void messageBoxExposesItsText();
    void reportViewExposesThePageText_data();
    void reportViewExposesThePageText();
    void reportViewBuildsOneTreeAndOnlyForAReader();

    void keyboardReachesEveryButtonCommand();
    void bitmapButtonsShowTheFocus();
    void columnAssignmentByKeyboard();

    void formContrast();
    void inactiveSelectionStaysVisible_data();
    void inactiveSelectionStaysVisible();
    void reportContrast_data();
    void reportContrast();

private:
    std::unique_ptr<CUeberwachungDlg> showForm(CUeberwachungDlg *form = nullptr);
    QString gridsCopy();
    QTemporaryDir m_Dir;
    QTemporaryDir m_Temp; // the program's temporary directory during the tests
};

void TestAccessibility::initTestCase()
{
    QVERIFY(m_Dir.isValid());
    QVERIFY(m_Temp.isValid());
    const Outcome o = ReferenceData().LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

void TestAccessibility::init()
{
    // The test files lie below the system's temporary directory (and so may the checkout): a
    // temporary directory of the program beside them lets the directory rule accept them.
    Platform::OverrideTempDirectory(m_Temp.path() + QLatin1Char('/'));
}

void TestAccessibility::cleanup()
{
    Platform::OverrideTempDirectory(QString());
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (w->isVisible() && !w->inherits("QTipLabel"))
            w->hide();
}

// A fresh copy of the grids fixture: commands run by the tests (Speichern among them) may
// write the opened file, and the fixture itself must stay as it is.
QString TestAccessibility::gridsCopy()
{
    const QString path = m_Dir.filePath(QStringLiteral("grids.qd"));
    QFile::remove(path);
    return QFile::copy(testDataPath(QStringLiteral("grids.qd")), path) ? path : QString();
}

std::unique_ptr<CUeberwachungDlg> TestAccessibility::showForm(CUeberwachungDlg *form)
{
    std::unique_ptr<CUeberwachungDlg> f(form ? form : new CUeberwachungDlg);
    f->show();
    QApplication::setActiveWindow(f.get());
    return f;
}

// --- names -----------------------------------------------------------------------------------

void TestAccessibility::spokenLabelText_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("plain") << "Art" << "Art";
    QTest::newRow("mandatory") << "Labor *" << "Labor, Pflichtfeld";
    QTest::newRow("three lines") << "Betreiber/\nTräger/\nUnternehmen *" << "Betreiber/Träger/Unternehmen, Pflichtfeld";
    QTest::newRow("lines without slash") << "Messdaten\naus Zwischenablage " << "Messdaten aus Zwischenablage";
    QTest::newRow("mnemonic") << "&Probenahmen" << "Probenahmen";
    QTest::newRow("literal ampersand") << "A && B" << "A & B";
    QTest::newRow("star inside") << "a * b" << "a * b";
}

void TestAccessibility::spokenLabelText()
{
    QFETCH(QString, label);
    QFETCH(QString, spoken);
    QCOMPARE(SpokenLabelText(label), spoken);
}

void TestAccessibility::controlNames_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<int>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("label"); // the buddy label's id; 0: none; -1: a label without id

    struct Row
    {
        int dialog, control;
        const char *name;
        int label;
    };
    const Row rows[] = {
        {102, IDC_UEBERWACHUNGSDATUM, "Überwachungsdatum, Pflichtfeld", -1},
        {102, IDC_ART_DER_UEBERWACHUNG, "Auftraggeber, Pflichtfeld", IDC_LABEL_AUFTRAGGEBER},
        {102, IDC_ANLASS_DER_UNTERSUCHUNG, "Art d. Untersuchung, Pflichtfeld", IDC_LABEL_ART_DER_UNTERSUCHUNG},
        {102, IDC_LABOR, "Labor, Pflichtfeld", IDC_LABEL_LABOR},
        {102, IDC_OBJEKTART, "Art", IDC_LABEL_OBJEKTART},
        {102, IDC_BEZEICHNUNG, "Name", IDC_LABEL_NAME},
        {102, IDC_KENNZAHL, "Kennzahl, Pflichtfeld", IDC_LABEL_KENNZAHL},
        {102, IDC_BETREIBER, "Betreiber/Träger/Unternehmen, Pflichtfeld", IDC_LABEL_BETREIBER},
        {102, IDC_EMPFAENGER, "Empfänger, Pflichtfeld", IDC_LABEL_EMPFAENGER},
        {102, IDC_BETREFF, "Betreff, Pflichtfeld", IDC_LABEL_BETREFF},
        {102, IDC_BEURTEILUNG, "Beurteilung", 0},
        {102, IDC_PROBENAHME_KOPIEREN, "Kopieren", 0},
        {102, IDC_PROBENAHME_DELETE, "Zeile löschen", 0},
        {102, IDC_PROBENAHME_UP, "Zeile nach oben verschieben", 0},
        {102, IDC_PROBENAHME_DOWN, "Zeile nach unten verschieben", 0},
        {102, IDC_PROBENAHME_LIST, "Probenahmen", -1},
        {102, IDC_MESSWERT_FIND, "Parameter bzw. Unterschlüssel suchen", 0},
        {102, IDC_MESSWERT_ADD, "Messdaten aus Zwischenablage importieren", 0},
        {102, IDC_MESSWERT_DELETE, "Zeile löschen", 0},
        {102, IDC_MESSWERT_UP, "Zeile nach oben verschieben", 0},
        {102, IDC_MESSWERT_DOWN, "Zeile nach unten verschieben", 0},
        {102, IDC_MESSWERT_LIST, "Messwerte", IDC_LABEL_MESSWERTE},
        {102, IDC_INFO, "Info über TIVOR qualitativ", 0},
        {102, IDC_HILFE, "Hilfe (F1)", 0},
        {102, IDC_NEU, "Neu (F2)", 0},
        {102, IDC_OEFFNEN, "Öffnen (F3)", 0},
        {102, IDC_SPEICHERN, "Speichern (F4)", 0},
        {102, IDC_SPEICHERN_UNTER, "Speichern unter... (F5)", 0},
        {102, IDC_IMPORTIEREN, "Importieren (F6)", 0},
        {102, IDC_EXPORTIEREN, "Exportieren (F7)", 0},
        {102, IDC_ANSICHT_DRUCKEN, "Ansicht/Drucken (F8)", 0},
        {102, IDC_PRUEFEN, "Prüfen (F9)", 0},
        {100, 1, "OK", 0},
        {131, 1054, "Report", 0},
        {131, 1064, "Ausdruck mit Seitenumbruch je Probenahme", 0},
        {131, 1, "Drucken", 0},
        {131, 3, "Druckvorschau", 0},
        {131, 2, "Schließen", 0},
        {131, 1001, "Reportansicht", 0},
        {148, 1032, "Beurteilung des Gesamtbefundes", 0},
        {148, 1, "OK", 0},
        {148, 2, "Abbrechen", 0},
        {149, 1047, "Suche nach", -1},
        {149, 1045, "Suchen", 0},
        {149, 1046, "Ergebnis", -1},
        {149, 1, "OK", 0},
        {149, 2, "Abbrechen", 0},
        {150, 1050, "Unterschlüssel", 1053},
        {150, 1, "OK", 0},
        {150, 2, "Abbrechen", 0},
        {151, 1046, "Messdaten aus Zwischenablage", 1067},
        {151, 1065, "Dezimaltrennzeichen: Komma / 1000er-Trennzeichen: Punkt", 0},
        {151, 1066, "Dezimaltrennzeichen: Punkt / 1000er-Trennzeichen: Komma", 0},
        {151, 1059, "Aktualisieren", 0},
        {151, 1, "OK", 0},
        {151, 2, "Abbrechen", 0},
    };
    for (const Row &r : rows)
        QTest::addRow("%d/%d %s", r.dialog, r.control, r.name) << r.dialog << r.control << QString::fromUtf8(r.name) << r.label;
}

void TestAccessibility::controlNames()
{
    QFETCH(int, dialog);
    QFETCH(int, control);
    QFETCH(QString, name);
    QFETCH(int, label);

    ScopedMessageRecorder messages;
    std::unique_ptr<CTemplateDialog> dlg = CreateDialog(dialog);
    QVERIFY(dlg && dlg->isTemplateValid());
    if (dialog == 102) {
        dlg->show(); // the form sets up its buttons and lists when it is shown
        QApplication::setActiveWindow(dlg.get());
    }
    QWidget *w = dlg->control(control);
    QVERIFY(w);
    QCOMPARE(AccessibleName(w), name);
    // The control's own name says the same; a combo box's value is its text.
    QAccessibleInterface *own = QAccessible::queryAccessibleInterface(w);
    QCOMPARE(own->text(QAccessible::Name), name);
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        QCOMPARE(own->role(), QAccessible::ComboBox);
        QCOMPARE(own->text(QAccessible::Value), combo->currentText());
    }
    // An editable combo box hands the focus to its edit field, which must speak the same.
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
        QCOMPARE(AccessibleName(combo->lineEdit()), name);

    QLabel *buddyOf = LabelOf(w);
    if (label == 0) {
        QVERIFY(!buddyOf);
    } else {
        QVERIFY(buddyOf);
        if (label > 0)
            QCOMPARE(buddyOf, dlg->label(label));
        QCOMPARE(AccessibleName(buddyOf), name);
    }
}

void TestAccessibility::everyFocusableControlHasAName_data()
{
    QTest::addColumn<int>("dialog");
    for (int id : {100, 102, 131, 148, 149, 150, 151})
        QTest::addRow("%d", id) << id;
}

void TestAccessibility::everyFocusableControlHasAName()
{
    QFETCH(int, dialog);
    ScopedMessageRecorder messages;
    std::unique_ptr<CTemplateDialog> dlg = CreateDialog(dialog);
    QVERIFY(dlg);
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    const QList<QWidget *> widgets = FocusableWidgets(dlg.get());
    QVERIFY(!widgets.isEmpty());
    for (QWidget *w : widgets) {
        const QString name = AccessibleName(w);
        QVERIFY2(!name.trimmed().isEmpty(), qPrintable(QStringLiteral("%1 (%2) has no name")
                                                           .arg(w->metaObject()->className())
                                                           .arg(CTemplateDialog::controlId(w))));
        QVERIFY2(!name.contains(QLatin1Char('*')), qPrintable(name));
        QVERIFY2(name != QLatin1String("List1"), qPrintable(name));
    }
}

void TestAccessibility::tabOrderFollowsTheTemplate_data()
{
    everyFocusableControlHasAName_data();
}

void TestAccessibility::tabOrderFollowsTheTemplate()
{
    QFETCH(int, dialog);
    ScopedMessageRecorder messages;
    std::unique_ptr<CTemplateDialog> dlg = CreateDialog(dialog);
    QVERIFY(dlg);
    dlg->show();
    QApplication::setActiveWindow(dlg.get());

    // The controls that take Tab, in template order.
    QList<QWidget *> expected;
    for (QWidget *w : dlg->allControls())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->isHidden())
            expected << w;
    QVERIFY(!expected.isEmpty());

    // The same controls along the focus chain.
    QList<QWidget *> chain;
    QWidget *w = expected.first();
    for (int i = 0; i < 5000 && chain.size() < expected.size(); ++i) {
        if (expected.contains(w) && !chain.contains(w))
            chain << w;
        w = w->nextInFocusChain();
    }
    QCOMPARE(chain, expected);
}

void TestAccessibility::namesFollowTheMandatoryMarks()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    QComboBox *kind = form->comboBox(IDC_OBJEKTART);
    const int messnetz = kind->findText(QStringLiteral("Messnetz"));
    QVERIFY(messnetz >= 0);
    kind->setCurrentIndex(messnetz);
    QTRY_COMPARE(form->label(IDC_LABEL_NAME)->text(), QStringLiteral("Name *"));
    QCOMPARE(AccessibleName(form->control(IDC_BEZEICHNUNG)), QStringLiteral("Name") + kMandatory);
    QCOMPARE(AccessibleName(form->control(IDC_KENNZAHL)), QStringLiteral("Kennzahl"));
    QCOMPARE(AccessibleName(form->label(IDC_LABEL_KENNZAHL)), QStringLiteral("Kennzahl"));

    kind->setCurrentIndex(kind->findText(QStringLiteral("Sonstiges")));
    QTRY_COMPARE(form->label(IDC_LABEL_KENNZAHL)->text(), QStringLiteral("Kennzahl *"));
    QCOMPARE(AccessibleName(form->control(IDC_BEZEICHNUNG)), QStringLiteral("Name"));
    QCOMPARE(AccessibleName(form->control(IDC_KENNZAHL)), QStringLiteral("Kennzahl") + kMandatory);
    // The hint of the date field is its description.
    QAccessibleInterface *date = QAccessible::queryAccessibleInterface(form->control(IDC_UEBERWACHUNGSDATUM));
    QCOMPARE(date->text(QAccessible::Description), QStringLiteral("(TT.MM.JJJJ)"));
}

void TestAccessibility::labelMnemonicMovesTheFocus()
{
    // A label with a mnemonic moves the focus to its field.
    ScopedMessageRecorder messages;
    auto form = showForm();
    QLabel *label = form->label(IDC_LABEL_BETREFF);
    SetLabelText(label, QStringLiteral("Be&treff *"));
    QCOMPARE(AccessibleName(form->control(IDC_BETREFF)), QStringLiteral("Betreff") + kMandatory);
    form->control(IDC_UEBERWACHUNGSDATUM)->setFocus();
    QTest::keyClick(form->control(IDC_UEBERWACHUNGSDATUM), Qt::Key_T, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), form->control(IDC_BETREFF));
}

// --- grids -----------------------------------------------------------------------------------

void TestAccessibility::gridAsTable()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    form->OpenFile(gridsCopy());
    CProbenahmeList *grid = form->ProbenahmeList();
    QVERIFY(grid && grid->GetRowCount() > 0);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(grid);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Table);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Probenahmen"));
    QAccessibleTableInterface *table = iface->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), grid->GetRowCount());
    QCOMPARE(table->columnCount(), grid->GetColumnCount());
    for (int c = 0; c < grid->GetColumnCount(); ++c) {
        QCOMPARE(table->columnDescription(c), SpokenLabelText(grid->horizontalHeaderItem(c)->text()));
        QCOMPARE(table->cellAt(0, c)->text(QAccessible::Name), grid->GetItemText(0, c));
    }

    // The current cell, read through the table while its editor holds typed text.
    int col = -1;
    for (int c = 0; c < grid->GetColumnCount() && col < 0; ++c)
        if (qobject_cast<QLineEdit *>(grid->GetEditor(c)))
            col = c;
    QVERIFY(col >= 0);
    const QString before = grid->GetItemText(0, col);
    QVERIFY(grid->GoToCell(0, col, true));
    auto *editor = qobject_cast<QLineEdit *>(grid->GetEditor(col));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Typed"));
    QAccessibleInterface *current = iface->focusChild();
    QVERIFY(current);
    QAccessibleTableCellInterface *cell = current->tableCellInterface();
    QVERIFY(cell);
    QCOMPARE(cell->rowIndex(), 0);
    QCOMPARE(cell->columnIndex(), col);
    QCOMPARE(current->text(QAccessible::Name), QStringLiteral("Typed"));
    QCOMPARE(grid->GetItemText(0, col), before); // not committed: the grid still shows the old text
    const QList<QAccessibleInterface *> headers = cell->columnHeaderCells();
    QCOMPARE(headers.size(), 1);
    QCOMPARE(headers.first()->role(), QAccessible::ColumnHeader);
    QCOMPARE(headers.first()->text(QAccessible::Name), SpokenLabelText(grid->horizontalHeaderItem(col)->text()));
    QVERIFY(cell->isSelected());
    QCOMPARE(table->selectedRows(), QList<int>{0});
    QVERIFY(current->state().focused);
    // The editor itself is named after its column and row.
    QCOMPARE(AccessibleName(editor), SpokenLabelText(grid->horizontalHeaderItem(col)->text()));
    QCOMPARE(QAccessible::queryAccessibleInterface(editor)->text(QAccessible::Description),
             QStringLiteral("Zeile 1 von %1").arg(grid->GetRowCount()));
    // Child indexes: header cells first, then the cells row by row.
    QCOMPARE(iface->indexOfChild(current), grid->GetColumnCount() + col);
    QCOMPARE(iface->child(grid->GetColumnCount() + col), current);
}

void TestAccessibility::gridAnnouncesTheCurrentCell()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    form->OpenFile(gridsCopy());
    CMesswertList *grid = form->MesswertList();
    QVERIFY(grid && grid->GetRowCount() > 1);
    const int col = FirstEditableColumn(grid);
    QVERIFY(col >= 0);
    QVERIFY(grid->GoToCell(0, col, true));

    {
        EventRecorder recorder;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(grid->GetCurRow(), 1);
        bool activeDescendant = false;
        for (const EventRecorder::Event &e : EventRecorder::events())
            if (e.type == QAccessible::ActiveDescendantChanged && e.object == grid)
                activeDescendant = e.child == 2 * grid->GetColumnCount() + col; // row 1 after the headers
        QVERIFY(activeDescendant);
        QAccessibleInterface *current = QAccessible::queryAccessibleInterface(grid)->focusChild();
        QCOMPARE(current->tableCellInterface()->rowIndex(), 1);
        QCOMPARE(current->text(QAccessible::Name), grid->GetItemText(1, col));
    }
}

void TestAccessibility::ctrlTabLeavesTheGrid()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    form->OpenFile(gridsCopy());
    CProbenahmeList *grid = form->ProbenahmeList();
    const int col = FirstEditableColumn(grid);
    QVERIFY(grid->GoToCell(0, col, true));
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && grid->isAncestorOf(editor));
    // Tab stays in the grid.
    QTest::keyClick(editor, Qt::Key_Tab);
    QVERIFY(grid->isAncestorOf(QApplication::focusWidget()));
    // Ctrl+Tab goes on to the first button of the values, Ctrl+Shift+Tab back to the last
    // button before the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), form->control(IDC_MESSWERT_FIND));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(grid->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == grid);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form->control(IDC_PROBENAHME_DOWN));
}

// The caret moves from cell to cell: assistive technology hears one focus announcement per
// movement, naming the new cell's column and the new row's place.
void TestAccessibility::gridMoveIsAnnouncedOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("rowStep");
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << 0;
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 0;
    QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << 1;
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << -1;
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
    QTest::newRow("End") << int(Qt::Key_End) << int(Qt::NoModifier) << 0;
}

void TestAccessibility::gridMoveIsAnnouncedOnce()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, rowStep);
    ScopedMessageRecorder messages;
    auto form = showForm();
    form->OpenFile(gridsCopy());
    CMesswertList *grid = form->MesswertList();
    QVERIFY(grid && grid->GetRowCount() > 2);
    // Row 1, the second editable column: every key above moves somewhere from there.
    QList<int> editable;
    for (int c = 0; c < grid->GetColumnCount(); ++c)
        if (grid->GetEditor(c))
            editable << c;
    QVERIFY(editable.size() >= 3);
    QVERIFY(grid->GoToCell(1, editable.at(1), true));
    QVERIFY(grid->isAncestorOf(QApplication::focusWidget()));
    const int rowBefore = grid->GetCurRow();

    FocusAnnouncements announcements;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(grid->GetCurRow(), rowBefore + rowStep);
    const QList<FocusAnnouncements::Heard> heard = FocusAnnouncements::heard();
    QStringList said;
    for (const auto &h : heard)
        said << h.name + QLatin1String(" / ") + h.description;
    QVERIFY2(heard.size() == 1, qPrintable(said.join(QLatin1String(" | "))));
    const QString column = SpokenLabelText(grid->horizontalHeaderItem(grid->GetCurCol())->text());
    QCOMPARE(heard.first().name, column);
    QCOMPARE(heard.first().description,
             QStringLiteral("Zeile %1 von %2").arg(grid->GetCurRow() + 1).arg(grid->GetRowCount()));
    QCOMPARE(heard.first().object, QApplication::focusWidget());
}

// The editor that has the focus is reached by walking down the tree from the window, below
// the current cell.
void TestAccessibility::gridEditorIsInTheTree()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    form->OpenFile(gridsCopy());
    CProbenahmeList *grid = form->ProbenahmeList();
    const int col = FirstEditableColumn(grid);
    QVERIFY(grid->GoToCell(0, col, true));
    QWidget *editor = grid->GetEditor(col);
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(form.get());
    QAccessibleInterface *found = FindInTree(window, editor);
    QVERIFY(found);
    QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(grid)->tableInterface()->cellAt(0, col);
    QCOMPARE(cell->childCount(), 1);
    QCOMPARE(cell->child(0)->object(), editor);
    QCOMPARE(cell->indexOfChild(cell->child(0)), 0);
    QCOMPARE(cell->focusChild(), cell->child(0));
}

void TestAccessibility::gridMandatoryColumnsAreReadAsSuch()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    form->OpenFile(gridsCopy());
    CProbenahmeList *grid = form->ProbenahmeList();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(grid);
    int marked = 0;
    for (int c = 0; c < grid->GetColumnCount(); ++c) {
        const QString header = grid->horizontalHeaderItem(c)->text();
        const QString spoken = iface->child(c)->text(QAccessible::Name);
        QVERIFY2(!spoken.contains(QLatin1Char('*')), qPrintable(spoken));
        if (header.endsWith(QLatin1String(" *"))) {
            ++marked;
            QCOMPARE(spoken, header.chopped(2) + kMandatory);
            QCOMPARE(iface->tableInterface()->cellAt(0, c)->text(QAccessible::Description), spoken);
            if (QWidget *editor = grid->GetEditor(c)) {
                QVERIFY(grid->GoToCell(0, c, true));
                QCOMPARE(AccessibleName(editor), spoken);
            }
        }
    }
    QVERIFY(marked > 0);
}

// The hint in the empty values grid is readable and read.
void TestAccessibility::gridEmptyAreaHint()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    CMesswertList *grid = form->MesswertList();
    QCOMPARE(grid->GetRowCount(), 0);
    const QString hint = grid->EmptyAreaText();
    QVERIFY(!hint.isEmpty());
    QCOMPARE(QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Description), hint);
    // The darkest pixel of the hint against the background.
    const QImage image = grid->viewport()->grab().toImage();
    const QColor base = grid->palette().color(QPalette::Base);
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, ContrastRatio(image.pixelColor(x, y), base));
    QVERIFY2(best >= 4.5, qPrintable(QString::number(best)));
}

// With an editor open in a grid, Tab from the last control goes on to the first control of the
// form, and Shift+Tab from there back to the last: the editors stand in the grid's place.
void TestAccessibility::tabOrderWithAnOpenEditor()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    form->OpenFile(gridsCopy());
    CMesswertList *grid = form->MesswertList();
    const int col = FirstEditableColumn(grid);
    QVERIFY(grid->GoToCell(0, col, true));
    QWidget *last = form->control(IDC_PRUEFEN);
    QWidget *first = form->control(IDC_UEBERWACHUNGSDATUM);
    last->setFocus(Qt::TabFocusReason);
    QVERIFY(!grid->GetEditor(col)->isHidden());
    QTest::keyClick(last, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), first);
    QTest::keyClick(first, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), last);
    // The grid's open editor follows the control before the grid.
    QWidget *before = form->control(IDC_MESSWERT_ADD);
    QWidget *w = grid;
    for (int i = 0; i < 50 && w != before; ++i)
        w = w->previousInFocusChain();
    QCOMPARE(w, before);
    QVERIFY(grid->isAncestorOf(grid->nextInFocusChain()) || grid->nextInFocusChain() == grid->GetEditor(col));
}

// A grid with the focus and no open editor marks its current cell at 3 : 1 against the
// selected row and against the other rows.
void TestAccessibility::gridFocusMarkIsSeen()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    form->OpenFile(gridsCopy());
    CProbenahmeList *grid = form->ProbenahmeList();
    QVERIFY(grid->GetRowCount() > 1);
    const int col = FirstEditableColumn(grid);
    QVERIFY(grid->GoToCell(0, col, true));
    grid->CommitEditor(false); // as a command does: the editor closes, the grid has the focus
    QTRY_VERIFY(grid->hasFocus());
    QVERIFY(grid->GetEditor(col)->isHidden());
    const QImage image = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(grid->model()->index(0, col));
    const int y = cell.center().y();
    // The row's colours, as drawn: the selected row at the corner of the next cell of the
    // row, and a row that is not selected below.
    const QColor selected = grid->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor white = grid->palette().color(QPalette::Active, QPalette::Base);
    const int besideCol = col + 1 < grid->GetColumnCount() ? col + 1 : col - 1;
    const QRect beside = grid->visualRect(grid->model()->index(0, besideCol));
    QCOMPARE(image.pixelColor(beside.left() + 1, beside.top() + 1).rgb(), selected.rgb());
    const QRect below = grid->visualRect(grid->model()->index(1, col));
    QCOMPARE(image.pixelColor(below.left() + 1, below.top() + 1).rgb(), white.rgb());
    // The mark on the cell's left and right edge.
    for (const QPoint &p : {QPoint(cell.left() + 1, y), QPoint(cell.right() - 1, y), QPoint(cell.center().x(), cell.top() + 1)}) {
        const QColor mark = image.pixelColor(p);
        QVERIFY2(ContrastRatio(mark, selected) >= 3.0,
                 qPrintable(QStringLiteral("%1 on %2").arg(mark.name(), selected.name())));
        QVERIFY2(ContrastRatio(mark, white) >= 3.0, qPrintable(QStringLiteral("%1 on %2").arg(mark.name(), white.name())));
    }
    // Without the focus, no mark.
    form->control(IDC_BETREFF)->setFocus();
    QTRY_VERIFY(!grid->hasFocus());
    const QImage unfocused = grid->viewport()->grab().toImage();
    QCOMPARE(unfocused.pixelColor(cell.left() + 1, y), unfocused.pixelColor(beside.left() + 1, beside.top() + 1));
}

// The editor left open in the grid that lost the focus does not look like the focus.
void TestAccessibility::otherGridsEditorIsGrey()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    form->OpenFile(gridsCopy());
    CProbenahmeList *samplings = form->ProbenahmeList();
    CMesswertList *values = form->MesswertList();
    int col = -1;
    for (int c = 0; c < samplings->GetColumnCount() && col < 0; ++c)
        if (qobject_cast<QLineEdit *>(samplings->GetEditor(c)))
            col = c;
    QVERIFY(samplings->GoToCell(0, col, true));
    QWidget *editor = samplings->GetEditor(col);
    const QColor white = editor->palette().color(QPalette::Active, QPalette::Base);
    values->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!samplings->isAncestorOf(QApplication::focusWidget()));
    if (!editor->isHidden()) {
        const QColor base = editor->palette().color(QPalette::Active, QPalette::Base);
        QVERIFY(base != white);
        QCOMPARE(base, samplings->palette().color(QPalette::Active, QPalette::Highlight));
        // Its text stays readable.
        QVERIFY(ContrastRatio(editor->palette().color(QPalette::Active, QPalette::Text), base) >= 4.5);
    }
    // Back in its grid it is a field again.
    editor->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(editor->palette().color(QPalette::Active, QPalette::Base), white);
}

// Space on the row buttons moves the row and leaves the focus on the button.
void TestAccessibility::rowButtonsKeepTheFocus()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    form->OpenFile(gridsCopy());
    CMesswertList *grid = form->MesswertList();
    QVERIFY(grid->GetRowCount() > 2);
    const int col = FirstEditableColumn(grid);
    QVERIFY(grid->GoToCell(1, col, true));
    for (int id : {IDC_MESSWERT_DOWN, IDC_MESSWERT_UP}) {
        QWidget *button = form->control(id);
        button->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), button);
        const int row = grid->GetSelectedRow();
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(grid->GetSelectedRow(), id == IDC_MESSWERT_DOWN ? row + 1 : row - 1);
        QCOMPARE(QApplication::focusWidget(), button);
    }
}

// --- the fault list, the clipboard import, the preview, the view -----------------------------

namespace {
QList<CheckResult> TwoFaults()
{
    CheckResult a;
    a.outcome = Outcome::message(202);
    a.place = CheckPlace::header(IDC_LABOR);
    CheckResult b;
    b.outcome = Outcome::message(202);
    b.place = CheckPlace::sampling(0, 1);
    return {a, b};
}
} // namespace

void TestAccessibility::faultListTableIsNamed()
{
    ScopedMessageRecorder messages;
    CFehlerListeDlg dlg(TwoFaults());
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QCOMPARE(AccessibleName(dlg.List()), QStringLiteral("2 Fehler"));
    QCOMPARE(QAccessible::queryAccessibleInterface(dlg.List())->text(QAccessible::Name), QStringLiteral("2 Fehler"));
}

void TestAccessibility::tablesAreLeftByKeyboard_data()
{
    QTest::addColumn<int>("dialog");
    QTest::newRow("fault list") << int(CFehlerListeDlg::IDD);
    QTest::newRow("clipboard import") << 151;
}

void TestAccessibility::tablesAreLeftByKeyboard()
{
    QFETCH(int, dialog);
    ScopedMessageRecorder messages;
    QApplication::clipboard()->setText(QStringLiteral("0001\t<\t1,5\n0002\t\t2"));
    std::unique_ptr<CTemplateDialog> dlg;
    if (dialog == CFehlerListeDlg::IDD)
        dlg = std::make_unique<CFehlerListeDlg>(TwoFaults());
    else
        dlg = CreateDialog(dialog);
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    QTableWidget *t = dialog == CFehlerListeDlg::IDD ? static_cast<CFehlerListeDlg *>(dlg.get())->List()
                                                     : static_cast<CZwischenablageImportDlg *>(dlg.get())->table();
    QVERIFY(t && t->rowCount() > 1 && t->columnCount() > 1);
    auto outside = [t] { return QApplication::focusWidget() && QApplication::focusWidget() != t && !t->isAncestorOf(QApplication::focusWidget()); };
    auto enter = [t](int row, int col) {
        t->setFocus(Qt::TabFocusReason);
        t->setCurrentCell(row, col);
        QTRY_VERIFY(t->hasFocus());
    };
    // Ctrl+Tab and Ctrl+Shift+Tab leave from the middle.
    enter(0, 1);
    QTest::keyClick(t, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(outside());
    QWidget *next = QApplication::focusWidget();
    enter(0, 1);
    QTest::keyClick(t, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(outside());
    QWidget *previous = QApplication::focusWidget();
    QVERIFY(previous != next);
    // Tab moves between the cells, and at either end leaves instead of wrapping around.
    enter(0, 0);
    QTest::keyClick(t, Qt::Key_Tab);
    QVERIFY(t->hasFocus());
    QCOMPARE(t->currentColumn(), 1);
    enter(0, 0);
    QTest::keyClick(t, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), previous);
    enter(t->rowCount() - 1, t->columnCount() - 1);
    QTest::keyClick(t, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
}

// The preview's tool bar: every button is reached with Tab and has a name that says what it does.
void TestAccessibility::previewButtonsAreFocusableAndNamed()
{
    const QString pdf = m_Dir.filePath(QStringLiteral("preview.pdf"));
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Seite 1"));
        writer.newPage();
        painter.drawText(100, 100, QStringLiteral("Seite 2"));
    }
    CDruckvorschauDlg dlg(pdf, QStringLiteral("Druckvorschau"));
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    auto *bar = dlg.findChild<QToolBar *>();
    QVERIFY(bar);
    QStringList names;
    for (QAction *action : bar->actions()) {
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        if (!button)
            continue;
        QVERIFY2(button->focusPolicy() & Qt::TabFocus, qPrintable(action->text()));
        const QString name = QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        QVERIFY2(name.size() > 1, qPrintable(name)); // not a symbol
        names << name;
    }
    QVERIFY(names.contains(QStringLiteral("Verkleinern")));
    QVERIFY(names.contains(QStringLiteral("Vergrößern")));
    QCOMPARE(QAccessible::queryAccessibleInterface(dlg.PageBox())->text(QAccessible::Name), QStringLiteral("Seite"));
    QCOMPARE(QAccessible::queryAccessibleInterface(dlg.View())->text(QAccessible::Name), QStringLiteral("Seitenansicht"));
    QCOMPARE(QAccessible::queryAccessibleInterface(dlg.ZoomBox())->text(QAccessible::Name), QStringLiteral("Zoom"));
}

void TestAccessibility::escapeClosesTheViewFromThePage()
{
    xml::Document doc;
    QVERIFY(doc.load(testDataPath(QStringLiteral("report_small.qd"))));
    CAnsichtDruckenDlg dlg(QStringLiteral("report_small.qd"));
    dlg.SetDocuments(&doc, &ReferenceData());
    QSignalSpy spy(dlg.Browser(), &ReportView::DocumentComplete);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QVERIFY(QTest::qWaitFor([&] { return spy.count() > 0; }, kLoadTimeoutMs));
    dlg.Browser()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(QApplication::focusWidget() && (QApplication::focusWidget() == dlg.Browser()
                                                || dlg.Browser()->isAncestorOf(QApplication::focusWidget())));
    QSignalSpy rejected(&dlg, &QDialog::rejected);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(rejected.count(), 1);
    QVERIFY(!dlg.isVisible());
}


// The keyboard alone reaches every control of the fault list, the clipboard import and the
// print preview with Tab (Ctrl+Tab out of tables), and each speaks a name; the walk comes
// round to where it began.
void TestAccessibility::keyboardWalksTheOtherDialogs()
{
    ScopedMessageRecorder messages;
    QApplication::clipboard()->setText(QStringLiteral("0001\t<\t1,5\n0002\t\t2"));
    const QString pdf = m_Dir.filePath(QStringLiteral("walk.pdf"));
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Seite 1"));
    }
    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.push_back(std::make_unique<CFehlerListeDlg>(TwoFaults()));
    dialogs.push_back(std::make_unique<CZwischenablageImportDlg>());
    dialogs.push_back(std::make_unique<CDruckvorschauDlg>(pdf, QStringLiteral("Druckvorschau")));
    for (const auto &dlg : dialogs) {
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        const QList<QWidget *> expected = FocusableWidgets(dlg.get());
        QVERIFY(expected.size() > 2);
        QWidget *start = expected.first();
        start->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(QApplication::focusWidget());
        QWidget *first = QApplication::focusWidget();
        QSet<QWidget *> visited;
        QStringList path;
        bool round = false;
        for (int step = 0; step < 200 && !round; ++step) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY2(focus && focus->window() == dlg.get(), qPrintable(path.join(QLatin1String(" > "))));
            bool inList = false;
            for (QWidget *w = focus; w && w != dlg.get(); w = w->parentWidget()) {
                visited.insert(w);
                inList = inList || qobject_cast<QAbstractItemView *>(w);
            }
            const QString name = AccessibleName(focus).isEmpty() && focus->parentWidget()
                                     ? AccessibleName(focus->parentWidget())
                                     : AccessibleName(focus);
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(QStringLiteral("%1 has no name").arg(focus->metaObject()->className())));
            path << name;
            QTest::keyClick(focus, Qt::Key_Tab, inList ? Qt::ControlModifier : Qt::NoModifier);
            round = QApplication::focusWidget() == first;
        }
        QVERIFY2(round, qPrintable(path.join(QLatin1String(" > "))));
        for (QWidget *w : expected) {
            // Tab reaches the chosen radio button of a group (the arrows the others), and the
            // field of a spin box or combo box through the box.
            if (auto *radio = qobject_cast<QRadioButton *>(w); radio && !radio->isChecked())
                continue;
            bool reached = visited.contains(w);
            for (QWidget *p = w->parentWidget(); p && !reached; p = p->parentWidget())
                reached = visited.contains(p) && (qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QComboBox *>(p));
            QVERIFY2(reached, qPrintable(QStringLiteral("%1 \"%2\" not reached: %3")
                                                         .arg(w->metaObject()->className(), AccessibleName(w),
                                                              path.join(QLatin1String(" > ")))));
        }
        dlg->hide();
    }
}

// --- message boxes and the report view ---------------------------------------------------------

void TestAccessibility::messageBoxExposesItsText()
{
    InstallMessageBoxService();
    const QString text = QStringLiteral("Möchten Sie das Programm beenden?");
    QString description, name;
    QStringList texts;
    auto found = onNextModalDialog([&](QDialog *dlg) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(dlg);
        name = iface->text(QAccessible::Name);
        description = iface->text(QAccessible::Description);
        CollectTexts(iface, &texts);
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    const MsgAnswer answer = AskQuestion(text, MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::No);
    SetMessageService(nullptr);
    QVERIFY(*found);
    QCOMPARE(answer, MsgAnswer::No);
    QCOMPARE(name, ProgramTitle());
    QCOMPARE(description, text);
    QVERIFY(texts.contains(text)); // the label inside speaks it as well
    QVERIFY(texts.contains(QStringLiteral("Ja")));
    QVERIFY(texts.contains(QStringLiteral("Nein")));
}

void TestAccessibility::reportViewExposesThePageText_data()
{
    QTest::addColumn<int>("report");
    QTest::addColumn<QString>("cell"); // a value of the report's header table
    QTest::newRow("Report 1") << 0 << QStringLiteral("6110/1234/56789");
    QTest::newRow("Report gemäß Schnittstellenformat") << 1 << QStringLiteral("2.0");
}

void TestAccessibility::reportViewExposesThePageText()
{
    QFETCH(int, report);
    QFETCH(QString, cell);
    xml::Document doc;
    QVERIFY(doc.load(testDataPath(QStringLiteral("report_small.qd"))));
    CAnsichtDruckenDlg dlg(QStringLiteral("report_small.qd"));
    dlg.SetDocuments(&doc, &ReferenceData());
    QSignalSpy spy(dlg.Browser(), &ReportView::DocumentComplete);
    dlg.show();
    QVERIFY(QTest::qWaitFor([&] { return spy.count() > 0 && dlg.Browser()->ReadyState() == ReportView::READYSTATE_COMPLETE; },
                            kLoadTimeoutMs));
    // A screen reader is listening: Qt's accessibility turns active, and the engine follows it.
    // (The offscreen platform has no accessibility bus: QAccessible::isActive() stays false, and
    // only a change of state reaches the engine, which listens once it has started.)
    QAccessible::setActive(true);
    const auto quiet = qScopeGuard([] { QAccessible::setActive(false); });
    if (report != dlg.ReportList()->currentIndex()) {
        spy.clear();
        dlg.ReportList()->setCurrentIndex(report);
        QVERIFY(QTest::qWaitFor([&] { return spy.count() > 0 && dlg.Browser()->ReadyState() == ReportView::READYSTATE_COMPLETE; },
                                kLoadTimeoutMs));
    }

    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(dlg.Browser());
    QVERIFY(view);
    QCOMPARE(view->text(QAccessible::Name), QStringLiteral("Reportansicht"));
    // The page's own words appear in the view's accessibility tree.
    QStringList texts;
    const bool ok = QTest::qWaitFor(
        [&] {
            texts.clear();
            CollectTexts(view, &texts);
            // The report chosen (not the one before it) is in the tree.
            return texts.join(QLatin1Char('\n')).contains(QLatin1String("Lfd. Nr. der Probenahmestelle"))
                && texts.join(QLatin1Char('\n')).contains(report == 0 ? QStringLiteral("Messprogramm:") : QStringLiteral("Schnittstellenversion:"));
        },
        kLoadTimeoutMs);
    QVERIFY2(ok, qPrintable(texts.mid(0, 40).join(QLatin1String(" | "))));
    // The heading, and the cells of the tables as cells.
    QVERIFY(texts.contains(QStringLiteral("Anlagenüberwachung - Analysenergebnisse")));
    QStringList cells;
    CollectRole(view, QAccessible::Cell, &cells);
    bool found = false;
    for (const QString &c : std::as_const(cells))
        found = found || c.split(QLatin1Char(' ')).contains(cell);
    QVERIFY2(found, qPrintable(cells.mid(0, 20).join(QLatin1String(" | "))));
    dlg.hide();
}

// The objects the engine makes for the nodes of a page's accessibility tree are plain QObjects
// under the view, one tree per page. The document object of the page shown is the one with a
// live interface.
QObject *ShownDocumentObject(QWidget *view)
{
    for (QObject *child : view->children()) {
        if (child->metaObject() != &QObject::staticMetaObject)
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(child);
        if (iface && iface->role() == QAccessible::WebDocument)
            return child;
    }
    return nullptr;
}

// The trees under the view: its plain objects that hold node objects.
int TreesUnder(QWidget *view)
{
    int n = 0;
    for (QObject *child : view->children())
        if (child->metaObject() == &QObject::staticMetaObject && !child->children().isEmpty())
            ++n;
    return n;
}

void TestAccessibility::reportViewBuildsOneTreeAndOnlyForAReader()
{
    // Without assistive technology the engine builds no accessibility tree for the report: for
    // a long report the tree costs gigabytes and keeps the engine busy long after the page has
    // loaded. When a screen reader comes (Qt's accessibility becomes active), it is built.
    // Every rendering then shows a new page with a tree of its own; the trees of the pages
    // before it must not stay behind in the view (they did, a whole tree for each rendering).
    QVERIFY(!QAccessible::isActive());
    xml::Document doc;
    QVERIFY(doc.load(testDataPath(QStringLiteral("report_small.qd"))));
    CAnsichtDruckenDlg dlg(QStringLiteral("report_small.qd"));
    dlg.SetDocuments(&doc, &ReferenceData());
    dlg.show();
    ReportView *view = dlg.Browser();
    QVERIFY(QTest::qWaitFor([&] { return view->ReadyState() == ReportView::READYSTATE_COMPLETE; }, kLoadTimeoutMs));
    // The tree of a page this small is there within a few hundred milliseconds when it is built.
    QTest::qWait(1500);
    QCOMPARE(TreesUnder(view), 0);
    // A screen reader is listening (see reportViewExposesThePageText).
    QAccessible::setActive(true);
    const auto quiet = qScopeGuard([] { QAccessible::setActive(false); });
    QVERIFY(QTest::qWaitFor([&] { return ShownDocumentObject(view) != nullptr; }, kLoadTimeoutMs));
    for (int i = 0; i < 3; ++i) {
        QPointer<QObject> before = ShownDocumentObject(view);
        dlg.Render();
        QCOMPARE(view->ReadyState(), long(ReportView::READYSTATE_COMPLETE));
        QVERIFY(view->LastLoadSucceeded());
        QVERIFY(QTest::qWaitFor([&] { QObject *now = ShownDocumentObject(view); return now && now != before; },
                                kLoadTimeoutMs));
    }
    // The shown page's tree is read as before, and it is the only one.
    QStringList texts;
    CollectTexts(QAccessible::queryAccessibleInterface(view), &texts);
    QVERIFY(texts.contains(QStringLiteral("Anlagenüberwachung - Analysenergebnisse")));
    QVERIFY2(QTest::qWaitFor([&] { return TreesUnder(view) == 1; }, kLoadTimeoutMs),
             qPrintable(QStringLiteral("%1 trees under the view").arg(TreesUnder(view))));
    dlg.hide();
}

// --- keyboard ----------------------------------------------------------------------------------

void TestAccessibility::keyboardReachesEveryButtonCommand()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder files;
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setText(QString());

    auto *raw = new KeyboardForm;
    auto form = showForm(raw);
    form->OpenFile(gridsCopy());

    // Every modal dialog a command opens is closed with the keyboard: Escape.
    QList<int> dialogsClosed;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dlg && dlg != form.get()) {
            auto *templated = qobject_cast<CTemplateDialog *>(dlg);
            dialogsClosed << (templated ? templated->templateId() : 0);
            QWidget *target = dlg->focusWidget() ? dlg->focusWidget() : dlg;
            QTest::keyClick(target, Qt::Key_Escape);
        }
    });
    closer.start();

    const QList<int> buttons = {IDC_BEURTEILUNG,     IDC_PROBENAHME_KOPIEREN, IDC_PROBENAHME_DELETE, IDC_PROBENAHME_UP,
                                IDC_PROBENAHME_DOWN, IDC_MESSWERT_FIND,       IDC_MESSWERT_ADD,      IDC_MESSWERT_DELETE,
                                IDC_MESSWERT_UP,     IDC_MESSWERT_DOWN,       IDC_INFO,              IDC_HILFE,
                                IDC_NEU,             IDC_OEFFNEN,             IDC_SPEICHERN,         IDC_SPEICHERN_UNTER,
                                IDC_IMPORTIEREN,     IDC_EXPORTIEREN,         IDC_ANSICHT_DRUCKEN,   IDC_PRUEFEN};
    QSet<int> pressed;
    QStringList path;
    form->control(IDC_UEBERWACHUNGSDATUM)->setFocus(Qt::TabFocusReason);
    for (int step = 0; step < 600 && pressed.size() < buttons.size(); ++step) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus && focus->window() == form.get(), qPrintable(path.join(QLatin1Char(' '))));
        const int id = CTemplateDialog::controlId(focus);
        if (buttons.contains(id) && !pressed.contains(id)) {
            pressed.insert(id);
            path << QStringLiteral("[%1]").arg(id);
            const int before = raw->dispatched.size();
            QTest::keyClick(focus, Qt::Key_Space);
            // The window manager gives the form back its activation after a closed dialog.
            QApplication::setActiveWindow(form.get());
            QVERIFY2(raw->dispatched.size() > before && raw->dispatched.constLast() == id,
                     qPrintable(QStringLiteral("Space on %1 ran no command").arg(id)));
            QTest::qWait(0);
            continue;
        }
        path << QString::number(id);
        // Lists and grids use Tab themselves: Ctrl+Tab leaves them.
        bool inList = false;
        for (QWidget *w = focus; w && w != form.get(); w = w->parentWidget())
            inList = inList || qobject_cast<QAbstractItemView *>(w);
        QTest::keyClick(focus, Qt::Key_Tab, inList ? Qt::ControlModifier : Qt::NoModifier);
    }
    closer.stop();
    QList<int> missing;
    for (int id : buttons)
        if (!pressed.contains(id))
            missing << id;
    QVERIFY2(missing.isEmpty(), qPrintable(path.join(QLatin1Char(' '))));
    // The commands that open dialogs did (about box, assessment, view/print) and were closed.
    QVERIFY(dialogsClosed.contains(100));
    QVERIFY(dialogsClosed.contains(148));
    QVERIFY(dialogsClosed.contains(131));
    QCOMPARE(raw->opened.size(), 1); // Hilfe
    QVERIFY(!files.recorder.calls.isEmpty()); // Öffnen, Speichern unter, Importieren
}

void TestAccessibility::bitmapButtonsShowTheFocus()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    for (int id : {IDC_PROBENAHME_DELETE, IDC_PROBENAHME_UP, IDC_PROBENAHME_DOWN, IDC_MESSWERT_FIND, IDC_MESSWERT_ADD,
                   IDC_MESSWERT_DELETE, IDC_MESSWERT_UP, IDC_MESSWERT_DOWN}) {
        CBitmapButton *button = form->bitmapButton(id);
        QVERIFY(button && button->hasImages());
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        form->control(IDC_UEBERWACHUNGSDATUM)->setFocus();
        const QImage unfocused = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(button->currentState(), CBitmapButton::Focused);
        const QImage focused = button->grab().toImage();
        QVERIFY2(focused != unfocused, qPrintable(QString::number(id)));
    }
}

void TestAccessibility::columnAssignmentByKeyboard()
{
    // The clipboard import assigns a column through its header's menu; the keyboard opens that
    // menu from a cell of the column.
    ScopedMessageRecorder messages;
    QApplication::clipboard()->setText(QStringLiteral("0001\t<\t1,5\n0002\t\t2"));
    CZwischenablageImportDlg dlg;
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QTableWidget *t = dlg.table();
    QVERIFY(t && t->columnCount() >= 3);
    const QString before = t->horizontalHeaderItem(2)->text();
    t->setFocus(Qt::TabFocusReason);
    t->setCurrentCell(0, 2);
    QTest::keyClick(t, Qt::Key_F10, Qt::ShiftModifier);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // The first entry: "Parameter".
    const QString first = menu->actions().constFirst()->text();
    QVERIFY(before != first);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(t->horizontalHeaderItem(2)->text(), first);
    QCOMPARE(AccessibleName(t), QStringLiteral("Messdaten aus Zwischenablage"));
}

// --- colours -----------------------------------------------------------------------------------

void TestAccessibility::formContrast()
{
    ScopedMessageRecorder messages;
    auto form = showForm();
    struct Pair
    {
        QWidget *w;
        QPalette::ColorRole fg, bg;
    };
    const QList<Pair> pairs = {
        {form->label(IDC_LABEL_LABOR), QPalette::WindowText, QPalette::Window},
        {form->control(IDC_BETREFF), QPalette::Text, QPalette::Base},
        {form->control(IDC_LABOR), QPalette::ButtonText, QPalette::Button},
        {form->control(IDC_PRUEFEN), QPalette::ButtonText, QPalette::Button},
        {form->control(IDC_PROBENAHME_LIST), QPalette::Text, QPalette::Base},
        {form->control(IDC_PROBENAHME_LIST), QPalette::HighlightedText, QPalette::Highlight},
        {form->control(IDC_MESSWERT_LIST), QPalette::HighlightedText, QPalette::Highlight},
    };
    for (const Pair &p : pairs) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QPalette pal = p.w->palette();
            const double ratio = ContrastRatio(pal.color(group, p.fg), pal.color(group, p.bg));
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 %2/%3: %4 (%5 on %6)")
                                                  .arg(CTemplateDialog::controlId(p.w))
                                                  .arg(p.fg)
                                                  .arg(p.bg)
                                                  .arg(ratio)
                                                  .arg(pal.color(group, p.fg).name(), pal.color(group, p.bg).name())));
        }
    }
    QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
    QCOMPARE(ContrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
}

void TestAccessibility::inactiveSelectionStaysVisible_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<int>("control");
    QTest::newRow("samplings") << 102 << int(IDC_PROBENAHME_LIST);
    QTest::newRow("values") << 102 << int(IDC_MESSWERT_LIST);
    QTest::newRow("parameter search") << 149 << 1046;
    QTest::newRow("clipboard import") << 151 << 1046;
}

void TestAccessibility::inactiveSelectionStaysVisible()
{
    QFETCH(int, dialog);
    QFETCH(int, control);
    ScopedMessageRecorder messages;
    std::unique_ptr<CTemplateDialog> dlg = CreateDialog(dialog);
    QVERIFY(dlg);
    QWidget *list = dlg->itemView(control);
    QVERIFY(list);
    const QPalette pal = list->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // The selected row's text, and the selected row against the other rows (3 : 1, as for
        // any part that must be seen).
        QVERIFY(ContrastRatio(pal.color(group, QPalette::HighlightedText), pal.color(group, QPalette::Highlight)) >= 4.5);
        QVERIFY(ContrastRatio(pal.color(group, QPalette::Highlight), pal.color(group, QPalette::Base)) >= 3.0);
    }
    QCOMPARE(pal.color(QPalette::Inactive, QPalette::Highlight), pal.color(QPalette::Active, QPalette::Highlight));
}

void TestAccessibility::reportContrast_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("report1") << QStringLiteral("report1.xsl");
    QTest::newRow("report2") << QStringLiteral("report2.xsl");
}

void TestAccessibility::reportContrast()
{
    QFETCH(QString, file);
    const QString style = ReportStyle(file);
    QVERIFY(!style.isEmpty());
    // The text colour (black unless the style sheet sets one) against every background.
    QColor text(Qt::black);
    const QRegularExpression colour(QStringLiteral("(?<![-\\w])color\\s*:\\s*(#[0-9A-Fa-f]{3,6})"));
    for (auto it = colour.globalMatch(style); it.hasNext();)
        text = QColor(it.next().captured(1));
    QList<QColor> backgrounds = {Qt::white};
    const QRegularExpression background(QStringLiteral("background(?:-color)?\\s*:\\s*(#[0-9A-Fa-f]{3,6})"));
    for (auto it = background.globalMatch(style); it.hasNext();)
        backgrounds << QColor(it.next().captured(1));
    QVERIFY(backgrounds.size() > 1);
    for (const QColor &bg : backgrounds) {
        const double ratio = ContrastRatio(text, bg);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3").arg(text.name(), bg.name()).arg(ratio)));
    }
}

TIVOR_ENGINE_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
