// arvelctl events / arvelctl log: decode a raw event memory or measurement log
// file (records back to back, as "module events -o" and "module log -o" write
// them) into the manager's table, as text, CSV or (log) an Excel workbook.
#include "command.h"
#include "translation/translations.h"

#include "events/csv.h"
#include "events/xlsxexport.h"
#include "qt/qtstring.h"

#include <QStringList>

#include <optional>
#include <vector>

using namespace arvel;

namespace arvelctl {
namespace {

QString eventsHelp()
{
    // The longest synopsis, "--board arvel|plexa", ends at column 21, so 24 leaves three spaces
    // before its description.
    return helpText("arvelctl events show RAW [--csv FILE] [--lang CODE] [--board arvel|plexa]",
                    {{"", "cli.events.help.events"},
                     {"--csv FILE", "cli.events.help.csv"},
                     {"--lang CODE", "cli.events.help.lang"},
                     {"--board arvel|plexa", "cli.events.help.board"},
                     {"", "cli.events.help.eventsraw"},
                     {"", "cli.events.help.exit"}},
                    24);
}

QString logHelp()
{
    return helpText("arvelctl log show RAW [--csv FILE] [--xlsx FILE] [--lang CODE]",
                    {{"", "cli.events.help.log"},
                     {"--csv FILE", "cli.events.help.csv"},
                     {"--xlsx FILE", "cli.events.help.xlsx"},
                     {"--lang CODE", "cli.events.help.lang"},
                     {"", "cli.events.help.lograw"},
                     {"", "cli.events.help.exit"}},
                    24);
}

// Raw files hold at most sixteen of the module's memories: the event memory keeps
// 1200 records, the measurement log 16,990.
constexpr size_t kEventsFileLimit = 16 * 1200 * 64;
// Both limits are in bytes: 1,228,800 for events and 8,699,840 for the log. readInput gets them as
// the most it may read.
constexpr size_t kLogFileLimit = 16 * 16990 * 32;

bool readRecords(Io& io, const QString& path, size_t recordSize, size_t limit, std::vector<uint8_t>& out)
{
    const auto read = readInput(io, path, limit);
    if (!read)
        return false;
    const QByteArray& b = *read;
    if (b.size() % static_cast<qsizetype>(recordSize) != 0)
        io.err << "arvelctl: " << printable(path) << ": "
               << txtn("cli.events.partial", b.size() % static_cast<qsizetype>(recordSize)) << "\n";
    out.assign(b.begin(), b.begin() + (b.size() / static_cast<qsizetype>(recordSize)) * static_cast<qsizetype>(recordSize));
    return true;
}

// Leaves the access argument of writeOutput at its default, since these tables need no special
// file access.
bool writeOut(Io& io, const QString& path, const std::string& text)
{
    return writeOutput(io, path, text);
}

// Columns padded to their widest cell; the last column is not padded.
void printTable(Io& io, const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows)
{
    std::vector<qsizetype> width(header.size(), 0);
    auto measure = [&](const std::vector<std::string>& r) {
        for (size_t c = 0; c < r.size() && c < width.size(); ++c)
            width[c] = std::max(width[c], toQString(r[c]).size());
    };
    measure(header);
    for (const auto& r : rows)
        measure(r);
    auto print = [&](const std::vector<std::string>& r) {
        QString line;
        for (size_t c = 0; c < r.size(); ++c) {
            // Texts of the records may hold anything: nothing reaches the terminal raw.
            QString cell = printable(toQString(r[c]).replace('\n', ' ').replace('\r', ' '));
            line += c + 1 < r.size() ? cell.leftJustified(width[c]) + "  " : cell;
        }
        io.out << line.trimmed() << "\n";
    };
    print(header);
    for (const auto& r : rows)
        print(r);
}

// Filled by prepare() and then read by the command. An empty csv or xlsx means that this output
// was not asked for.
struct Common {
    QString raw, csv, xlsx;
    // Taken when the struct is built; prepare() leaves it alone.
    int lang = language();
    int board = 0;
    std::vector<uint8_t> records;
    int count = 0;
};

// Parses "show RAW [options]" and reads RAW's records; returns nothing to go on, else the
// exit status to stop with (a message given; Ok when the help was asked for).
std::optional<Exit> prepare(QStringList args, Io& io, const QString& help, bool withBoard, bool withXlsx,
                            size_t recordSize, size_t limit, Common& c)
{
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") {
        (args.isEmpty() ? io.err : io.out) << help;
        return args.isEmpty() ? Usage : Ok;
    }
    if (args.takeFirst() != "show") {
        io.err << help;
        return Usage;
    }
    bool boardGiven = false;
    c.csv = takeOption(args, "--csv");
    if (withXlsx)
        c.xlsx = takeOption(args, "--xlsx");
    const QString board = withBoard ? takeOption(args, "--board", &boardGiven) : QString();
    if (boardGiven) {
        if (board != "arvel" && board != "plexa") {
            io.err << "arvelctl: " << txt("cli.events.badboard") << "\n";
            return Usage;
        }
        c.board = board == "plexa" ? 1 : 0;
    }
    if (args.size() != 1 || args.first().startsWith("--")) {
        io.err << help;
        return Usage;
    }
    c.raw = args.first();
    if (!readRecords(io, c.raw, recordSize, limit, c.records))
        return FileError;
    c.count = static_cast<int>(c.records.size() / recordSize);
    return std::nullopt;
}

Exit eventsCommand(const QStringList& args, Io& io)
{
    Common c;
    if (const auto stop = prepare(args, io, eventsHelp(), true, false, sizeof(events::EventRecord), kEventsFileLimit, c))
        return *stop;
    const uint8_t* raw = c.records.data();
    const int n = c.count;
    const auto texts = events::tableTexts(c.lang);
    if (!c.csv.isEmpty())
        return writeOut(io, c.csv, events::eventTableCsv(raw, n, texts, c.board)) ? Ok : FileError;
    const events::EventDecoder d(texts, c.board);
    std::vector<std::vector<std::string>> rows;
    for (const auto& r : d.decodeAll(raw, n))
        rows.emplace_back(r.begin(), r.end());
    printTable(io, d.headers(), rows);
    return Ok;
}

Exit logCommand(const QStringList& args, Io& io)
{
    Common c;
    if (const auto stop = prepare(args, io, logHelp(), false, true, sizeof(events::LogRecord), kLogFileLimit, c))
        return *stop;
    const uint8_t* raw = c.records.data();
    const int n = c.count;
    const auto texts = events::tableTexts(c.lang);
    if (!c.csv.isEmpty() && !writeOut(io, c.csv, events::logTableCsv(raw, n, texts)))
        return FileError;
    std::string why;
    if (!c.xlsx.isEmpty() && !events::writeLogXlsx(c.xlsx.toStdString(), raw, n, texts, &why)) {
        io.err << "arvelctl: " << txt("cli.io.cannotwrite", {printable(c.xlsx), toQString(why)}) << "\n";
        return FileError;
    }
    if (!c.csv.isEmpty() || !c.xlsx.isEmpty())
        return Ok;
    const events::LogDecoder d(texts, events::NumberFormat{".", ""});
    std::vector<std::vector<std::string>> rows;
    rows.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto r = d.decode(events::logAt(raw, static_cast<size_t>(i)), i);
        rows.emplace_back(r.begin(), r.end());
    }
    printTable(io, d.headers(), rows);
    return Ok;
}

} // namespace

// Both commands share this file's helpers but are registered separately, each with its own summary
// key.
static Registrar eventsRegistrar("events", "cli.summary.events", eventsCommand);
static Registrar logRegistrar("log", "cli.summary.log", logCommand);

} // namespace arvelctl
