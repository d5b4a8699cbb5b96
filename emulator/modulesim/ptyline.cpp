#include "ptyline.h"

#include "link/blocktransfer.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace arvel::sim {

namespace {

// One byte on a 115200 baud 8N1 line: ten bit times.
constexpr auto kByteTime = std::chrono::nanoseconds(1'000'000'000LL * 10 / 115200);

} // namespace

// The drop armed for a transfer fires: the port goes away under it.
void PtyLine::dropped()
{
    sim_.faults.dropCountdown = -1;
    {
        std::lock_guard<std::mutex> g(sim_.m);
        ++sim_.stats.lineDrops;
    }
    away_("line dropped");
}

bool PtyLine::putBytes(const uint8_t* data, size_t length)
{
    if (!sim_.running || !sim_.portUp || sim_.aborted)
        return false;
    if (sim_.faults.silent)
        return true;
    std::vector<uint8_t> copy(data, data + length);
    // A damaged packet: one data byte flipped, so the receiver's CRC check fails.
    if (length > 64 && (copy[0] == xm::SOH || copy[0] == xm::STX || copy[0] == xm::P64)) {
        if (sim_.faults.takeCorruption())
            copy[10] ^= 0x5A;
    }
    // The line sends the bytes back to back from the moment they are handed over
    // (or the line is free); late wake-ups must not stretch that schedule.
    if (paced_)
        txFree_ = std::max(txFree_, steady::now());
    size_t done = 0;
    while (done < length) {
        size_t chunk = length - done;
        if (paced_)
            chunk = std::min<size_t>(chunk, 8);
        long countdown = sim_.faults.dropCountdown.load();
        bool drop = false;
        if (countdown >= 0) {
            if (static_cast<long>(chunk) >= countdown) {
                chunk = static_cast<size_t>(countdown);
                drop = true;
            }
            sim_.faults.dropCountdown = countdown - static_cast<long>(chunk);
        }
        if (paced_) {
            txFree_ += kByteTime * static_cast<long>(chunk);
            std::this_thread::sleep_until(txFree_);
        }
        size_t w = 0;
        int blockedPolls = 0;
        while (w < chunk) {
            const long r = pty_.writeSome(copy.data() + done + w, chunk - w);
            if (r > 0) {
                w += static_cast<size_t>(r);
                blockedPolls = 0;
            } else if (r == 0) {
                // Nobody reads the port: a serial line would send into the void.
                if (++blockedPolls > 4)
                    break;
                pty_.waitWritable(50);
                if (!sim_.running)
                    return false;
            } else {
                return false;
            }
        }
        done += chunk;
        sim_.bytesOut += static_cast<long long>(chunk);
        if (drop) {
            dropped();
            return false;
        }
    }
    return true;
}

int PtyLine::getByte(int timeoutMs)
{
    Clock& clock = *sim_.clock;
    const int64_t end = clock.nowMs() + timeoutMs;
    for (;;) {
        if (!sim_.running || !sim_.portUp || sim_.aborted)
            return -1;
        if (head_ < tail_) {
            const uint8_t b = buf_[head_];
            const auto arrived = arrival_[head_];
            ++head_;
            ++sim_.bytesIn;
            long countdown = sim_.faults.dropCountdown.load();
            if (countdown >= 0) {
                if (countdown == 0) {
                    dropped();
                    return -1;
                }
                sim_.faults.dropCountdown = countdown - 1;
            }
            if (paced_) {
                // A byte is there only once the line has carried it.
                rxFree_ = std::max(rxFree_, arrived) + kByteTime;
                if (rxFree_ > steady::now())
                    std::this_thread::sleep_until(rxFree_);
            }
            return b;
        }
        head_ = tail_ = 0;
        const long r = pty_.readSome(buf_, sizeof buf_);
        if (r > 0) {
            tail_ = static_cast<size_t>(r);
            const auto now = steady::now();
            for (size_t i = 0; i < tail_; ++i)
                arrival_[i] = now;
            if (sim_.faults.silent)
                head_ = tail_;  // a silent module hears nothing either
            continue;
        }
        const int64_t left = end - clock.nowMs();
        if (left <= 0)
            return -1;
        const int64_t step = std::min<int64_t>(left, 50);
        const int64_t real = clock.realMs(step);
        if (real > 0) {
            pty_.waitReadable(static_cast<int>(real));
        } else {
            clock.sleepMs(step);
        }
    }
}

void PtyLine::drain()
{
    sim_.bytesIn += static_cast<long long>(tail_ - head_);
    head_ = tail_ = 0;
    if (!sim_.portUp)
        return;
    uint8_t tmp[4096];
    long n;
    while ((n = pty_.readSome(tmp, sizeof tmp)) > 0)
        sim_.bytesIn += n;
}

} // namespace arvel::sim
