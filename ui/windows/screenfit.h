// Every window of the program opens inside the screen: its frame (the title bar too)
// within the screen's available area, smaller where the screen is smaller.
#pragma once

#include <QByteArray>
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace arvel {

// A window frame brought inside `available`: cut to its size first, then moved in.
QRect fitFrame(const QRect& frame, const QRect& available);

// Brings a top-level window inside the available area of its screen. One that has not
// been placed yet is centred over the window it belongs to (or the screen).
void keepOnScreen(QWidget* window);

// Does keepOnScreen for every window of the application as it is shown (once per
// application; menus, pop-ups and tool tips place themselves).
void keepWindowsOnScreen();

// The main window at start: the kept geometry (`kept`, from saveGeometry) brought inside
// the screen of now; without one, `wanted` centred where the screen has room for it,
// maximised where the screen is smaller.
void placeMainWindow(QWidget& window, const QByteArray& kept, QSize wanted);

// The frame around a window's contents: its own once shown, otherwise that of another
// window of the program, otherwise a usual title bar and border.
QMargins frameMarginsOf(const QWidget* window);

} // namespace arvel
