// The list of every fault in the main form: Shift+F9 and the context menu of "Prüfen" run the
// full check and show its faults (number, text, place) in the order of the check's steps; the
// first row is what "Prüfen (F9)" shows, and a double-click on a row opens its place as F9 does.

#include "TestSupport.h"
#include "gui/GuiTestSupport.h"

#include "ui/Platform.h"
#include "dialogs/CFehlerListeDlg.h"
#include "document/Documents.h"
#include "document/ReferenceData.h"
#include "document/xml/Xml.h"
#include "grids/CMesswertList.h"
#include "grids/CProbenahmeList.h"
#include "mainform/CUeberwachungDlg.h"
#include "ui/ResourceIds.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ids;

namespace {

// Records what is shown and where the focus is at that moment; questions are answered No.
class WatchingMessages : public IMessageServiceWithDefault
{
public:
    std::function<QString()> where;
    QStringList texts;
    QStringList places;

    MsgAnswer showWithDefault(const QString &text, MsgButtons buttons, MsgIcon, MsgAnswer) override
    {
        texts << text;
        places << (where ? where() : QString());
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
};

// What the dialog showed: its rows ("number|message|place") and the full texts.
struct ShownList
{
    QStringList rows;
    QStringList fullTexts;
    QList<CheckPlace> places;
};

ShownList ReadList(CFehlerListeDlg *dlg)
{
    ShownList shown;
    QTableWidget *list = dlg->List();
    for (int row = 0; list && row < list->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < CFehlerListeDlg::COL_COUNT; ++col)
            cells << list->item(row, col)->text();
        shown.rows << cells.join(QLatin1Char('|'));
        shown.fullTexts << list->item(row, CFehlerListeDlg::COL_MELDUNG)->toolTip();
    }
    for (const CheckResult &r : dlg->Faults())
        shown.places << r.place;
    return shown;
}

// Where a place lies in the form's words: "H <control>", "S <row> <column>", "V <sampling>
// <row> <column>".
QString PlaceKey(const CheckPlace &p)
{
    switch (p.kind) {
    case CheckPlace::Kind::Header: return QStringLiteral("H %1").arg(p.nControl);
    case CheckPlace::Kind::Sampling: return QStringLiteral("S %1 %2").arg(p.nSamplingRow).arg(p.nSamplingColumn);
    case CheckPlace::Kind::Value:
        return QStringLiteral("V %1 %2 %3").arg(p.nSamplingRow).arg(p.nValueRow).arg(p.nValueColumn);
    case CheckPlace::Kind::None: break;
    }
    return QStringLiteral("-");
}

// Where the form's focus is, in the same words: an open cell editor of a grid, or a header
// control. The form's own focus widget: it is the one that has the focus once the form is the
// active window again after the list closed.
QString FocusKey(CUeberwachungDlg *form)
{
    QWidget *focus = form->focusWidget();
    CProbenahmeList *samplings = form->ProbenahmeList();
    CMesswertList *values = form->MesswertList();
    if (focus && focus == samplings->GetEditor(samplings->GetCurCol()))
        return QStringLiteral("S %1 %2").arg(samplings->GetCurRow()).arg(samplings->GetCurCol());
    if (focus && focus == values->GetEditor(values->GetCurCol()))
        return QStringLiteral("V %1 %2 %3").arg(samplings->GetSelectedRow()).arg(values->GetCurRow()).arg(values->GetCurCol());
    for (QWidget *w = focus; w && w != form; w = w->parentWidget())
        if (CTemplateDialog::controlId(w) >= 0)
            return QStringLiteral("H %1").arg(CTemplateDialog::controlId(w));
    return QStringLiteral("?");
}

// A double-click as the platform delivers it: press, release, press, double-click, release.
void DoubleClick(QWidget *w, const QPoint &pos)
{
    const QPointF local(pos);
    const QPointF global(w->mapToGlobal(pos));
    const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease};
    for (QEvent::Type type : types) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

} // namespace

class TestFehlerListe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listOfEveryFault_data();
    void listOfEveryFault();
    void contextMenuOfCheck();
    void pendingCellEditIsChecked();
    void noFaultNoList();

private:
    // A copy of plausibility.qd with the edits "xpath attribute=value", opened in a new form.
    std::unique_ptr<CUeberwachungDlg> openForm(const QStringList &edits);

    QTemporaryDir m_Dir;
};

void TestFehlerListe::initTestCase()
{
    QVERIFY(m_Dir.isValid());
    const Outcome o = ReferenceData().LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

void TestFehlerListe::init()
{
    // The test files lie below the system's temporary directory, which the directory rule refuses.
    Platform::OverrideTempDirectory(QStringLiteral("/nonexistent-tivor-temp/"));
    Platform::OverrideWindowsDirectory(QString());
}

void TestFehlerListe::cleanup()
{
    Platform::OverrideTempDirectory(QString());
    Platform::OverrideWindowsDirectory(QString());
    SetMessageService(nullptr);
}

std::unique_ptr<CUeberwachungDlg> TestFehlerListe::openForm(const QStringList &edits)
{
    return OpenFormOnEditedCopy(testDataPath(QStringLiteral("plausibility.qd")), edits,
                                m_Dir.filePath(QStringLiteral("fall.qd")));
}

void TestFehlerListe::listOfEveryFault_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QStringList>("rows"); // "number|place" per row

    QTest::newRow("header field, value, sampling")
        << QStringList{"*/Kopf Betreff=", "*/P[2] Probenahme_Datum=31.02.2004", "*/P[1]/W[1] Messwert=1.5"}
        << QStringList{"1004|Betreff", "1204|Probenahme 1, Messwert 1, Messwert",
                       "1101|Probenahme 2, Datum"};
    QTest::newRow("unknown parameter first")
        << QStringList{"*/P[1]/W[1] Parameter=0815", "*/P[2] Medium=GW", "*/P[2]/W[2] Probenvorbehandlung=X"}
        << QStringList{"1206|Probenahme 1, Messwert 1, Parameter", "1108|Probenahme 2, Medium",
                       "1208|Probenahme 2, Messwert 2, Probenvorbehandlung"};
    QTest::newRow("times and kinds of sampling")
        << QStringList{"*/P[1] Probenahme_Uhrzeit=", "*/P[2] Probengewinnung=", "*/P[2]/W[1] Sonderzeichen=B"}
        << QStringList{"1102|Probenahme 1, Uhrzeit", "1105|Probenahme 2, Probengewinnung",
                       "1203|Probenahme 2, Messwert 1, Messwert"};
    QTest::newRow("kind of object with a name")
        << QStringList{"*/Kopf Art_des_ueberwachten_Objekts=Messnetz", "*/P[2]/W[2] Parameter=01"}
        << QStringList{"1005|Kennzahl", "1006|Name", "1207|Probenahme 2, Messwert 2, Parameter"};
}

void TestFehlerListe::listOfEveryFault()
{
    QFETCH(QStringList, edits);
    QFETCH(QStringList, rows);

    auto form = openForm(edits);
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    WatchingMessages messages;
    messages.where = [&] { return FocusKey(form.get()); };
    SetMessageService(&messages);

    // Shift+F9 from a header field: the list beside the form, then a double-click on its first row.
    form->edit(IDC_BETREIBER)->setFocus();
    QTest::keyClick(form->edit(IDC_BETREIBER), Qt::Key_F9, Qt::ShiftModifier);
    CFehlerListeDlg *dlg = form->FaultPanel();
    QVERIFY(dlg);
    QVERIFY(dlg->isVisible());
    const ShownList shown = ReadList(dlg);
    QTableWidget *list = dlg->List();
    const QRect cell = list->visualItemRect(list->item(0, CFehlerListeDlg::COL_MELDUNG));
    DoubleClick(list->viewport(), cell.center());
    QVERIFY(dlg->isVisible()); // the list stays
    QVERIFY(messages.texts.isEmpty());

    QStringList numbersAndPlaces;
    for (const QString &row : shown.rows) {
        const QStringList cells = row.split(QLatin1Char('|'));
        numbersAndPlaces << cells.at(0) + QLatin1Char('|') + cells.at(2);
    }
    QCOMPARE(numbersAndPlaces, rows);

    // The double-click opened the first row's place.
    QApplication::setActiveWindow(form.get()); // the offscreen platform does not do it itself
    const QString firstPlace = PlaceKey(shown.places.first());
    QCOMPARE(FocusKey(form.get()), firstPlace);

    // F9 from elsewhere shows the first row's message at the first row's place.
    form->ProbenahmeList()->HideEditor();
    form->MesswertList()->HideEditor();
    form->edit(IDC_BETREIBER)->setFocus();
    QTest::keyClick(form->edit(IDC_BETREIBER), Qt::Key_F9);
    QCOMPARE(messages.texts.size(), 1);
    QCOMPARE(messages.texts.first(), shown.fullTexts.first());
    QCOMPARE(shown.rows.first().split(QLatin1Char('|')).at(1),
             QString(messages.texts.first()).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    QCOMPARE(messages.places.first(), firstPlace);
}

void TestFehlerListe::contextMenuOfCheck()
{
    auto form = openForm({"*/P[2] Medium=GW", "*/P[1]/W[2] Messwert=150"});
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    ScopedMessageRecorder messages;

    QStringList menuTexts;
    ShownList shown;
    bool bMenu = false;
    QTimer::singleShot(0, qApp, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        bMenu = true;
        for (QAction *a : menu->actions())
            menuTexts << a->text();
        menu->setActiveAction(menu->actions().value(0));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QAbstractButton *check = form->button(IDC_PRUEFEN);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), check->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(check, &event);

    QVERIFY(bMenu);
    QTRY_VERIFY(form->FaultPanel());
    shown = ReadList(form->FaultPanel());
    QCOMPARE(menuTexts, QStringList{QStringLiteral("Alle Fehler anzeigen (Umschalt+F9)")});
    QCOMPARE(shown.rows, (QStringList{
                             QStringLiteral("1205|Der Unterschlüssel <150> ist ungültig.|Probenahme 1, Messwert 2, Messwert"),
                             QStringLiteral("1108|Das Medium der Probenahme <GW> ist ungültig.|Probenahme 2, Medium")}));
    QVERIFY(messages.recorder.texts().isEmpty());
}

void TestFehlerListe::pendingCellEditIsChecked()
{
    // As before every command, the cell being typed in is committed first.
    auto form = openForm({});
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    ScopedMessageRecorder messages;
    CMesswertList *values = form->MesswertList();
    form->ProbenahmeList()->SelectRow(1);
    QVERIFY(values->GoToCell(0, ValueColumn::Messwert, true));
    auto *field = qobject_cast<QLineEdit *>(values->GetEditor(ValueColumn::Messwert));
    QVERIFY(field);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("2x"));

    QTest::keyClick(field, Qt::Key_F9, Qt::ShiftModifier);
    QVERIFY(form->FaultPanel());
    const ShownList shown = ReadList(form->FaultPanel());
    QCOMPARE(shown.rows, QStringList{QStringLiteral("1204|Der Messwert <2x> ist ungültig.|Probenahme 2, Messwert 1, Messwert")});
}

void TestFehlerListe::noFaultNoList()
{
    auto form = openForm({});
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    ScopedMessageRecorder messages;
    auto found = onNextModalDialog([](QDialog *d) { d->reject(); });
    form->OnCommand(CUeberwachungDlg::ID_ALLE_FEHLER);
    QVERIFY(!*found);
    QCOMPARE(messages.recorder.texts(), QStringList{FormatMessage(500)});
}

QTEST_MAIN(TestFehlerListe)
#include "tst_fehlerliste.moc"
