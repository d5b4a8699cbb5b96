// Settings files (open, save, save as), the versions they carry, and the Plexa
// list's file and module actions.
#include "tokno.h"
#include "filedialogs.h"
#include "fieldmarks.h"

#include "formgrid.h"
#include "rowbuttons.h"
#include "translate.h"

#include "storage/settingsfile_io.h"
#include "storage/fileio.h"
#include "translation/translations.h"
#include "model/recordtext.h"
#include "link/commands.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace arvel {

namespace {
// A version the module gives in tenths, as the window shows it ("3.1").
QString versionNumber(int tenths)
{
    return QLocale().toString(tenths / 10.0, 'f', 1);
}

QString versionText(const QString& format, int tenths)
{
    QString f = format;
    return f.replace("%1.1f", versionNumber(tenths));
}
} // namespace

bool Tokno::ShowModuleVersions(int firmware, int hardware, int structVersion, const QString& identity)
{
    shownVersions_ = {firmware, hardware, true};
    hv_text_->setText(versionText(T("IDS_553"), hardware));
    sv_text_->setText(versionText(T("IDS_554"), firmware));
    boardID_->setText(identity.left(16));
    if (structVersion > DB_STRUCT_VERSION) {
        prompter_->error(this, T("IDS_557"), T("ident.structtoonew").arg(versionNumber(structVersion)));
        return false;
    }
    return true;
}

void Tokno::Wczytaj1Click()
{
    // The question comes before the file dialog, so a refusal leaves the pages and the current
    // name as they are.
    if (!confirmDiscardChanges())
        return;
    odczytplik(currentFileName);
}

void Tokno::Za1Click()
{
    clearFailure();
    // The flag is cleared only by a finished save. If the user cancels or the write fails, the
    // next save asks for a name again.
    if (zapisplik(currentFileName, askFileName))
        askFileName = false;
}

void Tokno::Zapiszjako1Click()
{
    clearFailure();
    // Set before the attempt: after a cancelled or failed save under a new name, a plain save also
    // asks instead of writing silently to the old file.
    askFileName = true;
    if (zapisplik(currentFileName, true))
        askFileName = false;
}

bool Tokno::zapisplik(QString& fileName, bool ask)
{
    if (!pagesStorable() || !confirmInvalidFields(*this, "check.ask.save"))
        return false;
    if (cfg_.boardType == BoardPlexa) {
        if (auto* d = qobject_cast<GridDelegate*>(telefonyplexa_->itemDelegate()))
            d->closeOpenEditor();
        UserListFromPage(telefonyplexa_->rowCount());
    }
    QString path = fileName;
    if (ask || path.isEmpty()) {
        // A configuration without a file is offered under its module's ID, when known.
        const QString id = fileNameFrom(boardID_->text());
        const QString offered = !fileName.isEmpty() ? fileName : id.isEmpty() ? QString() : id + ".tvk";
        path = askSaveFile(*this, this, FileKind::Settings, QString(), offered, T("IDS_136"), "tvk");
        if (path.isEmpty())
            return false;
    }
    cfg_.notes = infomemo_->toPlainText().toStdString();
    const SettingsFileSave r = saveSettingsFile(cfg_, path.toStdString(), settings_.settingsFileKey());
    if (!r.ok) {
        if (r.messageId == "IDS_556") {
            statusFailure(Message("IDS_556"));
            beep(BeepKind::Error);
        } else {
            beep(BeepKind::Error);
            prompter_->error(this, T("IDS_4"), T("IDS_598") + QString::fromStdString(r.detail));
        }
        return false;
    }
    // The full path is kept, so that the next save writes the same file.
    fileName = path;
    const QString name = QFileInfo(path).fileName();
    const size_t bytes = r.bytesWritten;
    // Built at each showing: the size in the form and the digit grouping of the language shown.
    statusText(std::function<QString()>([name, bytes] {
        const QString size = QLocale().toString(static_cast<qulonglong>(bytes));
        return QString::fromStdString(trn("file.saved.size", static_cast<long long>(bytes), {name.toStdString(), size.toStdString()}));
    }));
    beep(BeepKind::Information);
    markSaved();
    for (auto& hook : fileHooks)
        hook(path);
    return true;
}

void Tokno::odczytplik(QString& fileName)
{
    const QString path = askOpenFile(*this, this, FileKind::Settings, QString(), T("IDS_136"));
    if (path.isEmpty())
        return;
    clearFailure();
    // The name changes only when the file opens: a file that fails keeps the window's own.
    if (openSettingsFile(path) && &fileName != &currentFileName)
        fileName = path;
}

bool Tokno::openSettingsFile(const QString& path, bool asOwnFile)
{
    const bool connected = moduleConnected();
    std::optional<uint8_t> board;
    if (linkRunning())
        board = cfg_.boardType;
    const SettingsFileLoad r = loadSettingsFile(cfg_, path.toStdString(), board, settings_.settingsFileKey());
    // The message of the failure, then which file and what is wrong with it in words.
    const QString detail = r.detail.empty() ? QString()
                                            : "\n\n" + QFileInfo(path).fileName() + ": " + QString::fromStdString(r.detail);
    // The status line keeps the failure as a message, its detail too, for a language switch.
    const Message detailLine =
        r.detail.empty() ? Message()
                         : Message::joined({Message::literal(" " + QFileInfo(path).fileName().toStdString() + ": "), r.detailMessage});
    auto fail = [this, detail, detailLine](const char* id) {
        beep(BeepKind::Error);
        statusText(Message::joined({Message(id), detailLine}));
        prompter_->error(this, T("IDS_4"), T(id) + detail);
    };
    if (!r.ok) {
        if (r.messageId == "IDS_292") {
            if (!connected)
                ShowModuleVersions(r.firmwareVersion, r.hardwareVersion, r.structVersion,
                                   QString::fromStdString(r.identity));
            fail("IDS_292");
        } else if (r.messageId == "IDS_538" || r.messageId == "IDS_6") {
            fail(r.messageId.c_str());
        } else {
            fail("IDS_141");
        }
        return false;
    }
    if (!connected)
        ShowModuleVersions(r.firmwareVersion, r.hardwareVersion, r.structVersion, QString::fromStdString(r.identity));
    infomemo_->setPlainText(QString::fromStdString(cfg_.notes));
    StructsToPages();
    if (cfg_.boardType == BoardPlexa)
        UserListToPage();
    if (asOwnFile) {
        currentFileName = path;
    } else {
        currentFileName.clear();
        askFileName = true;
    }
    markSaved();
    beep(BeepKind::Information);
    // A copy padded by a transfer: what it carries is open, and the surplus is said.
    if (r.ignoredBytes > 0) {
        const QString name = QFileInfo(path).fileName();
        statusText(Message::joined({Message::literal(name.toStdString() + ": "), ignoredBytesMessage(r)}));
        ShowPopUp(statusPanelText());
    }
    if (asOwnFile)
        for (auto& hook : fileHooks)
            hook(path);
    return true;
}

// ---- Plexa list: module buttons, CSV, find ----------------------------------------

void Tokno::savelisttodevicebuttonClick()
{
    if (!prompter_->question(this, T("IDS_207"), T("IDS_337")))
        return;
    if (auto* d = qobject_cast<GridDelegate*>(telefonyplexa_->itemDelegate()))
        d->closeOpenEditor();
    UserListFromPage(telefonyplexa_->rowCount());
    queue(CMD_WRITE_USERS, 0, true);
}

void Tokno::readphonesbuttonClick()
{
    // The queue is emptied first, so commands still waiting are dropped in favour of this read.
    // Without a connected module queue() only beeps.
    queue(CMD_READ_USERS, 0, true);
}

void Tokno::clearClick()
{
    // With a module connected its list goes too, and the question says so.
    const bool connected = moduleConnected();
    const QString question = connected ? T("IDS_113") + "\n" + T("IDS_CLEAR_MODULE_TOO") : T("IDS_113");
    if (!prompter_->question(this, T("IDS_207"), question))
        return;
    // One row is left rather than none, and it is then set up again as a starting row.
    telefonyplexa_->setRowCount(1);
    plexaButtons_->decorateRow(0);
    initPlexaRow(0, "a");
    plexaButtons_->renumber();
    // The queue is not emptied here, so commands already waiting run before the clearing. The
    // state from before the question decides, and queue() checks the connection once more.
    if (connected)
        queue(CMD_CLEAR_USERS, 0, false);
}

bool Tokno::exportPlexaCsv(const QString& path)
{
    std::vector<PlexaRow> rows;
    for (int r = 0; r < telefonyplexa_->rowCount(); ++r)
        rows.push_back(plexaRow(r));
    const std::string csv = plexaRowsToCsv(rows);
    // Names and telephone numbers: the file is its owner's alone.
    if (!writeFileReplacing(path.toStdString(), std::vector<uint8_t>(csv.begin(), csv.end()), nullptr,
                            NewFileAccess::Private))
        return false;
    if (telefonyplexa_->rowCount() > PLEXA_MAX_USERS)
        telefonyplexa_->setRowCount(PLEXA_MAX_USERS);
    return true;
}

namespace {

// The refused rows, one line each; a long list ends with how many more there are.
QString refusalReport(const std::vector<UserCsvRefusal>& refused)
{
    constexpr size_t kShown = 15;
    QStringList lines;
    for (size_t i = 0; i < refused.size() && i < kShown; ++i)
        lines << T("IDS_CSV_LINE").arg(refused[i].line) + ": " + T(userCsvFaultTextId(refused[i].fault));
    if (refused.size() > kShown)
        lines << QString::fromStdString(trn("IDS_CSV_MORE", static_cast<long long>(refused.size() - kShown)));
    return lines.join('\n');
}

} // namespace

// Reads and judges the whole file before the table is touched. It returns true only when the rows
// were replaced, so the caller's closing beep is not heard after a refusal, an unusable file or a
// no from the user.
bool Tokno::importPlexaCsv(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        beep(BeepKind::Error);
        return false;
    }
    const QByteArray bytes = f.readAll();
    // The view borrows the memory of bytes, which therefore has to stay alive and unchanged while
    // the rows are read.
    const UserCsvImport r = readUserCsv(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    const QString file = QFileInfo(path).fileName();
    if (r.error != CsvError::None) {
        // Quoting gone wrong leaves no row of the file trustworthy: nothing is taken.
        beep(BeepKind::Error);
        prompter_->error(this, T("IDS_4"),
                         T("IDS_112") + "\n" + file + ": " + T("IDS_CSV_LINE").arg(r.errorLine) + ": " +
                             T(csvErrorTextId(r.error)));
        return false;
    }
    const QString report = refusalReport(r.refused);
    // A file without one usable row does not lead to the replace question, so it cannot empty the
    // list by mistake.
    if (r.rows.empty()) {
        beep(BeepKind::Error);
        prompter_->error(this, T("IDS_4"), T("IDS_CSV_NOTHING").arg(file) + (report.isEmpty() ? "" : "\n\n" + report));
        return false;
    }
    // The question gives the number of rows to come and the number now in the list, and below them
    // the refused rows, so the user agrees knowing what will be left out.
    QString question = T("IDS_CSV_REPLACE").arg(static_cast<int>(r.rows.size())).arg(plexaRowCount());
    if (!r.refused.empty())
        question += "\n\n" + T("IDS_CSV_REFUSED").arg(static_cast<int>(r.refused.size())) + "\n" + report;
    if (!prompter_->question(this, T("IDS_207"), question))
        return false;
    std::vector<PlexaRow> rows;
    rows.reserve(r.rows.size());
    for (const UserCsvRow& u : r.rows)
        rows.push_back(plexaRowFromCsv(u));
    plexaRowsToPage(rows);
    telefonyplexa_->scrollToBottom();
    return true;
}

void Tokno::csveksportClick()
{
    const QString path = askSaveFile(*this, this, FileKind::Csv, T("IDS_94"), "telefony.csv", "*.csv", "csv");
    if (path.isEmpty())
        return;
    if (!exportPlexaCsv(path))
        beep(BeepKind::Error);
}

void Tokno::csvimportClick()
{
    const QString path = askOpenFile(*this, this, FileKind::Csv, T("IDS_249"), "*.csv");
    if (path.isEmpty())
        return;
    if (!path.contains(".csv", Qt::CaseInsensitive)) {
        ShowPopUp(T("IDS_112"));
        statusFailure(Message("IDS_112"));
        beep(BeepKind::Error);
        return;
    }
    if (importPlexaCsv(path))
        beep(BeepKind::Information);
}

// Goes row by row through columns 1 to 4 and stops at the first cell that contains the text,
// whatever its case. It starts at the top on each call, so the same text finds the same row until
// the list changes.
bool Tokno::findInPlexaList(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (int r = 0; r < telefonyplexa_->rowCount(); ++r)
        for (int c = 1; c <= 4; ++c)
            if (cellText(telefonyplexa_, r, c).contains(text, Qt::CaseInsensitive)) {
                telefonyplexa_->scrollToItem(telefonyplexa_->item(r, c), QAbstractItemView::PositionAtCenter);
                telefonyplexa_->selectRow(r);
                return true;
            }
    ShowPopUp(T("IDS_338"));
    return false;
}

void Tokno::searchbuttonClick()
{
    const QString t = prompter_->askText(this, T("searchbutton"), T("searchbutton"));
    // An empty answer ends quietly, without the pop-up for a text that was not found.
    if (!t.isEmpty())
        findInPlexaList(t);
}

} // namespace arvel
