/*
 * Stores a module's database image as a time-stamped settings file and prunes that module's older
 * files. The file name is the index: save builds it from the cleaned ID and the local time, and
 * list reads ID, time and sequence back without opening the file, so both must agree on the
 * format. No list is held in memory; save scans the folder again after a successful write and
 * relies on list's newest-first order to choose what to remove.
 */
#include "backups.h"

#include "formats/settingsfile.h"
#include "fileio.h"
#include "translation/systemerror.h"
#include "translation/translations.h"
#include "filepath.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace arvel {

namespace fs = std::filesystem;

namespace {

bool allDigits(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "<id>_<YYYYMMDD>-<HHMMSS>[-N].tvk" → entry; false for any other name.
bool parseName(const std::string& name, BackupEntry& e)
{
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".tvk") != 0)
        return false;
    const std::string stem = name.substr(0, name.size() - 4);
    // The last underscore splits the name, because the ID may contain underscores itself:
    // "A_1_20240131-120000" gives the ID "A_1".
    const size_t us = stem.rfind('_');
    if (us == std::string::npos || us == 0)
        return false;
    const std::string when = stem.substr(us + 1);
    if (when.size() < 15 || when[8] != '-')
        return false;
    const std::string date = when.substr(0, 8), time = when.substr(9, 6);
    if (!allDigits(date) || !allDigits(time))
        return false;
    int sequence = 1;
    if (when.size() > 15) {
        // At most six digits keep stoi within int, so a longer run in a stray file name is refused
        // instead of throwing.
        const std::string seq = when.substr(16);
        if (when[15] != '-' || !allDigits(seq) || seq.size() > 6)
            return false;
        sequence = std::stoi(seq);
    }
    e.moduleId = stem.substr(0, us);
    e.stamp = date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2) + " " + time.substr(0, 2) + ":" +
              time.substr(2, 2) + ":" + time.substr(4, 2);
    e.sequence = sequence;
    return true;
}

bool newerFirst(const BackupEntry& a, const BackupEntry& b)
{
    // The stamp has fixed width with the year first, so comparing the text compares the time. The
    // sequence is compared as a number: 10 is newer than 9.
    if (a.stamp != b.stamp)
        return a.stamp > b.stamp;
    if (a.sequence != b.sequence)
        return a.sequence > b.sequence;
    return a.moduleId < b.moduleId;
}

} // namespace

// Zero is raised to one, since pruning from index 0 in save would delete the backup just written.
BackupStore::BackupStore(const FilePath& dir, size_t keepPerModule) : dir_(dir.path), keep_(std::max<size_t>(keepPerModule, 1)) {}

std::string BackupStore::fileNameId(const std::string& moduleId)
{
    std::string out;
    for (unsigned char c : moduleId) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_';
        out += keep ? static_cast<char>(c) : '_';
    }
    while (!out.empty() && (out.back() == '_' || out.back() == '.'))
        out.pop_back();
    if (out.empty())
        return "unknown";
    if (out.front() == '.')
        out.insert(out.begin(), 'm');
    if (out.size() > 64)
        out.resize(64);
    return out;
}

BackupResult BackupStore::save(const DatabaseImage& image, uint8_t board, const std::string& moduleId,
                               const std::tm& localTime, const std::string& note, const ScrambleKey& key) const
{
    BackupResult r;
    std::error_code ec;
    if (!fs::is_directory(dir_, ec)) {
        fs::create_directories(dir_, ec);
        if (ec) {
            r.detail = tr("backup.detail.folder", {utf8Name(dir_), systemErrorText(ec)});
            return r;
        }
        // The backups hold the module's passwords.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace, ec);
    }

    char when[32];
    std::snprintf(when, sizeof when, "%04d%02d%02d-%02d%02d%02d", localTime.tm_year + 1900, localTime.tm_mon + 1,
                  localTime.tm_mday, localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
    const std::string id = fileNameId(moduleId);
    fs::path path;
    // A second backup in the same second gets "-2", which parseName reads back as its sequence.
    // symlink_status looks at the link itself, so a dangling link counts as taken;
    // writeFileReplacing would follow it.
    for (int n = 1; n < 1000; ++n) {
        path = dir_ / (id + "_" + when + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".tvk");
        if (!fs::exists(fs::symlink_status(path, ec)))
            break;
    }

    auto config = std::make_unique<Configuration>();
    config->image = image;
    config->boardType = board;
    config->setIdentityText(moduleId);
    config->userCount = 0;
    config->notes = note;
    std::string error;
    // A failed write returns before pruning, so the existing backups stay.
    if (!writeFileReplacing(path, encodeSettingsFile(*config, key), &error, NewFileAccess::Private)) {
        r.detail = error;
        return r;
    }
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    r.ok = true;
    r.path = path;

    // Only what this store named is ever removed.
    const auto mine = list(id);
    // With 50 kept and 51 files, only index 50, the last in the order, goes. A failed removal
    // leaves the result ok.
    for (size_t i = keep_; i < mine.size(); ++i)
        fs::remove(mine[i].path, ec);
    return r;
}

std::vector<BackupEntry> BackupStore::list(const std::string& moduleId) const
{
    std::vector<BackupEntry> out;
    // Emptiness is tested first, as fileNameId would turn an empty ID into "unknown" and filter
    // out the other modules.
    const std::string wanted = moduleId.empty() ? std::string() : fileNameId(moduleId);
    std::error_code ec;
    // With error codes instead of exceptions, a missing folder simply gives an empty list.
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        BackupEntry e;
        if (!parseName(utf8Name(it->path().filename()), e))
            continue;
        if (!wanted.empty() && e.moduleId != wanted)
            continue;
        e.path = it->path();
        e.size = it->file_size(ec);
        out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(), newerFirst);
    return out;
}

} // namespace arvel
