// What the tests need of the system where Linux and Windows differ: a temporary folder,
// FIFOs and file modes (Linux facts: a test of them skips on Windows with the reason).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace arvel::testing {

// The reason a test of a Linux fact gives on a system that has no such thing.
extern const char* const kNoFifos;
extern const char* const kNoFileModes;
extern const char* const kNoPseudoTerminals;

// A new empty folder of the test's own under the system's temporary folder.
std::filesystem::path makeTempDir(const std::string& stem);
// The system makes pseudo-terminals (the module emulator's serial line).
bool havePseudoTerminals();
// Makes a FIFO; false where the system has none.
bool makeFifo(const std::filesystem::path& path);
// The permission bits of a file (07777), or nothing where files have no modes.
std::optional<unsigned> fileMode(const std::filesystem::path& path);

// Points the user folders of the manager and arvelctl (settings, data, cache) into `dir`, so
// that a test never touches the files of the user who runs it.
void useTestHome(const char* dir);

// Runs as the all-powerful user (root, or wine run by root), whom permissions do not stop.
bool runningAsAdministrator();

} // namespace arvel::testing
