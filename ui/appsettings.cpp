/*
 * Keeps the manager's settings in memory and moves them between its members and an INI file. load
 * takes the user's file or, if there is none, the fallback, and checks numbers before accepting
 * them; save and saveBridge write separate groups of keys, always to the user's file, through
 * writeUserFile. The remaining methods derive things from the loaded values: the backup folder,
 * the scramble key and the defaults of a new configuration. Constructing the object reads nothing,
 * so load has to come before the values reflect a file.
 */
#include "appsettings.h"
#include "userfolders.h"

#include "platform/localtime.h"
#include "translation/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <ctime>

namespace arvel {

AppSettings::AppSettings() : AppSettings(defaultUserFile(), defaultFallbackFile()) {}

AppSettings::AppSettings(QString userFile, QString fallbackFile)
    : userFile_(std::move(userFile)), fallbackFile_(std::move(fallbackFile))
{
}

// Named after the manager whichever program reads them (arvelctl keeps the manager's backups).
QString AppSettings::defaultUserFile()
{
    return userSettingsFile();
}

QString AppSettings::defaultFallbackFile()
{
    // Qt knows this folder only once the application object exists, so the default constructor has
    // to run after it.
    return QCoreApplication::applicationDirPath() + "/config.ini";
}

void AppSettings::load()
{
    // Cleared first, so that each early return below leaves it empty.
    loadedFrom_.clear();
    QString file;
    // One file supplies everything; the two are not merged key by key.
    if (QFileInfo::exists(userFile_))
        file = userFile_;
    else if (!fallbackFile_.isEmpty() && QFileInfo::exists(fallbackFile_))
        file = fallbackFile_;
    if (file.isEmpty())
        return;
    QSettings s(file, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return;
    loadedFrom_ = file;
    bool ok = false;
    // A missing or non-numeric entry sets ok to false, and the member keeps its value.
    const int lang = s.value("ID/LANGID").toInt(&ok);
    if (ok && lang >= 1 && lang <= 7)
        language = lang;
    const int board = s.value("ID/HARDID").toInt(&ok);
    if (ok && (board == 0 || board == 1))
        boardType = board;
    // The current value serves as the default, so a key absent from the file changes nothing.
    port = s.value("ID/PORT", port).toString();
    settingsKeyText = s.value("Security/SettingsFileKey", settingsKeyText).toString();
    scrambleIvHex = s.value("Security/SettingsFileIV", scrambleIvHex).toString();
    defaultCommPassword = s.value("Security/DefaultCommPassword", defaultCommPassword).toString();
    defaultUserPassword = s.value("Security/DefaultUserPassword", defaultUserPassword).toString();
    homePage = s.value("Web/HomePage", homePage).toString();
    bridgeHost = s.value("Bridge/Host", bridgeHost).toString().trimmed();
    const int modulePort = s.value("Bridge/ModulePort").toInt(&ok);
    // Port numbers run from 1 to 65535; with 0, 65536 or a word in the file the earlier port
    // stays.
    if (ok && modulePort > 0 && modulePort < 65536)
        bridgeModulePort = modulePort;
    const int servicePort = s.value("Bridge/ServicePort").toInt(&ok);
    if (ok && servicePort > 0 && servicePort < 65536)
        bridgeServicePort = servicePort;
    bridgeServiceId = s.value("Bridge/ServiceId", bridgeServiceId).toString();
    backupsEnabled = s.value("Backups/Enabled", backupsEnabled).toBool();
    backupFolder = s.value("Backups/Folder", backupFolder).toString().trimmed();
    sitesEnabled = s.value("Sites/Enabled", sitesEnabled).toBool();
    sitesDatabase = s.value("Sites/Database", sitesDatabase).toString().trimmed();
    recentFiles.clear();
    // The stored order is newest first, so of duplicates the newer place survives and entries
    // beyond kRecentFiles are the oldest.
    for (const QString& f : s.value("Window/Recent").toStringList())
        if (!f.isEmpty() && recentFiles.size() < kRecentFiles && !recentFiles.contains(f))
            recentFiles << f;
    windowGeometry = s.value("Window/Geometry").toByteArray();
    lastFolders.clear();
    // Inside the group the keys read as bare kinds, such as "csv"; endGroup takes the prefix off
    // again.
    s.beginGroup("Folders");
    for (const QString& kind : s.childKeys())
        lastFolders.insert(kind, s.value(kind).toString());
    s.endGroup();
}

void AppSettings::addRecentFile(const QString& path)
{
    // Made absolute before comparing, so a file opened by a relative path replaces its older entry
    // instead of standing twice.
    const QString full = QFileInfo(path).absoluteFilePath();
    recentFiles.removeAll(full);
    recentFiles.prepend(full);
    while (recentFiles.size() > kRecentFiles)
        recentFiles.removeLast();
}

QString AppSettings::backupFolderPath() const
{
    if (!backupFolder.isEmpty())
        return backupFolder;
    // Worked out on each call and not stored, so an unset folder stays unset in the settings.
    return userDataFolder() + "/backups";
}

BackupResult AppSettings::saveModuleBackup(const DatabaseImage& image, uint8_t board, const std::string& moduleId,
                                           bool beforeUpdate) const
{
    // Built anew for each backup, so a changed folder counts from the next one on.
    const BackupStore store(backupFolderPath().toStdString());
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localTime(now, tm);
    // The note is written in the language active now and does not follow a later switch.
    return store.save(image, board, moduleId, tm, tr(beforeUpdate ? "backup.note.update" : "backup.note.write"),
                      settingsFileKey());
}

bool AppSettings::writeUserFile(const std::function<void(QSettings&)>& put) const
{
    const QFileInfo info(userFile_);
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // Opens what the file already holds: keys that `put` does not set survive, which lets save and
    // saveBridge leave each other's entries alone.
    QSettings s(userFile_, QSettings::IniFormat);
    put(s);
    // Forces the write now; left to the destructor, a failure would come too late for the status
    // below.
    s.sync();
    return s.status() == QSettings::NoError;
}

bool AppSettings::save() const
{
    // The backup folder, the sites database, and the security and bridge values are left out, so
    // their entries in the file stay as they are.
    return writeUserFile([this](QSettings& s) {
        s.setValue("ID/LANGID", language);
        s.setValue("ID/HARDID", boardType);
        s.setValue("ID/PORT", port);
        s.setValue("Backups/Enabled", backupsEnabled);
        s.setValue("Sites/Enabled", sitesEnabled);
        s.setValue("Window/Recent", recentFiles);
        s.setValue("Window/Geometry", windowGeometry);
        // One key per kind, "Folders/csv" for instance, which load reads back as a group.
        for (auto f = lastFolders.cbegin(); f != lastFolders.cend(); ++f)
            s.setValue("Folders/" + f.key(), f.value());
    });
}

bool AppSettings::saveBridge() const
{
    const bool written = writeUserFile([this](QSettings& s) {
        s.setValue("Bridge/Host", bridgeHost);
        s.setValue("Bridge/ModulePort", bridgeModulePort);
        s.setValue("Bridge/ServicePort", bridgeServicePort);
        s.setValue("Bridge/ServiceId", bridgeServiceId);
    });
    // The permissions are touched only after a successful write, and failing to set them makes the
    // result false too.
    return written && QFile::setPermissions(userFile_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

ScrambleKey AppSettings::settingsFileKey() const
{
    std::array<uint8_t, 8> iv = kDefaultScrambleIv;
    // An initial vector that cannot be parsed is replaced by the default as a whole, whatever the
    // attempt left in the array.
    if (!parseScrambleIv(scrambleIvHex.toStdString(), iv))
        iv = kDefaultScrambleIv;
    // Latin-1 gives one byte per character; UTF-8 would turn a letter such as ó into two and so
    // yield a different key.
    return ScrambleKey::fromText(settingsKeyText.toLatin1().toStdString(), iv);
}

NewConfigurationSettings AppSettings::newConfigurationSettings() const
{
    // Only the two passwords come from the settings; the other fields keep the defaults of their
    // type.
    NewConfigurationSettings n;
    n.commPassword = defaultCommPassword.toStdString();
    n.userPassword = defaultUserPassword.toStdString();
    return n;
}

} // namespace arvel
