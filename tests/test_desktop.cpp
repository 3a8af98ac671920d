// The Linux desktop: where the user's data goes, whether there is a display to start on, and how
// the program ends.
#include "platform/linux/desktop.h"
#include "platform/linux/programlife.h"
#include "scores/scorestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <vector>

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

// Started with some of the standard descriptors closed, the program opens /dev/null on each of
// them and leaves the others alone. Run in a child process, whose descriptors are its own.
TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNullAndOpenOnesKept)
{
    const std::vector<std::vector<int>> cases = {{0}, {2}, {1, 2}, {0, 1, 2}, {0, 2}, {}};
    for (const std::vector<int>& closed : cases) {
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Only descriptor calls here: this child of a threaded process exits with what it saw.
            char before[3][PATH_MAX] = {};
            for (int fd = 0; fd <= 2; ++fd)
                if (::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), before[fd], PATH_MAX - 1) < 0)
                    ::_exit(10 + fd);
            for (const int fd : closed)
                ::close(fd);
            if (platform::keepStandardDescriptorsOpen() != int(closed.size()))
                ::_exit(20);
            for (int fd = 0; fd <= 2; ++fd) {
                char now[PATH_MAX] = {};
                if (::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), now, PATH_MAX - 1) < 0)
                    ::_exit(30 + fd);
                const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
                if (std::strcmp(now, wasClosed ? "/dev/null" : before[fd]) != 0)
                    ::_exit(40 + fd);
            }
            // A file opened now gets a number above the three.
            const int next = ::open("/dev/null", O_RDONLY);
            ::_exit(next > 2 ? 0 : 50);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "closed: " << ::testing::PrintToString(closed)
            << " (1x: unreadable, 20: count, 3x: still closed, 4x: wrong file, 50: low number)";
    }
}

}  // namespace

namespace {

// The end stops the event loop once the handler that asked is over; that handler goes on to its
// own end, and no later event of the loop runs. Asked twice, it ends once.
TEST(ProgramEnd, TheLoopReturnsAfterTheHandlerThatEnds)
{
    platform::ProgramLife end;
    bool handlerFinished = false;
    bool laterRan = false;
    QTimer::singleShot(0, qApp, [&] {
        end.end();
        end.end();
        handlerFinished = true;
        QMetaObject::invokeMethod(
            qApp, [&] { laterRan = true; }, Qt::QueuedConnection);
    });
    EXPECT_EQ(end.run(), 0);
    EXPECT_TRUE(end.ended());
    EXPECT_TRUE(handlerFinished);
    EXPECT_FALSE(laterRan) << "the loop returned before the next event";
    QCoreApplication::processEvents();  // leaves no queued call behind for the next test
}

// A run that ended before its loop started (a refused copy) does not run the loop at all.
TEST(ProgramEnd, AnEndBeforeTheLoopSkipsIt)
{
    platform::ProgramLife end;
    bool loopRan = false;
    QMetaObject::invokeMethod(
        qApp, [&] { loopRan = true; }, Qt::QueuedConnection);
    end.end();
    EXPECT_EQ(end.run(), 0);
    EXPECT_FALSE(loopRan);
    QCoreApplication::processEvents();
}

// A handler that never returns after the end (a stuck loop) does not hold the process: the
// fallback ends it, with a line on standard error and the code of a plain end.
TEST(ProgramEndDeathTest, AStuckLoopIsEndedByTheFallback)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::ProgramLife end(std::chrono::milliseconds(100));
            QTimer::singleShot(0, qApp, [&] {
                end.end();
                std::promise<void> never;
                never.get_future().wait();
            });
            end.run();
            std::_Exit(3);  // not reached: the handler never returns
        },
        ::testing::ExitedWithCode(0), "did not end within 100 ms");
}

}  // namespace
