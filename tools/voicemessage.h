// Voice messages for the module's modem: slot file names, the AMR check with
// the size limit of the upload buffer, and the converter's argument list for a
// WAV file. Plain functions; tools/voiceload.h runs the converter and reads files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace arvel {

constexpr int kVoiceSlots = 8;
constexpr size_t kVoiceFileMaxBytes = 65534;   // the module's upload buffer

// "1.amr" … "8.amr".
std::string voiceSlotFileName(int slot);

// A WAV file is recognised by its extension, in any letter case.
bool isWavPath(std::string_view path);

enum class VoiceCheck {
    Ok,
    TooLarge,   // 65,535 bytes or more: not sent
    NotAmr,     // does not start like an AMR file ('#' at byte 0, line feed at byte 5)
    NoSpeech,   // the AMR header and nothing after it
};

// Checks a whole file as it would go into the upload buffer.
VoiceCheck checkVoiceData(const uint8_t* data, size_t size);

// The converter program (ffmpeg) and the arguments that turn `wavPath` into
// AMR-NB at 8000 Hz from channel 0 of the first audio stream, written to
// `amrPath` (overwritten). Both paths should be absolute; the file protocol is
// named explicitly so that no path is taken for another protocol or an option.
std::vector<std::string> converterArguments(const std::string& wavPath, const std::string& amrPath);

// The Debian packages that bring the converter and its AMR-NB encoder.
constexpr const char* kConverterPackages = "ffmpeg libavcodec-extra";

// True when the converter's error output says the AMR-NB encoder is missing.
bool converterLacksAmrEncoder(std::string_view errorOutput);

} // namespace arvel
