// The program's sound before and after its audio device opens.
#pragma once

#include "platform/services.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace app {

// Opening the audio device can take longer than drawing the splash, so the device opens only
// when open() is called (once the splash is drawn). Until then the last sound asked for waits,
// and starts as soon as the device is open; a stop() drops it. Whether a game is in play is
// passed on to the device when it opens. Muting works as on any sound: a muted request never
// waits.
class LateSound final : public platform::Sound {
public:
    using Opener = std::function<std::unique_ptr<platform::Sound>()>;
    explicit LateSound(Opener opener) : opener_(std::move(opener)) { }

    void setInPlay(bool on) override;
    void stop() override;
    // Opens the device, once; later calls do nothing.
    void open();
    bool opened() const { return real_ != nullptr; }

protected:
    void start(const QString& path, bool noDefault) override;

private:
    struct Request {
        QString path;
        bool noDefault;
    };
    Opener opener_;
    std::unique_ptr<platform::Sound> real_;
    std::optional<Request> pending_;
    bool inPlay_ = false;
};

}  // namespace app
