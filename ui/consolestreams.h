// The programs' standard streams, the same bytes on both platforms.
#pragma once

namespace arvel {

// Whether the program's usage and version go to its standard streams. On Windows a window
// program started without redirected streams has no console, and Qt shows them in a
// message box instead; started with its output going to a file or a pipe, it writes there.
bool standardStreamsReachSomeone();

// Output goes out as the program wrote it: UTF-8 with LF line ends (Windows would turn
// them into CR LF and show UTF-8 in the console's own code page).
void writeStreamsAsWritten();

} // namespace arvel
