// arvelctl sites and what arvelctl module keeps in the registry, as a user runs them; the
// module is the emulator on a pseudo-terminal, the registry a SQLite file and the test
// PostgreSQL server (sites/tests/pgserver.sh).
#include "model/configuration.h"
#include "model/recordtext.h"
#include "emulator/modulesim/modulesim.h"

#include "sites/tests/pgtestdb.h"
#include "tests/support/runprogram.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace arvel;
using Result = arvel::testing::ProgramResult;

namespace {

using arvel::testing::arvelctl;

QJsonDocument json(const Result& r) { return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)); }

void writeText(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

std::string readText(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

class ArvelctlSites : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/arvelctl-sites-XXXXXX";
        dir = mkdtemp(tmpl);
        db = " --db sqlite:" + (dir / "sites.sqlite").string();
    }
    void TearDown() override
    {
        if (sim)
            sim->stop();
        fs::remove_all(dir);
    }
    std::string startModule(int events, const std::string& moduleId = "ARVSIM0000000001")
    {
        sim::ModuleSimOptions o;
        o.moduleId = moduleId;
        o.eventCount = events;
        o.logCount = 0;
        o.firmwareVersion = 34;
        sim = std::make_unique<sim::ModuleSimulator>(o);
        return sim->start();
    }
    fs::path dir;
    std::string db;
    std::unique_ptr<sim::ModuleSimulator> sim;
};

} // namespace

TEST_F(ArvelctlSites, ModuleCommandsKeepTheModuleAndItsEventsOnce)
{
    const std::string port = startModule(30);
    ASSERT_FALSE(port.empty());
    for (int i = 0; i < 2; ++i) {
        const Result r = arvelctl("module events --port " + port + db);
        ASSERT_EQ(r.status, 0) << r.out;
    }
    const Result shown = arvelctl("sites show ARVSIM0000000001 --json" + db);
    ASSERT_EQ(shown.status, 0) << shown.out;
    const QJsonObject s = json(shown).object();
    EXPECT_EQ(s["firmware"].toString(), "3.4");
    EXPECT_EQ(s["board"].toString(), "arvel");
    EXPECT_EQ(s["last_contact_via"].toString(), "usb");
    const fs::path csv = dir / "events.csv";
    const Result events = arvelctl("sites events ARVSIM0000000001 --csv " + csv.string() + db);
    ASSERT_EQ(events.status, 0) << events.out;
    EXPECT_NE(events.out.find("30 events"), std::string::npos) << events.out;
    // The history's table speaks the run's language (it used to be Polish whatever was chosen).
    const Result english = arvelctl("sites events ARVSIM0000000001" + db);
    ASSERT_EQ(english.status, 0) << english.out;
    EXPECT_EQ(english.out.rfind("ID\tDate and time\tEvent\t", 0), 0u) << english.out;
    const Result german = arvelctl("--lang de sites events ARVSIM0000000001" + db);
    ASSERT_EQ(german.status, 0) << german.out;
    EXPECT_EQ(german.out.rfind("ID\tDatum und Uhrzeit\tEreignis\t", 0), 0u) << german.out;

    // --no-registry leaves it alone.
    const std::string other = " --db sqlite:" + (dir / "other.sqlite").string();
    ASSERT_EQ(arvelctl("module info --no-registry --port " + port + other).status, 0);
    const Result none = arvelctl("sites list --json" + other);
    ASSERT_EQ(none.status, 0) << none.out;
    EXPECT_TRUE(json(none).array().isEmpty()) << none.out;

    // The same module in a PostgreSQL registry.
    std::string why;
    const std::string socket = arvel::sites::test::pgSocketDir(why, ARVEL_PG_STATE);
    if (socket.empty())
        GTEST_SKIP() << "PostgreSQL part skipped: " << why;
    const std::string url = arvel::sites::test::freshPgDatabase(socket, "arvelctl_sites", why);
    ASSERT_FALSE(url.empty()) << why;
    ASSERT_EQ(arvelctl("module info --port " + port + " --db '" + url + "'").status, 0);
    const Result pg = arvelctl("sites list --json --db '" + url + "'");
    ASSERT_EQ(pg.status, 0) << pg.out;
    ASSERT_EQ(json(pg).array().size(), 1) << pg.out;
    EXPECT_EQ(json(pg).array()[0].toObject()["module_id"].toString(), "ARVSIM0000000001");
}

// The configuration read gives the site its SIM number and link key, as the window's read does.
TEST_F(ArvelctlSites, ModuleReadGivesTheSiteItsNumberAndKey)
{
    const std::string port = startModule(0);
    ASSERT_FALSE(port.empty());
    Configuration c;
    c.NewConfiguration();
    c.InitDatabaseHeader();
    putAnsi(c.opt.modemNumber, "+48600700800", 16);
    putAnsi(c.comm.tcpipPassword, "Kk12Ll34Mm56Nn78", 16);
    c.StructsToDatabase();
    sim->setImage(std::vector<uint8_t>(c.image.bytes(), c.image.bytes() + DB_IMAGE_SIZE));
    const Result read = arvelctl("module read -o " + (dir / "read.tvk").string() + " --port " + port + db);
    ASSERT_EQ(read.status, 0) << read.out;
    const Result shown = arvelctl("sites show ARVSIM0000000001 --json --show-secrets" + db);
    ASSERT_EQ(shown.status, 0) << shown.out;
    EXPECT_EQ(json(shown).object()["phone"].toString(), "+48600700800");
    EXPECT_EQ(json(shown).object()["link_key"].toString(), "Kk12Ll34Mm56Nn78");
    const Result masked = arvelctl("sites show ARVSIM0000000001" + db);
    EXPECT_EQ(masked.out.find("Kk12Ll34Mm56Nn78"), std::string::npos) << masked.out;
}

TEST_F(ArvelctlSites, EditingImportExportAndSecrets)
{
    writeText(dir / "key", "Ab12Cd34Ef56Gh78\n");
    Result r = arvelctl("sites set A1 --name 'Hala' --phone +48600100200 --key-file " + (dir / "key").string() + db);
    ASSERT_EQ(r.status, 0) << r.out;
    r = arvelctl("sites list --json" + db);
    EXPECT_EQ(r.out.find("Ab12Cd34Ef56Gh78"), std::string::npos) << "a key in a list";
    EXPECT_EQ(json(r).array()[0].toObject()["link_key"].toString(), "********");
    r = arvelctl("sites show A1" + db);
    EXPECT_EQ(r.out.find("Ab12Cd34Ef56Gh78"), std::string::npos) << r.out;
    r = arvelctl("sites show A1 --json --show-secrets" + db);
    EXPECT_EQ(json(r).object()["link_key"].toString(), "Ab12Cd34Ef56Gh78");

    // A key file of one line without its line end (as an editor or printf leaves it) holds the key.
    writeText(dir / "bare", "Zz12Cd34Ef56Gh99");
    ASSERT_EQ(arvelctl("sites set A9 --key-file " + (dir / "bare").string() + db).status, 0);
    r = arvelctl("sites show A9 --json --show-secrets" + db);
    EXPECT_EQ(json(r).object()["link_key"].toString(), "Zz12Cd34Ef56Gh99");
    ASSERT_EQ(arvelctl("sites remove A9" + db).status, 0);

    EXPECT_EQ(arvelctl("sites set A1 --phone 12ab" + db).status, 2);
    writeText(dir / "short", "short\n");
    EXPECT_EQ(arvelctl("sites set A1 --key-file " + (dir / "short").string() + db).status, 2);

    writeText(dir / "in.csv", "module_id;name;customer\r\nB2;Sklep;Żabka\r\n;bez ID;x\r\nC3;Biuro;y\r\n");
    r = arvelctl("sites import " + (dir / "in.csv").string() + db);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("line 3:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sites taken: 2, rows refused: 1"), std::string::npos) << r.out;
    r = arvelctl("sites list --search żABKA --json" + db);
    ASSERT_EQ(json(r).array().size(), 1) << r.out;
    EXPECT_EQ(json(r).array()[0].toObject()["module_id"].toString(), "B2");

    ASSERT_EQ(arvelctl("sites export -o " + (dir / "out.csv").string() + db).status, 0);
    const std::string out = readText(dir / "out.csv");
    EXPECT_NE(out.find("A1,Hala,,,+48600100200,"), std::string::npos) << out;
    EXPECT_EQ(out.find("Ab12Cd34Ef56Gh78"), std::string::npos) << out;
    ASSERT_EQ(arvelctl("sites export --with-keys -o " + (dir / "keys.csv").string() + db).status, 0);
    EXPECT_NE(readText(dir / "keys.csv").find("Ab12Cd34Ef56Gh78"), std::string::npos);

    EXPECT_EQ(arvelctl("sites remove C3" + db).status, 0);
    EXPECT_EQ(arvelctl("sites show C3" + db).status, 1);
    EXPECT_EQ(arvelctl("sites remove C3" + db).status, 1);
}

// Link keys, names and addresses, a site's events and the module's raw memory: every file
// holding them is its owner's alone, also when it replaces a file others could read, or
// one of another user's (which would stay readable to that user).
TEST_F(ArvelctlSites, EveryOutputIsItsOwnersAlone)
{
    const std::string port = startModule(12);
    ASSERT_EQ(arvelctl("module events --port " + port + db).status, 0);
    writeText(dir / "key", "Ab12Cd34Ef56Gh78\n");
    ASSERT_EQ(arvelctl("sites set ARVSIM0000000001 --name Hala --key-file " + (dir / "key").string() + db).status, 0);
    const std::string events = (dir / "events.raw").string();
    const struct {
        std::string command;   // the output's name follows
        std::string output;
    } cases[] = {
        {"sites export --with-keys" + db + " -o ", "keys.csv"},
        {"sites export" + db + " -o ", "names.csv"},
        {"sites events ARVSIM0000000001" + db + " --csv ", "history.csv"},
        {"module events --no-registry --port " + port + " -o ", "events.raw"},
        {"module events --no-registry --port " + port + " --csv ", "module.csv"},
        {"events show " + events + " --csv ", "shown.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const fs::path out = dir / c.output;
        writeText(out, "old");
        fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
        }
        const Result r = arvelctl(c.command + out.string());
        ASSERT_EQ(r.status, 0) << r.out;
        struct stat st {};
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_NE(readText(out), "old");
    }
}

// Half an option never changes data: "--customer" at the end does not blank the customer,
// "--name --db X" does not blank the name, a final "--db" does not write into the default
// registry.
TEST_F(ArvelctlSites, AnOptionWithoutItsValueChangesNothing)
{
    ASSERT_EQ(arvelctl("sites set A1 --name Hala --customer Nowak" + db).status, 0);
    const std::string file = db.substr(db.find("sqlite:") + 7);
    const std::string before = readText(file);
    const std::string defaultRegistry = std::string(std::getenv("XDG_DATA_HOME")) + "/ArvelLTEManager/sites.sqlite";
    const bool defaultThere = fs::exists(defaultRegistry);
    const std::vector<std::string> cases = {"sites set A1" + db + " --customer", "sites set A1 --name" + db,
                                            "sites set A1 --name Sklep --db", "sites import --db",
                                            "sites export -o" + db, "sites events A1 --since" + db};
    for (const std::string& c : cases) {
        SCOPED_TRACE(c);
        const Result r = arvelctl(c);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find("needs a value"), std::string::npos) << r.out;
    }
    EXPECT_EQ(readText(file), before);
    EXPECT_EQ(fs::exists(defaultRegistry), defaultThere);
    const Result shown = arvelctl("sites show A1 --json" + db);
    EXPECT_EQ(json(shown).object()["name"].toString(), "Hala");
    EXPECT_EQ(json(shown).object()["customer"].toString(), "Nowak");
    // An empty value given as such blanks the field, as asked.
    ASSERT_EQ(arvelctl("sites set A1 --customer ''" + db).status, 0);
    EXPECT_EQ(json(arvelctl("sites show A1 --json" + db)).object()["customer"].toString(), "");
}

// Texts of a module (an event's own name), of a file and of the registry (a site's name)
// reach the terminal escaped: no escape sequence, bell or bidirectional override acts on
// it, the table, the list and the JSON alike; the JSON still reads back as the same text.
TEST_F(ArvelctlSites, ModuleAndRegistryTextsReachTheTerminalEscaped)
{
    const std::string hostile = "\x1b[2J\x07\xE2\x80\xAEgpj.exe";   // ESC [2J, BEL, U+202E
    const std::string port = startModule(0);
    std::vector<uint8_t> records(64, 0);
    records[1] = 26; records[2] = 3; records[3] = 1; records[4] = 12;
    records[7] = 78;   // an event named by the text it carries
    std::memcpy(records.data() + 9, hostile.data(), hostile.size());
    sim->setEvents(records);
    ASSERT_EQ(arvelctl("module events --port " + port + " -o " + (dir / "e.raw").string() + db).status, 0);
    ASSERT_EQ(arvelctl("sites set ARVSIM0000000001 --name '" + hostile + "'" + db).status, 0);
    const std::string escaped = "\\x1b[2J\\x07\\u202egpj.exe";
    for (const std::string& c : {"sites events ARVSIM0000000001" + db, "sites list" + db, "sites show ARVSIM0000000001" + db,
                                 "events show " + (dir / "e.raw").string()}) {
        SCOPED_TRACE(c);
        const Result r = arvelctl(c);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(escaped), std::string::npos) << r.out;
        for (const char* raw : {"\x1b", "\x07", "\xE2\x80\xAE"})
            EXPECT_EQ(r.out.find(raw), std::string::npos) << r.out;
    }
    for (const std::string& c : {"sites list --json" + db, "sites show ARVSIM0000000001 --json" + db}) {
        const Result r = arvelctl(c);
        EXPECT_EQ(r.out.find("\xE2\x80\xAE"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\\u202e"), std::string::npos) << r.out;
        const QJsonDocument d = json(r);
        const QJsonObject o = d.isArray() ? d.array()[0].toObject() : d.object();
        EXPECT_EQ(o["name"].toString().toStdString(), hostile);
    }
}

// One rule for a module ID everywhere: `sites set` refuses what it would have stored (an
// empty ID, 300 characters, control characters, a blank in front, a letter outside
// ASCII), a module whose ID breaks it is not kept (and not taken for another module),
// and whatever the registry holds its own export and import take back unchanged.
TEST_F(ArvelctlSites, ModuleIdsFollowOneRuleAndTheExportImportsBack)
{
    for (const std::string& id : std::vector<std::string>{"''", std::string(300, 'A'), "\"$(printf 'ARV\\033[2J\\007')\"",
                                                          "' ARV0000000001'", "Krak\xC3\xB3w"}) {
        SCOPED_TRACE(id.substr(0, 20));
        const Result r = arvelctl("sites set " + id + " --name x" + db);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find("is not a module ID"), std::string::npos) << r.out;
    }
    EXPECT_TRUE(json(arvelctl("sites list --json" + db)).array().isEmpty());

    // Modules whose IDs break the rule: ESC and BEL; a letter of the module's code page
    // (0x8A is Š in Windows-1250), which once became U+FFFD and shared a site with another.
    for (const std::string& moduleId : {std::string("ARV\x1b[2J\x07SIM00001"), std::string("ARV\x8A" "SIM00000001")}) {
        const std::string port = startModule(3, moduleId);
        const Result r = arvelctl("module events --port " + port + db);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("is not kept in the sites registry"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
        sim->stop();
        sim.reset();
    }
    EXPECT_TRUE(json(arvelctl("sites list --json" + db)).array().isEmpty());

    // Awkward but valid values: separators, quotes, line breaks, blanks at the ends, letters.
    writeText(dir / "key", "Zz12Yy34Xx56Ww78\n");
    ASSERT_EQ(arvelctl("sites set 'A-1 ;\"x\"' --name ' Hala, \"Północ\" ' --customer 'Żuraw;S.A.' --address \"$(printf 'ul. Długa 1\\n"
                       "00-001 Kraków')\" --notes \"$(printf 'klucz\\r\\nu portiera\\t!')\" --phone +48600100200 --key-file " +
                       (dir / "key").string() + db)
                  .status,
              0);
    ASSERT_EQ(arvelctl("sites set ZZZZZZZZZZZZZZZZ --name '=1+1'" + db).status, 0);
    const fs::path csv = dir / "all.csv";
    ASSERT_EQ(arvelctl("sites export --with-keys -o " + csv.string() + db).status, 0);
    const std::string other = " --db sqlite:" + (dir / "other.sqlite").string();
    const Result imported = arvelctl("sites import " + csv.string() + other);
    ASSERT_EQ(imported.status, 0) << imported.out;
    EXPECT_NE(imported.out.find("sites taken: 2, rows refused: 0"), std::string::npos) << imported.out;
    const Result a = arvelctl("sites list --json" + db);
    const Result b = arvelctl("sites list --json" + other);
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(arvelctl("sites show 'A-1 ;\"x\"' --json --show-secrets" + other).out,
              arvelctl("sites show 'A-1 ;\"x\"' --json --show-secrets" + db).out);
}

// A NUL in a cell refuses its row with the line and the others are taken, on SQLite as on
// PostgreSQL (which lost the whole import to a raw SQL error); a file with lines ended by
// CR alone, or a heading naming a column twice, is refused with the reason.
TEST_F(ArvelctlSites, BadCsvRowsAndFilesAreRefusedWithTheirReasons)
{
    using namespace std::string_literals;
    writeText(dir / "nul.csv", "module_id,name\r\nA1,Dom\r\nA2,Sk\0lep\r\nA3,Hala\r\n"s);
    std::vector<std::string> dbs = {db};
    std::string why;
    const std::string socket = arvel::sites::test::pgSocketDir(why, ARVEL_PG_STATE);
    if (!socket.empty()) {
        const std::string url = arvel::sites::test::freshPgDatabase(socket, "arvelctl_csv_nul", why);
        ASSERT_FALSE(url.empty()) << why;
        dbs.push_back(" --db '" + url + "'");
    }
    for (const std::string& d : dbs) {
        SCOPED_TRACE(d);
        const Result r = arvelctl("sites import " + (dir / "nul.csv").string() + d);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("nul.csv: line 3: a text holds a NUL character"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("sites taken: 2, rows refused: 1"), std::string::npos) << r.out;
        EXPECT_EQ(json(arvelctl("sites list --json" + d)).array().size(), 2);
    }
    writeText(dir / "mac.csv", "module_id,name\rB1,Dom\rB2,Sklep\r");
    writeText(dir / "twice.csv", "module_id,name,customer,NAME\r\nB1,Dom,x,y\r\n");
    for (const auto& [file, says] : {std::pair<std::string, std::string>{"mac.csv", "line 1: a line ends with CR alone"},
                                     {"twice.csv", "the heading names the column name twice; nothing taken"}}) {
        const Result r = arvelctl("sites import " + (dir / file).string() + db);
        EXPECT_EQ(r.status, 4) << r.out;
        EXPECT_NE(r.out.find(says), std::string::npos) << r.out;
    }
    EXPECT_EQ(json(arvelctl("sites list --json" + db)).array().size(), 2);
}

// 63 MB of empty rows, under the size limit, are read and refused in bounded memory (it took
// 2.9 GB): the first refusals with their lines, then how many more.
TEST_F(ArvelctlSites, AFileOfMillionsOfEmptyRowsIsRefusedInBoundedMemory)
{
    {
        std::ofstream f(dir / "empty.csv", std::ios::binary);
        f << "module_id,name,customer,address,phone,notes\r\n";
        std::string block;
        for (int i = 0; i < 64 * 1024; ++i)
            block += ",,,,,\r\n";
        for (int i = 0; i < 144; ++i)
            f << block;
    }
    ASSERT_GT(fs::file_size(dir / "empty.csv"), 63u << 20);
    const Result r = arvelctl("sites import " + (dir / "empty.csv").string() + db);
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_EQ(r.status, 1) << r.out.substr(0, 300);
    EXPECT_NE(r.out.find("empty.csv: line 1001: module ID empty"), std::string::npos);
    EXPECT_NE(r.out.find("empty.csv: and 9436184 more rows refused"), std::string::npos) << r.out.substr(r.out.size() - 300);
    EXPECT_NE(r.out.find("sites taken: 0, rows refused: 9437184"), std::string::npos);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const long bound = 1536 * 1024;   // the sanitizers keep freed memory in quarantine (256 MB) and shadow the rest
#else
    const long bound = 512 * 1024;    // the file twice over, not gigabytes
#endif
    EXPECT_LT(usage.ru_maxrss, bound) << "kB at most";
}

// Another program's SQLite file named by --db is refused untouched, even by `sites list`;
// names that keep nothing, or begin with a blank, are usage errors before anything runs.
TEST_F(ArvelctlSites, ForeignFilesAndNamesThatKeepNothingAreRefused)
{
    const fs::path foreign = dir / "shop.db";
    ASSERT_EQ(arvel::testing::runCommandLine("python3 -c \"import sqlite3; c = sqlite3.connect('" + foreign.string() +
                                             "'); c.execute('pragma journal_mode=wal'); c.execute('create table sites (sku text)');"
                                             " c.commit(); c.close()\"").status, 0);
    const std::string before = readText(foreign);
    for (const std::string& command :
         std::vector<std::string>{"sites list", "sites set A1 --name x", "sites import " + (dir / "none.csv").string()}) {
        writeText(dir / "none.csv", "module_id\nA1\n");
        const Result r = arvelctl(command + " --db sqlite:" + foreign.string());
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("not a sites registry"), std::string::npos) << r.out;
    }
    EXPECT_EQ(readText(foreign), before);
    EXPECT_FALSE(fs::exists(foreign.string() + "-wal"));

    const std::string port = startModule(0);
    const fs::path here = fs::current_path();
    for (const char* name : {"':memory:'", "sqlite::memory:", "sqlite:file::memory:", "' sqlite:sites.sqlite'"}) {
        SCOPED_TRACE(name);
        Result r = arvelctl(std::string("sites list --db ") + name);
        EXPECT_EQ(r.status, 2) << r.out;
        r = arvelctl("module info --port " + port + " --db " + name);
        EXPECT_EQ(r.status, 2) << r.out;
    }
    EXPECT_EQ(sim->stats().identifies, 0);   // the module was not even asked
    EXPECT_FALSE(fs::exists(here / " sqlite:"));
}

// --timeout holds for the registry too: another connection holding a table lock kept
// `module events --timeout 15` for 59 s. Now the registry gets what is left of the
// command's time, says that it did not answer in time, and the module's work stands.
TEST_F(ArvelctlSites, TheCommandsTimeoutBoundsTheRegistry)
{
    std::string why;
    const std::string socket = arvel::sites::test::pgSocketDir(why, ARVEL_PG_STATE);
    if (socket.empty())
        GTEST_SKIP() << "needs the PostgreSQL test server: " << why;
    const std::string url = arvel::sites::test::freshPgDatabase(socket, "arvelctl_locked", why);
    ASSERT_FALSE(url.empty()) << why;
    const std::string port = startModule(20);
    ASSERT_EQ(arvelctl("module info --port " + port + " --db '" + url + "'").status, 0);
    QSqlDatabase holder = arvel::sites::test::pgConnection(socket, "arvelctl_locked", "holder");
    ASSERT_TRUE(holder.open());
    {
        QSqlQuery lock(holder);
        ASSERT_TRUE(lock.exec("BEGIN"));
        ASSERT_TRUE(lock.exec("LOCK TABLE events IN ACCESS EXCLUSIVE MODE"));
        const auto began = std::chrono::steady_clock::now();
        const Result r = arvelctl("module events --timeout 4 --port " + port + " --db '" + url + "'");
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(6));
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("Events read successfully: 20"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("the database did not answer in time"), std::string::npos) << r.out;
        ASSERT_TRUE(lock.exec("ROLLBACK"));
    }
    // The server ends the connections while the command waits for the lock: the work is
    // taken up again on a fresh connection, and Qt's driver warnings ("QSqlQuery::exec:
    // database not open") do not reach the terminal as raw lines.
    {
        QSqlQuery lock(holder);
        ASSERT_TRUE(lock.exec("BEGIN"));
        ASSERT_TRUE(lock.exec("LOCK TABLE events IN ACCESS EXCLUSIVE MODE"));
        Result r;
        std::thread command([&] { r = arvelctl("module events --port " + port + " --db '" + url + "'"); });
        QSqlDatabase admin = arvel::sites::test::pgConnection(socket, "postgres", "admin");
        ASSERT_TRUE(admin.open());
        QSqlQuery q(admin);
        bool waiting = false;
        for (int i = 0; i < 400 && !waiting; ++i) {
            waiting = q.exec("SELECT count(*) FROM pg_stat_activity WHERE datname = 'arvelctl_locked'"
                             " AND wait_event_type = 'Lock'") && q.next() && q.value(0).toInt() > 0;
            if (!waiting)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(waiting);
        EXPECT_TRUE(q.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = 'arvelctl_locked'"));
        command.join();
        EXPECT_EQ(r.status, 0) << r.out;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(line.rfind("arvelctl: ", 0) == 0 || line.rfind("Events read successfully", 0) == 0) << line;
        q = QSqlQuery();
        admin.close();
        admin = QSqlDatabase();
        QSqlDatabase::removeDatabase("admin");
    }
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase("holder");
}

TEST_F(ArvelctlSites, UnusableDatabasesAreNamedAndLeftAlone)
{
    writeText(dir / "damaged.sqlite", std::string(4096, 'x'));
    Result r = arvelctl("sites list --db sqlite:" + (dir / "damaged.sqlite").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("damaged"), std::string::npos) << r.out;
    EXPECT_EQ(readText(dir / "damaged.sqlite"), std::string(4096, 'x'));
    // A --db that names no usable database is a usage error.
    r = arvelctl("sites list --db postgresql://tech:secret@localhost/db");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("pgpass"), std::string::npos) << r.out;
    // The module work itself goes on when the registry cannot be used.
    const std::string port = startModule(0);
    r = arvelctl("module info --port " + port + " --db sqlite:" + (dir / "damaged.sqlite").string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("module ID: ARVSIM0000000001"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("damaged"), std::string::npos) << r.out;
}

// What a person reads comes in the run's language; what a machine reads does not change.
TEST_F(ArvelctlSites, MessagesSpeakTheChosenLanguage)
{
    const struct {
        std::string command;  // before the database option
        int status;
        std::vector<std::string> says;
        std::string notSays;  // the English of the same message
    } cases[] = {
        {"--lang de sites show NOPE", 1, {"arvelctl: kein Objekt NOPE\n"}, "no site"},
        {"ARVEL_LANG=pl " ARVELCTL_PATH " sites set A1 --phone 12ab", 2, {"numer karty SIM może zawierać tylko cyfry"},
         "SIM number"},
        {"sites --lang cs events A1 --since 2024", 2, {"--since vyžaduje datum ve tvaru YYYY-MM-DD"}, "wants a date"},
        {"--lang sv sites frob", 2, {"okänt kommando för objektregistret 'frob'", "användning: arvelctl sites"},
         "unknown sites command"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const bool withEnv = c.command.rfind("ARVEL_LANG=", 0) == 0;
        const Result r = withEnv ? arvel::testing::runCommandLine(c.command + db) : arvelctl(c.command + db);
        EXPECT_EQ(r.status, c.status) << r.out;
        for (const std::string& text : c.says)
            EXPECT_NE(r.out.find(text), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(c.notSays), std::string::npos) << r.out;
    }

    // An import with a refused row: the row in the window's words, the summary translated.
    writeText(dir / "in.csv", "module_id;name\r\nB2;Sklep\r\n;bez ID\r\nC3;Biuro\r\n");
    Result r = arvel::testing::runCommandLine("ARVEL_LANG=pl " ARVELCTL_PATH " sites import " + (dir / "in.csv").string() + db);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("in.csv: wiersz 3: ID modułu puste"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("przyjęto obiektów: 2, odrzucono wierszy: 1"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("taken"), std::string::npos) << r.out;

    // Labels for a person, the same JSON for a program.
    r = arvelctl("--lang de sites show B2" + db);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Objektname:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("module_id"), std::string::npos) << r.out;
    const Result json1 = arvelctl("--lang de sites show B2 --json" + db);
    const Result json2 = arvelctl("--lang en sites show B2 --json" + db);
    EXPECT_EQ(json1.out, json2.out);
    EXPECT_EQ(json(json1).object()["name"].toString(), "Sklep");

    // A damaged database, told in German, left as it is.
    writeText(dir / "defekt.sqlite", std::string(4096, 'x'));
    r = arvelctl("--lang de sites list --db sqlite:" + (dir / "defekt.sqlite").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Objektregister: die Datenbankdatei ist beschädigt"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("damaged"), std::string::npos) << r.out;
}

// Groups from the command line, kept in the registry for everyone who uses it; a change set's
// site values from the site the command names.
TEST_F(ArvelctlSites, GroupsAndASitesOwnValues)
{
    for (const char* id : {"ARV0000000000001", "ARV0000000000002", "ARV0000000000003"})
        ASSERT_EQ(arvelctl(std::string("sites set ") + id + " --name Szkoła_" + std::string(id).substr(15) +
                           " --phone +4860010020" + std::string(id).substr(15) + db).status, 0);
    EXPECT_EQ(arvelctl("sites group add Szkoły ARV0000000000001 ARV0000000000003" + db).status, 0);
    EXPECT_EQ(arvelctl("sites group add 'Osiedle Zielone' ARV0000000000002" + db).status, 0);
    // An ID of no site: said, and nothing of the addition kept.
    const Result unknown = arvelctl("sites group add Szkoły ARV0000000000002 ARV0000000000009" + db);
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.out.find("no site ARV0000000000009"), std::string::npos) << unknown.out;
    const Result groups = arvelctl("sites group list --json" + db);
    ASSERT_EQ(groups.status, 0) << groups.out;
    const QJsonArray g = json(groups).array();
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g[1].toObject()["name"].toString(), "Szkoły");
    EXPECT_EQ(g[1].toObject()["sites"].toInt(), 2);
    const Result members = arvelctl("sites list --group Szkoły --json" + db);
    ASSERT_EQ(members.status, 0) << members.out;
    ASSERT_EQ(json(members).array().size(), 2);
    EXPECT_EQ(json(members).array()[1].toObject()["module_id"].toString(), "ARV0000000000003");
    const Result searched = arvelctl("sites list --group Szkoły --search _3" + db);
    EXPECT_EQ(searched.out.find("ARV0000000000001"), std::string::npos) << searched.out;
    EXPECT_NE(searched.out.find("ARV0000000000003"), std::string::npos) << searched.out;
    EXPECT_EQ(arvelctl("sites group remove Szkoły ARV0000000000001" + db).status, 0);
    const Result one = arvelctl("sites group list Szkoły" + db);
    EXPECT_EQ(one.out.find("ARV0000000000001"), std::string::npos) << one.out;
    EXPECT_EQ(arvelctl("sites list --group Nikt" + db).status, 1);
    // Names and IDs by their rules, before the registry is opened.
    EXPECT_EQ(arvelctl("sites group add ' Szkoły' ARV0000000000001" + db).status, 2);
    EXPECT_EQ(arvelctl("sites group add Szkoły 'bad id '" + db).status, 2);
    EXPECT_EQ(arvelctl("sites group add Szkoły" + db).status, 2);

    writeText(dir / "site.txt", "# ArvelLTE change set 1\nboard = any\nSmtpStruct.siteName = {site.name}\n"
                                "OptStruct.modemNumber = {site.phone}\nSmtpStruct.user = {site.customer}\n");
    ASSERT_EQ(arvelctl("tvk new --board arvel -o " + (dir / "a.tvk").string()).status, 0);
    const std::string apply = "tvk apply " + (dir / "a.tvk").string() + " --change " + (dir / "site.txt").string() +
                              " -o " + (dir / "out.tvk").string() + db;
    // The site has no customer yet: it fails with the reason, nothing written.
    const Result lacking = arvelctl(apply + " --site ARV0000000000002");
    EXPECT_EQ(lacking.status, 1);
    EXPECT_NE(lacking.out.find("line 5: the site has no value for the site's customer"), std::string::npos) << lacking.out;
    EXPECT_FALSE(fs::exists(dir / "out.tvk"));
    ASSERT_EQ(arvelctl("sites set ARV0000000000002 --customer Gmina" + db).status, 0);
    const Result applied = arvelctl(apply + " --site ARV0000000000002");
    ASSERT_EQ(applied.status, 0) << applied.out;
    const Result dump = arvelctl("tvk dump " + (dir / "out.tvk").string());
    EXPECT_NE(dump.out.find("SmtpStruct.siteName = \"Szkoła_2\""), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("OptStruct.modemNumber = \"+48600100202\""), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("SmtpStruct.user = \"Gmina\""), std::string::npos) << dump.out;
    EXPECT_EQ(arvelctl(apply + " --site ARV0000000000009").status, 1);
}

TEST(ArvelctlSitesHelp, EveryLanguageHasItsOwnHelp)
{
    const Result english = arvelctl("--lang en sites --help");
    ASSERT_EQ(english.status, 0) << english.out;
    for (const char* lang : {"pl", "it", "de", "cs", "sv", "sk"}) {
        SCOPED_TRACE(lang);
        const Result r = arvelctl(std::string("--lang ") + lang + " sites --help");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out, english.out);
        // Command words and options stay as they are typed.
        EXPECT_NE(r.out.find("export -o CSV [--with-keys]"), std::string::npos) << r.out;
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);   // the PostgreSQL helper's database drivers
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
