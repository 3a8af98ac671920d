// A hold on the program's end while a file on disk is half written.
#pragma once

namespace core {

// What may end the program without waiting for its event loop (a second end signal, an end that
// the loop did not finish in time) waits while a hold is on, so that a file rewritten in place
// is never cut halfway. Only SIGKILL ends a held program.
class EndHold {
public:
    virtual ~EndHold() = default;
    virtual void hold() = 0;
    virtual void release() = 0;
};

// Holds `end` for its scope; nothing when there is none.
class EndHeld {
public:
    explicit EndHeld(EndHold* end) : end_(end)
    {
        if (end_)
            end_->hold();
    }
    ~EndHeld()
    {
        if (end_)
            end_->release();
    }
    EndHeld(const EndHeld&) = delete;
    EndHeld& operator=(const EndHeld&) = delete;

private:
    EndHold* end_;
};

}  // namespace core
