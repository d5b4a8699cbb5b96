// The subcommands of arvelctl module by family, each answered on the session that
// cmd_module.cpp opened once the command line was checked.
#pragma once

#include "modulesession.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <string>

namespace arvel {
class AppSettings;
class Configuration;
struct VoiceLoad;
}

namespace arvelctl {

// Command words, options and placeholders are typed as they are; the descriptions come
// in the run's language (cmd_module.cpp).
QString moduleHelp();

// Information and status (cmd_module_info.cpp).
Exit cmdInfo(ModuleSession& s, Io& io);
Exit cmdStatus(ModuleSession& s, Io& io, bool watch, int count, bool json);

// Configuration transfer (cmd_module_transfer.cpp).
Exit cmdRead(ModuleSession& s, Io& io, const QString& out, const QString& password);
// `backups`: the settings whose backup is kept before the write (null: none is kept).
Exit cmdWrite(ModuleSession& s, Io& io, arvel::Configuration& file, bool diff, const QString& password,
              const arvel::AppSettings* backups);
Exit cmdDiff(ModuleSession& s, Io& io, const arvel::Configuration& file, bool json, bool showSecrets, const QString& password);

// Data reading (cmd_module_data.cpp).
Exit cmdEvents(ModuleSession& s, Io& io, bool last100, const QString& raw, const QString& csv);
Exit cmdLog(ModuleSession& s, Io& io, bool last1000, const QString& raw, const QString& csv);
Exit cmdUsers(ModuleSession& s, Io& io, const QString& mode, const QString& path);

// Service commands (cmd_module_service.cpp).
Exit cmdService(ModuleSession& s, Io& io, const QString& word, const QStringList& args);

// Voice and SMS (cmd_module_messages.cpp).
Exit cmdVirtualSms(ModuleSession& s, Io& io, const QString& text);
Exit cmdTestSms(ModuleSession& s, Io& io, const QStringList& args);
Exit cmdVoice(ModuleSession& s, Io& io, int slot, const arvel::VoiceLoad& voice);
// A text for one of the module's fields, checked in the bytes it stores (Windows-1250,
// at most maxBytes): never cut or altered on the way. Prints why it does not fit; the
// messages are "<what>.chars" and "<what>.long".
bool moduleTextFits(Io& io, const QString& text, size_t maxBytes, const std::string& what);

} // namespace arvelctl
