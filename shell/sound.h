// The sound facility: plays a wave file asynchronously on one channel.
#pragma once

#include <QString>

#include <memory>

namespace shell {

class Clock;

class Sound {
public:
    virtual ~Sound() = default;
    // Starts the file and returns at once; a sound still playing is cut off. A file that is
    // missing or unplayable plays the default beep instead, unless noDefault is set (then silence).
    virtual void play(const QString& path, bool noDefault = false) = 0;
    // While a game is under way the output stays ready, so a press sounds at once however long
    // the player thinks. Out of play it may be let go after a few seconds of silence and taken
    // again for the next sound.
    virtual void setInPlay(bool) {}
};

// Silence: for a machine without any audio output.
class NullSound final : public Sound {
public:
    void play(const QString&, bool) override {}
};

// SDL2_mixer on one fixed channel. When no audio device opens it falls back to SDL's dummy
// driver, and when even that fails to silence; the program goes on either way. `note`
// receives one line saying what was chosen when it is not a real device.
// Out of play the device is closed kReleaseAfterMs after the last sound started (the mixer's
// thread wakes every few milliseconds while it is open, and other programs may want the
// device), and opened again by the next sound or when a game begins.
constexpr int kReleaseAfterMs = 3000;
std::unique_ptr<Sound> openSound(Clock& clock, void (*note)(const char*) = nullptr);

// Whether the mixer holds an audio device open now.
bool soundDeviceOpen();

}  // namespace shell
