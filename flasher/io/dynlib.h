// A shared library loaded by name at run time (dlopen on Linux, LoadLibrary on Windows),
// so that a machine without it gets a message instead of a program that will not start.
#pragma once

#include <string>

namespace arvel::flash {

// The hidapi library's name on this platform.
extern const char* const kHidLibraryName;
// The hint that follows "no HID library" in the flasher's message.
extern const char* const kHidLibraryHint;

void* loadLibrary(const std::string& name);
void* librarySymbol(void* library, const char* name);

} // namespace arvel::flash
