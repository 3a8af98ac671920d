// The real platform services of the program.
#pragma once

#include "shell/services.h"

namespace shell {

class QtMessages final : public Messages {
public:
    explicit QtMessages(Clock& clock) : clock_(clock) {}
    void warn(const QString& text, const QString& title) override;

private:
    Clock& clock_;
};

class ExitProgram final : public ProgramEnd {
public:
    void end() override;
};

class ProcessLauncher final : public Launcher {
public:
    QString findOpener() override;
    void launch(const QString& program, const QStringList& args) override;
};

QString programFolder();
QString userDataHome();

// Whether a Qt program can start here; otherwise a message for the user on why not. The
// connection it opens stays open until closeDisplayProbe(), to be called once Qt is connected.
QString displayProblem();
void closeDisplayProbe();

}  // namespace shell
