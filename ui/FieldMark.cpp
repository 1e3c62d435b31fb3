/*
 * Draws a fault frame over a form field and adds the fault text to the description a screen reader
 * gets. The mark is a child widget of the field, and a dynamic property on the field leads back to
 * it, so Set and Clear find it without a list kept elsewhere. As event filter on the field it
 * follows size changes and stays on top, until Clear restores the old description and deletes it.
 */
#include "ui/FieldMark.h"

#include "document/Messages.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const char *const kMarkProperty = "tivorFieldMark";

QString Described(const QString &own, const QString &message)
{
    const QString fault = FormatMessage(9681, {message});
    return own.isEmpty() ? fault : own + QStringLiteral("; ") + fault;
}
} // namespace

CFieldMark::CFieldMark(QWidget *field) : QWidget(field), m_pField(field)
{
    setObjectName(QStringLiteral("fieldMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Must be read before SetMessage first changes it: Clear restores this text, and a new message
    // is appended to it, not to the previous message.
    m_sOwnDescription = field->accessibleDescription();
    field->setProperty(kMarkProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    field->installEventFilter(this);
    setGeometry(field->rect());
}

CFieldMark *CFieldMark::Of(const QWidget *field)
{
    return field ? qobject_cast<CFieldMark *>(field->property(kMarkProperty).value<QObject *>()) : nullptr;
}

void CFieldMark::Set(QWidget *field, const QString &message)
{
    if (!field)
        return;
    CFieldMark *mark = Of(field);
    if (!mark)
        mark = new CFieldMark(field);
    mark->SetMessage(message);
    mark->raise();
    mark->show();
}

void CFieldMark::Clear(QWidget *field)
{
    CFieldMark *mark = Of(field);
    if (!mark)
        return;
    field->setAccessibleDescription(mark->m_sOwnDescription);
    // The property goes at once because deleteLater keeps the object until the event loop runs; a
    // Set in between must find no mark and build a new one.
    field->setProperty(kMarkProperty, QVariant());
    field->removeEventFilter(mark);
    mark->hide();
    mark->deleteLater();
}

void CFieldMark::SetMessage(const QString &message)
{
    if (message == m_sMessage)
        return;
    m_sMessage = message;
    if (m_pField)
        m_pField->setAccessibleDescription(Described(m_sOwnDescription, message));
    update();
}

bool CFieldMark::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pField && event->type() == QEvent::Resize)
        setGeometry(m_pField->rect());
    // A child added to the field later (a combo box's line edit) would cover the mark.
    if (watched == m_pField && event->type() == QEvent::ChildAdded)
        raise();
    return QWidget::eventFilter(watched, event);
}

void CFieldMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor red(0xC0, 0x10, 0x10);
    const QRect r = rect().adjusted(1, 1, -2, -2);
    painter.setPen(QPen(red, 2));
    painter.drawRect(r);
    // The corner follows the field's height between 8 and 14 pixels: height 18 gives 12 and a font
    // of 8 pixels, height 30 gives 14 and 9.
    const int s = qBound(8, height() - 6, 14);
    QPainterPath corner;
    corner.moveTo(0, 0);
    corner.lineTo(s, 0);
    corner.lineTo(0, s);
    corner.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawPath(corner);
    QFont f = painter.font();
    f.setBold(true);
    f.setPixelSize(qMax(6, s * 2 / 3));
    painter.setFont(f);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, s * 2 / 3, s * 2 / 3), Qt::AlignCenter, QStringLiteral("!"));
}
