// Backups of what the module holds before a module write or a firmware update, the
// "Kopie zapasowe…" window, and the short list of what a module write will change.
#include "pages.h"

#include "ui/tokno.h"
#include "ui/translate.h"
#include "ui/windows/backupswindow.h"
#include "ui/windows/comparewindow.h"

#include "storage/backups.h"
#include "model/compare.h"
#include "rules/fieldnames.h"
#include "model/recordtext.h"
#include "link/commands.h"
#include "link/komunikacja.h"
#include "storage/filepath.h"
#include "platform/localtime.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QDialog>

#include <ctime>
#include <memory>

namespace arvel {

namespace {

// Decodes an image into a complete configuration on the heap. Both sides of the check before a
// write pass through here, so whatever the decoding does to a value happens to both and does not
// count as a difference.
std::unique_ptr<Configuration> decoded(const DatabaseImage& image)
{
    auto c = std::make_unique<Configuration>();
    c->image = image;
    c->DatabaseToStructs();
    // Must follow DatabaseToStructs(), which fills the screen record that is renumbered here.
    ScreenToEditorNumbering(c->screen);
    return c;
}

// The question before a write: how many fields change, every one of them, and whether to go on.
struct WriteChanges {
    QString heading;
    QStringList lines;
    QString ask;
};

WriteChanges writeChanges(const std::vector<ConfigDifference>& diffs, int board)
{
    const std::vector<ShownDifference> shown = showDifferences(diffs, board);
    // The number in the heading is the size of the shown list, not of diffs, so it agrees with the
    // lines below it: three shown entries give a 3 and three lines.
    WriteChanges q{T("writechanges").arg(shown.size()), {}, T("writechanges.ask")};
    for (const ShownDifference& d : shown)
        q.lines << QString::fromStdString(describeDifference(d));
    return q;
}

// The module's configuration against the image about to be written: the list and a
// Yes/No question when anything differs.
WriteConfirm confirmChanges(Tokno& w, const Configuration& config, const DatabaseImage& moduleImage)
{
    // With notes and users left out, a write that differs only there brings up no question.
    CompareOptions options;
    options.notes = false;
    options.users = false;
    // The image of config is compared, not its records, so the image must already hold what will
    // be written when the hook runs.
    const auto diffs = compareConfigurations(*decoded(moduleImage), *decoded(config.image), options);
    if (diffs.empty())
        return WriteConfirm::NothingToShow;
    const WriteChanges q = writeChanges(diffs, w.boardType());
    return w.prompter().questionWithList(&w, "writechanges", T("IDS_207"), q.heading, q.lines, q.ask)
               ? WriteConfirm::Confirmed
               : WriteConfirm::Declined;
}

// Returns whether the write or update may go on: true when backups are switched off or the copy
// was saved, otherwise the user's answer to the question about the failure.
bool keepBackup(Tokno& w, const DatabaseImage* moduleImage, int purpose)
{
    if (!w.settings().backupsEnabled)
        return true;
    const bool update = purpose == kBackupBeforeUpdate;
    QString problem;
    QString saved;
    if (!moduleImage) {
        problem = T("backup.noread");
    } else {
        // The identity comes from the live link when there is one, otherwise from the
        // configuration in the window.
        const std::string moduleId = w.comm() ? w.comm()->buffers().identity.moduleId : w.config().identityText();
        const BackupResult r = w.settings().saveModuleBackup(*moduleImage, w.config().boardType, moduleId, update);
        if (r.ok)
            saved = QString::fromStdString(utf8Name(r.path));
        else
            problem = QString::fromStdString(r.detail);
    }
    if (problem.isEmpty()) {
        const QString name = QFileInfo(saved).fileName();
        // The text is passed as a function, so it holds the file name by value and does not depend
        // on this function's locals.
        w.statusText([name] { return T("backup.saved").arg(name); });
        return true;
    }
    w.beep(BeepKind::Error);
    // Every purpose other than kBackupBeforeUpdate gets the wording for a write.
    return w.prompter().question(&w, T("IDS_4"),
                                 T("backup.failed").arg(problem) + "\n\n" +
                                     T(update ? "backup.goon.update" : "backup.goon.write"));
}

} // namespace

void installBackupTools(Tokno& w)
{
    w.confirmWriteHook = [&w](const Configuration& config, const DatabaseImage& moduleImage) {
        return confirmChanges(w, config, moduleImage);
    };

    // Created once and owned by the main window, so the hooks and connections below can hold the
    // bare pointer.
    auto* window = new TbackupsWindow(&w);
    auto showWindow = [&w, window] {
        // The folder and the switch are read from the settings at each opening, so a change made
        // in between is shown.
        window->showFolder(w.settings().backupFolderPath(), w.settings().backupsEnabled);
        window->show();
        window->raise();
    };
    w.backupHook = [&w, window](const DatabaseImage* moduleImage, int purpose) {
        const bool goOn = keepBackup(w, moduleImage, purpose);
        // Refreshed only after the backup attempt, so a new file is listed. A hidden window can be
        // skipped, since opening it goes through showFolder() again.
        if (window->isVisible())
            window->refresh();
        return goOn;
    };
    QObject::connect(window, &TbackupsWindow::enabledChanged, &w, [&w](bool on) {
        w.settings().backupsEnabled = on;
        w.settings().save();
    });
    QObject::connect(window, &TbackupsWindow::openRequested, &w, [&w](const QString& path) {
        // The question about unsaved changes comes first; if the user declines, the file is not
        // opened and the current configuration stays.
        if (w.confirmDiscardChanges())
            w.openSettingsFile(path, false);
    });
    QObject::connect(window, &TbackupsWindow::compareRequested, &w, [&w](const QString& path) {
        // This function is set by installCompareTools(). It is tested when the request arrives,
        // not when the connection is made.
        if (w.compareWithFile)
            w.compareWithFile(path);
    });

    // The entry is placed after "porownajmodul", which installCompareTools() adds, so that
    // installer has to run first for the anchor to exist.
    if (auto* module = w.findChild<QMenu*>("Modul1"))
        QObject::connect(addMenuActionAfter(w, module, "porownajmodul", "kopiezapasowe"), &QAction::triggered, &w,
                         showWindow);
    w.languageHooks.push_back([window] { window->retranslate(); });
    // The question as a write shows it, for the screenshots (shown without waiting for an answer).
    w.namedViews.push_back({"writechanges", [&w] {
        // Brings edits still on the pages into the records before both copies are taken. Only the
        // copy named after is changed below; the window's own configuration is not.
        w.PagesToStructs();
        auto before = std::make_unique<Configuration>(w.config());
        auto after = std::make_unique<Configuration>(w.config());
        for (int i = 0; i < 8; ++i) {
            putUtf8(after->input.inputs[i].name, "Czujka " + std::to_string(i + 1));
            after->input.inputs[i].onViolation.smsTo = 0x03;
            // Gives each of the eight users a different key fob, 0x1A2B30 for the first up to
            // 0x1A2B37 for the last.
            after->users.entries[i].keyFob = 0x1A2B30u + static_cast<uint32_t>(i);
        }
        after->times.ringTime = static_cast<uint16_t>(after->times.ringTime + 10);
        after->timr.timers[0].mode = 2;
        after->out.outputs[0].controlSources = 0x11;
        putAnsi(after->comm.commPassword, "123456");
        const WriteChanges q = writeChanges(compareConfigurations(*before, *after), w.boardType());
        QDialog* box = listQuestionDialog(&w, "writechanges", T("IDS_207"), q.heading, q.lines, q.ask);
        // The dialog deletes itself when closed, so the returned pointer is good only until then.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        return static_cast<QWidget*>(box);
    }});
    w.namedViews.push_back({"backupswindow", [window, showWindow] {
        showWindow();
        return static_cast<QWidget*>(window);
    }});
}

} // namespace arvel
