/*
 * Supplies the skip reasons and makes uniquely named temporary folders, giving an empty path on
 * failure.
 */
#include "testplatform.h"

#include <random>

namespace arvel::testing {

const char* const kNoFifos = "FIFOs are a Linux fact; Windows has none";
const char* const kNoFileModes = "file modes are a Linux fact; Windows protects the user's folders by their owner";
const char* const kNoPseudoTerminals =
    "the emulated module on a pseudo-terminal is Linux's; under wine the wine_com tests reach it through a COM port";

std::filesystem::path makeTempDir(const std::string& stem)
{
    std::random_device rd;
    for (;;) {
        const auto dir = std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(rd() % 100000000));
        std::error_code ec;
        // False without an error means the name is taken, so another number is tried: reusing that
        // folder would mix in old files.
        if (std::filesystem::create_directory(dir, ec))
            return dir;
        if (ec)
            return {};
    }
}

} // namespace arvel::testing
