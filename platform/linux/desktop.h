// The real platform services of the program.
#pragma once

#include "platform/services.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

class QtMessages final : public Messages {
public:
    explicit QtMessages(core::Clock& clock) : clock_(clock) { }
    void warn(const QString& text, const QString& title) override;

private:
    core::Clock& clock_;
};

// The end through the event loop: end() stops the loop (also one not yet running: run() then
// returns at once), and main() returns from its scope, destroying what it owns in its declared
// order. A loop or a teardown that is stuck does not hold the process: `fallback` after end()
// the process ends at once, with a line on standard error, unless this object was destroyed
// first (declared early in main(), it outlives everything but the toolkit itself).
class ExitProgram final : public ProgramEnd {
public:
    explicit ExitProgram(std::chrono::milliseconds fallback = std::chrono::seconds(3));
    ~ExitProgram() override;
    ExitProgram(const ExitProgram&) = delete;
    ExitProgram& operator=(const ExitProgram&) = delete;

    void end() override;
    bool ended() const { return ended_; }
    // The event loop, unless the run already ended; its exit code (0 after end(), 128 + the
    // signal after an end signal).
    int run();

private:
    std::chrono::milliseconds fallback_;
    bool ended_ = false;
    std::mutex mutex_;
    std::condition_variable cancelled_;
    bool cancel_ = false;
    std::thread fallbackThread_;
};

class ProcessLauncher final : public Launcher {
public:
    QString findOpener() override;
    void start(const QString& program, const QStringList& args) override;
};

// Opens /dev/null on whichever of the descriptors 0, 1 and 2 is closed, as a launcher may leave
// them. To be called before anything opens a file or a connection: the next one opened would
// otherwise take the free number, and a warning written to standard error would land in it (an X
// connection then breaks on the bytes). Returns how many it opened.
int keepStandardDescriptorsOpen();

// The folder that holds the running program, its links resolved.
QString programFolder();
// $XDG_DATA_HOME when it is set to an absolute path, otherwise ~/.local/share, where ~ is $HOME
// when that is an absolute path, else the home of the user's account; the empty text when there
// is no absolute home either. A relative path is never resolved against the current folder.
QString userDataHome();
// $XDG_CONFIG_HOME when it is set to an absolute path, otherwise ~/.config.
QString userConfigHome();

// Whether a Qt program can start here; otherwise a message for the user on why not. A
// WAYLAND_DISPLAY whose socket no compositor serves counts as no display. The
// connection it opens stays open until closeDisplayProbe(), to be called once Qt is connected.
QString displayProblem();
void closeDisplayProbe();

}  // namespace platform
