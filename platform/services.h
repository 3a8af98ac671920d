// The platform services the program is built with: small interfaces, with the Linux desktop's
// implementations in platform/linux/ and recording doubles in the tests.
#pragma once

#include "core/clock.h"
#include "core/random.h"
#include "platform/motionrequest.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Plays a sound file in the background on one channel, unless the player muted the game.
class Sound {
public:
    virtual ~Sound() = default;
    // Starts the file and returns at once; a sound still playing is cut off. A file that is
    // missing or unplayable plays the default beep instead, unless noDefault is set (then silence).
    // Muted, nothing starts.
    void play(const QString& path, bool noDefault = false)
    {
        if (!muted_)
            start(path, noDefault);
    }
    // Muting cuts off the sound playing now. It changes nothing else: the game is paced by its
    // timers, never by its sounds.
    void setMuted(bool on)
    {
        muted_ = on;
        if (on)
            stop();
    }
    bool muted() const { return muted_; }
    // While a game is under way the output stays ready, so a press sounds at once however long
    // the player thinks. Out of play it may be let go after a few seconds of silence and taken
    // again for the next sound.
    virtual void setInPlay(bool) { }
    // Cuts off whatever plays now.
    virtual void stop() { }

protected:
    virtual void start(const QString& path, bool noDefault) = 0;

private:
    bool muted_ = false;
};

// Silence: for a machine without any audio output.
class NullSound final : public Sound {
protected:
    void start(const QString&, bool) override { }
};

// A modal message box with a warning icon and one OK button.
class Messages {
public:
    virtual ~Messages() = default;
    virtual void warn(const QString& text, const QString& title) = 0;
};

// Ends the run: the handler that asks goes on to its own end, then the event loop returns and
// the program's owned objects are destroyed in their order. The caller does nothing after it
// that it would not do in a run that goes on.
class ProgramEnd {
public:
    virtual ~ProgramEnd() = default;
    virtual void end() = 0;
};

// The display's size and mode, for this run only. The display owns the desktop's layout that it
// gives back: saved at the run's first switch, given back by every leave().
class Display {
public:
    virtual ~Display() = default;
    virtual QSize screenSize() = 0;
    // Switches the display to `size` (the board's); nothing when it has that size already.
    virtual void enter(QSize size) = 0;
    // Gives the desktop its saved layout back; nothing when the display is not switched.
    virtual void leave() = 0;
};

// A display that stays as it is: where the platform has no mode switching.
class FixedDisplay final : public Display {
public:
    explicit FixedDisplay(QSize size = {800, 600}) : size_(size) { }
    QSize screenSize() override { return size_; }
    void enter(QSize) override { }
    void leave() override { }

private:
    QSize size_;
};

// How the board fills the screen while it is up.
enum class ScreenFill {
    // The display runs at the board's own size (800 x 600) and the board covers it, pixel for
    // pixel; minimising and quitting give the desktop its own mode back.
    SwitchedMode,
    // The display stays as it is: the board is shown full screen, scaled uniformly to fit, in the
    // middle of black bars.
    ScaledFullScreen,
};

// How the board will fill the screen. Looking at the display can take a while (a watcher to
// start), so the run asks what is certain at once, shows the splash, and lets the rest of
// the choice run while the splash holds.
class ScreenFillChoice {
public:
    virtual ~ScreenFillChoice() = default;
    // What is known without looking at the display: ScaledFullScreen when the board is certainly
    // scaled, SwitchedMode when the display may still be switched.
    virtual ScreenFill atOnce() = 0;
    // Goes on with the choice; `done` runs once, on the program's thread, with the presentation
    // chosen (at once or later). A display that stays as it is never becomes a switched one.
    // SwitchedMode says the display may be switched; the switch, made when the board comes, may
    // still be refused or undone, and then the board is scaled.
    virtual void start(std::function<void(ScreenFill)> done) = 0;
};

// Starts a program with arguments, without a shell.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual QString findOpener() = 0;  // the desktop's opener of web addresses, or the empty text
    virtual void start(const QString& program, const QStringList& args) = 0;
};

// One running copy of the program per user and machine.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // True when another running copy holds the lock. Otherwise this copy takes it and keeps it
    // for the rest of its run.
    virtual bool previousInstance() = 0;
};

// Everything the program needs from the platform. Owned by main() or by a test fixture.
struct Services {
    core::Clock& clock;
    Sound& sound;
    core::RandomSource& random;
    Messages& messages;
    ProgramEnd& end;
    Display& display;
    Launcher& launcher;
    QString folder;  // the folder that holds the program and its data files, no trailing separator
    QString dataHome;  // the user's data folder ($XDG_DATA_HOME or ~/.local/share)
    QString configHome;  // the user's settings folder ($XDG_CONFIG_HOME or ~/.config)
    MotionRequest& motion;  // whether the player asks for less motion

    QString dataFile(const QString& name) const { return folder + '/' + name; }
};

}  // namespace platform
