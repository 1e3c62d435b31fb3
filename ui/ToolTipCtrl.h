#pragma once
// CToolTipCtrl: one tooltip control of a window. It holds one tool per widget with the text to
// show when the mouse rests on it, can be switched on and off, and wraps texts wider than its
// maximum tip width. The owner passes the tooltip request of a widget to ShowTipFor; the
// control shows the text of the widget's tool (for the viewport of a list or text area, the
// tool of the area).

#include <QHash>
#include <QObject>
#include <QRect>
#include <QString>

class QFontMetrics;
class QWidget;

class CToolTipCtrl : public QObject
{
    Q_OBJECT
public:
    explicit CToolTipCtrl(QWidget *owner);
    ~CToolTipCtrl() override;

    void Activate(bool bActivate);
    bool IsActive() const { return m_bActive; }
    // Widest tip in pixels; longer texts wrap. 0 or less: no limit.
    void SetMaxTipWidth(int nWidth) { m_nMaxTipWidth = nWidth; }
    int GetMaxTipWidth() const { return m_nMaxTipWidth; }

    // Adds (or replaces) the tool of a widget. A tool is removed with its widget.
    void AddTool(QWidget *w, const QString &text);
    void DelTool(QWidget *w);
    bool HasTool(const QWidget *w) const;
    // The tool's text, "" when the widget has no tool.
    QString GetText(const QWidget *w) const;
    int GetToolCount() const;
    // Hides a shown tip.
    void Pop();

    // The widget whose tool answers for `w`: `w` itself, or for the viewport of a scroll area
    // (list, grid, multi-line edit) the area; null when it has no tool.
    QWidget *ToolFor(QWidget *w) const;
    // Shows the tool text for `w` at `globalPos` (hides the tip when the text is empty or the
    // control is inactive). The tip stays while the mouse is inside `rect` (coordinates of `w`;
    // empty: the whole widget). Returns whether a tool answered.
    bool ShowTipFor(QWidget *w, const QPoint &globalPos, const QRect &rect = QRect());

    // The text as shown: lines broken at blanks (or inside words that are too long) so that
    // none is wider than the maximum tip width in the tip's font.
    QString WrapText(const QString &text) const;
    static QString WrapText(const QString &text, const QFontMetrics &fm, int maxWidth);

private:
    QHash<const QWidget *, QString> m_Tools;
    bool m_bActive = false;
    int m_nMaxTipWidth = 0;
};
