// The real platform services of the program.
#pragma once

#include "platform/services.h"

namespace platform {

class QtMessages final : public Messages {
public:
    explicit QtMessages(core::Clock& clock) : clock_(clock) { }
    void warn(const QString& text, const QString& title) override;

private:
    core::Clock& clock_;
};

class ProcessLauncher final : public Launcher {
public:
    QString findOpener() override;
    // Started in a session of its own, with the signals as a program gets them from a shell.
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
