/*
 * Stores a window's place in QSettings, in one group per key, and puts it back later. Save writes
 * the frame's position and the client area's size, the same measures that move and resize take in
 * Restore. Restore then lets KeepOnScreen fit the window to a screen that exists now.
 */
#include "ui/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {


QString GroupOf(const QString &key)
{
    return QStringLiteral("Fenster/") + key;
}

} // namespace

namespace WindowPlace {

bool Restore(QWidget *window, const QString &key)
{
    QSettings settings(QStringLiteral("TIVOR"), QStringLiteral("qualitativ"));
    settings.beginGroup(GroupOf(key));
    const QPoint position = settings.value(QStringLiteral("Position")).toPoint();
    const QSize size = settings.value(QStringLiteral("Groesse")).toSize();
    const bool bMaximised = settings.value(QStringLiteral("Maximiert"), false).toBool();
    settings.endGroup();
    // Without a saved size the window is left untouched and the caller learns that it must place
    // it itself.
    if (!size.isValid() || size.isEmpty())
        return false;
    window->resize(size.expandedTo(window->minimumSize()));
    window->move(position);
    KeepOnScreen(window);
    // Maximised last, so that the window has a fitted place to return to.
    if (bMaximised)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

void Save(const QWidget *window, const QString &key)
{
    QSettings settings(QStringLiteral("TIVOR"), QStringLiteral("qualitativ"));
    settings.beginGroup(GroupOf(key));
    const bool bMaximised = window->isMaximized();
    // A maximised window keeps the place it returns to; the position is the frame's.
    const QPoint frameOffset = window->geometry().topLeft() - window->pos();
    const QRect normal = bMaximised ? window->normalGeometry() : window->geometry();
    if (normal.isValid()) {
        // With the client area at (108,130) and the frame at (100,100) the offset is (8,30), and
        // (100,100) is stored.
        settings.setValue(QStringLiteral("Position"), normal.topLeft() - frameOffset);
        settings.setValue(QStringLiteral("Groesse"), normal.size());
    }
    settings.setValue(QStringLiteral("Maximiert"), bMaximised);
    settings.endGroup();
    settings.sync();
}

void KeepOnScreen(QWidget *window)
{
    const QRect geometry = window->geometry();
    QScreen *screen = QGuiApplication::screenAt(geometry.center());
    // A window whose centre and corner both lie on no screen, as after a monitor was unplugged,
    // goes to the primary one.
    if (!screen)
        screen = QGuiApplication::screenAt(geometry.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // The frame around the client area: room for the title bar above it.
    const QRect frame = window->frameGeometry();
    const int top = qMax(0, geometry.top() - frame.top());
    const int side = qMax(0, geometry.left() - frame.left());
    // The left frame width also stands for the right and bottom edges. On 1920 x 1080 with top 30
    // and side 8, at most 1904 x 1042 remain.
    QSize size = geometry.size().boundedTo(QSize(avail.width() - 2 * side, avail.height() - top - side));
    size = size.expandedTo(QSize(1, 1));
    // right() is the last pixel inside, hence the +1. In that example a window 800 wide at 1900
    // moves to 1920 - 8 - 800 = 1112.
    const int x = qBound(avail.left() + side, geometry.left(), avail.right() + 1 - side - size.width());
    const int y = qBound(avail.top() + top, geometry.top(), avail.bottom() + 1 - side - size.height());
    if (size != geometry.size())
        window->resize(size);
    if (QPoint(x, y) != geometry.topLeft())
        window->move(x - side, y - top); // the frame's top left corner
}

} // namespace WindowPlace
