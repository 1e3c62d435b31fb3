#include "mainform/MainFormLayout.h"

#include "ui/ResourceIds.h"

using namespace ids;

const QList<int> &MainFormBottomRowIds()
{
    static const QList<int> l = {IDC_INFO,        IDC_HILFE,       IDC_NEU,           IDC_OEFFNEN,
                                 IDC_SPEICHERN,   IDC_SPEICHERN_UNTER, IDC_IMPORTIEREN, IDC_EXPORTIEREN,
                                 IDC_ANSICHT_DRUCKEN, IDC_PRUEFEN};
    return l;
}

const QList<int> &MainFormRightBoundIds()
{
    static const QList<int> l = {IDC_BEURTEILUNG,   IDC_PROBENAHME_DOWN, IDC_PROBENAHME_UP,
                                 IDC_PROBENAHME_DELETE, IDC_PROBENAHME_KOPIEREN, IDC_MESSWERT_DOWN,
                                 IDC_MESSWERT_UP,   IDC_MESSWERT_DELETE, IDC_MESSWERT_FIND,
                                 IDC_MESSWERT_ADD};
    return l;
}

const QList<int> &MainFormSplitIds()
{
    static const QList<int> l = {IDC_LINE_MESSWERTE, IDC_LABEL_MESSWERTE, IDC_MESSWERT_DOWN, IDC_MESSWERT_UP,
                                 IDC_MESSWERT_DELETE, IDC_MESSWERT_FIND, IDC_MESSWERT_ADD};
    return l;
}

const QList<int> &MainFormLayoutIds()
{
    static const QList<int> l = [] {
        QList<int> ids = {IDC_ART_DER_UEBERWACHUNG, IDC_ANLASS_DER_UNTERSUCHUNG, IDC_LABOR,
                          IDC_GROUP_ANLAGE,         IDC_LABEL_OBJEKTART,        IDC_LABEL_NAME,
                          IDC_LABEL_KENNZAHL,       IDC_OBJEKTART,              IDC_BEZEICHNUNG,
                          IDC_KENNZAHL,             IDC_LABEL_BETREIBER,        IDC_LABEL_EMPFAENGER,
                          IDC_LABEL_BETREFF,        IDC_BETREIBER,              IDC_EMPFAENGER,
                          IDC_BETREFF,              IDC_LINE_PROBENAHMEN,       IDC_PROBENAHME_LIST,
                          IDC_MESSWERT_LIST};
        for (int id : MainFormBottomRowIds())
            ids.append(id);
        for (int id : MainFormRightBoundIds())
            if (!ids.contains(id))
                ids.append(id);
        for (int id : MainFormSplitIds())
            if (!ids.contains(id))
                ids.append(id);
        return ids;
    }();
    return l;
}

MainFormColumns MainFormColumnEdges(const WinRect &window)
{
    const int w = window.right - window.left - 16;
    MainFormColumns c;
    // 0.36 * w and 0.32 * w, cut toward zero (integer arithmetic avoids binary fractions).
    c.x1 = window.left + 8 + (36 * w) / 100;
    c.x2 = c.x1 + (32 * w) / 100;
    c.x3 = window.right - 8;
    return c;
}

ControlRects LayoutMainForm(const WinRect &window, const ControlRects &controls)
{
    ControlRects r = controls;
    const MainFormColumns c = MainFormColumnEdges(window);
    auto has = [&r](int id) { return r.contains(id); };
    auto setLeftKeepWidth = [&r](int id, int left) {
        WinRect &x = r[id];
        const int width = x.width();
        x.left = left;
        x.right = left + width;
    };
    auto moveBy = [&r](int id, int dx, int dy) {
        WinRect &x = r[id];
        x.left += dx;
        x.right += dx;
        x.top += dy;
        x.bottom += dy;
    };

    // 1. The combo boxes of the first column end at X1.
    for (int id : {IDC_ART_DER_UEBERWACHUNG, IDC_ANLASS_DER_UNTERSUCHUNG, IDC_LABOR})
        if (has(id))
            r[id].right = c.x1;

    // 2. The group "Anlage / Messnetz" spans X1 + 4 to X2.
    if (has(IDC_GROUP_ANLAGE)) {
        r[IDC_GROUP_ANLAGE].left = c.x1 + 4;
        r[IDC_GROUP_ANLAGE].right = c.x2;
    }

    // 3. Its labels start at X1 + 8.
    for (int id : {IDC_LABEL_OBJEKTART, IDC_LABEL_NAME, IDC_LABEL_KENNZAHL})
        if (has(id))
            setLeftKeepWidth(id, c.x1 + 8);

    // 4. Its fields fill the room from the labels to X2 - 4.
    for (int id : {IDC_OBJEKTART, IDC_BEZEICHNUNG, IDC_KENNZAHL}) {
        if (!has(id))
            continue;
        if (has(IDC_LABEL_OBJEKTART))
            r[id].left = r[IDC_LABEL_OBJEKTART].right + 4;
        r[id].right = c.x2 - 4;
    }

    // 5. The labels of the third column start at X2 + 4.
    for (int id : {IDC_LABEL_BETREIBER, IDC_LABEL_EMPFAENGER, IDC_LABEL_BETREFF})
        if (has(id))
            setLeftKeepWidth(id, c.x2 + 4);

    // 6. Its fields fill the room from the labels to the right margin.
    for (int id : {IDC_BETREIBER, IDC_EMPFAENGER, IDC_BETREFF}) {
        if (!has(id))
            continue;
        if (has(IDC_LABEL_BETREIBER))
            r[id].left = r[IDC_LABEL_BETREIBER].right + 4;
        r[id].right = c.x3;
    }

    // 7. The bottom row keeps 8 pixels to the bottom edge.
    for (int id : MainFormBottomRowIds()) {
        if (!has(id))
            continue;
        WinRect &x = r[id];
        const int height = x.height();
        x.bottom = window.bottom - 8;
        x.top = x.bottom - height;
    }

    // 8. Lines and grids reach the right margin.
    for (int id : {IDC_LINE_PROBENAHMEN, IDC_LINE_MESSWERTE, IDC_PROBENAHME_LIST, IDC_MESSWERT_LIST})
        if (has(id))
            r[id].right = c.x3;

    // 9. The values grid ends 4 pixels above the bottom row.
    if (has(IDC_MESSWERT_LIST) && has(IDC_INFO))
        r[IDC_MESSWERT_LIST].bottom = r[IDC_INFO].top - 4;

    // 10. "Beurteilung" ends at the right margin; the buttons beside the grids keep their
    //     distance to it.
    if (has(IDC_BEURTEILUNG)) {
        const int dx = c.x3 - r[IDC_BEURTEILUNG].right;
        for (int id : MainFormRightBoundIds())
            if (has(id))
                moveBy(id, dx, 0);
    }

    // 11. The line between the grids at three eighths from the upper line down to the bottom
    //     of the values grid.
    if (has(IDC_LINE_PROBENAHMEN) && has(IDC_MESSWERT_LIST) && has(IDC_LINE_MESSWERTE)) {
        const int g = r[IDC_LINE_PROBENAHMEN].top;
        const int h = r[IDC_MESSWERT_LIST].bottom;
        const int d = 3 * (h - g) / 8 + g - r[IDC_LINE_MESSWERTE].top;
        if (d != 0) {
            if (has(IDC_PROBENAHME_LIST))
                r[IDC_PROBENAHME_LIST].bottom += d;
            r[IDC_MESSWERT_LIST].top += d;
            for (int id : MainFormSplitIds())
                if (has(id))
                    moveBy(id, 0, d);
        }
    }
    return r;
}
