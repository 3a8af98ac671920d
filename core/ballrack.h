// How each ball looks and whether it can be pressed: what the game and the attract animation
// set, and what the board shows.
#pragma once

#include "core/ball.h"

#include <QObject>

#include <array>

namespace core {

// A ball at rest looks dim; a bright ball is lit. Its look and whether it takes presses are set
// apart: a press on a ball that is not enabled does nothing.
class BallRack : public QObject {
    Q_OBJECT
public:
    bool bright(Ball b) const { return state_[indexOf(b)].bright; }
    bool enabled(Ball b) const { return state_[indexOf(b)].enabled; }
    // A ball takes a press when it is enabled and at rest: a lit ball is the board's own picture.
    bool takesPress(Ball b) const { return enabled(b) && !bright(b); }
    bool allAtRest() const;
    int enabledCount() const;

    void setBright(Ball b, bool bright);
    void setEnabled(Ball b, bool enabled);
    void setAllEnabled(bool enabled);
    // All at rest and disabled: nothing to press while the game shows something else.
    void lock();
    // All at rest and enabled: ready for the player's presses.
    void unlock();

signals:
    void changed(core::Ball ball);

private:
    struct State {
        bool bright = false;
        bool enabled = false;
    };
    std::array<State, kBallCount> state_{};
};

}  // namespace core
