// What a communication thread reports, recorded for a test to look at: every message
// (by its id, with its text), beep, box and display call, and the answers the test
// gives to the thread's questions. The link's tests and the bridge's tests read a
// link's events through it; a test of several links gives each its own.
#pragma once

#include "link/clock.h"
#include "link/commobserver.h"

#include "model/configuration.h"
#include "model/image.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace arvel::testing {

class LinkRecorder : public CommObserver {
public:
    void showMessage(const std::string& id, const std::string& text) override
    {
        std::lock_guard<std::mutex> g(m);
        messages.push_back(id.empty() ? text : id);
        texts.push_back(text);
        messageMs.push_back(clock ? clock->nowMs() : -1);
        if (onMessage)
            onMessage(id);
    }
    void beep(Beep kind) override
    {
        std::lock_guard<std::mutex> g(m);
        ++(kind == Beep::Error ? errorBeeps : informationBeeps);
    }
    void progressWindow(bool visible, int percent) override
    {
        std::lock_guard<std::mutex> g(m);
        if (clock && visible && percent == 100)
            lastProgressMs = clock->nowMs();
    }
    void errorBox(const std::string&, const std::string& text) override
    {
        std::lock_guard<std::mutex> g(m);
        boxes.push_back(text);
    }
    void identified(const ModuleIdentity& id) override
    {
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> g(m);
            identity = id;
            ++identifications;
            hook = onIdentified;
        }
        if (hook)
            hook();
    }
    void connectionLost() override
    {
        std::lock_guard<std::mutex> g(m);
        ++losses;
    }
    void statusUpdated(StatusRecord& record, const StatusView& v, const std::string& net) override
    {
        std::lock_guard<std::mutex> g(m);
        ++statuses;
        view = v;
        status = record;
        if (!net.empty())
            netLines.push_back(net);
    }
    void netMonitorLine(const std::string& line) override
    {
        std::lock_guard<std::mutex> g(m);
        netLines.push_back(line);
    }
    void configurationRead() override
    {
        std::lock_guard<std::mutex> g(m);
        ++configReads;
    }
    bool askWriteUnchanged() override
    {
        std::lock_guard<std::mutex> g(m);
        ++questions;
        return answerUnchanged;
    }
    WriteConfirm confirmWrite(const Configuration& config, const DatabaseImage& held) override
    {
        std::lock_guard<std::mutex> g(m);
        confirmed.emplace_back(held.bytes(), held.bytes() + DB_IMAGE_SIZE);
        confirmedNew.emplace_back(config.image.bytes(), config.image.bytes() + DB_IMAGE_SIZE);
        return confirmAnswer;
    }
    bool backupModuleImage(const DatabaseImage* held, int purpose) override
    {
        std::lock_guard<std::mutex> g(m);
        backups.push_back(held ? std::vector<uint8_t>(held->bytes(), held->bytes() + DB_IMAGE_SIZE)
                               : std::vector<uint8_t>());
        backupPurposes.push_back(purpose);
        return backupAnswer;
    }
    void configurationReadAside(const DatabaseImage* held) override
    {
        std::lock_guard<std::mutex> g(m);
        readsAside.push_back(held ? std::vector<uint8_t>(held->bytes(), held->bytes() + DB_IMAGE_SIZE)
                                  : std::vector<uint8_t>());
    }
    void eventsRead(int count) override
    {
        std::lock_guard<std::mutex> g(m);
        events = count;
    }
    void logsRead(int count) override
    {
        std::lock_guard<std::mutex> g(m);
        logs = count;
    }
    void userListRead() override
    {
        std::lock_guard<std::mutex> g(m);
        ++userLists;
    }
    void virtualSmsReply(const std::string& text) override
    {
        std::lock_guard<std::mutex> g(m);
        smsReplies.push_back(text);
    }
    void connectionEnded(EndCode code) override
    {
        std::lock_guard<std::mutex> g(m);
        ended = true;
        endCode = code;
    }

    // How many messages of `id` came.
    int count(const std::string& id)
    {
        std::lock_guard<std::mutex> g(m);
        return static_cast<int>(std::count(messages.begin(), messages.end(), id));
    }
    // The text of the last message of `id` (empty: none came).
    std::string lastText(const std::string& id)
    {
        std::lock_guard<std::mutex> g(m);
        for (size_t i = messages.size(); i-- > 0;)
            if (messages[i] == id)
                return texts[i];
        return {};
    }
    // The clock's time of the last message of `id` (-1: none, or no clock was set).
    int64_t lastMessageMs(const std::string& id)
    {
        std::lock_guard<std::mutex> g(m);
        for (size_t i = messages.size(); i-- > 0;)
            if (messages[i] == id)
                return messageMs[i];
        return -1;
    }
    void clearMessages()
    {
        std::lock_guard<std::mutex> g(m);
        messages.clear();
        texts.clear();
        messageMs.clear();
    }
    // A copy of a field, taken under the lock (a field of a recorder derived from this one too).
    template <typename T, typename C>
    T get(T C::*field)
    {
        std::lock_guard<std::mutex> g(m);
        return static_cast<C*>(this)->*field;
    }

    std::mutex m;
    std::vector<std::string> messages, texts, boxes, netLines, smsReplies;
    std::vector<int64_t> messageMs;
    ModuleIdentity identity;
    StatusView view;
    StatusRecord status{};
    int identifications = 0, losses = 0, statuses = 0, configReads = 0, questions = 0, events = -1, logs = -1,
        userLists = 0, errorBeeps = 0, informationBeeps = 0;
    bool answerUnchanged = false;
    std::vector<std::vector<uint8_t>> confirmed, confirmedNew, backups, readsAside;
    std::vector<int> backupPurposes;
    WriteConfirm confirmAnswer = WriteConfirm::NothingToShow;
    bool backupAnswer = true;
    bool ended = false;
    EndCode endCode = EndCode::Stopped;
    Clock* clock = nullptr;  // when set: the times of the messages and of the progress window's last step
    int64_t lastProgressMs = -1;
    std::function<void(const std::string&)> onMessage;  // called with each message's id (under the lock)
    std::function<void()> onIdentified;                 // called on the link's thread, outside the lock
};

// Waits, in real time, until `pred` holds; false when it still does not after `realMs`.
inline bool eventually(const std::function<bool()>& pred, int realMs = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (std::chrono::steady_clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

} // namespace arvel::testing
