// The reasons of Windows: its error numbers (files, ports, Winsock) in the words the
// errno values have on Linux, so a message reads the same on both.
#include "systemerror.h"

#include "translations.h"
#include "platform/widetext.h"

#include <winsock2.h>
#include <windows.h>

namespace arvel {

namespace {

// One Windows or Winsock error number and the translation key it is shown with.
struct Known {
    unsigned long code;
    const char* key;
};

// Many codes may share a key: 5 (ERROR_ACCESS_DENIED) and 10013 (WSAEACCES) both give sys.EACCES.
// Winsock's numbers start at 10000, so they fit in one table with the file errors without
// clashing.
constexpr Known kKnown[] = {
    {ERROR_FILE_NOT_FOUND, "sys.ENOENT"},      {ERROR_PATH_NOT_FOUND, "sys.ENOENT"},
    {ERROR_INVALID_DRIVE, "sys.ENOENT"},       {ERROR_BAD_NETPATH, "sys.ENOENT"},
    {ERROR_ACCESS_DENIED, "sys.EACCES"},       {ERROR_PRIVILEGE_NOT_HELD, "sys.EACCES"},
    {ERROR_SHARING_VIOLATION, "sys.EBUSY"},    {ERROR_LOCK_VIOLATION, "sys.EBUSY"},
    {ERROR_USER_MAPPED_FILE, "sys.EBUSY"},     {ERROR_BUSY, "sys.EBUSY"},
    {ERROR_UNABLE_TO_REMOVE_REPLACED, "sys.EBUSY"},
    {ERROR_DISK_FULL, "sys.ENOSPC"},           {ERROR_HANDLE_DISK_FULL, "sys.ENOSPC"},
    {ERROR_WRITE_PROTECT, "sys.EROFS"},
    {ERROR_DIRECTORY, "sys.ENOTDIR"},          {ERROR_FILE_EXISTS, "sys.EEXIST"},
    {ERROR_ALREADY_EXISTS, "sys.EEXIST"},      {ERROR_GEN_FAILURE, "sys.EIO"},
    {ERROR_CRC, "sys.EIO"},                    {ERROR_IO_DEVICE, "sys.EIO"},
    {ERROR_FILENAME_EXCED_RANGE, "sys.ENAMETOOLONG"},
    {ERROR_CANT_RESOLVE_FILENAME, "sys.ELOOP"}, {ERROR_TOO_MANY_OPEN_FILES, "sys.EMFILE"},
    {ERROR_DEV_NOT_EXIST, "sys.ENODEV"},       {ERROR_DEVICE_NOT_CONNECTED, "sys.ENODEV"},
    {ERROR_BAD_UNIT, "sys.ENODEV"},            {ERROR_FILE_TOO_LARGE, "sys.EFBIG"},
    {ERROR_TIMEOUT, "sys.ETIMEDOUT"},          {ERROR_SEM_TIMEOUT, "sys.ETIMEDOUT"},
    {ERROR_OPERATION_ABORTED, "sys.EINTR"},    {ERROR_NOT_ENOUGH_MEMORY, "sys.ENOMEM"},
    {ERROR_OUTOFMEMORY, "sys.ENOMEM"},
    {WSAEINTR, "sys.EINTR"},                   {WSAEACCES, "sys.EACCES"},
    {WSAEMFILE, "sys.EMFILE"},                 {WSAEWOULDBLOCK, "sys.EAGAIN"},
    {WSAEADDRINUSE, "sys.EADDRINUSE"},         {WSAEADDRNOTAVAIL, "sys.EADDRNOTAVAIL"},
    {WSAENETDOWN, "sys.ENETUNREACH"},          {WSAENETUNREACH, "sys.ENETUNREACH"},
    {WSAECONNABORTED, "sys.ECONNRESET"},       {WSAECONNRESET, "sys.ECONNRESET"},
    {WSAENOBUFS, "sys.ENOMEM"},                {WSAETIMEDOUT, "sys.ETIMEDOUT"},
    {WSAECONNREFUSED, "sys.ECONNREFUSED"},     {WSAEHOSTUNREACH, "sys.EHOSTUNREACH"},
    {WSAEHOSTDOWN, "sys.EHOSTUNREACH"},        {WSAHOST_NOT_FOUND, "sys.EAI_NONAME"},
    {WSANO_DATA, "sys.EAI_NONAME"},            {WSATRY_AGAIN, "sys.EAI_AGAIN"},
};

// The system's own text of a code, in the system's language, without its line end.
std::string systemMessage(unsigned long code)
{
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the buffer and stores its address
    // here, which is why the call takes the pointer's own address cast to wchar_t*. The buffer has
    // to be released with LocalFree.
    wchar_t* text = nullptr;
    // FORMAT_MESSAGE_IGNORE_INSERTS is needed because some system texts hold inserts such as %1
    // and no arguments are passed for them.
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // The call returns 0 when it finds no text; the result is then empty and the message shows the
    // number alone.
    std::wstring w = n && text ? std::wstring(text, n) : std::wstring();
    if (text)
        ::LocalFree(text);
    // System texts usually end in a full stop and a line break: "Access is denied.\r\n" becomes
    // "Access is denied", which can stand inside a longer message.
    while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' ' || w.back() == L'.'))
        w.pop_back();
    return narrow(w);
}

} // namespace

// No errno value is special to Windows here, so systemErrorText goes straight on to its numbered
// text.
const char* platformReasonKey(int) { return nullptr; }

std::string windowsErrorText(unsigned long code)
{
    if (code == 0)
        return tr("sys.unknown");
    for (const Known& k : kKnown)
        if (k.code == code)
            return tr(k.key);
    // The number is kept beside the system's words, as these may be empty or in another language
    // than the program's.
    return tr("sys.other", {std::to_string(code), systemMessage(code)});
}

std::string systemErrorText(const std::error_code& ec)
{
    // The standard library of MinGW reports the system's failures with Windows numbers.
    if (ec.category() == std::system_category())
        return windowsErrorText(static_cast<unsigned long>(ec.value()));
    // Generic codes are errno values and must go to the errno table: 5 is EIO there, but access
    // denied among the Windows numbers.
    if (ec.category() == std::generic_category())
        return systemErrorText(ec.value());
    return ec.message();
}

// The second argument is not used, since rc already carries the whole reason. An rc of 0 gives the
// text for an unknown error.
std::string lookupErrorText(int rc, int)
{
    // getaddrinfo of Winsock answers with Winsock's error numbers.
    return windowsErrorText(static_cast<unsigned long>(rc));
}

} // namespace arvel
