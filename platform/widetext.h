// UTF-8 texts of the program and the UTF-16 texts of the Windows API (for the Windows
// adapters only).
#pragma once

#include <string>

namespace arvel {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);

} // namespace arvel
