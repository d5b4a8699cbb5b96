/*
 * Carries bytes between two in-process ends that share one State. What an end writes goes into the
 * other end's input queue and into the writer's own history, and a scripted reply, if one is left,
 * comes back into the writer's input within the same call. Queues, histories and failure flags are
 * touched only under the State's mutex. putBytes and inject then wake getByte, which waits on the
 * condition variable through the clock.
 */
#include "pipe.h"

namespace arvel {

struct MemoryPipe::State {
    explicit State(Clock& c) : clock(c) {}
    // Held by reference, so the clock must outlive the pipe.
    Clock& clock;
    mutable std::mutex m;
    std::condition_variable cv;
    std::deque<uint8_t> toA, toB;        // input queues of each end
    std::vector<uint8_t> byA, byB;       // write history of each end
    bool failA = false, failB = false;
    std::deque<std::vector<uint8_t>> repliesA, repliesB;  // to writes of end a / b
};

namespace {
class PipeEnd : public ByteTransport {
public:
    PipeEnd(std::shared_ptr<MemoryPipe::State> s, bool isA) : s_(std::move(s)), isA_(isA) {}

    bool putByte(uint8_t b) override { return putBytes(&b, 1); }

    bool putBytes(const uint8_t* data, size_t length) override
    {
        {
            std::lock_guard<std::mutex> g(s_->m);
            // A refused write leaves no trace: nothing is queued or recorded, and no scripted
            // reply is used up.
            if (isA_ ? s_->failA : s_->failB)
                return false;
            auto& out = isA_ ? s_->toB : s_->toA;
            auto& hist = isA_ ? s_->byA : s_->byB;
            out.insert(out.end(), data, data + length);
            hist.insert(hist.end(), data, data + length);
            auto& replies = isA_ ? s_->repliesA : s_->repliesB;
            // One reply is spent per call, not per byte: a ten-byte putBytes uses one, just as
            // putByte does. An empty reply takes its turn and adds nothing.
            if (!replies.empty()) {
                auto& in = isA_ ? s_->toA : s_->toB;
                in.insert(in.end(), replies.front().begin(), replies.front().end());
                replies.pop_front();
            }
        }
        // Both ends wait on the same condition variable, so waking just one thread could pick the
        // wrong end.
        s_->cv.notify_all();
        return true;
    }

    int getByte(int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(s_->m);
        auto& in = isA_ ? s_->toA : s_->toB;
        // Bytes already queued are returned without asking the clock to wait. The -1 for a
        // time-out lies outside the 0..255 of real bytes.
        if (in.empty() && !s_->clock.waitFor(lock, s_->cv, timeoutMs, [&] { return !in.empty(); }))
            return -1;
        const uint8_t b = in.front();
        in.pop_front();
        return b;
    }

    void drain() override
    {
        std::lock_guard<std::mutex> g(s_->m);
        (isA_ ? s_->toA : s_->toB).clear();
    }

private:
    std::shared_ptr<MemoryPipe::State> s_;
    bool isA_;
};
} // namespace

MemoryPipe::MemoryPipe(Clock& clock)
    : s_(std::make_shared<State>(clock)), a_(std::make_unique<PipeEnd>(s_, true)), b_(std::make_unique<PipeEnd>(s_, false))
{
}

MemoryPipe::~MemoryPipe() = default;

ByteTransport& MemoryPipe::a() { return *a_; }
ByteTransport& MemoryPipe::b() { return *b_; }

void MemoryPipe::inject(bool toA, const std::vector<uint8_t>& bytes)
{
    {
        std::lock_guard<std::mutex> g(s_->m);
        auto& q = toA ? s_->toA : s_->toB;
        q.insert(q.end(), bytes.begin(), bytes.end());
    }
    s_->cv.notify_all();
}

std::vector<uint8_t> MemoryPipe::written(bool byA) const
{
    std::lock_guard<std::mutex> g(s_->m);
    return byA ? s_->byA : s_->byB;
}

size_t MemoryPipe::pending(bool forA) const
{
    std::lock_guard<std::mutex> g(s_->m);
    return forA ? s_->toA.size() : s_->toB.size();
}

void MemoryPipe::scriptReplies(bool toWritesOfA, std::vector<std::vector<uint8_t>> replies)
{
    std::lock_guard<std::mutex> g(s_->m);
    auto& q = toWritesOfA ? s_->repliesA : s_->repliesB;
    // Replaces replies still unspent from an earlier script.
    q.assign(replies.begin(), replies.end());
}

void MemoryPipe::failWrites(bool byA, bool on)
{
    std::lock_guard<std::mutex> g(s_->m);
    (byA ? s_->failA : s_->failB) = on;
}

} // namespace arvel
