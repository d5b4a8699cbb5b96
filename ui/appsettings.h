// The manager's own settings ("config.ini"): language, board type and port in the
// section "ID", plus the values that must not be built into the program (the
// settings-file key text and initial vector, the default passwords of a new
// configuration). They are read from the user's configuration directory, or, when
// the user has none yet, from the program's directory (never written there).
#pragma once

#include "storage/backups.h"
#include "model/configuration.h"
#include "formats/scramble.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QSettings;

namespace arvel {

class AppSettings {
public:
    // Files default to <XDG config>/config.ini and <program dir>/config.ini.
    AppSettings();
    AppSettings(QString userFile, QString fallbackFile);

    // Reads the file; a missing or unreadable file leaves the defaults.
    void load();
    // Writes LANGID, HARDID, PORT, the backup switch, the recent files and the window
    // geometry to the user's file; false when it cannot be written.
    bool save() const;
    // Writes the section "Bridge" alone to the user's file, which then is readable by the
    // user only (the service identity is a secret); false when it cannot be written.
    bool saveBridge() const;

    int language = 1;          // LANGID, Polish
    int boardType = 0;         // HARDID
    QString port;              // PORT: the last module port found

    QString settingsKeyText = QString::fromLatin1(kDefaultSettingsKeyText.data(),
                                                  static_cast<int>(kDefaultSettingsKeyText.size()));
    QString scrambleIvHex = "3C910E57D248A61F";
    QString defaultCommPassword = "583920";
    QString defaultUserPassword = "7294";
    QString homePage = "https://www.nuvek.pl";

    // The bridge service (section "Bridge"): no host is built in; the service
    // identity is shared with the bridge service. save() leaves them alone (the demo
    // presets them for its run); saveBridge() writes them, from the settings dialog.
    QString bridgeHost;            // Host
    int bridgeModulePort = 8080;   // ModulePort
    int bridgeServicePort = 8082;  // ServicePort
    QString bridgeServiceId;       // ServiceId, 16 characters

    // Section "Backups": a copy of what the module holds is kept before every module
    // write and firmware update, in `backupFolder` (default: <XDG data>/backups).
    bool backupsEnabled = true;    // Enabled
    QString backupFolder;          // Folder

    // Section "Sites": every module identified, read or written is kept in the sites
    // registry (`sitesDatabase`: a database name; empty: the default SQLite file).
    // The name is read only, never written back.
    bool sitesEnabled = true;      // Enabled
    QString sitesDatabase;         // Database

    // Section "Window": the settings files opened or saved last (newest first) and the
    // window's size and position.
    static constexpr int kRecentFiles = 8;
    QStringList recentFiles;       // Recent
    QByteArray windowGeometry;     // Geometry
    // `path` becomes the newest recent file.
    void addRecentFile(const QString& path);
    // Section "Folders": per kind of file (settings, csv, voice, export, script, text) the
    // folder a file dialog last took one from; file dialogs start there.
    QMap<QString, QString> lastFolders;

    QString backupFolderPath() const;
    // A backup of what a module holds before it is overwritten (a module write, or a firmware
    // update): a settings file in the backup folder, scrambled with the settings-file key.
    BackupResult saveModuleBackup(const DatabaseImage& image, uint8_t board, const std::string& moduleId,
                                  bool beforeUpdate) const;

    ScrambleKey settingsFileKey() const;
    NewConfigurationSettings newConfigurationSettings() const;

    const QString& userFile() const { return userFile_; }
    const QString& fallbackFile() const { return fallbackFile_; }
    // The file the values came from (empty when none existed).
    const QString& loadedFrom() const { return loadedFrom_; }

    static QString defaultUserFile();
    static QString defaultFallbackFile();

private:
    // Opens the user's file (making its folder), lets `put` set values and writes it.
    bool writeUserFile(const std::function<void(QSettings&)>& put) const;

    QString userFile_;
    QString fallbackFile_;
    QString loadedFrom_;
};

} // namespace arvel
