// Sub-command registry of arvelctl. Every cmd_*.cpp file of this folder registers
// its top-level word ("tvk", "module", "script", "flsh") with a static Registrar;
// main() dispatches on the first argument.
#pragma once

#include <QStringList>
#include <QTextStream>

#include <cstdint>
#include <string>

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
// HOST[:PORT] with a default port; false when the host is missing or the port is not 1..65535.
bool parseHostPort(const QString& text, uint16_t defaultPort, std::string& host, uint16_t& port);
// A secret from its option, or else from the environment variable (kept off the process list).
QString secretOption(QStringList& args, const QString& option, const char* variable);

} // namespace arvelctl
