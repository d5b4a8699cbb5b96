// The update sequence of the dialog's logic against the emulated bootloader.
#include "bootsim.h"
#include "crc16.h"
#include "devicechoice.h"
#include "flashtest.h"
#include "updatecontroller.h"

#include "tests/support/runprogram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace arvel::flash;
using namespace arvel::bootsim;
using namespace flashtest;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The controller with the link's passes run by the test on its own clock, the way the
// receive thread would run them; events are handled after each pass like posted messages.
struct Rig {
    // The hooks capture this, so a Rig has to stay at the address where it was built. The options
    // go to the emulated device and decide which faults it shows.
    explicit Rig(BootSimOptions options = {})
        : sim(std::move(options))
    {
        UpdateController::Hooks h;
        h.appendLog = [this](const std::string& t) { log += t; };
        h.clearLog = [this]() { log.clear(); };
        h.buttonsChanged = [this](const ButtonStates& b) { shown = b; };
        // Returning before setTransport() leaves the link without a transport, as when no device
        // is found.
        h.openTransport = [this]() {
            if (!deviceThere)
                return false;
            link.setTransport(&sim);
            return true;
        };
        h.closeTransport = [this]() { link.setTransport(nullptr); };
        h.startThread = [this]() { threadRunning = true; };
        // Runs inside the controller's call and does not advance the clock itself. With sendArmed
        // false the loop is skipped and a waiting frame is not sent; the limit of 1000 passes ends
        // it if the frame cannot get out.
        h.stopThread = [this](bool sendArmed) {
            // What the thread does on a stop: let an armed frame go out when asked to.
            for (int i = 0; sendArmed && i < 1000 && link.transmitPending(); ++i)
                link.pass();
            threadRunning = false;
        };
        controller = std::make_unique<UpdateController>(link, std::move(h));
        // Events are only queued here, so the controller is not entered from inside link.pass().
        link.setEventSink([this](BootEvent e) { queue.push_back(std::move(e)); });
    }
    void step()
    {
        if (threadRunning)
            link.pass();
        clock.now += 1;
        // The queue is emptied before the events are handled: a handler may cause new events,
        // which would grow the vector being walked. Such an event waits for the next step.
        auto events = std::move(queue);
        queue.clear();
        for (const auto& e : events)
            controller->handleEvent(e);
    }
    // done is tested before each step and once more after the last, so a condition that already
    // holds costs no time. limitMs counts steps of 1 ms; a done that stays false simply lets that
    // much time pass.
    template <class Pred>
    bool runUntil(Pred done, std::uint64_t limitMs = 60000)
    {
        for (std::uint64_t i = 0; i < limitMs; ++i) {
            if (done())
                return true;
            step();
        }
        return done();
    }
    // Clicks and lets the bootloader answer. ASSERT_TRUE needs a void function and on failure
    // leaves only this one, so the calling test goes on.
    void connect()
    {
        controller->connectClicked();
        ASSERT_TRUE(runUntil([this] { return controller->connected(); }));
    }
    void open(const std::string& content) { controller->fileOpened(std::make_pair(std::string("fw.flsh"), content)); }
    bool logEndsWith(const std::string& tail) const
    {
        // The size is tested first, since the unsigned subtraction would wrap for a log shorter
        // than tail.
        return log.size() >= tail.size() && log.compare(log.size() - tail.size(), tail.size(), tail) == 0;
    }

    // Members are initialised in the order of declaration, so the clock has to stand before the
    // link that is built on it.
    FakeClock clock;
    BootLink link{clock};
    SimTransport sim;
    std::unique_ptr<UpdateController> controller;
    std::vector<BootEvent> queue;
    std::string log;
    ButtonStates shown; // what the dialog was last told to show
    bool threadRunning = false;
    bool deviceThere = true;
};

// crc16(bin) equals the CRC of the file's range only when the size of bin is a multiple of 4; for
// other sizes computeRange() lengthens the range by the low two bits, and matchingCrcLine() has to
// be used.
std::string goodFile(const Bytes& bin, int product = 7)
{
    return flsh(dataRecords(bin), crcLine(crc16(bin)), "v3.1", product);
}

} // namespace

TEST(Update, ConnectShowsTheBootloaderAndEnablesOpen)
{
    Rig rig;
    // Before the first connection the caption is spelled without Polish letters; after a
    // disconnect it is "Połącz". The comparison is exact, so the two must not be mixed up.
    EXPECT_EQ(rig.controller->buttons().connectText, "Polacz");
    EXPECT_FALSE(rig.controller->buttons().openEnabled);
    rig.connect();
    EXPECT_EQ(rig.log, "Jest połączenie z urządzeniem.\nWersja bootloadera: 1.2 \nProdukt: ArvelLTE\n");
    EXPECT_EQ(rig.controller->buttons().connectText, "Rozłącz");
    EXPECT_TRUE(rig.controller->buttons().openEnabled);
    EXPECT_FALSE(rig.controller->buttons().updateEnabled);

    rig.controller->connectClicked(); // disconnect
    // No step() runs between the click and these checks: the disconnect and its last frame
    // complete inside connectClicked(), with the passes run by the stopThread hook.
    EXPECT_TRUE(rig.logEndsWith("Rozłączono\n"));
    EXPECT_EQ(rig.controller->buttons().connectText, "Połącz");
    EXPECT_FALSE(rig.controller->buttons().openEnabled);
    EXPECT_TRUE(rig.sim.device().applicationStarted()); // the disconnect's RunApplication went out
}

TEST(Update, WholeSequenceProgramsAndVerifies)
{
    const Bytes bin = pseudoRandom(4096, 11);
    Rig rig;
    rig.connect();
    rig.open(goodFile(bin));
    ASSERT_TRUE(rig.controller->updateAllowed()) << rig.log;
    EXPECT_TRUE(rig.controller->buttons().updateEnabled);
    rig.controller->updateClicked();
    EXPECT_FALSE(rig.controller->buttons().openEnabled);
    EXPECT_FALSE(rig.controller->buttons().updateEnabled);
    // verified() stays empty until the verification has a result, so this has to hold before it is
    // dereferenced below.
    ASSERT_TRUE(rig.runUntil([&] { return rig.controller->verified().has_value(); }));
    EXPECT_TRUE(*rig.controller->verified());
    EXPECT_TRUE(rig.logEndsWith("Programowanie zakończone.\n" + verifiedTail(crc16(bin)))) << rig.log;
    EXPECT_NE(rig.log.find("Start programowania...\nProszę nie wyłączać zasilania ani nieodłączać kabla!!!\n"),
              std::string::npos);
    // The result may be known before the device starts its application; 50 ms more let the last
    // frame go out.
    rig.runUntil([] { return false; }, 50);
    EXPECT_TRUE(rig.sim.device().applicationStarted());
    EXPECT_TRUE(std::equal(bin.begin(), bin.end(), rig.sim.device().flash().begin()));
    EXPECT_TRUE(rig.controller->buttons().openEnabled);
    EXPECT_TRUE(rig.controller->buttons().updateEnabled);
}

TEST(Update, OpenAndUpdateStayDisabledUntilTheSequenceEnds)
{
    Rig rig;
    rig.connect();
    rig.open(goodFile(pseudoRandom(2048, 3)));
    rig.controller->updateClicked();
    // Waits for the start message, so that programming is under way and not merely requested when
    // the next file arrives.
    ASSERT_TRUE(rig.runUntil([&] { return rig.log.find("Start programowania") != std::string::npos; }));
    EXPECT_FALSE(rig.controller->buttons().openEnabled);
    EXPECT_FALSE(rig.controller->buttons().updateEnabled);
    // Opening another file half-way is refused and the update goes on with the first one.
    rig.open(goodFile(Bytes(2048, 0)));
    EXPECT_EQ(rig.link.withFile([](const FlashFile& f) { return f.softwareVersion(); }), "v3.1");
    ASSERT_TRUE(rig.runUntil([&] { return rig.controller->verified().has_value(); }));
    EXPECT_TRUE(*rig.controller->verified());
}

TEST(Update, SurvivesDroppedReportsAndDamagedAnswers)
{
    BootSimOptions faults;
    faults.applyFault("drop");
    faults.badCrcAnswers = 3;
    const Bytes bin = pseudoRandom(8192, 21);
    Rig rig(faults);
    rig.connect();
    rig.open(goodFile(bin));
    rig.controller->updateClicked();
    // Up to ten minutes of the fake clock, because lost reports and damaged answers cost waits and
    // repeats.
    ASSERT_TRUE(rig.runUntil([&] { return rig.controller->verified().has_value(); }, 600000));
    EXPECT_TRUE(*rig.controller->verified()) << rig.log;
    EXPECT_TRUE(std::equal(bin.begin(), bin.end(), rig.sim.device().flash().begin()));
    // Proves that the fault took effect; without this the test could pass on an undisturbed link.
    EXPECT_GT(rig.sim.device().droppedReports(), 3);
}

TEST(Update, NoAnswerEndsTheSequenceAndRestoresTheButtons)
{
    BootSimOptions silent;
    // Command 3 alone goes unanswered, so the connection still succeeds and the silence begins
    // only after the update click.
    silent.silentCommands = {3};
    Rig rig(silent);
    rig.connect();
    rig.open(goodFile(pseudoRandom(1024, 4)));
    rig.controller->updateClicked();
    const std::uint64_t started = rig.clock.now;
    ASSERT_TRUE(rig.runUntil([&] { return !rig.controller->sequenceActive(); }));
    // Three transmissions 500 ms apart, each given its full wait.
    EXPECT_GE(rig.clock.now - started, 1500u);
    // The three waits make 1500 ms; the 10 ms above them leave room for the steps around the
    // silence.
    EXPECT_LE(rig.clock.now - started, 1510u);
    EXPECT_TRUE(rig.logEndsWith("Brak odpowiedzi. Sprawdź port COM lub kabel\n"));
    EXPECT_TRUE(rig.controller->sequenceFailed());
    EXPECT_FALSE(rig.controller->verified().has_value());
    EXPECT_TRUE(rig.controller->buttons().openEnabled);
    EXPECT_TRUE(rig.controller->buttons().updateEnabled);
    EXPECT_FALSE(rig.sim.device().applicationStarted()); // stays in its bootloader
}

TEST(Update, BootloaderThatNeverAnswersLeavesTheDialogUnconnected)
{
    BootSimOptions silent;
    silent.noAnswer = true;
    Rig rig(silent);
    rig.controller->connectClicked();
    EXPECT_TRUE(rig.logEndsWith("Podłącz zasilanie centrali\n"));
    ASSERT_TRUE(rig.runUntil([&] { return rig.logEndsWith("Brak odpowiedzi. Sprawdź port COM lub kabel\n"); },
                             40000));
    // The clock of a new Rig starts at 0, so now is the whole wait; the limit of 40000 steps lies
    // above the 30000 ms expected.
    EXPECT_GE(rig.clock.now, 30000u);
    EXPECT_FALSE(rig.controller->connected());
    EXPECT_EQ(rig.controller->buttons().connectText, "Polacz");
    EXPECT_FALSE(rig.controller->buttons().openEnabled);
    EXPECT_TRUE(rig.controller->linkActive()); // the transport stays open; pressing connect tries again
}

TEST(Update, FilesThatMustNotBeProgrammedAreRefusedBeforeAnyErase)
{
    const Bytes bin = pseudoRandom(256, 8);
    const std::uint16_t crc = crc16(bin);
    char mismatch[120];
    // 256 is a multiple of 4, so the CRC of the records is crc16(bin) itself; flipping its lowest
    // bit gives the differing value of the '=' line.
    std::snprintf(mismatch, sizeof mismatch, "CRC rekordów pliku %04X nie zgadza się z CRC w linii = (%04X)", crc,
                  crc ^ 1u);
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> lines;
    } cases[] = {
        {"another product", goodFile(bin, 5),
         {"Plik flsh jest dla innego urzadzenia!", "Wersja HW w pliku: 5, HW w urządzeniu :7"}},
        {"no version", flsh(dataRecords(bin), crcLine(crc16(bin)), ""), {"Niepoprawny plik flsh"}},
        {"outside the image", flsh({linear(0x0000), hexRecord(0, 0, {1}), eofRecord()}, "=0000", "v3.1"),
         {"Rekord poza pamięcią programu urządzenia: linia 2, adres 0x80000000", "Niepoprawny plik flsh"}},
        {"no data", flsh({linear(0x1D00), eofRecord()}, "=0000", "v3.1"),
         {"Plik nie zawiera danych do zaprogramowania", "Niepoprawny plik flsh"}},
        // A record line lost: the '=' value no longer belongs to the records, so the device
        // would fail verification after its firmware was erased. Nothing is erased.
        {"CRC of the records", flsh(dataRecords(bin), crcLine(static_cast<std::uint16_t>(crc16(bin) ^ 1)), "v3.1"),
         {mismatch, "Niepoprawny plik flsh"}},
        // Two records for one address: the '=' line matches the image with the last record
        // winning, but the device may keep either block, so it could never be trusted.
        {"overlapping records",
         [&] {
             auto lines = dataRecords(bin);
             lines.insert(lines.end() - 1, hexRecord(0, 0x0008, {0xAA, 0xBB}));
             return flsh(lines, matchingCrcLine(lines), "v3.1");
         }(),
         {"Rekord w linii 18 zapisuje ponownie adres 0x9D000008", "Niepoprawny plik flsh"}},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.connect();
        // The connection messages have to go, because the whole log is compared below, not just
        // its end.
        rig.log.clear();
        rig.open(c.content);
        std::string expected = "Plik otwarty:\nfw.flsh\nWersja oprogramowania pliku: ";
        expected += std::string(c.name) == "no version" ? "unknown" : "v3.1";
        expected += "\n";
        for (const auto& l : c.lines)
            expected += l + "\n";
        EXPECT_EQ(rig.log, expected) << c.name;
        EXPECT_FALSE(rig.controller->updateAllowed()) << c.name;
        EXPECT_FALSE(rig.controller->buttons().updateEnabled) << c.name;
        // The click is made although the button is disabled: updateClicked() itself has to refuse,
        // and 100 ms give an erase time to show up.
        rig.controller->updateClicked();
        rig.runUntil([] { return false; }, 100);
        EXPECT_EQ(rig.sim.device().eraseCount(), 0) << c.name;
    }
    Rig rig;
    rig.connect();
    // nullopt tells the controller that the chosen file could not be read.
    rig.controller->fileOpened(std::nullopt);
    EXPECT_TRUE(rig.logEndsWith("Problem z otwarciem pliku\n"));
    EXPECT_FALSE(rig.controller->updateAllowed());
}

TEST(Update, FailedVerificationLeavesTheDeviceInItsBootloader)
{
    const Bytes bin = pseudoRandom(1024, 6);
    BootSimOptions weak;
    weak.weakFlash = true;
    Rig rig(weak);
    rig.connect();
    // The file is in order and its '=' line matches, so the failure comes from the weak flash of
    // the device.
    rig.open(flsh(dataRecords(bin), crcLine(crc16(bin)), "v3.1"));
    rig.controller->updateClicked();
    ASSERT_TRUE(rig.runUntil([&] { return rig.controller->verified().has_value(); }));
    EXPECT_FALSE(*rig.controller->verified());
    EXPECT_TRUE(rig.logEndsWith("\nBłąd weryfikacji !\nUrządzenie pozostaje w bootloaderze. Aktualizację trzeba "
                                "powtórzyć.\nKoniec\n"))
        << rig.log;
    EXPECT_TRUE(rig.controller->sequenceFailed());
    rig.runUntil([] { return false; }, 50);
    EXPECT_FALSE(rig.sim.device().applicationStarted());
    // Disconnecting does not start the damaged firmware either.
    rig.controller->connectClicked();
    // After an ordinary connection a disconnect does start the application; these 50 ms show that
    // no such frame is still on its way here.
    rig.runUntil([] { return false; }, 50);
    EXPECT_FALSE(rig.controller->connected());
    EXPECT_FALSE(rig.sim.device().applicationStarted());
}

TEST(Update, DisconnectAfterAnInterruptedUpdateDoesNotStartTheFirmware)
{
    Rig rig;
    rig.connect();
    rig.open(goodFile(pseudoRandom(4096, 3)));
    rig.controller->updateClicked();
    // With more than two blocks written the flash holds only part of the new firmware, which must
    // not be started.
    ASSERT_TRUE(rig.runUntil([&] { return rig.sim.device().programBlocks() > 2; }));
    rig.controller->connectClicked();
    rig.runUntil([] { return false; }, 50);
    EXPECT_FALSE(rig.sim.device().applicationStarted());
}

TEST(Update, PulledCableDisconnects)
{
    Rig rig;
    rig.connect();
    rig.open(goodFile(pseudoRandom(4096, 2)));
    rig.controller->updateClicked();
    ASSERT_TRUE(rig.runUntil([&] { return rig.sim.device().programBlocks() > 3; }));
    rig.sim.unplug();
    ASSERT_TRUE(rig.runUntil([&] { return !rig.controller->connected(); }, 200));
    EXPECT_TRUE(rig.logEndsWith("Urządzenie zostało odłączone od USB\nRozłączono\n"));
    EXPECT_EQ(rig.controller->buttons().connectText, "Połącz");
    // Open and update were already disabled by the sequence: the caption alone changed.
    EXPECT_EQ(rig.shown, rig.controller->buttons());
    EXPECT_FALSE(rig.controller->sequenceActive());
    EXPECT_TRUE(rig.controller->sequenceFailed());
}

TEST(Update, NoDeviceLeavesEverythingAsItWas)
{
    Rig rig;
    rig.deviceThere = false;
    // The states are copied before the click, so one comparison covers the whole set of buttons.
    const ButtonStates before = rig.controller->buttons();
    rig.controller->connectClicked();
    EXPECT_EQ(rig.log, "Próba uruchomienia bootloadera\n");
    EXPECT_EQ(rig.controller->buttons(), before);
    EXPECT_FALSE(rig.controller->linkActive());
}
