// File dialogs that start in the folder last used for their kind of file (kept in
// config.ini across runs), never in the program's working directory.
#pragma once

#include <QString>

class QWidget;

namespace arvel {

class Tokno;

enum class FileKind { Settings, Csv, Voice, Export, Script, Text };

// The folder a dialog for `kind` starts in: the last one used, else the home folder.
QString startFolder(Tokno& w, FileKind kind);
// `name` (a bare file name, or empty) in the start folder; a full path is kept as it is.
QString startPath(Tokno& w, FileKind kind, const QString& name = {});

// The dialogs; an empty result means cancelled. A chosen file's folder is remembered.
// A save dialog always offers a file name: `name`, else "bez nazwy" with the suffix.
QString askSaveFile(Tokno& w, QWidget* parent, FileKind kind, const QString& title, const QString& name,
                    const QString& filter, const QString& defaultSuffix);
QString askOpenFile(Tokno& w, QWidget* parent, FileKind kind, const QString& title, const QString& filter);
// A file name made of `base` (a module ID, a site's name): characters no file name may
// hold become '_'; empty when nothing is left.
QString fileNameFrom(const QString& base);

} // namespace arvel
