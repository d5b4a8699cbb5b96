// Whether the program's usage and version go to its standard streams. On Windows a window
// program started without redirected streams has no console, and Qt shows them in a
// message box instead; started with its output going to a file or a pipe, it writes there.
#pragma once

namespace arvel {

bool standardStreamsReachSomeone();

} // namespace arvel
