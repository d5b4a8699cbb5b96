// arvelctl flsh: what a firmware file holds and what the flasher would verify.
#include "command.h"

#include "bootlink.h"
#include "flashfile.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>
#include <vector>

namespace arvelctl {
namespace {

QString flshHelp()
{
    // Both entries have an empty synopsis, so they print as plain paragraphs and the description
    // column does not matter.
    return helpText("arvelctl flsh info FILE [--json]", {{"", "cli.flsh.help.info"}, {"", "cli.flsh.help.exit"}});
}

// The flasher's limit for a firmware file.
constexpr size_t kMaxFlsh = 64u << 20;

// The width counts digits without the prefix, and 0 means no padding: 0x1a2b gives 0x00001A2B at
// width 8 and 0x1A2B at width 0. toUpper() also changes the prefix, so it is put back afterwards.
QString hex(quint32 v, int width)
{
    return QStringLiteral("0x%1").arg(v, width, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
}

// Why the file must not be programmed, said in the run's language (the flasher's own
// words are Polish); empty when it may be.
QString problemText(const arvel::flash::FlashFile& file)
{
    using P = arvel::flash::FlashFile::Problem;
    // Read before the switch for every kind, though only some of the messages use the line or the
    // address.
    const QString line = QString::number(file.problemLine());
    const QString address = hex(file.problemAddress(), 8);
    switch (file.problemKind()) {
    case P::None: return {};
    case P::LongLine: return txt("cli.flsh.problem.longline", {line});
    case P::DamagedRecord: return txt("cli.flsh.problem.damaged", {line});
    case P::OutsideImage: return txt("cli.flsh.problem.outside", {line, address});
    case P::WrittenTwice: return txt("cli.flsh.problem.twice", {line, address});
    case P::NoData: return txt("cli.flsh.problem.nodata");
    case P::NoCrcLine: return txt("cli.flsh.problem.nocrc");
    // For this kind problemAddress() is shown as a four-digit checksum next to the expected one,
    // not as an address.
    case P::CrcMismatch:
        return txt("cli.flsh.problem.crc", {hex(file.problemAddress(), 4), hex(file.expectedCrc(), 4)});
    }
    // Reached by a kind that has no case above; the flasher's own wording is then better than an
    // empty text, which would mean that there is no problem.
    return QString::fromStdString(file.problem());
}

const char* problemKind(arvel::flash::FlashFile::Problem p)
{
    using P = arvel::flash::FlashFile::Problem;
    switch (p) {
    case P::None: break;
    case P::LongLine: return "long-line";
    case P::DamagedRecord: return "damaged-record";
    case P::OutsideImage: return "outside-image";
    case P::WrittenTwice: return "written-twice";
    case P::NoData: return "no-data";
    case P::NoCrcLine: return "no-crc-line";
    case P::CrcMismatch: return "crc-mismatch";
    }
    return "other";
}

QString productText(int code)
{
    // Only the text output uses this wording for unknown codes; the JSON output takes
    // productName() as it is.
    return arvel::flash::knownProduct(code) ? QString::fromStdString(arvel::flash::productName(code))
                                            : txt("cli.flsh.unknownproduct");
}

Exit info(QStringList& args, Io& io)
{
    const bool json = takeFlag(args, QStringLiteral("--json"));
    if (args.size() != 1) {
        io.err << flshHelp();
        return Usage;
    }
    // Read as every input of the tool is, so the reason of a failure is in the run's language.
    const auto bytes = readInput(io, args.first(), kMaxFlsh);
    if (!bytes)
        return FileError;
    arvel::flash::FlashFile file;
    file.load(args.first().toStdString(), bytes->toStdString());
    const auto range = file.computeRange();
    const QString version = QString::fromUtf8(file.softwareVersion().c_str());
    const QString problem = problemText(file);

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
        // The reason for a person in the run's language, and for a program a word that
        // does not change with it.
        o.insert(QStringLiteral("problem"), problem.isEmpty() ? QJsonValue() : QJsonValue(problem));
        o.insert(QStringLiteral("problemKind"),
                 problem.isEmpty() ? QJsonValue() : QJsonValue(QString::fromLatin1(problemKind(file.problemKind()))));
        io.out << jsonText(QJsonDocument(o));
    } else {
        // The version is the file's own text: no control character reaches the terminal.
        const QString none = txt("cli.flsh.none");
        std::vector<std::pair<QString, QString>> rows = {
            {txt("cli.flsh.file"), printable(args.first())},
            {txt("cli.flsh.version"), file.hasSoftwareVersion() ? printable(version) : none},
            {txt("cli.flsh.product"), QString::number(file.productCode()) + " (" + productText(file.productCode()) + ")"},
            {txt("cli.flsh.expectedcrc"), file.hasExpectedCrc() ? hex(file.expectedCrc(), 4) : none},
            {txt("cli.flsh.lines"), QString::number(file.lineCount())},
            {txt("cli.flsh.records"), QString::number(file.recordCount())},
        };
        if (range.valid) {
            rows.emplace_back(txt("cli.flsh.start"), hex(range.start, 8));
            rows.emplace_back(txt("cli.flsh.length"),
                              QString::number(range.length) + " (" + hex(range.length, 0) + ")");
            rows.emplace_back(txt("cli.flsh.imagecrc"), hex(range.crc, 4));
        } else {
            rows.emplace_back(txt("cli.flsh.range"), none);
        }
        if (!problem.isEmpty())
            rows.emplace_back(txt("cli.flsh.refused"), printable(problem));
        printCaptioned(io, rows);
    }
    const bool programmable = problem.isEmpty() && file.hasSoftwareVersion();
    return programmable ? Ok : Failed;
}

Exit flsh(const QStringList& argsIn, Io& io)
{
    QStringList args = argsIn;
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        (args.isEmpty() ? io.err : io.out) << flshHelp();
        return args.isEmpty() ? Usage : Ok;
    }
    const QString sub = args.takeFirst();
    if (sub == QLatin1String("info"))
        return info(args, io);
    io.err << "arvelctl flsh: " << txt("cli.flsh.unknown", {printable(sub)}) << "\n" << flshHelp();
    return Usage;
}

// Must follow the definition of flsh, whose address it passes on during static initialization.
static Registrar r("flsh", "cli.summary.flsh", flsh);

} // namespace
} // namespace arvelctl
