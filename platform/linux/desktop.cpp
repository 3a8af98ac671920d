// Message box, program end, process launch and folders on Linux.
#include "platform/linux/desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

void QtMessages::warn(const QString& text, const QString& title)
{
    clock_.hold();
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    box.exec();
    clock_.release();
}

void ExitProgram::end()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

QString ProcessLauncher::findOpener() { return QStandardPaths::findExecutable(QStringLiteral("xdg-open")); }

void ProcessLauncher::launch(const QString& program, const QStringList& args)
{
    QProcess::startDetached(program, args);
}

QString programFolder() { return QCoreApplication::applicationDirPath(); }

QString userDataHome()
{
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg)))
        return QString::fromLocal8Bit(xdg);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

namespace {
// The connection that checked the display, kept open until Qt holds its own: an X server whose
// only client closes resets itself, and Qt's connection made during that reset fails.
::Display* probe = nullptr;
}  // namespace

void closeDisplayProbe()
{
    if (probe)
        XCloseDisplay(probe);
    probe = nullptr;
}

QString displayProblem()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return {};  // another platform was asked for; Qt reports its own problems
    if (platform.isEmpty() && !qgetenv("WAYLAND_DISPLAY").isEmpty())
        return {};
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("no display: DISPLAY is not set. Start Tessala from a graphical desktop session.");
    closeDisplayProbe();
    probe = XOpenDisplay(display.constData());
    if (probe)
        return {};
    return QStringLiteral("cannot open the display %1. Start Tessala from a graphical desktop session.")
        .arg(QString::fromLocal8Bit(display));
}

}  // namespace platform
