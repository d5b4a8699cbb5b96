// arvelctl tvk qr: the mobile application's pairing QR code of a settings file, as the
// object data screen of the manager shows it, written as a PNG and/or printed.
#include "command.h"

#include "config/settingsfile_io.h"
#include "config/texts.h"
#include "config/translations.h"
#include "screens/pairing.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <memory>

using namespace arvel;

namespace arvelctl {

namespace {
const char* const kQrUsage =
    "usage: arvelctl tvk qr FILE [--id MODULE_ID] [-o QR.png] [--scale N] [--print]\n"
    "  --id MODULE_ID   the module ID in the code (default: the identity text the file carries):\n"
    "                   1 to 16 printable ASCII characters, without ';'\n"
    "  -o QR.png        writes the code as a PNG\n"
    "  --scale N        pixels per module, 1-64 (default 8)\n"
    "  --print          prints the payload text\n"
    "A payload longer than 511 bytes (the code's limit) is refused, not cut.\n";

// The module ID as the module and the bridge carry it: at most 16 characters of plain
// ASCII. A ';' would add fields to the payload, a control character would reach the app.
bool validModuleId(const std::string& id)
{
    if (id.empty() || id.size() > 16)
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E && c != ';'; });
}
} // namespace

int runTvkQr(QStringList& args, const ScrambleKey& key, Io& io)
{
    bool hasId = false, hasScale = false;
    const QString id = takeOption(args, "--id", &hasId);
    const QString out = takeOption(args, "-o");
    const QString scaleText = takeOption(args, "--scale", &hasScale);
    const bool print = takeFlag(args, "--print");
    bool scaleOk = true;
    const int scale = hasScale ? scaleText.toInt(&scaleOk) : 8;
    if (args.size() != 1 || (out.isEmpty() && !print) || !scaleOk || scale < 1 || scale > 64) {
        io.err << kQrUsage;
        return 2;
    }
    if (hasId && !validModuleId(id.toStdString())) {
        io.err << "arvelctl: --id takes the module ID: 1 to 16 printable ASCII characters, without ';'\n";
        return 2;
    }
    auto c = std::make_unique<Configuration>();
    const auto r = loadSettingsFile(*c, args.first().toStdString(), std::nullopt, key);
    if (!r.ok) {
        io.err << "arvelctl: " << args.first() << ": " << QString::fromStdString(tr(r.messageId)) << " ("
               << QString::fromStdString(r.detail) << ")\n";
        return 1;
    }
    // The module ID is not among the records: the identity text the file carries, unless given.
    const std::string moduleId = hasId ? id.toStdString() : c->identityText();
    if (!hasId && !moduleId.empty() && !validModuleId(moduleId)) {
        io.err << "arvelctl: the file's identity text \"" << printable(moduleId)
               << "\" is no module ID (1 to 16 printable ASCII characters, without ';'); give one with --id\n";
        return 1;
    }
    const screens::PairingData data = screens::pairingDataOf(*c, moduleId);
    if (!screens::pairingPayloadFits(data)) {
        io.err << "arvelctl: the pairing data are longer than the " << screens::kPairingPayloadMax
               << " bytes the code holds; nothing written\n";
        return 1;
    }
    const std::string payload = screens::pairingPayload(data);
    if (print)
        io.out << printable(ansiToUtf8(payload)) << "\n";
    if (out.isEmpty())
        return 0;
    const auto qr = screens::encodeQr(payload);
    if (!qr) {
        io.err << "arvelctl: the pairing data do not fit a QR code\n";
        return 1;
    }
    const screens::Raster raster = screens::rasterQr(*qr, scale, 4);
    QImage image(raster.width, raster.height, QImage::Format_Grayscale8);
    for (int y = 0; y < raster.height; ++y)
        std::copy_n(raster.pixels.data() + static_cast<size_t>(y) * raster.width, raster.width, image.scanLine(y));
    // The code holds the module's passwords: a new file is the owner's alone.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        io.err << "arvelctl: cannot encode the PNG\n";
        return 1;
    }
    if (!writeOutput(io, out, std::string_view(png.constData(), static_cast<size_t>(png.size())),
                     NewFileAccess::Private))
        return 1;
    if (!print)
        io.out << "written " << out << " (QR version " << qr->version << ", " << raster.width << " x " << raster.height
               << " pixels)\n";
    return 0;
}

} // namespace arvelctl
