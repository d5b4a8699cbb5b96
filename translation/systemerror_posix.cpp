// The reasons of Linux: errno values and getaddrinfo's results.
#include "systemerror.h"

#include "translations.h"

#include <cerrno>
#include <netdb.h>

namespace arvel {

// EDQUOT is kept out of the shared table because not every platform defines it.
const char* platformReasonKey(int err)
{
    return err == EDQUOT ? "sys.EDQUOT" : nullptr;
}

std::string systemErrorText(const std::error_code& ec)
{
    // Other categories number their errors in their own way, so their values must not be looked up
    // as errno.
    if (ec.category() == std::system_category() || ec.category() == std::generic_category())
        return systemErrorText(ec.value());
    return ec.message();
}

std::string lookupErrorText(int rc, int err)
{
    switch (rc) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    // Not every netdb.h defines this code, hence the guard.
    case EAI_NODATA:
#endif
        return tr("sys.EAI_NONAME");
    case EAI_AGAIN: return tr("sys.EAI_AGAIN");
    // Here rc only says that the reason is in errno, so the caller has to save errno right after
    // getaddrinfo.
    case EAI_SYSTEM: return systemErrorText(err);
    case EAI_MEMORY: return systemErrorText(ENOMEM);
    default: return tr("sys.other", {std::to_string(rc), ::gai_strerror(rc)});
    }
}

} // namespace arvel
