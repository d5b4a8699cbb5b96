// Frame building: what each command's frame carries, gathered from the
// configuration, the texts the user interface supplies and the link's state.
#pragma once

#include <string>

namespace arvel {

// Texts the user interface supplies for the frames that carry them; set them
// before queuing the command.
struct CommandTexts {
    std::string commPassword;   // CMD_READ_CONFIG (field commpassword); empty: the COMM record's
    std::string testSms;        // CMD_TEST_SMS
    std::string virtualSms;     // CMD_VIRTUAL_SMS
    std::string moduleId;       // CMD_WRITE_ID (field boardid_service)
};

} // namespace arvel
