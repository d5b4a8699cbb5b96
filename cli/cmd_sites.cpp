// arvelctl sites: the registry of the modules a technician looks after (list, show,
// edit, remove, CSV import and export, the event and log history of a module).
#include "command.h"
#include "config/languagecodes.h"
#include "sitesrecord.h"

#include "events/csv.h"
#include "events/eventdecoder.h"
#include "events/logdecoder.h"
#include "events/xlsxexport.h"
#include "sites/registry.h"
#include "sites/search.h"
#include "sites/sitecsv.h"

#include "config/usercsv.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>

#include <ctime>

using namespace arvel;
using namespace arvel::sites;

namespace arvelctl {
namespace {

enum Exit { Ok = 0, Failed = 1, Usage = 2, FileError = 4 };

const char* kSitesHelp =
    "usage: arvelctl sites COMMAND [--db URL]\n"
    "  list [--search TEXT] [--json]   every site (link keys masked)\n"
    "  show ID [--json] [--show-secrets]\n"
    "                                  one site; its link key only with --show-secrets\n"
    "  set ID [--name T] [--customer T] [--address T] [--notes T] [--phone NUMBER] [--key-file F]\n"
    "                                  edits a site (made when new); the link key is read from the\n"
    "                                  first line of F, never from the command line\n"
    "  remove ID                       removes a site with its event and log history\n"
    "  import CSV                      takes sites from a CSV file with a heading (module_id, name,\n"
    "                                  customer, address, phone, notes, link_key); refused rows are\n"
    "                                  listed with their line, the others taken\n"
    "  export -o CSV [--with-keys]     writes every site as CSV (link keys only with --with-keys)\n"
    "  events ID [--since YYYY-MM-DD] [--csv F] [--lang CODE]\n"
    "                                  the module's event history, every read merged\n"
    "  log ID [--csv F] [--xlsx F] [--lang CODE]\n"
    "                                  the module's measurement log history\n"
    "  --db URL: sqlite:PATH, or postgresql://USER@HOST[:PORT]/DB, or\n"
    "  postgresql://USER@/DB?host=/socket/dir (password from ~/.pgpass or PGPASSWORD).\n"
    "  Without --db: Sites/Database of the manager's config.ini, else\n"
    "  ~/.local/share/ArvelLTEManager/sites.sqlite.\n"
    "Exit status: 0 done, 1 not found or the database refused, 2 usage, 4 file error.\n";

QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string u(const QString& s) { return s.toUtf8().toStdString(); }

QString configFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/ArvelLTEManager/config.ini";
}

const char* faultWords(Fault f)
{
    switch (f) {
    case Fault::BadUrl: return "the database name is not valid";
    case Fault::CannotOpen: return "the database cannot be opened";
    case Fault::Damaged: return "the database file is damaged";
    case Fault::TooNew: return "the database was made by a newer version of this program and is left as it is";
    case Fault::ReadOnly: return "the database can be read but not written";
    case Fault::Busy: return "another program holds the database";
    case Fault::Lost: return "the database server went away";
    default: return "the database refused";
    }
}

int refused(Io& io, const SiteRegistry& r)
{
    io.err << "arvelctl: " << faultWords(r.fault()) << ": " << q(r.detail()) << "\n";
    return Failed;
}

QString timeText(int64_t t)
{
    return t ? QDateTime::fromSecsSinceEpoch(t).toString("yyyy-MM-dd HH:mm:ss") : QString();
}

QString version(int v) { return v ? QString::number(v / 10.0, 'f', 1) : QString(); }

QString viaText(Via v) { return v == Via::Usb ? "usb" : v == Via::Remote ? "remote" : ""; }

QJsonObject siteJson(const Site& s, bool showSecrets)
{
    QJsonObject o;
    o["module_id"] = q(s.moduleId);
    o["name"] = q(s.name);
    o["customer"] = q(s.customer);
    o["address"] = q(s.address);
    o["phone"] = q(s.phone);
    o["notes"] = q(s.notes);
    o["link_key"] = q(showSecrets ? s.linkKey : maskedKey(s.linkKey));
    o["board"] = s.board == 1 ? QJsonValue("plexa") : s.board == 0 ? QJsonValue("arvel") : QJsonValue();
    o["firmware"] = version(s.firmware);
    o["hardware"] = version(s.hardware);
    o["structure"] = version(s.structVersion);
    o["last_contact"] = timeText(s.lastContact);
    o["last_contact_via"] = viaText(s.lastVia);
    o["last_read"] = timeText(s.lastRead);
    o["last_write"] = timeText(s.lastWrite);
    o["last_backup"] = q(s.lastBackup);
    return o;
}

int cmdList(Io& io, SiteRegistry& r, const QString& search, bool json)
{
    const auto all = r.list();
    if (!all)
        return refused(io, r);
    const std::vector<int> hits = SiteSearch(*all).match(u(search));
    if (json) {
        QJsonArray a;
        for (int i : hits)
            a.append(siteJson((*all)[static_cast<size_t>(i)], false));
        io.out << QJsonDocument(a).toJson(QJsonDocument::Indented);
        return Ok;
    }
    for (int i : hits) {
        const Site& s = (*all)[static_cast<size_t>(i)];
        io.out << q(s.moduleId).leftJustified(17) << q(s.name).leftJustified(24) << " "
               << q(s.customer).leftJustified(20) << " " << QString(s.board == 1 ? "plexa" : s.board == 0 ? "arvel" : "")
                                                                .leftJustified(6)
               << version(s.firmware).leftJustified(5) << timeText(s.lastContact) << "\n";
    }
    return Ok;
}

int cmdShow(Io& io, SiteRegistry& r, const std::string& id, bool json, bool showSecrets)
{
    const auto s = r.site(id);
    if (!s) {
        if (r.fault() != Fault::None)
            return refused(io, r);
        io.err << "arvelctl: no site " << q(id) << "\n";
        return Failed;
    }
    const QJsonObject o = siteJson(*s, showSecrets);
    if (json) {
        io.out << QJsonDocument(o).toJson(QJsonDocument::Indented);
        return Ok;
    }
    for (const char* key : {"module_id", "name", "customer", "address", "phone", "notes", "link_key", "board",
                            "firmware", "hardware", "structure", "last_contact", "last_contact_via", "last_read",
                            "last_write", "last_backup"})
        io.out << QString(key).leftJustified(17) << o[key].toString() << "\n";
    if (const auto n = r.eventCount(id))
        io.out << QString("events").leftJustified(17) << *n << "\n";
    return Ok;
}

int cmdSet(Io& io, SiteRegistry& r, const std::string& id, QStringList& args)
{
    SiteDetails d;
    bool present = false;
    const std::pair<const char*, std::optional<std::string>*> texts[] = {
        {"--name", &d.name}, {"--customer", &d.customer}, {"--address", &d.address}, {"--notes", &d.notes},
        {"--phone", &d.phone}};
    for (const auto& [option, field] : texts) {
        const QString v = takeOption(args, option, &present);
        if (present)
            *field = u(v);
    }
    const QString keyFile = takeOption(args, "--key-file", &present);
    if (present) {
        QFile f(keyFile);
        if (!f.open(QIODevice::ReadOnly)) {
            io.err << "arvelctl: cannot read " << keyFile << ": " << f.errorString() << "\n";
            return FileError;
        }
        const std::string key = u(QString::fromUtf8(f.readLine()).trimmed());
        if (!key.empty() && !validLinkKey(key)) {
            io.err << "arvelctl: the link key in " << keyFile << " is not 16 letters or digits\n";
            return Usage;
        }
        d.linkKey = key;
    }
    if (!args.isEmpty()) {
        io.err << "arvelctl: unknown option '" << args.first() << "'\n" << kSitesHelp;
        return Usage;
    }
    if (d.phone && !validPhoneNumber(*d.phone)) {
        io.err << "arvelctl: the SIM number is not digits with an optional leading +, at most 16\n";
        return Usage;
    }
    for (const auto* f : {&d.name, &d.customer, &d.address, &d.notes})
        if (*f && (*f)->size() > kMaxText) {
            io.err << "arvelctl: a text is longer than " << kMaxText << " bytes\n";
            return Usage;
        }
    if (!r.saveDetails(id, d))
        return refused(io, r);
    return Ok;
}

int cmdImport(Io& io, SiteRegistry& r, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        io.err << "arvelctl: cannot read " << path << ": " << f.errorString() << "\n";
        return FileError;
    }
    const SiteCsvImport in = readSiteCsv(f.readAll().toStdString());
    if (in.error != CsvError::None) {
        io.err << "arvelctl: " << path << ": line " << in.errorLine << ": "
               << (in.error == CsvError::UnclosedQuote ? "a quoted field is not closed" : "a stray quote")
               << "; nothing taken\n";
        return FileError;
    }
    if (in.noHeading) {
        io.err << "arvelctl: " << path << ": the first line must name the columns, module_id among them; nothing taken\n";
        return FileError;
    }
    for (const SiteCsvRefusal& x : in.refused)
        io.err << path << ": line " << x.line << ": " << faultText(x.fault) << "\n";
    std::vector<std::pair<std::string, SiteDetails>> rows;
    for (const SiteCsvRow& row : in.rows)
        rows.emplace_back(row.moduleId, row.details);
    if (!rows.empty() && !r.saveDetails(rows))
        return refused(io, r);
    io.out << rows.size() << " sites taken, " << in.refused.size() << " rows refused\n";
    return in.refused.empty() ? Ok : Failed;
}

int cmdExport(Io& io, SiteRegistry& r, const QString& path, bool withKeys)
{
    const auto all = r.list();
    if (!all)
        return refused(io, r);
    if (!events::writeFile(path.toStdString(), writeSiteCsv(*all, withKeys))) {
        io.err << "arvelctl: " << path << ": cannot write the file\n";
        return FileError;
    }
    io.out << all->size() << " sites -> " << path << "\n";
    return Ok;
}

void printRows(Io& io, const std::vector<std::string>& header, const auto& rows)
{
    auto line = [&](const auto& cells) {
        QStringList l;
        for (const auto& c : cells)
            l << q(c);
        io.out << l.join('\t') << "\n";
    };
    line(header);
    for (const auto& row : rows)
        line(row);
}

int cmdEvents(Io& io, SiteRegistry& r, const std::string& id, const QString& since, const QString& csv, int lang)
{
    int64_t from = 0;
    if (!since.isEmpty()) {
        const QDate d = QDate::fromString(since, "yyyy-MM-dd");
        if (!d.isValid()) {
            io.err << "arvelctl: --since wants a date as YYYY-MM-DD\n";
            return Usage;
        }
        from = ((static_cast<int64_t>(d.year()) * 100 + d.month()) * 100 + d.day()) * 1000000;
    }
    const auto site = r.site(id);
    if (!site) {
        if (r.fault() != Fault::None)
            return refused(io, r);
        io.err << "arvelctl: no site " << q(id) << "\n";
        return Failed;
    }
    const auto records = r.events(id, from);
    if (!records)
        return refused(io, r);
    const int n = static_cast<int>(records->size() / kEventBytes);
    const auto texts = events::tableTexts(lang);
    const int board = site->board == 1 ? 1 : 0;
    if (!csv.isEmpty()) {
        if (!events::writeFile(csv.toStdString(), events::eventTableCsv(records->data(), n, texts, board))) {
            io.err << "arvelctl: " << csv << ": cannot write the file\n";
            return FileError;
        }
        io.out << n << " events -> " << csv << "\n";
        return Ok;
    }
    const events::EventDecoder decoder(texts, board);
    printRows(io, decoder.headers(), decoder.decodeAll(records->data(), n));
    return Ok;
}

int cmdLog(Io& io, SiteRegistry& r, const std::string& id, const QString& csv, const QString& xlsx, int lang)
{
    const auto site = r.site(id);
    if (!site) {
        if (r.fault() != Fault::None)
            return refused(io, r);
        io.err << "arvelctl: no site " << q(id) << "\n";
        return Failed;
    }
    const auto records = r.log(id);
    if (!records)
        return refused(io, r);
    const int n = static_cast<int>(records->size() / kLogBytes);
    const auto texts = events::tableTexts(lang);
    if (!csv.isEmpty() && !events::writeFile(csv.toStdString(), events::logTableCsv(records->data(), n, texts))) {
        io.err << "arvelctl: " << csv << ": cannot write the file\n";
        return FileError;
    }
    if (!xlsx.isEmpty() && !events::writeLogXlsx(xlsx.toStdString(), records->data(), n, texts)) {
        io.err << "arvelctl: " << xlsx << ": cannot write the file\n";
        return FileError;
    }
    if (!csv.isEmpty() || !xlsx.isEmpty()) {
        io.out << n << " log records\n";
        return Ok;
    }
    const events::LogDecoder decoder(texts);
    std::vector<events::LogRow> rows;
    rows.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        rows.push_back(decoder.decode(events::logAt(records->data(), static_cast<size_t>(i)), i));
    printRows(io, decoder.headers(), rows);
    return Ok;
}

int sitesCommand(const QStringList& argsIn, Io& io)
{
    QStringList args = argsIn;
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") {
        (args.isEmpty() ? io.err : io.out) << kSitesHelp;
        return args.isEmpty() ? Usage : Ok;
    }
    const QString word = args.takeFirst();
    const QString db = takeOption(args, "--db");
    const bool json = takeFlag(args, "--json");
    const bool showSecrets = takeFlag(args, "--show-secrets");
    const bool withKeys = takeFlag(args, "--with-keys");
    const QString search = takeOption(args, "--search");
    const QString since = takeOption(args, "--since");
    const QString csv = takeOption(args, "--csv");
    const QString xlsx = takeOption(args, "--xlsx");
    const QString out = takeOption(args, "-o");
    const QString langCode = takeOption(args, "--lang");
    const int lang = langCode.isEmpty() ? 1 : languageFromCode(langCode.toLower().toStdString());
    if (lang == 0) {
        io.err << "arvelctl: --lang: pl, en, it, de, cs, sv or sk\n";
        return Usage;
    }
    static const QStringList needsId = {"show", "set", "remove", "events", "log"};
    static const QStringList known = {"list", "show", "set", "remove", "import", "export", "events", "log"};
    if (!known.contains(word)) {
        io.err << "arvelctl: unknown sites command '" << word << "'\n" << kSitesHelp;
        return Usage;
    }
    std::string id;
    if (needsId.contains(word)) {
        if (args.isEmpty() || args.first().startsWith("--")) {
            io.err << "arvelctl: usage: arvelctl sites " << word << " ID ...\n";
            return Usage;
        }
        id = u(args.takeFirst());
    }
    QString file;
    if (word == "import") {
        if (args.size() != 1) {
            io.err << "arvelctl: usage: arvelctl sites import CSV\n";
            return Usage;
        }
        file = args.takeFirst();
    }
    if (word == "export" && out.isEmpty()) {
        io.err << "arvelctl: usage: arvelctl sites export -o CSV\n";
        return Usage;
    }
    if (word != "set" && !args.isEmpty()) {
        io.err << "arvelctl: unknown option '" << args.first() << "'\n" << kSitesHelp;
        return Usage;
    }
    auto registry = openSites(io, db);
    if (!registry)
        return Failed;
    SiteRegistry& r = *registry;
    if (word == "list")
        return cmdList(io, r, search, json);
    if (word == "show")
        return cmdShow(io, r, id, json, showSecrets);
    if (word == "set")
        return cmdSet(io, r, id, args);
    if (word == "remove") {
        if (r.remove(id))
            return Ok;
        if (r.fault() != Fault::None)
            return refused(io, r);
        io.err << "arvelctl: no site " << q(id) << "\n";
        return Failed;
    }
    if (word == "import")
        return cmdImport(io, r, file);
    if (word == "export")
        return cmdExport(io, r, out, withKeys);
    if (word == "events")
        return cmdEvents(io, r, id, since, csv, lang);
    return cmdLog(io, r, id, csv, xlsx, lang);
}

} // namespace

std::unique_ptr<SiteRegistry> openSites(Io& io, const QString& dbOption)
{
    QString url = dbOption;
    if (url.isEmpty())
        url = QSettings(configFile(), QSettings::IniFormat).value("Sites/Database").toString().trimmed();
    const std::string name = url.isEmpty() ? SiteRegistry::defaultUrl() : u(url);
    Fault f = Fault::None;
    std::string detail;
    auto r = SiteRegistry::open(name, f, detail);
    if (!r)
        io.err << "arvelctl: sites registry: " << faultWords(f) << ": " << q(detail) << "\n";
    return r;
}

bool sitesEnabledInConfig()
{
    return QSettings(configFile(), QSettings::IniFormat).value("Sites/Enabled", true).toBool();
}

void recordModuleWork(Io& io, const QString& dbOption, const ModuleWork& w)
{
    const std::string id = cleanModuleId(w.identity.moduleId);
    if (id.empty())
        return;
    auto r = openSites(io, dbOption);
    if (!r)
        return;
    const int64_t now = std::time(nullptr);
    bool ok = r->recordIdentification({id, w.identity.boardType, w.identity.firmwareVersion,
                                       w.identity.hardwareVersion, w.identity.structVersion,
                                       w.remote ? Via::Remote : Via::Usb, now});
    if (ok && w.configRead)
        ok = r->recordRead(id, now);
    if (ok && w.configWritten)
        ok = r->recordWrite(id, now, {});
    if (ok && w.events && w.eventCount > 0)
        ok = r->mergeEvents(id, w.events, w.eventCount).ok;
    if (ok && w.log && w.logCount > 0)
        ok = r->mergeLog(id, w.log, w.logCount).ok;
    if (!ok)
        io.err << "arvelctl: sites registry: " << faultWords(r->fault()) << ": " << q(r->detail()) << "\n";
}

static Registrar registrar("sites", "cli.summary.sites",
                           sitesCommand);

} // namespace arvelctl
