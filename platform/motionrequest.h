// Whether the player asks for less motion on the screen: through the desktop's own setting, or
// through the game's settings file.
#pragma once

#include <QObject>

#include <optional>

namespace platform {

// The answer may come some time after the start and change while the game runs; `changed` says
// so, on the program's thread. Without any request, nothing is reduced.
class MotionRequest : public QObject {
    Q_OBJECT
public:
    bool reduced() const { return player_ ? *player_ : desktop_; }
    // The player's own choice, kept in the settings file: when made, either way, it alone
    // decides; without it the desktop does.
    void setPlayerChoice(std::optional<bool> reduced);

signals:
    void changed(bool reduced);

protected:
    // Whether the desktop asks for less motion now.
    void setDesktopAsks(bool reduced);

private:
    template <class Change> void update(Change change);

    std::optional<bool> player_;
    bool desktop_ = false;
};

}  // namespace platform
