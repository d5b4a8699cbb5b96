/*
 * Builds the HID transport with a library name that cannot be loaded and checks that this is
 * reported through libraryError() and failing calls, not by a crash.
 */
#include "hidtransport.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace arvel::flash;

TEST(HidTransport, MissingLibraryIsReportedNotFatal)
{
    HidTransport hid("libarvel-no-such-hidapi.so.0");
    EXPECT_NE(hid.libraryError().find("libarvel-no-such-hidapi.so.0"), std::string::npos);
    EXPECT_EQ(hid.open(HidTransport::kVendorId, HidTransport::kProductId), HidTransport::OpenResult::LibraryMissing);
    EXPECT_FALSE(hid.isOpen());
    std::uint8_t buf[64];
    EXPECT_EQ(hid.read(buf), -1);
    EXPECT_FALSE(hid.write(std::span<const std::uint8_t>(buf, 7)));
}
