/*
 * Turns an errno value into a text in the active language. The shared table is searched first,
 * then the platform's own platformReasonKey, and what neither knows is shown by number with the
 * system's wording. The overloads for error codes and look-ups in the platform files come back
 * here for errno values.
 */
#include "systemerror.h"

#include "translations.h"

#include <cerrno>
#include <cstring>

namespace arvel {

namespace {

struct Known {
    int err;
    const char* key;
};

// The reasons a technician meets with files, serial ports and connections.
constexpr Known kKnown[] = {
    {ENOENT, "sys.ENOENT"},         {EACCES, "sys.EACCES"},           {EPERM, "sys.EACCES"},
    {ENOSPC, "sys.ENOSPC"},         {EROFS, "sys.EROFS"},
    {EISDIR, "sys.EISDIR"},         {ENOTDIR, "sys.ENOTDIR"},         {EEXIST, "sys.EEXIST"},
    {EIO, "sys.EIO"},               {ENAMETOOLONG, "sys.ENAMETOOLONG"}, {ELOOP, "sys.ELOOP"},
    {EMFILE, "sys.EMFILE"},         {ENFILE, "sys.EMFILE"},           {EBUSY, "sys.EBUSY"},
    {ETXTBSY, "sys.EBUSY"},         {ENODEV, "sys.ENODEV"},           {ENXIO, "sys.ENODEV"},
    {EFBIG, "sys.EFBIG"},           {ETIMEDOUT, "sys.ETIMEDOUT"},     {EINTR, "sys.EINTR"},
    {ECONNREFUSED, "sys.ECONNREFUSED"}, {ECONNRESET, "sys.ECONNRESET"}, {EPIPE, "sys.ECONNRESET"},
    {ECONNABORTED, "sys.ECONNRESET"}, {EHOSTUNREACH, "sys.EHOSTUNREACH"}, {ENETUNREACH, "sys.ENETUNREACH"},
    {ENETDOWN, "sys.ENETUNREACH"},  {EADDRINUSE, "sys.EADDRINUSE"},   {EADDRNOTAVAIL, "sys.EADDRNOTAVAIL"},
    {ENOMEM, "sys.ENOMEM"},         {EAGAIN, "sys.EAGAIN"},           {ENOSYS, "sys.ENOSYS"},
};

} // namespace

std::string systemErrorText(int err)
{
    // Zero is no error at all, so strerror would give a misleading "success" as the reason for a
    // failure.
    if (err == 0)
        return tr("sys.unknown");
    for (const Known& k : kKnown)
        if (k.err == err)
            return tr(k.key);
    if (const char* key = platformReasonKey(err))
        return tr(key);
    // strerror's words come from the C library and are not translated by the table.
    return tr("sys.other", {std::to_string(err), std::strerror(err)});
}

} // namespace arvel
