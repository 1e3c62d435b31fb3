// The sub-key dialog driven through its real widgets: position lists and labels from the
// catalogue, padding and cutting of the current value, lists following the edit and the edit
// following the lists, the fixed positions of the parameters with built-in patterns, the
// validation at OK with message 1205, and the empty parameter that shows nothing.
//
// Each dialog runs modally; a zero timer acts on it from inside its event loop, records what
// it sees and leaves the dialog closed. The checks run after the dialog has returned.

#include "TestSupport.h"
#include "gui/GuiTestSupport.h"

#include "dialogs/CUnterschluesselDlg.h"
#include "document/Documents.h"
#include "document/ReferenceData.h"
#include "ui/ResourceIds.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {

// Key data files by name; loadKeyData resolves them to paths. The parameters 1026, 1031, 1042 and
// 1060 are tested against the first, while the second supplies the unusual shapes: 0500 with
// eleven positions and 0700 with letters as codes.
const QString kSmall = QStringLiteral("keydata-small.dat");
const QString kCatalogue = QStringLiteral("subkeys.dat");

// Marks a position whose list or label is hidden.
const QString kHidden = QStringLiteral("-");

// Text of message 1205 filled with a sub-key.
QString invalidMessage(const QString &subKey)
{
    // The comparison in the tests is exact, so a change to the wording of message 1205 must be
    // made here as well.
    return QStringLiteral("Der Unterschlüssel <%1> ist ungültig.").arg(subKey);
}

// What the dialog shows at one moment.
struct Seen
{
    // The defaults double as a check that the driver ran: if observe is never reached, bVisible
    // stays false and nMaxLength stays -1, which no position count can equal, so opening() fails.
    bool bVisible = false;
    QString sMainLabel;
    QString sEdit;
    int nMaxLength = -1;
    QStringList selections;  // per position 1..10: the list's shown text, "" none, "-" hidden
    QStringList labels;      // per position 1..10: the label's text, "-" hidden
    QString sEnabled;        // per position 1..10: '1' enabled list, '0' disabled, '-' hidden
    QStringList badItemData; // items whose data is not their position
};

// Reads the widgets without changing them. Each position adds one entry to selections and labels
// and one character to sEnabled, so index p - 1 means position p in all three.
Seen observe(const CUnterschluesselDlg &dlg)
{
    Seen s;
    s.bVisible = dlg.isVisible();
    s.sMainLabel = dlg.controlText(CUnterschluesselDlg::IDC_US_LABEL);
    s.sEdit = dlg.SubKeyEdit()->text();
    s.nMaxLength = dlg.SubKeyEdit()->maxLength();
    for (int p = 1; p <= CUnterschluesselDlg::kMaxPositions; ++p) {
        const QComboBox *list = dlg.PositionList(p);
        const QLabel *label = dlg.PositionLabel(p);
        // isHidden asks whether the list itself was hidden, regardless of whether the dialog
        // around it is on screen.
        if (list->isHidden()) {
            s.selections << kHidden;
            s.sEnabled += QLatin1Char('-');
        } else {
            // A visible list without a selection gives "", which must stay distinct from the "-"
            // of a hidden one.
            s.selections << (list->currentIndex() < 0 ? QString() : list->currentText());
            s.sEnabled += list->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        }
        s.labels << (label->isHidden() ? kHidden : label->text());
        // Hidden lists are checked too. Data that is no number converts to 0 and is reported,
        // since positions start at 1. An entry reads like "2/Stärke kalt 3": position, then item
        // text.
        for (int i = 0; i < list->count(); ++i)
            if (list->itemData(i).toInt() != p)
                s.badItemData << QStringLiteral("%1/%2").arg(p).arg(list->itemText(i));
    }
    return s;
}

// The first n entries followed by "-" up to ten positions.
QStringList positions(const QStringList &first)
{
    // positions({"Färbung 1", "Farbton 0"}) gives these two entries and eight times "-";
    // positions({}) gives ten times "-". An empty string passed in is kept and means a visible
    // list with no selection.
    QStringList all = first;
    while (all.size() < CUnterschluesselDlg::kMaxPositions)
        all << kHidden;
    return all;
}

QString enabledPattern(const QString &first)
{
    // The counterpart of positions() for sEnabled: "10" becomes "10--------", an enabled list, a
    // disabled one and eight hidden.
    return first + QString(CUnterschluesselDlg::kMaxPositions - first.size(), QLatin1Char('-'));
}

// Shows the dialog modally and runs `drive` inside its event loop. The driver records and
// does not assert; a dialog it leaves open is cancelled afterwards.
int runModal(CUnterschluesselDlg &dlg, const std::function<void()> &drive)
{
    // The timer has to be set before DoModal, which blocks until the dialog closes; it fires once
    // the event loop turns. The lambda owns a copy of the driver, and with the dialog as context
    // object the call is dropped if the dialog is destroyed first. Assertions belong after
    // runModal, because QCOMPARE inside the driver would leave only the lambda and not the test.
    QTimer::singleShot(0, &dlg, [&dlg, drive] {
        drive();
        if (dlg.isVisible())
            dlg.reject();
    });
    return dlg.DoModal();
}

// Chooses an entry the way a user does: open the list, move to the entry with the keys,
// confirm with Enter.
void chooseOption(QComboBox *list, int index)
{
    // The index is the zero-based row. Home puts the highlight on the first row whatever was
    // selected before, so index 2 means Home, two times Down and Return, which picks the third
    // entry.
    list->setFocus();
    list->showPopup();
    QAbstractItemView *view = list->view();
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
}

// Keys for the edit: "Home", "End", "Del", "BS", "All" (select all); anything else is typed.
void typeInto(QLineEdit *edit, const QStringList &keys)
{
    // An element is a key name only if it matches completely, so "34" is typed as two separate key
    // presses and the dialog reacts after each. An empty list just sets the focus. In an edit that
    // is already full, a character must be deleted before another can be typed.
    edit->setFocus();
    for (const QString &k : keys) {
        if (k == QLatin1String("Home"))
            QTest::keyClick(edit, Qt::Key_Home);
        else if (k == QLatin1String("End"))
            QTest::keyClick(edit, Qt::Key_End);
        else if (k == QLatin1String("Del"))
            QTest::keyClick(edit, Qt::Key_Delete);
        else if (k == QLatin1String("BS"))
            QTest::keyClick(edit, Qt::Key_Backspace);
        else if (k == QLatin1String("All"))
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        else
            QTest::keyClicks(edit, k);
    }
}

// Counts the times a widget is shown.
class ShowCounter : public QObject
{
public:
    // Read after DoModal has returned; 0 proves that the dialog never appeared, not even briefly.
    int nShown = 0;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The event is counted and then passed on through the base class, so the watched widget
        // still receives it.
        if (e->type() == QEvent::Show)
            ++nShown;
        return QObject::eventFilter(o, e);
    }
};

} // namespace

// Qt Test runs each slot once per row of the slot with the same name and the suffix _data, or once
// if there is none. The slots share no members; each loads its key data before it builds a dialog,
// so they don't depend on their order.
class TestSubKeyDlg : public QObject
{
    Q_OBJECT

private slots:
    void opening_data();
    void opening();
    void choosingAnOption_data();
    void choosingAnOption();
    void typing_data();
    void typing();
    void accepting_data();
    void accepting();
    void invalidSubKeyKeepsTheDialogOpen();
    void enterInTheEditAccepts();
    void emptyParameterShowsNothing_data();
    void emptyParameterShowsNothing();
    void editSubKeyForTheCaller_data();
    void editSubKeyForTheCaller();

private:
    void loadKeyData(const QString &name)
    {
        // The outcome's text becomes the failure message, so a file that can't be loaded is
        // reported with its reason.
        const Outcome o = ReferenceData().LoadReferenceData(testDataPath(name));
        QVERIFY2(o.ok(), qPrintable(o.text()));
    }
};

void TestSubKeyDlg::opening_data()
{
    // The first four columns are inputs and the other five are what observe() must report. Values
    // in a row follow the order of these calls, and QTEST later finds the expected ones by column
    // name.
    QTest::addColumn<QString>("keyData");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("labelText");
    QTest::addColumn<QString>("subKey");
    QTest::addColumn<QString>("mainLabel");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("selections");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("enabled");

    const QStringList labels1031 = positions({QStringLiteral("Geruchsart"), QStringLiteral("Stärke kalt"),
                                              QStringLiteral("Stärke erwärmt")});
    const QString label1031 = QStringLiteral("1031: Geruch [-]");

    // 1031 has three positions, so "2" is filled up to "200" and each list shows the option for
    // its own digit.
    QTest::newRow("short value padded with 0")
        << kSmall << "1031" << label1031 << "2" << label1031 << "200"
        << positions({"Geruchsart 2", "Stärke kalt 0", "Stärke erwärmt 0"}) << labels1031 << enabledPattern("111");
    QTest::newRow("long value cut to the positions")
        << kSmall << "1031" << label1031 << "2345" << label1031 << "234"
        << positions({"Geruchsart 2", "Stärke kalt 3", "Stärke erwärmt 4"}) << labels1031 << enabledPattern("111");
    QTest::newRow("value and parameter trimmed")
        << kSmall << " 1031 " << label1031 << "  25 " << label1031 << "250"
        << positions({"Geruchsart 2", "Stärke kalt 5", "Stärke erwärmt 0"}) << labels1031 << enabledPattern("111");
    // The empty value becomes "000". Position 1 has no option 0 and shows no selection, yet the 0
    // in front still disables positions 2 and 3.
    QTest::newRow("empty value: 0 fixes the later positions")
        << kSmall << "1031" << label1031 << "" << label1031 << "000"
        << positions({"", "Stärke kalt 0", "Stärke erwärmt 0"}) << labels1031 << enabledPattern("100");
    // The 9 stays in the edit although its list can't show it; an unknown character is neither
    // replaced nor removed on opening.
    QTest::newRow("character that is no option selects nothing")
        << kSmall << "1031" << label1031 << "29" << label1031 << "290"
        << positions({"Geruchsart 2", "", "Stärke erwärmt 0"}) << labels1031 << enabledPattern("111");
    QTest::newRow("1026: 1 fixes position 2")
        << kSmall << "1026" << "1026: Färbung [-]" << "1" << "1026: Färbung [-]" << "10"
        << positions({"Färbung 1", "Farbton 0"}) << positions({"Färbung", "Farbton"}) << enabledPattern("10");
    QTest::newRow("no label rows, empty label text")
        << kSmall << "1042" << "" << "3" << "Unterschlüssel" << "300"
        << positions({"Trübungsgrad 3", "Art der Trübung 0", "Farbe der Trübung 0"}) << positions({})
        << enabledPattern("111");
    QTest::newRow("blank label text keeps the template's label")
        << kSmall << "1042" << "   " << "321" << "Unterschlüssel" << "321"
        << positions({"Trübungsgrad 3", "Art der Trübung 2", "Farbe der Trübung 1"}) << positions({})
        << enabledPattern("111");
    // With no lists the position count is 0, so the given "5" is cut to an empty text and the edit
    // has a maximum length of 0. The two labels are shown all the same.
    QTest::newRow("labels only: no lists, nothing to type")
        << kSmall << "1060" << "1060: Witterung" << "5" << "1060: Witterung" << ""
        << positions({}) << positions({"Witterung", "Niederschlag (72 h)"}) << enabledPattern("");
    // The edit covers all eleven positions, but there are widgets for ten. The leading 1 disables
    // nothing here, unlike in 1031. The padding zeros match no option, hence the empty selections.
    QTest::newRow("position 11 gets no list")
        << kCatalogue << "0500" << "" << "1" << "Unterschlüssel" << "10000000000"
        << positions({"0500 Stelle 1 Option 1", "", "", "", "", "", "", "", "", ""}) << positions({})
        << enabledPattern("1111111111");
    // The lists are matched by code and not by shown text: B selects Beta and Y selects Ypsilon.
    QTest::newRow("rows of two lists, duplicate option")
        << kCatalogue << "0700" << "" << "BY" << "Unterschlüssel" << "BY"
        << positions({"Beta", "Ypsilon"}) << positions({}) << enabledPattern("11");
    QTest::newRow("first option with a code wins")
        << kCatalogue << "0700" << "" << "A" << "Unterschlüssel" << "A0"
        << positions({"Alpha", ""}) << positions({}) << enabledPattern("11");
}

void TestSubKeyDlg::opening()
{
    QFETCH(QString, keyData);
    QFETCH(QString, parameter);
    QFETCH(QString, labelText);
    QFETCH(QString, subKey);
    loadKeyData(keyData);
    // Declared before the dialog and so destroyed after it; it collects the messages that the
    // checks look at once the dialog has closed.
    ScopedMessageRecorder messages;

    CUnterschluesselDlg dlg(parameter, labelText, subKey);
    Seen seen;
    const int rc = runModal(dlg, [&] { seen = observe(dlg); });

    // The driver only observes, so runModal cancels the dialog. The cast gives both sides of
    // QCOMPARE the same type.
    QCOMPARE(rc, int(ids::IDCANCEL));
    QVERIFY(seen.bVisible);
    QTEST(seen.sMainLabel, "mainLabel");
    QTEST(seen.sEdit, "edit");
    // The edit accepts exactly as many characters as there are positions, and the next check shows
    // that the opening text fills them: 3 for 1031, 11 for 0500, 0 for 1060.
    QCOMPARE(seen.nMaxLength, dlg.PositionCount());
    QCOMPARE(seen.sEdit.size(), dlg.PositionCount());
    QTEST(seen.selections, "selections");
    QTEST(seen.labels, "labels");
    QTEST(seen.sEnabled, "enabled");
    QVERIFY2(seen.badItemData.isEmpty(), qPrintable(seen.badItemData.join(u", ")));
    QVERIFY(messages.recorder.messages.isEmpty());
}

void TestSubKeyDlg::choosingAnOption_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("subKey");
    // The position counts from 1, as PositionList does, while the index is a row counted from 0.
    // Which code a row carries depends on the list: row 0 is code 1 at position 1 of 1031 but code
    // 0 at position 2.
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("selections");
    QTest::addColumn<QString>("enabled");

    QTest::newRow("third option of position 2")
        << "1031" << "250" << 2 << 2 << "220"
        << positions({"Geruchsart 2", "Stärke kalt 2", "Stärke erwärmt 0"}) << enabledPattern("111");
    // "2" opens as "200"; row 5 of position 3 is code 5, giving "205". The choice replaces one
    // character and leaves the others.
    QTest::newRow("last option of position 3 on a short value")
        << "1031" << "2" << 3 << 5 << "205"
        << positions({"Geruchsart 2", "Stärke kalt 0", "Stärke erwärmt 5"}) << enabledPattern("111");
    // Row 0 puts a 1 in front, so the two fives of "255" are reset to 0 and their lists disabled:
    // "100".
    QTest::newRow("1 at position 1 fixes the others")
        << "1031" << "255" << 1 << 0 << "100"
        << positions({"Geruchsart 1", "Stärke kalt 0", "Stärke erwärmt 0"}) << enabledPattern("100");
    // "100" opens with positions 2 and 3 disabled. Row 2 is code 3, which enables them again; they
    // keep their zeros.
    QTest::newRow("3 at position 1 frees them again")
        << "1042" << "100" << 1 << 2 << "300"
        << positions({"Trübungsgrad 3", "Art der Trübung 0", "Farbe der Trübung 0"}) << enabledPattern("111");
    QTest::newRow("1026 position 2")
        << "1026" << "25" << 2 << 9 << "29" << positions({"Färbung 2", "Farbton 9"}) << enabledPattern("11");
}

void TestSubKeyDlg::choosingAnOption()
{
    QFETCH(QString, parameter);
    QFETCH(QString, subKey);
    QFETCH(int, position);
    QFETCH(int, index);
    loadKeyData(kSmall);
    ScopedMessageRecorder messages;

    CUnterschluesselDlg dlg(parameter, QString(), subKey);
    Seen seen;
    bool bPopupClosed = false;
    runModal(dlg, [&] {
        QComboBox *list = dlg.PositionList(position);
        chooseOption(list, index);
        // Taken inside the driver, while the dialog is still open, to show that Return closed the
        // popup and not merely that the dialog took it along.
        bPopupClosed = !list->view()->isVisible();
        seen = observe(dlg);
    });

    QVERIFY(bPopupClosed);
    QTEST(seen.sEdit, "edit");
    QTEST(seen.selections, "selections");
    QTEST(seen.sEnabled, "enabled");
}

void TestSubKeyDlg::typing_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("subKey");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("selections");
    QTest::addColumn<QString>("enabled");

    // "250" loses its first character, becomes "150" with the typed 1 and is then rewritten to
    // "100", because a leading 1 fixes the rest.
    QTest::newRow("typing 1 first fixes positions 2 and 3")
        << "1031" << "250" << QStringList{"Home", "Del", "1"} << "100"
        << positions({"Geruchsart 1", "Stärke kalt 0", "Stärke erwärmt 0"}) << enabledPattern("100");
    QTest::newRow("typing 2 first frees them")
        << "1031" << "100" << QStringList{"Home", "Del", "2"} << "200"
        << positions({"Geruchsart 2", "Stärke kalt 0", "Stärke erwärmt 0"}) << enabledPattern("111");
    // The text is not padded while typing. The lists read "1" as "100", and since the fixed
    // positions already count as 0 the edit keeps its single character.
    QTest::newRow("a lone 1 keeps its text when the first options are 0")
        << "1031" << "250" << QStringList{"All", "1"} << "1"
        << positions({"Geruchsart 1", "Stärke kalt 0", "Stärke erwärmt 0"}) << enabledPattern("100");
    QTest::newRow("lists follow every character")
        << "1031" << "250" << QStringList{"All", "34"} << "34"
        << positions({"Geruchsart 3", "Stärke kalt 4", "Stärke erwärmt 0"}) << enabledPattern("111");
    QTest::newRow("backspace shortens the text, lists read it padded")
        << "1031" << "254" << QStringList{"End", "BS"} << "25"
        << positions({"Geruchsart 2", "Stärke kalt 5", "Stärke erwärmt 0"}) << enabledPattern("111");
    // "250" is shortened to "25" and extended to "259". Position 3 has no option 9, so its list is
    // cleared while the text stays as typed.
    QTest::newRow("a character that is no option clears its list")
        << "1031" << "250" << QStringList{"End", "BS", "9"} << "259"
        << positions({"Geruchsart 2", "Stärke kalt 5", ""}) << enabledPattern("111");
    // The edit is full with three characters, so the 4 is refused and the lists don't change.
    QTest::newRow("no more characters than positions")
        << "1031" << "250" << QStringList{"End", "4"} << "250"
        << positions({"Geruchsart 2", "Stärke kalt 5", "Stärke erwärmt 0"}) << enabledPattern("111");
    QTest::newRow("1026: 1 fixes position 2 to its first option")
        << "1026" << "25" << QStringList{"Home", "Del", "1"} << "10"
        << positions({"Färbung 1", "Farbton 0"}) << enabledPattern("10");
}

void TestSubKeyDlg::typing()
{
    QFETCH(QString, parameter);
    QFETCH(QString, subKey);
    QFETCH(QStringList, keys);
    loadKeyData(kSmall);
    ScopedMessageRecorder messages;

    CUnterschluesselDlg dlg(parameter, QString(), subKey);
    Seen seen;
    runModal(dlg, [&] {
        typeInto(dlg.SubKeyEdit(), keys);
        seen = observe(dlg);
    });

    QTEST(seen.sEdit, "edit");
    QTEST(seen.selections, "selections");
    QTEST(seen.sEnabled, "enabled");
    QVERIFY(messages.recorder.messages.isEmpty());
}

void TestSubKeyDlg::accepting_data()
{
    QTest::addColumn<QString>("keyData");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("subKey");
    QTest::addColumn<QStringList>("keys");
    // Whether OK closes the dialog; result is the value of SubKey() afterwards, which is checked
    // for refused values too.
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("result");

    QTest::newRow("valid value") << kSmall << "1031" << "755" << QStringList() << true << "755";
    QTest::newRow("100 of a built-in parameter") << kSmall << "1031" << "1" << QStringList() << true << "100";
    // The lists read "25" as "250", but OK validates the text as it stands and refuses it. Padding
    // happens on opening, not at OK.
    QTest::newRow("shortened value") << kSmall << "1031" << "250" << QStringList{"End", "BS"} << false << "25";
    QTest::newRow("character that is no option") << kSmall << "1031" << "800" << QStringList() << false << "800";
    // Being selectable in the lists is not enough: OK also applies the built-in pattern of the
    // parameter.
    QTest::newRow("catalogue allows, built-in pattern not") << kSmall << "1026" << "20" << QStringList() << false
                                                           << "20";
    QTest::newRow("listed as invalid for 1042") << kSmall << "1042" << "200" << QStringList() << false << "200";
    QTest::newRow("1042 210") << kSmall << "1042" << "210" << QStringList() << true << "210";
    QTest::newRow("1026 10") << kSmall << "1026" << "1" << QStringList() << true << "10";
    QTest::newRow("labels only: the empty sub-key") << kSmall << "1060" << "7" << QStringList() << true << "";
    QTest::newRow("eleven positions are too many") << kCatalogue << "0500" << "1" << QStringList() << false
                                                   << "10000000000";
    // "250" becomes "50" and then " 50". Trimming leaves two characters for three positions, so
    // the value is refused, and the message names the trimmed "50".
    QTest::newRow("leading blank trimmed at OK") << kSmall << "1031" << "250" << QStringList{"Home", "Del", " "}
                                                 << false << "50";
}

void TestSubKeyDlg::accepting()
{
    QFETCH(QString, keyData);
    QFETCH(QString, parameter);
    QFETCH(QString, subKey);
    QFETCH(QStringList, keys);
    QFETCH(bool, accepted);
    QFETCH(QString, result);
    loadKeyData(keyData);
    ScopedMessageRecorder messages;

    CUnterschluesselDlg dlg(parameter, QString(), subKey);
    bool bOpenAfterOk = false;
    const int rc = runModal(dlg, [&] {
        typeInto(dlg.SubKeyEdit(), keys);
        QTest::mouseClick(dlg.button(ids::IDOK), Qt::LeftButton);
        // The click is handled before mouseClick returns, so this shows the effect of OK. It must
        // be read here, as runModal closes a dialog that is still open right after the driver.
        bOpenAfterOk = dlg.isVisible();
    });

    QCOMPARE(dlg.SubKey(), result);
    if (accepted) {
        QCOMPARE(rc, int(ids::IDOK));
        QVERIFY(!bOpenAfterOk);
        QVERIFY(messages.recorder.messages.isEmpty());
    } else {
        QVERIFY(bOpenAfterOk);
        // Exactly one message is expected, filled with the same text that SubKey() returns.
        QCOMPARE(messages.recorder.texts(), QStringList{invalidMessage(result)});
        QCOMPARE(rc, int(ids::IDCANCEL)); // the driver cancelled what was left open
    }
}

void TestSubKeyDlg::invalidSubKeyKeepsTheDialogOpen()
{
    loadKeyData(kSmall);
    ScopedMessageRecorder messages;

    CUnterschluesselDlg dlg(QStringLiteral("1031"), QStringLiteral("1031: Geruch [-]"), QStringLiteral("250"));
    bool bOpenAfterFirstOk = false;
    QString sEditAfterFirstOk;
    QStringList messagesAfterFirstOk;
    const int rc = runModal(dlg, [&] {
        // Two backspaces turn "250" into "2", which is too short for OK.
        typeInto(dlg.SubKeyEdit(), {QStringLiteral("End"), QStringLiteral("BS"), QStringLiteral("BS")});
        QTest::mouseClick(dlg.button(ids::IDOK), Qt::LeftButton);
        bOpenAfterFirstOk = dlg.isVisible();
        // A refused OK must leave the text alone. If it were padded to "200", the edit would be
        // full and the 44 typed below would not fit.
        sEditAfterFirstOk = dlg.SubKeyEdit()->text();
        // Copied now, between the two clicks, so that the message can be tied to the first OK; the
        // final count of 1 then shows that the second added none.
        messagesAfterFirstOk = messages.recorder.texts();
        typeInto(dlg.SubKeyEdit(), {QStringLiteral("End"), QStringLiteral("44")});
        QTest::mouseClick(dlg.button(ids::IDOK), Qt::LeftButton);
    });

    QVERIFY(bOpenAfterFirstOk);
    QCOMPARE(sEditAfterFirstOk, QStringLiteral("2"));
    QCOMPARE(messagesAfterFirstOk, QStringList{invalidMessage(QStringLiteral("2"))});
    QCOMPARE(rc, int(ids::IDOK));
    QCOMPARE(dlg.SubKey(), QStringLiteral("244"));
    QCOMPARE(messages.recorder.messages.size(), 1);
}

void TestSubKeyDlg::enterInTheEditAccepts()
{
    loadKeyData(kSmall);
    ScopedMessageRecorder messages;

    CUnterschluesselDlg dlg(QStringLiteral("1042"), QString(), QStringLiteral("3"));
    const int rc = runModal(dlg, [&] {
        // "3" opens as "300"; the last character is replaced to give "307", so the result also
        // proves that Return took over the typed text and not the opening value.
        typeInto(dlg.SubKeyEdit(), {QStringLiteral("End"), QStringLiteral("BS"), QStringLiteral("7")});
        QTest::keyClick(dlg.SubKeyEdit(), Qt::Key_Return);
    });

    QCOMPARE(rc, int(ids::IDOK));
    QCOMPARE(dlg.SubKey(), QStringLiteral("307"));
    QVERIFY(messages.recorder.messages.isEmpty());
}

void TestSubKeyDlg::emptyParameterShowsNothing_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
}

void TestSubKeyDlg::emptyParameterShowsNothing()
{
    QFETCH(QString, parameter);
    loadKeyData(kSmall);
    ScopedMessageRecorder messages;

    // A label and a value are passed on purpose: the missing parameter alone must be enough to
    // keep the dialog from showing.
    CUnterschluesselDlg dlg(parameter, QStringLiteral("Parameter"), QStringLiteral("250"));
    ShowCounter counter;
    dlg.installEventFilter(&counter);
    // Called without runModal, since no driver is needed when DoModal returns at once. The filter
    // is installed beforehand to catch even the first show event.
    QCOMPARE(dlg.DoModal(), int(ids::IDCANCEL));
    QCOMPARE(counter.nShown, 0);

    // The static entry point must behave alike: it returns false and leaves the caller's string
    // untouched.
    QString sSubKey = QStringLiteral("250");
    QVERIFY(!CUnterschluesselDlg::EditSubKey(parameter, QString(), &sSubKey));
    QCOMPARE(sSubKey, QStringLiteral("250"));
    QVERIFY(messages.recorder.messages.isEmpty());
}

void TestSubKeyDlg::editSubKeyForTheCaller_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("subKey");
    // "3" opens as "300", and row 4 of position 2 makes it "340". After Escape the caller keeps
    // "3", not the padded or changed text.
    QTest::newRow("OK hands back the sub-key") << true << true << QStringLiteral("340");
    QTest::newRow("Escape leaves the value") << false << false << QStringLiteral("3");
}

void TestSubKeyDlg::editSubKeyForTheCaller()
{
    QFETCH(bool, confirm);
    loadKeyData(kSmall);
    ScopedMessageRecorder messages;

    QString sLabel;
    // EditSubKey creates its dialog itself and blocks, so the handler has to be registered before
    // the call. It writes to local variables by reference, which works because they live until the
    // call has returned.
    const auto found = onNextModalDialog([&](QDialog *d) {
        auto *dlg = qobject_cast<CUnterschluesselDlg *>(d);
        // A dialog of another type is closed so that the test can go on; sLabel then stays empty
        // and the label check fails.
        if (!dlg) {
            d->reject();
            return;
        }
        sLabel = dlg->controlText(CUnterschluesselDlg::IDC_US_LABEL);
        chooseOption(dlg->PositionList(2), 4);
        if (confirm)
            QTest::mouseClick(dlg->button(ids::IDOK), Qt::LeftButton);
        else
            QTest::keyClick(dlg->SubKeyEdit(), Qt::Key_Escape);
        // Closes the dialog if neither OK nor Escape did, otherwise EditSubKey would not return.
        if (dlg->isVisible())
            dlg->reject();
    });
    QString sSubKey = QStringLiteral("3");
    const bool bResult = CUnterschluesselDlg::EditSubKey(QStringLiteral("1031"), QStringLiteral("1031: Geruch [-]"),
                                                         &sSubKey);

    // Checked first, because the later values mean little if the handler never met a dialog.
    QVERIFY(*found);
    QCOMPARE(sLabel, QStringLiteral("1031: Geruch [-]"));
    QTEST(bResult, "result");
    QTEST(sSubKey, "subKey");
}

QTEST_MAIN(TestSubKeyDlg)
#include "tst_subkeydlg.moc"
