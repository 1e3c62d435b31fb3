// The main form's layout, minimum size, bitmap buttons, tooltips, command entry and about box.

#include "TestSupport.h"
#include "gui/GuiTestSupport.h"
#include "document/Documents.h"
#include "document/ReferenceData.h"
#include "document/xml/Xml.h"
#include "ui/BitmapButton.h"
#include "mainform/CInfoDlg.h"
#include "mainform/CUeberwachungDlg.h"
#include "mainform/MainFormLayout.h"
#include "ui/ToolTipCtrl.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

namespace {

// Screen coordinates make controls comparable with each other and with frameGeometry(), whatever
// their parent is. The right and bottom edges lie one past the last pixel: a window at x 0 with
// width 800 has right 800, where QRect::right() would say 799.
WinRect screenRect(const QWidget *w)
{
    return WinRect::fromQRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}

// The template's controls in pixels for base units 6 x 13, placed at a client origin.
ControlRects templateRects(const QPoint &origin)
{
    // A template that fails to load gives an empty map, which layoutOfTheTemplate() rejects before
    // it compares anything.
    DialogTemplate t;
    if (!DialogTemplate::load(102, &t))
        return {};
    ControlRects r;
    // Controls with id -1 are left out because the map is keyed by id and they could not be told
    // apart in it.
    for (const DialogControlTemplate &row : t.controls)
        if (row.nId != -1)
            r.insert(row.nId, WinRect::fromQRect(MapDialogRect(row.rcUnits, QSize(6, 13)).translated(origin)));
    return r;
}

// A main form whose command handlers only record that they ran.
class RecordingForm : public CUeberwachungDlg
{
public:
    // Keeps the order of the calls, so a test can check that pre-processing comes before the
    // handler.
    QStringList calls;
    // Makes each handler throw once it has been recorded. Set it only after show(), because the
    // initialisation runs OnNew() and would throw there.
    bool bThrow = false;

protected:
    // The base class is not called, so pre-processing leaves nothing but its entry, for example
    // "pre 1003".
    void PreprocessCommand(int nID) override { calls << QStringLiteral("pre %1").arg(nID); }
    // Appends the name before it throws, so a failing handler still shows up in `calls`.
    void record(const char *name)
    {
        calls << QString::fromLatin1(name);
        if (bThrow)
            throw xml::Error(QStringLiteral("Knoten nicht gefunden"));
    }
    // None of these overrides calls its base version, so no command does any real work. The names
    // must match the handler column in commandsReachTheirHandlers_data().
    void OnAbout() override { record("about"); }
    void OnHelp() override { record("help"); }
    void OnNew() override { record("new"); }
    void OnOpen() override { record("open"); }
    void OnSave() override { record("save"); }
    void OnSaveAs() override { record("saveAs"); }
    void OnImport() override { record("import"); }
    void OnExport() override { record("export"); }
    void OnViewPrint() override { record("viewPrint"); }
    void OnCheck() override { record("check"); }
    void OnAssessment() override { record("assessment"); }
    void OnCopySampling() override { record("copySampling"); }
    void OnSamplingDelete() override { record("samplingDelete"); }
    void OnSamplingUp() override { record("samplingUp"); }
    void OnSamplingDown() override { record("samplingDown"); }
    void OnValueFind() override { record("valueFind"); }
    void OnValueClipboardImport() override { record("valueClipboardImport"); }
    void OnValueDelete() override { record("valueDelete"); }
    void OnValueUp() override { record("valueUp"); }
    void OnValueDown() override { record("valueDown"); }
};

// Sends the tooltip request that the platform sends when the mouse rests on `w` at `pos`.
void hover(QWidget *w, const QPoint &pos)
{
    // The event carries the position twice, relative to `w` and on the screen. sendEvent()
    // delivers it at once, so callers can check QToolTip on the next line without waiting for the
    // hover delay.
    QHelpEvent e(QEvent::ToolTip, pos, w->mapToGlobal(pos));
    QApplication::sendEvent(w, &e);
}

} // namespace

// Tests the main form on two levels: LayoutMainForm() as a plain function on template rectangles
// with fixed pixel results, and the real form, whose expected positions are worked out from its
// own frame. QtTest runs the slots in the order of their declaration, calls initTestCase() once at
// the start and cleanup() after each test row, and feeds a test from the slot of the same name
// ending in _data. The tests share the loaded reference data, so a test that loads other data has
// to put the first set back.
class TestMainLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void columnEdges_data();
    void columnEdges();
    void layoutOfTheTemplate();
    void missingControlsAreSkipped();

    void formFollowsSizeChanges_data();
    void formFollowsSizeChanges();
    void initialSizeKeepsTheTemplateLayout();
    void minimumSize();

    void bitmapButtons_data();
    void bitmapButtons();
    void fixedToolTips_data();
    void fixedToolTips();
    void liveToolTipOfFields_data();
    void liveToolTipOfFields();
    void liveToolTipOfGridCells();
    void otherChildrenKeepTheirTip();

    void commandsReachTheirHandlers_data();
    void commandsReachTheirHandlers();
    void commandErrorsAreShown();

    void aboutBoxFromTheForm_data();
    void aboutBoxFromTheForm();
    void aboutBoxShowsTheKeyData_data();
    void aboutBoxShowsTheKeyData();

private:
    // Holds the key data file that aboutBoxShowsTheKeyData() writes for each row. The directory is
    // deleted together with the test object.
    QTemporaryDir m_Dir;
};

void TestMainLayout::initTestCase()
{
    // A failure in this function makes QtTest skip all the test functions, so nothing runs without
    // the directory or the reference data.
    QVERIFY(m_Dir.isValid());
    // The forms fill their lists from this data, and aboutBoxFromTheForm() expects its version,
    // database and date.
    const Outcome o = ReferenceData().LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

void TestMainLayout::cleanup()
{
    // hideText() only starts a short timer in Qt, so the tip could still be visible when the next
    // test begins. Hiding the label directly ends it at once. Its class is private to Qt and is
    // therefore found by name.
    QToolTip::hideText();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel"))
            w->hide();
}

// --- the layout as a function --------------------------------------------------------------

void TestMainLayout::columnEdges_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("x2");
    QTest::addColumn<int>("x3");
    // w = R - L - 16; X1 = L + 8 + 0.36 w, X2 = X1 + 0.32 w, X3 = R - 8, products cut toward zero.
    QTest::newRow("800 wide") << QRect(0, 0, 800, 600) << 290 << 540 << 792;
    // L = 100 and R = 1124 give w = 1008. The products 362.88 and 322.56 become 362 and 322, so X1
    // = 108 + 362 = 470 and X2 = 792. Rounding to the nearest would give 471.
    QTest::newRow("moved right") << QRect(100, 40, 1024, 700) << 470 << 792 << 1116;
    // A negative origin: L = -8 and R = 1928 give w = 1920, and X1 = -8 + 8 + 691 = 691. The
    // window's left edge has to enter the sum with its sign.
    QTest::newRow("maximised") << QRect(-8, -8, 1936, 1096) << 691 << 1305 << 1920;
    // With w = 100 the products are exactly 36 and 32. A product that came out just below 36 would
    // be cut to 35 and give X1 = 43.
    QTest::newRow("exact products") << QRect(0, 0, 116, 100) << 44 << 76 << 108;
    // With w = 101 the products 36.36 and 32.32 are cut to the same 36 and 32, so only X3 moves.
    QTest::newRow("one pixel more") << QRect(0, 0, 117, 100) << 44 << 76 << 109;
}

void TestMainLayout::columnEdges()
{
    QFETCH(QRect, window);
    QFETCH(int, x1);
    QFETCH(int, x2);
    QFETCH(int, x3);
    const MainFormColumns c = MainFormColumnEdges(WinRect::fromQRect(window));
    QCOMPARE(c.x1, x1);
    QCOMPARE(c.x2, x2);
    QCOMPARE(c.x3, x3);
}

void TestMainLayout::layoutOfTheTemplate()
{
    // The template at base units 6 x 13 in a window 800 x 600 at the origin (no frame):
    // X1 = 290, X2 = 540, X3 = 792; the bottom row ends at 592.
    const ControlRects before = templateRects(QPoint(0, 0));
    // Without this check an empty template would only appear as a wrong rectangle for the first
    // control in the table.
    QVERIFY(!before.isEmpty());
    // The result is a separate map. `before` keeps the template's places for the comparison at the
    // end.
    const ControlRects r = LayoutMainForm({0, 0, 800, 600}, before);

    struct Expect
    {
        int id;
        WinRect rect;
    };
    const Expect expected[] = {
        {1005, {119, 28, 290, 160}},   // combo boxes end at X1
        {1008, {119, 73, 290, 479}},
        {1049, {294, 3, 540, 94}},     // group from X1 + 4 to X2
        {1048, {298, 23, 351, 36}},    // labels from X1 + 8, width kept
        {1025, {298, 68, 351, 81}},
        {1017, {355, 20, 536, 166}},   // fields from the label's right edge + 4 to X2 - 4
        {1019, {355, 65, 536, 86}},
        {1039, {544, 7, 618, 46}},     // labels from X2 + 4, width kept
        {1041, {544, 76, 618, 89}},
        {1013, {622, 26, 792, 47}},    // fields from label 1039 + 4 to X3
        {1020, {622, 50, 792, 526}},
        {1028, {3, 572, 18, 592}},     // bottom row 8 pixels above the bottom edge
        {1022, {252, 572, 365, 592}},
        {1014, {638, 572, 698, 592}},
        {1033, {3, 99, 792, 101}},     // lines and grids to X3
        {1031, {714, 3, 792, 23}},     // "Beurteilung" ends at X3 (moved by 28)
        {1015, {673, 102, 732, 118}},  // the others keep their distance to it
        {1030, {736, 102, 751, 118}},
        {1024, {772, 102, 787, 118}},
        // the split: G = 99, H = 568, 3 * 469 / 8 = 175, so line 1034 moves from 260 to 274
        {1001, {3, 119, 792, 271}},
        {1034, {3, 274, 792, 276}},
        {1042, {3, 276, 56, 289}},
        {1043, {697, 276, 712, 292}},
        {1002, {772, 276, 787, 292}},
        {1000, {3, 292, 792, 568}},    // ends 4 pixels above the bottom row
    };
    for (const Expect &e : expected) {
        // The message names the control and the rectangle found, because the loop makes all rows
        // fail on the same source line.
        QVERIFY2(r.value(e.id) == e.rect,
                 qPrintable(QStringLiteral("%1: got %2,%3 - %4,%5")
                                .arg(e.id)
                                .arg(r.value(e.id).left)
                                .arg(r.value(e.id).top)
                                .arg(r.value(e.id).right)
                                .arg(r.value(e.id).bottom)));
    }
    // What the layout does not touch stays where the template put it.
    for (int id : {1007, 1035, 1036, 1037, 1038})
        QVERIFY2(r.value(id) == before.value(id), qPrintable(QString::number(id)));
}

void TestMainLayout::missingControlsAreSkipped()
{
    // Each removal takes away a control that others are placed by. Only the rules that need it may
    // drop out, and the rest must still apply.
    ControlRects before = templateRects(QPoint(0, 0));
    before.remove(1031); // no "Beurteilung": the buttons beside the grids stay
    before.remove(1048); // no label "Art": the fields keep their left edge
    before.remove(1034); // no line between the grids: no split
    const ControlRects r = LayoutMainForm({0, 0, 800, 600}, before);
    // The layout must not add rectangles for controls it was not given.
    QVERIFY(!r.contains(1031) && !r.contains(1048) && !r.contains(1034));
    QVERIFY(r.value(1030) == before.value(1030));
    QVERIFY(r.value(1043) == before.value(1043));
    QCOMPARE(r.value(1017).left, before.value(1017).left);
    // The right edge comes from the column, X2 - 4 = 540 - 4, and so does not need the missing
    // label.
    QCOMPARE(r.value(1017).right, 536);
    QCOMPARE(r.value(1001).bottom, before.value(1001).bottom);
    QCOMPARE(r.value(1000).top, before.value(1000).top);
    QCOMPARE(r.value(1000).bottom, 568);
    QCOMPARE(r.value(1005).right, 290);

    // Nothing at all: nothing to do.
    QVERIFY(LayoutMainForm({0, 0, 800, 600}, {}).isEmpty());
}

// --- the layout of the real form -----------------------------------------------------------

void TestMainLayout::formFollowsSizeChanges_data()
{
    // Pixels added to the size the form has after show(). The rows that change one direction only
    // separate the column rules from those for the split and the bottom row.
    QTest::addColumn<QSize>("grow");
    QTest::newRow("a little") << QSize(1, 1);
    QTest::newRow("wider") << QSize(300, 0);
    QTest::newRow("higher") << QSize(0, 250);
    QTest::newRow("both, odd") << QSize(457, 333);
    QTest::newRow("large") << QSize(1100, 700);
}

// Records distances in the first layout, enlarges the form, then checks that these distances are
// kept and that the other edges follow the column formula. Everything is measured on the form
// itself, so the result does not depend on the platform's font or window frame.
void TestMainLayout::formFollowsSizeChanges()
{
    QFETCH(QSize, grow);
    CUeberwachungDlg form;
    form.show();
    // A filled rectangle shows that the initialisation has run. Before that a size change moves no
    // control, as minimumSize() checks.
    QVERIFY(!form.FirstWindowRect().isNull());

    // Distances the layout keeps, taken from the template layout.
    auto rightDistance = [&form](int id) {
        // The right edge of button 1031 is the anchor for the small buttons beside the grids. The
        // lambda reads the current geometry each time, so it serves both before and after the
        // resize.
        return screenRect(form.control(1031)).right - screenRect(form.control(id)).right;
    };
    QMap<int, int> keptRight;
    for (int id : {1024, 1023, 1030, 1015, 1002, 1011, 1029, 1043, 1044})
        keptRight.insert(id, rightDistance(id));
    auto belowLine = [&form](int id) {
        return screenRect(form.control(id)).top - screenRect(form.control(1034)).top;
    };
    const int valuesGridBelowLine = belowLine(1000);
    const int samplingsEndAboveLine = screenRect(form.control(1034)).top - screenRect(form.control(1001)).bottom;
    QMap<int, int> keptBelow;
    for (int id : {1042, 1002, 1011, 1029, 1043, 1044})
        keptBelow.insert(id, belowLine(id));
    // These geometries are relative to the parent, so they compare equal even if the window itself
    // were moved.
    QMap<int, QRect> unchanged;
    for (int id : {1007, 1035, 1036, 1037, 1038})
        unchanged.insert(id, form.control(id)->geometry());
    // The bottom row only moves up and down, so its horizontal positions are kept for comparison.
    QMap<int, int> bottomRowX;
    for (int id : MainFormBottomRowIds())
        bottomRowX.insert(id, form.control(id)->x());

    form.resize(form.size() + grow);
    // Holds because the first size is also the minimum size, so minimum plus `grow` is the full
    // new size.
    QCOMPARE(form.size(), form.minimumSize() + grow);

    // The layout rules start from the outer window with its frame, not from the client area.
    const QRect outer = form.frameGeometry();
    // The status line keeps the strip at the bottom; the controls are laid out above it.
    const int status = StatusLineHeight(form);
    // With a height of zero the test could not tell whether the layout leaves room for the status
    // line.
    QVERIFY(status > 0);
    // Adding the width to x gives the edge one past the last pixel, which the formula needs.
    // QRect::right() would be one too small.
    const int L = outer.x(), R = outer.x() + outer.width(), B = outer.y() + outer.height() - status;
    const int w = R - L - 16;
    // Integer division cuts the products as in columnEdges_data(): for w = 784, 36 * 784 / 100 =
    // 28224 / 100 = 282.
    const int x1 = L + 8 + 36 * w / 100, x2 = x1 + 32 * w / 100, x3 = R - 8;
    auto rc = [&form](int id) { return screenRect(form.control(id)); };

    for (int id : {1005, 1006, 1008})
        QCOMPARE(rc(id).right, x1);
    QCOMPARE(rc(1049).left, x1 + 4);
    QCOMPARE(rc(1049).right, x2);
    for (int id : {1048, 1026, 1025})
        QCOMPARE(rc(id).left, x1 + 8);
    for (int id : {1017, 1018, 1019}) {
        // The label's right edge is read after the resize, so the fields must have been placed
        // from the label's new position, not its old one.
        QCOMPARE(rc(id).left, rc(1048).right + 4);
        QCOMPARE(rc(id).right, x2 - 4);
    }
    for (int id : {1039, 1040, 1041})
        QCOMPARE(rc(id).left, x2 + 4);
    for (int id : {1013, 1020, 1016}) {
        QCOMPARE(rc(id).left, rc(1039).right + 4);
        QCOMPARE(rc(id).right, x3);
    }
    for (int id : MainFormBottomRowIds()) {
        QCOMPARE(rc(id).bottom, B - 8);
        QCOMPARE(form.control(id)->x(), bottomRowX.value(id));
    }
    for (int id : {1033, 1034, 1001, 1000})
        QCOMPARE(rc(id).right, x3);
    // The grid's bottom is tied to the bottom row, so the split below can only be right once that
    // row is in place.
    QCOMPARE(rc(1000).bottom, rc(1028).top - 4);
    QCOMPARE(rc(1031).right, x3);
    for (auto it = keptRight.cbegin(); it != keptRight.cend(); ++it)
        QCOMPARE(rightDistance(it.key()), it.value());

    // Three eighths of the room from line 1033 to the bottom of the values grid for the samplings.
    const int g = rc(1033).top, h = rc(1000).bottom;
    // The division is cut to whole pixels: g = 99 and h = 568 would give 99 + 175 = 274. Both ends
    // are read from the form after the resize, so the check covers the final state.
    QCOMPARE(rc(1034).top, g + 3 * (h - g) / 8);
    QCOMPARE(belowLine(1000), valuesGridBelowLine);
    QCOMPARE(rc(1034).top - rc(1001).bottom, samplingsEndAboveLine);
    for (auto it = keptBelow.cbegin(); it != keptBelow.cend(); ++it)
        QCOMPARE(belowLine(it.key()), it.value());

    for (auto it = unchanged.cbegin(); it != unchanged.cend(); ++it)
        QCOMPARE(form.control(it.key())->geometry(), it.value());

    // Back to the first size: the same rules, not the template's places.
    form.resize(form.minimumSize());
    // The frame has to be read again, because `outer` still describes the enlarged window.
    const QRect outer2 = form.frameGeometry();
    QCOMPARE(screenRect(form.control(1031)).right, outer2.x() + outer2.width() - 8);
    QCOMPARE(screenRect(form.control(1028)).bottom, outer2.y() + outer2.height() - status - 8);
}

void TestMainLayout::initialSizeKeepsTheTemplateLayout()
{
    CUeberwachungDlg form;
    form.show();
    // The template's size and, below it, the status line's strip.
    QCOMPARE(form.size(), MapDialogSize(QSize(511, 342), form.baseUnits()) + QSize(0, StatusLineHeight(form)));
    for (int id : {1005, 1049, 1017, 1013, 1031, 1001, 1034, 1000, 1028, 1014}) {
        // Uses the form's own base units, so the expected pixels match the font in use rather than
        // the fixed 6 x 13 of templateRects().
        const QRect px = form.mapDialogRect(form.controlTemplate(id)->rcUnits);
        QCOMPARE(form.control(id)->pos(), px.topLeft());
        // For combo boxes only the position is compared, not the width. Heights are not compared
        // for any control.
        if (!form.comboBox(id))
            QCOMPARE(form.control(id)->width(), px.width());
    }
}

void TestMainLayout::minimumSize()
{
    CUeberwachungDlg form;
    // Before the initialisation the rectangle is empty and a size change lays nothing out.
    QVERIFY(form.FirstWindowRect().isNull());
    // The values grid serves as a probe: it would move with both the split and the bottom row if a
    // layout ran.
    const QPoint gridPos = form.control(1000)->pos();
    form.resize(form.size() + QSize(200, 200));
    QCOMPARE(form.control(1000)->pos(), gridPos);
    // The size is put back before show(), so the checks of the first size do not start from an
    // enlarged form.
    form.resize(form.size() - QSize(200, 200));

    form.show();
    const QRect first = form.FirstWindowRect();
    QVERIFY(!first.isNull());
    // FirstWindowRect() includes the window frame, whereas minimumSize() is the size without it.
    QCOMPARE(first.size(), form.frameGeometry().size());
    QCOMPARE(form.minimumSize(), form.size());

    // The form cannot be made smaller than its first size, in either direction.
    const QSize initial = form.size();
    form.resize(300, 200);
    QCOMPARE(form.size(), initial);
    // Each direction is limited on its own: the width grows by 400 while the height of 100 is
    // raised to the first height.
    form.resize(initial.width() + 400, 100);
    QCOMPARE(form.size(), QSize(initial.width() + 400, initial.height()));
    // The rectangle describes the first showing and must not follow later size changes.
    QCOMPARE(form.FirstWindowRect(), first);
}

// --- bitmap buttons and tooltips -----------------------------------------------------------

void TestMainLayout::bitmapButtons_data()
{
    QTest::addColumn<int>("id");
    // The common part of the file names. The test appends a letter for the state, so "UP" gives
    // UPU, UPD, UPF and UPX. Both grids have their own up, down and delete buttons, which share
    // these images.
    QTest::addColumn<QString>("images");
    QTest::newRow("1030 samplings delete") << 1030 << "DELETE";
    QTest::newRow("1023 samplings up") << 1023 << "UP";
    QTest::newRow("1024 samplings down") << 1024 << "DOWN";
    QTest::newRow("1043 values find") << 1043 << "FIND";
    QTest::newRow("1044 values add") << 1044 << "ADD";
    QTest::newRow("1029 values delete") << 1029 << "DELETE";
    QTest::newRow("1011 values up") << 1011 << "UP";
    QTest::newRow("1002 values down") << 1002 << "DOWN";
}

void TestMainLayout::bitmapButtons()
{
    QFETCH(int, id);
    QFETCH(QString, images);
    CUeberwachungDlg form;
    CBitmapButton *b = form.bitmapButton(id);
    QVERIFY(b);
    // The images are loaded by the initialisation that show() runs, not by the constructor.
    QVERIFY(!b->hasImages());
    const QPoint place = b->pos();
    form.show();

    QVERIFY(b->hasImages());
    // The size is that of the image. At base units 6 x 13 the template gives button 1024 only 15
    // pixels, from 772 to 787, so the button is resized but must keep its place.
    QCOMPARE(b->size(), QSize(16, 16));
    QCOMPARE(b->pos(), place);
    // Comparing two QImage objects also compares their format, and a picture that went through a
    // pixmap may have another one than the file. Converting both leaves only the pixels to decide.
    auto argb = [](const QImage &i) { return i.convertToFormat(QImage::Format_ARGB32); };
    const struct
    {
        CBitmapButton::ImageState state;
        char letter;
    } states[] = {{CBitmapButton::Normal, 'U'}, {CBitmapButton::Pressed, 'D'},
                  {CBitmapButton::Focused, 'F'}, {CBitmapButton::Disabled, 'X'}};
    for (const auto &s : states) {
        const QImage file(QStringLiteral(":/icons/%1%2.png").arg(images).arg(QLatin1Char(s.letter)));
        // Two null images compare equal, so a missing resource has to be caught before the
        // comparison.
        QVERIFY(!file.isNull());
        QCOMPARE(file.size(), QSize(16, 16));
        QCOMPARE(argb(b->image(s.state).toImage()), argb(file));
    }
    // The four images differ from each other.
    QVERIFY(argb(b->image(CBitmapButton::Normal).toImage()) != argb(b->image(CBitmapButton::Pressed).toImage()));
    // Without differing images the painting checks below could not tell which state was drawn.
    QVERIFY(argb(b->image(CBitmapButton::Normal).toImage()) != argb(b->image(CBitmapButton::Focused).toImage()));
    QVERIFY(argb(b->image(CBitmapButton::Normal).toImage()) != argb(b->image(CBitmapButton::Disabled).toImage()));

    // The button paints the image of its state.
    QCOMPARE(b->currentState(), CBitmapButton::Normal);
    // grab() renders the whole widget, so equality also means that the button draws no frame,
    // background or focus mark of its own around the image.
    QCOMPARE(argb(b->grab().toImage()), argb(b->image(CBitmapButton::Normal).toImage()));
    // setDown() changes the look without emitting clicked(), so no command of the form runs here.
    b->setDown(true);
    QCOMPARE(b->currentState(), CBitmapButton::Pressed);
    QCOMPARE(argb(b->grab().toImage()), argb(b->image(CBitmapButton::Pressed).toImage()));
    // Released first, so that the disabled state is tested alone and not together with the pressed
    // one.
    b->setDown(false);
    b->setEnabled(false);
    QCOMPARE(b->currentState(), CBitmapButton::Disabled);
    QCOMPARE(argb(b->grab().toImage()), argb(b->image(CBitmapButton::Disabled).toImage()));
}

void TestMainLayout::fixedToolTips_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("1023 up") << 1023 << "Zeile nach oben verschieben";
    QTest::newRow("1011 up") << 1011 << "Zeile nach oben verschieben";
    QTest::newRow("1024 down") << 1024 << "Zeile nach unten verschieben";
    QTest::newRow("1002 down") << 1002 << "Zeile nach unten verschieben";
    QTest::newRow("1030 delete") << 1030 << "Zeile löschen";
    QTest::newRow("1029 delete") << 1029 << "Zeile löschen";
    QTest::newRow("1043 find") << 1043 << "Parameter bzw. Unterschlüssel suchen";
    QTest::newRow("1044 add") << 1044 << "Messdaten aus Zwischenablage importieren";
}

void TestMainLayout::fixedToolTips()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    CUeberwachungDlg form;
    // The tooltip control does not exist until show() has run the initialisation.
    QCOMPARE(form.ToolTip(), nullptr);
    form.show();
    CToolTipCtrl *tip = form.ToolTip();
    QVERIFY(tip);
    QVERIFY(tip->IsActive());
    QCOMPARE(tip->GetMaxTipWidth(), 300);
    QWidget *b = form.control(id);
    // Checks the stored text first and the visible tip afterwards, which tells a wrong text from a
    // tip that does not appear.
    QCOMPARE(tip->GetText(b), text);

    hover(b, QPoint(8, 8));
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), text);

    // A switched-off tooltip control shows nothing.
    tip->Activate(false);
    // Switching off has to remove the tip that is already on screen, and the next request must not
    // bring it back.
    QVERIFY(!QToolTip::isVisible());
    hover(b, QPoint(8, 8));
    QVERIFY(!QToolTip::isVisible());
}

void TestMainLayout::liveToolTipOfFields_data()
{
    // One row for each kind of field: plain edits, a list without an edit field, and a combo box
    // with one. The texts are long enough to be cut off and contain no markup characters, which
    // the tip would show escaped.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("content");
    QTest::newRow("edit 1018") << 1018 << QStringLiteral("Wasserversorgungsanlage Brunnen Nord-Ost II");
    QTest::newRow("edit 1013") << 1013 << QStringLiteral("Zweckverband Wasserversorgung Mittleres Tal");
    QTest::newRow("drop-down list 1008")
        << 1008 << QStringLiteral("Landeslabor für Umwelt- und Wasseranalytik, Außenstelle Nord");
    QTest::newRow("combo box with edit 1020") << 1020 << QStringLiteral("Landesamt für Umwelt, Referat 58");
}

void TestMainLayout::liveToolTipOfFields()
{
    QFETCH(int, id);
    QFETCH(QString, content);
    CUeberwachungDlg form;
    form.show();
    QWidget *field = form.control(id);
    if (QComboBox *c = form.comboBox(id)) {
        // The two entries let the test change the content through the index alone: 1 is the long
        // text, 0 the short one and -1 nothing.
        c->clear(); // the form filled it from the reference data
        c->addItem(QStringLiteral("kurz"));
        c->addItem(content);
        c->setCurrentIndex(1);
    } else {
        form.edit(id)->setText(content);
    }
    // The content is cut off by the field's width.
    QVERIFY(field->fontMetrics().horizontalAdvance(content) > field->width() - 8);

    // Over a combo box with edit field the mouse rests on its edit field.
    QWidget *under = form.comboBox(id) && form.comboBox(id)->isEditable() ? form.edit(id) : field;
    hover(under, QPoint(5, 5));
    // GetText() returns the content as it is, while the visible tip holds the wrapped version.
    QCOMPARE(form.ToolTip()->GetText(under), content);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), form.ToolTip()->WrapText(content));
    // Wrapping may only turn spaces into line breaks, so joining the lines with spaces must give
    // back the content unchanged.
    QCOMPARE(QToolTip::text().split(QLatin1Char('\n')).join(QLatin1Char(' ')), content);

    // The tip follows the content.
    if (QComboBox *c = form.comboBox(id))
        c->setCurrentIndex(0);
    else
        form.edit(id)->setText(QStringLiteral("kurz"));
    hover(under, QPoint(5, 5));
    QCOMPARE(form.ToolTip()->GetText(under), QStringLiteral("kurz"));
    QCOMPARE(QToolTip::text(), QStringLiteral("kurz"));

    // An empty field shows no tip.
    if (QComboBox *c = form.comboBox(id))
        c->setCurrentIndex(-1);
    else
        form.edit(id)->clear();
    hover(under, QPoint(5, 5));
    QCOMPARE(form.ToolTip()->GetText(under), QString());
    QVERIFY(!QToolTip::isVisible());
}

void TestMainLayout::liveToolTipOfGridCells()
{
    CUeberwachungDlg form;
    form.show();
    auto *grid = qobject_cast<QTableWidget *>(form.control(1001));
    QVERIFY(grid);
    const QString longText = QStringLiteral(
        "Probenahme am Zulauf der Kläranlage nach Regenereignis, Schöpfprobe aus dem Gerinne, "
        "Temperatur der Luft 4 Grad, starker Wind aus Westen, Probe gekühlt transportiert");
    grid->setColumnCount(3);
    grid->setRowCount(2);
    grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1")));
    grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("0815/1234/00001")));
    grid->setItem(0, 2, new QTableWidgetItem(longText));
    grid->setItem(1, 0, new QTableWidgetItem(QStringLiteral("2")));
    grid->setItem(1, 1, new QTableWidgetItem(QStringLiteral("Brunnen 3")));
    // Column 2 is made much narrower than its text, so most of it is cut off in the grid.
    grid->setColumnWidth(2, 60);
    // Mouse and help events of an item view arrive at its viewport, whereas the tip is looked up
    // under the grid itself.
    QWidget *viewport = grid->viewport();
    // visualRect() is in viewport coordinates, which is what hover() needs for the viewport.
    auto centre = [grid](int row, int column) { return grid->visualRect(grid->model()->index(row, column)).center(); };

    // Another cell than one of the first column: its text, wrapped at 300 pixels.
    hover(viewport, centre(0, 2));
    // The answer for a grid depends on the cell hovered last, so each GetText(grid) has to follow
    // its own hover.
    QCOMPARE(form.ToolTip()->GetText(grid), longText);
    QVERIFY(QToolTip::isVisible());
    const QStringList lines = QToolTip::text().split(QLatin1Char('\n'));
    QVERIFY(lines.size() > 1);
    // The lines must be measured in the tip's font, because widths in the grid's font could
    // differ.
    const QFontMetrics fm(QToolTip::font());
    for (const QString &line : lines)
        QVERIFY2(fm.horizontalAdvance(line) <= 300, qPrintable(line));
    QCOMPARE(lines.join(QLatin1Char(' ')), longText);

    hover(viewport, centre(1, 1));
    // A short text that fits its cell gets a tip as well.
    QCOMPARE(form.ToolTip()->GetText(grid), QStringLiteral("Brunnen 3"));
    QCOMPARE(QToolTip::text(), QStringLiteral("Brunnen 3"));

    // The first column has no tip; neither has the room below the rows.
    hover(viewport, centre(0, 0));
    // The cell holds "1", so the missing tip comes from the column and not from an empty cell.
    QCOMPARE(form.ToolTip()->GetText(grid), QString());
    QVERIFY(!QToolTip::isVisible());
    // Brings a tip up again, so that the check below the rows sees it disappear.
    hover(viewport, centre(0, 1));
    QVERIFY(QToolTip::isVisible());
    hover(viewport, QPoint(5, viewport->height() - 3));
    QCOMPARE(form.ToolTip()->GetText(grid), QString());
    QVERIFY(!QToolTip::isVisible());

    // The same for the values grid, also after a grid replaced its placeholder.
    auto *values = new QTableWidget(1, 2);
    // The tip must be found for the new widget under the old id 1000, although the tooltip control
    // was set up before it existed.
    form.replaceControl(1000, values);
    values->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1")));
    values->setItem(0, 1, new QTableWidgetItem(QStringLiteral("0012: Blei [mg/l]")));
    hover(values->viewport(), values->visualRect(values->model()->index(0, 1)).center());
    QCOMPARE(form.ToolTip()->GetText(values), QStringLiteral("0012: Blei [mg/l]"));
    QCOMPARE(QToolTip::text(), QStringLiteral("0012: Blei [mg/l]"));
}

void TestMainLayout::otherChildrenKeepTheirTip()
{
    CUeberwachungDlg form;
    form.show();
    // Taken before the hover, to show that asking for a tip does not register the label as a new
    // tool.
    const int tools = form.ToolTip()->GetToolCount();
    QLabel *label = form.label(1036);
    hover(label, QPoint(3, 3));
    QVERIFY(!QToolTip::isVisible());
    QVERIFY(!form.ToolTip()->HasTool(label));
    QCOMPARE(form.ToolTip()->GetToolCount(), tools);
    // A content that looks like markup is shown as it is.
    form.edit(1016)->setText(QStringLiteral("<b>Messung</b> & Bericht"));
    // QToolTip treats text that looks like markup as rich text, so the content has to be escaped
    // for the user to see the tags literally.
    hover(form.edit(1016), QPoint(3, 3));
    QVERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(QStringLiteral("&lt;b&gt;Messung&lt;/b&gt; &amp; Bericht")));
}

// --- commands ------------------------------------------------------------------------------

void TestMainLayout::commandsReachTheirHandlers_data()
{
    // The handler names are those RecordingForm records. Buttons for the same action on different
    // grids lead to different handlers, such as 1030 to "samplingDelete" and 1029 to
    // "valueDelete".
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("handler");
    QTest::newRow("1028 ?") << 1028 << "about";
    QTest::newRow("1021 Hilfe") << 1021 << "help";
    QTest::newRow("1010 Neu") << 1010 << "new";
    QTest::newRow("1004 Öffnen") << 1004 << "open";
    QTest::newRow("1003 Speichern") << 1003 << "save";
    QTest::newRow("1022 Speichern unter") << 1022 << "saveAs";
    QTest::newRow("1032 Importieren") << 1032 << "import";
    QTest::newRow("1009 Exportieren") << 1009 << "export";
    QTest::newRow("1012 Ansicht/Drucken") << 1012 << "viewPrint";
    QTest::newRow("1014 Prüfen") << 1014 << "check";
    QTest::newRow("1031 Beurteilung") << 1031 << "assessment";
    QTest::newRow("1015 Kopieren") << 1015 << "copySampling";
    QTest::newRow("1030 Delete") << 1030 << "samplingDelete";
    QTest::newRow("1023 Up") << 1023 << "samplingUp";
    QTest::newRow("1024 Down") << 1024 << "samplingDown";
    QTest::newRow("1043 Find") << 1043 << "valueFind";
    QTest::newRow("1044 Add") << 1044 << "valueClipboardImport";
    QTest::newRow("1029 Delete") << 1029 << "valueDelete";
    QTest::newRow("1011 Up") << 1011 << "valueUp";
    QTest::newRow("1002 Down") << 1002 << "valueDown";
}

// Runs each button once before and once after the initialisation. For 1003 the recorded calls are
// first "save", then "save" and "new", and after clearing "pre 1003" and "save".
void TestMainLayout::commandsReachTheirHandlers()
{
    QFETCH(int, id);
    QFETCH(QString, handler);
    RecordingForm form;
    // Before the initialisation a command runs without pre-processing.
    form.button(id)->click();
    QCOMPARE(form.calls, QStringList{handler});

    form.show(); // runs the initialisation: a new data set
    QVERIFY(form.IsInitialised());
    // The initialisation calls the handler for a new data set directly, so no "pre" entry appears.
    QCOMPARE(form.calls, (QStringList{handler, QStringLiteral("new")}));
    form.calls.clear();
    // A real press and release on the visible form. The point (4, 4) lies inside even the 16 x 16
    // bitmap buttons.
    QTest::mouseClick(form.button(id), Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(form.calls, (QStringList{QStringLiteral("pre %1").arg(id), handler}));
}

void TestMainLayout::commandErrorsAreShown()
{
    ScopedMessageRecorder messages;
    RecordingForm form;
    form.show();
    form.calls.clear();
    // Switched on after show(), since the initialisation itself calls OnNew().
    form.bThrow = true;
    // Called directly, so an error that OnCommand() let through would end the test instead of
    // appearing as a message.
    form.OnCommand(1003);
    QCOMPARE(form.calls, (QStringList{QStringLiteral("pre 1003"), QStringLiteral("save")}));
    // The message is the text of the xml::Error without any addition.
    QCOMPARE(messages.recorder.texts(), QStringList{QStringLiteral("Knoten nicht gefunden")});
    QCOMPARE(messages.recorder.messages.first().icon, MsgIcon::Error);
    // The system-menu commands 16 to 31 open the about box; 32 does nothing.
    form.bThrow = false;
    form.calls.clear();
    // Tests both ends of the range and the first number behind it.
    form.OnCommand(16);
    form.OnCommand(31);
    form.OnCommand(32);
    // Command 32 is still pre-processed, but no handler follows.
    QCOMPARE(form.calls, (QStringList{QStringLiteral("pre 16"), QStringLiteral("about"), QStringLiteral("pre 31"),
                                      QStringLiteral("about"), QStringLiteral("pre 32")}));
}

// --- about box -----------------------------------------------------------------------------

void TestMainLayout::aboutBoxFromTheForm_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("button ?") << 1028;
    QTest::newRow("about entry") << 16;
}

void TestMainLayout::aboutBoxFromTheForm()
{
    QFETCH(int, command);
    ScopedMessageRecorder messages;
    CUeberwachungDlg form;
    form.show();
    QString title, keyData;
    QWidget *owner = nullptr;
    // Has to be prepared before the command is sent, because the modal box keeps the sender
    // waiting until it is closed. The function runs while the box is open and copies what the
    // checks below need.
    auto found = onNextModalDialog([&](QDialog *dlg) {
        if (auto *info = qobject_cast<CInfoDlg *>(dlg)) {
            title = info->windowTitle();
            keyData = info->controlText(1056);
            owner = info->parentWidget();
        }
        // Stands outside the condition so that a dialog of another type is closed too and the test
        // does not hang. In that case `owner` stays null and the comparison below fails.
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("c1")), Qt::LeftButton);
    });
    if (command == 1028)
        QTest::mouseClick(form.button(1028), Qt::LeftButton);
    else
        form.OnCommand(command);
    QVERIFY(*found);
    // QCOMPARE needs the same type on both sides, hence the cast to the base class. Only the
    // address is compared.
    QCOMPARE(owner, static_cast<QWidget *>(&form));
    QCOMPARE(title, QStringLiteral("Info über TIVOR qualitativ"));
    // These are the values from the file that initTestCase() loaded.
    QCOMPARE(keyData, QStringLiteral("Version:\tT-1.0\nDB:\tTESTDB\nDatum:\t01.01.2024"));
    QVERIFY(messages.recorder.messages.isEmpty());
}

void TestMainLayout::aboutBoxShowsTheKeyData_data()
{
    // Raw bytes, so the file keeps its own encoding declaration and the loader has to deal with
    // it.
    QTest::addColumn<QByteArray>("keyData");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all three") << readAll(testDataPath(QStringLiteral("keydata-small.dat")))
                               << "Version:\tT-1.0\nDB:\tTESTDB\nDatum:\t01.01.2024";
    // Missing attributes leave their value empty, but the three labels stay. As this row follows a
    // complete one, it also shows that loading does not keep older values.
    QTest::newRow("none") << QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><InitDaten/>")
                          << "Version:\t\nDB:\t\nDatum:\t";
    QTest::newRow("only the date") << QByteArray("<InitDaten Datum=\"31.12.2025\"/>")
                                   << "Version:\t\nDB:\t\nDatum:\t31.12.2025";
    // The "%s" must not be taken as a format placeholder, and the escaped brackets must arrive as
    // plain "<DB>".
    QTest::newRow("values with markup and percent")
        << QByteArray("<InitDaten Version=\"1 %s\" DB_Instance=\"&lt;DB&gt;\"/>")
        << "Version:\t1 %s\nDB:\t<DB>\nDatum:\t";
}

void TestMainLayout::aboutBoxShowsTheKeyData()
{
    QFETCH(QByteArray, keyData);
    QFETCH(QString, expected);
    const QString path = m_Dir.filePath(QStringLiteral("keydata.dat"));
    QVERIFY(writeAll(path, keyData));
    // Replaces the shared reference data, which the box reads. It therefore has to be loaded
    // before the dialog is created.
    const Outcome o = ReferenceData().LoadReferenceData(path);
    QVERIFY2(o.ok(), qPrintable(o.text()));

    ScopedMessageRecorder messages;
    CInfoDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Info über TIVOR qualitativ"));
    // Control ids count per dialog: 1023 is the program title here but an arrow button on the main
    // form.
    QCOMPARE(dlg.controlText(1023), ProgramTitle());
    QCOMPARE(dlg.controlText(1023), QStringLiteral("TIVOR qualitativ (V %1)").arg(ProgramVersion()));
    QCOMPARE(dlg.controlText(1056), expected);
    // With automatic format detection a value such as "<DB>" could be taken for a tag and vanish
    // from the display.
    QCOMPARE(dlg.label(1056)->textFormat(), Qt::PlainText);
    QVERIFY(dlg.defaultButton() == dlg.pushButton(1));
    QVERIFY(messages.recorder.messages.isEmpty());
    // OK closes the box.
    dlg.show();
    QTest::mouseClick(dlg.pushButton(1), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    // Puts the shared data back, since it outlives this row and other forms are filled from it.
    QVERIFY(ReferenceData().LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat"))).ok());
}

// Creates the QApplication that widgets need and runs the slots. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMainLayout)
#include "tst_mainlayout.moc"
