// arvelctl tvk qr: the mobile application's pairing QR code of a settings file, as the
// object data screen of the manager shows it, written as a PNG and/or printed.
#include "command.h"

#include "rules/moduleid.h"
#include "storage/fileio.h"
#include "model/recordtext.h"
#include "translation/translations.h"
#include "screens/pairing.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <memory>

using namespace arvel;

namespace arvelctl {

namespace {
// A module ID by the one rule, and no ';', which would add fields to the payload.
bool pairableModuleId(const std::string& id)
{
    return validModuleId(id) && id.find(';') == std::string::npos;
}
} // namespace

QString tvkQrHelp()
{
    return helpText("arvelctl tvk qr FILE [--id MODULE_ID] [-o QR.png] [--scale N] [--print]",
                    {{"--id MODULE_ID", "cli.tvk.qr.help.id"},
                     {"-o QR.png", "cli.tvk.qr.help.output"},
                     {"--scale N", "cli.tvk.qr.help.scale"},
                     {"--print", "cli.tvk.qr.help.print"},
                     {"", "cli.tvk.qr.help.limit"}},
                    19);
}

Exit runTvkQr(QStringList& args, const ScrambleKey& key, Io& io)
{
    bool hasId = false, hasScale = false;
    const QString id = takeOption(args, "--id", &hasId);
    const QString out = takeOption(args, "-o");
    const QString scaleText = takeOption(args, "--scale", &hasScale);
    const bool print = takeFlag(args, "--print");
    bool scaleOk = true;
    const int scale = hasScale ? scaleText.toInt(&scaleOk) : 8;
    if (args.size() != 1 || (out.isEmpty() && !print) || !scaleOk || scale < 1 || scale > 64) {
        io.err << tvkQrHelp();
        return Usage;
    }
    if (hasId && !pairableModuleId(id.toStdString())) {
        io.err << "arvelctl: " << txt("cli.tvk.qr.badid") << "\n";
        return Usage;
    }
    auto c = std::make_unique<Configuration>();
    if (!loadSettings(io, args.first(), *c, key).ok)
        return FileError;
    // The module ID is not among the records: the identity text the file carries, unless given.
    const std::string moduleId = hasId ? id.toStdString() : c->identityText();
    if (!hasId && !moduleId.empty() && !pairableModuleId(moduleId)) {
        io.err << "arvelctl: " << txt("cli.tvk.qr.badidentity", {printable(moduleId)}) << "\n";
        return Failed;
    }
    const screens::PairingData data = screens::pairingDataOf(*c, moduleId);
    if (!screens::pairingPayloadFits(data)) {
        io.err << "arvelctl: " << txt("cli.tvk.qr.toolong", {QString::number(screens::kPairingPayloadMax)}) << "\n";
        return Failed;
    }
    const std::string payload = screens::pairingPayload(data);
    if (print)
        io.out << printable(ansiToUtf8(payload)) << "\n";
    if (out.isEmpty())
        return Ok;
    const auto qr = screens::encodeQr(payload);
    if (!qr) {
        io.err << "arvelctl: " << txt("cli.tvk.qr.nofit") << "\n";
        return Failed;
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
        io.err << "arvelctl: " << txt("cli.tvk.qr.png") << "\n";
        return Failed;
    }
    if (!writeOutput(io, out, std::string_view(png.constData(), static_cast<size_t>(png.size())),
                     NewFileAccess::Private))
        return FileError;
    if (!print)
        io.out << txt("cli.tvk.qr.written", {printable(out), QString::number(qr->version),
                                             QString::number(raster.width), QString::number(raster.height)})
               << "\n";
    return Ok;
}

} // namespace arvelctl
