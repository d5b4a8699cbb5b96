// USB HID transport of the bootloader, on hidapi (hidraw backend). The library is
// loaded by name at run time, so a machine without it gets a message instead of a
// program that does not start.
#pragma once

#include "dynlib.h"

#include "bootlink.h"

#include <mutex>
#include <string>

namespace arvel::flash {

class HidTransport final : public BootTransport {
public:
    static constexpr std::uint16_t kVendorId = 0x04D8;
    static constexpr std::uint16_t kProductId = 0x003C;
    static constexpr int kReadTimeoutMs = 100;

    // NoAccess: the device is there but may not be opened (no udev rule for it).
    enum class OpenResult { Opened, NotFound, NoAccess, LibraryMissing };

    // libraryName: the shared library to load (tests point it elsewhere).
    explicit HidTransport(std::string libraryName = kHidLibraryName);
    ~HidTransport() override;

    // Empty when the library and every function it needs were found; otherwise what is missing.
    const std::string& libraryError() const { return libraryError_; }

    OpenResult open(std::uint16_t vendorId, std::uint16_t productId);
    void close();
    bool isOpen() const;
    // Whether a device path names the open device (letter case ignored).
    bool isOpenDevice(const std::string& path) const;
    const std::string& devicePath() const { return path_; }
    // Path of the device found but not opened by the last open.
    const std::string& deniedPath() const { return deniedPath_; }

    bool write(std::span<const std::uint8_t> frame) override;
    int read(std::span<std::uint8_t> buffer) override;

    // The texts of the message box when no device is found.
    static const char* notFoundText();
    static const char* notFoundCaption();

private:
    struct Api;
    Api* api_ = nullptr;
    void* library_ = nullptr;
    std::string libraryError_;
    void* device_ = nullptr;
    std::string path_;
    std::string deniedPath_;
    mutable std::mutex mutex_;
};

} // namespace arvel::flash
