// Sub-command registry of arvelctl. Each cmd_WORD.cpp file of this folder registers
// its top-level word ("tvk", "module", "script", "flsh") with a static Registrar (its
// cmd_WORD_*.cpp files hold the word's subcommands by family); main() dispatches on the
// first argument.
#pragma once

#include <QJsonDocument>
#include <QStringList>
#include <QTextStream>

#include "storage/settingsfile_io.h"
#include "storage/fileio.h"

#include <QByteArray>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arvelctl {

// The tool's exit statuses, one per kind of fault and the same in every command.
enum Exit {
    Ok = 0,
    Failed = 1,        // refused, failed, not found, or (diff) different
    Usage = 2,         // the command line is wrong: nothing was done
    NoModule = 3,      // nothing answered in time: no module, no bridge service, or a
    TimedOut = 3,      // script run that --timeout stopped
    FileError = 4,     // a file cannot be read or written, or is not what it should be
    ReadFailed = 5,    // module diff: the module could not be read, or
    NoneDone = 5,      // a job over many modules: not one module done (some done, some not: Failed)
    DamagedImage = 6,  // module read: the configuration fails its checksum (saved as read)
};

struct Io {
    QTextStream& out;
    QTextStream& err;
};

// args holds the words after the top-level word. Returns the process exit status.
using CommandFn = Exit (*)(const QStringList& args, Io& io);

struct Registrar {
    Registrar(const char* word, const char* summary, CommandFn fn);
};

// The tool's own texts from the translation table, in the language chosen for this run
// (--lang, ARVEL_LANG, the manager's language, else Polish); "%1", "%2" … take `args`.
QString txt(std::string_view key);
QString txt(std::string_view key, std::initializer_list<QString> args);
// A counted text: the form for n in the run's language (%n is n, %1 … are `args`).
QString txtn(std::string_view key, long long n, std::initializer_list<QString> args = {});

// One line of a command's help: the synopsis as it is typed (command words and options
// are not translated) and the key of its description, which "\n" may split into lines.
// An empty synopsis makes the description a paragraph of its own, indented by two.
struct HelpLine {
    const char* synopsis;
    const char* key;
};
// "usage:" in the run's language and the usage line `usage`, then each line with its
// description from `column` on (under the synopsis when that is longer).
QString helpText(const char* usage, std::initializer_list<HelpLine> lines, int column = 34);
QString helpText(const char* usage, const std::vector<HelpLine>& lines, int column = 34);

// The one reader of options that take a value, for every command: "--name VALUE" or
// "--name=VALUE" (the second form for a value that begins with '-'). Returns the value
// and removes the option; empty when absent. Sets *present when the option was given.
// Every such option is in the tool's table of them (main.cpp): before any command runs,
// a line on which one of them has no value (nothing follows it, or another option does)
// is refused as a usage error, so that half an option never changes anything.
QString takeOption(QStringList& args, const QString& name, bool* present = nullptr);
// Removes "--name" and returns whether it was there.
bool takeFlag(QStringList& args, const QString& name);
// HOST[:PORT] with a default port; false when the host is missing or the port is not 1..65535.
bool parseHostPort(const QString& text, uint16_t defaultPort, std::string& host, uint16_t& port);
// A secret from its option, or else from the environment variable (kept off the process list).
QString secretOption(QStringList& args, const QString& option, const char* variable);

// Every input file of the tool: a regular file of at most maxBytes bytes (a FIFO, a
// device or an endless file is refused before it is read). On failure the reason is
// printed ("arvelctl: PATH: reason") and nullopt returned.
std::optional<QByteArray> readInput(Io& io, const QString& path, size_t maxBytes);

// Every settings file the tool reads: on failure "PREFIX: PATH: message (reason)" is printed.
arvel::SettingsFileLoad loadSettings(Io& io, const QString& path, arvel::Configuration& config,
                  const arvel::ScrambleKey& key = arvel::defaultSettingsFileKey(), const char* prefix = "arvelctl");

// Every output file of the tool, through the atomic writer: a full disk leaves the
// previous file whole, and what is not a regular file is refused. Prints the reason.
// Each holds a module's passwords or a person's data (names, numbers, events, keys):
// written or replaced, it is its owner's alone.
bool writeOutput(Io& io, const QString& path, std::string_view bytes,
                 arvel::NewFileAccess access = arvel::NewFileAccess::Private);

// A report's HTML laid out on pages and written as PDF to `out` (the run needs the GUI
// application main() makes for a report); Ok, or the status after saying why not.
Exit writePdfReport(Io& io, const QString& html, const QString& title, const QString& out);

// Lines of "caption: value", the values aligned one column past the longest caption (the
// captions' lengths differ from language to language); blanks at a line's end are dropped.
void printCaptioned(Io& io, const std::vector<std::pair<QString, QString>>& lines);

// The one escaping of text from a module, a file or the registry on its way to the
// terminal: what the terminal would act on instead of showing is written as a code, the
// control characters (an escape sequence drives the terminal) as \xNN, the bidirectional
// controls (U+202E shows "gpj.exe" as "exe.jpg") and the line and paragraph separators
// as \uNNNN. Line breaks and tabs stay only in a text of several lines.
QString printable(const QString& text, bool multiline = false);
QString printable(const std::string& utf8, bool multiline = false);
// A JSON document as the tool prints it: the same data, with the characters printable()
// writes as codes given as JSON's \uNNNN escapes (a reader gets the very same strings).
QString jsonText(const QJsonDocument& doc, bool compact = false);

} // namespace arvelctl
