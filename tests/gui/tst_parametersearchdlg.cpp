// The parameter search dialog driven through its real widgets: the search by a fragment of the
// name (letter case and umlauts ignored, codes not searched), message 3000 when nothing is
// found, Enter that searches while nothing is selected and accepts afterwards, OK without a
// selection, double-click, and the code handed back to the caller.
//
// Each dialog runs modally; a zero timer acts on it from inside its event loop, records what
// it sees and leaves the dialog closed. The checks run after the dialog has returned.

#include "TestSupport.h"
#include "gui/GuiTestSupport.h"

#include "dialogs/CParameterSucheDlg.h"
#include "document/Documents.h"
#include "document/ReferenceData.h"
#include "ui/ResourceIds.h"
#include "ui/WaitCursor.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {

// Expected once for each search that finds nothing, so comparing the recorded texts with a list of
// these also checks how often the message came.
const QString kNothingFound = QStringLiteral("Kein Parameter gefunden.");

// What the dialog shows at one moment.
struct Seen
{
    // The defaults describe a closed dialog. If the driver never ran, bVisible stays false and the
    // checks that expect an open dialog fail.
    bool bVisible = false;
    QStringList items;
    int nSelected = -1;       // row of the selected item, -1 none
    bool bFocusInList = false;
    bool bFocusInEdit = false;
    bool bOkIsDefault = false;
    bool bSearchIsDefault = false;
    int nDefaultId = 0;
};

// Copies the state out by value, since visibility and focus are gone once the dialog has closed.
// Call it from inside a driver.
Seen observe(const CParameterSucheDlg &dlg)
{
    Seen s;
    s.bVisible = dlg.isVisible();
    const QListWidget *list = dlg.ResultList();
    for (int i = 0; i < list->count(); ++i)
        s.items << list->item(i)->text();
    // Asks for the selection and not for the current row: after a Ctrl+click an item can still be
    // current without being selected.
    const QList<QListWidgetItem *> selected = list->selectedItems();
    s.nSelected = selected.isEmpty() ? -1 : list->row(selected.first());
    // focusWidget() names the child that holds the focus within the dialog even when its window is
    // not the active one, which hasFocus() would require.
    s.bFocusInList = dlg.focusWidget() == list;
    s.bFocusInEdit = dlg.focusWidget() == dlg.SearchEdit();
    s.bOkIsDefault = dlg.pushButton(ids::IDOK)->isDefault();
    s.bSearchIsDefault = dlg.pushButton(CParameterSucheDlg::IDC_SUCHEN)->isDefault();
    s.nDefaultId = dlg.GetDefaultButtonId();
    return s;
}

// Shows the dialog modally and runs `drive` inside its event loop. The driver records and
// does not assert; a dialog it leaves open is cancelled afterwards.
int runModal(CParameterSucheDlg &dlg, const std::function<void()> &drive)
{
    // Queued before DoModal(), so it fires once the modal loop runs. The dialog is the context
    // object, and the lambda keeps its own copy of the driver.
    QTimer::singleShot(0, &dlg, [&dlg, drive] {
        drive();
        // Without this a driver that leaves the dialog open would block the test for good. A
        // dialog already accepted is hidden by now, so its result is not overwritten. IDCANCEL can
        // therefore also mean that the driver left the dialog open.
        if (dlg.isVisible())
            dlg.reject();
    });
    return dlg.DoModal();
}

// Types text key by key; letters beyond ASCII (umlauts, °, µ) as the keys of a German keyboard
// send them: the key code of the Latin-1 character (capital for a letter) with the text.
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, char(c.unicode()));
            continue;
        }
        const QChar upper = c.toUpper();
        // "ü" (U+00FC) gives the key code of "Ü" (U+00DC). The capital of "µ" (U+00B5) is the
        // Greek U+039C, above 0xff, so the code of the character itself is used. "°" has no
        // capital and stays 0xB0.
        const auto key = Qt::Key(upper.unicode() <= 0xff ? upper.unicode() : c.unicode());
        // The text is the character as given, not its capital, so "ü" reaches the edit in lower
        // case although the key code is that of "Ü".
        QTest::sendKeyEvent(QTest::Press, w, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, key, QString(c), Qt::NoModifier);
    }
}

// Replaces whatever the edit holds and leaves the focus there, so a following pressEnter() goes to
// the edit. It starts no search: earlier hits and their selection stay until Enter or the button
// is used.
void typeSearchText(CParameterSucheDlg &dlg, const QString &text)
{
    QLineEdit *edit = dlg.SearchEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

// Enter where the focus is, as the user presses it.
void pressEnter(CParameterSucheDlg &dlg)
{
    // Following the focus lets the same call search from the edit and accept from the list. The
    // dialog itself takes the key when no child has the focus.
    QWidget *target = dlg.focusWidget() ? dlg.focusWidget() : &dlg;
    QTest::keyClick(target, Qt::Key_Return);
}

// The row must exist, so search first. The events go to the viewport because item views take their
// mouse input there, and visualItemRect() is in viewport coordinates.
void clickItem(QListWidget *list, int row, bool bDouble)
{
    // A double-click arrives as press, release, double-click, release.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (bDouble) {
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    }
}

// Every parameter of keydata-small.dat in the order of the file, as the list shows them.
QStringList allParameters()
{
    // Each entry reads "code: name [unit]". The empty search expects exactly this list, so a
    // change to the fixture file has to be repeated here and in the rows of search_data().
    return {QStringLiteral("0001: Temperatur Wasser [°C]"),
            QStringLiteral("0005: pH-Wert [-]"),
            QStringLiteral("0010: Elektrische Leitfähigkeit bei 25 °C [µS/cm]"),
            QStringLiteral("0100: Chemischer Sauerstoffbedarf (CSB) [mg/l]"),
            QStringLiteral("0200: Chlorid [mg/l]"),
            QStringLiteral("0404: Blei [mg/l]"),
            QStringLiteral("1026: Färbung [-]"),
            QStringLiteral("1031: Geruch [-]"),
            QStringLiteral("1042: Trübung, visuell [-]"),
            QStringLiteral("1052: Bodensatz [-]"),
            QStringLiteral("1060: Witterung bei der Probenahme [-]"),
            QStringLiteral("1202: Escherichia coli [KBE/100 ml]")};
}

} // namespace

// The slots share the loaded reference data, while each test builds its own dialog. A slot ending
// in _data supplies the rows for the slot of the same name.
class TestParameterSearchDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void search_data();
    void search();
    void upperCase_data();
    void upperCase();
    void enterSearchesThenAccepts();
    void enterAfterAFailedSearchSearchesAgain();
    void enterInTheEditAcceptsWhileAHitIsSelected();
    void failedSearchAfterAHitGivesEnterBackToSuchen();
    void okWithoutSelectionDoesNothing();
    void choosingAnItem_data();
    void choosingAnItem();
    void cancel();
    void missingParameterListFindsNothing();
    void findParameterForTheCaller();

private:
    void loadKeyData(const QString &name)
    {
        const Outcome o = ReferenceData().LoadReferenceData(testDataPath(name));
        // A failed QVERIFY2 leaves only this helper, not its caller. In initTestCase() the failure
        // makes Qt Test skip the test functions.
        QVERIFY2(o.ok(), qPrintable(o.text()));
    }
};

void TestParameterSearchDlg::initTestCase()
{
    loadKeyData(QStringLiteral("keydata-small.dat"));
}

// An empty item list in a row makes search() check the state after a miss, a filled one the state
// after a hit.
void TestParameterSearchDlg::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("lower case finds mixed case") << "blei" << QStringList{"0404: Blei [mg/l]"};
    QTest::newRow("upper case finds lower case") << "CHLORID" << QStringList{"0200: Chlorid [mg/l]"};
    QTest::newRow("lower-case umlaut") << "trüb" << QStringList{"1042: Trübung, visuell [-]"};
    QTest::newRow("upper-case umlaut") << "FÄRB" << QStringList{"1026: Färbung [-]"};
    // The fragment runs from the name into the unit, so both are searched as one text. 0001 also
    // contains "°C", but "]" follows it there and it does not match.
    QTest::newRow("micro sign and degree") << "°c [µs" << QStringList{"0010: Elektrische Leitfähigkeit bei 25 °C [µS/cm]"};
    QTest::newRow("several in list order")
        << "ung" << QStringList{"1026: Färbung [-]", "1042: Trübung, visuell [-]", "1060: Witterung bei der Probenahme [-]"};
    QTest::newRow("empty text lists everything") << "" << allParameters();
    // Matches "KBE/100 ml" in 1202. The code 0100 contains the same digits, yet that parameter
    // must not appear.
    QTest::newRow("a number inside a name") << "100" << QStringList{"1202: Escherichia coli [KBE/100 ml]"};
    QTest::newRow("codes are not searched") << "0100" << QStringList();
    QTest::newRow("code of a parameter") << "1031" << QStringList();
    QTest::newRow("no such name") << "Quecksilber" << QStringList();
    // The list shows a blank between the colon and "Blei". No hit means that this blank is not
    // part of the searched text and that the typed one is not trimmed.
    QTest::newRow("blanks count") << " blei" << QStringList();
}

void TestParameterSearchDlg::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    ScopedMessageRecorder messages;

    CParameterSucheDlg dlg;
    Seen seen;
    int nPeakWait = 0;
    runModal(dlg, [&] {
        typeSearchText(dlg, text);
        // Reset after the typing and read straight after the click, so the peak belongs to this
        // one search. The count of 0 checked later shows that the wait cursor was released again.
        CWaitCursor::ResetPeak();
        QTest::mouseClick(dlg.button(CParameterSucheDlg::IDC_SUCHEN), Qt::LeftButton);
        nPeakWait = CWaitCursor::PeakCount();
        seen = observe(dlg);
    });

    QCOMPARE(seen.items, items);
    QVERIFY(seen.bVisible);
    QVERIFY(nPeakWait >= 1);
    QCOMPARE(CWaitCursor::ActiveCount(), 0);
    // Focus, selection and default button change together: a miss keeps the user in the edit with
    // Suchen as default, a hit moves to the first row with OK as default. Both the button flags
    // and the dialog's own id are compared.
    if (items.isEmpty()) {
        QCOMPARE(messages.recorder.texts(), QStringList{kNothingFound});
        QCOMPARE(seen.nSelected, -1);
        QVERIFY(seen.bFocusInEdit);
        QVERIFY(seen.bSearchIsDefault);
        QVERIFY(!seen.bOkIsDefault);
        QCOMPARE(seen.nDefaultId, int(CParameterSucheDlg::IDC_SUCHEN));
    } else {
        QVERIFY(messages.recorder.messages.isEmpty());
        QCOMPARE(seen.nSelected, 0);
        QVERIFY(seen.bFocusInList);
        QVERIFY(seen.bOkIsDefault);
        QVERIFY(!seen.bSearchIsDefault);
        QCOMPARE(seen.nDefaultId, int(ids::IDOK));
    }
}

void TestParameterSearchDlg::upperCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");
    QTest::newRow("letters") << "Blei [mg/l]" << "BLEI [MG/L]";
    QTest::newRow("umlauts") << "äöü ÄÖÜ" << "ÄÖÜ ÄÖÜ";
    // QString::toUpper() would turn "ß" into "SS" and lengthen the text. UpperCase() has to keep
    // six characters as six.
    QTest::newRow("sharp s keeps its place") << "Straße" << "STRAßE";
    QTest::newRow("empty") << "" << "";
}

void TestParameterSearchDlg::upperCase()
{
    QFETCH(QString, text);
    QTEST(CParameterSucheDlg::UpperCase(text), "upper");
}

// "ung" gives 1026, 1042 and 1060 with the first selected. The second Enter therefore returns 1026
// without any further choice.
void TestParameterSearchDlg::enterSearchesThenAccepts()
{
    ScopedMessageRecorder messages;

    CParameterSucheDlg dlg;
    Seen afterSearch;
    const int rc = runModal(dlg, [&] {
        typeSearchText(dlg, QStringLiteral("ung"));
        pressEnter(dlg); // in the edit: searches
        afterSearch = observe(dlg);
        pressEnter(dlg); // in the list: accepts the first item
    });

    QCOMPARE(afterSearch.items.size(), 3);
    QVERIFY(afterSearch.bVisible);
    QVERIFY(afterSearch.bFocusInList);
    QCOMPARE(rc, int(ids::IDOK));
    QCOMPARE(dlg.Result(), QStringLiteral("1026"));
    QVERIFY(messages.recorder.messages.isEmpty());
}

// The second Enter must search again and not close the dialog, hence two messages. The later
// search for "geruch" shows that the dialog still works after misses.
void TestParameterSearchDlg::enterAfterAFailedSearchSearchesAgain()
{
    ScopedMessageRecorder messages;

    CParameterSucheDlg dlg;
    Seen afterSecondEnter;
    const int rc = runModal(dlg, [&] {
        typeSearchText(dlg, QStringLiteral("xyz"));
        pressEnter(dlg);
        pressEnter(dlg);
        afterSecondEnter = observe(dlg);
        typeSearchText(dlg, QStringLiteral("geruch"));
        pressEnter(dlg);
        pressEnter(dlg);
    });

    QVERIFY(afterSecondEnter.bVisible);
    QVERIFY(afterSecondEnter.bFocusInEdit);
    QVERIFY(afterSecondEnter.items.isEmpty());
    // The extra parentheses keep the comma inside the braces from splitting the macro argument.
    QCOMPARE(messages.recorder.texts(), (QStringList{kNothingFound, kNothingFound}));
    QCOMPARE(rc, int(ids::IDOK));
    QCOMPARE(dlg.Result(), QStringLiteral("1031"));
}

// The selection decides what Enter does, not the focus. No message for "zink" proves that the
// second Enter did not search, and the result is still the code of "Blei".
void TestParameterSearchDlg::enterInTheEditAcceptsWhileAHitIsSelected()
{
    ScopedMessageRecorder messages;

    CParameterSucheDlg dlg;
    Seen afterHit;
    const int rc = runModal(dlg, [&] {
        typeSearchText(dlg, QStringLiteral("blei"));
        pressEnter(dlg);
        afterHit = observe(dlg);
        // A new text without a new search: the hit is still selected, so Enter accepts it.
        typeSearchText(dlg, QStringLiteral("zink"));
        pressEnter(dlg);
    });

    QCOMPARE(afterHit.items, QStringList{QStringLiteral("0404: Blei [mg/l]")});
    QVERIFY(afterHit.bOkIsDefault);
    QCOMPARE(rc, int(ids::IDOK));
    QCOMPARE(dlg.Result(), QStringLiteral("0404"));
    QVERIFY(messages.recorder.messages.isEmpty());
}

void TestParameterSearchDlg::failedSearchAfterAHitGivesEnterBackToSuchen()
{
    ScopedMessageRecorder messages;

    CParameterSucheDlg dlg;
    Seen afterMiss, afterEnter;
    const int rc = runModal(dlg, [&] {
        typeSearchText(dlg, QStringLiteral("blei"));
        pressEnter(dlg);
        typeSearchText(dlg, QStringLiteral("zink"));
        // Clicked and not entered, because Enter would accept the hit for "blei" that is still
        // selected.
        QTest::mouseClick(dlg.button(CParameterSucheDlg::IDC_SUCHEN), Qt::LeftButton);
        afterMiss = observe(dlg);
        pressEnter(dlg);
        afterEnter = observe(dlg);
    });

    QVERIFY(afterMiss.items.isEmpty());
    QVERIFY(afterMiss.bSearchIsDefault);
    QVERIFY(!afterMiss.bOkIsDefault);
    QVERIFY(afterMiss.bFocusInEdit);
    QVERIFY(afterEnter.bVisible);
    QCOMPARE(messages.recorder.texts(), (QStringList{kNothingFound, kNothingFound}));
    // The driver leaves the dialog open, so this is the cancel from runModal(). IDOK would mean
    // that Enter had accepted something after the miss.
    QCOMPARE(rc, int(ids::IDCANCEL));
}

void TestParameterSearchDlg::okWithoutSelectionDoesNothing()
{
    ScopedMessageRecorder messages;

    CParameterSucheDlg dlg;
    bool bOpenBeforeSearch = false, bOpenAfterClearing = false;
    const int rc = runModal(dlg, [&] {
        QTest::mouseClick(dlg.button(ids::IDOK), Qt::LeftButton);
        bOpenBeforeSearch = dlg.isVisible();
        typeSearchText(dlg, QStringLiteral("ung"));
        QTest::mouseClick(dlg.button(CParameterSucheDlg::IDC_SUCHEN), Qt::LeftButton);
        // Ctrl+click takes the selection away again.
        clickItem(dlg.ResultList(), 0, false);
        // The search and the plain click both leave row 0 selected, so the Ctrl+click toggles it
        // off while the list stays filled.
        QTest::mouseClick(dlg.ResultList()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          dlg.ResultList()->visualItemRect(dlg.ResultList()->item(0)).center());
        QTest::mouseClick(dlg.button(ids::IDOK), Qt::LeftButton);
        // Both conditions are needed: with a selection still present, an open dialog would say
        // nothing about OK without one.
        bOpenAfterClearing = dlg.isVisible() && dlg.ResultList()->selectedItems().isEmpty();
    });

    QVERIFY(bOpenBeforeSearch);
    QVERIFY(bOpenAfterClearing);
    QCOMPARE(rc, int(ids::IDCANCEL));
    QVERIFY(messages.recorder.messages.isEmpty());
}

void TestParameterSearchDlg::choosingAnItem_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QString>("code");
    QTest::newRow("double-click on the first") << 0 << true << "1026";
    QTest::newRow("double-click on the last") << 2 << true << "1060";
    // Row 1 differs from the row 0 that the search selects by itself, so 1042 shows that the
    // clicked item is returned.
    QTest::newRow("click, then OK") << 1 << false << "1042";
}

void TestParameterSearchDlg::choosingAnItem()
{
    QFETCH(int, row);
    QFETCH(bool, doubleClick);
    ScopedMessageRecorder messages;

    CParameterSucheDlg dlg;
    const int rc = runModal(dlg, [&] {
        typeSearchText(dlg, QStringLiteral("UNG"));
        QTest::mouseClick(dlg.button(CParameterSucheDlg::IDC_SUCHEN), Qt::LeftButton);
        clickItem(dlg.ResultList(), row, doubleClick);
        if (!doubleClick)
            QTest::mouseClick(dlg.button(ids::IDOK), Qt::LeftButton);
    });

    QCOMPARE(rc, int(ids::IDOK));
    QTEST(dlg.Result(), "code");
}

void TestParameterSearchDlg::cancel()
{
    ScopedMessageRecorder messages;

    CParameterSucheDlg dlg;
    bool bClosedByButton = false;
    const int rc = runModal(dlg, [&] {
        typeSearchText(dlg, QStringLiteral("blei"));
        QTest::mouseClick(dlg.button(CParameterSucheDlg::IDC_SUCHEN), Qt::LeftButton);
        QTest::mouseClick(dlg.button(ids::IDCANCEL), Qt::LeftButton);
        // Recorded inside the driver because runModal() also cancels a dialog left open. The
        // return code alone could not tell the button from that.
        bClosedByButton = !dlg.isVisible();
    });

    QVERIFY(bClosedByButton);
    QCOMPARE(rc, int(ids::IDCANCEL));
}

void TestParameterSearchDlg::missingParameterListFindsNothing()
{
    // The sub-key catalogue fixture has a Parameter list; a key-data file without one leaves
    // only the internal lists, which have none.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ohne-parameter.dat"));
    QVERIFY(writeAll(path, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
                           "<InitDaten Version=\"T\" DB_Instance=\"T\" Datum=\"01.01.2024\">"
                           "<Labor><Z Code=\"1\" Text=\"Labor\"/></Labor></InitDaten>\n"));
    const Outcome o = ReferenceData().LoadReferenceData(path);
    QVERIFY2(o.ok(), qPrintable(o.text()));
    ScopedMessageRecorder messages;

    CParameterSucheDlg dlg;
    Seen seen;
    runModal(dlg, [&] {
        // Nothing is typed, and an empty text lists everything there is. An empty result therefore
        // comes from the missing list, not from the search text.
        pressEnter(dlg);
        seen = observe(dlg);
    });
    // Restored before the checks: a failing check returns at once and would leave the following
    // tests without parameters.
    loadKeyData(QStringLiteral("keydata-small.dat"));

    QVERIFY(seen.items.isEmpty());
    QCOMPARE(messages.recorder.texts(), QStringList{kNothingFound});
}

void TestParameterSearchDlg::findParameterForTheCaller()
{
    ScopedMessageRecorder messages;

    // FindParameter() builds its own dialog and blocks until it closes, so the driver has to be
    // installed before the call.
    const auto found = onNextModalDialog([](QDialog *d) {
        auto *dlg = qobject_cast<CParameterSucheDlg *>(d);
        if (dlg) {
            typeSearchText(*dlg, QStringLiteral("wasser"));
            pressEnter(*dlg);
            pressEnter(*dlg);
        }
        // Also closes a dialog of another type, for which the cast gives null and nothing is
        // typed. Otherwise the call would not return.
        if (d->isVisible())
            d->reject();
    });
    // A start value that is no code, so "0001" afterwards can only have been written by
    // FindParameter().
    QString sCode = QStringLiteral("unverändert");
    const bool bChosen = CParameterSucheDlg::FindParameter(&sCode);

    QVERIFY(*found);
    QVERIFY(bChosen);
    QCOMPARE(sCode, QStringLiteral("0001"));
}

QTEST_MAIN(TestParameterSearchDlg)
#include "tst_parametersearchdlg.moc"
