// The sound facility: plays a wave file asynchronously on one channel.
#pragma once

#include <QString>

#include <memory>

namespace shell {

class Sound {
public:
    virtual ~Sound() = default;
    // Starts the file and returns at once; a sound still playing is cut off. A file that is
    // missing or unplayable plays the default beep instead, unless noDefault is set (then silence).
    virtual void play(const QString& path, bool noDefault = false) = 0;
};

// Silence: for a machine without any audio output.
class NullSound final : public Sound {
public:
    void play(const QString&, bool) override {}
};

// SDL2_mixer on one fixed channel. When no audio device opens it falls back to SDL's dummy
// driver, and when even that fails to silence; the program goes on either way. `note`
// receives one line saying what was chosen when it is not a real device.
std::unique_ptr<Sound> openSound(void (*note)(const char*) = nullptr);

}  // namespace shell
