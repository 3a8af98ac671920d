// Game controllers: the buttons of every pad plugged in, pressed and let go.
#pragma once

#include <QtGlobal>

#include <functional>
#include <set>
#include <utility>

namespace platform {

// A pad's buttons, named by their place on the common layout (whatever the pad prints on them):
// the four face buttons bottom (A), right (B), left (X) and top (Y), the three in the middle,
// the two shoulders and the four directions of the D-pad.
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftShoulder,
    RightShoulder,
    Up,
    Down,
    Left,
    Right,
};

// Tells its listener of each button pressed or let go, each pad by a number of its own for as
// long as it stays plugged in. A press is told once however long the button is held and however
// often the pad repeats its state; a pad unplugged lets go of every button it held.
class Gamepads {
public:
    using Listener = std::function<void(int pad, PadButton button, bool down)>;
    virtual ~Gamepads() = default;
    void onButton(Listener listener) { listener_ = std::move(listener); }
    // Buttons held now, over every pad.
    std::size_t held() const { return held_.size(); }

protected:
    // What the pad says of one button; only a change reaches the listener.
    void report(int pad, PadButton button, bool down)
    {
        const bool changed = down ? held_.insert({pad, button}).second : held_.erase({pad, button}) > 0;
        if (changed && listener_)
            listener_(pad, button, down);
    }
    // The pad is gone: each button it held is let go.
    void unplugged(int pad)
    {
        for (auto it = held_.lower_bound({pad, PadButton::A}); it != held_.end() && it->first == pad;) {
            const PadButton button = it->second;
            it = held_.erase(it);
            if (listener_)
                listener_(pad, button, false);
        }
    }

private:
    Listener listener_;
    std::set<std::pair<int, PadButton>> held_;
};

}  // namespace platform
