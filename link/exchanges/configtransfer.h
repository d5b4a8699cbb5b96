// Configuration transfer: the module read and the module write (the whole image, or the
// list of the bytes that changed since the image was last read or written), what the
// module is known to hold, the read aside for a comparison, and the backup step that
// keeps what the module holds before a write or an update overwrites it.
#pragma once

#include "exchangecontext.h"

#include "model/image.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace arvel {

struct FrameInputs;

class ConfigTransfer {
public:
    explicit ConfigTransfer(ExchangeContext& context) : ctx_(context) {}

    // ---- frames ----
    // CMD_READ_CONFIG: the password (`commPassword`, else the COMM record's); busy.
    void prepareRead(FrameInputs& in, const std::string& commPassword);
    // CMD_WRITE_CONFIG: builds the image, asks what the user wants, keeps the backup
    // the write waits for, and fills the length and CRC. The code of the frame
    // (CMD_WRITE_CONFIG or CMD_WRITE_CONFIG_DIFF), or 0: nothing is sent.
    int prepareWrite(FrameInputs& in);

    // ---- exchanges ----
    // The exchange after a sent frame of the module read or write; false for other codes.
    bool run(int code);
    // The queue-only commands CMD_BACKUP and CMD_READ_ASIDE (no frame of their own);
    // false for other codes.
    bool runQueueOnly(int code, int arg);

    // ---- state ----
    bool fullWriteRequired() const { return fullWriteRequired_; }
    // Whether this connection knows what the module holds (read from it or written to
    // it since identification), and a copy of it.
    bool moduleImageKnown() const;
    std::unique_ptr<DatabaseImage> moduleImage() const;
    // A new identification: what the module holds is not known.
    void forgetModuleImage() { setModuleImage(nullptr); }
    // Length of the difference list of the last module write (0: the whole image went).
    int lastWriteDiffLength() const { return pendingDiffLength_; }

private:
    bool exchangeRead();
    void exchangeWrite(int code);
    void backup(int purpose);
    bool readAside();
    void setModuleImage(const DatabaseImage* image);

    ExchangeContext& ctx_;
    std::atomic<bool> fullWriteRequired_{false};
    std::atomic<int> pendingDiffLength_{0};  // difference list length of the frame being sent
    bool readAside_ = false;                 // the read being run only fills moduleImage_
    bool backupBeforeWrite_ = false;         // the next write keeps the module's image once it goes ahead

    mutable std::mutex imageMutex_;
    std::unique_ptr<DatabaseImage> moduleImage_;  // what the module holds, when known
};

} // namespace arvel
