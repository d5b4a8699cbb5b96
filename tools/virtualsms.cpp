/*
 * Holds the fixed command list and joins an access code with a command by a single blank; the
 * builders check neither part and send nothing.
 */
#include "virtualsms.h"

namespace arvel {

const std::vector<std::string>& virtualSmsCommands()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<std::string> commands = {
        "zal",       "wyl",      "blokuj", "odblokuj",  "stan",  "wejscia",    "resettest", "dodajtel",
        "usuntel",   "restart",  "czas",   "kod",       "doladuj", "centrum",  "echo",      "ussd",
        "downloading", "email",  "odeslijsms", "outs",  "tempmonit", "tempa",  "tempb",     "ai1a",
        "ai1b",      "ai2a",     "ai2b",   "blokujbin", "rygiel", "historia",  "grzanie"};
    return commands;
}

std::string smsCommandText(const std::string& accessCode, const std::string& command)
{
    return accessCode + " " + command + " ";
}

std::string smsWordText(const std::string& accessCode, const std::string& word)
{
    return accessCode + " " + word;
}

std::optional<std::string> smsPrepaidText(const std::string& accessCode, const std::string& word,
                                          const std::string& ussdCode)
{
    // Without this check the text would end as a bare command word.
    if (ussdCode.empty())
        return std::nullopt;
    return accessCode + " " + word + ussdCode;
}

} // namespace arvel
