// SDL2's game controllers behind the pads' interface, with /dev/input watched for new devices.
//
// SDL is loaded when the pads open, not linked, as for the sound: the program's first window
// does not wait for it.
#include "platform/linux/sdlgamepads.h"

#include "platform/linux/sdlsound.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <SDL.h>

#include <dlfcn.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace platform {
namespace {

#define TESSALA_PAD_CALLS(X)                                                                                           \
    X(SDL_SetHint)                                                                                                     \
    X(SDL_InitSubSystem)                                                                                               \
    X(SDL_QuitSubSystem)                                                                                               \
    X(SDL_GetError)                                                                                                    \
    X(SDL_PumpEvents)                                                                                                  \
    X(SDL_PeepEvents)                                                                                                  \
    X(SDL_FlushEvents)                                                                                                 \
    X(SDL_GameControllerOpen)                                                                                          \
    X(SDL_GameControllerClose)                                                                                         \
    X(SDL_GameControllerName)                                                                                          \
    X(SDL_GameControllerGetJoystick)                                                                                   \
    X(SDL_JoystickInstanceID)

struct PadLibrary {
#define TESSALA_PAD_POINTER(name) decltype(&::name) name = nullptr;
    TESSALA_PAD_CALLS(TESSALA_PAD_POINTER)
#undef TESSALA_PAD_POINTER
};

// SDL's library and the calls this file makes, or nothing when one is missing. The library
// stays loaded for the rest of the process (the sound may share it).
std::optional<PadLibrary> loadLibrary(const char* name)
{
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return std::nullopt;
    PadLibrary library;
    bool complete = true;
#define TESSALA_PAD_FIND(name)                                                                                         \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                          \
    complete = complete && library.name;
    TESSALA_PAD_CALLS(TESSALA_PAD_FIND)
#undef TESSALA_PAD_FIND
    if (!complete)
        return std::nullopt;
    return library;
}

std::optional<PadButton> padButton(Uint8 button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::Right;
    default: return std::nullopt;  // the sticks' buttons, the paddles, the touchpad, misc
    }
}

constexpr char kInputFolder[] = "/dev/input";

}  // namespace

struct SdlGamepads::State {
    State(core::Clock& c, void (*n)(const char*)) : clock(c), note(n) { }
    core::Clock& clock;
    void (*note)(const char*);
    PadLibrary sdl;
    struct Pad {
        SDL_GameController* controller;
        std::string name;
    };
    std::map<SDL_JoystickID, Pad> pads;
    std::unique_ptr<core::Timer> poll;
    std::unique_ptr<core::Timer> settle;
    std::size_t settleStep = 0;
    int inotify = -1;
    int inputWatch = -1;
    int devWatch = -1;
    std::unique_ptr<QSocketNotifier> notifier;

    // The name is the device's own: a control character in it (a line break) could make a line of
    // the program's own, so each is shown as '?'.
    void say(const char* what, const std::string& name) const
    {
        if (!note)
            return;
        QByteArray shown = name.empty() ? QByteArray("(no name)") : QByteArray::fromStdString(name);
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = '?';
        note(QByteArray(what).append(": ").append(shown).constData());
    }
};

SdlGamepads::SdlGamepads(core::Clock& clock, void (*note)(const char*)) : s_(std::make_unique<State>(clock, note)) { }

std::unique_ptr<SdlGamepads> SdlGamepads::open(core::Clock& clock, void (*note)(const char*), const char* library)
{
    std::optional<PadLibrary> sdl = loadLibrary(library);
    if (!sdl) {
        if (note)
            note("SDL could not be loaded; the game takes no gamepad");
        return nullptr;
    }
    // SDL's events would otherwise take SIGINT and SIGTERM: the end signals stay the program's.
    sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The face buttons by their place on the pad, whatever letters it prints on them.
    sdl->SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    if (sdl->SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        if (note)
            note(QByteArray("SDL's game controllers are not available (")
                     .append(sdl->SDL_GetError())
                     .append("); the game takes no gamepad")
                     .constData());
        return nullptr;
    }
    std::unique_ptr<SdlGamepads> pads(new SdlGamepads(clock, note));
    pads->s_->sdl = *sdl;
    pads->s_->poll = clock.makeTimer(kPollMs);
    pads->s_->poll->onTick([p = pads.get()] { p->check(); });
    pads->s_->settle = clock.makeTimer(kSettleMs[0]);
    pads->s_->settle->onTick([p = pads.get()] { p->settle(); });
    pads->watchDevices();
    // The pads plugged in already come as pads added.
    pads->check();
    return pads;
}

SdlGamepads::~SdlGamepads()
{
    s_->notifier.reset();
    if (s_->inotify >= 0)
        ::close(s_->inotify);
    for (auto& [id, pad] : s_->pads)
        s_->sdl.SDL_GameControllerClose(pad.controller);
    s_->pads.clear();
    awaitSoundClosed();
    s_->sdl.SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int SdlGamepads::padsOpen() const { return int(s_->pads.size()); }

bool SdlGamepads::polling() const { return s_->poll->isEnabled(); }

void SdlGamepads::setAway(bool away)
{
    const int interval = away ? kAwayPollMs : kPollMs;
    if (s_->poll->interval() == interval)
        return;
    // Back, the pads are read at once: a button pressed while away is told as it stands now.
    if (!away)
        check();
    s_->poll->setInterval(interval);
}

void SdlGamepads::check()
{
    const PadLibrary& sdl = s_->sdl;
    sdl.SDL_PumpEvents();
    SDL_Event events[32];
    int n = 0;
    while ((n = sdl.SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERDEVICEREMOVED))
           > 0) {
        for (const SDL_Event& e : std::span(events, std::size_t(n))) {
            switch (e.type) {
            case SDL_CONTROLLERDEVICEADDED: {
                SDL_GameController* controller = sdl.SDL_GameControllerOpen(e.cdevice.which);
                if (!controller) {
                    s_->say("a gamepad could not be opened", sdl.SDL_GetError());
                    break;
                }
                const SDL_JoystickID id = sdl.SDL_JoystickInstanceID(sdl.SDL_GameControllerGetJoystick(controller));
                if (s_->pads.contains(id)) {
                    sdl.SDL_GameControllerClose(controller);  // told twice: opened once
                    break;
                }
                const char* name = sdl.SDL_GameControllerName(controller);
                s_->pads.emplace(id, State::Pad{controller, name ? name : ""});
                s_->say("gamepad connected", s_->pads.at(id).name);
                break;
            }
            case SDL_CONTROLLERDEVICEREMOVED: {
                const auto it = s_->pads.find(e.cdevice.which);
                if (it == s_->pads.end())
                    break;
                s_->say("gamepad disconnected", it->second.name);
                sdl.SDL_GameControllerClose(it->second.controller);
                s_->pads.erase(it);
                unplugged(int(e.cdevice.which));
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (!s_->pads.contains(e.cbutton.which))
                    break;
                if (const std::optional<PadButton> button = padButton(e.cbutton.button))
                    report(int(e.cbutton.which), *button, e.cbutton.state == SDL_PRESSED);
                break;
            default: break;
            }
        }
    }
    // What else SDL queued (the joysticks' own events, the audio devices') is read by nobody.
    sdl.SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    s_->poll->setEnabled(!s_->pads.empty());
}

void SdlGamepads::watchDevices()
{
    s_->inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (s_->inotify < 0)
        return;  // no watch: the pads plugged in at the start still play
    s_->inputWatch
        = inotify_add_watch(s_->inotify, kInputFolder, IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_ONLYDIR);
    if (s_->inputWatch < 0)
        s_->devWatch = inotify_add_watch(s_->inotify, "/dev", IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
    if (s_->inputWatch < 0 && s_->devWatch < 0) {
        ::close(s_->inotify);
        s_->inotify = -1;
        return;
    }
    s_->notifier = std::make_unique<QSocketNotifier>(s_->inotify, QSocketNotifier::Read);
    QObject::connect(s_->notifier.get(), &QSocketNotifier::activated, [this] { devicesChanged(); });
}

// A device came or went (or /dev/input itself came): SDL is asked now, and again as the system
// finishes setting the device up (its permissions, its entry in udev's database).
void SdlGamepads::devicesChanged()
{
    alignas(inotify_event) char buffer[4096];
    bool inputCame = false;
    for (;;) {
        const ssize_t got = ::read(s_->inotify, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->wd == s_->devWatch && e->len > 0 && std::strcmp(e->name, "input") == 0)
                inputCame = true;
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    if (inputCame && s_->inputWatch < 0) {
        s_->inputWatch = inotify_add_watch(s_->inotify, kInputFolder,
                                           IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_ONLYDIR);
        if (s_->inputWatch >= 0) {
            inotify_rm_watch(s_->inotify, s_->devWatch);
            s_->devWatch = -1;
        }
    }
    check();
    s_->settleStep = 0;
    s_->settle->setEnabled(false);
    s_->settle->setInterval(kSettleMs[0]);
    s_->settle->setEnabled(true);
}

void SdlGamepads::settle()
{
    check();
    const std::size_t next = ++s_->settleStep;
    if (next >= std::size(kSettleMs))
        s_->settle->setEnabled(false);
    else
        s_->settle->setInterval(kSettleMs[next] - kSettleMs[next - 1]);
}

}  // namespace platform
