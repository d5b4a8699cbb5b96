#include "hidtransport.h"

#include "dynlib.h"

#include <hidapi.h>

#include <algorithm>
#include <cctype>

namespace arvel::flash {

struct HidTransport::Api {
    decltype(&::hid_init) init = nullptr;
    decltype(&::hid_enumerate) enumerate = nullptr;
    decltype(&::hid_free_enumeration) freeEnumeration = nullptr;
    decltype(&::hid_open_path) openPath = nullptr;
    decltype(&::hid_write) write = nullptr;
    decltype(&::hid_read_timeout) readTimeout = nullptr;
    decltype(&::hid_close) close = nullptr;
};

namespace {
template <class F>
bool resolve(void* lib, const char* name, F& fn, std::string& error)
{
    fn = reinterpret_cast<F>(librarySymbol(lib, name));
    if (!fn) {
        if (!error.empty())
            error += ", ";
        error += name;
    }
    return fn != nullptr;
}
} // namespace

HidTransport::HidTransport(std::string libraryName)
{
    library_ = loadLibrary(libraryName);
    if (!library_) {
        libraryError_ = "Brak biblioteki HID " + libraryName;
        return;
    }
    auto* api = new Api;
    std::string missing;
    resolve(library_, "hid_init", api->init, missing);
    resolve(library_, "hid_enumerate", api->enumerate, missing);
    resolve(library_, "hid_free_enumeration", api->freeEnumeration, missing);
    resolve(library_, "hid_open_path", api->openPath, missing);
    resolve(library_, "hid_write", api->write, missing);
    resolve(library_, "hid_read_timeout", api->readTimeout, missing);
    resolve(library_, "hid_close", api->close, missing);
    if (!missing.empty()) {
        libraryError_ = "Brak funkcji biblioteki HID " + libraryName + ": " + missing;
        delete api;
        return;
    }
    if (api->init() != 0) {
        libraryError_ = "Nie można uruchomić biblioteki HID " + libraryName;
        delete api;
        return;
    }
    api_ = api;
}

HidTransport::~HidTransport()
{
    // Closing goes through the function table, so it must come before the table is deleted.
    close();
    delete api_;
    // The library stays loaded: hidapi keeps process-wide state of its own.
}

const char* HidTransport::notFoundText()
{
    return "Nie wykryto podłączonego urządzenia na magistrali USB !\n"
           "Uruchom bootloader w urządzeniu, odłącz inne urządzenia USB typu HID i spróbuj ponownie.";
}

const char* HidTransport::notFoundCaption()
{
    return "Błąd/brak połączenia";
}

HidTransport::OpenResult HidTransport::open(std::uint16_t vendorId, std::uint16_t productId)
{
    if (!api_)
        return OpenResult::LibraryMissing;
    // Called before the lock below is taken: close() locks the same mutex, which is not recursive.
    close();
    deniedPath_.clear();
    hid_device_info* list = api_->enumerate(vendorId, productId);
    hid_device* found = nullptr;
    std::string path;
    for (hid_device_info* d = list; d && !found; d = d->next) {
        // hidapi treats an id of 0 as a wildcard, so the ids are compared again; an entry without
        // a path cannot be opened.
        if (d->vendor_id != vendorId || d->product_id != productId || !d->path)
            continue;
        found = api_->openPath(d->path);
        // The path is copied because the list that owns it is freed before the path is stored.
        if (found)
            path = d->path;
        else
            deniedPath_ = d->path;
    }
    if (list)
        api_->freeEnumeration(list);
    // A device that refused counts as NoAccess only if no later match could be opened.
    if (!found)
        return deniedPath_.empty() ? OpenResult::NotFound : OpenResult::NoAccess;
    deniedPath_.clear();
    std::lock_guard lock(mutex_);
    device_ = found;
    path_ = path;
    return OpenResult::Opened;
}

void HidTransport::close()
{
    std::lock_guard lock(mutex_);
    if (device_ && api_)
        api_->close(static_cast<hid_device*>(device_));
    device_ = nullptr;
    path_.clear();
}

bool HidTransport::isOpen() const
{
    std::lock_guard lock(mutex_);
    return device_ != nullptr;
}

bool HidTransport::isOpenDevice(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    if (!device_ || path.size() != path_.size())
        return false;
    return std::equal(path.begin(), path.end(), path_.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool HidTransport::write(std::span<const std::uint8_t> frame)
{
    // Reads and writes come from the receive thread only; the lock guards against close().
    std::lock_guard lock(mutex_);
    if (!device_)
        return false;
    // A frame may take several reports; a failure in the middle returns false with the earlier
    // ones already sent.
    for (const HidReport& report : splitIntoReports(frame)) {
        if (api_->write(static_cast<hid_device*>(device_), report.data(), report.size()) < 0)
            return false;
    }
    return true;
}

int HidTransport::read(std::span<std::uint8_t> buffer)
{
    std::lock_guard lock(mutex_);
    if (!device_)
        return -1;
    std::uint8_t report[kReportData];
    // The lock is held while waiting, so a concurrent close() can wait up to 100 ms.
    const int n = api_->readTimeout(static_cast<hid_device*>(device_), report, sizeof report, kReadTimeoutMs);
    // hid_read_timeout gives 0 when the time runs out, which is passed on as no data; a negative
    // result becomes -1.
    if (n <= 0)
        return n < 0 ? -1 : 0;
    const std::size_t count = std::min<std::size_t>({static_cast<std::size_t>(n), buffer.size(), kReportData});
    std::copy_n(report, count, buffer.begin());
    return static_cast<int>(count);
}

} // namespace arvel::flash
