#pragma once
// CGridMarks: what a grid shows over its cells besides their text. A cell at fault (after the
// plausibility check) gets a red corner with a white "!" and a red frame, so that it stands
// out without colour too, its message as tooltip and in the description screen readers read
// for the cell. A parameter that takes a sub-key gets a small "…" tab in its cell, and a cell
// holding a sub-key code explains the code in its tooltip.
//
// The marks are kept by the element ID of the row (the item data of column 0) and the column,
// so they follow rows that move and survive the values grid loading another sampling's values.
// The object is the grid's item delegate; CGridMarks::Of finds it again.

#include <QHash>
#include <QPair>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;
class QTableWidget;

class CGridMarks : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Installs itself as the grid's item delegate (the grid owns it).
    explicit CGridMarks(QTableWidget *grid);
    // The marks of a grid, or null when it has none installed.
    static CGridMarks *Of(const QAbstractItemView *grid);

    using Key = QPair<quint32, int>; // element ID of the row, column
    // Replaces every fault mark of the grid; repaints it when they changed.
    void SetFaults(const QHash<Key, QString> &faults);
    const QHash<Key, QString> &Faults() const { return m_Faults; }
    // The fault message of a cell ("" when it has none).
    QString FaultAt(int row, int col) const;

    // Explains a cell's text: the meaning of a sub-key code, "" when there is nothing to say.
    using Explainer = std::function<QString(int row, int col)>;
    void SetExplainer(const Explainer &explain) { m_Explain = explain; }
    QString ExplanationAt(int row, int col) const { return m_Explain ? m_Explain(row, col) : QString(); }
    // Whether a cell carries the sub-key tab.
    using TabTest = std::function<bool(int row, int col)>;
    void SetSubKeyTab(const TabTest &test) { m_SubKeyTab = test; }
    bool HasSubKeyTab(int row, int col) const { return m_SubKeyTab && m_SubKeyTab(row, col); }

    // What the cell's tooltip says: the fault, then the explanation, one per line.
    QString ToolTipAt(int row, int col) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QTableWidget *m_pGrid;
    QHash<Key, QString> m_Faults;
    Explainer m_Explain;
    TabTest m_SubKeyTab;
};
