/*
 * Holds one pixmap per button state and paints the fitting one in place of the usual tool button
 * look. LoadBitmaps fills the four slots and a matching icon, AutoLoad feeds it paths built from
 * the caption and then fits the size, and paintEvent asks currentState which slot to draw. Until a
 * normal image is loaded, the button paints as a plain tool button and SizeToContent does nothing.
 */
#include "ui/BitmapButton.h"

#include "ui/Icons.h"

#include <QPainter>

CBitmapButton::CBitmapButton(QWidget *parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAutoRaise(false);
    // Clicking does not take the focus away from a cell being edited in a grid; the keyboard
    // still reaches the button with Tab.
    setFocusPolicy(Qt::TabFocus);
}

bool CBitmapButton::LoadBitmaps(const QString &normal, const QString &pressed, const QString &focused,
                                const QString &disabled)
{
    QPixmap n(normal);
    // Checked before m_Images is touched, so a failed load keeps the images held so far.
    if (n.isNull())
        return false;
    auto orNormal = [&n](const QString &path) {
        QPixmap p;
        if (!path.isEmpty())
            p.load(path);
        return p.isNull() ? n : p;
    };
    m_Images[Normal] = n;
    m_Images[Pressed] = orNormal(pressed);
    m_Images[Focused] = orNormal(focused);
    m_Images[Disabled] = orNormal(disabled);

    QIcon icon;
    icon.addPixmap(m_Images[Normal], QIcon::Normal);
    icon.addPixmap(m_Images[Disabled], QIcon::Disabled);
    icon.addPixmap(m_Images[Focused], QIcon::Active);
    icon.addPixmap(m_Images[Pressed], QIcon::Selected);
    setIcon(icon);
    // The size in logical pixels: a 48 by 48 image with pixel ratio 2 gives 24 by 24.
    setIconSize(n.size() / n.devicePixelRatio());
    update();
    return true;
}

bool CBitmapButton::AutoLoad()
{
    const QString caption = text();
    if (!LoadBitmaps(ButtonImagePath(caption, QLatin1Char('U')), ButtonImagePath(caption, QLatin1Char('D')),
                     ButtonImagePath(caption, QLatin1Char('F')), ButtonImagePath(caption, QLatin1Char('X'))))
        return false;
    SizeToContent();
    return true;
}

void CBitmapButton::SizeToContent()
{
    if (!hasImages())
        return;
    const QPixmap &n = m_Images[Normal];
    resize(n.size() / n.devicePixelRatio());
}

CBitmapButton::ImageState CBitmapButton::currentState() const
{
    if (!isEnabled())
        return Disabled;
    // A checked button stays on the pressed image after the mouse is let go.
    if (isDown() || isChecked())
        return Pressed;
    if (hasFocus())
        return Focused;
    return Normal;
}

void CBitmapButton::paintEvent(QPaintEvent *event)
{
    if (!hasImages()) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QPixmap &img = m_Images[currentState()];
    p.drawPixmap(0, 0, img);
}
