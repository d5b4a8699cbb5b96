// arvelctl module read, write and diff: the configuration between the module and a file.
#include "modulecommands.h"
#include "modulesession.h"

#include "diffprint.h"

#include "model/compare.h"
#include "model/image.h"
#include "storage/settingsfile_io.h"
#include "storage/fileio.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include "ui/appsettings.h"

#include <filesystem>

using namespace arvel;

namespace arvelctl {

// An empty password leaves commPassword as it stands, so the commands can hand on their option
// without first asking whether it was given.
void setPassword(Configuration& c, const QString& password)
{
    if (!password.isEmpty())
        putAnsi(c.comm.commPassword, password.toStdString(), 6);
}

// The read fills s.config(), which is then saved as a settings file. Three failures have exits of
// their own: failWith for the read, FileError for the save, and DamagedImage when the file was
// written but its source failed the checksum.
Exit cmdRead(ModuleSession& s, Io& io, const QString& out, const QString& password)
{
    setPassword(s.config(), password);
    const std::string r = s.run(CMD_READ_CONFIG, 0, {"IDS_133", "IDS_580", "IDS_582"});
    if (r != "IDS_133")
        return failWith(io, r, "cli.module.doing.read");
    // Kept as read, but never passed on unknowingly: saved, the image gets a fresh
    // checksum and its damage could no longer be seen.
    const auto read = s.comm().moduleImage();
    // Tested on the image as it came, before the save. If there is no image to test, the read
    // counts as undamaged.
    const bool damaged = read && !ImageCrcValid(*read);
    const SettingsFileSave saved = saveSettingsFile(s.config(), out.toStdString());
    if (!saved.ok) {
        io.err << "arvelctl: " << toQString(tr(saved.messageId)) << ": " << printable(saved.detail) << "\n";
        return FileError;
    }
    io.out << toQString(tr("IDS_133")) << ": " << printable(out) << "\n";
    if (damaged) {
        io.err << "arvelctl: " << toQString(tr("IDS_READ_IMAGE_CRC")) << "\n";
        return DamagedImage;
    }
    return Ok;
}

// The caller's file is held by reference in the image builder, so it must outlive the run. The
// steps are an optional read, an optional backup and then the write.
Exit cmdWrite(ModuleSession& s, Io& io, Configuration& file, bool diff, const QString& password, const AppSettings* backups)
{
    // The password also reads the module aside for its backup.
    setPassword(s.config(), password);
    // Only a difference write needs the module's present configuration first; any outcome but
    // IDS_133 ends the command before a write is queued.
    if (diff) {
        const std::string r = s.run(CMD_READ_CONFIG, 0, {"IDS_133", "IDS_580", "IDS_582"});
        if (r != "IDS_133")
            return failWith(io, r, "cli.module.doing.readfirst");
    }
    // The file's records go into the image on the communication thread, when the write is built.
    s.observer().imageBuilder = [&file](Configuration& c) {
        copyRecords(file, c);
        return c.StructsToDatabase();
    };
    CliObserver& o = s.observer();
    // Without backups no keeper is set, and the run below holds the write alone.
    if (backups)
        o.backupKeeper = [backups, &s](const DatabaseImage& image, int purpose) {
            return backups->saveModuleBackup(image, s.config().boardType, s.observer().identity_.moduleId,
                                             purpose == kBackupBeforeUpdate);
        };
    const std::set<std::string> outcomes = {"IDS_573", "IDS_578", tr("build.failed")};
    // Backup and write go into one run, in that order, so the copy is taken from the module before
    // its configuration is replaced.
    const std::string r = backups ? s.run({{CMD_BACKUP, kBackupBeforeWrite}, {CMD_WRITE_CONFIG, 0}}, outcomes)
                                  : s.run(CMD_WRITE_CONFIG, 0, outcomes);
    // Looked at before the outcome of the run, so that the user reads why the backup failed and
    // not a general message about the write.
    if (o.backupFailed_) {
        io.err << "arvelctl: " << toQString(tr("backup.failed", {o.backupProblem_})).replace('\n', ' ') << "\n  "
               << txt("cli.module.write.nobackup") << "\n";
        return Failed;
    }
    if (!o.backupPath_.empty())
        io.out << toQString(tr("backup.saved", {std::filesystem::path(o.backupPath_).filename().string()})) << "\n";
    // Nothing to change counts as success, although the run did not end with IDS_573.
    if (s.observer().askedUnchanged_) {
        io.out << toQString(tr("IDS_559")) << " (" << txt("cli.module.write.unchanged") << ")\n";
        return Ok;
    }
    if (r != "IDS_573")
        return failWith(io, r, "cli.module.doing.write");
    // The length divided by three is the number of differences reported: 12 gives 4. Zero or less
    // means the whole image was written.
    const int d = s.comm().lastWriteDiffLength();
    io.out << toQString(tr("IDS_573")) << " ("
           << (d > 0 ? txtn("cli.module.write.difflist", d / 3) : txt("cli.module.write.whole"))
           << ")\n";
    return Ok;
}

// The exit code carries the answer: Ok for no differences, Failed for at least one.
Exit cmdDiff(ModuleSession& s, Io& io, const Configuration& file, bool json, bool showSecrets, const QString& password)
{
    setPassword(s.config(), password);
    const std::string r = s.run(CMD_READ_CONFIG, 0, {"IDS_133", "IDS_580", "IDS_582"});
    // The code failWith returns is dropped for ReadFailed, so a script can tell a failed read from
    // differences found.
    if (r != "IDS_133") {
        failWith(io, r, "cli.module.doing.read");
        return ReadFailed;
    }
    // The module keeps neither the notes nor (in its image) the Plexa user list.
    CompareOptions options;
    options.showSecrets = showSecrets;
    options.notes = false;
    options.users = false;
    const auto diffs = compareConfigurations(file, s.config(), options);
    printDifferences(diffs, json, file.boardType, io.out);
    return diffs.empty() ? Ok : Failed;
}

} // namespace arvelctl
