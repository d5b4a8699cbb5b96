// One module's complete configuration in memory: the section records (the
// working copy), the three image buffers, and what the settings file keeps
// beside the image (board type, identity text, Plexa user list, notes).
#pragma once

#include "image.h"
#include "records.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace arvel {

enum BoardType : uint8_t { BoardArvel = 0, BoardPlexa = 1 };

// Application settings that seed a new configuration.
struct NewConfigurationSettings {
    std::string commPassword = "583920";  // default communication password
    std::string userPassword = "7294";    // default user password
};

class Configuration {
public:
    Configuration();

    // ---- section records (one per label) ----
    UsersStruct users{};
    InputStruct input{};
    OutStruct out{};
    TestStruct test{};
    TimesStruct times{};
    CountStruct count{};
    SmtpStruct smtp{};
    CommStruct comm{};
    OptStruct opt{};
    GprsCfgStruct gprsCfg{};
    TimrStruct timr{};
    AninpStruct aninp{};
    WireStruct wire{};
    EvntStruct evnt{};
    LogTxtStruct logTxt{};
    ScreenStruct screen{};
    LogBinStruct logBin{};
    HumStruct hum{};

    // ---- image buffers ----
    DatabaseImage image{};
    DatabaseImage previousImage{};
    std::array<uint8_t, DB_DIFF_SIZE> diffBuffer{};

    // ---- kept beside the image ----
    uint8_t boardType = BoardArvel;
    std::array<char, 16> identity{};   // board ID text, NUL-padded
    std::array<PlexaUser, PLEXA_MAX_USERS> plexaUsers{};
    int32_t userCount = 0;
    std::string notes;                 // UTF-8

    // Versions the module reported at identification (ten times the shown number).
    uint8_t moduleFirmwareVersion = 0;
    uint8_t moduleHardwareVersion = 0;

    // Hooks the user interface supplies: collect the pages into the records
    // before a build, and show a status-bar text.
    std::function<void()> pagesToStructs;
    std::function<void(const std::string&)> statusMessage;

    // ---- directory and conversions ----
    bool AddLabel(const char* name, uint16_t size);
    bool StandardLabels();
    void InitDatabaseHeader();
    bool PutStruct(const char* label, const void* record);
    bool GetStruct(const char* label, void* record);
    uint16_t StructsToDatabase();
    bool DatabaseToStructs();
    int16_t DatabaseDiff();
    void ClearImage();

    // Sets every record to its default (the page-showing half belongs to the window).
    void NewConfiguration(const NewConfigurationSettings& settings = {});

    std::string identityText() const;
    void setIdentityText(const std::string& text);

    // Sets the number of Plexa users in use (clamped to the table). Entries that were in use
    // and fall beyond the new count are the users just deleted: they are cleared, so their
    // names and phones reach no file. Entries past the count in use before are left as they
    // are (a settings file keeps the whole table, and a file saved again keeps its bytes).
    void setUserCount(int count);

    // Size of the record that a label names (0 for an unknown label).
    static size_t recordSize(const char* label);

private:
    void* recordFor(const char* label);
};

// The section records of `from` into `to`, its image and what is kept beside it left alone:
// what a module write takes from another configuration when the image is built.
void copyRecords(const Configuration& from, Configuration& to);

// Editor <-> module numbering of the screen tiles' widget types.
void ScreenToModuleNumbering(ScreenStruct& screen);
void ScreenToEditorNumbering(ScreenStruct& screen);

// The standard directory, in order.
struct StandardLabel {
    const char* name;
    uint16_t size;
};
extern const std::array<StandardLabel, 19> kStandardLabels;

// 16 lower-case hexadecimal digits from 8 random bytes of the system's secure source.
std::string generateTcpipPassword();

} // namespace arvel
