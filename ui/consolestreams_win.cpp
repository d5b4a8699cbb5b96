#include "consolestreams.h"

#include <windows.h>

namespace arvel {

bool standardStreamsReachSomeone()
{
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = ::GetFileType(out);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
}

} // namespace arvel
