// arvelctl module sms, test-sms and voice: a text to the module as if it came by SMS, a
// test SMS the module sends, and a voice message into one of the modem's slots.
#include "modulecommands.h"
#include "modulesession.h"

#include "model/recordtext.h"
#include "translation/translations.h"

#include "tools/voiceload.h"
#include "tools/voicemessage.h"

#include <cstring>
#include <mutex>

using namespace arvel;

namespace arvelctl {

// The text goes to the module as if it had come by SMS; its answer is printed.
Exit cmdVirtualSms(ModuleSession& s, Io& io, const QString& text)
{
    CliObserver& o = s.observer();
    const std::string ansi = utf8ToAnsi(text.toStdString());
    size_t before;
    int statuses;
    {
        std::lock_guard<std::mutex> g(o.m_);
        before = o.smsReplies_.size();
        statuses = o.statuses_;
    }
    s.comm().clearQueue();
    s.comm().setCommandText(&CommandTexts::virtualSms, ansi);
    s.comm().queueCommand(CMD_VIRTUAL_SMS, 0);
    // Without an answer the exchange ends quietly; two status polls later it surely has.
    o.waitUntil(s.deadline(), [&] { return o.smsReplies_.size() > before || o.statuses_ >= statuses + 2; });
    std::string reply;
    {
        std::lock_guard<std::mutex> g(o.m_);
        if (o.smsReplies_.size() <= before)
            return failWith(io, "", "cli.module.doing.sms");
        reply = o.smsReplies_[before];
    }
    io.out << printable(ansiToUtf8(reply), true) << "\n";
    return Ok;
}

// The module sends a test SMS with the text given.
Exit cmdTestSms(ModuleSession& s, Io& io, const QStringList& args)
{
    if (args.isEmpty()) {
        io.err << "arvelctl: " << txt("cli.usage") << " arvelctl module test-sms TEXT\n";
        return Usage;
    }
    s.comm().setCommandText(&CommandTexts::testSms, args.join(' ').toStdString());
    const std::string r = s.run(CMD_TEST_SMS, 0, {"IDS_86", "IDS_588"});
    if (r != "IDS_86")
        return failWith(io, r, "cli.module.doing.testsms");
    io.out << toQString(tr("IDS_86")) << "\n";
    return Ok;
}

// Loads a prepared voice file into the modem's slot, as the manager's voice buttons do.
Exit cmdVoice(ModuleSession& s, Io& io, int slot, const VoiceLoad& voice)
{
    bool ready;
    {
        std::lock_guard<std::mutex> g(s.observer().m_);
        ready = statusAcceptsVoice(s.observer().record_);
    }
    if (!ready) {
        io.err << "arvelctl: " << toQString(tr("IDS_305")) << "\n";
        return Failed;
    }
    LinkBuffers& b = s.comm().buffers();
    std::memcpy(b.voiceFile.data(), voice.data.constData(), static_cast<size_t>(voice.data.size()));
    b.voiceFileSize = static_cast<uint16_t>(voice.data.size());
    b.voiceFileName = voiceSlotFileName(slot);
    io.out << toQString(tr("IDS_304")) << "\n";
    io.out.flush();
    const std::string r = s.run(CMD_VOICE_FILE, 0, {"IDS_190", "IDS_148"});
    if (r != "IDS_190")
        return failWith(io, r, "cli.module.doing.voice");
    io.out << toQString(tr("IDS_190")) << ": " << toQString(b.voiceFileName) << ", " << voice.data.size() << " B\n";
    return Ok;
}


bool moduleTextFits(Io& io, const QString& text, size_t maxBytes, const std::string& what)
{
    const std::string utf8 = text.toStdString();
    const std::string ansi = utf8ToAnsi(utf8);
    if (ansiToUtf8(ansi) != utf8) {
        io.err << "arvelctl: " << txt(what + ".chars") << "\n";
        return false;
    }
    if (ansi.size() > maxBytes) {
        io.err << "arvelctl: " << txt(what + ".long", {QString::number(maxBytes), QString::number(ansi.size())})
               << "\n";
        return false;
    }
    return true;
}

} // namespace arvelctl
