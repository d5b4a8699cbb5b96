#include "testplatform.h"

namespace arvel::testing {

bool makeFifo(const std::filesystem::path&) { return false; }

std::optional<unsigned> fileMode(const std::filesystem::path&) { return std::nullopt; }

// Under wine every user is an administrator, yet a read-only attribute still stops writes.
bool runningAsAdministrator() { return false; }

} // namespace arvel::testing
