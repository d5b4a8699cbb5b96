#include "pairing.h"

#include "model/configuration.h"
#include "model/recordtext.h"

#include <qrcodegen.hpp>

#include <algorithm>
#include <exception>

namespace arvel::screens {

namespace {

std::string orUnknown(const std::string& s)
{
    return s.empty() ? "???" : s;
}

} // namespace

PairingLabels pairingLabels(const PairingData& d)
{
    return {orUnknown(d.userPassword), d.tcpipPassword, orUnknown(d.telephone), orUnknown(d.modemNumber),
            orUnknown(d.moduleId)};
}

namespace {
std::string wholePayload(const PairingData& d)
{
    return utf8ToAnsi(d.userPassword + ";" + d.tcpipPassword + ";" + d.modemNumber + ";" + d.moduleId + ";" +
                      orUnknown(d.telephone) + ";");
}
} // namespace

bool pairingPayloadFits(const PairingData& d)
{
    return wholePayload(d).size() <= kPairingPayloadMax;
}

std::string pairingPayload(const PairingData& d)
{
    std::string ansi = wholePayload(d);
    if (ansi.size() > kPairingPayloadMax)
        ansi.resize(kPairingPayloadMax);
    return ansi;
}

PairingData pairingDataOf(const Configuration& c, const std::string& moduleId)
{
    PairingData d;
    d.userPassword = fieldAnsi(c.comm.userPassword);
    d.tcpipPassword = fieldAnsi(c.comm.tcpipPassword);
    d.modemNumber = fieldAnsi(c.opt.modemNumber);
    d.moduleId = moduleId;
    // Arvel: the first row of the telephone list; Plexa: service number 1. Both are the
    // telephone of the first user entry.
    const UserEntry& first = c.boardType == BoardPlexa ? c.users.plexa.entries[0] : c.users.entries[0];
    d.telephone = fieldAnsi(first.phone);
    return d;
}

std::optional<QrSymbol> encodeQr(const std::string& bytes)
{
    using qrcodegen::QrCode;
    using qrcodegen::QrSegment;
    try {
        // As text: the library chooses the mode. A NUL cannot be in the payload.
        const std::string text(bytes.c_str());
        const auto segs = QrSegment::makeSegments(text.c_str());
        const QrCode qr = QrCode::encodeSegments(segs, QrCode::Ecc::MEDIUM, QrCode::MIN_VERSION, QrCode::MAX_VERSION,
                                                 -1, true);
        QrSymbol s;
        s.size = qr.getSize();
        s.version = qr.getVersion();
        s.modules.resize(static_cast<size_t>(s.size) * static_cast<size_t>(s.size));
        for (int y = 0; y < s.size; ++y)
            for (int x = 0; x < s.size; ++x)
                s.modules[static_cast<size_t>(y * s.size + x)] = qr.getModule(x, y);
        return s;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// Paints the module positions −margin … size + margin − 1 as squares of `px` pixels,
// position −margin at (left, top); whatever falls outside the canvas is left out.
void paint(Raster& r, const QrSymbol& qr, int px, int margin, int left, int top)
{
    for (int y = -margin; y < qr.size + margin; ++y)
        for (int x = -margin; x < qr.size + margin; ++x) {
            const uint8_t v = qr.dark(x, y) ? 0 : 255;
            const int x0 = left + (x + margin) * px, y0 = top + (y + margin) * px;
            for (int py = std::max(y0, 0); py < std::min(y0 + px, r.height); ++py)
                for (int pxl = std::max(x0, 0); pxl < std::min(x0 + px, r.width); ++pxl)
                    r.pixels[static_cast<size_t>(py * r.width + pxl)] = v;
        }
}

} // namespace

Raster rasterQr(const QrSymbol& qr, int moduleSize, int margin)
{
    moduleSize = std::max(moduleSize, 1);
    margin = std::max(margin, 0);
    Raster r;
    r.width = r.height = (qr.size + 2 * margin) * moduleSize;
    r.pixels.assign(static_cast<size_t>(r.width) * static_cast<size_t>(r.height), 255);
    paint(r, qr, moduleSize, margin, 0, 0);
    return r;
}

Raster drawPairingCode(const QrSymbol& qr, int width, int height)
{
    constexpr int kInset = 10, kModule = 5, kMargin = 10;
    Raster r;
    r.width = std::max(width, 0);
    r.height = std::max(height, 0);
    r.pixels.assign(static_cast<size_t>(r.width) * static_cast<size_t>(r.height), 255);
    if (qr.size <= 0)
        return r;
    // The symbol starts kInset pixels in; light stays around it on every side.
    const int room = std::min(r.width, r.height) - 2 * kInset;
    const int px = std::clamp(room / qr.size, 1, kModule);
    paint(r, qr, px, kMargin, kInset - kMargin * px, kInset - kMargin * px);
    return r;
}

} // namespace arvel::screens
