// Prepares a voice message for the module: a WAV file is converted to AMR by
// the outside converter (ffmpeg, started with an argument list and waited for
// on the process itself), the file is read and checked. The manager's voice
// buttons and `arvelctl module voice` share this, so both give the same messages.
#pragma once

#include <QByteArray>
#include <QString>

namespace arvel {

struct VoiceConverter {
    QString program = "ffmpeg";   // looked up in PATH unless a path is given
    int timeoutMs = 60000;        // for starting and for the whole conversion
};

struct VoiceLoad {
    QByteArray data;         // the file for the upload buffer; empty when nothing is to be sent
    qint64 length = 0;       // bytes loaded, the size of a file too large to send, or 0
    bool converted = false;  // a WAV file went through the converter
    QString messageId;       // IDS_235 (conversion), IDS_141 (unreadable / not AMR), IDS_141a (too large)
    QString detail;          // the path and the reason, in the active language
    bool ok() const { return messageId.isEmpty() && !data.isEmpty(); }
};

// Where converted files are made: "ArvelLTEManager" in the user's data directory
// ($XDG_DATA_HOME, normally ~/.local/share).
QString voiceDataDirectory();

// Loads `path` (an AMR file, or a WAV file converted first into a temporary
// file in `dataDir`, removed afterwards).
VoiceLoad loadVoiceFile(const QString& path, const QString& dataDir, const VoiceConverter& converter = {});

} // namespace arvel
