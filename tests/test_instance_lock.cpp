// The single-copy lock on Linux: a lock file that only a live holder makes refuse a start, kept
// in a folder no other user can write.
#include "platform/linux/instancelock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// The lock file itself, in a folder of its own.
class LockFile : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("tessala-test.lock"); }
    QTemporaryDir dir;
};

TEST_F(LockFile, ALiveHolderRefusesAndItsEndFreesTheLock)
{
    auto first = std::make_unique<platform::FileInstanceLock>(path());
    EXPECT_FALSE(first->previousInstance());
    EXPECT_FALSE(first->previousInstance()) << "asking again while holding it is no second copy";
    platform::FileInstanceLock second(path());
    EXPECT_TRUE(second.previousInstance());
    first.reset();
    platform::FileInstanceLock third(path());
    EXPECT_FALSE(third.previousInstance());
}

TEST_F(LockFile, AStaleLockFromADeadProcessIsTakenOver)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The holder takes the lock and dies without letting go of it.
        platform::FileInstanceLock holder(path());
        ::_exit(holder.previousInstance() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not take the lock";
    ASSERT_TRUE(QFile::exists(path())) << "the dead holder left its lock file behind";

    platform::FileInstanceLock next(path());
    EXPECT_FALSE(next.previousInstance());
    platform::FileInstanceLock another(path());
    EXPECT_TRUE(another.previousInstance()) << "the new holder is alive";
}

TEST_F(LockFile, AFolderThatCannotHoldALockDoesNotRefuseEveryStart)
{
    platform::FileInstanceLock lock(dir.filePath("missing/folder/tessala.lock"));
    EXPECT_FALSE(lock.previousInstance());
}

// Where the lock lives: a folder that no other user can write, so that no one can plant a lock.
class LockFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        // A shared temporary folder, as /tmp is.
        ASSERT_TRUE(QDir(base.path()).mkpath("tmp"));
        ASSERT_EQ(::chmod(QFile::encodeName(tmp()).constData(), 01777), 0);
    }
    QString tmp() const { return base.filePath("tmp"); }
    QString own() const { return tmp() + "/tessala-" + QString::number(::getuid()); }
    QString runtime(const char* name, mode_t mode, bool otherOwner = false)
    {
        const QString folder = base.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        if (otherOwner) {
            EXPECT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        }
        return folder;
    }
    QTemporaryDir base;
};

TEST_F(LockFolders, TheRuntimeFolderWhenItIsTheUsersOwnOtherwiseAPrivateFolderInTheTemporaryFolder)
{
    const QString name = platform::FileInstanceLock::fileName();
    EXPECT_EQ(name, "tessala-" + QString::number(::getuid()) + ".lock");
    struct Case {
        const char* what;
        QString runtime;
        QString expectedFolder;
    };
    QFile plain(base.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    std::vector<Case> cases = {
        {"the user's runtime folder", runtime("run", 0700), base.filePath("run")},
        {"unset", QString(), own()},
        {"missing", base.filePath("missing"), own()},
        {"not a folder", base.filePath("plain"), own()},
        {"others may write it", runtime("shared", 0777), own()},
    };
    if (::geteuid() == 0)
        cases.push_back({"another user's", runtime("theirs", 0700, true), own()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            platform::FileInstanceLock first(c.runtime, tmp());
            EXPECT_FALSE(first.previousInstance());
            EXPECT_EQ(first.path(), c.expectedFolder + "/" + name);
            platform::FileInstanceLock second(c.runtime, tmp());
            EXPECT_TRUE(second.previousInstance()) << "the first copy is alive";
        }
        if (c.expectedFolder == own()) {
            struct stat st { };
            ASSERT_EQ(::lstat(QFile::encodeName(own()).constData(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            EXPECT_EQ(st.st_uid, ::geteuid());
        }
    }
}

TEST_F(LockFolders, APrivateFolderThatIsNotOursIsNotUsedAndRefusesNoStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a folder for another user";
    for (const bool asLink : {false, true}) {
        SCOPED_TRACE(asLink ? "a link" : "another user's folder");
        QDir(own()).removeRecursively();
        QFile::remove(own());
        ASSERT_TRUE(QDir().mkpath(base.filePath("elsewhere")));
        if (asLink) {
            ASSERT_TRUE(QFile::link(base.filePath("elsewhere"), own()));
        } else {
            ASSERT_TRUE(QDir().mkpath(own()));
            ASSERT_EQ(::chown(QFile::encodeName(own()).constData(), 65534, 65534), 0);
        }
        EXPECT_EQ(platform::FileInstanceLock::privateFolder(tmp()), QString());
        platform::FileInstanceLock first(QString(), tmp());
        EXPECT_FALSE(first.previousInstance());
        EXPECT_EQ(first.path(), QString()) << "a lock in a folder another user controls";
        platform::FileInstanceLock second(QString(), tmp());
        EXPECT_FALSE(second.previousInstance());
        EXPECT_EQ(QDir(base.filePath("elsewhere")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
    }
}

}  // namespace
