// arvelctl sites: the registry of the modules a technician looks after (list, show,
// edit, remove, CSV import and export, the event and log history of a module).
#include "command.h"
#include "translation/translations.h"
#include "sitesrecord.h"

#include "events/csv.h"
#include "events/eventdecoder.h"
#include "events/logdecoder.h"
#include "events/xlsxexport.h"
#include "sites/configdetails.h"
#include "sites/dburl.h"
#include "sites/registry.h"
#include "sites/search.h"
#include "sites/sitecsv.h"

#include "model/board.h"
#include "model/recordtext.h"
#include "formats/usercsv.h"
#include "rules/pagerules.h"
#include "ui/appsettings.h"
#include "qt/qtstring.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <ctime>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace arvel;
using namespace arvel::sites;

namespace arvelctl {
namespace {

QString sitesHelp()
{
    return helpText("arvelctl sites COMMAND [--db URL]",
                    {{"list [--search TEXT] [--group NAME] [--json]", "cli.sites.help.list"},
                     {"show ID [--json] [--show-secrets]", "cli.sites.help.show"},
                     {"set ID [--name T] [--customer T] [--address T] [--notes T] [--phone NUMBER] [--key-file F]",
                      "cli.sites.help.set"},
                     {"remove ID", "cli.sites.help.remove"},
                     {"import CSV", "cli.sites.help.import"},
                     {"export -o CSV [--with-keys]", "cli.sites.help.export"},
                     {"events ID [--since YYYY-MM-DD] [--csv F] [--lang CODE]", "cli.sites.help.events"},
                     {"log ID [--csv F] [--xlsx F] [--lang CODE]", "cli.sites.help.log"},
                     {"group add|remove NAME ID...", "cli.sites.help.group"},
                     {"group list [NAME] [--json]", "cli.sites.help.grouplist"},
                     {"", "cli.sites.help.db"},
                     {"", "cli.sites.help.exit"}});
}

// A link key file holds one line.
constexpr size_t kMaxKeyFile = 4096;


// The manager's settings, read where the manager reads them.
AppSettings managerSettings()
{
    // Loaded afresh on each call, so a caller that needs several settings should keep the returned
    // object.
    AppSettings s;
    s.load();
    return s;
}

// The sites window's words for the registry's refusals; one that names no fault is still a
// refusal of the database.
QString faultWords(Fault f)
{
    return txt(faultTextId(f == Fault::None ? Fault::Failed : f));
}

// Prints the message and gives Failed, not Usage: the ID was well formed but unknown. cmdGroup
// calls it once for each unknown ID and returns its own code.
Exit noSite(Io& io, const std::string& id)
{
    io.err << "arvelctl: " << txt("cli.sites.nosite", {printable(id)}) << "\n";
    return Failed;
}

Exit usageOf(Io& io, const QString& synopsis)
{
    io.err << "arvelctl: " << txt("cli.usage") << " arvelctl sites " << synopsis << "\n";
    return Usage;
}

// Also used for a surplus word that is no option, since callers pass whatever is left in the
// arguments. The whole help follows, unlike usageOf with its single line.
Exit unknownOption(Io& io, const QString& option)
{
    io.err << "arvelctl: " << txt("cli.sites.unknownoption", {printable(option)}) << "\n" << sitesHelp();
    return Usage;
}

// Reads the fault that the registry holds now, so call it right after the call that failed, before
// another one can replace it.
Exit refused(Io& io, const SiteRegistry& r)
{
    io.err << "arvelctl: " << faultWords(r.fault()) << ": " << printable(r.detail()) << "\n";
    return Failed;
}

QString timeText(int64_t t)
{
    // Zero stands for never and gives an empty text; other values are seconds since the epoch,
    // shown in local time.
    return t ? QDateTime::fromSecsSinceEpoch(t).toString("yyyy-MM-dd HH:mm:ss") : QString();
}

// Versions are stored in tenths: 25 prints as 2.5. Zero means unknown and prints as nothing.
QString version(int v) { return v ? QString::number(v / 10.0, 'f', 1) : QString(); }

QString viaText(Via v) { return v == Via::Usb ? "usb" : v == Via::Remote ? "remote" : ""; }

// The one place where a site becomes output fields, used by list --json and by both forms of show.
// The link key is masked unless showSecrets is set, so a new caller has to choose knowingly.
QJsonObject siteJson(const Site& s, bool showSecrets)
{
    QJsonObject o;
    o["module_id"] = toQString(s.moduleId);
    o["name"] = toQString(s.name);
    o["customer"] = toQString(s.customer);
    o["address"] = toQString(s.address);
    o["phone"] = toQString(s.phone);
    o["notes"] = toQString(s.notes);
    o["link_key"] = toQString(showSecrets ? s.linkKey : maskedKey(s.linkKey));
    const Board* board = knownBoard(s.board);
    // A board that is not known becomes JSON null, while a missing time or version becomes an
    // empty string.
    o["board"] = board ? QJsonValue(board->word) : QJsonValue();
    o["firmware"] = version(s.firmware);
    o["hardware"] = version(s.hardware);
    o["structure"] = version(s.structVersion);
    o["last_contact"] = timeText(s.lastContact);
    o["last_contact_via"] = viaText(s.lastVia);
    o["last_read"] = timeText(s.lastRead);
    o["last_write"] = timeText(s.lastWrite);
    o["last_backup"] = toQString(s.lastBackup);
    return o;
}

Exit noGroup(Io& io, const QString& name)
{
    io.err << "arvelctl: " << txt("cli.sites.nogroup", {printable(name)}) << "\n";
    return Failed;
}

// `group`, when given: only its sites.
Exit cmdList(Io& io, SiteRegistry& r, const QString& search, bool json, const std::optional<QString>& group = {})
{
    const auto all = r.list();
    if (!all)
        return refused(io, r);
    // The hits are indexes into *all, not copies, so that list must stay unchanged until the rows
    // are printed. The group filter below only removes indexes and keeps the order of the search.
    std::vector<int> hits = SiteSearch(*all).match(toStdString(search));
    if (group) {
        const auto members = r.groupMembers(toStdString(*group));
        if (!members)
            return refused(io, r);
        // An empty member list is answered as an unknown group; the two are not told apart here.
        if (members->empty())
            return noGroup(io, *group);
        const std::set<std::string> in(members->begin(), members->end());
        std::erase_if(hits, [&](int i) { return !in.count((*all)[static_cast<size_t>(i)].moduleId); });
    }
    if (json) {
        QJsonArray a;
        // Keys stay masked here whatever the options say: --show-secrets reaches cmdShow but not
        // the list.
        for (int i : hits)
            a.append(siteJson((*all)[static_cast<size_t>(i)], false));
        io.out << jsonText(QJsonDocument(a));
        return Ok;
    }
    for (int i : hits) {
        const Site& s = (*all)[static_cast<size_t>(i)];
        const Board* known = knownBoard(s.board);
        const QString board = known ? known->word : "";
        // leftJustified pads but does not cut, so a name longer than its column is shown in full
        // and pushes the rest of its row to the right.
        io.out << printable(s.moduleId).leftJustified(17) << printable(s.name).leftJustified(24) << " "
               << printable(s.customer).leftJustified(20) << " " << board.leftJustified(6)
               << version(s.firmware).leftJustified(5) << timeText(s.lastContact) << "\n";
    }
    return Ok;
}

Exit cmdShow(Io& io, SiteRegistry& r, const std::string& id, bool json, bool showSecrets)
{
    const auto s = r.site(id);
    // An empty result has two meanings, and fault() separates them: with a fault the registry
    // could not answer, without one the ID is not registered. The events, log and remove commands
    // use the same test.
    if (!s) {
        if (r.fault() != Fault::None)
            return refused(io, r);
        return noSite(io, id);
    }
    // Both forms are made from this object, so the masking of the key holds for the table as well
    // as for the JSON.
    const QJsonObject o = siteJson(*s, showSecrets);
    if (json) {
        io.out << jsonText(QJsonDocument(o));
        return Ok;
    }
    // For a person: the window's names of the fields beside the values the JSON gives
    // (the site's texts through printable: someone else typed them).
    const QString via = s->lastVia == Via::Usb      ? txt("sites.via.usb")
                        : s->lastVia == Via::Remote ? txt("sites.via.remote")
                                                    : QString();
    std::vector<std::pair<QString, QString>> rows = {
        {txt("siteslist.c0"), o["module_id"].toString()},
        {txt("sitename"), o["name"].toString()},
        {txt("sitecustomer"), o["customer"].toString()},
        {txt("siteaddress"), o["address"].toString()},
        {txt("sitephone"), o["phone"].toString()},
        {txt("sitenotes"), o["notes"].toString()},
        {txt("sitelinkkey"), o["link_key"].toString()},
        {txt("siteslist.c4"), o["board"].toString()},
        {txt("siteslist.c5"), o["firmware"].toString()},
        {txt("siteslist.c6"), o["hardware"].toString()},
        {txt("cli.sites.field.structure"), o["structure"].toString()},
        {txt("siteslist.c8"), o["last_contact"].toString()},
        {txt("cli.sites.field.via"), via},
        {txt("siteslist.c9"), o["last_read"].toString()},
        {txt("siteslist.c10"), o["last_write"].toString()},
        {txt("cli.sites.field.backup"), o["last_backup"].toString()},
    };
    // A count that cannot be had only leaves its row out; the site itself was read and is still
    // shown.
    if (const auto n = r.eventCount(id))
        rows.emplace_back(txt("cli.sites.field.events"), QString::number(*n));
    // Done in one pass over the finished table, so a row added above is covered without further
    // care.
    for (auto& row : rows)
        row.second = printable(row.second);
    printCaptioned(io, rows);
    return Ok;
}

// The details `sites set` gives, checked by the registry's own rules before it is opened.
Exit parseSet(Io& io, const std::string& id, QStringList& args, SiteDetails& d)
{
    // The same flag serves all the options in turn, which relies on takeOption setting it both
    // when the option is there and when it is not.
    bool present = false;
    const std::pair<const char*, std::optional<std::string>*> texts[] = {
        {"--name", &d.name}, {"--customer", &d.customer}, {"--address", &d.address}, {"--notes", &d.notes},
        {"--phone", &d.phone}};
    // An option that was given sets its field, even to an empty text; one that was not given
    // leaves the field without a value. That difference is what lets set change one detail and not
    // mention the others.
    for (const auto& [option, field] : texts) {
        const QString v = takeOption(args, option, &present);
        if (present)
            *field = toStdString(v);
    }
    const QString keyFile = takeOption(args, "--key-file", &present);
    if (present) {
        // The key comes from a file, so it does not have to be typed on the command line, where it
        // would stay in the shell's history.
        const auto bytes = readInput(io, keyFile, kMaxKeyFile);
        if (!bytes)
            return FileError;
        // The first line, also when it has no line end.
        const qsizetype end = bytes->indexOf('\n');
        // Trimming also removes the carriage return of a Windows line end: a file with abc, CR, LF
        // and further lines gives abc.
        const std::string key = toStdString(QString::fromUtf8(end < 0 ? *bytes : bytes->left(end)).trimmed());
        // An empty first line is not checked as a key; it is passed on as an empty one.
        if (!key.empty() && !validLinkKey(key)) {
            io.err << "arvelctl: " << txt("cli.sites.badkeyfile", {printable(keyFile)}) << "\n";
            return Usage;
        }
        d.linkKey = key;
    }
    // All known options are gone by now, so whatever is left was not understood. It is refused
    // rather than dropped, so that a mistyped option does not look as if it had been saved.
    if (!args.isEmpty())
        return unknownOption(io, args.first());
    // Only None returns Ok; each other case prints its own message, leaves the switch and ends as
    // a usage error.
    switch (const ValueFault v = checkSiteValues(id, d)) {
    case ValueFault::None: return Ok;
    case ValueFault::ModuleId: io.err << "arvelctl: " << txt("cli.sites.badid", {printable(id)}) << "\n"; break;
    case ValueFault::Phone: io.err << "arvelctl: " << txt("cli.sites.badphone") << "\n"; break;
    case ValueFault::TooLong:
        io.err << "arvelctl: " << txt("cli.sites.toolong", {QString::number(kMaxText)}) << "\n";
        break;
    default: io.err << "arvelctl: " << txt(valueFaultTextId(v)) << "\n"; break;
    }
    return Usage;
}

// Good rows are saved even when others are refused. The exit code is Ok only if no row was
// refused, so a script notices an import that was not complete.
Exit cmdImport(Io& io, SiteRegistry& r, const QString& path)
{
    const auto bytes = readInput(io, path, kMaxSitesCsv);
    if (!bytes)
        return FileError;
    const SiteCsvImport in = readSiteCsv(std::string_view(bytes->constData(), static_cast<size_t>(bytes->size())));
    const QString name = printable(path);
    // The file as a whole is unusable, so nothing is saved. The reasons are tried in order: broken
    // CSV, no heading, a column given twice; what remains is too many rows.
    if (in.takesNothing()) {
        io.err << "arvelctl: ";
        if (in.error != CsvError::None)
            io.err << txt("cli.sites.csv.broken", {name, QString::number(in.errorLine), txt(csvErrorTextId(in.error))});
        else if (in.noHeading)
            io.err << txt("cli.sites.csv.noheading", {name});
        else if (!in.twiceColumn.empty())
            io.err << txt("cli.sites.csv.twice", {name, printable(in.twiceColumn)});
        else
            io.err << txt("cli.sites.csv.toomany", {name, QString::number(kMaxImportRows)});
        io.err << "\n";
        return FileError;
    }
    // A refused row in the window's words; a file of thousands of them ends with their count.
    for (const SiteCsvRefusal& x : in.refused) {
        io.err << txt("cli.sites.csv.refused", {name, QString::number(x.line), txt(siteCsvFaultTextId(x.fault))}) << "\n";
    }
    // in.refused can hold fewer entries than were counted. With 1200 refused and 100 kept, the
    // last line speaks of 1100 more.
    if (in.refusedCount > in.refused.size())
        io.err << txtn("cli.sites.csv.more", static_cast<long long>(in.refusedCount - in.refused.size()), {name}) << "\n";
    // All rows go to the registry in a single call, so there is one result to report and not one
    // for each row.
    std::vector<std::pair<std::string, SiteDetails>> rows;
    rows.reserve(in.rows.size());
    for (const SiteCsvRow& row : in.rows)
        rows.emplace_back(row.moduleId, row.details);
    // Without a usable row the registry is not called, and the summary below still reports 0
    // imported beside the refused ones.
    if (!rows.empty() && !r.saveDetails(rows))
        return refused(io, r);
    io.out << txt("cli.sites.imported", {QString::number(rows.size()), QString::number(in.refusedCount)}) << "\n";
    return in.refusedCount == 0 ? Ok : Failed;
}

// Keys are included only with --with-keys; the flag is passed straight to writeSiteCsv.
Exit cmdExport(Io& io, SiteRegistry& r, const QString& path, bool withKeys)
{
    const auto all = r.list();
    if (!all)
        return refused(io, r);
    // Written only after the list was read, so a registry fault leaves an existing output file as
    // it was.
    if (!writeOutput(io, path, writeSiteCsv(*all, withKeys)))
        return FileError;
    io.out << txtn("cli.sites.exported", static_cast<long long>(all->size()), {QString(), printable(path)}) << "\n";
    return Ok;
}

// Takes any rows whose cells can be looped over and given to printable, which is how events and
// log share it. Cells are separated by tabs, with the header as the first line.
void printRows(Io& io, const std::vector<std::string>& header, const auto& rows)
{
    // The records' texts come from the module: nothing of them reaches the terminal raw.
    auto line = [&](const auto& cells) {
        QStringList l;
        for (const auto& c : cells)
            l << printable(c);
        io.out << l.join('\t') << "\n";
    };
    line(header);
    for (const auto& row : rows)
        line(row);
}

Exit cmdEvents(Io& io, SiteRegistry& r, const std::string& id, const QString& since, const QString& csv)
{
    int64_t from = 0;
    // Without --since the lower bound stays 0.
    if (!since.isEmpty()) {
        const QDate d = QDate::fromString(since, "yyyy-MM-dd");
        if (!d.isValid()) {
            io.err << "arvelctl: " << txt("cli.sites.since") << "\n";
            return Usage;
        }
        // The date is packed into decimal digits with the time at midnight: 2024-03-05 becomes
        // 20240305, then 20240305000000. That no longer fits 32 bits, hence the cast before the
        // multiplication.
        from = ((static_cast<int64_t>(d.year()) * 100 + d.month()) * 100 + d.day()) * 1000000;
    }
    const auto site = r.site(id);
    if (!site) {
        if (r.fault() != Fault::None)
            return refused(io, r);
        return noSite(io, id);
    }
    const auto records = r.events(id, from);
    if (!records)
        return refused(io, r);
    // The records are one block of bytes with a fixed size each. The division rounds down, so a
    // remainder shorter than a record is not decoded.
    const int n = static_cast<int>(records->size() / kEventBytes);
    const auto texts = events::tableTexts(language());
    // The decoding depends on the type of board, which is taken from the registered site since no
    // module is connected here.
    const int board = boardOf(site->board).type;
    // With --csv the table goes to the file and only a count is printed; otherwise the rows
    // themselves are.
    if (!csv.isEmpty()) {
        if (!writeOutput(io, csv, events::eventTableCsv(records->data(), n, texts, board)))
            return FileError;
        io.out << txtn("cli.sites.events.written", n, {QString(), printable(csv)}) << "\n";
        return Ok;
    }
    const events::EventDecoder decoder(texts, board);
    printRows(io, decoder.headers(), decoder.decodeAll(records->data(), n));
    return Ok;
}

// Both files may be asked for in one call. Only when neither is named do the rows go to standard
// output.
Exit cmdLog(Io& io, SiteRegistry& r, const std::string& id, const QString& csv, const QString& xlsx)
{
    const auto site = r.site(id);
    if (!site) {
        if (r.fault() != Fault::None)
            return refused(io, r);
        return noSite(io, id);
    }
    const auto records = r.log(id);
    if (!records)
        return refused(io, r);
    const int n = static_cast<int>(records->size() / kLogBytes);
    const auto texts = events::tableTexts(language());
    // The CSV is written first; if that fails, the XLSX is not begun.
    if (!csv.isEmpty() && !writeOutput(io, csv, events::logTableCsv(records->data(), n, texts)))
        return FileError;
    if (!xlsx.isEmpty()) {
        std::string why;
        // The exporter gets the path and writes the file itself, so its reason for a failure is
        // printed here, where writeOutput is not involved.
        if (!events::writeLogXlsx(xlsx.toStdString(), records->data(), n, texts, &why)) {
            io.err << "arvelctl: " << txt("cli.io.cannotwrite", {printable(xlsx), QString::fromStdString(why)}) << "\n";
            return FileError;
        }
    }
    if (!csv.isEmpty() || !xlsx.isEmpty()) {
        io.out << txtn("cli.sites.log.written", n) << "\n";
        return Ok;
    }
    const events::LogDecoder decoder(texts);
    std::vector<events::LogRow> rows;
    rows.reserve(static_cast<size_t>(n));
    // The index is passed along with each record, as decode takes both.
    for (int i = 0; i < n; ++i)
        rows.push_back(decoder.decode(events::logAt(records->data(), static_cast<size_t>(i)), i));
    printRows(io, decoder.headers(), rows);
    return Ok;
}

// sites group add|remove NAME ID…, sites group list [NAME]: names and IDs are checked by the
// registry's rules before it is opened.
Exit cmdGroup(Io& io, const QString& db, QStringList& args, bool json)
{
    static const QString synopsis = "group add|remove NAME ID... | group list [NAME]";
    const QString sub = args.isEmpty() ? QString() : args.takeFirst();
    const bool list = sub == "list";
    // Counted after the subcommand was taken off: list allows at most a name, while add and remove
    // need a name and at least one ID, so two words or more.
    if ((sub != "add" && sub != "remove" && !list) || (list ? args.size() > 1 : args.size() < 2))
        return usageOf(io, synopsis);
    // sitesCommand has already taken out the options it knows, so a word that still begins with
    // two dashes is a mistake and must not be read as a name or an ID.
    for (const QString& word : args)
        if (word.startsWith("--"))
            return unknownOption(io, word);
    // Only list can come without a name. For add and remove the count above guarantees one, which
    // is why *name is used below without a test.
    const std::optional<QString> name = args.isEmpty() ? std::nullopt : std::optional<QString>(args.takeFirst());
    if (name && !validGroupName(toStdString(*name))) {
        io.err << "arvelctl: " << txt("fleet.groupname") << "\n";
        return Usage;
    }
    std::vector<std::string> ids;
    // Every ID is checked before the first change, so one bad ID means that none of them is added
    // or removed.
    for (const QString& id : args) {
        if (!validModuleId(toStdString(id))) {
            io.err << "arvelctl: " << txt("cli.sites.badid", {printable(id)}) << "\n";
            return Usage;
        }
        ids.push_back(toStdString(id));
    }
    bool badOption = false;
    auto registry = openSites(io, db, &badOption);
    if (!registry)
        return badOption ? Usage : Failed;
    SiteRegistry& r = *registry;
    // Listing one group is the ordinary site list with an empty search and the group as filter, so
    // its columns and JSON are the same.
    if (list && name)
        return cmdList(io, r, {}, json, name);
    if (list) {
        const auto groups = r.groups();
        if (!groups)
            return refused(io, r);
        if (json) {
            QJsonArray a;
            for (const auto& [group, count] : *groups)
                a.append(QJsonObject{{"name", toQString(group)}, {"sites", count}});
            io.out << jsonText(QJsonDocument(a));
            return Ok;
        }
        for (const auto& [group, count] : *groups)
            io.out << printable(group).leftJustified(41) << " " << txtn("cli.sites.groupsize", count) << "\n";
        return Ok;
    }
    // For a removal false means a registry fault; there is no list of unknown IDs to look at, as
    // there is for an addition.
    if (sub == "remove")
        return r.removeFromGroup(toStdString(*name), ids) ? Ok : refused(io, r);
    std::vector<std::string> unknown;
    // False without a fault means that some of the IDs are not registered. They come back in
    // unknown and are named one by one.
    if (r.addToGroup(toStdString(*name), ids, &unknown))
        return Ok;
    if (r.fault() != Fault::None)
        return refused(io, r);
    for (const std::string& id : unknown)
        noSite(io, id);
    return Failed;
}

// Options are taken out first, then the words are checked, and only then is the registry opened,
// so a mistake in the command line is reported without touching the database.
Exit sitesCommand(const QStringList& argsIn, Io& io)
{
    QStringList args = argsIn;
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") {
        (args.isEmpty() ? io.err : io.out) << sitesHelp();
        return args.isEmpty() ? Usage : Ok;
    }
    const QString word = args.takeFirst();
    // Taken out here whatever the command is, so that an ID can follow or precede them. The
    // options of set alone stay in args, for parseSet.
    const QString db = takeOption(args, "--db");
    const bool json = takeFlag(args, "--json");
    const bool showSecrets = takeFlag(args, "--show-secrets");
    const bool withKeys = takeFlag(args, "--with-keys");
    const QString search = takeOption(args, "--search");
    const QString since = takeOption(args, "--since");
    const QString csv = takeOption(args, "--csv");
    const QString xlsx = takeOption(args, "--xlsx");
    const QString out = takeOption(args, "-o");
    bool byGroup = false;
    const QString group = takeOption(args, "--group", &byGroup);
    // Branches off early because group reads its own words and opens the registry itself. The
    // checks below do not apply to it.
    if (word == "group")
        return cmdGroup(io, db, args, json);
    // The filter makes sense only for list; refusing it elsewhere keeps a command such as remove
    // from seeming to work on a whole group.
    if (byGroup && word != "list")
        return unknownOption(io, "--group");
    if (byGroup && !validGroupName(toStdString(group))) {
        io.err << "arvelctl: " << txt("fleet.groupname") << "\n";
        return Usage;
    }
    static const QStringList needsId = {"show", "set", "remove", "events", "log"};
    static const QStringList known = {"list", "show", "set", "remove", "import", "export", "events", "log", "group"};
    if (!known.contains(word)) {
        io.err << "arvelctl: " << txt("cli.sites.unknown", {printable(word)}) << "\n" << sitesHelp();
        return Usage;
    }
    std::string id;
    if (needsId.contains(word)) {
        // The ID has to be the first word left. For set, whose options are still in args, it must
        // therefore come before them: set --name T ID is refused.
        if (args.isEmpty() || args.first().startsWith("--"))
            return usageOf(io, word + " ID ...");
        id = toStdString(args.takeFirst());
    }
    QString file;
    if (word == "import") {
        if (args.size() != 1)
            return usageOf(io, "import CSV");
        file = args.takeFirst();
    }
    if (word == "export" && out.isEmpty())
        return usageOf(io, "export -o CSV");
    // set is let through since parseSet still has to read its options, and refuses the rest
    // itself.
    if (word != "set" && !args.isEmpty())
        return unknownOption(io, args.first());
    SiteDetails details;
    // parseSet has already printed the reason when it returns something other than Ok.
    if (word == "set")
        if (const Exit rc = parseSet(io, id, args, details); rc != Ok)
            return rc;
    // Tells a --db value the user mistyped, which is a usage error, from a registry that could not
    // be opened, which is a failure.
    bool badOption = false;
    auto registry = openSites(io, db, &badOption);
    if (!registry)
        return badOption ? Usage : Failed;
    SiteRegistry& r = *registry;
    if (word == "list")
        return cmdList(io, r, search, json, byGroup ? std::optional<QString>(group) : std::nullopt);
    if (word == "show")
        return cmdShow(io, r, id, json, showSecrets);
    if (word == "set")
        return r.saveDetails(id, details) ? Ok : refused(io, r);
    // False is either a registry fault or an ID that was not there to remove.
    if (word == "remove") {
        if (r.remove(id))
            return Ok;
        if (r.fault() != Fault::None)
            return refused(io, r);
        return noSite(io, id);
    }
    if (word == "import")
        return cmdImport(io, r, file);
    if (word == "export")
        return cmdExport(io, r, out, withKeys);
    if (word == "events")
        return cmdEvents(io, r, id, since, csv);
    // Only log is left: word was checked against the known commands and the others have returned.
    // A new command needs its own branch above this line.
    return cmdLog(io, r, id, csv, xlsx);
}

} // namespace

// Prints the fault the registry holds now and leaves the exit code to the caller, unlike refused.
void reportRegistryFault(Io& io, const SiteRegistry& r)
{
    io.err << "arvelctl: " << txt("cli.sites.registry", {faultWords(r.fault()), printable(r.detail())}) << "\n";
}

// Checks only that the URL can be parsed and opens nothing, so a true answer does not mean that
// the database can be reached.
bool sitesOptionUsable(Io& io, const QString& dbOption)
{
    std::string why;
    if (parseDbUrl(toStdString(dbOption), why))
        return true;
    io.err << "arvelctl: --db: " << txt("cli.sites.registry", {faultWords(Fault::BadUrl), printable(why)}) << "\n";
    return false;
}

// The first that is not empty wins: the --db option, the manager's setting, the registry's
// default.
std::string registryName(const QString& dbOption)
{
    QString url = dbOption;
    if (url.isEmpty())
        url = managerSettings().sitesDatabase;
    return url.isEmpty() ? SiteRegistry::defaultUrl() : toStdString(url);
}

// Returns null when the registry does not open. The message is already printed by then, so callers
// only choose their exit code or go on without it.
std::unique_ptr<SiteRegistry> openSites(Io& io, const QString& dbOption, bool* badOption,
                                        std::chrono::steady_clock::time_point deadline)
{
    const std::string name = registryName(dbOption);
    Fault f = Fault::None;
    std::string detail;
    OpenOptions options;
    options.deadline = deadline;
    auto r = SiteRegistry::open(name, f, detail, options);
    if (!r)
        io.err << "arvelctl: " << txt("cli.sites.registry", {faultWords(f), printable(detail)}) << "\n";
    // True only when the bad URL came from --db. The same fault in the manager's settings leaves
    // it false, as the command line was not at fault.
    if (badOption)
        *badOption = !r && f == Fault::BadUrl && !dbOption.isEmpty();
    return r;
}

// An empty name can mean an unknown site, one without a name, or a registry that failed; only the
// failure prints a message.
std::string registeredSiteName(Io& io, const QString& dbOption, const std::string& moduleId)
{
    // Looking a name up makes no registry: a SQLite file that is not there knows no site.
    std::string why;
    // A URL that cannot be parsed gives no target and falls through to openSites, which reports
    // it.
    const auto target = parseDbUrl(registryName(dbOption), why);
    if (target && target->kind == DbTarget::Kind::Sqlite && !QFileInfo::exists(toQString(target->path)))
        return {};
    auto r = openSites(io, dbOption);
    if (!r)
        return {};
    // The ID is cleaned in the same way as in recordModuleWork, so a site recorded there is found
    // here.
    const auto site = r->site(cleanModuleId(moduleId));
    if (!site && r->fault() != Fault::None)
        io.err << "arvelctl: " << txt("cli.sites.registry", {faultWords(r->fault()), printable(r->detail())}) << "\n";
    return site ? site->name : std::string();
}

bool sitesEnabledInConfig()
{
    return managerSettings().sitesEnabled;
}

// Enters what was done with a module into the registry. It returns nothing: a registry fault is
// printed but cannot turn finished module work into a failure.
void recordModuleWork(Io& io, const QString& dbOption, const ModuleWork& w)
{
    const std::string id = cleanModuleId(w.identity.moduleId);
    if (id.empty())
        return;
    // Kept by the one rule, never altered into another module's ID; the module work stands.
    if (!validModuleId(id)) {
        // The ID is still in the module's ANSI code page, so it is converted before it is printed.
        io.err << "arvelctl: " << txt("cli.sites.moduleid", {printable(ansiToUtf8(id))}) << "\n";
        return;
    }
    // No badOption is asked for, since there is no exit code to choose. The deadline is handed to
    // the open, so that bookkeeping does not hold up the command beyond it.
    auto r = openSites(io, dbOption, nullptr, w.deadline);
    if (!r)
        return;
    // Taken once, so that contact, read and write of the same piece of work carry the same time.
    const int64_t now = std::time(nullptr);
    // The identification comes first and each later step runs only while ok holds. After a failure
    // no further call is made, so the fault printed at the end belongs to the step that failed.
    bool ok = r->recordIdentification({id, w.identity.boardType, w.identity.firmwareVersion,
                                       w.identity.hardwareVersion, w.identity.structVersion,
                                       w.remote ? Via::Remote : Via::Usb, now});
    if (ok && w.configRead)
        ok = r->recordRead(id, now);
    if (ok && w.configWritten)
        ok = r->recordWrite(id, now, w.backupPath);
    // A configuration at hand is not enough: it must have been read from the module or written to
    // it in this work, so that the details learnt are those of this module.
    if (ok && (w.configRead || w.configWritten) && w.config) {
        const SiteDetails learnt = detailsFromConfiguration(*w.config);
        // Skipped when the configuration yields no detail, which saves a call that would have
        // nothing to store.
        if (anyDetail(learnt))
            ok = r->saveDetails(id, learnt);
    }
    // The pointer and the count are both tested, so work that fetched no events does not call the
    // merge; the log below is treated alike.
    if (ok && w.events && w.eventCount > 0)
        ok = r->mergeEvents(id, w.events, w.eventCount).ok;
    if (ok && w.log && w.logCount > 0)
        ok = r->mergeLog(id, w.log, w.logCount).ok;
    if (!ok)
        io.err << "arvelctl: " << txt("cli.sites.registry", {faultWords(r->fault()), printable(r->detail())}) << "\n";
}

// Constructed during static initialisation, which makes sites known as a command without a call
// from elsewhere in this code.
static Registrar registrar("sites", "cli.summary.sites",
                           sitesCommand);

} // namespace arvelctl
