// arvelctl tvk: settings files from the command line (create, inspect, check, unpack, pack).
#include "command.h"
#include "diffprint.h"
#include "sitesrecord.h"

#include "model/board.h"
#include "model/schema.h"
#include "storage/settingsfile_io.h"
#include "storage/fileio.h"
#include "translation/translations.h"
#include "fleet/changeset.h"
#include "sites/registry.h"

#include <QDate>
#include <QFileInfo>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <memory>

using namespace arvel;

namespace arvelctl {

// The pairing QR code (cmd_tvk_qr.cpp).
Exit runTvkQr(QStringList& args, const ScrambleKey& key, Io& io);
// The configuration report (cmd_tvk_report.cpp).
Exit runTvkReport(QStringList& args, const ScrambleKey& key, Io& io);
// The values a save would ask about (cmd_tvk_check.cpp).
Exit runTvkCheck(QStringList& args, const ScrambleKey& key, Io& io);
// Declared here so that runTvk can print a subcommand's own help when --help or -h follows its
// name.
QString tvkQrHelp();
QString tvkReportHelp();
QString tvkCheckHelp();

namespace {

// Builds the help from two tables with different column widths, 53 for the command synopses and 20
// for the shared options, and joins them into one text.
QString tvkHelp()
{
    const QString commands =
        helpText("arvelctl tvk new|dump|diff|apply|check|image|pack|qr|report ... [--key-text TEXT] [--iv HEX]",
                 {{"arvelctl tvk new --board arvel|plexa -o FILE", "cli.tvk.help.new"},
                  {"arvelctl tvk dump FILE [--json] [--show-secrets]", "cli.tvk.help.dump"},
                  {"arvelctl tvk diff A B [--json] [--show-secrets]", "cli.tvk.help.diff"},
                  {"arvelctl tvk diff A B --save-change CHANGE", "cli.tvk.help.savechange"},
                  {"arvelctl tvk apply FILE --change CHANGE [--site ID] [--db URL] -o OUT", "cli.tvk.help.apply"},
                  {"arvelctl tvk check FILE [--json]", "cli.tvk.help.check"},
                  {"arvelctl tvk image FILE -o IMAGE.bin", "cli.tvk.help.image"},
                  {"arvelctl tvk pack IMAGE.bin -o FILE [--board arvel|plexa] [--identity TEXT] [--force]",
                   "cli.tvk.help.pack"},
                  {"arvelctl tvk qr FILE [--id MODULE_ID] [-o QR.png] [--scale N] [--print]", "cli.tvk.help.qr"},
                  {"arvelctl tvk report FILE -o REPORT.pdf [--lang CODE] [--html] [--show-secrets] [--company NAME] [--db URL]",
                   "cli.tvk.help.report"},
                  {"", "cli.tvk.help.options"}},
                 53);
    // The options have short synopses: a narrower column of their own, without a second "usage:" line.
    const QString options = helpText(
        "", {{"--key-text TEXT", "cli.tvk.help.keytext"}, {"--iv HEX", "cli.tvk.help.iv"}, {"", "cli.tvk.help.exit"}},
        20);
    // The second table's first line is its usage line, so everything up to and including the first
    // line break is cut off. Without a line break indexOf gives -1, mid(0) keeps the whole text
    // and nothing is lost.
    return commands + options.mid(options.indexOf('\n') + 1);
}

// Converts the dump tree recursively, one JSON value per node. QJsonObject keeps its keys sorted,
// so the member order of the tree survives only in the flat listing of printFlat.
QJsonValue toJson(const DumpValue& v)
{
    switch (v.kind) {
    // The cast picks the qint64 constructor of QJsonValue, so the number does not go through
    // double on the way in.
    case DumpValue::Integer: return QJsonValue(static_cast<qint64>(v.integer));
    case DumpValue::Real: return QJsonValue(v.real);
    case DumpValue::Text: return QJsonValue(QString::fromUtf8(v.text.data(), static_cast<qsizetype>(v.text.size())));
    case DumpValue::Object: {
        QJsonObject o;
        for (const auto& [name, member] : v.members)
            o.insert(QString::fromStdString(name), toJson(member));
        return o;
    }
    case DumpValue::Array: {
        QJsonArray a;
        for (const auto& item : v.items)
            a.append(toJson(item));
        return a;
    }
    }
    // Reached only by a kind outside the cases above, which becomes JSON null.
    return {};
}

// "InputStruct.inputs[0].name = Wejście 1" lines.
void printFlat(const DumpValue& v, const QString& path, QTextStream& out)
{
    switch (v.kind) {
    case DumpValue::Integer: out << path << " = " << v.integer << "\n"; break;
    case DumpValue::Real: out << path << " = " << v.real << "\n"; break;
    case DumpValue::Text: {
        QString t = QString::fromUtf8(v.text.data(), static_cast<qsizetype>(v.text.size()));
        // Backslashes must be doubled first. A line break then becomes the two characters \n,
        // while a backslash already in the text followed by n becomes \\n, so the two stay
        // distinguishable. In the other order the backslashes just inserted would be doubled too.
        t.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n");
        out << path << " = \"" << printable(t) << "\"\n";
        break;
    }
    case DumpValue::Object:
        // The root is called with an empty path, so its members get no leading dot. Further down
        // the path grows as InputStruct, then InputStruct.inputs, InputStruct.inputs[0] and
        // InputStruct.inputs[0].name. An object without members prints nothing.
        for (const auto& [name, member] : v.members)
            printFlat(member, path.isEmpty() ? QString::fromStdString(name) : path + "." + QString::fromStdString(name), out);
        break;
    case DumpValue::Array:
        for (size_t i = 0; i < v.items.size(); ++i)
            printFlat(v.items[i], path + "[" + QString::number(i) + "]", out);
        break;
    }
}

// A board by its word or its type's digit.
bool parseBoard(const QString& s, uint8_t& board)
{
    // The word is tried first and the digit only if no board has that name. Comparing with "0" and
    // "1" before toInt matters because toInt gives 0 for text that is no number, which would
    // otherwise pass as type 0.
    const Board* b = boardNamed(s.toStdString());
    if (!b && (s == "0" || s == "1"))
        b = knownBoard(s.toInt());
    // On failure the caller's board stays as it was, so a default set before the call survives.
    if (b)
        board = b->type;
    return b != nullptr;
}

// Takes the two key options out of the arguments before a subcommand sees them, so each handler
// can count what is left as file names. Returns false, with the message already printed, only when
// --iv is given and does not parse.
bool takeKey(QStringList& args, ScrambleKey& key, Io& io)
{
    bool hasText = false, hasIv = false;
    const QString text = takeOption(args, "--key-text", &hasText);
    const QString ivHex = takeOption(args, "--iv", &hasIv);
    std::array<uint8_t, 8> iv = kDefaultScrambleIv;
    if (hasIv && !parseScrambleIv(ivHex.toStdString(), iv)) {
        io.err << "arvelctl: " << txt("cli.tvk.iv") << "\n";
        return false;
    }
    // Whether --key-text was given decides here, not what its text is; the default key text is
    // used only when the option is absent.
    key = ScrambleKey::fromText(hasText ? text.toStdString() : std::string(kDefaultSettingsKeyText), iv);
    return true;
}

// Loads the one settings file named in `args`; prints usage or the failure and returns false.
bool loadNamedFile(const QStringList& args, const ScrambleKey& key, Configuration& c, SettingsFileLoad& r, Io& io)
{
    // A false result has two causes, a wrong number of names or a failed load. Callers that did
    // not check the count themselves look at args.size() again to choose between Usage and
    // FileError.
    if (args.size() != 1) {
        io.err << tvkHelp();
        return false;
    }
    r = loadSettings(io, args.first(), c, key);
    return r.ok;
}

// Images and settings files hold the module's passwords: new ones are the owner's alone.
bool writeBytes(const QString& path, const std::vector<uint8_t>& bytes, Io& io)
{
    // The view carries an explicit length, so zero bytes inside the image do not end the output
    // early.
    return writeOutput(io, path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       NewFileAccess::Private);
}

Exit cmdNew(QStringList& args, const ScrambleKey& key, Io& io)
{
    bool hasBoard = false;
    const QString boardText = takeOption(args, "--board", &hasBoard);
    const QString out = takeOption(args, "-o");
    uint8_t board = BoardArvel;
    // Both --board and -o are required. The options have been taken out by now, so a leftover
    // argument is a stray name or a misspelt option and gives the usage text.
    if (!hasBoard || !parseBoard(boardText, board) || out.isEmpty() || !args.isEmpty()) {
        io.err << tvkHelp();
        return Usage;
    }
    auto c = std::make_unique<Configuration>();
    c->boardType = board;
    // The default names in a new configuration ("Wejście 1" …) are the manager's default
    // language's, whatever language the tool's messages are in.
    const int messages = language();
    // The language is a setting shared by the whole tool, so it is switched only around
    // NewConfiguration and put back before any message is printed; otherwise the lines below would
    // come out in Polish.
    setLanguage(LangPolish);
    c->NewConfiguration();
    setLanguage(messages);
    c->InitDatabaseHeader();
    const auto r = saveSettingsFile(*c, out.toStdString(), key);
    if (!r.ok) {
        io.err << "arvelctl: " << QString::fromStdString(tr(r.messageId)) << " (" << printable(r.detail) << ")\n";
        return FileError;
    }
    io.out << txt("cli.tvk.written.board", {printable(out), QString::number(r.bytesWritten),
                                            boardOf(board).name})
           << "\n";
    return Ok;
}

// Prints one file as JSON or as flat lines, both from the same DumpValue tree. The load fills the
// configuration and also hands back the image bytes as the file held them, and the dump needs
// both.
Exit cmdDump(QStringList& args, const ScrambleKey& key, Io& io)
{
    // Flags are taken before the names are counted, so a misspelt flag stays in the list: "FILE
    // --jsn" leaves two arguments and ends in Usage.
    const bool json = takeFlag(args, "--json");
    DumpOptions options;
    options.showSecrets = takeFlag(args, "--show-secrets");
    auto c = std::make_unique<Configuration>();
    SettingsFileLoad r;
    if (!loadNamedFile(args, key, *c, r, io))
        return args.size() != 1 ? Usage : FileError;
    // Show the header and directory the file carries, not the fresh ones of the load.
    std::memcpy(c->image.bytes(), r.fileImage.data(), DB_IMAGE_SIZE);
    const DumpValue d = dumpConfiguration(*c, options);
    if (json)
        io.out << jsonText(QJsonDocument(toJson(d).toObject()));
    else
        printFlat(d, QString(), io.out);
    return Ok;
}

// A change set's refusals, each with its line (none for the file as a whole) or its field.
void printChangeFaults(Io& io, const QString& file, const std::vector<fleet::ChangeFault>& faults)
{
    for (const fleet::ChangeFault& f : faults) {
        const QString why = printable(f.reason.text());
        io.err << "arvelctl: "
               << (f.line > 0 ? txt("cli.sites.csv.refused", {printable(file), QString::number(f.line), why})
                              : printable(file) + ": " + why)
               << "\n";
    }
}

// The change set of the difference, written beside the list of it.
Exit saveChange(Io& io, const QString& path, const Configuration& a, const Configuration& b, const QStringList& names)
{
    // Settings of different board types are refused before anything is written, with Failed rather
    // than FileError because both files were readable.
    if (a.boardType != b.boardType) {
        io.err << "arvelctl: " << txt("cli.fleet.boards") << "\n";
        return Failed;
    }
    // The change set is built from the two configurations themselves, not from the printed list,
    // so --show-secrets has no influence on what is saved.
    const fleet::ChangeSetDifference diff = fleet::changeSetFromDifference(a, b);
    // Differences the change set could not take in are named on the error output, but they do not
    // stop the save or change the exit code.
    if (!diff.leftOut.empty()) {
        QStringList left;
        for (const std::string& p : diff.leftOut)
            left << printable(p);
        io.err << "arvelctl: " << txt("cli.fleet.leftout", {left.join(", ")}) << "\n";
    }
    // Only the file names are recorded, without their directories. Indexing names[0] and names[1]
    // relies on cmdDiff having checked that there are exactly two.
    const fleet::ChangeSetOrigin origin{QDate::currentDate().toString(Qt::ISODate).toStdString(),
                                        QFileInfo(names[0]).fileName().toStdString(),
                                        QFileInfo(names[1]).fileName().toStdString()};
    // A change set may set passwords and keys: the user's alone, as every output of the tool.
    if (!writeOutput(io, path, fleet::writeChangeSet(diff.set, language(), origin), NewFileAccess::Private))
        return FileError;
    return Ok;
}

// Compares two files and, with --save-change, also writes the difference as a change set. Without
// that option the exit code carries the answer: Ok when nothing differs, Failed when something
// does, so a script needs no parsing.
Exit cmdDiff(QStringList& args, const ScrambleKey& key, Io& io)
{
    const bool json = takeFlag(args, "--json");
    bool saving = false;
    const QString change = takeOption(args, "--save-change", &saving);
    CompareOptions options;
    options.showSecrets = takeFlag(args, "--show-secrets");
    // An option given without a usable file name is told apart from an absent one through saving;
    // without that check the command would go on with nowhere to write.
    if (args.size() != 2 || (saving && change.isEmpty())) {
        io.err << tvkHelp();
        return Usage;
    }
    auto a = std::make_unique<Configuration>();
    auto b = std::make_unique<Configuration>();
    SettingsFileLoad r;
    // Each call gets a list of one name, so the count check in loadNamedFile always passes and a
    // false result can only mean a failed load. The second file is not read if the first one
    // fails.
    if (!loadNamedFile({args[0]}, key, *a, r, io) || !loadNamedFile({args[1]}, key, *b, r, io))
        return FileError;
    const auto diffs = compareConfigurations(*a, *b, options);
    if (saving) {
        // Saving comes before the listing, so a refused or failed save prints no differences on
        // standard output.
        const Exit rc = saveChange(io, change, *a, *b, args);
        if (rc != Ok)
            return rc;
    }
    printDifferences(diffs, json, a->boardType, io.out);
    // With --save-change the command is done once the file is written.
    return saving || diffs.empty() ? Ok : Failed;
}

// Applies a change set to a loaded configuration and writes the result to a new output. The
// arguments, the file, the change set, the site and the application itself are each checked in
// turn, and every refusal returns before the output is written.
Exit cmdApply(QStringList& args, const ScrambleKey& key, Io& io)
{
    const QString out = takeOption(args, "-o");
    const QString change = takeOption(args, "--change");
    bool hasSite = false;
    const QString siteId = takeOption(args, "--site", &hasSite);
    const QString db = takeOption(args, "--db");
    if (args.size() != 1 || out.isEmpty() || change.isEmpty() || (hasSite && siteId.isEmpty())) {
        io.err << tvkHelp();
        return Usage;
    }
    if (hasSite && !validModuleId(siteId.toStdString())) {
        io.err << "arvelctl: " << txt("cli.sites.badid", {printable(siteId)}) << "\n";
        return Usage;
    }
    if (!db.isEmpty() && !sitesOptionUsable(io, db))
        return Usage;
    auto c = std::make_unique<Configuration>();
    SettingsFileLoad r;
    if (!loadNamedFile(args, key, *c, r, io))
        return FileError;
    // The read is bounded by kMaxChangeSetBytes, so a wrong file named by mistake is not taken in
    // whole.
    const auto text = readInput(io, change, fleet::kMaxChangeSetBytes);
    if (!text)
        return FileError;
    const fleet::ChangeSetParse parsed =
        fleet::parseChangeSet(std::string_view(text->constData(), static_cast<size_t>(text->size())));
    if (!parsed.ok()) {
        printChangeFaults(io, change, parsed.faults);
        return Failed;
    }
    fleet::SiteValues values;
    // A change set may refer to fields of a site. If it uses any and no --site was given, the
    // command stops and lists the fields needed, instead of applying blanks. With none in use,
    // --site is optional.
    const auto needed = fleet::siteFieldsUsed(parsed.set);
    if (!needed.empty() && !hasSite) {
        QStringList words;
        for (fleet::SiteField f : needed)
            words << fleet::siteFieldWord(f);
        io.err << "arvelctl: " << txt("cli.fleet.needsite", {printable(change), words.join(", ")}) << "\n";
        return Failed;
    }
    // A site that is named is looked up even when the change set uses none of its fields, so an
    // unknown ID is refused in either case.
    if (hasSite) {
        auto registry = openSites(io, db);
        if (!registry)
            return Failed;
        const auto site = registry->site(siteId.toStdString());
        if (!site) {
            // No site can mean a registry that failed or an ID that is not there, and fault()
            // tells which one to report.
            if (registry->fault() != sites::Fault::None)
                reportRegistryFault(io, *registry);
            else
                io.err << "arvelctl: " << txt("cli.sites.nosite", {printable(siteId)}) << "\n";
            return Failed;
        }
        // The values are set by position, so this order must stay in step with the members of
        // fleet::SiteValues.
        values = {site->name, site->phone, site->customer, site->address, site->moduleId};
    }
    // applyChangeSet works on the configuration in place, so the copy has to be taken first or
    // there would be nothing to compare with.
    const auto before = std::make_unique<Configuration>(*c);
    const fleet::ApplyResult applied = fleet::applyChangeSet(*c, parsed.set, values);
    if (!applied.ok()) {
        printChangeFaults(io, change, applied.faults);
        return Failed;
    }
    CompareOptions shown;
    // The list and the count in the closing message come from the same comparison, so both leave
    // out what these two switches turn off.
    shown.notes = shown.users = false;
    const auto diffs = compareConfigurations(*before, *c, shown);
    printDifferences(diffs, false, c->boardType, io.out);
    // Has to run before encoding. encodeSettingsFile works from the image, as cmdPack shows by
    // filling nothing but the image, so changes still held only in the structs would be missing
    // from the output.
    c->StructsToDatabase();
    if (!writeBytes(out, encodeSettingsFile(*c, key), io))
        return FileError;
    io.out << txtn("cli.fleet.applied", static_cast<long long>(diffs.size()), {printable(out)}) << "\n";
    return Ok;
}

// Writes the image bytes kept by the load as they stood in the file, not the image of the loaded
// configuration, whose header and directory are fresh.
Exit cmdImage(QStringList& args, const ScrambleKey& key, Io& io)
{
    const QString out = takeOption(args, "-o");
    if (out.isEmpty()) {
        io.err << tvkHelp();
        return Usage;
    }
    auto c = std::make_unique<Configuration>();
    SettingsFileLoad r;
    if (!loadNamedFile(args, key, *c, r, io))
        return args.size() != 1 ? Usage : FileError;
    if (!writeBytes(out, r.fileImage, io))
        return FileError;
    io.out << txt("cli.tvk.written.bytes", {printable(out), QString::number(r.fileImage.size())}) << "\n";
    return Ok;
}

// The reverse of cmdImage: wraps a bare image in a settings file. The image goes in byte for byte
// and is never unpacked into the structs.
Exit cmdPack(QStringList& args, const ScrambleKey& key, Io& io)
{
    const QString out = takeOption(args, "-o");
    bool hasBoard = false;
    const QString boardText = takeOption(args, "--board", &hasBoard);
    const QString identity = takeOption(args, "--identity");
    const bool force = takeFlag(args, "--force");
    uint8_t board = BoardArvel;
    if (args.size() != 1 || out.isEmpty() || (hasBoard && !parseBoard(boardText, board))) {
        io.err << tvkHelp();
        return Usage;
    }
    size_t size = 0;
    std::string error;
    // Asks for one byte more than an image holds, so a file that is too long shows up in the size
    // check below without being read to its end.
    const auto bytes = readFilePrefix(args.first().toStdString(), DB_IMAGE_SIZE + 1, size, &error);
    if (!bytes) {
        io.err << "arvelctl: " << txt("cli.tvk.cannotread", {printable(args.first()), QString::fromStdString(error)})
               << "\n";
        return FileError;
    }
    // The exact size is a precondition of the memcpy below, which copies DB_IMAGE_SIZE bytes
    // without looking; --force does not lift it.
    if (size != DB_IMAGE_SIZE) {
        io.err << "arvelctl: " << printable(args.first()) << ": "
               << txt("cli.tvk.imagesize", {QString::number(DB_IMAGE_SIZE), QString::number(size)}) << "\n";
        return FileError;
    }
    auto c = std::make_unique<Configuration>();
    std::memcpy(c->image.bytes(), bytes->data(), DB_IMAGE_SIZE);
    // --force lifts only this checksum test.
    if (!ImageCrcValid(c->image) && !force) {
        io.err << "arvelctl: " << printable(args.first()) << ": " << txt("cli.tvk.imagecrc") << "\n";
        return FileError;
    }
    // The board type is kept outside the image, so it has to come from the command line; without
    // --board it is BoardArvel.
    c->boardType = board;
    c->setIdentityText(identity.toStdString());
    if (!writeBytes(out, encodeSettingsFile(*c, key), io))
        return FileError;
    io.out << txt("cli.tvk.written.bytes", {printable(out), QString::number(TVK_FILE_SIZE)}) << "\n";
    return Ok;
}

// Entry point of the command: handles help, then the key options, then passes the remaining
// arguments to the subcommand.
Exit runTvk(const QStringList& argsIn, Io& io)
{
    QStringList args = argsIn;
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") {
        (args.isEmpty() ? io.err : io.out) << tvkHelp();
        return args.isEmpty() ? Usage : Ok;
    }
    const QString sub = args.takeFirst();
    // "arvelctl tvk qr --help": the help of that subcommand, on standard output.
    if (args.contains("--help") || args.contains("-h")) {
        // Help is handled before the key options, so a bad --iv does not get in its way.
        // Subcommands without a text of their own, and unknown ones, get the general help.
        io.out << (sub == "qr"       ? tvkQrHelp()
                   : sub == "report" ? tvkReportHelp()
                   : sub == "check"  ? tvkCheckHelp()
                                     : tvkHelp());
        return Ok;
    }
    ScrambleKey key;
    if (!takeKey(args, key, io))
        return Usage;
    if (sub == "new") return cmdNew(args, key, io);
    if (sub == "dump") return cmdDump(args, key, io);
    if (sub == "diff") return cmdDiff(args, key, io);
    if (sub == "apply") return cmdApply(args, key, io);
    if (sub == "check") return runTvkCheck(args, key, io);
    if (sub == "image") return cmdImage(args, key, io);
    if (sub == "pack") return cmdPack(args, key, io);
    if (sub == "qr") return runTvkQr(args, key, io);
    if (sub == "report") return runTvkReport(args, key, io);
    io.err << "arvelctl tvk: " << txt("cli.tvk.unknown", {printable(sub)}) << "\n" << tvkHelp();
    return Usage;
}

// A static object, so its constructor runs during start-up, before main, and hands over the name,
// the summary's message key and the entry point.
Registrar reg("tvk", "cli.summary.tvk", runTvk);

} // namespace
} // namespace arvelctl
