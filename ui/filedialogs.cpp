/*
 * Wraps the window's open and save prompts so that each kind of file has its own remembered
 * folder. A dialog's start path comes from the stored folder for that kind, and the path the user
 * picks updates the same entry in the settings. A separate helper turns free text into a usable
 * file name.
 */
#include "filedialogs.h"

#include "tokno.h"
#include "translate.h"

#include <QDir>
#include <QFileInfo>

namespace arvel {

namespace {
QString kindKey(FileKind kind)
{
    switch (kind) {
    case FileKind::Settings: return "settings";
    case FileKind::Csv: return "csv";
    case FileKind::Voice: return "voice";
    case FileKind::Export: return "export";
    case FileKind::Script: return "script";
    case FileKind::Text: return "text";
    }
    return "other";
}

void remember(Tokno& w, FileKind kind, const QString& chosen)
{
    // A cancelled dialog returns an empty path and leaves the remembered folder unchanged.
    if (!chosen.isEmpty())
        w.settings().lastFolders.insert(kindKey(kind), QFileInfo(chosen).absolutePath());
}
} // namespace

QString startFolder(Tokno& w, FileKind kind)
{
    const QString last = w.settings().lastFolders.value(kindKey(kind));
    // A remembered folder that has since been deleted falls through to the home folder.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

QString startPath(Tokno& w, FileKind kind, const QString& name)
{
    if (!name.isEmpty() && QFileInfo(name).isAbsolute())
        return name;
    const QString folder = startFolder(w, kind);
    return name.isEmpty() ? folder + "/" : QDir(folder).filePath(name);
}

QString askSaveFile(Tokno& w, QWidget* parent, FileKind kind, const QString& title, const QString& name,
                    const QString& filter, const QString& defaultSuffix)
{
    // Without a name the dialog would offer the folder's own name as the file's.
    QString offered = name;
    // The suffix comes without its dot: "csv" adds ".csv".
    if (offered.isEmpty())
        offered = T("IDS_UNTITLED") + (defaultSuffix.isEmpty() ? QString() : "." + defaultSuffix);
    const QString chosen = w.prompter().saveFileName(parent, title, startPath(w, kind, offered), filter, defaultSuffix);
    remember(w, kind, chosen);
    return chosen;
}

QString askOpenFile(Tokno& w, QWidget* parent, FileKind kind, const QString& title, const QString& filter)
{
    const QString chosen = w.prompter().openFileName(parent, title, startPath(w, kind), filter);
    remember(w, kind, chosen);
    return chosen;
}

QString fileNameFrom(const QString& base)
{
    QString name = base.trimmed();
    // Works in place, one character for one: "a/b:c" becomes "a_b_c", and control characters such
    // as tabs are replaced too.
    for (QChar& c : name)
        if (c < QChar(' ') || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = '_';
    // These two names mean the current and parent folders, so they count as no name.
    return name == "." || name == ".." ? QString() : name;
}

} // namespace arvel
