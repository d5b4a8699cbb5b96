// The voice-message group of the main window ("Komunikaty głosowe audio"):
// buttons 1 to 8 load an AMR file, or a WAV file converted to AMR, into the
// module's modem through the link.
#pragma once

#include "tools/voiceload.h"

#include <QGroupBox>

class QPushButton;

namespace arvel {

class Tokno;
struct StatusRecord;

class VoiceMessagesGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit VoiceMessagesGroup(Tokno& w, QWidget* parent = nullptr);

    // Slot button k (1..8).
    void slotClicked(int slot);
    // Every status record: whether the modem takes a voice file, and the end of an upload.
    void statusSeen(const StatusRecord& s);
    void connectionChanged(bool connected);

    // Where WAV files are converted and which converter runs (tests set both).
    QString dataDir;
    VoiceConverter converter;

    bool modemReady() const { return modemReady_; }
    bool uploadPending() const { return pending_; }
    QPushButton* slotButton(int slot) const { return buttons_[slot - 1]; }

private:
    Tokno& w_;
    QPushButton* buttons_[8] = {};
    bool modemReady_ = false;
    bool pending_ = false;       // the upload buffer is in use until the exchange has ended
    int statusesSinceQueued_ = 0;
};

} // namespace arvel
