#pragma once
// How the main form arranges its controls when its size changes. A pure function over
// rectangles, so that it can be checked without a window: the form hands in its outer window
// rectangle and the screen rectangles of its controls (keyed by control id), and gets back the
// rectangles after the layout. Controls that are not in the map are skipped.
//
// The three header columns divide the width less 16 pixels in the proportions 0.36, 0.32 and
// the rest; the buttons at the top right and beside the grids keep their distance to the right
// margin; the bottom-row buttons keep 8 pixels to the bottom edge; the line between the grids
// sits three eighths of the way from the upper line down to the bottom of the values grid.

#include <QList>
#include <QMap>
#include <QRect>

// A rectangle with exclusive right and bottom edges, as window rectangles are given.
struct WinRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    static WinRect fromQRect(const QRect &r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    bool operator==(const WinRect &o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const WinRect &o) const { return !(*this == o); }
};

using ControlRects = QMap<int, WinRect>;

struct MainFormColumns
{
    int x1 = 0;  // right edge of the first header column
    int x2 = 0;  // right edge of the group "Anlage / Messnetz"
    int x3 = 0;  // right margin
};

// The column edges for an outer window rectangle (products cut toward zero).
MainFormColumns MainFormColumnEdges(const WinRect &window);

// The controls' rectangles after the layout for the outer window rectangle `window`; all
// rectangles in the same (screen) coordinates.
ControlRects LayoutMainForm(const WinRect &window, const ControlRects &controls);

// The controls that take part in the layout.
const QList<int> &MainFormLayoutIds();
// The ten push buttons of the bottom row.
const QList<int> &MainFormBottomRowIds();
// The buttons that keep their distance to the right margin ("Beurteilung" first).
const QList<int> &MainFormRightBoundIds();
// What moves with the line between the grids.
const QList<int> &MainFormSplitIds();
