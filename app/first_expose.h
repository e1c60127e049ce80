// Work that waits until the main window is up: files named on the command line and the offer
// of pictures left by a program that ended without saving. Both may show a message box, which
// must not come before the window it belongs to; and neither need hold back its first paint.
#pragma once

#include <QObject>
#include <QWidget>
#include <functional>

namespace rv {

// Runs `f` from the event loop once the top-level `window` has been exposed, and so painted,
// for the first time; at the next turn of the event loop when it already has been. Calls
// made for the same window run in the order they were asked for. Nothing runs once `context`
// is gone.
void AfterFirstExpose(QWidget& window, QObject* context, std::function<void()> f);

}  // namespace rv
