#include "voicemessages.h"
#include "ui/filedialogs.h"

#include "ui/tokno.h"
#include "ui/translate.h"

#include "link/commands.h"
#include "link/komunikacja.h"
#include "link/status.h"
#include "tools/voicemessage.h"

#include <QApplication>
#include <QGridLayout>
#include <QPushButton>

#include <algorithm>
#include <cstring>

namespace arvel {

VoiceMessagesGroup::VoiceMessagesGroup(Tokno& w, QWidget* parent)
    : QGroupBox(parent), dataDir(voiceDataDirectory()), w_(w)
{
    setObjectName("amrgroup");
    auto* g = new QGridLayout(this);
    // buttons_ has 8 places, so kVoiceSlots must not exceed 8. Slot k sits in column k - 1, and
    // the stretch after the last one keeps the buttons to the left.
    for (int k = 1; k <= kVoiceSlots; ++k) {
        auto* b = new QPushButton(QString::number(k), this);
        b->setObjectName(QString("amrbutton%1").arg(k));
        b->setProperty("trKey", "");
        b->setProperty("needsModule", true);
        b->setMinimumWidth(44);
        g->addWidget(b, 0, k - 1);
        connect(b, &QPushButton::clicked, this, [this, k] { slotClicked(k); });
        buttons_[k - 1] = b;
    }
    g->setColumnStretch(kVoiceSlots, 1);
}

void VoiceMessagesGroup::statusSeen(const StatusRecord& s)
{
    modemReady_ = statusAcceptsVoice(s);
    // The command was queued on an emptied queue: at most the poll running then
    // answers before it; the poll queued after it answers once the file went out.
    if (pending_ && ++statusesSinceQueued_ >= 2)
        pending_ = false;
}

// A new connection does not make the modem ready by itself; that waits for the next status record.
void VoiceMessagesGroup::connectionChanged(bool connected)
{
    if (!connected) {
        modemReady_ = false;
        pending_ = false;
    }
}

void VoiceMessagesGroup::slotClicked(int slot)
{
    Komunikacja* comm = w_.comm();
    if (!modemReady_ || !w_.moduleConnected() || !comm) {
        w_.ShowPopUp(T("IDS_305"));
        w_.statusFailure(Message("IDS_305"));
        w_.beep(BeepKind::Error);
        return;
    }
    if (pending_) {
        // The previous file is still on its way; its buffer must not change under it.
        w_.ShowPopUp(T("IDS_304"));
        w_.beep(BeepKind::Error);
        return;
    }
    const QString path = askOpenFile(w_, this, FileKind::Voice, T("IDS_8"), T("voice_filter"));
    if (path.isEmpty())
        return;

    QApplication::setOverrideCursor(Qt::BusyCursor);
    const VoiceLoad load = loadVoiceFile(path, dataDir, converter);
    QApplication::restoreOverrideCursor();
    if (load.converted) {
        w_.statusText(Message("IDS_241"));
        w_.ShowPopUp(T("IDS_241"));
    }
    if (!load.ok()) {
        if (!load.messageId.isEmpty()) {
            w_.statusText(load.detail.section('\n', 0, 0));
            w_.prompter().error(this, T("IDS_4"), T(load.messageId) + "\n\n" + load.detail);
            w_.beep(BeepKind::Error);
        }
        return;
    }
    if (!w_.moduleConnected()) {
        w_.beep(BeepKind::Error);
        return;
    }
    LinkBuffers& b = comm->buffers();
    const size_t n = std::min(static_cast<size_t>(load.data.size()), b.voiceFile.size());
    std::memcpy(b.voiceFile.data(), load.data.constData(), n);
    b.voiceFileSize = static_cast<uint16_t>(n);
    b.voiceFileName = voiceSlotFileName(slot);
    // Queued behind whatever the user queued before, which still runs.
    if (!comm->queueCommand(CMD_VOICE_FILE, 0))
        return;
    w_.ShowPopUp(T("IDS_304"));
    pending_ = true;
    statusesSinceQueued_ = 0;
}

} // namespace arvel
