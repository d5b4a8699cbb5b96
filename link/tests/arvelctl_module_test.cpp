// arvelctl module as a user runs it, against the emulator on a pseudo-terminal.
#include "emulator/modulesim/modulesim.h"

#include "model/configuration.h"
#include "model/image.h"
#include "model/recordtext.h"
#include "tests/support/runprogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;
using namespace arvel::sim;

namespace {

using Result = arvel::testing::ProgramResult;

using arvel::testing::arvelctl;

// The same in the language of ARVEL_LANG=`lang`.
Result arvelctlIn(const std::string& lang, const std::string& args)
{
    // The second argument is an environment assignment for this one run. A --lang inside `args`
    // still wins over it, as the first row of RefusalsInTheChosenLanguage expects.
    return arvelctl(args, "ARVEL_LANG=" + lang);
}

// Reads in binary mode so that the byte order mark and the \r\n line ends reach the comparisons
// unchanged. A file that cannot be opened gives an empty string, not an error, so callers check
// the command's exit status first.
std::string slurp(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class ArvelctlModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/arvelctl-module-XXXXXX";
        dir = mkdtemp(tmpl);
        // The manager's settings, backups and registry of this test alone, not the user's.
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    }
    fs::path managerFolder(const char* kind) const { return dir / kind / "ArvelLTEManager"; }
    void writeManagerSettings(const std::string& ini) const
    {
        fs::create_directories(managerFolder("config"));
        std::ofstream(managerFolder("config") / "config.ini") << ini;
    }
    std::vector<fs::path> backups() const
    {
        std::vector<fs::path> out;
        if (fs::exists(managerFolder("data") / "backups"))
            for (const auto& e : fs::directory_iterator(managerFolder("data") / "backups"))
                out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }
    void TearDown() override
    {
        if (sim)
            sim->stop();
        fs::remove_all(dir);
    }
    std::string start(int board = 2, uint8_t structVersion = 14, int logCount = 1500)
    {
        ModuleSimOptions o;
        o.boardByte = board;
        o.structVersion = structVersion;
        o.logCount = logCount;
        o.linkPath = (dir / "module").string();
        o.imageFile = (dir / "module.img").string();
        sim = std::make_unique<ModuleSimulator>(o);
        const std::string path = sim->start();
        EXPECT_FALSE(path.empty()) << sim->error();
        return " --port " + path;
    }
    fs::path dir;
    std::unique_ptr<ModuleSimulator> sim;
};

} // namespace

// The steps build on each other: the file read from the module is written back whole, and then
// offered again as a difference.
TEST_F(ArvelctlModule, InfoReadAndWriteBack)
{
    const std::string port = start(3);
    Result info = arvelctl("module info" + port);
    EXPECT_EQ(info.status, 0) << info.out;
    EXPECT_NE(info.out.find("plexa"), std::string::npos);
    EXPECT_NE(info.out.find("ARVSIM0000000001"), std::string::npos);

    const std::string file = (dir / "m.tvk").string();
    Result read = arvelctl("module read -o " + file + port);
    // Fatal, because the writes below need the file that this read produces.
    ASSERT_EQ(read.status, 0) << read.out;
    ASSERT_TRUE(fs::exists(file));

    Result write = arvelctl("module write " + file + port);
    EXPECT_EQ(write.status, 0) << write.out;
    EXPECT_NE(write.out.find("whole image"), std::string::npos);
    EXPECT_EQ(sim->stats().wholeWrites, 1);
    // The emulator keeps what it stored.
    EXPECT_EQ(fs::file_size(dir / "module.img"), arvel::DB_IMAGE_SIZE);

    // The file now equals what the module holds, so the difference is empty. The counter must stay
    // at 1, which shows that --diff did not fall back to a whole write.
    Result again = arvelctl("module write " + file + " --diff" + port);
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_NE(again.out.find("nothing sent"), std::string::npos);
    EXPECT_EQ(sim->stats().wholeWrites, 1);
}

// module write keeps the backup the window keeps (what the module held, in the manager's
// backup folder, the owner's alone) and records its path for the site; with backups off
// (config.ini or --no-backup) it keeps none and the recorded path stays.
TEST_F(ArvelctlModule, WriteKeepsTheWindowsBackupAndRecordsItsPath)
{
    const std::string port = start(2);
    const std::vector<uint8_t> held = sim->image();
    const std::string file = (dir / "m.tvk").string();
    ASSERT_EQ(arvelctl("module read -o " + file + port).status, 0);
    Result write = arvelctl("module write " + file + port);
    ASSERT_EQ(write.status, 0) << write.out;
    auto kept = backups();
    ASSERT_EQ(kept.size(), 1u) << write.out;
    const fs::path backup = kept.front();
    EXPECT_EQ(backup.filename().string().rfind("ARVSIM0000000001_", 0), 0u) << backup;
    EXPECT_NE(write.out.find("Backup saved: " + backup.filename().string()), std::string::npos) << write.out;
    struct stat st {};
    ASSERT_EQ(stat(backup.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The backup is the module's configuration as it was before the write.
    const std::string image = (dir / "backup.img").string();
    ASSERT_EQ(arvelctl("tvk image " + backup.string() + " -o " + image).status, 0);
    const std::string bytes = slurp(image);
    ASSERT_EQ(bytes.size(), arvel::DB_IMAGE_SIZE);
    EXPECT_EQ(0, std::memcmp(bytes.data() + arvel::DB_DATA_START, held.data() + arvel::DB_DATA_START,
                             arvel::DB_DATA_SIZE));
    Result site = arvelctl("sites show ARVSIM0000000001 --json");
    EXPECT_NE(site.out.find("\"last_backup\": \"" + backup.string() + "\""), std::string::npos) << site.out;

    // Switched off: no backup, and the site keeps the path it had.
    for (const std::string& off : {std::string(" --no-backup"), std::string()}) {
        if (off.empty())
            writeManagerSettings("[Backups]\nEnabled=false\n");
        const int writes = sim->stats().wholeWrites;
        write = arvelctl("module write " + file + off + port);
        EXPECT_EQ(write.status, 0) << write.out;
        EXPECT_EQ(sim->stats().wholeWrites, writes + 1);
        EXPECT_EQ(backups().size(), 1u) << off;
        site = arvelctl("sites show ARVSIM0000000001 --json");
        EXPECT_NE(site.out.find("\"last_backup\": \"" + backup.string() + "\""), std::string::npos) << site.out;
    }

    // A backup that cannot be made stops the write: nothing is sent.
    writeManagerSettings("[Backups]\nFolder=" + file + "/backups\n");
    const int writes = sim->stats().wholeWrites;
    write = arvelctl("module write " + file + port);
    EXPECT_EQ(write.status, 1) << write.out;
    EXPECT_NE(write.out.find("The backup of the module's settings could not be saved"), std::string::npos) << write.out;
    EXPECT_NE(write.out.find("--no-backup"), std::string::npos) << write.out;
    EXPECT_EQ(sim->stats().wholeWrites, writes);
}

// Runs the user list, an output and the failure report against one module; the later status check
// relies on the output switched on before it.
TEST_F(ArvelctlModule, UsersOutputsAndSelfTest)
{
    const std::string port = start(3);
    const std::string csv = (dir / "u.csv").string();
    {
        // The inner block closes the stream, so the rows are on disk before arvelctl opens the
        // file.
        std::ofstream f(csv);
        // A comma in a name would split the module's own list line: refused with its line,
        // and nothing is sent.
        f << "Nr,Nazwa,Numer tel.,Grupa,ID pilota\n1,Jan,+48123,b,A1B2\n2,\"Nowak, Anna\",+48500,h,\n"
             "3,Ewa,+48 600,a,\n";
    }
    Result refused = arvelctl("module users write " + csv + port);
    EXPECT_EQ(refused.status, 4) << refused.out;
    EXPECT_NE(refused.out.find("u.csv:3: "), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("u.csv:4: "), std::string::npos) << refused.out;
    EXPECT_EQ(sim->stats().userListWrites, 0);
    {
        // Opening the file again truncates it, so the refused rows are gone. The doubled quotes
        // are CSV escaping for one quote character, which the module's list line can carry.
        std::ofstream f(csv);
        f << "Nr,Nazwa,Numer tel.,Grupa,ID pilota\n1,Jan,+48123,b,A1B2\n2,\"Nowak \"\"Anna\"\"\",+48500,h,\n";
    }
    Result w = arvelctl("module users write " + csv + port);
    ASSERT_EQ(w.status, 0) << w.out;
    const auto lines = sim->userListText();
    ASSERT_GE(lines.size(), 2u);
    // The module's own line differs from the CSV row: the ID is in lower case, and an empty ID is
    // sent as 0 (next line).
    EXPECT_EQ(lines[0], "1,Jan,+48123,b,a1b2");
    EXPECT_EQ(lines[1], "2,Nowak \"Anna\",+48500,h,0");

    // Read back: the same rows, written as the window's export writes them.
    const std::string back = (dir / "back.csv").string();
    Result r = arvelctl("module users read " + back + port);
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(back);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading back reverses that form: a1b2 becomes six upper-case digits, 00A1B2, and the ID 0
    // becomes an empty field. Names with quotes are quoted again and the lines end in \r\n, so the
    // text is not byte for byte the file that was written.
    EXPECT_EQ(text, "Nr,Nazwa,Numer tel.,Grupa,ID pilota\r\n1,Jan,+48123,b,00A1B2\r\n2,\"Nowak \"\"Anna\"\"\",+48500,h,\r\n");

    Result out = arvelctl("module output on 3" + port);
    EXPECT_EQ(out.status, 0) << out.out;
    // Outputs are numbered from 1 and kept as bits from 0, so output 3 is 1 << 2 = 0x04. The
    // status JSON below shows the same state as [0,0,1,0].
    EXPECT_EQ(sim->outputs(), 0x04);

    // One failure bit is enough for self-test to end with 1. The status command further down only
    // reports the state, so it ends with 0 although the bit is still set.
    sim->setFailureBytes(1, 0, 0);
    Result test = arvelctl("module self-test" + port);
    EXPECT_EQ(test.status, 1) << test.out;
    EXPECT_NE(test.out.find("Self-test failed!!!"), std::string::npos) << test.out;

    Result status = arvelctl("module status --json" + port);
    EXPECT_EQ(status.status, 0) << status.out;
    EXPECT_NE(status.out.find("\"outputs\":[0,0,1,0]"), std::string::npos) << status.out;
}

// Separates the exit statuses: 3 when no module can be reached, 2 for a command line that makes no
// sense, 1 when the module is there but the command cannot be done.
TEST_F(ArvelctlModule, FailuresHaveTheirOwnExitStatus)
{
    Result none = arvelctl("module info --port " + (dir / "missing").string());
    EXPECT_EQ(none.status, 3);
    EXPECT_NE(none.out.find("does not exist"), std::string::npos);

    Result usage = arvelctl("module output sideways 9 --port /dev/null");
    EXPECT_EQ(usage.status, 3);  // the port is checked first; /dev/null is no module
    // An unknown command word is refused without a port being named, so the result is 2 and not
    // the 3 of a missing module.
    Result bad = arvelctl("module frobnicate");
    EXPECT_EQ(bad.status, 2);

    const std::string port = start(2);
    Result users = arvelctl("module users read " + (dir / "x.csv").string() + port);
    EXPECT_EQ(users.status, 1);  // an Arvel module has no user list
    // The port still exists, but nothing answers on it. The status is 3 as for a missing port, so
    // the message has to tell the two cases apart. The short --timeout keeps the test quick.
    sim->setSilent(true);
    Result silent = arvelctl("module info --timeout 3" + port);
    EXPECT_EQ(silent.status, 3);
    EXPECT_NE(silent.out.find("does not answer"), std::string::npos);
}

TEST_F(ArvelctlModule, NewerStructureIsNeitherReadNorWrittenWithoutForce)
{
    // Version 15 is one above the 14 that start() uses by default, which the other tests read and
    // write without --force.
    const std::string port = start(2, 15);
    const std::string file = (dir / "m.tvk").string();
    Result read = arvelctl("module read -o " + file + port);
    EXPECT_EQ(read.status, 1) << read.out;
    EXPECT_NE(read.out.find("--force"), std::string::npos) << read.out;
    EXPECT_FALSE(fs::exists(file));
    // The refused read left no file, so one is made offline; the write then has a proper input and
    // its refusal comes from the module's structure version.
    EXPECT_EQ(arvelctl("tvk new --board arvel -o " + file).status, 0);
    Result write = arvelctl("module write " + file + port);
    EXPECT_EQ(write.status, 1) << write.out;
    // Adds both counters, so neither a whole write nor a difference can slip through.
    EXPECT_EQ(sim->stats().wholeWrites + sim->stats().diffWrites, 0) << "nothing may reach the module";
    // The file from `tvk new` is already there at this point; the forced read still ends with 0.
    Result forced = arvelctl("module read --force -o " + file + port);
    EXPECT_EQ(forced.status, 0) << forced.out;
}

// start() sets no password, so right.txt has to match the emulator's default. A wrong password
// ends with 1, a password file that cannot be read with 4.
TEST_F(ArvelctlModule, PasswordFromAFileOrTheEnvironment)
{
    const std::string port = start();
    const std::string file = (dir / "m.tvk").string();
    const std::string wrong = (dir / "wrong.txt").string();
    const std::string right = (dir / "right.txt").string();
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // command runs. The line end in the file must not count as part of the password, or the read
    // with right.txt would fail.
    std::ofstream(wrong) << "111111\n";
    std::ofstream(right) << "583920\n";
    EXPECT_EQ(arvelctl("module read -o " + file + " --password-file " + wrong + port).status, 1);
    EXPECT_EQ(arvelctl("module read -o " + file + " --password-file " + right + port).status, 0);
    EXPECT_EQ(arvelctl("module read -o " + file + " --password-file " + (dir / "missing").string() + port).status, 4);
    // Set in the test process and inherited by the command. It is removed again before the result
    // is checked, so that later commands in this process do not see it.
    setenv("ARVEL_PASSWORD", "111111", 1);
    Result env = arvelctl("module read -o " + file + port);
    unsetenv("ARVEL_PASSWORD");
    EXPECT_EQ(env.status, 1) << "the password from the environment is used: " << env.out;
}


// The module commands write the decoded tables; the offline commands decode the raw
// files they keep into the very same tables, both in the language of the run.
TEST_F(ArvelctlModule, EventsAndLogDecodedOnlineAndOffline)
{
    const std::string port = start(2);
    const std::string raw = (dir / "events.raw").string();
    Result ev = arvelctl("module events -o " + raw + " --csv " + (dir / "online.csv").string() + " --lang pl" + port);
    ASSERT_EQ(ev.status, 0) << ev.out;
    EXPECT_EQ(fs::file_size(raw), 250u * 64);
    Result off = arvelctlIn("pl", "events show " + raw + " --csv " + (dir / "offline.csv").string());
    ASSERT_EQ(off.status, 0) << off.out;
    const std::string online = slurp(dir / "online.csv");
    EXPECT_EQ(online, slurp(dir / "offline.csv"));
    EXPECT_EQ(online.rfind("\xEF\xBB\xBFID,Data i czas,Zdarzenie,Źródło,Dodatkowe informacje\r\n", 0), 0u);
    ASSERT_EQ(arvelctl("module events --csv " + (dir / "online-en.csv").string() + port).status, 0);
    EXPECT_EQ(slurp(dir / "online-en.csv").rfind("\xEF\xBB\xBFID,Date and time,", 0), 0u)
        << slurp(dir / "online-en.csv").substr(0, 80);

    Result table = arvelctl("events show " + raw + " --lang pl");
    EXPECT_EQ(table.status, 0);
    EXPECT_NE(table.out.find("nieznane zdarzenie (kod 38)"), std::string::npos);
    EXPECT_NE(table.out.find("Linia numer: 1"), std::string::npos);
    // Without --lang the table is in the run's language (ARVEL_LANG=en here).
    Result english = arvelctl("events show " + raw + " --board plexa");
    EXPECT_EQ(english.status, 0);
    EXPECT_NE(english.out.find("unknown event (code 38)"), std::string::npos);
    EXPECT_NE(english.out.find("Zone alarm"), std::string::npos);
    Result german = arvelctlIn("de", "events show " + raw);
    EXPECT_NE(german.out.find("Datum und Uhrzeit"), std::string::npos) << german.out.substr(0, 300);
    EXPECT_NE(german.out.find("unbekanntes Ereignis (Code 38)"), std::string::npos) << german.out.substr(0, 300);

    const std::string logRaw = (dir / "log.raw").string();
    Result log = arvelctl("module log -o " + logRaw + " --csv " + (dir / "log-online.csv").string() + port);
    ASSERT_EQ(log.status, 0) << log.out;
    EXPECT_EQ(fs::file_size(logRaw), 1500u * 32);
    Result logOff = arvelctl("log show " + logRaw + " --csv " + (dir / "log-offline.csv").string() + " --xlsx " +
                             (dir / "log.xlsx").string());
    ASSERT_EQ(logOff.status, 0) << logOff.out;
    EXPECT_EQ(slurp(dir / "log-online.csv"), slurp(dir / "log-offline.csv"));
    EXPECT_GT(fs::file_size(dir / "log.xlsx"), 10000u);
    Result logTable = arvelctl("log show " + logRaw + " --lang de");
    EXPECT_NE(logTable.out.find("Temperatur [°C]"), std::string::npos);
    EXPECT_NE(logTable.out.find("1500  "), std::string::npos);
}

// reset-codes sends nothing without --yes; with it the module takes its factory codes, and
// a read then needs the factory password.
TEST_F(ArvelctlModule, ResetCodesNeedsYesAndTheModuleTakesTheFactoryCodes)
{
    const std::string port = start(2);
    arvel::Configuration site;
    site.NewConfiguration();
    arvel::putAnsi(site.comm.commPassword, "111111");
    arvel::putAnsi(site.comm.userPassword, "4321");
    site.InitDatabaseHeader();
    site.StructsToDatabase();
    sim->setImage(std::vector<uint8_t>(site.image.bytes(), site.image.bytes() + arvel::DB_IMAGE_SIZE));
    const Result refused = arvelctl("module reset-codes" + port);
    EXPECT_EQ(refused.status, 2) << refused.out;
    EXPECT_NE(refused.out.find("confirm it with --yes"), std::string::npos) << refused.out;
    EXPECT_EQ(sim->stats().commands, 0);

    const Result done = arvelctl("module reset-codes --yes" + port);
    EXPECT_EQ(done.status, 0) << done.out;
    EXPECT_NE(done.out.find("The module was told to restore its factory codes"), std::string::npos) << done.out;
    EXPECT_EQ(sim->stats().codeResets, 1);
    arvel::Configuration held;
    std::memcpy(held.image.bytes(), sim->image().data(), arvel::DB_IMAGE_SIZE);
    EXPECT_TRUE(arvel::ImageCrcValid(held.image));
    ASSERT_TRUE(held.DatabaseToStructs());
    EXPECT_EQ(arvel::fieldAnsi(held.comm.commPassword), "583920");
    EXPECT_EQ(arvel::fieldAnsi(held.comm.userPassword), "7294");
    // Through the bridge it is allowed as on USB: the check stops at the missing bridge, not at the command.
    const Result remote = arvelctl("module reset-codes --yes --bridge 127.0.0.1:1 --id ARVSIM0000000001 --key 0123456789abcdef");
    EXPECT_EQ(remote.out.find("over USB only"), std::string::npos) << remote.out;
    EXPECT_EQ(remote.status, 3) << remote.out;
}

// A full log: the 16,800 records one read carries are kept, and that the module holds
// 16,990 is said as a warning; the command succeeds.
TEST_F(ArvelctlModule, FullLogKeepsWhatOneReadCarriesAndSaysSo)
{
    const std::string port = start(3, 14, 16990);
    const std::string raw = (dir / "log.raw").string();
    const Result log = arvelctl("module log -o " + raw + port);
    ASSERT_EQ(log.status, 0) << log.out;
    EXPECT_EQ(fs::file_size(raw), 16800u * 32);
    EXPECT_NE(log.out.find("Log read successfully: 16800"), std::string::npos) << log.out;
    EXPECT_NE(log.out.find("arvelctl: 16800 of the log's 16990 records were read"), std::string::npos) << log.out;
    // The last thousand: all of them, no warning.
    const Result last = arvelctl("module log --last1000 -o " + raw + port);
    ASSERT_EQ(last.status, 0) << last.out;
    EXPECT_EQ(fs::file_size(raw), 1000u * 32);
    EXPECT_EQ(last.out.find("records were read"), std::string::npos) << last.out;
}

// What a person reads comes in the run's language; what a program reads (--json, the
// values) stays as it is.
TEST_F(ArvelctlModule, StatusInfoAndResultsInTheChosenLanguage)
{
    const std::string port = start(2);
    // With no failure bit set there would be no text to list, and the check below for a filled
    // "failures" array in the JSON could not pass.
    sim->setFailureBytes(0x01, 0x00, 0x00);
    const Result status = arvelctl("module status --lang de" + port);
    ASSERT_EQ(status.status, 0) << status.out;
    for (const char* german : {"Netzbetreiber", "Versorgung [V]", "Eingänge", "Ausgänge", "Störungen"})
        EXPECT_NE(status.out.find(german), std::string::npos) << german << "\n" << status.out;
    // The search respects case, so each word is spelled as an English caption would show it. One
    // caption left untranslated is enough to fail.
    for (const char* english : {"inputs", "outputs", "failures", "Operator", "Supply"})
        EXPECT_EQ(status.out.find(english), std::string::npos) << english << "\n" << status.out;
    // The captions differ in length; the values still start in one column (counted in
    // characters, as the terminal shows them).
    const auto column = [&](const std::string& caption) {
        // Returns the width of the text before the value on the caption's line. The colon is part
        // of the search, so the same word inside some other text does not match.
        const size_t at = status.out.find(caption + ":");
        EXPECT_NE(at, std::string::npos) << caption;
        // On the first line of the output rfind finds no line end and gives npos; adding 1 wraps
        // to 0, the right start.
        const size_t lineStart = status.out.rfind('\n', at) + 1;
        const size_t value = status.out.find_first_not_of(' ', at + caption.size() + 1);
        // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). The "ä" in
        // "Eingänge" is C3 84: C3 counts and 84 is skipped, so the word is 9 bytes but 8
        // characters wide.
        return std::count_if(status.out.begin() + static_cast<long>(lineStart),
                             status.out.begin() + static_cast<long>(value),
                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    };
    // The captions are 13 and 8 characters long, so the columns are equal only if the shorter one
    // gets more padding, measured in characters and not in bytes.
    EXPECT_EQ(column("Netzbetreiber"), column("Eingänge"));

    const Result json = arvelctlIn("pl", "module status --json" + port);
    ASSERT_EQ(json.status, 0) << json.out;
    // Only the key and the start of a filled array are checked, because the failure text inside it
    // follows the language; the keys and the numeric bytes do not.
    EXPECT_NE(json.out.find("\"failures\":[\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"failureBytes\":[1,0,0]"), std::string::npos) << json.out;

    const Result info = arvelctlIn("pl", "module info" + port);
    EXPECT_EQ(info.status, 0) << info.out;
    EXPECT_NE(info.out.find("ID modułu:"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("ARVSIM0000000001"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("module ID"), std::string::npos) << info.out;

    const std::string file = (dir / "m.tvk").string();
    ASSERT_EQ(arvelctl("module read -o " + file + port).status, 0);
    // The file holds what was just read from this module, but without --diff it is still sent
    // whole, so the message about the whole image has to appear, here in Czech.
    const Result write = arvelctl("module write " + file + " --lang cs" + port);
    EXPECT_EQ(write.status, 0) << write.out;
    EXPECT_NE(write.out.find("celý obraz"), std::string::npos) << write.out;
    EXPECT_EQ(write.out.find("whole image"), std::string::npos) << write.out;
}

TEST_F(ArvelctlModule, StatusJsonListsTheFailureTexts)
{
    const std::string port = start(2);
    // Bits in two different bytes have to give two separate texts. The raw bytes appear beside
    // them as decimal numbers.
    sim->setFailureBytes(0x01, 0x04, 0x00);
    Result st = arvelctl("module status --json" + port);
    ASSERT_EQ(st.status, 0) << st.out;
    // In the tool's language, like the rest of its output.
    EXPECT_NE(st.out.find("\"failures\":[\"AC power loss\",\"No connection to modem\"]"), std::string::npos)
        << st.out;
    EXPECT_NE(st.out.find("\"failureBytes\":[1,4,0]"), std::string::npos) << st.out;
}

// One deadline for the whole command: a module that answers, but at the serial line's
// pace, is given up at the --timeout, and the command ends within a second or so of it.
TEST_F(ArvelctlModule, TimeoutBoundsTheWholeCommand)
{
    // Filled in by hand because start() offers neither the log length nor the pacing. The
    // simulator still goes into the fixture's `sim`, so TearDown stops it.
    ModuleSimOptions o;
    o.boardByte = 2;
    // At 32 bytes a record this is 543680 bytes. 115200 baud with ten bits to a byte carries 11520
    // bytes a second, so the records alone need about 47 seconds, far beyond the 3 allowed.
    o.logCount = 16990;
    o.paced = true;  // 115200 baud: the whole log takes some fifty seconds
    o.linkPath = (dir / "module").string();
    sim = std::make_unique<ModuleSimulator>(o);
    const std::string path = sim->start();
    ASSERT_FALSE(path.empty()) << sim->error();
    for (const char* command : {"log"}) {
        // A steady clock, so that a change of the system time during the run cannot bend the
        // measurement.
        const auto begin = std::chrono::steady_clock::now();
        const Result r = arvelctl(std::string("module ") + command + " --timeout 3 --port " + path);
        const auto took = std::chrono::steady_clock::now() - begin;
        EXPECT_NE(r.status, 0) << command << "\n" << r.out;
        // The 3 seconds of the option plus 1.5 for starting and ending the program. A timeout that
        // began anew with each answer would run well past this.
        EXPECT_LT(took, std::chrono::milliseconds(4500)) << command << "\n" << r.out;
    }
}

// A module whose stored configuration fails its checksum: read as it is, but said, with
// an exit status of its own, so that it is not passed on to other modules unknowingly.
TEST_F(ArvelctlModule, ReadOfADamagedImageIsSaidAndHasItsOwnStatus)
{
    // One byte of the module's image damaged under its stored checksum.
    const std::string port = start(2);
    std::vector<uint8_t> image = sim->image();
    ASSERT_EQ(image.size(), arvel::DB_IMAGE_SIZE);
    // XOR with a nonzero value changes the byte whatever it held, for example 00 to 5A. The stored
    // checksum is left alone and so no longer matches.
    image[500] ^= 0x5A;
    sim->setImage(image);
    const std::string file = (dir / "damaged.tvk").string();
    const Result r = arvelctl("module read -o " + file + port);
    // Status 6 sets this case apart from a refused read, which ends with 1 and leaves no file;
    // here the file is written all the same.
    EXPECT_EQ(r.status, 6) << r.out;
    EXPECT_NE(r.out.find("fails its checksum"), std::string::npos) << r.out;  // in arvelctl's language
    EXPECT_TRUE(fs::exists(file));
}

TEST(ArvelctlOffline, BadArgumentsAndFiles)
{
    // Rows with 2 are mistakes in the command line, rows with 4 are files that cannot be read or
    // written. x.raw does not exist, so its rows also show that options are checked before the
    // file is opened: otherwise they would end with 4. The module commands take whole seconds,
    // hence the refusal of 0.5.
    struct {
        std::string args;
        int status;
    } cases[] = {
        {"events show /nonexistent/events.raw", 4},
        {"log show /nonexistent/log.raw", 4},
        {"events show", 2},
        {"events list x", 2},
        {"events show x.raw --lang fr", 2},
        {"events show x.raw --board other", 2},
        {"log show x.raw --lang", 2},
        {"events show /dev/null --csv /nonexistent/dir/x.csv", 4},
        {"log show /dev/null --xlsx /nonexistent/dir/x.xlsx", 4},
        {"module --verbose", 2},
        {"module --port /dev/null --timeout 5", 2},
        {"module info --timeout 0.5", 2},
    };
    for (const auto& c : cases) {
        const Result r = arvelctl(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    }
}

// Inputs that never end or never answer, and outputs that are no regular files: each is
// refused at once with its reason, and a good output file is never half-replaced.
TEST(ArvelctlOffline, EndlessInputsAndOddOutputsAreRefused)
{
    char tmpl[] = "/tmp/arvelctl-files-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero");
    const std::string zero = (dir / "zero").string();
    std::ofstream(dir / "events.raw", std::ios::binary) << std::string(64 * 3, '\0');
    const std::string raw = (dir / "events.raw").string();
    std::ofstream(dir / "good.csv") << "kept\n";
    const struct {
        std::string args;
        int status;
        const char* says;
    } cases[] = {
        {"events show " + zero, 4, "not a regular file"},
        {"log show " + fifo, 4, "not a regular file"},
        {"script run " + zero, 4, "not a regular file"},
        {"script run " + fifo, 4, "not a regular file"},
        {"script run " + raw + " --timeout 0.0004", 2, "from 0.001"},
        {"module info --password-file " + fifo + " --port /dev/null", 4, "not a regular file"},
        {"events show " + raw + " --csv " + fifo, 4, "not a regular file"},
        {"log show " + raw + " --xlsx " + fifo, 4, "not a regular file"},
    };
    for (const auto& c : cases) {
        const auto begin = std::chrono::steady_clock::now();
        const Result r = arvelctl(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5)) << c.args;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));

    // An input larger than sixteen event memories is refused, not read in part.
    std::ofstream(dir / "huge.raw", std::ios::binary) << std::string(16 * 1200 * 64 + 64, '\0');
    EXPECT_EQ(arvelctl("events show " + (dir / "huge.raw").string()).status, 4);

    // Texts of the records reach the terminal escaped; the CSV file keeps their bytes.
    std::string record(64, '\0');
    record[1] = 25;  // year
    record[2] = 1;   // month
    record[3] = 1;   // day
    record[7] = 78;  // an event that carries a text, from byte 9
    record.replace(9, 6, "A\x1b[2JB");
    std::ofstream(dir / "text.raw", std::ios::binary) << record;
    const Result shown = arvelctl("events show " + (dir / "text.raw").string());
    EXPECT_EQ(shown.out.find('\x1b'), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("A\\x1b[2JB"), std::string::npos) << shown.out;
    ASSERT_EQ(arvelctl("events show " + (dir / "text.raw").string() + " --csv " + (dir / "good.csv").string()).status, 0);
    EXPECT_NE(slurp(dir / "good.csv").find("A\x1b[2JB"), std::string::npos);
    fs::remove_all(dir);
}

// The help of each command in each language: it is there, and (but for English itself)
// not the English one.
TEST(ArvelctlOffline, HelpInEveryLanguage)
{
    for (const char* command : {"module", "events", "log"}) {
        // The English text is fetched first because it is the reference for the other languages;
        // if this fails, comparing them has no meaning.
        const Result english = arvelctl(std::string(command) + " --help --lang en");
        ASSERT_EQ(english.status, 0) << command << "\n" << english.out;
        EXPECT_EQ(english.out.rfind("usage: arvelctl ", 0), 0u) << english.out;
        for (const char* lang : {"pl", "it", "de", "cs", "sv", "sk"}) {
            const Result help = arvelctl(std::string(command) + " --help --lang " + lang);
            EXPECT_EQ(help.status, 0) << command << " " << lang << "\n" << help.out;
            EXPECT_NE(help.out, english.out) << command << " " << lang;
            // Being different from the English help is not enough: a text with only some lines
            // translated would pass that. These two headings catch such a mixture.
            EXPECT_EQ(help.out.find("usage:"), std::string::npos) << command << " " << lang;
            EXPECT_EQ(help.out.find("Exit status"), std::string::npos) << command << " " << lang;
        }
    }
}

// Refusals before any module is touched, in the language of --lang or ARVEL_LANG, with
// none of the English message left.
TEST(ArvelctlOffline, RefusalsInTheChosenLanguage)
{
    char tmpl[] = "/tmp/arvelctl-lang-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    std::ofstream(dir / "partial.raw", std::ios::binary) << std::string(64 + 5, '\0');
    const std::string partial = (dir / "partial.raw").string();
    // Counted messages take their number's plural form: 1 bajt, 3 bajty, 5 bajtów.
    std::ofstream(dir / "one.raw", std::ios::binary) << std::string(64 + 1, '\0');
    std::ofstream(dir / "three.raw", std::ios::binary) << std::string(64 + 3, '\0');
    const std::string one = (dir / "one.raw").string(), three = (dir / "three.raw").string();
    const struct {
        std::string lang, args;
        int status;
        const char* says;
        const char* english;
    } cases[] = {
        {"en", "module info --timeout 0 --lang de", 2, "--timeout erwartet eine ganze Zahl von Sekunden",
         "takes a whole number"},
        {"pl", "module frobnicate", 2, "nieznane polecenie modułu 'frobnicate'", "unknown module command"},
        {"pl", "module frobnicate", 2, "użycie: arvelctl module", "usage:"},
        {"cs", "module info --port " + (dir / "missing").string(), 3, "modul nenalezen:", "no module found"},
        {"it", "module read --port /dev/null", 2, "uso: arvelctl module read -o FILE.tvk", "usage:"},
        {"en", "module info --password 1234567 --port /dev/null --lang sk", 2, "heslo má najviac 6 znakov",
         "at most 6 characters"},
        {"de", "module test-sms x --bridge localhost --id ARVSIM0000000001 --key 0123456789abcdef", 2,
         "'test-sms' geht nur über USB", "over USB only"},
        {"sv", "events show x.raw --board other", 2, "--board tar arvel eller plexa", "takes"},
        {"sv", "events show " + partial, 0, "5 byte efter den sista hela posten utelämnas", "left out"},
        {"pl", "events show " + partial, 0, "pominięto 5 bajtów za ostatnim", "left out"},
        {"pl", "events show " + one, 0, "pominięto 1 bajt za ostatnim", "bajtów"},
        {"pl", "events show " + three, 0, "pominięto 3 bajty za ostatnim", "bajtów"},
        {"en", "events show " + one, 0, "1 byte after the last whole record is left out", "bytes"},
        {"cs", "events show " + three, 0, "3 bajty za posledním", "bajtů"},
        {"de", "log show " + partial + " --xlsx /nonexistent/dir/x.xlsx", 4, "kann nicht geschrieben werden",
         "cannot write"},
    };
    for (const auto& c : cases) {
        const Result r = arvelctlIn(c.lang, c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(r.out.find(c.english), std::string::npos) << c.args << "\n" << r.out;
    }
    fs::remove_all(dir);
}
