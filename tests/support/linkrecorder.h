// What the communication thread reports, recorded for a test to look at: the link's
// tests and the bridge's tests read a link's events through it.
#pragma once

#include "link/commobserver.h"

#include "config/configuration.h"
#include "config/image.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace arvel::testing {

// Records what the thread reports, for the test thread to look at.
class Recorder : public CommObserver {
public:
    void showMessage(const std::string& id, const std::string& text) override
    {
        std::lock_guard<std::mutex> g(m);
        messages.push_back(id.empty() ? text : id);
        texts.push_back(text);
        if (clock && id == "IDS_145")
            readLogMs = clock->nowMs();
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
        std::lock_guard<std::mutex> g(m);
        identity = id;
        ++identifications;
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

    int count(const std::string& id)
    {
        std::lock_guard<std::mutex> g(m);
        return static_cast<int>(std::count(messages.begin(), messages.end(), id));
    }
    template <typename T>
    T get(T Recorder::*field)
    {
        std::lock_guard<std::mutex> g(m);
        return this->*field;
    }

    std::mutex m;
    std::vector<std::string> messages, texts, boxes, netLines, smsReplies;
    ModuleIdentity identity;
    StatusView view;
    StatusRecord status{};
    int identifications = 0, losses = 0, statuses = 0, configReads = 0, questions = 0, events = -1, logs = -1,
        userLists = 0;
    bool answerUnchanged = false;
    std::vector<std::vector<uint8_t>> confirmed, confirmedNew, backups, readsAside;
    std::vector<int> backupPurposes;
    WriteConfirm confirmAnswer = WriteConfirm::NothingToShow;
    bool backupAnswer = true;
    bool ended = false;
    EndCode endCode = EndCode::Stopped;
    Clock* clock = nullptr;  // when set: the times of the log read's last page and its end
    int64_t lastProgressMs = -1, readLogMs = -1;
};

inline bool eventually(const std::function<bool()>& pred, int realMs = 15000)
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
