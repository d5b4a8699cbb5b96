// The mobile application's pairing data: the five codes the object data screen
// shows, the QR payload built from them, its QR symbol and the symbol drawn as a
// grey-scale raster. Plain C++; the window and `arvelctl tvk qr` share it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace arvel {
class Configuration;
}

namespace arvel::screens {

constexpr size_t kPairingPayloadMax = 511;   // bytes of the ANSI code page

// The access data as entered (UTF-8).
struct PairingData {
    std::string userPassword;
    std::string tcpipPassword;
    std::string modemNumber;
    std::string moduleId;
    std::string telephone;
};

// The five texts the screen shows: "???" for an empty one, except the TCP/IP key.
struct PairingLabels {
    std::string userCode, tcpCode, telCode, modemTelCode, idLabel;
};
PairingLabels pairingLabels(const PairingData& d);

// "user;tcp;modem;id;telephone;" in Windows-1250, cut to 511 bytes. Every field goes in
// as entered except the telephone, which goes in as shown ("???" when empty).
std::string pairingPayload(const PairingData& d);
// Whether the payload holds every field whole (the cut would lose the telephone).
bool pairingPayloadFits(const PairingData& d);

// The access data a settings file holds: the module ID is not in the records, so the
// caller gives it (the identity text the file carries, or one of its own).
PairingData pairingDataOf(const Configuration& c, const std::string& moduleId);

// A QR symbol: size × size modules, row by row, true = dark.
struct QrSymbol {
    int size = 0;
    int version = 0;
    std::vector<bool> modules;
    bool dark(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < size && y < size && modules[static_cast<size_t>(y * size + x)];
    }
};

// Level M, the smallest version of 1–40 that holds the text, mask chosen by the
// library, error correction raised while it still fits; numeric, alphanumeric or
// byte mode for the whole text. Empty when the text does not fit any version.
std::optional<QrSymbol> encodeQr(const std::string& bytes);

// An 8-bit grey raster (0 black, 255 white), row by row.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The symbol drawn with `moduleSize`-pixel squares, a `margin`-module light border.
Raster rasterQr(const QrSymbol& qr, int moduleSize, int margin);

// The pairing screen's drawing on a canvas of width × height: white, squares of 5
// pixels from 10 pixels in, the symbol surrounded by light. A symbol too large for
// the canvas at 5 pixels gets the largest square that still fits whole, so that a
// long payload stays readable instead of being cut off.
Raster drawPairingCode(const QrSymbol& qr, int width, int height);

} // namespace arvel::screens
