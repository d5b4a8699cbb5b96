// arvelctl module events, log and users: the records the module keeps, read into files
// (and the Plexa user list written back).
#include "modulecommands.h"
#include "modulesession.h"

#include "model/recordtext.h"
#include "translation/translations.h"
#include "events/csv.h"
#include "events/eventdecoder.h"
#include "rules/pagerules.h"

#include <QByteArray>

using namespace arvel;

namespace arvelctl {

bool writeBytes(Io& io, const QString& path, const uint8_t* data, size_t n,
                NewFileAccess access = NewFileAccess::Private)
{
    return writeOutput(io, path, std::string_view(reinterpret_cast<const char*>(data), n), access);
}

Exit cmdEvents(ModuleSession& s, Io& io, bool last100, const QString& raw, const QString& csv)
{
    const std::string r = s.run(CMD_READ_EVENTS, last100 ? 0 : 1, {"IDS_563", "IDS_561"});
    if (r != "IDS_563")
        return failWith(io, r, "cli.module.doing.events");
    const LinkBuffers& b = s.comm().buffers();
    const int n = b.eventCount;
    io.out << toQString(tr("IDS_563")) << ": " << n << "\n";
    if (!raw.isEmpty() && !writeBytes(io, raw, b.events.data(), static_cast<size_t>(n) * LinkBuffers::kEventRecord))
        return FileError;
    if (!csv.isEmpty()) {
        // In the run's language, as `events show` decodes the raw file kept beside it.
        const std::string text =
            events::eventTableCsv(b.events.data(), n, events::tableTexts(language()), s.config().boardType);
        if (!writeBytes(io, csv, reinterpret_cast<const uint8_t*>(text.data()), text.size()))
            return FileError;
    }
    return Ok;
}

Exit cmdLog(ModuleSession& s, Io& io, bool last1000, const QString& raw, const QString& csv)
{
    const std::string r = s.run(CMD_READ_LOG, last1000 ? 0 : 1, {"IDS_145", "IDS_143"});
    if (r != "IDS_145")
        return failWith(io, r, "cli.module.doing.log");
    const LinkBuffers& b = s.comm().buffers();
    const int n = b.logCount;
    io.out << toQString(tr("IDS_145")) << ": " << n << "\n";
    // A full log holds more than one read carries: said, and what came is kept.
    if (b.logReported > n)
        io.err << "arvelctl: " << toQString(tr("IDS_LOG_NOT_ALL", {std::to_string(n), std::to_string(b.logReported)})) << "\n";
    if (!raw.isEmpty() && !writeBytes(io, raw, b.log.data(), static_cast<size_t>(n) * LinkBuffers::kLogRecord))
        return FileError;
    if (!csv.isEmpty()) {
        const std::string text = events::logTableCsv(b.log.data(), n, events::tableTexts(language()));
        if (!writeBytes(io, csv, reinterpret_cast<const uint8_t*>(text.data()), text.size()))
            return FileError;
    }
    return Ok;
}

Exit cmdUsers(ModuleSession& s, Io& io, const QString& mode, const QString& path)
{
    Configuration& c = s.config();
    if (c.boardType != BoardPlexa) {
        io.err << "arvelctl: " << txt("cli.module.users.arvel") << "\n";
        return Failed;
    }
    if (mode == "read") {
        const std::string r = s.run(CMD_READ_USERS, 0, {"IDS_167", "IDS_170"});
        if (r != "IDS_167")
            return failWith(io, r, "cli.module.doing.readusers");
        std::vector<PlexaRow> rows;
        for (int i = 0; i < c.userCount; ++i)
            rows.push_back(plexaRowFromUser(c.plexaUsers[static_cast<size_t>(i)]));
        // The columns named as the file format names them (the import skips this line);
        // a file is read by programs as well, so the heading is not translated.
        const QByteArray text = ("Nr,Nazwa,Numer tel.,Grupa,ID pilota\r\n" + toQString(plexaRowsToCsv(rows))).toUtf8();
        // Names and telephone numbers: a new file is the owner's alone.
        if (!writeBytes(io, path, reinterpret_cast<const uint8_t*>(text.constData()), static_cast<size_t>(text.size()),
                        NewFileAccess::Private))
            return FileError;
        io.out << toQString(tr("IDS_167")).trimmed() << ": " << c.userCount << " -> " << printable(path) << "\n";
        return Ok;
    }
    // A thousand users take some 60 kB; a megabyte leaves room for any spacing.
    const auto read = readInput(io, path, 1u << 20);
    if (!read)
        return FileError;
    // Checked as the window's import checks it: a refused row stops the write, so that
    // nothing goes to the module silently changed.
    const QByteArray& bytes = *read;
    const UserCsvImport file = readUserCsv(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (file.error != CsvError::None) {
        io.err << "arvelctl: " << printable(path) << ":" << file.errorLine << ": "
               << toQString(tr(csvErrorTextId(file.error))) << "\n";
        return FileError;
    }
    for (const UserCsvRefusal& refused : file.refused)
        io.err << "arvelctl: " << printable(path) << ":" << refused.line << ": "
               << toQString(tr(userCsvFaultTextId(refused.fault))) << "\n";
    if (!file.refused.empty())
        return FileError;
    int n = 0;
    for (const UserCsvRow& row : file.rows)
        plexaUserFromRow(plexaRowFromCsv(row), c.plexaUsers[static_cast<size_t>(n++)]);
    c.userCount = n;
    const std::string r = s.run(CMD_WRITE_USERS, 0, {"IDS_153", "IDS_156"});
    if (r != "IDS_153")
        return failWith(io, r, "cli.module.doing.writeusers");
    io.out << toQString(tr("IDS_153")) << ": " << n << "\n";
    return Ok;
}

} // namespace arvelctl
