// The termios port on a pseudo-terminal, and port discovery on a made-up sysfs tree.
#include "link/link.h"
#include "link/portdiscovery.h"
#include "link/serialport.h"
#include "translation/translations.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <termios.h>
#include <unistd.h>

using namespace arvel;
namespace fs = std::filesystem;

namespace {

// A pseudo-terminal whose master end the test holds.
struct Pty {
    // Opening and unlocking the master comes first, because the slave can't be opened before
    // unlockpt(). ptsname() returns a buffer that the next call may overwrite, so the name is
    // copied into a string.
    int master = -1;
    std::string slave;
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        slave = ptsname(master);
    }
    // Closing the master hangs up the slave side, which is how a test imitates a pulled cable.
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
    void write(const std::string& s) { ASSERT_EQ(::write(master, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
};

struct TempDir {
    fs::path path;
    TempDir()
    {
        // mkdtemp() writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/arvel-link-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

} // namespace

TEST(CommPort, ReadBlockEndsTheTextAfterWhatCame)
{
    Pty pty;
    TCommPort port;
    port.SetPortName(pty.slave);
    port.Open();
    pty.write("abcd");
    // One byte more than the 10 asked for, leaving room for the terminator after a full read. The
    // 0xEE fill proves that the zero at buf[4] was written by ReadBlock() and wasn't there before.
    // Only 4 bytes are sent, so the call must also return with a short count.
    uint8_t buf[11];
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(port.ReadBlock(buf, 10), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "abcd");
    EXPECT_EQ(buf[4], 0);
}

// A refused change must throw and leave both the stored setting and the open line as they were.
TEST(CommPort, RefusalsKeepTheOldSettings)
{
    Pty pty;
    TCommPort port;
    port.SetPortName(pty.slave);
    port.Open();
    try {
        port.SetPortName("/dev/other");
        // Reached only when nothing was thrown; without it a silently accepted name would pass the
        // test.
        FAIL() << "renamed while open";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.code(), ECommError::PortIsOpen);
    }
    EXPECT_EQ(port.portName(), pty.slave);
    try {
        port.SetBaudRate(12345);
        FAIL() << "odd rate accepted";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.code(), ECommError::BadBaudRate);
    }
    EXPECT_EQ(port.baudRate(), 115200u);
    termios tio{};
    // On Linux, asking the master end returns the settings of the slave's line, so this checks the
    // rate really in force and not just the value the port object remembers.
    ASSERT_EQ(tcgetattr(pty.master, &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), B115200);
}

TEST(CommPort, ClosedAndMissingPorts)
{
    TCommPort port;
    try {
        port.PutByte(1);
        FAIL();
    } catch (const ECommError& e) {
        EXPECT_EQ(e.code(), ECommError::NotOpen);
    }
    // No such device exists, so the system's ENOENT must come through in osError() beside the
    // port's own code.
    port.SetPortName("/dev/ttyACM-none");
    try {
        port.Open();
        FAIL();
    } catch (const ECommError& e) {
        EXPECT_EQ(e.code(), ECommError::OpenFailed);
        EXPECT_EQ(e.osError(), ENOENT);
    }
    // A permission error has to point the user to the dialout group. Only that word is checked, so
    // the test doesn't depend on the language set.
    EXPECT_NE(describeOpenError("/dev/ttyACM0", EACCES).find("dialout"), std::string::npos);
}

// A port whose far end goes away (cable pulled) sets portFault at the next read.
TEST(SerialTransport, HangUpSetsPortFault)
{
    // Held by pointer so that the master can be closed in the middle of the test while the port
    // stays open.
    auto pty = std::make_unique<Pty>();
    TCommPort port;
    port.SetPortName(pty->slave);
    port.Open();
    Link link;
    link.portFound = true;
    SerialTransport t(port, link);
    link.setUsbTransport(&t);
    pty->write("Z");
    EXPECT_EQ(link.linkGetByte(200), 'Z');
    // Silence and a lost port both return -1, and only the flags tell them apart: after 20 ms
    // without data readTimedOut is set and portFault stays false, while after the hang-up
    // portFault is set.
    EXPECT_EQ(link.linkGetByte(20), -1);
    EXPECT_TRUE(link.readTimedOut);
    EXPECT_FALSE(link.portFault);
    pty.reset();
    EXPECT_EQ(link.linkGetByte(200), -1);
    EXPECT_TRUE(link.portFault);
    EXPECT_FALSE(link.linkPutByte(1));  // nothing more is tried while the fault stands
}

TEST(SerialTransport, NoPortFoundGivesUpAtOnce)
{
    Pty pty;
    TCommPort port;
    port.SetPortName(pty.slave);
    port.Open();
    Link link;
    SerialTransport t(port, link);
    link.setUsbTransport(&t);
    pty.write("Z");
    // The byte is already waiting, yet the read returns -1 while portFound is false. It isn't
    // consumed either: once the flag is set, the same 'Z' arrives.
    link.portFound = false;
    EXPECT_EQ(link.linkGetByte(5000), -1);
    link.portFound = true;
    EXPECT_EQ(link.linkGetByte(5000), 'Z');
}

TEST(PortDiscovery, FirstCdcAcmPortInNumberOrder)
{
    TempDir dir;
    const fs::path sys = dir.path / "sys";
    const fs::path drivers = dir.path / "drivers";
    fs::create_directories(drivers / "cdc_acm");
    fs::create_directories(drivers / "usb_serial");
    // Builds the part of sysfs that discovery looks at: a directory per port whose device/driver
    // link leads to a directory named after the driver.
    auto tty = [&](const std::string& name, const std::string& driver) {
        fs::create_directories(sys / name / "device");
        fs::create_directory_symlink(drivers / driver, sys / name / "device" / "driver");
    };
    // Number order puts 2 before 10, where plain text order would put ttyACM10 first. ttyACM1 has
    // the lowest number but the wrong driver, ttyUSB0 has the right driver but the wrong name, and
    // ttyS0 has no device at all, so these three are left out.
    tty("ttyACM10", "cdc_acm");
    tty("ttyACM2", "cdc_acm");
    tty("ttyACM1", "usb_serial");
    tty("ttyUSB0", "cdc_acm");
    fs::create_directories(sys / "ttyS0");
    DiscoveryRoots roots{sys.string(), "/dev"};
    EXPECT_EQ(listModulePorts(roots), (std::vector<std::string>{"/dev/ttyACM2", "/dev/ttyACM10"}));
    const PortChoice c = findModulePort("", roots);
    EXPECT_TRUE(c.found);
    EXPECT_EQ(c.device, "/dev/ttyACM2");

    // A missing sysfs directory must count as no port found, not as an error that escapes.
    DiscoveryRoots empty{(dir.path / "none").string(), "/dev"};
    EXPECT_FALSE(findModulePort("", empty).found);
}

TEST(PortDiscovery, ExplicitPortWins)
{
    TempDir dir;
    const fs::path port = dir.path / "module";
    // An ordinary file is enough: an explicit port only has to exist, and it's accepted although
    // the discovery roots lead nowhere.
    std::ofstream(port).put('x');
    const PortChoice c = findModulePort(port.string(), DiscoveryRoots{(dir.path / "none").string(), "/dev"});
    EXPECT_TRUE(c.found);
    EXPECT_EQ(c.device, port.string());
    EXPECT_TRUE(c.detail.empty());

    // The reasons are in the program's language.
    setLanguage(LangEnglish);
    const PortChoice missing = findModulePort((dir.path / "gone").string());
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.detail, (dir.path / "gone").string() + " does not exist");
    const PortChoice none = findModulePort("", DiscoveryRoots{(dir.path / "none").string(), "/dev"});
    EXPECT_EQ(none.detail, "no USB modem port (ttyACM bound to cdc_acm) found");
    setLanguage(LangGerman);
    EXPECT_EQ(findModulePort("", DiscoveryRoots{(dir.path / "none").string(), "/dev"}).detail,
              "kein USB-Modemanschluss gefunden (ttyACM mit dem Treiber cdc_acm)");
    EXPECT_EQ(describeOpenError("/dev/ttyACM0", EBUSY),
              "/dev/ttyACM0 wird von einem anderen Programm benutzt (ModemManager prüft neue ttyACM-Anschlüsse "
              "einige Sekunden lang)");
    // The language is shared by the whole test program, so it's put back for the tests that
    // follow.
    setLanguage(LangPolish);
}
