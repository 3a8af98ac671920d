// Message box, program end, starting programs and folders on Linux.
#include "platform/linux/desktop.h"

#include "platform/linux/programlife.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>

#include <X11/Xlib.h>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace platform {

void QtMessages::warn(const QString& text, const QString& title)
{
    clock_.hold();
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    box.exec();
    clock_.release();
}

int keepStandardDescriptorsOpen()
{
    int opened = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: this one, as those below it are open by now.
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null < 0)
            continue;
        if (null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
        ++opened;
    }
    return opened;
}

QString ProcessLauncher::findOpener() { return QStandardPaths::findExecutable(QStringLiteral("xdg-open")); }

void ProcessLauncher::start(const QString& program, const QStringList& args)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& a : args)
        words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    ProgramLife::giveSignalsBack(attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    if (const int rc = posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ); rc != 0)
        std::fprintf(stderr, "tessala: cannot start %s: %s\n", argv[0], std::strerror(rc));
    posix_spawnattr_destroy(&attr);
}

QString programFolder() { return QCoreApplication::applicationDirPath(); }

namespace {

// An XDG base folder: the variable when it holds an absolute path, else `underHome` in the user's
// home (HOME when absolute, else the account's). Relative paths are not paths to the user's
// folders: they are ignored. Empty when there is no absolute home at all.
QString xdgFolder(const char* variable, const QString& underHome)
{
    const QString xdg = QFile::decodeName(qgetenv(variable));
    if (QDir::isAbsolutePath(xdg))
        return xdg;
    QString home = QFile::decodeName(qgetenv("HOME"));
    if (!QDir::isAbsolutePath(home)) {
        const passwd* user = ::getpwuid(::getuid());
        home = user && user->pw_dir ? QFile::decodeName(user->pw_dir) : QString();
    }
    if (!QDir::isAbsolutePath(home))
        return {};
    return QDir::cleanPath(home + QLatin1Char('/') + underHome);
}

}  // namespace

QString userDataHome() { return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")); }

QString userConfigHome()
{
    const QString folder = xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
    // Without any absolute home, where the toolkit puts the home, so that the file has a place.
    return folder.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : folder;
}

namespace {

// Whether a Wayland compositor takes connections on WAYLAND_DISPLAY: a socket name in
// $XDG_RUNTIME_DIR, or an absolute path. A compositor that crashed leaves its socket behind.
bool waylandServed(const QByteArray& name)
{
    QByteArray path = name;
    if (!name.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        path = runtime + '/' + name;
    }
    sockaddr_un address{};
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool served = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return served;
}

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
    // Before any other call into Xlib: the display's choice opens its own connection on a thread
    // of its own while the toolkit runs.
    XInitThreads();
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return {};  // another platform was asked for; Qt reports its own problems
    // A live Wayland session is Qt's to use. A dead one is no display at all: then, as without
    // it, X is the one left to try.
    if (const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
        platform.isEmpty() && !wayland.isEmpty() && waylandServed(wayland))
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
