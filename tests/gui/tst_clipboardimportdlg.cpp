// The clipboard import dialog driven through its real widgets: the clipboard text in the
// table, the header look of the assignments, reassigning columns through the header menu, the
// OK button that needs a Parameter column, the separator radio buttons, Aktualisieren, and
// what OK and Abbrechen leave in the document.

#include "GuiTestSupport.h"

#include "document/Documents.h"
#include "document/xml/Xml.h"
#include "exchange/ClipboardImport.h"
#include "dialogs/CZwischenablageImportDlg.h"
#include "ui/ResourceIds.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

// The sampling with ID 3 is the one Fixture::open looks up. Its single W holds the old values,
// which OK must replace and Abbrechen must keep.
const char *const kDataSet =
    "<Datenaustausch ID='1'><Kopf ID='2'/>"
    "<P ID='3'><W ID='4' Parameter='0001' Sonderzeichen='' Messwert='1' Probenvorbehandlung=''/></P>"
    "</Datenaustausch>";
// The W of kDataSet in the notation of ValuesText; the two have to be changed together.
const char *const kOldValues = "Parameter=0001;Sonderzeichen=;Messwert=1;Probenvorbehandlung=";

// The W children of the sampling: each as "name=value;..." without ID, joined by " / ".
QString ValuesText(const xml::Element &p)
{
    QStringList out;
    for (const xml::Element &w : p.childElements()) {
        QStringList attrs;
        // ID is left out because new rows take theirs from a running counter; takeOver checks it
        // separately. The attributes are joined as attributeNames() lists them, so a changed order
        // shows up as a difference too.
        for (const QString &name : w.attributeNames())
            if (name != QLatin1String("ID"))
                attrs << name + QLatin1Char('=') + w.getAttribute(name);
        out << attrs.join(QLatin1Char(';'));
    }
    return out.join(QStringLiteral(" / "));
}

QString HeaderTexts(QTableWidget *t)
{
    QStringList out;
    // "?" marks a column without a header item, to tell it from a header with empty text, which is
    // how a column that is not taken over looks.
    for (int c = 0; c < t->columnCount(); ++c)
        out << (t->horizontalHeaderItem(c) ? t->horizontalHeaderItem(c)->text() : QStringLiteral("?"));
    return out.join(QLatin1Char('|'));
}

QString CellTexts(QTableWidget *t)
{
    QStringList rows;
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        // A missing item and an empty cell both read as empty text, and a table without rows gives
        // an empty string.
        for (int c = 0; c < t->columnCount(); ++c)
            cells << (t->item(r, c) ? t->item(r, c)->text() : QString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('/'));
}

// The colour of the header image of a column in its middle and in its corner.
QColor HeaderImageMiddle(QTableWidget *t, int c)
{
    // Pixel (4, 4) lies on the strokes of the plus and of the cross alike, so its colour tells
    // which of the two images the header carries.
    return t->horizontalHeaderItem(c)->icon().pixmap(10, 10).toImage().pixelColor(4, 4);
}
int HeaderImageCornerAlpha(QTableWidget *t, int c)
{
    return t->horizontalHeaderItem(c)->icon().pixmap(10, 10).toImage().pixelColor(0, 0).alpha();
}

// Clicks the header of column `c` and then the menu item of command `nCommand`.
bool AssignThroughHeader(QTableWidget *t, int c, int nCommand)
{
    QHeaderView *h = t->horizontalHeader();
    // Viewport coordinates, since the click goes to the viewport: a section at 100 that is 80 wide
    // is hit at x = 140.
    const QPoint pos(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, pos);
    // The click has to return with the menu still open. A menu run in a blocking loop would be
    // closed again by now and this would yield null.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    for (QAction *a : menu->actions()) {
        // Items are found by the command stored in their data, not by their text. The click then
        // goes to the item's place in the menu, so the whole path from mouse to assignment is
        // exercised.
        if (!a->isSeparator() && a->data().toInt() == nCommand) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            // A popup left open would catch the next click, so it counts as a failure even when
            // the item was found.
            return QApplication::activePopupWidget() == nullptr;
        }
    }
    // Command not in the menu: close it so that no popup stays behind.
    menu->close();
    return false;
}

// Call open() first; `dlg` is null until then and the helpers below use it unchecked. Members are
// destroyed from the last to the first, so the dialog goes before the element, the document and
// the message recorder.
struct Fixture
{
    ScopedMessageRecorder messages;
    xml::Document doc;
    xml::Element p;
    std::unique_ptr<CZwischenablageImportDlg> dlg;

    bool open(const QString &clipboard)
    {
        // The clipboard is set before the dialog is built, because the table is expected to show
        // its text as soon as the dialog is open.
        QGuiApplication::clipboard()->setText(clipboard);
        if (!doc.loadXML(QString::fromLatin1(kDataSet)))
            return false;
        p = ClipboardImport::FindSampling(doc, 3);
        dlg = std::make_unique<CZwischenablageImportDlg>(p);
        // Shown without exec(), so control comes back and the test itself can click the buttons
        // and look at the dialog in between.
        dlg->show();
        return !p.isNull() && dlg->table() != nullptr;
    }
    QTableWidget *table() const { return dlg->table(); }
    bool okEnabled() const { return dlg->pushButton(ids::IDOK)->isEnabled(); }
};

} // namespace

class TestClipboardImportDlg : public QObject
{
    Q_OBJECT

private slots:
    void clipboardInTable_data();
    void clipboardInTable();
    void headerMenu_data();
    void headerMenu();
    void takeOver_data();
    void takeOver();
    void cancelLeavesValues();
    void refreshResetsAssignments();
    void failedTakeOverStaysOpen();
    void noSamplingNoDialog();
};

void TestClipboardImportDlg::clipboardInTable_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("headers");
    QTest::addColumn<QString>("cells");

    // Two tabs in a row give an empty cell, and the final line end adds no further row.
    QTest::newRow("four fields") << QStringLiteral("0012\t<\t1,5\tX\r\n0815\t\t7\tA\r\n")
                                 << QStringLiteral("Parameter|Sonderzeichen|Messwert|Probenvorbehandlung")
                                 << QStringLiteral("0012|<|1,5|X/0815||7|A");
    // The widest line sets the number of columns. The short second line is filled up with empty
    // cells, "7|||||", and the two extra headers are empty. A line feed alone ends a line as well.
    QTest::newRow("six fields add two columns not taken over")
        << QStringLiteral("1\t2\t3\t4\t5\t6\n7")
        << QStringLiteral("Parameter|Sonderzeichen|Messwert|Probenvorbehandlung||")
        << QStringLiteral("1|2|3|4|5|6/7|||||");
    // The first line starts with a tab but has content, so it stays, with an empty first cell.
    // Four lines give two rows, and with at most three fields in a line the table still has four
    // columns.
    QTest::newRow("lines of tabs and blanks skipped")
        << QStringLiteral("\t<\t5\r\n\t \t\r\n  \r\n12")
        << QStringLiteral("Parameter|Sonderzeichen|Messwert|Probenvorbehandlung")
        << QStringLiteral("|<|5|/12|||");
    QTest::newRow("empty clipboard") << QString()
                                     << QStringLiteral("Parameter|Sonderzeichen|Messwert|Probenvorbehandlung")
                                     << QString();
}

void TestClipboardImportDlg::clipboardInTable()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, headers);
    QFETCH(QString, cells);

    Fixture f;
    QVERIFY(f.open(clipboard));
    QTableWidget *t = f.table();
    QCOMPARE(HeaderTexts(t), headers);
    QCOMPARE(CellTexts(t), cells);
    // 1060 to 1063 are the menu commands of the four attributes in header order, 1064 is the one
    // for a column that is not taken over. With six columns the list ends in 1064, 1064.
    QList<int> expected = {1060, 1061, 1062, 1063};
    while (expected.size() < t->columnCount())
        expected << 1064;
    QCOMPARE(f.dlg->columnAssignments(), expected);
    // Plus sign on the assigned columns, cross on the others; white is transparent.
    for (int c = 0; c < t->columnCount(); ++c) {
        QCOMPARE(HeaderImageMiddle(t, c), c < 4 ? QColor(0x00, 0x00, 0x80) : QColor(0xC0, 0x00, 0x00));
        QCOMPARE(HeaderImageCornerAlpha(t, c), 0);
        // As wide as the larger of header and widest cell, and 10 pixels more.
        QVERIFY(t->columnWidth(c) >= t->horizontalHeader()->sectionSizeHint(c) + 10);
    }
    // OK is enabled, also for an empty table: the first column is Parameter.
    QVERIFY(f.okEnabled());
    QVERIFY(f.dlg->radioButton(CZwischenablageImportDlg::IDC_KOMMA)->isChecked());
    QVERIFY(!f.dlg->radioButton(CZwischenablageImportDlg::IDC_PUNKT)->isChecked());
    // Rows cannot be selected.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(t->selectedItems().isEmpty());
}

void TestClipboardImportDlg::headerMenu_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QList<int>>("clicks"); // pairs: column, menu command
    QTest::addColumn<QList<int>>("assignments");
    QTest::addColumn<QString>("headers");
    QTest::addColumn<bool>("okEnabled");

    // An attribute belongs to one column at a time. Giving Messwert to column 3 (counted from 0)
    // sets column 2 to 1064, and the Probenvorbehandlung that column 3 had before is left without
    // a column.
    QTest::newRow("Messwert to column 4")
        << QStringLiteral("a\tb\tc\td") << QList<int>{3, 1062} << QList<int>{1060, 1061, 1064, 1062}
        << QStringLiteral("Parameter|Sonderzeichen||Messwert") << true;
    // Without a Parameter column OK must be disabled.
    QTest::newRow("only Parameter column not taken over")
        << QStringLiteral("a\tb\tc\td") << QList<int>{0, 1064} << QList<int>{1064, 1061, 1062, 1063}
        << QStringLiteral("|Sonderzeichen|Messwert|Probenvorbehandlung") << false;
    // After the first pair there is no Parameter column; the second pair assigns it to the sixth
    // column, which enables OK again.
    QTest::newRow("Parameter moved to an extra column")
        << QStringLiteral("a\tb\tc\td\te\tf") << QList<int>{0, 1064, 5, 1060}
        << QList<int>{1064, 1061, 1062, 1063, 1064, 1060}
        << QStringLiteral("|Sonderzeichen|Messwert|Probenvorbehandlung||Parameter") << true;
    // Column 0 loses Parameter to column 2, yet one such column remains, so OK stays enabled.
    QTest::newRow("Parameter taken away by another column")
        << QStringLiteral("a\tb\tc\td") << QList<int>{2, 1060} << QList<int>{1064, 1061, 1060, 1063}
        << QStringLiteral("|Sonderzeichen|Parameter|Probenvorbehandlung") << true;
}

void TestClipboardImportDlg::headerMenu()
{
    QFETCH(QString, clipboard);
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, assignments);
    QFETCH(QString, headers);
    QFETCH(bool, okEnabled);

    Fixture f;
    QVERIFY(f.open(clipboard));
    // The menu: the four attributes, a separator, "nicht übenehmen".
    QStringList items;
    for (QAction *a : f.dlg->assignmentMenu()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char('=') + a->data().toString());
    // The extra parentheses keep the preprocessor from taking the commas of the list for macro
    // arguments.
    QCOMPARE(items, (QStringList{QStringLiteral("Parameter=1060"), QStringLiteral("Sonderzeichen=1061"),
                                 QStringLiteral("Messwert=1062"), QStringLiteral("Probenvorbehandlung=1063"),
                                 QStringLiteral("-"), QStringLiteral("nicht übenehmen=1064")}));

    // Steps through the list pair by pair: {0, 1064, 5, 1060} clicks column 0 and then column 5.
    // The order matters, because each assignment builds on the one before.
    for (int i = 0; i + 1 < clicks.size(); i += 2)
        QVERIFY2(AssignThroughHeader(f.table(), clicks.at(i), clicks.at(i + 1)), "header menu");
    QCOMPARE(f.dlg->columnAssignments(), assignments);
    QCOMPARE(HeaderTexts(f.table()), headers);
    QCOMPARE(f.okEnabled(), okEnabled);
    for (int c = 0; c < assignments.size(); ++c)
        QCOMPARE(HeaderImageMiddle(f.table(), c),
                 assignments.at(c) == 1064 ? QColor(0xC0, 0x00, 0x00) : QColor(0x00, 0x00, 0x80));
    QVERIFY(f.messages.recorder.messages.isEmpty());
}

void TestClipboardImportDlg::takeOver_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QList<int>>("clicks"); // pairs: column, menu command
    QTest::addColumn<int>("radio");
    QTest::addColumn<QString>("values");

    // "  12 " is trimmed and padded to 0012, and 1.234,5 loses its thousands point. The X is not
    // kept as Probenvorbehandlung, while the A is.
    QTest::newRow("default assignment")
        << QStringLiteral("  12 \t<\t1.234,5\tX\r\n0815\t\t7\tA\r\n") << QList<int>{}
        << int(CZwischenablageImportDlg::IDC_KOMMA)
        << QStringLiteral("Parameter=0012;Sonderzeichen=<;Messwert=1234,5;Probenvorbehandlung= / "
                          "Parameter=0815;Sonderzeichen=;Messwert=7;Probenvorbehandlung=A");
    // The comma is now the thousands mark: 1,234.5 becomes 1234,5 and 0.5 becomes 0,5. The
    // document gets a decimal comma under both conventions.
    QTest::newRow("decimal point convention")
        << QStringLiteral("1\t\t1,234.5\r\n2\t\t0.5") << QList<int>{}
        << int(CZwischenablageImportDlg::IDC_PUNKT)
        << QStringLiteral("Parameter=0001;Sonderzeichen=;Messwert=1234,5;Probenvorbehandlung= / "
                          "Parameter=0002;Sonderzeichen=;Messwert=0,5;Probenvorbehandlung=");
    // No column holds Probenvorbehandlung after the reassignment, so the attribute is missing from
    // the result and not merely empty. Pb is not padded as numbers are, and the texts of the
    // unassigned columns are dropped.
    QTest::newRow("Messwert reassigned, six fields")
        << QStringLiteral("Pb\t>\talt\t4,2\tfrei\tmehr") << QList<int>{3, 1062} << int(CZwischenablageImportDlg::IDC_KOMMA)
        << QStringLiteral("Parameter=Pb;Sonderzeichen=>;Messwert=4,2");
    // OK with an empty table removes the old W and writes none.
    QTest::newRow("empty table removes the values")
        << QString() << QList<int>{} << int(CZwischenablageImportDlg::IDC_KOMMA) << QString();
}

void TestClipboardImportDlg::takeOver()
{
    QFETCH(QString, clipboard);
    QFETCH(QList<int>, clicks);
    QFETCH(int, radio);
    QFETCH(QString, values);

    Fixture f;
    QVERIFY(f.open(clipboard));
    QCOMPARE(ValuesText(f.p), QString::fromLatin1(kOldValues));
    for (int i = 0; i + 1 < clicks.size(); i += 2)
        QVERIFY(AssignThroughHeader(f.table(), clicks.at(i), clicks.at(i + 1)));
    // The click goes near the left edge, because a radio button reacts only within its own click
    // area and the middle of a wide control may lie outside it.
    QTest::mouseClick(f.dlg->radioButton(radio), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(f.dlg->radioButton(radio)->isChecked());
    // Nothing is written before OK.
    QCOMPARE(ValuesText(f.p), QString::fromLatin1(kOldValues));

    // Read right before OK, since the new rows number themselves from here: starting at 10, two
    // rows get 10 and 11. Anything taking an ID in between would shift the expected values.
    const unsigned int firstId = g_nNextElementID;
    QTest::mouseClick(f.dlg->pushButton(ids::IDOK), Qt::LeftButton);
    QCOMPARE(f.dlg->result(), int(QDialog::Accepted));
    QVERIFY(!f.dlg->isVisible());
    // The member keeps the convention as a number, 1 for the decimal point and 0 for the comma.
    QCOMPARE(f.dlg->m_nTrennzeichen, radio == CZwischenablageImportDlg::IDC_PUNKT ? 1 : 0);
    QCOMPARE(ValuesText(f.p), values);
    const QList<xml::Element> ws = f.p.childElements();
    // The IDs must follow the row order without a gap. For the empty table the loop has nothing to
    // check.
    for (int i = 0; i < ws.size(); ++i)
        QCOMPARE(ws.at(i).getAttribute(QStringLiteral("ID")), QString::number(firstId + unsigned(i)));
    QVERIFY(f.messages.recorder.messages.isEmpty());
}

void TestClipboardImportDlg::cancelLeavesValues()
{
    Fixture f;
    QVERIFY(f.open(QStringLiteral("12\t\t3\r\n13\t\t4")));
    // The whole document is compared, not only the values, so a change elsewhere would be noticed
    // too.
    const QString before = f.doc.xml();
    // A changed assignment before Abbrechen must leave no trace either.
    QVERIFY(AssignThroughHeader(f.table(), 3, 1062));
    QTest::mouseClick(f.dlg->pushButton(ids::IDCANCEL), Qt::LeftButton);
    QCOMPARE(f.dlg->result(), int(QDialog::Rejected));
    QVERIFY(!f.dlg->isVisible());
    QCOMPARE(f.doc.xml(), before);
}

void TestClipboardImportDlg::refreshResetsAssignments()
{
    Fixture f;
    QVERIFY(f.open(QStringLiteral("a\tb\tc\td")));
    // Takes Parameter away, so the enabled OK button further down can only come from the reset.
    QVERIFY(AssignThroughHeader(f.table(), 0, 1064));
    QVERIFY(!f.okEnabled());

    // Five fields instead of four, so the table has to be rebuilt with one more column, which
    // starts as not taken over.
    QGuiApplication::clipboard()->setText(QStringLiteral("x\ty\tz\tv\tw"));
    QTest::mouseClick(f.dlg->pushButton(CZwischenablageImportDlg::IDC_AKTUALISIEREN), Qt::LeftButton);
    QCOMPARE(f.dlg->columnAssignments(), (QList<int>{1060, 1061, 1062, 1063, 1064}));
    QCOMPARE(CellTexts(f.table()), QStringLiteral("x|y|z|v|w"));
    QVERIFY(f.okEnabled());
    QVERIFY(f.dlg->isVisible());
}

void TestClipboardImportDlg::failedTakeOverStaysOpen()
{
    // A dialog shown without a sampling element cannot write its rows: the error is shown and
    // the dialog stays open.
    ScopedMessageRecorder messages;
    // The text is a sound row, so the failure comes from the missing element and not from the
    // data.
    QGuiApplication::clipboard()->setText(QStringLiteral("12\t\t3"));
    CZwischenablageImportDlg dlg;
    dlg.show();
    QTest::mouseClick(dlg.pushButton(ids::IDOK), Qt::LeftButton);
    QVERIFY(dlg.isVisible());
    QCOMPARE(messages.recorder.messages.size(), 1);
    QCOMPARE(messages.recorder.messages.first().icon, MsgIcon::Error);
    // The dialog is still open at this point and is closed here by hand.
    dlg.reject();
}

void TestClipboardImportDlg::noSamplingNoDialog()
{
    // Built without a sampling, so exec() has to return Rejected without showing anything.
    CZwischenablageImportDlg dlg;
    bool opened = false;
    // Closes a dialog that opens against expectation; exec() would otherwise block the test.
    auto found = onNextModalDialog([&](QDialog *d) {
        opened = true;
        d->reject();
    });
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
    // Lets the queued check for a modal dialog run while the locals it refers to still exist.
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QVERIFY(!*found);
}

QTEST_MAIN(TestClipboardImportDlg)
#include "tst_clipboardimportdlg.moc"
