// The non-interactive update of production benches.
#include "bootsim.h"
#include "crc16.h"
#include "devicechoice.h"
#include "flashtest.h"

#include "tests/support/runprogram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace arvel::flash;
using namespace arvel::bootsim;
using namespace flashtest;
using Bytes = std::vector<std::uint8_t>;

#ifdef SREC_CAT
// A firmware file made by standard tools, programmed by the non-interactive run on
// the real receive thread.
TEST(NonInteractive, UpdateFromStandardToolsFile)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("arvel-flasher-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Bytes bin = pseudoRandom(20001, 77); // not a whole number of records, and not 4-aligned
    {
        std::ofstream(dir / "fw.bin", std::ios::binary).write(reinterpret_cast<const char*>(bin.data()), bin.size());
    }
    const auto made = arvel::testing::runProgram(
        {SREC_CAT, (dir / "fw.bin").string(), "-binary", "-offset", "0x1D000000", "-o", (dir / "fw.hex").string(), "-intel"});
    ASSERT_EQ(made.status, 0) << made.err;
    std::stringstream hex;
    hex << std::ifstream(dir / "fw.hex").rdbuf();
    // The device reports the CRC over the range, which runs past the data by its low address bits.
    Bytes range = bin;
    range.insert(range.end(), bin.size() & 3, 0xFF);
    const std::uint16_t crc = crc16(range);
    std::ofstream(dir / "fw.flsh") << hex.str() << crcLine(crc) << "\n?v9.99\n+7\n";

    RunOptions options;
    options.file = (dir / "fw.flsh").string();
    options.yes = true;
    options.choice.device = "sim";
    DeviceHolder holder(options.choice);
    std::ostringstream out;
    std::istringstream in;
    EXPECT_EQ(runNonInteractive(options, out, in, &holder), 0) << out.str();
    const std::string log = out.str();
    const std::string tail = verifiedTail(crc);
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << log;
    ASSERT_NE(holder.sim(), nullptr);
    const auto& flash = holder.sim()->device().flash();
    EXPECT_TRUE(std::equal(bin.begin(), bin.end(), flash.begin()));
    EXPECT_EQ(flash[bin.size()], 0xFF);
    EXPECT_TRUE(holder.sim()->device().applicationStarted());

    // The same file for a device that reports another product: refused, nothing erased.
    options.choice.sim.productIndex = 5;
    DeviceHolder other(options.choice);
    std::ostringstream out2;
    EXPECT_EQ(runNonInteractive(options, out2, in, &other), 1);
    EXPECT_NE(out2.str().find("Plik flsh jest dla innego urzadzenia!\nWersja HW w pliku: 7, HW w urządzeniu :5\n"),
              std::string::npos) << out2.str();
    EXPECT_EQ(other.sim()->device().eraseCount(), 0);
    fs::remove_all(dir);
}
#endif

TEST(NonInteractive, MissingFileAndBadArguments)
{
    RunOptions options;
    options.file = "/nonexistent/fw.flsh";
    options.choice.device = "sim";
    std::ostringstream out;
    std::istringstream in;
    EXPECT_EQ(runNonInteractive(options, out, in), 1);
    EXPECT_NE(out.str().find("Problem z otwarciem pliku"), std::string::npos);

    const char* bad[] = {"Arvel2update", "--device", "serial"};
    EXPECT_FALSE(parseRunOptions(3, const_cast<char**>(bad)).error.empty());
    const char* good[] = {"Arvel2update", "--file", "x.flsh", "--device", "sim", "--sim-product", "8",
                          "--sim-fault", "drop", "--yes"};
    const RunOptions o = parseRunOptions(10, const_cast<char**>(good));
    EXPECT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.choice.sim.productIndex, 8);
    EXPECT_EQ(o.choice.sim.dropEveryNthReport, 31);
    EXPECT_TRUE(o.yes);
    // An empty file name is an error, not the dialog.
    const char* empty[] = {"Arvel2update", "--file", ""};
    EXPECT_FALSE(parseRunOptions(3, const_cast<char**>(empty)).error.empty());
}
