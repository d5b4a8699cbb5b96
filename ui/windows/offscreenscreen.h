// The offscreen platform (tests, screenshots, benchmarks) has one 800x600 screen unless
// told otherwise, smaller than the windows these programs draw, which the program keeps
// inside the screen. Called before the application exists, this gives it a screen of
// `size` (with window frames when `frames`); it does nothing on any other platform.
#pragma once

#include <QSize>

namespace arvel {

void useOffscreenScreen(QSize size, bool frames = false);

} // namespace arvel
