// Frame building: what each command's frame carries, gathered from the configuration,
// the texts the user interface supplies and the link's buffers, and the busy state and
// progress bar that some commands switch on before their frame goes.
#pragma once

#include "commands.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace arvel {

class ConfigTransfer;
struct ExchangeContext;

// Texts the user interface supplies for the frames that carry them; set them
// before queuing the command.
struct CommandTexts {
    std::string commPassword;   // CMD_READ_CONFIG (field commpassword); empty: the COMM record's
    std::string testSms;        // CMD_TEST_SMS
    std::string virtualSms;     // CMD_VIRTUAL_SMS
    std::string moduleId;       // CMD_WRITE_ID (field boardid_service)
};

class FrameBuilder {
public:
    // `clockSource` gives the clock frame's time (the local clock when empty).
    FrameBuilder(ExchangeContext& context, ConfigTransfer& transfer,
                 const std::function<ClockReading()>& clockSource)
        : ctx_(context), transfer_(transfer), clockSource_(clockSource)
    {
    }

    // Sets a text of the frames that carry one; build takes a copy of all of them under
    // the same lock.
    void setText(std::string CommandTexts::*field, std::string value);
    CommandTexts texts() const;

    // The frame of `code` with its argument into `frame` (kMaxCommandFrame bytes): its
    // length, 0 when nothing is to be sent.
    size_t build(int code, int arg, uint8_t* frame);

private:
    ExchangeContext& ctx_;
    ConfigTransfer& transfer_;
    const std::function<ClockReading()>& clockSource_;
    mutable std::mutex textsMutex_;
    CommandTexts texts_;
};

} // namespace arvel
