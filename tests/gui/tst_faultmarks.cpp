// Faults where they are: the form marks every header field and grid cell at fault as the user
// edits (a value's format at once, every fault after a check), the list of every fault stays
// beside the form and follows the edits, a status line says what Save and Export wrote where,
// the import offers every exchange file type first, a sub-key value explains its code, and the
// window keeps its place.

#include "TestSupport.h"
#include "gui/GuiTestSupport.h"

#include "dialogs/CFehlerListeDlg.h"
#include "document/Documents.h"
#include "document/ReferenceData.h"
#include "document/SubKeyCatalogue.h"
#include "document/xml/Xml.h"
#include "grids/CMesswertList.h"
#include "grids/CProbenahmeList.h"
#include "grids/FaultMarks.h"
#include "mainform/CUeberwachungDlg.h"
#include "mainform/FaultWatch.h"
#include "ui/FieldMark.h"
#include "ui/Platform.h"
#include "ui/ResourceIds.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ids;

// Drives the form with simulated keys and clicks and then reads the marks, tool tips, list rows
// and status text back from its widgets. Key data is loaded once into the shared ReferenceData(),
// and the tests then open their forms through openForm(), which works on a copy of one sample
// file. Files the tests write land in a single temporary folder, and message boxes and file
// dialogs go to scoped recorders, so nothing waits for a person. Marks that appear after an edit
// come with a delay, so those checks poll, while results of a key or click handled directly are
// compared at once.
class TestFaultMarks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formatFaultMarkedWhenCellIsLeft_data();
    void formatFaultMarkedWhenCellIsLeft();
    void headerFieldMarkedWhenLeft();
    void everyFaultMarkedAfterCheck();
    void panelStaysAndFollowsEdits();
    void statusLineAfterSaveAndExport();
    void importOffersEveryTypeFirst();
    void subKeyExplained();
    void windowKeepsItsPlace();

private:
    // The caller owns the form, which therefore closes down at the end of the test or block that
    // opened it.
    std::unique_ptr<CUeberwachungDlg> openForm(const QStringList &edits = {});
    // Shared by all tests and deleted with the test object; a file name used by two tests refers
    // to the same file.
    QTemporaryDir m_Dir;
    QByteArray m_SavedConfigHome;
};

namespace {

// Types `text` into the grid cell and leaves it with Tab, as a user does.
void TypeIntoCell(CEditListCtrl *grid, int row, int col, const QString &text)
{
    // QVERIFY leaves the function with a plain return, so this helper has to be void. A failure
    // here is recorded, but the calling test continues.
    QVERIFY(grid->GoToCell(row, col, true));
    QWidget *editor = grid->GetEditor(col);
    auto *edit = qobject_cast<QLineEdit *>(editor);
    // A combo box is no QLineEdit, so the first cast gives null for it and its inner line edit is
    // taken instead. A combo box that isn't editable has none, which the check below catches.
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        edit = combo->lineEdit();
    QVERIFY(edit);
    edit->selectAll();
    // Deleting the selection first empties the cell even when `text` is empty and no further key
    // would be sent.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

// Gives an empty string for a cell without a fault. A grid that has no marks object gives a text
// of its own, so a comparison with the empty string can't pass by mistake.
QString CellFault(QAbstractItemView *grid, int row, int col)
{
    const CGridMarks *marks = CGridMarks::Of(grid);
    return marks ? marks->FaultAt(row, col) : QStringLiteral("<no marks>");
}

// Asks the accessibility tree, as a screen reader would. Any missing link in the chain gives an
// empty string instead of a crash.
QString CellDescription(QAbstractItemView *grid, int row, int col)
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    QAccessibleTableInterface *t = table ? table->tableInterface() : nullptr;
    QAccessibleInterface *cell = t ? t->cellAt(row, col) : nullptr;
    return cell ? cell->text(QAccessible::Description) : QString();
}

// A double-click as the platform delivers it: press, release, press, double-click, release.
void DoubleClick(QWidget *w, const QPoint &pos)
{
    const QPointF local(pos);
    const QPointF global(w->mapToGlobal(pos));
    const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease};
    for (QEvent::Type type : types) {
        // `buttons` is the state after the event: on a release the left button is already up,
        // though it is still the button that caused the event.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        // sendEvent returns only after the widget has handled the event, so an event on the stack
        // is enough.
        QApplication::sendEvent(w, &e);
    }
}

} // namespace

void TestFaultMarks::initTestCase()
{
    // A failure in initTestCase keeps Qt Test from running the test functions, which could do
    // nothing useful without the folder or the key data.
    QVERIFY(m_Dir.isValid());
    const Outcome o = ReferenceData().LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
    // The window's place is kept in the user's settings: a settings folder of the test's own.
    m_SavedConfigHome = qgetenv("XDG_CONFIG_HOME");
    // Has to happen before the first form is opened, or the form could read and write the real
    // settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_Dir.filePath(QStringLiteral("config"))));
}

// Runs before each test function and again before each data row, so no test depends on what an
// earlier one left overridden.
void TestFaultMarks::init()
{
    Platform::OverrideTempDirectory(QStringLiteral("/nonexistent-tivor-temp/"));
    Platform::OverrideWindowsDirectory(QString());
}

// Runs after a failed test as well, so the overrides don't outlive it.
void TestFaultMarks::cleanup()
{
    Platform::OverrideTempDirectory(QString());
    Platform::OverrideWindowsDirectory(QString());
    SetMessageService(nullptr);
}

std::unique_ptr<CUeberwachungDlg> TestFaultMarks::openForm(const QStringList &edits)
{
    return OpenFormOnEditedCopy(testDataPath(QStringLiteral("plausibility.qd")), edits,
                                m_Dir.filePath(QStringLiteral("fall.qd")));
}

// Qt Test finds this table by its name, the test's name plus _data, and runs the test once per
// row.
void TestFaultMarks::formatFaultMarkedWhenCellIsLeft_data()
{
    QTest::addColumn<bool>("values"); // the values grid, else the samplings grid
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("wrong");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("message");

    // The wrong values fail in different ways: 31.02.2004 has the right shape but is no day of the
    // calendar, 25:10 has an hour above 23, and "12" has two digits where the right value has
    // thirteen.
    QTest::newRow("sampling date") << false << int(SamplingColumn::Datum) << "31.02.2004" << "03.03.2004" << 1101;
    QTest::newRow("sampling time") << false << int(SamplingColumn::Uhrzeit) << "25:10" << "10:15" << 1102;
    QTest::newRow("measuring point") << false << int(SamplingColumn::Kennzahl) << "12" << "6150012300001" << 1100;
}

void TestFaultMarks::formatFaultMarkedWhenCellIsLeft()
{
    QFETCH(bool, values);
    QFETCH(int, column);
    QFETCH(QString, wrong);
    QFETCH(QString, right);
    QFETCH(int, message);

    auto form = openForm();
    QVERIFY(form);
    // Tab moves the focus only in an active window, and leaving the cell is what brings the mark.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    ScopedMessageRecorder messages;
    CProbenahmeList *samplings = form->ProbenahmeList();
    samplings->SelectRow(1);
    // The cast gives both branches a common type; the two list classes wouldn't convert to each
    // other.
    CEditListCtrl *grid = values ? static_cast<CEditListCtrl *>(form->MesswertList()) : samplings;
    const int row = values ? 0 : 1;

    TypeIntoCell(grid, row, column, wrong);
    // Marked without a check, a moment after the cell was left.
    const QString expected = FormatMessage(message, {wrong});
    // Only the first line is compared, so further lines of a message don't matter here.
    const QString firstLine = expected.section(QLatin1Char('\n'), 0, 0);
    // The mark comes from the event loop after the cell is left, so this polls until it is there
    // or the time runs out.
    QTRY_VERIFY2(CellFault(grid, row, column).startsWith(firstLine), qPrintable(CellFault(grid, row, column)));
    // The fault must also reach the accessible description, since a mark that is only painted
    // tells a screen reader nothing.
    QVERIFY2(CellDescription(grid, row, column).contains(QStringLiteral("Fehler: ")), qPrintable(CellDescription(grid, row, column)));
    QVERIFY(CGridMarks::Of(grid)->ToolTipAt(row, column).startsWith(firstLine));
    QVERIFY(messages.recorder.texts().isEmpty()); // no box while typing

    // Mended: the mark goes.
    TypeIntoCell(grid, row, column, right);
    QTRY_COMPARE(CellFault(grid, row, column), QString());
    QVERIFY(!CellDescription(grid, row, column).contains(QStringLiteral("Fehler: ")));
}

void TestFaultMarks::headerFieldMarkedWhenLeft()
{
    auto form = openForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    ScopedMessageRecorder messages;
    QLineEdit *date = form->edit(IDC_UEBERWACHUNGSDATUM);
    date->setFocus();
    // With the old date selected, the first key typed replaces it.
    date->selectAll();
    QTest::keyClicks(date, QStringLiteral("32.01.2004"));
    QVERIFY(!CFieldMark::Of(date)); // not while typing
    QTest::keyClick(date, Qt::Key_Tab);
    // Of() gives null while the field has no mark, so the pointer itself is the test.
    QTRY_VERIFY(CFieldMark::Of(date));
    QCOMPARE(CFieldMark::Of(date)->Message(), FormatMessage(1000, {QStringLiteral("32.01.2004")}));
    QVERIFY(CFieldMark::Of(date)->isVisible());
    QVERIFY(date->accessibleDescription().contains(FormatMessage(1000, {QStringLiteral("32.01.2004")})));

    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, QStringLiteral("01.01.2004"));
    QTest::keyClick(date, Qt::Key_Tab);
    QTRY_VERIFY(!CFieldMark::Of(date));
    QVERIFY(!date->accessibleDescription().contains(QStringLiteral("Fehler")));
}

void TestFaultMarks::everyFaultMarkedAfterCheck()
{
    // P[2] counts from 1 and grid rows from 0, so the wrong medium is expected in row 1 of the
    // samplings grid.
    auto form = openForm({"*/Kopf Betreff=", "*/P[2] Medium=GW"});
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    ScopedMessageRecorder messages;
    QLineEdit *betreff = form->edit(IDC_BETREFF);
    QAbstractItemView *samplings = form->SamplingsGrid();
    // Before a check a missing subject is no mark.
    QTRY_VERIFY(!form->FaultWatch()->IsScheduled());
    QVERIFY(!CFieldMark::Of(betreff));
    QCOMPARE(CellFault(samplings, 1, SamplingColumn::Medium), QString());

    QTest::keyClick(betreff, Qt::Key_F9);
    QCOMPARE(messages.recorder.texts().size(), 1); // F9 still stops at the first fault and says it
    // No polling here: the check has set the marks by the time the key press returns. Both faults
    // are marked although only one box was shown.
    QVERIFY(CFieldMark::Of(betreff));
    QCOMPARE(CellFault(samplings, 1, SamplingColumn::Medium), FormatMessage(1108, {QStringLiteral("GW")}));

    // The subject typed in: its mark goes, the other stays.
    betreff->setFocus();
    QTest::keyClicks(betreff, QStringLiteral("Jahresuntersuchung"));
    QTest::keyClick(betreff, Qt::Key_Tab);
    QTRY_VERIFY(!CFieldMark::Of(betreff));
    // The mark of the subject has just gone, so the watch has run again, and this fault must have
    // survived that run.
    QCOMPARE(CellFault(samplings, 1, SamplingColumn::Medium), FormatMessage(1108, {QStringLiteral("GW")}));
}

void TestFaultMarks::panelStaysAndFollowsEdits()
{
    auto form = openForm({"*/P[2] Probenahme_Datum=31.02.2004", "*/Kopf Betreff="});
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    ScopedMessageRecorder messages;

    // With Shift, F9 opens the list instead of reporting the first fault in a box; the last check
    // of this test confirms that no box came up.
    QTest::keyClick(form->edit(IDC_BETREIBER), Qt::Key_F9, Qt::ShiftModifier);
    CFehlerListeDlg *panel = form->FaultPanel();
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    QVERIFY(!panel->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    QTableWidget *list = panel->List();
    QCOMPARE(list->rowCount(), 2);
    // The subject comes first although its edit was given second, so the order of the edits
    // doesn't decide the order of the rows.
    QCOMPARE(list->item(0, CFehlerListeDlg::COL_STELLE)->text(), QStringLiteral("Betreff"));
    QCOMPARE(list->item(1, CFehlerListeDlg::COL_STELLE)->text(), QStringLiteral("Probenahme 2, Datum"));
    QVERIFY(list->wordWrap());
    // Beside the form when the screen has room for both, and always on the screen.
    const QRect avail = form->screen()->availableGeometry();
    // On a narrower screen the two windows have to overlap, so only the corner of the list is
    // checked there.
    if (avail.width() >= form->frameGeometry().width() + panel->frameGeometry().width())
        QVERIFY(!panel->frameGeometry().intersects(form->frameGeometry()));
    QVERIFY(avail.contains(panel->frameGeometry().topLeft()));

    // Enter on the second row goes to the date cell; the list stays open.
    list->setFocus();
    list->selectRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(panel->isVisible());
    CProbenahmeList *samplings = form->ProbenahmeList();
    QCOMPARE(samplings->GetCurRow(), 1);
    QCOMPARE(samplings->GetCurCol(), int(SamplingColumn::Datum));

    // Mended in the form: the fault leaves the list, which is still open.
    auto *edit = qobject_cast<QLineEdit *>(samplings->GetEditor(SamplingColumn::Datum));
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("03.03.2004"));
    QTest::keyClick(edit, Qt::Key_Tab);
    // The list shrinks only when the delayed watch has run after the edit.
    QTRY_COMPARE(list->rowCount(), 1);
    QVERIFY(panel->isVisible());
    QCOMPARE(list->item(0, CFehlerListeDlg::COL_STELLE)->text(), QStringLiteral("Betreff"));

    // A double-click on the remaining row goes to the field; the list stays.
    const QRect cell = list->visualItemRect(list->item(0, CFehlerListeDlg::COL_MELDUNG));
    DoubleClick(list->viewport(), cell.center());
    QVERIFY(panel->isVisible());
    // The click was on the list's window; the form is made active again before its focus is read.
    QApplication::setActiveWindow(form.get());
    QCOMPARE(form->focusWidget(), static_cast<QWidget *>(form->edit(IDC_BETREFF)));

    QVERIFY(messages.recorder.texts().isEmpty());
}

void TestFaultMarks::statusLineAfterSaveAndExport()
{
    auto form = openForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    QLabel *status = form->StatusLine();
    QVERIFY(status);
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), QString());
    // Below every control of the template.
    for (QWidget *w : form->findChildren<QAbstractButton *>())
        if (w->isVisible() && w->window() == form.get())
            QVERIFY2(w->geometry().bottom() < status->geometry().top(), qPrintable(w->objectName()));

    const QString saved = m_Dir.filePath(QStringLiteral("neu.qd"));
    // The answer is queued before the click, because the dialog is asked for while the click is
    // still being handled.
    dialogs.recorder.answers << RecordingFileDialogService::chosen(saved);
    QTest::mouseClick(form->button(IDC_SPEICHERN_UNTER), Qt::LeftButton);
    QVERIFY(QFile::exists(saved));
    // The status line shows the path with the platform's separators, so the expected path is
    // converted too.
    QVERIFY2(status->text().contains(QDir::toNativeSeparators(saved)), qPrintable(status->text()));
    QVERIFY(status->text().contains(QStringLiteral("gespeichert")));

    const QString exported = m_Dir.filePath(QStringLiteral("neu.mng"));
    dialogs.recorder.answers << RecordingFileDialogService::chosen(exported);
    QTest::mouseClick(form->button(IDC_EXPORTIEREN), Qt::LeftButton);
    // Whether anything can be exported depends on the loaded key data. Skipping here leaves the
    // checks on saving above in force.
    if (!QFile::exists(exported))
        QSKIP("the export wrote no file with this key data");
    QVERIFY2(status->text().contains(QStringLiteral("exportiert")), qPrintable(status->text()));
}

void TestFaultMarks::importOffersEveryTypeFirst()
{
    auto form = openForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    QTest::mouseClick(form->button(IDC_IMPORTIEREN), Qt::LeftButton);
    // No answer was queued: the test needs only the request that the click made, not an import.
    QCOMPARE(dialogs.recorder.calls.size(), 1);
    const QStringList filters = QtNameFilters(dialogs.recorder.calls.first().request.sFilter);
    // The combined filter and at least two single types; with fewer the loop below would prove
    // little.
    QVERIFY(filters.size() >= 3);
    QVERIFY2(filters.first().startsWith(QStringLiteral("Alle Austauschdateien (")), qPrintable(filters.first()));
    // Every type's pattern is in the first filter.
    for (int i = 1; i < filters.size(); ++i) {
        const QString f = filters.at(i);
        // For "Text (*.a *.b)", mid() leaves "*.a *.b)", chopped(1) drops the bracket, and the
        // split gives "*.a" and "*.b". Searching for the last bracket allows for brackets in the
        // text itself.
        const QString pattern = f.mid(f.lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
        for (const QString &p : pattern.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            QVERIFY2(filters.first().contains(p), qPrintable(p));
    }
}

void TestFaultMarks::subKeyExplained()
{
    auto form = openForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    ScopedMessageRecorder messages;
    // The values grid shows the values of the selected sampling, so the rows checked below depend
    // on this selection.
    form->ProbenahmeList()->SelectRow(0);
    CMesswertList *values = form->MesswertList();
    const CGridMarks *marks = CGridMarks::Of(values);
    QVERIFY(marks);
    // Row 1 holds parameter 1031 with the sub-key 250.
    const QString meaning = SubKeyMeaning(ReferenceData(), QStringLiteral("1031"), QStringLiteral("250"));
    // The start of the text is pinned because an empty meaning would otherwise match an empty tool
    // tip in the next check.
    QVERIFY(meaning.startsWith(QStringLiteral("250: Geruchsart 2 / ")));
    QCOMPARE(marks->ToolTipAt(1, ValueColumn::Messwert), meaning);
    QVERIFY(marks->HasSubKeyTab(1, ValueColumn::Parameter));
    // Row 0 is the counter-example: no tab on the parameter and no explanation on the value.
    QVERIFY(!marks->HasSubKeyTab(0, ValueColumn::Parameter));
    QCOMPARE(marks->ToolTipAt(0, ValueColumn::Messwert), QString());
}

void TestFaultMarks::windowKeepsItsPlace()
{
    // Lives outside the block because the first form must be closed and destroyed before its place
    // is compared with that of the second.
    QRect left;
    {
        auto form = openForm();
        QVERIFY(form);
        form->SetRememberPlace(true);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Larger than at first and elsewhere, within the screen.
        const QRect avail = form->screen()->availableGeometry();
        // The small change makes the size differ from the one a new form starts with, so a match
        // later can only come from the stored place.
        form->resize(form->size() + QSize(10, 6));
        form->move(avail.topLeft() + QPoint(4, 3));
        // geometry() leaves out the window frame while move() places the frame, so the comparison
        // uses geometry() on both sides.
        left = form->geometry();
        ScopedMessageRecorder messages;
        // Closing asks a question; the queued Yes lets close() succeed, which is when the place is
        // kept.
        messages.recorder.answers << MsgAnswer::Yes; // end the program
        QVERIFY(form->close());
    }
    auto form = std::make_unique<CUeberwachungDlg>();
    // Switched on before show(), so that the stored place can be applied as the window appears.
    form->SetRememberPlace(true);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->size(), left.size());
    QCOMPARE(form->geometry().topLeft(), left.topLeft());

    // A place off every screen is brought back.
    {
        ScopedMessageRecorder messages;
        messages.recorder.answers << MsgAnswer::Yes;
        // Far beyond the edges of an ordinary screen setup, so the place stored on closing can't
        // be used as it is.
        form->move(QPoint(50000, 50000));
        QVERIFY(form->close());
    }
    auto again = std::make_unique<CUeberwachungDlg>();
    again->SetRememberPlace(true);
    again->show();
    QVERIFY(QTest::qWaitForWindowExposed(again.get()));
    const QRect screen = again->screen()->availableGeometry();
    // The whole window has to be inside the available area, not just a corner; on failure the
    // message gives the position found.
    QVERIFY2(screen.contains(again->geometry()), qPrintable(QStringLiteral("%1,%2").arg(again->x()).arg(again->y())));
}

// Creates the QApplication that widgets need and runs the slots in the order of their declaration.
// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestFaultMarks)
#include "tst_faultmarks.moc"
