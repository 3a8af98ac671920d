// The Linux desktop: where the user's data goes, and whether there is a display to start on.
#include "platform/linux/desktop.h"
#include "scores/scorestore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>

namespace {

// Sets an environment variable (or removes it) for one scope, and puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<QByteArray> value)
        : name_(name), saved_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedVariable() { set(saved_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<QByteArray>& value) const
    {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    const char* name_;
    std::optional<QByteArray> saved_;
};

TEST(UserDataHome, FollowsXdgOnlyForAnAbsolutePath)
{
    const QString fallback = QDir::homePath() + QStringLiteral("/.local/share");
    const struct {
        const char* what;
        std::optional<QByteArray> variable;
        QString expected;
    } cases[] = {
        {"absolute", QByteArray("/srv/xdg"), QStringLiteral("/srv/xdg")},
        {"relative, ignored", QByteArray("relative/ignored"), fallback},
        {"empty, ignored", QByteArray(""), fallback},
        {"unset", std::nullopt, fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedVariable scoped("XDG_DATA_HOME", c.variable);
        EXPECT_EQ(platform::userDataHome(), c.expected);
    }
}

// A relative HOME is no home: the account's home stands in for it, never the current folder.
TEST(UserDataHome, ARelativeHomeIsIgnored)
{
    const ScopedVariable noXdg("XDG_DATA_HOME", std::nullopt);
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_TRUE(user && user->pw_dir);
    const QString account = QDir::cleanPath(QFile::decodeName(user->pw_dir) + QStringLiteral("/.local/share"));
    for (const QByteArray& home : {QByteArray("relative/home"), QByteArray("."), QByteArray("")}) {
        SCOPED_TRACE(home.toStdString());
        const ScopedVariable scoped("HOME", home);
        EXPECT_EQ(platform::userDataHome(), account);
    }
    const ScopedVariable scoped("HOME", QByteArray("/srv/home"));
    EXPECT_EQ(platform::userDataHome(), QStringLiteral("/srv/home/.local/share"));
}

// The table of an installed copy, whose folder cannot be written, lands in the user's data folder.
TEST(UserDataHome, IsWhereAnInstalledCopyKeepsItsTable)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ScopedVariable scoped("XDG_DATA_HOME", home.path().toLocal8Bit());
    const scores::ScoreStore store(QStringLiteral("/proc/self"), platform::userDataHome());
    EXPECT_EQ(store.path(), home.path() + QStringLiteral("/tessala/score.dat"));
}

// A Unix socket at path; listening when asked, otherwise left behind as a crashed server leaves it.
int unixSocket(const QString& path, bool listening)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    if (listening)
        EXPECT_EQ(::listen(fd, 1), 0);
    else
        ::close(fd);
    return listening ? fd : -1;
}

TEST(DisplayProblem, AWaylandSocketThatNoCompositorServesIsNoDisplay)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    unixSocket(runtime.filePath("wayland-stale"), false);
    const int live = unixSocket(runtime.filePath("wayland-live"), true);
    const ScopedVariable platformName("QT_QPA_PLATFORM", std::nullopt);
    const ScopedVariable display("DISPLAY", std::nullopt);
    const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    const QString noDisplay = "no display: DISPLAY is not set. Start Tessala from a graphical desktop session.";
    const std::pair<QString, QString> cases[] = {
        {"wayland-stale", noDisplay}, {runtime.filePath("wayland-stale"), noDisplay}, {"wayland-never-made", noDisplay},
        {"wayland-live", QString()},  {runtime.filePath("wayland-live"), QString()},
    };
    for (const auto& [wayland, problem] : cases) {
        const ScopedVariable waylandDisplay("WAYLAND_DISPLAY", QFile::encodeName(wayland));
        EXPECT_EQ(platform::displayProblem(), problem) << wayland.toStdString();
    }
    ::close(live);
}

}  // namespace
