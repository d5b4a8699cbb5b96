/*
 * Judges the standard output handle by its file type and switches stdout and stderr to
 * untranslated bytes.
 */
#include "consolestreams.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace arvel {

bool standardStreamsReachSomeone()
{
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    // A null handle means none was attached, INVALID_HANDLE_VALUE that the call failed.
    if (out == nullptr || out == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = ::GetFileType(out);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
}

void writeStreamsAsWritten()
{
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
}

} // namespace arvel
