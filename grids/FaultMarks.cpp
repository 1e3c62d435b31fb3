/*
 * Draws a grid's cells as usual, lays the sub-key tab and the fault frame over them, and supplies
 * the texts that go with the marks. The constructor leaves a pointer to the delegate in a property
 * of the grid, so that Of finds it from the view alone. Painting and tooltip both ask FaultAt,
 * which turns a row into the ID held in column 0 before it looks up the message.
 */
#include "grids/FaultMarks.h"

#include <QPainter>
#include <QPainterPath>
#include <QTableWidget>

namespace {
const char *const kMarksProperty = "tivorGridMarks";
}

CGridMarks::CGridMarks(QTableWidget *grid) : QStyledItemDelegate(grid), m_pGrid(grid)
{
    // setItemDelegate takes no ownership; the parent passed to the base class does.
    grid->setItemDelegate(this);
    grid->setProperty(kMarksProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

CGridMarks *CGridMarks::Of(const QAbstractItemView *grid)
{
    if (!grid)
        return nullptr;
    // On a grid without the property the variant is invalid and gives a null pointer, which
    // qobject_cast passes on.
    return qobject_cast<CGridMarks *>(grid->property(kMarksProperty).value<QObject *>());
}

void CGridMarks::SetFaults(const QHash<Key, QString> &faults)
{
    if (faults == m_Faults)
        return;
    m_Faults = faults;
    // The marks are no part of the model, so no model signal would repaint the cells.
    m_pGrid->viewport()->update();
}

QString CGridMarks::FaultAt(int row, int col) const
{
    if (m_Faults.isEmpty() || row < 0 || row >= m_pGrid->rowCount())
        return QString();
    const QTableWidgetItem *first = m_pGrid->item(row, 0);
    if (!first)
        return QString();
    // With ID 17 in row 3, column 2 looks up (17, 2); a cell without a mark gets the empty
    // default.
    return m_Faults.value(Key(first->data(Qt::UserRole).toUInt(), col));
}

QString CGridMarks::ToolTipAt(int row, int col) const
{
    QStringList lines;
    const QString fault = FaultAt(row, col);
    if (!fault.isEmpty())
        lines << fault;
    const QString explanation = ExplanationAt(row, col);
    if (!explanation.isEmpty())
        lines << explanation;
    return lines.join(QLatin1Char('\n'));
}

void CGridMarks::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QRect r = option.rect.adjusted(0, 0, -1, -1);
    if (HasSubKeyTab(index.row(), index.column())) {
        // A grey tab at the right edge with three dots: this parameter's value is a sub-key.
        painter->save();
        const int w = qMin(r.height(), 12);
        const QRect tab(r.right() - w + 1, r.top() + 2, w - 1, r.height() - 4);
        painter->setPen(Qt::NoPen);
        painter->setBrush(option.palette.color(QPalette::Mid));
        painter->drawRoundedRect(tab, 2, 2);
        painter->setPen(option.palette.color(QPalette::Base));
        painter->drawText(tab, Qt::AlignCenter, QStringLiteral("…"));
        painter->restore();
    }
    if (FaultAt(index.row(), index.column()).isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QColor red(0xC0, 0x10, 0x10);
    // A frame inside the cell and a triangle in its top left corner with a white "!".
    painter->setPen(QPen(red, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r.adjusted(1, 1, -1, -1));
    // A height of 19 gives a corner of 14 (15 is capped) and a letter 9 pixels high; the lower
    // bound 8 keeps the mark visible in very low rows.
    const int s = qBound(8, r.height() - 4, 14);
    QPainterPath corner;
    corner.moveTo(r.topLeft());
    corner.lineTo(r.left() + s, r.top());
    corner.lineTo(r.left(), r.top() + s);
    corner.closeSubpath();
    painter->setPen(Qt::NoPen);
    painter->setBrush(red);
    painter->drawPath(corner);
    QFont f = painter->font();
    f.setBold(true);
    f.setPixelSize(qMax(6, s * 2 / 3));
    painter->setFont(f);
    painter->setPen(Qt::white);
    painter->drawText(QRect(r.left(), r.top(), s * 2 / 3, s * 2 / 3), Qt::AlignCenter, QStringLiteral("!"));
    painter->restore();
}
