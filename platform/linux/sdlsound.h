// Sound through SDL2_mixer.
#pragma once

#include "platform/services.h"

#include <memory>

namespace platform {

// SDL2_mixer on one fixed channel. When no audio device opens it falls back to SDL's dummy
// driver, and when even that fails to silence; the program goes on either way. `note`
// receives one line saying what was chosen when it is not a real device.
// Out of play the device is closed kReleaseAfterMs after the last sound started (the mixer's
// thread wakes every few milliseconds while it is open, and other programs may want the
// device), and opened again by the next sound or when a game begins.
constexpr int kReleaseAfterMs = 3000;
std::unique_ptr<Sound> openSound(core::Clock& clock, void (*note)(const char*) = nullptr);

// Whether the mixer holds an audio device open now.
bool soundDeviceOpen();

// Waits for the device's closing, when one is under way on its own thread: SDL starts and stops
// its parts (audio, game controllers) one at a time.
void awaitSoundClosed();

}  // namespace platform
