// The single-copy lock on Linux: one copy per user whatever the environment says, also when
// another user squats the user's name, and nothing left behind by a copy that died.
#include "platform/linux/instancelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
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
        // Folders of the user's alone, as the stand-in asks.
        for (const char* name : {"a", "b"})
            ASSERT_EQ(::mkdir(QFile::encodeName(folder(name)).constData(), 0700), 0);
    }
    QString folder(const char* name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// A second copy of the user is refused, whatever folder it was given; once the holder ends, the
// next copy starts. With the name free, nothing is made anywhere.
TEST_F(InstanceLock, ALiveHolderRefusesTheSameUserAndItsEndFreesIt)
{
    const QString name = uniqueName();
    auto first = std::make_unique<platform::FileInstanceLock>(folder("a"), name);
    EXPECT_FALSE(first->previousInstance());
    EXPECT_FALSE(first->previousInstance()) << "asking again while holding it is no second copy";
    EXPECT_TRUE(first->holdsUserLock());
    EXPECT_FALSE(first->holdsStandIn()) << "the stand-in is for a squatted name only";
    platform::FileInstanceLock second(folder("b"), name);
    EXPECT_TRUE(second.previousInstance());
    first.reset();
    platform::FileInstanceLock third(folder("b"), name);
    EXPECT_FALSE(third.previousInstance());
    for (const char* f : {"a", "b"})
        EXPECT_EQ(QDir(folder(f)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{})
            << "the lock left something in " << f;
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
        ::_exit(holder.previousInstance() || !holder.holdsUserLock() ? 1 : 0);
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

// Another user who takes this user's name first stops no start of this user; a lock only this
// user can take, in a folder of the user's alone, stands in: a second copy is refused, also one
// started once the squatter let go of the name. A stand-in anyone could take is no lock.
TEST_F(InstanceLock, ANameTakenByAnotherUserRefusesNoStartAndTheStandInStillRefusesASecondCopy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to squat the name as another user";
    const QString name = uniqueName();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t squatter = ::fork();
    ASSERT_GE(squatter, 0);
    if (squatter == 0) {
        ::close(ready[0]);
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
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

    const QString standIn = folder("a") + QStringLiteral("/") + name + QStringLiteral(".lock");
    auto first = std::make_unique<platform::FileInstanceLock>(folder("a"), name);
    EXPECT_FALSE(first->previousInstance()) << "another user's socket refused the start";
    EXPECT_FALSE(first->holdsUserLock());
    EXPECT_TRUE(first->holdsStandIn());
    struct stat st { };
    ASSERT_EQ(::lstat(QFile::encodeName(standIn).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    platform::FileInstanceLock second(folder("a"), name);
    EXPECT_TRUE(second.previousInstance()) << "two copies ran while the name was squatted";

    ::kill(squatter, SIGKILL);
    ::waitpid(squatter, nullptr, 0);
    // The name is free again: a copy that takes it still meets the first copy's stand-in.
    platform::FileInstanceLock third(folder("a"), name);
    EXPECT_TRUE(third.previousInstance()) << "a copy started after the squat ran beside one started during it";
    first.reset();
    platform::FileInstanceLock fourth(folder("a"), name);
    EXPECT_FALSE(fourth.previousInstance());
    EXPECT_TRUE(fourth.holdsUserLock());
}

// The stand-in is used only where it is the user's alone: a folder others may enter, or a file
// someone planted (another owner's, open to others, a link) is no lock, and refuses nothing. A
// folder that does not exist is not made.
TEST_F(InstanceLock, AStandInOthersCouldTakeIsNoLock)
{
    const QString name = uniqueName();
    const QString lockName = name + QStringLiteral(".lock");
    ASSERT_TRUE(QDir(dir.path()).mkpath("open"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder("open")).constData(), 0755), 0);
    const QByteArray planted = QFile::encodeName(folder("b") + QStringLiteral("/") + lockName);
    const struct {
        const char* what;
        QString folder;
        std::function<bool()> plant;
    } cases[] = {
        {"a folder others may enter", folder("open"), [] { return true; }},
        {"a file open to others", folder("b"),
         [&] { return QFile(QFile::decodeName(planted)).open(QIODevice::WriteOnly) && ::chmod(planted, 0666) == 0; }},
        {"a link to a file of the user's", folder("b"),
         [&] {
             const QByteArray target = QFile::encodeName(folder("a") + QStringLiteral("/target"));
             return QFile(QFile::decodeName(target)).open(QIODevice::WriteOnly) && ::chmod(target, 0600) == 0
                 && ::symlink(target.constData(), planted.constData()) == 0;
         }},
        {"a folder that does not exist", folder("missing"), [] { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(planted.constData());
        ASSERT_TRUE(c.plant());
        // Held by a holder of its own, as another user would hold what they planted.
        const int other
            = ::open(QFile::encodeName(c.folder + QStringLiteral("/") + lockName).constData(), O_RDONLY | O_CLOEXEC);
        if (other >= 0) {
            ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        }
        // The name is free, but this asks the stand-in as a copy without it would.
        platform::FileInstanceLock lock(c.folder, name);
        EXPECT_FALSE(lock.previousInstance()) << "a lock others could hold refused the start";
        EXPECT_FALSE(lock.holdsStandIn());
        if (other >= 0)
            ::close(other);
    }
    EXPECT_EQ(QDir(folder("open")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    EXPECT_FALSE(QFileInfo::exists(folder("missing")));
}

}  // namespace
