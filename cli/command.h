// Sub-command registry of arvelctl. Every cmd_*.cpp file of this folder registers
// its top-level word ("tvk", "module", "script", "flsh") with a static Registrar;
// main() dispatches on the first argument.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace arvelctl {

struct Io {
    QTextStream& out;
    QTextStream& err;
};

// args holds the words after the top-level word. Returns the process exit status.
using CommandFn = int (*)(const QStringList& args, Io& io);

struct Registrar {
    Registrar(const char* word, const char* summary, CommandFn fn);
};

// Returns the value after "--name" and removes both words; empty when absent.
// Sets *present when the option was given at all.
QString takeOption(QStringList& args, const QString& name, bool* present = nullptr);
// Removes "--name" and returns whether it was there.
bool takeFlag(QStringList& args, const QString& name);

} // namespace arvelctl
