// arvelctl flsh: what a firmware file holds and what the flasher would verify.
#include "command.h"

#include "bootlink.h"
#include "fileio.h"
#include "flashfile.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace arvelctl {
namespace {

const char* kFlshHelp =
    "usage:\n"
    "  arvelctl flsh info FILE [--json]   software version, product code, expected CRC, line and\n"
    "                                     record counts, the verification range and the image CRC\n"
    "exit status: 0 for a file the flasher would program, 1 when it cannot be read or would be\n"
    "refused (the reason is shown), 2 for a usage error.\n";

QString hex(quint32 v, int width)
{
    return QStringLiteral("0x%1").arg(v, width, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
}

int info(QStringList& args, Io& io)
{
    const bool json = takeFlag(args, QStringLiteral("--json"));
    if (args.size() != 1) {
        io.err << kFlshHelp;
        return 2;
    }
    std::string why;
    auto bytes = arvel::flash::readWholeFile(args.first().toStdString(), 64u << 20, &why);
    if (!bytes) {
        io.err << "arvelctl flsh: cannot read " << args.first() << ": " << QString::fromStdString(why) << "\n";
        return 1;
    }
    arvel::flash::FlashFile file;
    file.load(args.first().toStdString(), std::move(*bytes));
    const auto range = file.computeRange();
    const QString version = QString::fromUtf8(file.softwareVersion().c_str());
    const QString problem = QString::fromStdString(file.problem());

    if (json) {
        QJsonObject o;
        o.insert(QStringLiteral("file"), args.first());
        o.insert(QStringLiteral("softwareVersion"), file.hasSoftwareVersion() ? QJsonValue(version) : QJsonValue());
        o.insert(QStringLiteral("productCode"), file.productCode());
        o.insert(QStringLiteral("productName"), QString::fromStdString(arvel::flash::productName(file.productCode())));
        o.insert(QStringLiteral("expectedCrc"),
                 file.hasExpectedCrc() ? QJsonValue(hex(file.expectedCrc(), 4)) : QJsonValue());
        o.insert(QStringLiteral("lineCount"), file.lineCount());
        o.insert(QStringLiteral("recordCount"), file.recordCount());
        if (range.valid) {
            QJsonObject r;
            r.insert(QStringLiteral("start"), hex(range.start, 8));
            r.insert(QStringLiteral("length"), static_cast<qint64>(range.length));
            r.insert(QStringLiteral("imageCrc"), hex(range.crc, 4));
            o.insert(QStringLiteral("range"), r);
        } else {
            o.insert(QStringLiteral("range"), QJsonValue());
        }
        o.insert(QStringLiteral("problem"), problem.isEmpty() ? QJsonValue() : QJsonValue(problem));
        io.out << QJsonDocument(o).toJson(QJsonDocument::Indented);
    } else {
        // The version is the file's own text: no control character reaches the terminal.
        io.out << "file:             " << printable(args.first()) << "\n"
               << "software version: " << (file.hasSoftwareVersion() ? printable(version) : QStringLiteral("(none)"))
               << "\n"
               << "product code:     " << file.productCode() << " ("
               << QString::fromStdString(arvel::flash::productName(file.productCode())) << ")\n"
               << "expected CRC:     " << (file.hasExpectedCrc() ? hex(file.expectedCrc(), 4) : QStringLiteral("(none)"))
               << "\n"
               << "lines:            " << file.lineCount() << "\n"
               << "records:          " << file.recordCount() << "\n";
        if (range.valid)
            io.out << "range start:      " << hex(range.start, 8) << "\n"
                   << "range length:     " << range.length << " (" << hex(range.length, 0) << ")\n"
                   << "image CRC:        " << hex(range.crc, 4) << "\n";
        else
            io.out << "range:            (none)\n";
        if (!problem.isEmpty())
            io.out << "refused:          " << problem << "\n";
    }
    const bool programmable = problem.isEmpty() && file.hasSoftwareVersion();
    return programmable ? 0 : 1;
}

int flsh(const QStringList& argsIn, Io& io)
{
    QStringList args = argsIn;
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        io.out << kFlshHelp;
        return args.isEmpty() ? 2 : 0;
    }
    const QString sub = args.takeFirst();
    if (sub == QLatin1String("info"))
        return info(args, io);
    io.err << "arvelctl flsh: unknown subcommand '" << sub << "'\n" << kFlshHelp;
    return 2;
}

static Registrar r("flsh", "cli.summary.flsh", flsh);

} // namespace
} // namespace arvelctl
