// The Windows serial port and its discovery: the first usbser port in the registry's order
// (a made-up key under HKEY_CURRENT_USER stands for HARDWARE\DEVICEMAP\SERIALCOMM), COM
// ports above 9 by their device path, ports that are not there, and the reasons in the
// program's language. The port's reads and writes run end to end in the wine_com tests.
#include "link/link.h"
#include "link/portdiscovery.h"
#include "link/serialport.h"

#include "translation/translations.h"
#include "platform/widetext.h"

#include <gtest/gtest.h>

#include <functional>

#include <windows.h>

using namespace arvel;

namespace {

// A registry key of the test's own, with values in the order given.
using Values = std::vector<std::pair<std::string, std::string>>;

class SerialCommKey {
public:
    explicit SerialCommKey(const Values& values)
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, widen(kPath).c_str());
        HKEY key = nullptr;
        ::RegCreateKeyExW(HKEY_CURRENT_USER, widen(kPath).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        for (const auto& [name, data] : values) {
            const std::wstring w = widen(data);
            ::RegSetValueExW(key, widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                             static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
        }
        ::RegCloseKey(key);
    }
    ~SerialCommKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, widen(kPath).c_str()); }
    DiscoveryRoots roots() const
    {
        DiscoveryRoots r;
        r.serialCommKey = "HKCU\\" + kPath;
        return r;
    }

private:
    const std::string kPath = "Software\\ArvelLTEManagerTest\\SERIALCOMM";
};

} // namespace

TEST(PortDiscovery, FirstUsbSerPortInRegistryOrder)
{
    // Two module ports: the one whose value comes first is used, by its device path so that
    // COM12 opens; other serial ports (the motherboard's, a USB adapter's) are never offered.
    // (Windows lists values in the order they were made, wine by name: both agree here.)
    SerialCommKey key(Values{{"\\Device\\Serial0", "COM1"},
                       {"\\Device\\USBSER000", "COM12"},
                       {"\\Device\\VCP0", "COM5"},
                       {"\\Device\\USBSER001", "COM7"}});
    EXPECT_EQ(listModulePorts(key.roots()), (std::vector<std::string>{"\\\\.\\COM12", "\\\\.\\COM7"}));
    const PortChoice c = findModulePort("", key.roots());
    EXPECT_TRUE(c.found);
    EXPECT_EQ(c.device, "\\\\.\\COM12");
    EXPECT_TRUE(c.detail.empty());

    SerialCommKey none(Values{{"\\Device\\Serial0", "COM1"}});
    setLanguage(LangEnglish);
    EXPECT_FALSE(findModulePort("", none.roots()).found);
    EXPECT_EQ(findModulePort("", none.roots()).detail, "no USB modem port (usbser driver) found");
    DiscoveryRoots missingKey;
    missingKey.serialCommKey = "HKCU\\Software\\ArvelLTEManagerTest\\None";
    EXPECT_TRUE(listModulePorts(missingKey).empty());
    setLanguage(LangPolish);
}

TEST(PortDiscovery, AnExplicitPortMustExist)
{
    setLanguage(LangEnglish);
    const PortChoice missing = findModulePort("COM231", {});
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.detail, "COM231 does not exist");
    setLanguage(LangPolish);
}

TEST(CommPort, MissingPortsAndClosedPorts)
{
    TCommPort port;
    EXPECT_EQ(port.portName(), "\\\\.\\COM2");
    port.SetPortName("\\\\.\\COM231");
    try {
        port.Open();
        FAIL() << "a port that is not there opened";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.code(), ECommError::OpenFailed);
        setLanguage(LangEnglish);
        EXPECT_EQ(describeOpenError(port.portName(), e.osError()), "COM231 does not exist (module unplugged?)");
        setLanguage(LangPolish);
    }
    EXPECT_FALSE(port.isOpen());
    // Every I/O operation of a closed port says so (code 7).
    for (auto op : std::vector<std::function<void()>>{[&] { port.PutByte(1); }, [&] { port.GetByte(); },
                                                      [&] { port.InputCount(); }, [&] { port.FlushOutput(); }}) {
        try {
            op();
            ADD_FAILURE() << "no error on a closed port";
        } catch (const ECommError& e) {
            EXPECT_EQ(e.code(), ECommError::NotOpen);
        }
    }
}

TEST(CommPort, WindowsReasonsOfAFailedOpen)
{
    struct Case {
        int lang;
        int error;
        std::string text;
    } cases[] = {
        {LangEnglish, ERROR_ACCESS_DENIED, "COM7 is in use by another program"},
        {LangGerman, ERROR_ACCESS_DENIED, "COM7 wird von einem anderen Programm benutzt"},
        {LangEnglish, ERROR_FILE_NOT_FOUND, "COM7 does not exist (module unplugged?)"},
        {LangPolish, ERROR_FILE_NOT_FOUND, "COM7 nie istnieje (moduł odłączony?)"},
        {LangEnglish, ERROR_NOT_ENOUGH_MEMORY, "cannot open COM7: out of memory"},
    };
    for (const Case& c : cases) {
        setLanguage(c.lang);
        EXPECT_EQ(describeOpenError("\\\\.\\COM7", c.error), c.text);
    }
    setLanguage(LangPolish);
}
