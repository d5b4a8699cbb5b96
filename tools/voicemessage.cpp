/*
 * Decides by name and by a few bytes how a voice file is handled, and words the converter's
 * command line; nothing here opens a file or starts a process.
 */
#include "voicemessage.h"

#include <cctype>

namespace arvel {

std::string voiceSlotFileName(int slot)
{
    return std::to_string(slot) + ".amr";
}

bool isWavPath(std::string_view path)
{
    if (path.size() < 4)
        return false;
    const std::string_view ext = path.substr(path.size() - 4);
    static constexpr char wav[] = ".wav";
    // The cast matters: tolower on a negative char is undefined, and UTF-8 paths can hold such
    // bytes.
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(ext[i])) != wav[i])
            return false;
    return true;
}

VoiceCheck checkVoiceData(const uint8_t* data, size_t size)
{
    if (size > kVoiceFileMaxBytes)
        return VoiceCheck::TooLarge;
    // The length test comes first, so bytes 0 and 5 are read only when they exist.
    if (size < 6 || data[0] != '#' || data[5] != 0x0A)
        return VoiceCheck::NotAmr;
    // The header alone holds no speech: the modem would play nothing.
    if (size == 6)
        return VoiceCheck::NoSpeech;
    return VoiceCheck::Ok;
}

std::vector<std::string> converterArguments(const std::string& wavPath, const std::string& amrPath)
{
    // -y is needed because loadVoiceFile has already created the output file.
    return {"-hide_banner", "-nostdin", "-loglevel", "error", "-y",
            "-i", "file:" + wavPath,
            "-ar", "8000", "-af", "pan=mono|c0=c0",
            "-c:a", "libopencore_amrnb", "-f", "amr",
            "file:" + amrPath};
}

bool converterLacksAmrEncoder(std::string_view errorOutput)
{
    return errorOutput.find("libopencore_amrnb") != std::string_view::npos ||
           errorOutput.find("Unknown encoder") != std::string_view::npos;
}

} // namespace arvel
