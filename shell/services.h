// The platform services the windows are built with: real ones in the program, doubles in tests.
#pragma once

#include "shell/random.h"
#include "shell/sound.h"
#include "shell/timer.h"

#include <QSize>
#include <QString>
#include <QStringList>

namespace shell {

// A modal message box with a warning icon and one OK button.
class Messages {
public:
    virtual ~Messages() = default;
    virtual void warn(const QString& text, const QString& title) = 0;
};

// Ends the program at once: no further handler runs.
class ProgramEnd {
public:
    virtual ~ProgramEnd() = default;
    virtual void end() = 0;
};

// The display's size and mode switches, for this run only.
class Display {
public:
    virtual ~Display() = default;
    virtual QSize screenSize() = 0;
    virtual void listModes() {}
    virtual void switchTo(QSize size) = 0;
};

// A display that stays as it is: where the platform has no mode switching.
class FixedDisplay final : public Display {
public:
    explicit FixedDisplay(QSize size = {800, 600}) : size_(size) {}
    QSize screenSize() override { return size_; }
    void switchTo(QSize) override {}

private:
    QSize size_;
};

// Starts a program with arguments, without a shell.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual QString findOpener() = 0;  // the desktop's opener, or the empty text
    virtual void launch(const QString& program, const QStringList& args) = 0;
};

// Everything a window needs from the platform. Owned by main() or by a test fixture.
struct Services {
    Clock& clock;
    Sound& sound;
    Random& random;
    Messages& messages;
    ProgramEnd& end;
    Display& display;
    Launcher& launcher;
    QString folder;    // the folder that holds the program and its data files, no trailing separator
    QString dataHome;  // the user's data folder ($XDG_DATA_HOME or ~/.local/share)

    QString dataFile(const QString& name) const { return folder + '/' + name; }
};

}  // namespace shell
