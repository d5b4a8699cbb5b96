#include "dynlib.h"

#include <dlfcn.h>

namespace arvel::flash {

const char* const kHidLibraryName = "libhidapi-hidraw.so.0";
const char* const kHidLibraryHint = "Zainstaluj pakiet libhidapi-hidraw0.";

void* loadLibrary(const std::string& name) { return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* librarySymbol(void* library, const char* name) { return dlsym(library, name); }

} // namespace arvel::flash
