// Dialog templates as data and the builder: every template reads, every control of the main
// form is built with its kind, text, place and limits, dialog units map to pixels from the
// dialog font, controls are found by id and can be replaced.

#include "TestSupport.h"
#include "gui/GuiTestSupport.h"
#include "ui/BitmapButton.h"
#include "ui/DialogTemplate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// A template dialog that records its first-show hook: how often it ran, and what it saw.
class CInitRecordingDialog : public CTemplateDialog
{
public:
    using CTemplateDialog::CTemplateDialog;
    int nInits = 0;
    bool bDoneSeen = false;      // IsInitDone() inside the hook
    QString sTextAtInit;         // the text edit's content the hook found
    QString sData;               // data handed over after construction, as callers do

protected:
    // The order counts: the text is read before it is overwritten, so sTextAtInit holds what the
    // hook found and not what it wrote.
    void OnInitDialog() override
    {
        ++nInits;
        // The test expects true here, so the flag has to be set before the hook is called and not
        // after it.
        bDoneSeen = IsInitDone();
        // 1032 is the text edit of template 148. In a template without such an edit the lookup
        // gives null and the step is skipped.
        if (QPlainTextEdit *e = multiLineEdit(1032)) {
            sTextAtInit = e->toPlainText();
            e->setPlainText(sData);
        }
    }
};

} // namespace

class TestDialogTemplates : public QObject
{
    Q_OBJECT

private slots:
    void everyTemplateBuilds_data();
    void everyTemplateBuilds();
    void mainFormControls_data();
    void mainFormControls();
    void mainFormLabelsWithoutId();
    void mainFormDialog();
    void dialogUnits_data();
    void dialogUnits();
    void baseUnitsComeFromTheDialogFont();
    void comboBoxes_data();
    void comboBoxes();
    void defaultButton_data();
    void defaultButton();
    void otherDialogs_data();
    void otherDialogs();
    void radioButtonsFormOneGroup();
    void lookupsByIdAndType();
    void controlTextOfADropDownList();
    void replaceControl();
    void badTemplatesAreRefused_data();
    void badTemplatesAreRefused();
    void missingTemplate();
    void firstShowRunsTheInitOnce_data();
    void firstShowRunsTheInitOnce();
};

void TestDialogTemplates::everyTemplateBuilds_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("caption");
    // In dialog units. The pixel size depends on the font and is worked out in the test from the
    // dialog's own base units.
    QTest::addColumn<QSize>("sizeUnits");
    QTest::addColumn<bool>("resizable");
    QTest::newRow("about box") << 100 << QStringLiteral("Info über TIVOR qualitativ") << QSize(251, 181) << false;
    QTest::newRow("main form") << 102 << QStringLiteral("Eigenüberwachung qualitativ") << QSize(511, 342) << true;
    QTest::newRow("view/print") << 131 << QStringLiteral("Ansicht / Drucken") << QSize(450, 281) << true;
    QTest::newRow("assessment") << 148 << QStringLiteral("Beurteilung des Gesamtbefundes") << QSize(300, 209) << false;
    QTest::newRow("parameter search") << 149 << QStringLiteral("Parameter suchen") << QSize(237, 190) << false;
    QTest::newRow("sub-key") << 150 << QStringLiteral("Eingabe des Unterschlüssels") << QSize(362, 182) << false;
    QTest::newRow("clipboard import") << 151 << QStringLiteral("Messdaten aus Zwischenablage importieren")
                                      << QSize(450, 300) << false;
}

void TestDialogTemplates::everyTemplateBuilds()
{
    QFETCH(int, id);
    QFETCH(QString, caption);
    QFETCH(QSize, sizeUnits);
    QFETCH(bool, resizable);

    DialogTemplate t;
    QString error;
    // The template is first read as plain data and checked, then built as a dialog and compared
    // with that data. A failure thus shows whether reading or building went wrong.
    QVERIFY2(DialogTemplate::load(id, &t, &error), qPrintable(error));
    QCOMPARE(t.nId, id);
    QCOMPARE(t.sCaption, caption);
    QCOMPARE(t.sFontFace, QStringLiteral("MS Sans Serif"));
    QCOMPARE(t.nFontSize, 8);
    QCOMPARE(t.sizeUnits, sizeUnits);
    QCOMPARE(t.hasStyle(QStringLiteral("thickframe")), resizable);

    CTemplateDialog dlg(id);
    QVERIFY(dlg.isTemplateValid());
    QCOMPARE(dlg.windowTitle(), caption);
    // Counts the controls without an id as well, which the loop below has to leave out.
    QCOMPARE(dlg.allControls().size(), t.controls.size());
    QCOMPARE(dlg.size(), MapDialogSize(sizeUnits, dlg.baseUnits()));
    // A fixed-size dialog cannot be resized; a resizable one can.
    QCOMPARE(dlg.minimumSize() == dlg.maximumSize(), !resizable);
    for (const DialogControlTemplate &row : t.controls) {
        // -1 stands for "no id" and may occur several times, so such a control cannot be looked
        // up.
        if (row.nId == -1)
            continue;
        QWidget *w = dlg.control(row.nId);
        QVERIFY2(w, qPrintable(QStringLiteral("control %1").arg(row.nId)));
        QCOMPARE(CTemplateDialog::controlId(w), row.nId);
        // isHidden() and not isVisible(): the dialog is never shown here, so no control is
        // visible, but only those hidden on purpose report themselves as hidden.
        QCOMPARE(w->isHidden(), row.hasStyle(QStringLiteral("hidden")));
    }
}

void TestDialogTemplates::mainFormControls_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("units");
    // Largest text length of an edit field or of the edit part of a combo box; 0 means that none
    // is checked.
    QTest::addColumn<int>("limit");

    // Plain C strings keep the table short. They hold UTF-8 because of the umlauts, hence fromUtf8
    // for the text where the rows are added.
    struct Row
    {
        int id;
        const char *kind;
        const char *text;
        QRect units;
        int limit;
    };
    // The 46 controls of template 102 that carry an id, the same number lookupsByIdAndType
    // expects. An id is unique only within its template: 1032 is a button here and the text edit
    // in template 148.
    const Row rows[] = {
        {1007, "edit", "", {79, 2, 52, 13}, 10},
        {1035, "ltext", "(TT.MM.JJJJ)", {135, 4, 44, 8}, 0},
        {1036, "rtext", "Auftraggeber *", {2, 19, 73, 8}, 0},
        {1005, "droplist", "", {79, 17, 102, 81}, 0},
        {1037, "rtext", "Art d. Untersuchung *", {2, 33, 73, 8}, 0},
        {1006, "droplist", "", {79, 31, 102, 127}, 0},
        {1038, "rtext", "Labor *", {2, 47, 73, 8}, 0},
        {1008, "droplist", "", {79, 45, 102, 250}, 0},
        {1049, "groupbox", "Anlage / Messnetz", {184, 2, 170, 56}, 0},
        {1048, "rtext", "Art", {189, 14, 35, 8}, 0},
        {1017, "droplist", "", {229, 12, 121, 90}, 0},
        {1026, "rtext", "Name", {189, 28, 35, 8}, 0},
        {1018, "edit", "", {229, 26, 121, 13}, 50},
        {1025, "rtext", "Kennzahl *", {189, 42, 35, 8}, 0},
        {1019, "edit", "", {229, 40, 121, 13}, 15},
        {1039, "rtext", "Betreiber/\nTräger/\nUnternehmen *", {355, 4, 49, 24}, 0},
        {1013, "edit", "", {407, 16, 102, 13}, 62},
        {1040, "rtext", "Empfänger *", {355, 33, 49, 8}, 0},
        {1020, "dropdown", "", {407, 31, 102, 293}, 50},
        {1041, "rtext", "Betreff *", {355, 47, 49, 8}, 0},
        {1016, "edit", "", {407, 44, 102, 13}, 50},
        {1031, "pushbutton", "Beurteilung", {457, 2, 52, 12}, 0},
        {1033, "hline", "", {2, 61, 507, 1}, 0},
        {1015, "pushbutton", "Kopieren", {430, 63, 39, 10}, 0},
        {1030, "ownerdraw", "Delete", {472, 63, 10, 10}, 0},
        {1023, "ownerdraw", "Up", {485, 63, 10, 10}, 0},
        {1024, "ownerdraw", "Down", {496, 63, 10, 10}, 0},
        {1001, "listview", "List1", {2, 73, 507, 85}, 0},
        {1034, "hline", "", {2, 160, 507, 1}, 0},
        {1042, "ltext", "Messwerte", {2, 161, 35, 8}, 0},
        {1043, "ownerdraw", "Find", {446, 161, 10, 10}, 0},
        {1044, "ownerdraw", "Add", {459, 161, 10, 10}, 0},
        {1029, "ownerdraw", "Delete", {472, 161, 10, 10}, 0},
        {1011, "ownerdraw", "Up", {485, 161, 10, 10}, 0},
        {1002, "ownerdraw", "Down", {496, 161, 10, 10}, 0},
        {1000, "listview", "List1", {2, 171, 507, 153}, 0},
        {1028, "pushbutton", "?", {2, 328, 10, 12}, 0},
        {1021, "pushbutton", "Hilfe (F1)", {12, 328, 33, 12}, 0},
        {1010, "pushbutton", "Neu (F2)", {45, 328, 32, 12}, 0},
        {1004, "pushbutton", "Öffnen (F3)", {77, 328, 40, 12}, 0},
        {1003, "pushbutton", "Speichern (F4)", {117, 328, 51, 12}, 0},
        {1022, "pushbutton", "Speichern unter... (F5)", {168, 328, 75, 12}, 0},
        {1032, "pushbutton", "Importieren (F6)", {244, 328, 54, 12}, 0},
        {1009, "pushbutton", "Exportieren (F7)", {298, 328, 54, 12}, 0},
        {1012, "pushbutton", "Ansicht/Drucken (F8)", {352, 328, 73, 12}, 0},
        {1014, "pushbutton", "Prüfen (F9)", {425, 328, 40, 12}, 0},
    };
    // The row name is made of id and kind, such as "1007 edit", so a failure names its control.
    for (const Row &r : rows)
        QTest::addRow("%d %s", r.id, r.kind) << r.id << QString::fromLatin1(r.kind) << QString::fromUtf8(r.text)
                                             << r.units << r.limit;
}

void TestDialogTemplates::mainFormControls()
{
    QFETCH(int, id);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QRect, units);
    QFETCH(int, limit);

    CTemplateDialog dlg(102);
    QWidget *w = dlg.control(id);
    QVERIFY(w);
    // Mapped with the dialog's own base units, so the expected pixels fit whatever metrics the
    // font has on the machine running the test.
    const QRect px = dlg.mapDialogRect(units);
    // The template row is checked apart from the widget, to tell wrong data from a wrong build.
    QCOMPARE(dlg.controlTemplate(id)->sKind, kind);
    QCOMPARE(dlg.controlTemplate(id)->rcUnits, units);

    if (kind == QLatin1String("ltext") || kind == QLatin1String("rtext")) {
        auto *l = qobject_cast<QLabel *>(w);
        QVERIFY(l);
        QCOMPARE(l->text(), text);
        QCOMPARE(l->textFormat(), Qt::PlainText);
        // The mask drops the vertical part of the alignment, which is not under test.
        QCOMPARE(l->alignment() & Qt::AlignHorizontal_Mask,
                 kind == QLatin1String("rtext") ? Qt::AlignRight : Qt::AlignLeft);
        QCOMPARE(w->geometry(), px);
    } else if (kind == QLatin1String("edit")) {
        auto *e = qobject_cast<QLineEdit *>(w);
        QVERIFY(e);
        QCOMPARE(e->text(), QString());
        QCOMPARE(e->maxLength(), limit);
        QCOMPARE(w->geometry(), px);
    } else if (kind == QLatin1String("droplist") || kind == QLatin1String("dropdown")) {
        auto *c = qobject_cast<QComboBox *>(w);
        QVERIFY(c);
        QCOMPARE(c->isEditable(), kind == QLatin1String("dropdown"));
        // A droplist has no line edit, so lineEdit() would be null there. Its rows have limit 0,
        // which keeps this line to the editable box.
        if (limit)
            QCOMPARE(c->lineEdit()->maxLength(), limit);
        // Left, top and width as in the template; the closed box is lower than the template
        // height, which includes the open list.
        QCOMPARE(w->pos(), px.topLeft());
        QCOMPARE(w->width(), px.width());
        QVERIFY(w->height() > 0 && w->height() < px.height());
    } else if (kind == QLatin1String("groupbox")) {
        auto *g = qobject_cast<QGroupBox *>(w);
        QVERIFY(g);
        QCOMPARE(g->title(), text);
        QCOMPARE(w->geometry(), px);
    } else if (kind == QLatin1String("pushbutton")) {
        auto *b = qobject_cast<QPushButton *>(w);
        QVERIFY(b);
        QCOMPARE(b->text(), text);
        // The main form has no default button, so none of its push buttons may claim to be one.
        QVERIFY(!b->isDefault());
        QCOMPARE(w->geometry(), px);
    } else if (kind == QLatin1String("ownerdraw")) {
        auto *b = qobject_cast<CBitmapButton *>(w);
        QVERIFY(b);
        QCOMPARE(b->text(), text);
        QCOMPARE(w->geometry(), px);
    } else if (kind == QLatin1String("hline")) {
        auto *f = qobject_cast<QFrame *>(w);
        // QLabel is derived from QFrame, so the first cast alone would accept a label as a line.
        QVERIFY(f && !qobject_cast<QLabel *>(w));
        QCOMPARE(f->frameShape(), QFrame::HLine);
        QCOMPARE(f->frameShadow(), QFrame::Sunken);
        QCOMPARE(w->geometry(), px);
    } else if (kind == QLatin1String("listview")) {
        auto *t = qobject_cast<QTableWidget *>(w);
        QVERIFY(t);
        // The list speaks under the label before it, not under the template's placeholder text.
        QCOMPARE(t->accessibleName(), id == 1001 ? QStringLiteral("Probenahmen") : QStringLiteral("Messwerte"));
        QCOMPARE(text, QStringLiteral("List1"));
        QCOMPARE(t->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(!t->horizontalHeader()->isHidden());
        QVERIFY(t->verticalHeader()->isHidden());
        QVERIFY(!t->showGrid());
        QCOMPARE(w->geometry(), px);
    } else {
        // A kind without a branch above has to fail, otherwise its controls would pass with hardly
        // a check.
        QFAIL("kind without check");
    }
}

void TestDialogTemplates::mainFormLabelsWithoutId()
{
    CTemplateDialog dlg(102);
    // The two labels of the main form that have no id. They can only be reached through
    // allControls() and told apart by their text.
    QMap<QString, QRect> expected = {{QStringLiteral("Überwachungsdatum *"), QRect(2, 4, 73, 8)},
                                     {QStringLiteral("Probenahmen"), QRect(2, 63, 45, 8)}};
    int found = 0;
    for (QWidget *w : dlg.allControls()) {
        if (CTemplateDialog::controlId(w) != -1)
            continue;
        auto *l = qobject_cast<QLabel *>(w);
        QVERIFY(l);
        // Has to come before the geometry check: value() returns an empty rectangle for an unknown
        // text, and the failure would then point to the wrong cause.
        QVERIFY2(expected.contains(l->text()), qPrintable(l->text()));
        QCOMPARE(l->geometry(), dlg.mapDialogRect(expected.value(l->text())));
        QCOMPARE(l->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        ++found;
    }
    // The loop checks only what it meets; the count catches a label that was not built.
    QCOMPARE(found, int(expected.size()));
}

void TestDialogTemplates::mainFormDialog()
{
    CTemplateDialog dlg(102);
    const Qt::WindowFlags f = dlg.windowFlags();
    QVERIFY(f & Qt::WindowMinimizeButtonHint);
    QVERIFY(f & Qt::WindowMaximizeButtonHint);
    QVERIFY(f & Qt::WindowTitleHint);
    QVERIFY(f & Qt::WindowSystemMenuHint);
    // Tab order follows the template: date field first, then the first combo box.
    QCOMPARE(dlg.control(1007)->nextInFocusChain()->nextInFocusChain(), dlg.control(1036));
    QCOMPARE(dlg.defaultButton(), nullptr);
}

void TestDialogTemplates::dialogUnits_data()
{
    QTest::addColumn<QSize>("base");
    QTest::addColumn<QRect>("units");
    QTest::addColumn<QRect>("pixels");
    // Position and size are mapped one by one and rounded half away from zero.
    QTest::newRow("label 6x13") << QSize(6, 13) << QRect(2, 4, 73, 8) << QRect(3, 7, 110, 13);
    QTest::newRow("grid 6x13") << QSize(6, 13) << QRect(2, 171, 507, 153) << QRect(3, 278, 761, 249);
    // Only the width needs rounding here: 10 * 7 / 4 = 17.5 becomes 18, while 472 * 7 / 4 = 826
    // and 63 * 16 / 8 = 126 come out even.
    QTest::newRow("button 7x16") << QSize(7, 16) << QRect(472, 63, 10, 10) << QRect(826, 126, 18, 20);
    // A line one unit high becomes two pixels high, 13 / 8 = 1.625 rounded.
    QTest::newRow("line 6x13") << QSize(6, 13) << QRect(2, 61, 507, 1) << QRect(3, 99, 761, 2);
    QTest::newRow("origin") << QSize(5, 12) << QRect(0, 0, 0, 0) << QRect(0, 0, 0, 0);
}

void TestDialogTemplates::dialogUnits()
{
    QFETCH(QSize, base);
    QFETCH(QRect, units);
    QFETCH(QRect, pixels);
    QCOMPARE(MapDialogRect(units, base), pixels);
    // 511 * 6 / 4 = 766.5 gives 767, and 342 * 13 / 8 = 555.75 gives 556.
    QCOMPARE(MapDialogSize(QSize(511, 342), QSize(6, 13)), QSize(767, 556));
    // -18 / 4 = -4.5 goes to -5 and 4.5 below goes to 5, so the rounding is the same on both sides
    // of zero.
    QCOMPARE(MulDiv(-3, 6, 4), -5);
    QCOMPARE(MulDiv(3, 6, 4), 5);
    // A divisor of zero is answered with -1 instead of a division.
    QCOMPARE(MulDiv(7, 1, 0), -1);
}

void TestDialogTemplates::baseUnitsComeFromTheDialogFont()
{
    CTemplateDialog dlg(102);
    // The family asked for is compared, not the one the system finally uses, so the check also
    // holds where the font is not installed.
    QCOMPARE(dlg.font().families().value(0), QStringLiteral("MS Sans Serif"));
    QCOMPARE(dlg.font().pointSize(), 8);
    const QFontMetrics fm(dlg.font());
    const int letters =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Average character width over the 52 letters and the character height.
    QVERIFY(qAbs(dlg.baseUnits().width() * 52 - letters) <= 26);
    QCOMPARE(dlg.baseUnits().height(), fm.height());

    // A bigger font gives bigger dialog units, and the whole dialog grows with them.
    const QSize big = DialogBaseUnits(DialogFont(QStringLiteral("MS Sans Serif"), 16));
    QVERIFY(big.width() > dlg.baseUnits().width());
    QVERIFY(big.height() > dlg.baseUnits().height());
    // The size follows the dialog's own base units, the same calculation that gives 767 x 556 for
    // 6 x 13.
    QCOMPARE(dlg.size(), MapDialogSize(QSize(511, 342), dlg.baseUnits()));
}

void TestDialogTemplates::comboBoxes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("editable");
    // Least width of the open list in pixels, compared without any mapping from dialog units; 0
    // means that it is not checked.
    QTest::addColumn<int>("dropWidth");
    QTest::newRow("1005 UeArt") << 1005 << false << 0;
    QTest::newRow("1006 UeAnlass") << 1006 << false << 350;
    QTest::newRow("1008 Labor") << 1008 << false << 280;
    QTest::newRow("1017 ObjArt") << 1017 << false << 0;
    QTest::newRow("1020 Empfaenger") << 1020 << true << 220;
}

void TestDialogTemplates::comboBoxes()
{
    QFETCH(int, id);
    QFETCH(bool, editable);
    QFETCH(int, dropWidth);
    CTemplateDialog dlg(102);
    QComboBox *c = dlg.comboBox(id);
    QVERIFY(c);
    QCOMPARE(c->isEditable(), editable);
    if (dropWidth)
        QCOMPARE(c->view()->minimumWidth(), dropWidth);
    if (editable) {
        // Typed text stays in the edit field; the list only offers suggestions.
        QCOMPARE(c->insertPolicy(), QComboBox::NoInsert);
        QCOMPARE(c->completer(), nullptr);
        // The lookup for edit fields also finds the edit part of an editable combo box, so callers
        // can treat it like any other edit.
        QCOMPARE(dlg.edit(id), c->lineEdit());
        c->addItem(QStringLiteral("Landesamt"));
        // The first item added to an empty combo box becomes the current one and its text goes
        // into the edit field. Without clearing, the typed letters would be mixed with it.
        c->clearEditText();
        QTest::keyClicks(c->lineEdit(), QStringLiteral("Neuer Empfaenger"));
        // With the usual insert policy of QComboBox, Enter would add the typed text to the list
        // and the count below would be 2.
        QTest::keyClick(c->lineEdit(), Qt::Key_Return);
        QCOMPARE(c->count(), 1);
        QCOMPARE(dlg.controlText(id), QStringLiteral("Neuer Empfaenger"));
    } else {
        QCOMPARE(dlg.edit(id), nullptr);
    }
}

void TestDialogTemplates::defaultButton_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("about box") << 100 << 1 << QStringLiteral("OK");
    QTest::newRow("view/print") << 131 << 1 << QStringLiteral("&Drucken");
    QTest::newRow("assessment") << 148 << 1 << QStringLiteral("OK");
    // Here the default button is the search and not the OK button, which this dialog has as well
    // with id 1.
    QTest::newRow("parameter search") << 149 << 1045 << QStringLiteral("Suchen");
    QTest::newRow("sub-key") << 150 << 1 << QStringLiteral("OK");
    QTest::newRow("clipboard import") << 151 << 1 << QStringLiteral("OK");
}

void TestDialogTemplates::defaultButton()
{
    QFETCH(int, dialog);
    QFETCH(int, id);
    QFETCH(QString, text);
    CTemplateDialog dlg(dialog);
    QPushButton *b = dlg.defaultButton();
    QVERIFY(b);
    // Compares the widgets themselves, so the default button must be the very control with that
    // id.
    QCOMPARE(b, dlg.pushButton(id));
    QVERIFY(b->isDefault());
    QCOMPARE(b->text(), text);
    // Finding the right default button does not rule out a second one, so the marked buttons are
    // counted.
    int defaults = 0;
    for (QWidget *w : dlg.allControls())
        if (auto *p = qobject_cast<QPushButton *>(w); p && p->isDefault())
            ++defaults;
    QCOMPARE(defaults, 1);
}

void TestDialogTemplates::otherDialogs_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("widgetClass");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("units");
    QTest::addColumn<bool>("hidden");

    // Texts are compared as the control holds them, so the ampersand of a shortcut stays in, as in
    // "&Schließen". The rectangles are in dialog units.
    QTest::newRow("131 report list") << 131 << 1054 << "QComboBox" << "" << QRect(1, 5, 138, 200) << false;
    QTest::newRow("131 page break") << 131 << 1064 << "QCheckBox" << "Ausdruck mit Seitenumbruch je Probenahme"
                                    << QRect(143, 7, 155, 10) << false;
    QTest::newRow("131 preview") << 131 << 3 << "QPushButton" << "Druck&vorschau" << QRect(346, 4, 58, 14) << false;
    QTest::newRow("131 close") << 131 << 2 << "QPushButton" << "&Schließen" << QRect(406, 4, 43, 14) << false;
    QTest::newRow("131 browser") << 131 << 1001 << "QFrame" << "" << QRect(0, 43, 449, 237) << false;
    QTest::newRow("148 text") << 148 << 1032 << "QPlainTextEdit" << "" << QRect(7, 7, 286, 176) << false;
    QTest::newRow("148 cancel") << 148 << 2 << "QPushButton" << "Abbrechen" << QRect(243, 188, 50, 14) << false;
    QTest::newRow("149 search text") << 149 << 1047 << "QLineEdit" << "" << QRect(51, 7, 135, 14) << false;
    QTest::newRow("149 result") << 149 << 1046 << "QListWidget" << "" << QRect(7, 36, 223, 129) << false;
    QTest::newRow("149 ok") << 149 << 1 << "QPushButton" << "OK" << QRect(125, 169, 50, 14) << false;
    QTest::newRow("150 label") << 150 << 1053 << "QLabel" << "Unterschlüssel" << QRect(2, 10, 161, 8) << false;
    QTest::newRow("150 sub-key") << 150 << 1050 << "QLineEdit" << "" << QRect(170, 7, 60, 14) << false;
    // Hidden controls are built all the same and keep their place, so they can be looked up and
    // shown later.
    QTest::newRow("150 pos 1 label") << 150 << 1052 << "QLabel" << "US" << QRect(2, 35, 110, 8) << true;
    QTest::newRow("150 pos 1 list") << 150 << 1051 << "QComboBox" << "" << QRect(118, 33, 240, 140) << true;
    QTest::newRow("150 pos 9 list") << 150 << 1069 << "QComboBox" << "" << QRect(118, 151, 240, 139) << true;
    QTest::newRow("150 pos 10 label") << 150 << 1070 << "QLabel" << "US" << QRect(2, 168, 110, 8) << true;
    QTest::newRow("151 table") << 151 << 1046 << "QTableWidget" << "" << QRect(7, 18, 436, 193) << false;
    QTest::newRow("151 refresh") << 151 << 1059 << "QPushButton" << "Aktualisieren" << QRect(7, 279, 61, 14) << false;
    QTest::newRow("151 paste edit") << 151 << 1058 << "QPlainTextEdit" << "" << QRect(75, 280, 46, 19) << true;
    QTest::newRow("151 not taken") << 151 << 1064 << "QLabel" << "nicht übenehmen" << QRect(380, 7, 60, 8) << true;
}

void TestDialogTemplates::otherDialogs()
{
    QFETCH(int, dialog);
    QFETCH(int, id);
    QFETCH(QString, widgetClass);
    QFETCH(QString, text);
    QFETCH(QRect, units);
    QFETCH(bool, hidden);
    CTemplateDialog dlg(dialog);
    QWidget *w = dlg.control(id);
    QVERIFY(w);
    // The class name is compared exactly, where a cast would let derived classes pass: a QLabel
    // does not go through as a QFrame.
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), widgetClass);
    QCOMPARE(dlg.controlText(id), text);
    QCOMPARE(w->isHidden(), hidden);
    QCOMPARE(dlg.controlTemplate(id)->rcUnits, units);
    // A combo box is left out because its template height includes the open list, while the widget
    // has only the height of the closed box.
    if (!qobject_cast<QComboBox *>(w))
        QCOMPARE(w->geometry(), dlg.mapDialogRect(units));
    // Template 151 has a text edit as well, so the dialog number limits the check to the
    // assessment text, whose long lines must not be wrapped.
    if (auto *e = qobject_cast<QPlainTextEdit *>(w); e && dialog == 148)
        QCOMPARE(e->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Unlike the two lists of the main form, which are built without grid lines.
    if (auto *t = qobject_cast<QTableWidget *>(w))
        QVERIFY(t->showGrid());
}

void TestDialogTemplates::radioButtonsFormOneGroup()
{
    CTemplateDialog dlg(151);
    QRadioButton *comma = dlg.radioButton(1065);
    QRadioButton *point = dlg.radioButton(1066);
    QVERIFY(comma && point);
    QCOMPARE(comma->text(), QStringLiteral("Dezimaltrennzeichen: Komma / 1000er-Trennzeichen: Punkt"));
    QVERIFY(comma->group());
    // Two null groups would compare equal too; the line above rules that out.
    QCOMPARE(comma->group(), point->group());
    // Sets a known state first, so the comma button can lose its mark only because the point
    // button is checked afterwards.
    comma->setChecked(true);
    point->setChecked(true);
    QVERIFY(!comma->isChecked());
}

void TestDialogTemplates::lookupsByIdAndType()
{
    CTemplateDialog dlg(102);
    QVERIFY(dlg.edit(1007));
    QVERIFY(dlg.comboBox(1005));
    QVERIFY(dlg.label(1035));
    QVERIFY(dlg.pushButton(1014));
    QVERIFY(dlg.bitmapButton(1030));
    // Both sides are cast to the same type, because QCOMPARE takes two values of one type.
    QCOMPARE(static_cast<QWidget *>(dlg.button(1030)), dlg.control(1030));
    QVERIFY(dlg.groupBox(1049));
    QVERIFY(dlg.listView(1001));
    QCOMPARE(static_cast<QWidget *>(dlg.itemView(1000)), dlg.control(1000));
    // Wrong kind, unknown id and "no id" give nothing.
    QCOMPARE(dlg.edit(1035), nullptr);
    QCOMPARE(dlg.comboBox(1007), nullptr);
    // The bitmap button is found by bitmapButton() and button(), but it does not count as a push
    // button.
    QCOMPARE(dlg.pushButton(1030), nullptr);
    QCOMPARE(dlg.control(4711), nullptr);
    QCOMPARE(dlg.control(-1), nullptr);
    // The two labels without an id are not in this list. Its order is that of the template, from
    // the date field 1007 to the last button 1014.
    QCOMPARE(dlg.controlIds().size(), 46);
    QCOMPARE(dlg.controlIds().first(), 1007);
    QCOMPARE(dlg.controlIds().last(), 1014);
}

void TestDialogTemplates::controlTextOfADropDownList()
{
    CTemplateDialog dlg(102);
    QComboBox *c = dlg.comboBox(1017);
    c->addItems({QStringLiteral("Messnetz"), QStringLiteral("WVA"), QStringLiteral("Sonstiges")});
    // In a droplist, setting the text means selecting the item with that text; "WVA" is the
    // second, so the index becomes 1.
    dlg.setControlText(1017, QStringLiteral("WVA"));
    QCOMPARE(c->currentIndex(), 1);
    QCOMPARE(dlg.controlText(1017), QStringLiteral("WVA"));
    // A text that is not in the list clears the selection. It is neither added nor is the old
    // choice kept.
    dlg.setControlText(1017, QStringLiteral("gibt es nicht"));
    QCOMPARE(c->currentIndex(), -1);
    dlg.setControlText(1025, QStringLiteral("Kennzahl"));
    QCOMPARE(dlg.label(1025)->text(), QStringLiteral("Kennzahl"));
}

void TestDialogTemplates::replaceControl()
{
    CTemplateDialog dlg(102);
    // Shown first, because a child added to a visible dialog stays hidden until it is shown
    // itself; the visibility check below relies on this.
    dlg.show();
    // QPointer turns null when its widget is deleted, which is how the test sees that the
    // placeholder is gone right after the replacement.
    QPointer<QWidget> placeholder = dlg.control(1001);
    // Saved now, since the placeholder can no longer be asked afterwards.
    const QRect place = placeholder->geometry();
    QWidget *before = dlg.control(1024); // the control created just before the grid
    // Created without a parent. The dialog becomes its parent on replacing and from then on
    // deletes it.
    auto *grid = new QTableWidget(3, 4);
    QCOMPARE(dlg.replaceControl(1001, grid), static_cast<QWidget *>(grid));
    QVERIFY(placeholder.isNull());
    QCOMPARE(dlg.control(1001), static_cast<QWidget *>(grid));
    QCOMPARE(dlg.itemView(1001), static_cast<QAbstractItemView *>(grid));
    QCOMPARE(grid->parentWidget(), static_cast<QWidget *>(&dlg));
    QCOMPARE(grid->geometry(), place);
    QVERIFY(grid->isVisible());
    QCOMPARE(CTemplateDialog::controlId(grid), 1001);
    QVERIFY(dlg.allControls().contains(grid));
    // The grid takes the placeholder's place in the tab order.
    QCOMPARE(before->nextInFocusChain(), static_cast<QWidget *>(grid));
    // Unknown ids leave everything as it was.
    QWidget orphan;
    QCOMPARE(dlg.replaceControl(4711, &orphan), nullptr);
    // A refused widget stays with the caller; here it lives on the stack, so the dialog must not
    // have taken it over.
    QCOMPARE(orphan.parentWidget(), nullptr);
}

void TestDialogTemplates::badTemplatesAreRefused_data()
{
    QTest::addColumn<QByteArray>("json");
    // A part of the message that has to appear in the error, so a case cannot pass by being
    // refused for another reason.
    QTest::addColumn<QString>("reason");
    // A sound beginning that ends after a comma. Each row that uses it adds its own controls, and
    // only those are wrong.
    const QByteArray head = R"({"id": 7, "caption": "x", "font": {"face": "MS Sans Serif", "size": 8}, "size": [100, 50], )";
    QTest::newRow("not json") << QByteArray("{id: 7") << "JSON";
    QTest::newRow("no font") << QByteArray(R"({"id": 7, "size": [1, 1], "controls": []})") << "font";
    QTest::newRow("no size") << QByteArray(R"({"id": 7, "font": {"face": "A", "size": 8}, "controls": []})") << "size";
    QTest::newRow("unknown kind") << head + R"("controls": [{"id": 1, "kind": "slider", "rect": [0,0,1,1]}]})"
                                  << "unknown kind";
    // The name lacks one letter of the accepted "autohscroll" used further down, so near misses
    // are refused as well.
    QTest::newRow("unknown style") << head + R"("controls": [{"id": 1, "kind": "edit", "rect": [0,0,1,1], "styles": ["autoscroll"]}]})"
                                   << "unknown style";
    QTest::newRow("unknown dialog style") << QByteArray(R"({"id": 7, "font": {"face": "A", "size": 8}, "size": [1, 1], "styles": ["resizable"], "controls": []})")
                                          << "unknown dialog style";
    // The two controls differ in kind, which does not help: an id may occur once in a template
    // whatever it belongs to.
    QTest::newRow("id twice") << head + R"("controls": [{"id": 5, "kind": "edit", "rect": [0,0,1,1]}, {"id": 5, "kind": "ltext", "rect": [0,0,1,1]}]})"
                              << "used twice";
    // Three numbers instead of four. The next row has all four but a width of -1.
    QTest::newRow("short rect") << head + R"("controls": [{"id": 5, "kind": "edit", "rect": [0,0,1]}]})" << "rect";
    QTest::newRow("negative size") << head + R"("controls": [{"id": 5, "kind": "edit", "rect": [0,0,-1,4]}]})" << "rect";
}

void TestDialogTemplates::badTemplatesAreRefused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    DialogTemplate t;
    QString error;
    QVERIFY(!DialogTemplate::fromJson(json, &t, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));

    // The same text with a sound control is accepted (the cases fail for their own reason).
    const QByteArray sound = R"({"id": 7, "font": {"face": "MS Sans Serif", "size": 8}, "size": [100, 50],
        "controls": [{"id": 5, "kind": "edit", "rect": [0,0,1,1], "styles": ["autohscroll"]},
                     {"id": -1, "kind": "ltext", "text": "a", "rect": [0,0,1,1]},
                     {"id": -1, "kind": "ltext", "text": "b", "rect": [0,0,1,1]}]})";
    // `t` is used again after the refused text, so three controls also means that none was carried
    // over from it. The two labels with id -1 are no clash, because -1 stands for no id.
    QVERIFY2(DialogTemplate::fromJson(sound, &t, &error), qPrintable(error));
    QCOMPARE(t.controls.size(), 3);
}

void TestDialogTemplates::missingTemplate()
{
    DialogTemplate t;
    QString error;
    QVERIFY(!DialogTemplate::load(4711, &t, &error));
    QVERIFY(error.contains(QStringLiteral("4711")));
    // Has to be set before the dialog is built, which is when the warning is written. The test
    // also fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "dialog template 4711 not found");
    // A missing template still gives a usable object, only without controls, so callers have to
    // ask isTemplateValid().
    CTemplateDialog dlg(4711);
    QVERIFY(!dlg.isTemplateValid());
    QVERIFY(dlg.allControls().isEmpty());
    QCOMPARE(dlg.control(1), nullptr);
}

void TestDialogTemplates::firstShowRunsTheInitOnce_data()
{
    // Both ways of showing a dialog are tested, since callers use show() as well as exec().
    QTest::addColumn<bool>("modal");
    QTest::newRow("show") << false;
    QTest::newRow("exec") << true;
}

// The first-show hook runs when the dialog is first shown, with its controls built and the data
// handed over after construction at hand; showing it again (the
// user's text still in the edit) does not run it again.
void TestDialogTemplates::firstShowRunsTheInitOnce()
{
    QFETCH(bool, modal);
    CInitRecordingDialog dlg(148);
    QVERIFY(dlg.isTemplateValid());
    QCOMPARE(dlg.nInits, 0);
    // Set after construction and before the first show. The hook can only find it if it does not
    // already run in the constructor.
    dlg.sData = QStringLiteral("erste Zeile");

    const auto showOnce = [&] {
        if (modal) {
            // Queued before exec(), which blocks. The call is delivered by the dialog's own event
            // loop and ends it again.
            QTimer::singleShot(0, &dlg, &QDialog::reject);
            dlg.exec();
        } else {
            dlg.show();
            // Waits until the window is really on the screen, so hiding it does not overtake
            // showing it. On failure this leaves only the lambda, not the test.
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            dlg.hide();
        }
    };
    showOnce();
    QCOMPARE(dlg.nInits, 1);
    QVERIFY(dlg.bDoneSeen);
    // The edit was still empty when the hook ran, so the text found in it below was put there by
    // the hook.
    QCOMPARE(dlg.sTextAtInit, QString());
    QCOMPARE(dlg.multiLineEdit(1032)->toPlainText(), QStringLiteral("erste Zeile"));

    // Differs from sData on purpose: a second run of the hook would put "erste Zeile" back and be
    // noticed.
    dlg.multiLineEdit(1032)->setPlainText(QStringLiteral("vom Benutzer"));
    showOnce();
    QCOMPARE(dlg.nInits, 1);
    QCOMPARE(dlg.multiLineEdit(1032)->toPlainText(), QStringLiteral("vom Benutzer"));
}

QTEST_MAIN(TestDialogTemplates)
#include "tst_dialogtemplates.moc"
