/*
 * Turns operating system error numbers into translated reasons that can be shown to a user. The
 * functions meet in the errno overload of systemErrorText: error codes of the standard library
 * reach it when their category allows, host look-ups when the failure lies in the system. There a
 * table picks the translation key, and a number outside the table falls back to the system's own
 * text.
 */
#include "systemerror.h"

#include "translations.h"

#include <cerrno>
#include <cstring>
#if __has_include(<netdb.h>)
#include <netdb.h>
#define ARVEL_HAS_NETDB 1
#endif

namespace arvel {

namespace {

// Errors may share a key: EPERM reads as EACCES, ENFILE as EMFILE.
struct Known {
    int err;
    const char* key;
};

// The reasons a technician meets with files, serial ports and connections.
constexpr Known kKnown[] = {
    {ENOENT, "sys.ENOENT"},         {EACCES, "sys.EACCES"},           {EPERM, "sys.EACCES"},
    {ENOSPC, "sys.ENOSPC"},         {EDQUOT, "sys.EDQUOT"},           {EROFS, "sys.EROFS"},
    {EISDIR, "sys.EISDIR"},         {ENOTDIR, "sys.ENOTDIR"},         {EEXIST, "sys.EEXIST"},
    {EIO, "sys.EIO"},               {ENAMETOOLONG, "sys.ENAMETOOLONG"}, {ELOOP, "sys.ELOOP"},
    {EMFILE, "sys.EMFILE"},         {ENFILE, "sys.EMFILE"},           {EBUSY, "sys.EBUSY"},
    {ETXTBSY, "sys.EBUSY"},         {ENODEV, "sys.ENODEV"},           {ENXIO, "sys.ENODEV"},
    {EFBIG, "sys.EFBIG"},           {ETIMEDOUT, "sys.ETIMEDOUT"},     {EINTR, "sys.EINTR"},
    {ECONNREFUSED, "sys.ECONNREFUSED"}, {ECONNRESET, "sys.ECONNRESET"}, {EPIPE, "sys.ECONNRESET"},
    {ECONNABORTED, "sys.ECONNRESET"}, {EHOSTUNREACH, "sys.EHOSTUNREACH"}, {ENETUNREACH, "sys.ENETUNREACH"},
    {ENETDOWN, "sys.ENETUNREACH"},  {EADDRINUSE, "sys.EADDRINUSE"},   {EADDRNOTAVAIL, "sys.EADDRNOTAVAIL"},
    {ENOMEM, "sys.ENOMEM"},         {EAGAIN, "sys.EAGAIN"},
};

} // namespace

std::string systemErrorText(int err)
{
    // Zero means no error was recorded; strerror would describe it as success.
    if (err == 0)
        return tr("sys.unknown");
    for (const Known& k : kKnown)
        if (k.err == err)
            return tr(k.key);
    return tr("sys.other", {std::to_string(err), std::strerror(err)});
}

std::string systemErrorText(const std::error_code& ec)
{
    // Other categories number errors their own way, so their values must not be looked up as
    // errno.
    if (ec.category() == std::system_category() || ec.category() == std::generic_category())
        return systemErrorText(ec.value());
    return ec.message();
}

std::string lookupErrorText(int rc, int err)
{
#ifndef ARVEL_HAS_NETDB
    (void)err;
    return tr("sys.other", {std::to_string(rc), ""});
#else
    switch (rc) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
        return tr("sys.EAI_NONAME");
    case EAI_AGAIN: return tr("sys.EAI_AGAIN");
    // The reason is in errno here, so the caller must save it before another call changes it.
    case EAI_SYSTEM: return systemErrorText(err);
    case EAI_MEMORY: return systemErrorText(ENOMEM);
    default: return tr("sys.other", {std::to_string(rc), ::gai_strerror(rc)});
    }
#endif
}

} // namespace arvel
