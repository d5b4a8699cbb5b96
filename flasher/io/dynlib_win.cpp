#include "dynlib.h"

#include <windows.h>

namespace arvel::flash {

const char* const kHidLibraryName = "hidapi.dll";
const char* const kHidLibraryHint = "Zainstaluj program ponownie (hidapi.dll należy do niego).";

void* loadLibrary(const std::string& name)
{
    // Only beside the program or in the system folder, never the working directory.
    return reinterpret_cast<void*>(
        ::LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
}

void* librarySymbol(void* library, const char* name)
{
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

} // namespace arvel::flash
