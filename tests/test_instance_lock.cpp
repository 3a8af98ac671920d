// The single-copy lock on Linux: one copy per user, one per score file, whatever the environment
// says, and nothing left behind by a copy that died.
#include "platform/linux/instancelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A user's lock name of this test's own, so that no running game and no other test meets it.
QString uniqueName()
{
    static int n = 0;
    return QStringLiteral("tessala-test-%1-%2").arg(::getpid()).arg(++n);
}

class InstanceLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("a"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("b"));
    }
    QString folder(const char* name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Either lock alone refuses a second copy: the user's name in any folder, the score file's
// folder under any name. Once the holder ends, the next copy starts.
TEST_F(InstanceLock, ALiveHolderRefusesBySameUserOrSameScoreFileAndItsEndFreesIt)
{
    const QString name = uniqueName();
    const struct {
        const char* what;
        QString secondFolder, secondName;
    } cases[] = {
        {"the same user, another score file", folder("b"), name},
        {"the same score file, another user's name", folder("a"), uniqueName()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto first = std::make_unique<platform::FileInstanceLock>(folder("a"), name);
        EXPECT_FALSE(first->previousInstance());
        EXPECT_FALSE(first->previousInstance()) << "asking again while holding it is no second copy";
        EXPECT_TRUE(first->holdsUserLock());
        EXPECT_TRUE(first->holdsFolderLock());
        platform::FileInstanceLock second(c.secondFolder, c.secondName);
        EXPECT_TRUE(second.previousInstance());
        first.reset();
        platform::FileInstanceLock third(c.secondFolder, c.secondName);
        EXPECT_FALSE(third.previousInstance());
    }
    EXPECT_EQ(QDir(folder("a")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{})
        << "the lock left something in the score file's folder";
}

// The locks' places come from the user id and the score file alone: a second copy started with
// another runtime folder, another temporary folder, or none, is refused all the same.
TEST_F(InstanceLock, TheEnvironmentDoesNotMoveIt)
{
    const QString name = uniqueName();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder("a")));
    qputenv("TMPDIR", QFile::encodeName(folder("a")));
    platform::FileInstanceLock first(folder("a"), name);
    ASSERT_FALSE(first.previousInstance());
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", "/");
    platform::FileInstanceLock second(folder("b"), name);
    EXPECT_TRUE(second.previousInstance());
    qunsetenv("TMPDIR");
    EXPECT_FALSE(QFile::exists(QStringLiteral("/") + name));
}

// A copy that dies (killed, crashed, ended at once) holds nothing: the kernel let go of its locks.
TEST_F(InstanceLock, ACopyThatDiedStandsInNoOnesWay)
{
    const QString name = uniqueName();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::FileInstanceLock holder(folder("a"), name);
        ::_exit(holder.previousInstance() || !holder.holdsUserLock() || !holder.holdsFolderLock() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not take the locks";

    platform::FileInstanceLock next(folder("a"), name);
    EXPECT_FALSE(next.previousInstance());
    platform::FileInstanceLock another(folder("a"), name);
    EXPECT_TRUE(another.previousInstance()) << "the new holder is alive";
}

// Another user who takes this user's name first stops no start of this user, and two copies of
// this user on one score file are still refused by the folder's lock. A folder that does not
// exist is not made.
TEST_F(InstanceLock, ANameTakenByAnotherUserRefusesNoStart)
{
    const QString name = uniqueName();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t squatter = ::fork();
    ASSERT_GE(squatter, 0);
    if (squatter == 0) {
        ::close(ready[0]);
        if (::geteuid() == 0 && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(1);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = name.toUtf8();
        std::memcpy(address.sun_path + 1, bytes.constData(), std::size_t(bytes.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address),
                   socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(bytes.size())))
                != 0
            || ::listen(fd, 16) != 0)
            ::_exit(2);
        const char one = 1;
        (void)::write(ready[1], &one, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char got = 0;
    ASSERT_EQ(::read(ready[0], &got, 1), 1) << "the squatter did not take the name";
    ::close(ready[0]);

    if (::geteuid() == 0) {
        platform::FileInstanceLock first(folder("a"), name);
        EXPECT_FALSE(first.previousInstance()) << "another user's socket refused the start";
        EXPECT_FALSE(first.holdsUserLock());
        platform::FileInstanceLock second(folder("a"), name);
        EXPECT_TRUE(second.previousInstance()) << "the score file's folder no longer protects it";
    } else {
        // Run as an ordinary user, the squatter is this user: the name is this user's copy.
        platform::FileInstanceLock first(folder("a"), name);
        EXPECT_TRUE(first.previousInstance());
    }
    ::kill(squatter, SIGKILL);
    ::waitpid(squatter, nullptr, 0);

    platform::FileInstanceLock missing(folder("missing"), uniqueName());
    EXPECT_FALSE(missing.previousInstance());
    EXPECT_FALSE(missing.holdsFolderLock());
    EXPECT_FALSE(QFileInfo::exists(folder("missing")));
}

}  // namespace
