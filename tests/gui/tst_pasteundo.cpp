// Paste, delete and undo in the main form as a user meets them, with real key and mouse events
// and the real clipboard: rows copied from a grid paste back with their codes; the clipboard
// import says how many values the sampling holds and replaces or appends them; spreadsheet
// text with quoted cells and a title row; a block pasted into the samplings grid or a header
// field; undo takes back the latest change first; Delete removes every selected row and leaves
// a recovery copy whatever key gave it; Return in an open drop-down list; typing into an empty
// grid after its mnemonic.

#include "TestSupport.h"
#include "gui/GuiTestSupport.h"

#include "document/Documents.h"
#include "document/ReferenceData.h"
#include "document/xml/Xml.h"
#include "grids/CMesswertList.h"
#include "grids/CProbenahmeList.h"
#include "mainform/CUeberwachungDlg.h"
#include "ui/Platform.h"
#include "ui/RecoveryFile.h"
#include "ui/ResourceIds.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ids;

namespace {

// attributes() leaves this name out so that a pasted row can equal its source whatever IDs the two
// carry; the delete test uses it the other way, to tell rows apart.
const QString kID = QStringLiteral("ID");

// Reads the document afresh on each call, so a call after a paste or an undo shows the new state,
// while a list kept from before does not gain or lose rows.
QList<xml::Element> Samplings()
{
    return childrenNamed(DataDocument().documentElement(), QStringLiteral("P"));
}

// The index counts from 0. value() gives a default element for an index out of range, where at()
// would assert.
QList<xml::Element> ValuesOf(int sampling)
{
    return childrenNamed(Samplings().value(sampling), QStringLiteral("W"));
}

// Every attribute but the ID, as "name=value" in the element's order.
QStringList attributes(const xml::Element &e)
{
    QStringList out;
    for (const QString &name : e.attributeNames())
        if (name != kID)
            out << name + QLatin1Char('=') + e.getAttribute(name);
    return out;
}

// One string per value, for example
// "Parameter=0200;Sonderzeichen=<;Messwert=2;Probenvorbehandlung=K". Because the attributes keep
// the element's order, a comparison of these strings also fails when only that order differs.
QStringList valuesText(const QList<xml::Element> &values)
{
    QStringList out;
    for (const xml::Element &w : values)
        out << attributes(w).join(QLatin1Char(';'));
    return out;
}

// The path takes Kopf below the root element whatever the root is called. The tests use this to
// see what the document holds, apart from what the edit field shows.
QString kopf(const QString &name)
{
    return DataDocument().selectSingleNode(QStringLiteral("*/Kopf")).getAttribute(name);
}

// visualRect() answers in the coordinates of the viewport, which is why clicks at this point go to
// grid->viewport() and not to the grid itself.
QPoint cellCenter(CEditListCtrl *grid, int row, int col)
{
    return grid->visualRect(grid->model()->index(row, col)).center();
}

// Handles the waiting events after the click, so that a caller can look at the selection or the
// focus right away.
void clickCell(CEditListCtrl *grid, int row, int col, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cellCenter(grid, row, col));
    QCoreApplication::processEvents();
}

// Null while no widget of the program has the focus; key() then falls back to the form.
QWidget *focused()
{
    return QApplication::focusWidget();
}

// The import dialog that is open: its controls by id.
struct ImportDialog
{
    // Set by onImportDialog() before the check runs. The accessors use it without a test for null,
    // and it is good only while the dialog is open, so a check copies out what the test wants to
    // compare later.
    CTemplateDialog *dlg = nullptr;
    QRadioButton *replace() const { return dlg->radioButton(1069); }
    QRadioButton *append() const { return dlg->radioButton(1070); }
    QCheckBox *titles() const { return dlg->checkBox(1071); }
    QString count() const { return dlg->controlText(1068); }
    QTableWidget *table() const { return dlg->listView(1046); }
};

} // namespace

// Each test opens its own form on a fresh copy of grids.qd, acts through mouse and keys, and then
// compares the document and the grids. The row numbers and counts expected in the tests come from
// that data file, so a change to it has to be carried through here.
class TestPasteUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around each test function, and for a test with a _data
    // function around each of its rows.
    void init();
    void cleanup();

    void copiedValueRowsPasteWithTheirCodes();
    void copiedSamplingRowPastesWithItsCodes_data();
    void copiedSamplingRowPastesWithItsCodes();
    void importStatesCountAndOffersReplaceOrAppend_data();
    void importStatesCountAndOffersReplaceOrAppend();
    void spreadsheetTextWithQuotesAndTitleRow();
    void blockIntoSamplingsGridFillsCellsAsOneStep();
    void blockIntoHeaderFieldBecomesOneLine();
    void undoTakesBackTheLatestChangeFirst();
    void deleteRemovesEverySelectedRow_data();
    void deleteRemovesEverySelectedRow();
    void ctrlDelWritesRecoveryCopy();
    void returnInOpenListOnlyChooses();
    void typingAfterMnemonicStartsFirstRow();

private:
    // The caller owns the form and has to keep it in a local for the whole test, because m_pForm
    // and the grid pointers only borrow from it. Null means that the file could not be copied or
    // the window did not become active.
    std::unique_ptr<CUeberwachungDlg> openForm();
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier);
    void selectSampling(int row);
    // Runs `action` on the clipboard import dialog once it is open, then presses its OK.
    std::shared_ptr<bool> onImportDialog(std::function<void(const ImportDialog &)> check);

    QTemporaryDir m_Dir;
    std::unique_ptr<ScopedMessageRecorder> m_pMessages;
    // Borrowed from the form that openForm() returned, as are the two grid pointers; they are set
    // only after the file has been opened.
    CUeberwachungDlg *m_pForm = nullptr;
    CProbenahmeList *m_pSamplings = nullptr;
    CMesswertList *m_pValues = nullptr;
};

void TestPasteUndo::initTestCase()
{
    QVERIFY(m_Dir.isValid());
    // Loaded once for all tests.
    const Outcome o = ReferenceData().LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

void TestPasteUndo::init()
{
    Platform::OverrideTempDirectory(QStringLiteral("/nonexistent-tivor-temp/"));
    Platform::OverrideWindowsDirectory(QString());
    // Keeps recovery copies inside the test's own temporary directory; cleanup() removes the
    // folder, so no test finds a copy that another one left.
    CRecoveryFile::OverrideDirectory(m_Dir.filePath(QStringLiteral("sicherung")));
    m_pMessages = std::make_unique<ScopedMessageRecorder>();
}

void TestPasteUndo::cleanup()
{
    // The form was a local of the test function and is already destroyed here, so the borrowed
    // pointers are cleared without being used.
    m_pForm = nullptr;
    m_pSamplings = nullptr;
    m_pValues = nullptr;
    m_pMessages.reset();
    Platform::OverrideTempDirectory(QString());
    Platform::OverrideWindowsDirectory(QString());
    CRecoveryFile::OverrideDirectory(QString());
    QDir(m_Dir.filePath(QStringLiteral("sicherung"))).removeRecursively();
}

std::unique_ptr<CUeberwachungDlg> TestPasteUndo::openForm()
{
    const QString path = m_Dir.filePath(QStringLiteral("paste.qd"));
    // QFile::copy() does not overwrite, so the copy left by the previous test has to go first;
    // otherwise the copying would fail.
    QFile::remove(path);
    if (!QFile::copy(testDataPath(QStringLiteral("grids.qd")), path))
        return nullptr;
    auto form = std::make_unique<CUeberwachungDlg>();
    form->resize(1100, 800);
    form->show();
    QApplication::setActiveWindow(form.get());
    // Only an active window has a focus widget, and the tests send their keys to that widget.
    if (!QTest::qWaitForWindowActive(form.get()))
        return nullptr;
    form->OpenFile(path);
    QCoreApplication::processEvents();
    m_pForm = form.get();
    m_pSamplings = form->ProbenahmeList();
    m_pValues = form->MesswertList();
    return form;
}

// Asks for the focus at the moment of the key press, so a key reaches the cell editor or field
// that a real one would, and a wrong focus makes the test fail.
void TestPasteUndo::key(int k, Qt::KeyboardModifiers m)
{
    QTest::keyClick(focused() ? focused() : m_pForm, Qt::Key(k), m);
    QCoreApplication::processEvents();
}

// A click in the name column makes this sampling the current one, and the values grid then works
// on its values. A failed comparison in here leaves only this helper: the test is marked as failed
// but its function runs on.
void TestPasteUndo::selectSampling(int row)
{
    clickCell(m_pSamplings, row, SamplingColumn::Name);
    QCOMPARE(m_pSamplings->GetSelectedRow(), row);
}

// Has to be called before the key or click that opens the dialog, since a modal dialog holds that
// call until it closes. The check is copied into the handler because it runs after this function
// has returned; whatever a test captures by reference must live until then.
std::shared_ptr<bool> TestPasteUndo::onImportDialog(std::function<void(const ImportDialog &)> check)
{
    return onNextModalDialog([check](QDialog *dlg) {
        ImportDialog d;
        d.dlg = qobject_cast<CTemplateDialog *>(dlg);
        // A dialog without these controls is not the import. It is rejected without running the
        // check, so that its event loop ends and the test can go on to fail.
        if (!d.dlg || !d.replace() || !d.append() || !d.titles()) {
            dlg->reject();
            return;
        }
        check(d);
        if (QPushButton *ok = d.dlg->pushButton(1); ok && ok->isEnabled())
            QTest::mouseClick(ok, Qt::LeftButton);
        // Still visible means that OK was disabled or did not close the dialog. Rejecting it keeps
        // the test from waiting for ever.
        if (dlg->isVisible())
            dlg->reject();
    });
}

// --- codes survive copy and paste ------------------------------------------------------------

void TestPasteUndo::copiedValueRowsPasteWithTheirCodes()
{
    auto form = openForm();
    QVERIFY(form);
    // The three values of the first sampling, selected with Shift+click and copied.
    selectSampling(0);
    // Taken from the document before the paste, with the codes as stored, to compare with what
    // arrives in the other sampling.
    const QStringList copied = valuesText(ValuesOf(0));
    clickCell(m_pValues, 0, ValueColumn::Messwert);
    clickCell(m_pValues, 2, ValueColumn::Messwert, Qt::ShiftModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    const QString clip = QApplication::clipboard()->text();
    // The clipboard carries the label that a user reads, so the comparison after the paste shows
    // that labels were turned back into codes and not stored as text.
    QVERIFY2(clip.contains(QStringLiteral("filtriert")), qPrintable(clip)); // labels on the clipboard

    // Pasted into the fourth sampling, which holds one value: appended, codes kept.
    selectSampling(3);
    const QStringList before = valuesText(ValuesOf(3));
    QCOMPARE(before.size(), 1);
    clickCell(m_pValues, 0, ValueColumn::Parameter);
    bool appendChosen = false;
    // Only reads the choice, so this is the dialog's own default for Ctrl+V.
    auto found = onImportDialog([&](const ImportDialog &d) { appendChosen = d.append()->isChecked(); });
    key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(*found);
    QVERIFY(appendChosen);
    // The one value that was there stays first and the three copied ones follow in their order,
    // which makes the four rows checked next.
    QCOMPARE(valuesText(ValuesOf(3)), before + copied);
    QCOMPARE(m_pValues->GetRowCount(), 4);

    // One step of undo takes the paste back.
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(valuesText(ValuesOf(3)), before);
}

void TestPasteUndo::copiedSamplingRowPastesWithItsCodes_data()
{
    QTest::addColumn<int>("row");
    // The number is the row in the samplings grid, counted from 0. The cases with an unknown
    // medium and an invalid date matter because such contents have to arrive unchanged and without
    // a message.
    QTest::newRow("known medium and kind of sampling") << 0;
    QTest::newRow("unknown medium, invalid date") << 1;
    QTest::newRow("mixed sample") << 2;
    QTest::newRow("pumped sample") << 3;
}

void TestPasteUndo::copiedSamplingRowPastesWithItsCodes()
{
    QFETCH(int, row);
    auto form = openForm();
    QVERIFY(form);
    const QStringList source = attributes(Samplings().at(row));
    clickCell(m_pSamplings, row, SamplingColumn::Number);
    key(Qt::Key_C, Qt::ControlModifier);

    // Into a new last row: a click below the rows appends it.
    const int count = m_pSamplings->GetRowCount();
    const QRect last = m_pSamplings->visualRect(m_pSamplings->model()->index(count - 1, 1));
    // Three row heights below the middle of the last row is two and a half heights below its lower
    // edge, so the click lands on the empty part of the grid.
    QTest::mouseClick(m_pSamplings->viewport(), Qt::LeftButton, Qt::NoModifier, last.center() + QPoint(0, 3 * last.height()));
    QCoreApplication::processEvents();
    QCOMPARE(m_pSamplings->GetRowCount(), count + 1);
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Samplings().size(), count + 1);
    // The index counts from 0, so the element at count is the new last one.
    QCOMPARE(attributes(Samplings().at(count)), source);
    QVERIFY(m_pMessages->recorder.messages.isEmpty());
}

// --- the clipboard import asks ----------------------------------------------------------------

void TestPasteUndo::importStatesCountAndOffersReplaceOrAppend_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<bool>("switchChoice");
    // The expected result. The button starts with replacing and Ctrl+V with appending, and
    // switchChoice turns that round, so this is true exactly when the first two columns are equal.
    QTest::addColumn<bool>("appends");
    QTest::newRow("button replaces") << true << false << false;
    QTest::newRow("button, Anhängen chosen") << true << true << true;
    QTest::newRow("Ctrl+V appends") << false << false << true;
    QTest::newRow("Ctrl+V, Ersetzen chosen") << false << true << false;
}

void TestPasteUndo::importStatesCountAndOffersReplaceOrAppend()
{
    QFETCH(bool, byButton);
    QFETCH(bool, switchChoice);
    QFETCH(bool, appends);
    auto form = openForm();
    QVERIFY(form);
    selectSampling(0);
    const QStringList before = valuesText(ValuesOf(0));
    QCOMPARE(before.size(), 3);
    clickCell(m_pValues, 0, ValueColumn::Messwert);
    // Four cells a row. The empty second and fourth cells of the first row have to come out as
    // empty attributes, not shift the 30 into another column.
    QApplication::clipboard()->setText(QStringLiteral("0100\t\t30\t\r\n0200\t<\t2\tK\r\n"));

    QString count;
    bool defaultAppends = false;
    auto found = onImportDialog([&](const ImportDialog &d) {
        count = d.count();
        // Read before the click below, which may change it.
        defaultAppends = d.append()->isChecked();
        QCOMPARE(d.replace()->isChecked(), !defaultAppends);
        // Clicks whichever of the two buttons is not chosen, so one line serves both defaults.
        if (switchChoice)
            QTest::mouseClick(defaultAppends ? d.replace() : d.append(), Qt::LeftButton);
    });
    if (byButton)
        QTest::mouseClick(form->button(IDC_MESSWERT_ADD), Qt::LeftButton);
    else
        key(Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(*found);
    QCOMPARE(count, QStringLiteral("Die Probenahme enthält 3 Messwerte."));
    QCOMPARE(defaultAppends, !byButton);

    const QStringList pasted = {QStringLiteral("Parameter=0100;Sonderzeichen=;Messwert=30;Probenvorbehandlung="),
                                QStringLiteral("Parameter=0200;Sonderzeichen=<;Messwert=2;Probenvorbehandlung=K")};
    QCOMPARE(valuesText(ValuesOf(0)), appends ? before + pasted : pasted);
    // Three values were there and two are pasted: 3 + 2 = 5 when appending, 2 when replacing.
    QCOMPARE(m_pValues->GetRowCount(), appends ? 5 : 2);
    // A single undo has to restore the three values in the replacing cases too, so removing the
    // old rows and adding the new ones must count as one step.
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(valuesText(ValuesOf(0)), before);
}

void TestPasteUndo::spreadsheetTextWithQuotesAndTitleRow()
{
    auto form = openForm();
    QVERIFY(form);
    selectSampling(1); // no values yet
    // As a spreadsheet puts a sheet on the clipboard: a title row, a cell with a line break,
    // one with a tab and one with quotes, CR LF at the line ends.
    QApplication::clipboard()->setText(QStringLiteral(
        "Parameter\tZeichen\tWert\tVorbehandlung\tBemerkung\r\n"
        "0100\t\t30\tF\t\"nach\r\nRegen\"\r\n"
        "0200\t<\t7\t\t\"a\tb\"\r\n"
        "\"5\"\" Rohr\"\t\t1\t\t\r\n"));
    bool titlesTicked = false;
    int rows = 0;
    int columns = 0;
    auto found = onImportDialog([&](const ImportDialog &d) {
        titlesTicked = d.titles()->isChecked();
        rows = d.table()->rowCount();
        columns = d.table()->columnCount();
    });
    QTest::mouseClick(form->button(IDC_MESSWERT_ADD), Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(*found);
    // Nobody ticks the box in this test: the dialog has to recognise the title row by itself.
    QVERIFY(titlesTicked);
    // The title row and three data rows. The line break inside "nach\r\nRegen" must not make a
    // fifth row, nor the tab inside "a\tb" a sixth column.
    QCOMPARE(rows, 4);
    QCOMPARE(columns, 5);
    // The title row is shown in the table but gives no value, the fifth column is not stored, and
    // the doubled quote in the last row becomes a single one.
    QCOMPARE(valuesText(ValuesOf(1)),
             (QStringList{QStringLiteral("Parameter=0100;Sonderzeichen=;Messwert=30;Probenvorbehandlung=F"),
                          QStringLiteral("Parameter=0200;Sonderzeichen=<;Messwert=7;Probenvorbehandlung="),
                          QStringLiteral("Parameter=5\" Rohr;Sonderzeichen=;Messwert=1;Probenvorbehandlung=")}));
}

// --- blocks into the samplings grid and the header -----------------------------------------------

void TestPasteUndo::blockIntoSamplingsGridFillsCellsAsOneStep()
{
    auto form = openForm();
    QVERIFY(form);
    const int count = m_pSamplings->GetRowCount();
    // Kept as text, so the paste cannot alter what the undo is compared with at the end.
    const QList<QStringList> before = [] {
        QList<QStringList> all;
        for (const xml::Element &p : Samplings())
            all << attributes(p);
        return all;
    }();
    // Three rows of name, date and time into the last sampling's name: the last row is
    // overwritten, two rows are added; each value as if typed (the date and time in their
    // stored forms, a cell with a tab in one piece).
    QApplication::clipboard()->setText(QStringLiteral("Pegel A\t1.2.2004\t8:5\r\n"
                                                      "\"Pegel\tB\"\t03.02.2004\t10:00\r\n"
                                                      "Pegel C\t30.2.2004\t\r\n"));
    clickCell(m_pSamplings, count - 1, SamplingColumn::Name);
    key(Qt::Key_V, Qt::ControlModifier);

    const QList<xml::Element> samplings = Samplings();
    // Three rows are pasted and the first overwrites the existing last one, so the count grows by
    // two.
    QCOMPARE(samplings.size(), count + 2);
    // The fourth attribute is not part of the pasted block; it shows that cells outside the block
    // are left alone.
    auto fields = [](const xml::Element &p) {
        return QStringList{p.getAttribute(QStringLiteral("Name_der_Mess_und_Probenahmestelle")),
                           p.getAttribute(QStringLiteral("Probenahme_Datum")),
                           p.getAttribute(QStringLiteral("Probenahme_Uhrzeit")),
                           p.getAttribute(QStringLiteral("Proben_ID_des_Labors"))};
    };
    // "1.2.2004" and "8:5" are filled up with zeros as after typing, while L-5 is what the
    // overwritten row held before. Below, the tab in the second name becomes a blank, and
    // 30.2.2004, which is no date, stays as it was pasted.
    QCOMPARE(fields(samplings.at(count - 1)), (QStringList{"Pegel A", "01.02.2004", "08:05", "L-5"}));
    QCOMPARE(fields(samplings.at(count)), (QStringList{"Pegel B", "03.02.2004", "10:00", ""}));
    QCOMPARE(fields(samplings.at(count + 1)), (QStringList{"Pegel C", "30.2.2004", "", ""}));
    QCOMPARE(m_pSamplings->GetRowCount(), count + 2);
    QCOMPARE(m_pSamplings->GetItemText(count, SamplingColumn::Name), QStringLiteral("Pegel B"));
    // Column 0 shows the row number counted from 1, so the row at index count + 1 reads count + 2.
    QCOMPARE(m_pSamplings->GetItemText(count + 1, 0), QString::number(count + 2));

    // One undo has to remove the two added rows and also give the overwritten row its old
    // contents.
    key(Qt::Key_Z, Qt::ControlModifier);
    QList<QStringList> after;
    for (const xml::Element &p : Samplings())
        after << attributes(p);
    QCOMPARE(after, before);
}

void TestPasteUndo::blockIntoHeaderFieldBecomesOneLine()
{
    auto form = openForm();
    QVERIFY(form);
    QLineEdit *betreff = form->edit(IDC_BETREFF);
    betreff->setFocus();
    QCoreApplication::processEvents();
    // With everything selected the paste replaces the old text, so the field can be compared as a
    // whole.
    betreff->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("Zeile eins\r\nZeile\tzwei\r\n"));
    key(Qt::Key_V, Qt::ControlModifier);
    // The line break in the middle and the tab each become one blank; the line break at the end
    // leaves nothing behind.
    QCOMPARE(betreff->text(), QStringLiteral("Zeile eins Zeile zwei"));
    // Tab leaves the field, after which the document has to hold the text as well.
    key(Qt::Key_Tab);
    QCOMPARE(kopf(QStringLiteral("Betreff")), QStringLiteral("Zeile eins Zeile zwei"));
}

// --- undo order ------------------------------------------------------------------------------

void TestPasteUndo::undoTakesBackTheLatestChangeFirst()
{
    auto form = openForm();
    QVERIFY(form);
    selectSampling(0);
    QLineEdit *name = form->edit(IDC_BEZEICHNUNG);
    QTest::mouseClick(name, Qt::LeftButton);
    // The click puts the cursor somewhere in the text; this moves it to the end without selecting,
    // so that "Wasserwerk Ost" becomes "Wasserwerk Ost Nord".
    name->end(false);
    QTest::keyClicks(name, QStringLiteral(" Nord"));
    // Then a value: the click leaves the header field.
    clickCell(m_pValues, 0, ValueColumn::Messwert);
    // The click on the cell has moved the focus to its editor. Typing there replaces the old
    // content: 7,2 becomes 8, not 7,28.
    QTest::keyClicks(focused(), QStringLiteral("8"));
    key(Qt::Key_Tab);
    QCOMPARE(ValuesOf(0).at(0).getAttribute(QStringLiteral("Messwert")), QStringLiteral("8"));
    QCOMPARE(kopf(QStringLiteral("Bezeichnung")), QStringLiteral("Wasserwerk Ost Nord"));

    // The value was changed last and has to go back first. The header is compared in the document
    // and in its field, since either could be undone too early.
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ValuesOf(0).at(0).getAttribute(QStringLiteral("Messwert")), QStringLiteral("7,2"));
    QCOMPARE(kopf(QStringLiteral("Bezeichnung")), QStringLiteral("Wasserwerk Ost Nord"));
    QCOMPARE(name->text(), QStringLiteral("Wasserwerk Ost Nord"));
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(kopf(QStringLiteral("Bezeichnung")), QStringLiteral("Wasserwerk Ost"));
    QCOMPARE(name->text(), QStringLiteral("Wasserwerk Ost"));
}

// --- deleting rows ---------------------------------------------------------------------------

void TestPasteUndo::deleteRemovesEverySelectedRow_data()
{
    QTest::addColumn<bool>("values");   // the values grid, else the samplings grid
    QTest::addColumn<bool>("byKey");    // Ctrl+Del, else the Delete button
    QTest::addColumn<bool>("shiftDown"); // Shift+Down, else Shift+click
    // Each grid meets both ways of selecting and both ways of deleting once, in four cases instead
    // of all eight.
    QTest::newRow("samplings, Shift+click, button") << false << false << false;
    QTest::newRow("samplings, Shift+Down, Ctrl+Del") << false << true << true;
    QTest::newRow("values, Shift+Down, button") << true << false << true;
    QTest::newRow("values, Shift+click, Ctrl+Del") << true << true << false;
}

void TestPasteUndo::deleteRemovesEverySelectedRow()
{
    QFETCH(bool, values);
    QFETCH(bool, byKey);
    QFETCH(bool, shiftDown);
    auto form = openForm();
    QVERIFY(form);
    selectSampling(0);
    // The cast gives both branches the same type; pointers to two different list classes have none
    // in common for ?: by themselves.
    CEditListCtrl *grid = values ? static_cast<CEditListCtrl *>(m_pValues) : m_pSamplings;
    const int col = values ? int(ValueColumn::Messwert) : int(SamplingColumn::Name);
    // IDs show which rows are left, where equal contents or a mere count could hide that the wrong
    // ones went.
    auto ids = [values] {
        QStringList out;
        for (const xml::Element &e : values ? ValuesOf(0) : Samplings())
            out << e.getAttribute(kID);
        return out;
    };
    const QStringList before = ids();
    // Row 1 is the fixed end of the selection; Shift+Down and Shift+click on row 2 both extend it
    // to rows 1 and 2.
    clickCell(grid, 1, col);
    if (shiftDown) {
        key(Qt::Key_Down, Qt::ShiftModifier);
    } else {
        clickCell(grid, 2, col, Qt::ShiftModifier);
    }
    QCOMPARE(grid->GetSelectedRows(), (QList<int>{1, 2}));
    if (byKey)
        key(Qt::Key_Delete, Qt::ControlModifier);
    else
        QTest::mouseClick(form->button(values ? IDC_MESSWERT_DELETE : IDC_PROBENAHME_DELETE), Qt::LeftButton);
    QCoreApplication::processEvents();

    QStringList expected = before;
    // The higher index goes first. Removing 1 first would move the old row 2 to index 1, and
    // removeAt(2) would then take the wrong entry or none.
    expected.removeAt(2);
    expected.removeAt(1);
    QCOMPARE(ids(), expected);
    QCOMPARE(grid->GetRowCount(), expected.size());
    // The numbers in column 0 have to run on without a gap after the deletion.
    for (int r = 0; r < grid->GetRowCount(); ++r)
        QCOMPARE(grid->GetItemText(r, 0), QString::number(r + 1));
    // The row that moved up to index 1 is selected, or the last one if there are fewer: of the
    // three values one is left, so min(1, 0) selects row 0.
    QCOMPARE(grid->GetSelectedRow(), std::min(1, grid->GetRowCount() - 1));
    // One step of undo brings both back.
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ids(), before);
}

void TestPasteUndo::ctrlDelWritesRecoveryCopy()
{
    auto form = openForm();
    QVERIFY(form);
    selectSampling(0);
    clickCell(m_pValues, 1, ValueColumn::Messwert);
    key(Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(ValuesOf(0).size(), 2);
    const QString copy = form->RecoveryFilePath();
    QVERIFY(!copy.isEmpty());
    QVERIFY(QFileInfo::exists(copy));
    // Counts the values of the whole file, not just of the first sampling. The blank after W keeps
    // out elements whose names merely begin with W.
    QCOMPARE(readAll(copy).count("<W "), 5);
}

// --- keys in the grids -----------------------------------------------------------------------

void TestPasteUndo::returnInOpenListOnlyChooses()
{
    auto form = openForm();
    QVERIFY(form);
    selectSampling(3); // one value
    clickCell(m_pValues, 0, ValueColumn::Probenvorbehandlung);
    // The editor of this column is a combo box, and the click has to have made it visible in the
    // cell.
    auto *box = qobject_cast<QComboBox *>(m_pValues->GetEditor(ValueColumn::Probenvorbehandlung));
    QVERIFY(box && box->isVisible());
    key(Qt::Key_Down); // opens the list
    QVERIFY(CEditListCtrl::IsDroppedDown(box));
    // Sent to the list's view and not through key(), because the open list is what has to handle
    // these keys.
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Down);
    QVERIFY(CEditListCtrl::IsDroppedDown(box));
    // Down moved the highlight in the list; the grid must not have taken the key and left the
    // cell.
    QCOMPARE(m_pValues->GetCurCol(), int(ValueColumn::Probenvorbehandlung));
    // An entry reads "code: label". The separator is checked here because the comparison at the
    // end cuts the text at it.
    const QString highlighted = box->view()->currentIndex().data().toString();
    QVERIFY2(highlighted.contains(QStringLiteral(": ")), qPrintable(highlighted));
    QTest::keyClick(box->view(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(!CEditListCtrl::IsDroppedDown(box));
    // Return in the open list must neither add a row nor move to another cell, so the single row,
    // the current cell and the visible editor all stay as they were.
    QCOMPARE(m_pValues->GetRowCount(), 1);
    QCOMPARE(m_pValues->GetCurRow(), 0);
    QCOMPARE(m_pValues->GetCurCol(), int(ValueColumn::Probenvorbehandlung));
    QVERIFY(box->isVisible());
    QCOMPARE(box->currentText(), highlighted);
    QCOMPARE(ValuesOf(3).size(), 1);
    // Leaving the cell stores the choice.
    key(Qt::Key_Tab);
    // Only the part before ": " is stored; an entry reading "X: text" would give X.
    QCOMPARE(ValuesOf(3).at(0).getAttribute(QStringLiteral("Probenvorbehandlung")),
             highlighted.left(highlighted.indexOf(QStringLiteral(": "))));
}

void TestPasteUndo::typingAfterMnemonicStartsFirstRow()
{
    auto form = openForm();
    QVERIFY(form);
    selectSampling(1); // no values
    QCOMPARE(m_pValues->GetRowCount(), 0);
    // The mnemonic goes to the form, not to the grid, and has to bring the focus into the empty
    // values grid. No cell is clicked in this test.
    QTest::keyClick(form.get(), Qt::Key_M, Qt::AltModifier);
    QCoreApplication::processEvents();
    // Each key goes where the focus is, as a user's keys do.
    for (QChar c : QStringLiteral("0100"))
        QTest::keyClick(focused(), c.toLatin1());
    // Tab finishes the cell and moves to the next column, Sonderzeichen, in the same row.
    key(Qt::Key_Tab);
    QCOMPARE(m_pValues->GetRowCount(), 1);
    // The first typed character has to start the row without being lost, and the cells not filled
    // in yet are stored as empty attributes.
    QCOMPARE(valuesText(ValuesOf(1)),
             QStringList{QStringLiteral("Parameter=0100;Sonderzeichen=;Messwert=;Probenvorbehandlung=")});
    QCOMPARE(m_pValues->GetCurRow(), 0);
    QCOMPARE(m_pValues->GetCurCol(), int(ValueColumn::Sonderzeichen));
}

// The .moc include has to follow in this file because the class with Q_OBJECT is declared in the
// .cpp and not in a header.
QTEST_MAIN(TestPasteUndo)
#include "tst_pasteundo.moc"
