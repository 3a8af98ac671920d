// SDL2_mixer behind the sound facility, with the built-in beep for missing files.
//
// The mixer is loaded when the sound opens, not linked: SDL2_mixer brings some forty libraries
// with it (its decoders, their sound servers), whose loading took about 25 ms before the
// program's first line ran, and so before its first window. The sound opens once that window is
// drawn.
#include "platform/linux/sdlsound.h"

#include "core/clock.h"
#include "core/regularfile.h"

#include <QByteArray>

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <cmath>
#include <map>
#include <numbers>
#include <thread>

namespace platform {
namespace {

// The calls this file makes into SDL and SDL2_mixer, found in the mixer's library (which loads
// SDL with it) at the first sound's opening.
#define TESSALA_MIXER_CALLS(X)                                                                                         \
    X(SDL_SetHintWithPriority)                                                                                         \
    X(SDL_SetHint)                                                                                                     \
    X(SDL_InitSubSystem)                                                                                               \
    X(SDL_QuitSubSystem)                                                                                               \
    X(SDL_RWFromConstMem)                                                                                              \
    X(Mix_OpenAudio)                                                                                                   \
    X(Mix_CloseAudio)                                                                                                  \
    X(Mix_QuerySpec)                                                                                                   \
    X(Mix_AllocateChannels)                                                                                            \
    X(Mix_LoadWAV_RW)                                                                                                  \
    X(Mix_FreeChunk)                                                                                                   \
    X(Mix_PlayChannelTimed)                                                                                            \
    X(Mix_HaltChannel)

struct MixerLibrary {
#define TESSALA_MIXER_POINTER(name) decltype(&::name) name = nullptr;
    TESSALA_MIXER_CALLS(TESSALA_MIXER_POINTER)
#undef TESSALA_MIXER_POINTER
};

// The mixer's library, loaded at the first call and kept for the rest of the process; null when
// it or one of its calls is missing.
const MixerLibrary* mixerLibrary()
{
    static const MixerLibrary* const loaded = []() -> const MixerLibrary* {
        void* handle = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        static MixerLibrary library;
        bool complete = true;
#define TESSALA_MIXER_FIND(name)                                                                                       \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                          \
    complete = complete && library.name;
        TESSALA_MIXER_CALLS(TESSALA_MIXER_FIND)
#undef TESSALA_MIXER_FIND
        return complete ? &library : nullptr;
    }();
    return loaded;
}

// Only called once mixerLibrary() has been found.
const MixerLibrary& sdl() { return *mixerLibrary(); }

constexpr int kRate = 44100;
constexpr int kChannel = 0;
// A sound file larger than this is not read: the program's own are well under 1 MiB, and this
// holds over a minute and a half of CD-quality stereo.
constexpr qint64 kMaxSoundBytes = 16 << 20;

// SDL's silent driver from now on, for this process only: a hint, not the environment, so that
// programs started later (the browser) still find their own audio.
void useDummyDriver() { sdl().SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE); }

// A short soft beep as a complete WAV image, played in place of a missing file.
QByteArray beepWav()
{
    const int samples = kRate * 180 / 1000;
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / kRate;
        const double env = std::min(1.0, t / 0.005) * std::exp(-t * 14.0);
        const double v = 0.45 * env * std::sin(2.0 * std::numbers::pi * 880.0 * t);
        const auto s = static_cast<qint16>(std::lround(v * 32767.0));
        pcm[2 * i] = char(s & 0xff);
        pcm[2 * i + 1] = char((s >> 8) & 0xff);
    }
    auto le32 = [](QByteArray& b, quint32 v) {
        for (int k = 0; k < 4; ++k)
            b.append(char((v >> (8 * k)) & 0xff));
    };
    auto le16 = [](QByteArray& b, quint16 v) {
        b.append(char(v & 0xff));
        b.append(char(v >> 8));
    };
    QByteArray wav("RIFF");
    le32(wav, quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    le32(wav, 16);
    le16(wav, 1);
    le16(wav, 1);
    le32(wav, kRate);
    le32(wav, kRate * 2);
    le16(wav, 2);
    le16(wav, 16);
    wav.append("data");
    le32(wav, quint32(pcm.size()));
    wav.append(pcm);
    return wav;
}

// The mixer is one per process, and so is its closing. Closing the device lets SDL's audio thread
// drain its last buffers, which takes 25 to 50 ms, too long for the thread that paints the board;
// so it runs on a thread of its own, and whatever touches the mixer next waits for it first.
std::thread*& closer()
{
    static std::thread* t = nullptr;  // left to the end of the process, never destroyed
    return t;
}

void awaitClose()
{
    if (std::thread*& t = closer()) {
        t->join();
        delete t;
        t = nullptr;
    }
}

void closeInBackground()
{
    awaitClose();
    closer() = new std::thread([] {
        sdl().Mix_CloseAudio();
        sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    });
}

class SdlSound final : public Sound {
public:
    SdlSound(core::Clock& clock, void (*note)(const char*)) : note_(note), release_(clock.makeTimer(kReleaseAfterMs))
    {
        release_->onTick([this] {
            release_->setEnabled(false);
            if (!inPlay_)
                closeDevice();
        });
    }

    ~SdlSound() override
    {
        release_->setEnabled(false);
        closeDevice();
        awaitClose();
        freeChunks();
    }

    bool open()
    {
        if (!openDevice())
            return false;
        sdl().Mix_QuerySpec(&rate_, &format_, &channels_);
        restartRelease();
        return true;
    }

    void start(const QString& path, bool noDefault) override
    {
        if (!ensureOpen())
            return;
        Mix_Chunk* chunk = load(path);
        if (!chunk && !noDefault)
            chunk = beep_;
        sdl().Mix_HaltChannel(kChannel);
        if (chunk)
            sdl().Mix_PlayChannelTimed(kChannel, chunk, 0, -1);
        restartRelease();
    }

    void stop() override
    {
        if (deviceOpen_)
            sdl().Mix_HaltChannel(kChannel);
    }

    void setInPlay(bool on) override
    {
        inPlay_ = on;
        if (on) {
            release_->setEnabled(false);
            ensureOpen();  // the first sound of the game is a second away
        } else if (deviceOpen_) {
            restartRelease();  // the last sound of the game still plays out
        }
    }

private:
    bool openDevice()
    {
        awaitClose();
        // The audio subsystem brings up SDL's events, which would otherwise take SIGINT and
        // SIGTERM for an event queue that nobody reads: the end signals stay the program's own.
        sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        // A small buffer keeps the delay from a press to its sound short.
        if (sdl().Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 512) != 0) {
            sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        sdl().Mix_AllocateChannels(1);
        deviceOpen_ = true;
        return true;
    }

    void closeDevice()
    {
        if (!deviceOpen_)
            return;
        sdl().Mix_HaltChannel(-1);
        deviceOpen_ = false;
        closeInBackground();
    }

    // Loaded sounds are converted to the device's format; a device that comes back with another
    // format (other hardware plugged in meanwhile) needs them loaded again.
    bool ensureOpen()
    {
        if (deviceOpen_)
            return true;
        if (!openDevice()) {
            // The device went away meanwhile. As at start, SDL's dummy driver takes its place,
            // so later sounds do not try (and wait for) the missing device again.
            if (note_)
                note_("the audio device could not be opened again; the game goes on silently");
            useDummyDriver();
            if (!openDevice())
                return false;
        }
        int rate = 0, channels = 0;
        Uint16 format = 0;
        sdl().Mix_QuerySpec(&rate, &format, &channels);
        if (rate != rate_ || format != format_ || channels != channels_) {
            freeChunks();
            rate_ = rate;
            format_ = format;
            channels_ = channels;
        }
        return true;
    }

    void restartRelease()
    {
        if (inPlay_)
            return;
        release_->setEnabled(false);
        release_->setEnabled(true);
    }

    void freeChunks()
    {
        for (auto& [path, chunk] : chunks_)
            sdl().Mix_FreeChunk(chunk);
        chunks_.clear();
        if (beep_)
            sdl().Mix_FreeChunk(beep_);
        beep_ = nullptr;
    }

    Mix_Chunk* load(const QString& path)
    {
        if (!beep_) {
            const QByteArray wav = beepWav();
            beep_ = sdl().Mix_LoadWAV_RW(sdl().SDL_RWFromConstMem(wav.constData(), int(wav.size())), 1);
        }
        if (auto it = chunks_.find(path); it != chunks_.end())
            return it->second;
        // Only a regular file: a FIFO or a device in its place must not stop the program.
        const std::optional<QByteArray> data = core::readRegularFile(path, kMaxSoundBytes);
        if (!data)
            return nullptr;
        Mix_Chunk* chunk = sdl().Mix_LoadWAV_RW(sdl().SDL_RWFromConstMem(data->constData(), int(data->size())), 1);
        if (chunk)
            chunks_.emplace(path, chunk);
        return chunk;
    }

    void (*note_)(const char*);
    std::unique_ptr<core::Timer> release_;
    std::map<QString, Mix_Chunk*> chunks_;
    Mix_Chunk* beep_ = nullptr;
    bool deviceOpen_ = false;
    bool inPlay_ = false;
    int rate_ = 0, channels_ = 0;
    Uint16 format_ = 0;
};

}  // namespace

std::unique_ptr<Sound> openSound(core::Clock& clock, void (*note)(const char*))
{
    if (!mixerLibrary()) {
        if (note)
            note("the sound library (SDL2_mixer) could not be loaded; the game runs silently");
        return std::make_unique<NullSound>();
    }
    auto sound = std::make_unique<SdlSound>(clock, note);
    if (sound->open())
        return sound;
    // No device: SDL's dummy driver keeps the mixer's timing without output.
    if (note)
        note("no audio device could be opened; the game runs silently");
    useDummyDriver();
    sound = std::make_unique<SdlSound>(clock, note);
    if (sound->open())
        return sound;
    return std::make_unique<NullSound>();
}

bool soundDeviceOpen()
{
    if (!mixerLibrary())
        return false;
    awaitClose();
    return sdl().Mix_QuerySpec(nullptr, nullptr, nullptr) != 0;
}

void awaitSoundClosed() { awaitClose(); }

}  // namespace platform
