#include "fileio.h"
#include "tests/support/testplatform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace arvel::flash;

// Reading a firmware file: only a regular file is read, and a FIFO is refused at once
// instead of blocking until somebody writes into it.
TEST(FileIo, OnlyRegularFilesAreRead)
{
    const std::string dir = arvel::testing::makeTempDir("flasher-io").string();
    const std::string regular = dir + "/a.flsh";
    const std::string fifo = dir + "/fifo.flsh";
    {
        FILE* f = std::fopen(regular.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(":00000001FF\n", f);
        std::fclose(f);
    }
    // What Windows has in place of a FIFO that never ends: a device.
    const std::string notRegular = arvel::testing::makeFifo(fifo) ? fifo : "NUL";
    std::string why;
    auto content = arvel::flash::readWholeFile(regular, 1024, &why);
    ASSERT_TRUE(content.has_value()) << why;
    EXPECT_EQ(*content, ":00000001FF\n");
    EXPECT_FALSE(arvel::flash::readWholeFile(notRegular, 1024, &why).has_value());
    EXPECT_NE(why.find("zwykły plik"), std::string::npos) << why;
    EXPECT_FALSE(arvel::flash::readWholeFile(dir, 1024, &why).has_value());
    EXPECT_FALSE(arvel::flash::readWholeFile(regular, 4, &why).has_value()) << "larger than allowed";
    EXPECT_FALSE(arvel::flash::readWholeFile(dir + "/missing", 1024, &why).has_value());
    std::remove(regular.c_str());
    std::remove(fifo.c_str());
    std::filesystem::remove(dir);
}
