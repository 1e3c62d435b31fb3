#pragma once
// Where a top-level window was left: size, position and maximised state, kept per user in the
// program's settings under a key of the window's own, and given back at the next start. A
// place that no screen shows any more (a screen taken away, a smaller resolution) is moved
// back onto the screen, and a window is never made larger than the screen's free area.

#include <QString>

class QWidget;

namespace WindowPlace {

// Restores the window's place saved under `key`; false (the window unchanged) when none is
// saved. Call before the window is first shown or right after.
bool Restore(QWidget *window, const QString &key);
// Saves the window's place under `key`.
void Save(const QWidget *window, const QString &key);
// Moves and shrinks the window so that it lies within the free area of the screen nearest to
// it, title bar included.
void KeepOnScreen(QWidget *window);

} // namespace WindowPlace
