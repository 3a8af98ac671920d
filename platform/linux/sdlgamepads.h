// Game controllers through SDL2's game-controller API.
#pragma once

#include "core/clock.h"
#include "platform/gamepads.h"

#include <memory>

class QSocketNotifier;

namespace platform {

// Every pad SDL knows as a game controller, opened when it is there at the start and when it is
// plugged in later, and let go when it is unplugged, with one line to `note` each time.
//
// SDL reads the pads only when asked (check()), so the program asks:
//  - every kPollMs while a pad is open, for its buttons, or every kAwayPollMs while the program
//    is away (none of its windows has the keyboard, so that the buttons press nothing): a wake-up
//    costs far more than the read itself;
//  - while none is, only when a device comes or goes in /dev/input (watched with inotify), and a
//    few times in the seconds after, while the system sets the new device up: no pad, no wake-up.
// A system without /dev/input (a container) has the folder watched for once it appears.
//
// SDL is loaded (dlopen) when the pads open, after the first window, like the sound.
class SdlGamepads final : public Gamepads {
public:
    static constexpr int kPollMs = 8;
    static constexpr int kAwayPollMs = 250;
    // After a change in /dev/input, the checks that follow it (ms after the change).
    static constexpr int kSettleMs[] = {250, 1000, 3000};

    // Null, with one line to `note` saying why, when SDL or its controller support cannot be had.
    // `library` names SDL's library (tests name a missing one).
    static std::unique_ptr<SdlGamepads> open(core::Clock& clock, void (*note)(const char*),
                                             const char* library = "libSDL2-2.0.so.0");
    ~SdlGamepads() override;

    // Reads what SDL has seen since the last check: pads come and gone, buttons.
    void check();
    // How many pads are open now.
    int padsOpen() const;
    // Whether the program wakes up for the pads on a timer now.
    bool polling() const;
    // The program is away: another program has the keyboard.
    void setAway(bool away);

private:
    struct State;
    SdlGamepads(core::Clock& clock, void (*note)(const char*));
    void watchDevices();
    void devicesChanged();
    void settle();
    std::unique_ptr<State> s_;
};

}  // namespace platform
