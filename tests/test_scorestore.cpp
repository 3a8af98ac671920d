// Where the score file is kept, and that loading and saving it never loses the table.
#include "scores/scorestore.h"
#include "tests/fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <type_traits>
#include <vector>

using namespace scores;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

core::HighScoreTable someTable()
{
    core::HighScoreTable t = core::defaultTable();
    t[0] = {QStringLiteral("Zoë, champion"), 310};
    return t;
}

// Nine good rows: the tenth line is lost.
const QByteArray kNineRows = writeScoreFile(someTable()).left(writeScoreFile(someTable()).lastIndexOf("\r\n\"") + 2);

constexpr uid_t kOtherUser = 65534;

#if defined(__x86_64__)
constexpr __u32 kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr __u32 kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr __u32 kAuditArch = 0;
#endif

// From here on the process is killed at its first call of any of these system calls (with
// `count`, only a call whose third argument, the byte count of a write, is that): a save cut off
// at an exact point, as a kill or a power cut would cut it.
bool dieAtSystemCalls(const std::vector<long>& numbers, std::optional<__u32> count = std::nullopt)
{
    if (kAuditArch == 0)
        return false;
    std::vector<sock_filter> code{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    for (const long n : numbers) {
        code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        if (count) {
            code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(n), 0, 3));
            // The low half of the 64-bit argument (both machines above are little-endian).
            code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])));
            code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, *count, 0, 1));
        } else {
            code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(n), 0, 1));
        }
        code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    }
    code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

const std::vector<long> kRenameCalls{
#ifdef SYS_rename
    SYS_rename,
#endif
    SYS_renameat, SYS_renameat2};
const std::vector<long> kWriteCalls{SYS_write, SYS_pwrite64};

// Runs body in a child process; its exit status, or 128 + the signal that ended it.
int inChild(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A store whose steps on the disk fail where a test says: the step counted failAt (from 0), and
// every step of the kinds in `refused`.
class StepStore final : public ScoreStore {
public:
    using ScoreStore::ScoreStore;
    int failAt = -1;
    std::vector<Step> refused;
    int steps = 0;

protected:
    bool allow(Step step) override
    {
        const bool fail = steps++ == failAt || std::find(refused.begin(), refused.end(), step) != refused.end();
        return !fail;
    }
};

// Every name in folder with the bytes it holds, links followed.
std::map<QString, QByteArray> contentsOf(const QString& folder)
{
    std::map<QString, QByteArray> all;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        all[name] = readAll(folder + QLatin1Char('/') + name);
    return all;
}

// A program folder and a data home, each in a temporary directory, plus a
// regular file: tests run as root, so a folder is made unwritable by putting it
// under a file, which no one can create entries in.
class ScoreStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("program")));
        writeFile(root.filePath(QStringLiteral("plainfile")), "x");
    }

    QString program() const { return root.filePath(QStringLiteral("program")); }
    QString unwritableFolder() const { return root.filePath(QStringLiteral("plainfile/program")); }
    QString dataHome() const { return root.filePath(QStringLiteral("data")); }
    QStringList entriesOf(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir root;
};

// The program's folder cannot be written but its score.dat can, by the player: the save runs in
// a child process as that player. Tests run as root, who could write the folder, so the player
// is another user; a test run by a user can simply lose write permission on the folder.
class InPlaceTest : public ScoreStoreTest {
protected:
    void SetUp() override
    {
        ScoreStoreTest::SetUp();
        ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
        asRoot = ::geteuid() == 0;
        ASSERT_EQ(::chmod(QFile::encodeName(program()).constData(), asRoot ? 0755 : 0555), 0);
    }
    void TearDown() override { ::chmod(QFile::encodeName(program()).constData(), 0755); }

    QString file() const { return program() + QStringLiteral("/score.dat"); }
    void place(const QByteArray& bytes)
    {
        const QByteArray folder = QFile::encodeName(program());
        ::chmod(folder.constData(), 0755);
        writeFile(file(), bytes);
        if (asRoot)
            ASSERT_EQ(::chown(QFile::encodeName(file()).constData(), kOtherUser, kOtherUser), 0);
        else
            ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    }
    // Runs body as the player, on a store built there; 99 when the store would not write in place.
    template <class Store = ScoreStore> int asPlayer(const std::type_identity_t<std::function<int(Store&)>>& body)
    {
        return inChild([&] {
            if (asRoot
                && (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0
                    || ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0))
                return 98;
            Store store(program(), dataHome());
            if (store.path() != file() || ScoreStore::canCreateFilesIn(program()))
                return 99;
            return body(store);
        });
    }

    bool asRoot = false;
};

}  // namespace

TEST_F(ScoreStoreTest, WritableProgramFolderKeepsTheFileBesideTheProgram)
{
    const ScoreStore store(program(), dataHome());
    EXPECT_EQ(store.path(), program() + QStringLiteral("/score.dat"));
    EXPECT_TRUE(entriesOf(program()).isEmpty()) << "the probe left a file behind";
}

TEST_F(ScoreStoreTest, UnwritableProgramFolderUsesTheDataHome)
{
    for (const QString& folder :
         {unwritableFolder(), root.filePath(QStringLiteral("plainfile")), root.filePath(QStringLiteral("missing"))}) {
        SCOPED_TRACE(folder.toStdString());
        const ScoreStore store(folder, dataHome());
        EXPECT_EQ(store.path(), dataHome() + QStringLiteral("/tessala/score.dat"));
    }
}

TEST(ScoreStorePath, ChoosePath)
{
    struct Case {
        bool folderWritable;
        bool fileWritable;
        const char* expected;
    };
    const Case cases[] = {
        {true, false, "/opt/game/score.dat"},
        {true, true, "/opt/game/score.dat"},
        {false, true, "/opt/game/score.dat"},
        {false, false, "/home/u/.local/share/tessala/score.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.folderWritable << c.fileWritable);
        EXPECT_EQ(ScoreStore::choosePath(QStringLiteral("/opt/game"), QStringLiteral("/home/u/.local/share"),
                                         c.folderWritable, c.fileWritable),
                  QString::fromLatin1(c.expected));
    }
}

TEST_F(ScoreStoreTest, ProbeAsksTheFileSystem)
{
    EXPECT_TRUE(ScoreStore::canCreateFilesIn(program()));
    EXPECT_FALSE(ScoreStore::canCreateFilesIn(unwritableFolder()));
    EXPECT_FALSE(ScoreStore::canCreateFilesIn(root.filePath(QStringLiteral("plainfile"))));
    EXPECT_FALSE(ScoreStore::canCreateFilesIn(root.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(ScoreStore::canCreateFilesIn(QStringLiteral("/proc/self")));
    EXPECT_TRUE(entriesOf(program()).isEmpty());
}

TEST_F(ScoreStoreTest, LoadFailsOnMissingOrDamagedFile)
{
    const ScoreStore store(program(), dataHome());
    EXPECT_FALSE(store.load());
    writeFile(store.path(), "\"A\",1\r\n");
    EXPECT_FALSE(store.load());
    EXPECT_EQ(readAll(store.path()), QByteArray("\"A\",1\r\n")) << "load must not repair the file";

    // A score.dat that cannot be read as a file at all.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("other/score.dat")));
    const ScoreStore unreadable(root.filePath(QStringLiteral("other")), dataHome());
    ASSERT_EQ(unreadable.path(), root.filePath(QStringLiteral("other/score.dat")));
    EXPECT_FALSE(unreadable.load());
}

TEST_F(ScoreStoreTest, SaveThenLoadInTheProgramFolder)
{
    ScoreStore store(program(), dataHome());
    ASSERT_TRUE(store.save(someTable()));
    EXPECT_EQ(readAll(store.path()), writeScoreFile(someTable()));
    EXPECT_EQ(store.load(), someTable());
    EXPECT_FALSE(QDir(dataHome()).exists());
    EXPECT_EQ(entriesOf(program()), QStringList{QStringLiteral("score.dat")});
}

TEST_F(ScoreStoreTest, SaveCreatesTheDataHomeFolders)
{
    const QString nested = dataHome() + QStringLiteral("/deeper");
    ScoreStore store(unwritableFolder(), nested);
    ASSERT_TRUE(store.save(someTable()));
    EXPECT_TRUE(QFile::exists(nested + QStringLiteral("/tessala/score.dat")));
    EXPECT_EQ(ScoreStore(unwritableFolder(), nested).load(), someTable());
}

TEST_F(ScoreStoreTest, SaveFailsWhenNoFolderCanBeMade)
{
    ScoreStore store(unwritableFolder(), root.filePath(QStringLiteral("plainfile/data")));
    EXPECT_FALSE(store.save(someTable()));
    EXPECT_EQ(readAll(root.filePath(QStringLiteral("plainfile"))), QByteArray("x"));
}

TEST_F(ScoreStoreTest, FailedWriteLeavesTheOldTableIntact)
{
    ScoreStore good(program(), dataHome());
    ASSERT_TRUE(good.save(core::defaultTable()));
    const QByteArray before = readAll(good.path());

    testing_support::HalfWriteStore failing(program(), dataHome());
    ASSERT_EQ(failing.path(), good.path());
    EXPECT_FALSE(failing.save(someTable()));
    EXPECT_EQ(readAll(good.path()), before);
    EXPECT_EQ(good.load(), core::defaultTable());
    EXPECT_EQ(entriesOf(program()), QStringList{QStringLiteral("score.dat")}) << "temporary file left behind";
}

TEST_F(ScoreStoreTest, FileSizeLimitDuringSaveLeavesTheOldTableIntact)
{
    // A real failure from the kernel, which root obeys too: writes past the
    // file-size limit fail with EFBIG.
    ScoreStore store(program(), dataHome());
    ASSERT_TRUE(store.save(core::defaultTable()));
    const QByteArray before = readAll(store.path());

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool savedOk = bool(store.save(someTable()));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(savedOk);
    EXPECT_EQ(readAll(store.path()), before);
    EXPECT_EQ(store.load(), core::defaultTable());
    EXPECT_EQ(entriesOf(program()), QStringList{QStringLiteral("score.dat")});
}

TEST_F(ScoreStoreTest, OnlyAnUnsavedTableInTheDataHomeIsAFirstRun)
{
    ScoreStore installed(unwritableFolder(), dataHome());
    EXPECT_TRUE(installed.isFirstRunForUser());
    ASSERT_TRUE(installed.save(someTable()));
    EXPECT_FALSE(installed.isFirstRunForUser());
    // A portable copy without its file is a damaged install, not a first run.
    EXPECT_FALSE(ScoreStore(program(), dataHome()).isFirstRunForUser());
}

TEST_F(ScoreStoreTest, ALinkIsFollowedOnlyWhenItIsTheUsersAndLeadsToARegularFile)
{
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("victim/folder")));
    const QString victim = root.filePath(QStringLiteral("victim/passwd"));
    writeFile(victim, writeScoreFile(core::defaultTable()));
    const QString link = program() + QStringLiteral("/score.dat");

    // The player's own link to a file of theirs: that file is the table, read and replaced.
    ASSERT_TRUE(QFile::link(victim, link));
    {
        ScoreStore store(program(), dataHome());
        EXPECT_EQ(store.load(), core::defaultTable());
        ASSERT_TRUE(store.save(someTable()));
        EXPECT_EQ(readAll(victim), writeScoreFile(someTable()));
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link was replaced by a file";
        EXPECT_EQ(entriesOf(root.filePath(QStringLiteral("victim"))), (QStringList{"folder", "passwd"}));
    }
    ASSERT_TRUE(QFile::remove(link));

    struct Case {
        const char* what;
        QString target;
        bool otherOwner;
    };
    const QString fifo = root.filePath(QStringLiteral("victim/fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString chained = root.filePath(QStringLiteral("victim/chained"));
    ASSERT_TRUE(QFile::link(victim, chained));
    const Case refused[] = {
        {"another user's link", victim, true},
        {"a link to a folder", root.filePath(QStringLiteral("victim/folder")), false},
        {"a link to a FIFO", fifo, false},
        {"a link to a device", QStringLiteral("/dev/zero"), false},
        {"a link to a link", chained, false},
        {"a dangling link", root.filePath(QStringLiteral("victim/missing")), false},
    };
    const QByteArray before = readAll(victim);
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::link(c.target, link));
        if (c.otherOwner && ::lchown(QFile::encodeName(link).constData(), kOtherUser, kOtherUser) != 0) {
            ADD_FAILURE() << "cannot give the link to another user: run the tests as root";
            continue;
        }
        ScoreStore store(program(), dataHome());
        EXPECT_FALSE(store.load());
        // Like a damaged file that cannot be kept aside: left as it is, the table in the data folder.
        const ScoreStore::Saved saved = store.save(someTable());
        EXPECT_TRUE(saved) << "the score was lost";
        EXPECT_EQ(saved.movedTo, dataHome() + QStringLiteral("/tessala/score.dat"));
        EXPECT_EQ(readAll(victim), before) << "the save went through the link";
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(c.target).absoluteFilePath()) << "the link was replaced";
        EXPECT_TRUE(QFile::remove(link));
        EXPECT_TRUE(QDir(dataHome()).removeRecursively());
    }
    EXPECT_EQ(entriesOf(program()), QStringList{});
}

TEST_F(ScoreStoreTest, OnlyARegularFileUpToTheBoundIsRead)
{
    ScoreStore store(program(), dataHome());
    // What follows the tenth line is ignored, up to the bound; one byte more and the file is damaged.
    QByteArray big = writeScoreFile(someTable());
    big.append(QByteArray(ScoreStore::kMaxFileBytes - big.size(), 'x'));
    writeFile(store.path(), big);
    EXPECT_EQ(store.load(), someTable());
    writeFile(store.path(), big + "x");
    EXPECT_FALSE(store.load());

    ASSERT_TRUE(QFile::remove(store.path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(store.path()).constData(), 0600), 0);
    EXPECT_FALSE(store.load()) << "a FIFO is no table";
    EXPECT_FALSE(ScoreStore(program(), dataHome()).load());
}

// A score.dat that is no file at all is treated like a damaged one that cannot be kept aside:
// left as it is, the table saved in the player's data folder, which the next start then reads.
TEST_F(ScoreStoreTest, SomethingElseThanAFileIsLeftAndTheTableGoesToTheDataFolder)
{
    const QString here = program() + QStringLiteral("/score.dat");
    const QString moved = dataHome() + QStringLiteral("/tessala/score.dat");
    const struct {
        const char* what;
        std::function<bool()> make;
        std::function<bool()> stillThere;
    } cases[] = {
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(here).constData(), 0600) == 0; },
         [&] { return QFileInfo(here).isSymLink() == false && !QFileInfo(here).isFile() && QFileInfo::exists(here); }},
        {"a folder", [&] { return QDir().mkpath(here + QStringLiteral("/inside")); },
         [&] { return QFileInfo(here + QStringLiteral("/inside")).isDir(); }},
        {"a link to a device", [&] { return QFile::link(QStringLiteral("/dev/null"), here); },
         [&] { return QFileInfo(here).isSymLink(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        ScoreStore store(program(), dataHome());
        ASSERT_EQ(store.path(), here);
        const ScoreStore::Saved saved = store.save(someTable());
        EXPECT_TRUE(saved) << "the score was lost";
        EXPECT_EQ(saved.movedTo, moved) << "the player is not told where it went";
        EXPECT_TRUE(c.stillThere()) << "it was not left as it is";
        EXPECT_EQ(readAll(moved), writeScoreFile(someTable()));
        ScoreStore next(program(), dataHome());
        EXPECT_EQ(next.path(), moved);
        EXPECT_EQ(next.load(), someTable());
        ASSERT_TRUE(next.save(core::defaultTable()));
        EXPECT_EQ(readAll(moved), writeScoreFile(core::defaultTable()));

        // Folders the store makes in the data home, and the file, are the player's alone.
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(dataHome() + QStringLiteral("/tessala")).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat(QFile::encodeName(dataHome()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat(QFile::encodeName(moved).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        ASSERT_TRUE(QDir(dataHome()).removeRecursively());
        ASSERT_TRUE(QFile::remove(here) || QDir(here).removeRecursively());
    }
}

// The score folder's lock, held from the read to the save: another program that holds it (any
// user who can open the folder can) delays a save by the wait at most, and never stops it.
TEST_F(ScoreStoreTest, TheFolderLockIsHeldForASaveAndAnotherHolderOnlyDelaysIt)
{
    ScoreStore store(program(), dataHome());
    const QByteArray folder = QFile::encodeName(program());
    const auto othersCanLock = [&] {
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool can = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return can;
    };
    {
        const ScoreStore::FolderLock held = store.lockFolder();
        EXPECT_TRUE(held.held());
        EXPECT_FALSE(othersCanLock()) << "the lock does not keep another copy out";
        EXPECT_TRUE(store.save(someTable()));
    }
    EXPECT_TRUE(othersCanLock()) << "the lock outlived its holder";

    // Another program holds it: with no wait at all, the save still lands.
    const int other = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    store.setFolderLockWait(std::chrono::milliseconds(0));
    testing_support::StderrCapture err;
    {
        const ScoreStore::FolderLock held = store.lockFolder();
        EXPECT_FALSE(held.held());
        EXPECT_TRUE(store.save(core::defaultTable()));
    }
    EXPECT_TRUE(err.text().contains(QStringLiteral("tessala: the score folder ") + program()))
        << qPrintable(err.text());
    EXPECT_EQ(store.load(), core::defaultTable());
    ::close(other);

    // A folder not made yet (an installed copy's first save) has no lock to take.
    ScoreStore installed(unwritableFolder(), dataHome());
    EXPECT_FALSE(installed.lockFolder().held());
    EXPECT_TRUE(installed.save(someTable()));
}

TEST_F(ScoreStoreTest, ASaveCutOffBeforeItsRenameLeavesOneNameThatTheNextSaveClears)
{
    ScoreStore store(program(), dataHome());
    ASSERT_TRUE(store.save(core::defaultTable()));
    for (int kill = 0; kill < 2; ++kill) {
        const int died = inChild([&] {
            if (!dieAtSystemCalls(kRenameCalls))
                return 1;
            return store.save(someTable()) ? 0 : 2;
        });
        if (died == 1)
            GTEST_SKIP() << "no seccomp filter here";
        ASSERT_EQ(died, 128 + SIGSYS) << "the save did not reach its rename";
        EXPECT_EQ(store.load(), core::defaultTable()) << "the old table is gone";
        EXPECT_LE(entriesOf(program()).size(), 2) << entriesOf(program()).join(' ').toStdString();
    }
    ASSERT_TRUE(store.save(someTable()));
    EXPECT_EQ(entriesOf(program()), QStringList{QStringLiteral("score.dat")});
    EXPECT_EQ(store.load(), someTable());
}

TEST_F(ScoreStoreTest, AFileThatDoesNotLoadIsKeptBesideItBeforeTheSaveReplacesIt)
{
    ScoreStore store(program(), dataHome());
    ASSERT_TRUE(store.save(core::defaultTable()));
    ASSERT_EQ(::chmod(QFile::encodeName(store.path()).constData(), 0640), 0);
    writeFile(store.path(), kNineRows);
    ASSERT_FALSE(store.load());

    ASSERT_TRUE(store.save(someTable()));
    EXPECT_EQ(store.load(), someTable());
    const QString kept = store.path() + QStringLiteral(".damaged");
    EXPECT_EQ(readAll(kept), kNineRows);
    EXPECT_EQ(QFileInfo(kept).permissions(), QFileInfo(store.path()).permissions());

    // A table that loads is replaced with no copy; the next damaged file gets a name of its
    // own, and the earlier copy stays as it was. So does a file far over the bound.
    ASSERT_TRUE(store.save(core::defaultTable()));
    const QByteArray huge(3 * ScoreStore::kMaxFileBytes + 5, '\0');
    for (const QByteArray& damaged : {QByteArray("\"x\",99999\r\n"), huge}) {
        writeFile(store.path(), damaged);
        ASSERT_TRUE(store.save(someTable()));
    }
    EXPECT_EQ(entriesOf(program()),
              (QStringList{"score.dat", "score.dat.damaged", "score.dat.damaged-2", "score.dat.damaged-3"}));
    EXPECT_EQ(readAll(kept), kNineRows);
    EXPECT_EQ(readAll(kept + QStringLiteral("-2")), QByteArray("\"x\",99999\r\n"));
    EXPECT_EQ(readAll(kept + QStringLiteral("-3")), huge);
    EXPECT_EQ(store.load(), someTable());

    // A missing file leaves nothing to keep.
    ASSERT_TRUE(QFile::remove(store.path()));
    ASSERT_TRUE(store.save(someTable()));
    EXPECT_EQ(entriesOf(program()).size(), 4);
}

TEST_F(InPlaceTest, AFileInAFolderThatCannotBeWrittenIsRewrittenInPlaceWithoutLosingIt)
{
    place(writeScoreFile(core::defaultTable()));
    EXPECT_EQ(asPlayer([](ScoreStore& s) { return s.save(someTable()) ? 0 : 1; }), 0);
    EXPECT_EQ(readAll(file()), writeScoreFile(someTable()));

    // A shorter table leaves no tail of the longer one.
    core::HighScoreTable shorter = core::defaultTable();
    for (core::HighScoreRow& r : shorter)
        r.name.clear();
    EXPECT_EQ(asPlayer([&](ScoreStore& s) { return s.save(shorter) ? 0 : 1; }), 0);
    EXPECT_EQ(readAll(file()), writeScoreFile(shorter));
    EXPECT_EQ(entriesOf(program()), QStringList{QStringLiteral("score.dat")});
}

// The same in the data folder: a score.dat the player may write in a data folder they cannot (an
// administrator's, say) is rewritten in place, never lost.
TEST_F(InPlaceTest, AWritableFileInADataFolderThatCannotBeWrittenIsRewrittenInPlace)
{
    const QString folder = dataHome() + QStringLiteral("/tessala");
    const QString kept = folder + QStringLiteral("/score.dat");
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(kept, writeScoreFile(core::defaultTable()));
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0666), 0);
    if (!asRoot) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    }
    const int status = inChild([&] {
        if (asRoot
            && (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0
                || ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0))
            return 98;
        ScoreStore store(unwritableFolder(), dataHome());
        if (store.path() != kept || ScoreStore::canCreateFilesIn(folder))
            return 99;
        const ScoreStore::Saved saved = store.save(someTable());
        return saved && saved.movedTo.isEmpty() ? 0 : 1;
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readAll(kept), writeScoreFile(someTable()));
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("score.dat")});
}

// A damaged file that cannot be kept beside itself (its folder cannot be written) is left
// untouched: the table goes to the player's data folder, where the next start finds it.
TEST_F(InPlaceTest, ADamagedFileThatCannotBeKeptIsLeftAndTheTableGoesToTheDataFolder)
{
    ASSERT_TRUE(QDir().mkpath(dataHome()));
    if (asRoot) {
        ASSERT_EQ(::chown(QFile::encodeName(dataHome()).constData(), kOtherUser, kOtherUser), 0);
    }
    const QString moved = dataHome() + QStringLiteral("/tessala/score.dat");
    place(kNineRows);
    EXPECT_EQ(asPlayer([&](ScoreStore& s) {
                  const ScoreStore::Saved saved = s.save(someTable());
                  if (!saved || saved.movedTo != moved || !saved.keptAs.isEmpty() || s.path() != moved)
                      return 1;
                  return s.load() == someTable() ? 0 : 2;
              }),
              0);
    EXPECT_EQ(readAll(file()), kNineRows) << "the damaged file was overwritten";
    EXPECT_EQ(readAll(moved), writeScoreFile(someTable()));
    EXPECT_EQ(entriesOf(program()), QStringList{QStringLiteral("score.dat")});

    // The next start, and its next save, use that table.
    const int next = inChild([&] {
        if (asRoot
            && (::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0
                || ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0))
            return 98;
        ScoreStore store(program(), dataHome());
        if (store.path() != moved || store.load() != someTable())
            return 1;
        return store.save(core::defaultTable()) ? 0 : 2;
    });
    EXPECT_EQ(next, 0);
    EXPECT_EQ(readAll(moved), writeScoreFile(core::defaultTable()));
    EXPECT_EQ(readAll(file()), kNineRows);
}

TEST_F(InPlaceTest, AFailedSaveInPlaceLeavesTheOldBytes)
{
    const QByteArray old = writeScoreFile(core::defaultTable());
    core::HighScoreTable longer = someTable();
    longer[1].name = QStringLiteral("a name longer than any on the old table");
    ASSERT_GT(writeScoreFile(longer).size(), old.size());

    // The disk is full past the old file's length (the kernel's file-size limit stands in for it).
    place(old);
    EXPECT_EQ(asPlayer([&](ScoreStore& s) {
                  std::signal(SIGXFSZ, SIG_IGN);
                  const rlimit full{rlim_t(old.size()), rlim_t(old.size())};
                  if (setrlimit(RLIMIT_FSIZE, &full) != 0)
                      return 2;
                  return s.save(longer) ? 1 : 0;
              }),
              0);
    EXPECT_EQ(readAll(file()), old) << "full disk";

    // The write fails halfway.
    place(old);
    EXPECT_EQ(asPlayer<testing_support::HalfWriteStore>(
                  [&](testing_support::HalfWriteStore& s) { return s.save(longer) ? 1 : 0; }),
              0);
    EXPECT_EQ(readAll(file()), old) << "write failed halfway";

    // Killed as it writes the new table: the old table is still there to load.
    place(old);
    const int died = asPlayer([&](ScoreStore& s) {
        if (!dieAtSystemCalls(kWriteCalls, __u32(writeScoreFile(longer).size())))
            return 1;
        return s.save(longer) ? 0 : 2;
    });
    if (died == 1)
        GTEST_SKIP() << "no seccomp filter here";
    EXPECT_EQ(died, 128 + SIGSYS);
    EXPECT_EQ(ScoreStore(program(), dataHome()).load(), core::defaultTable()) << "killed mid-save";
    EXPECT_EQ(entriesOf(program()), QStringList{QStringLiteral("score.dat")});
}

// A damaged file is kept by a second name for it, which costs no time and no space however large
// it is; where the file system has no second names, by renaming it; only a small one is copied.
TEST_F(ScoreStoreTest, AHugeDamagedFileIsKeptWithoutCopyingIt)
{
    const QString file = program() + QStringLiteral("/score.dat");
    const qint64 huge = qint64(64) << 30;  // sparse: it takes no room on the disk
    auto makeHuge = [&] {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("\"x\",1") == 5 && f.resize(huge);
    };
    struct stat before {
    }, after{};
    ASSERT_TRUE(makeHuge());
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    ScoreStore store(program(), dataHome());
    const ScoreStore::Saved saved = store.save(someTable());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved.keptAs, file + QStringLiteral(".damaged"));
    ASSERT_EQ(::stat(QFile::encodeName(saved.keptAs).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the damaged file was copied";
    EXPECT_EQ(after.st_size, huge);
    EXPECT_EQ(store.load(), someTable());

    // No second names: it moves aside, the same file still.
    ASSERT_TRUE(makeHuge());
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    StepStore noLinks(program(), dataHome());
    noLinks.refused = {ScoreStore::Step::Link};
    const ScoreStore::Saved moved = noLinks.save(someTable());
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved.keptAs, file + QStringLiteral(".damaged-2"));
    ASSERT_EQ(::stat(QFile::encodeName(moved.keptAs).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(noLinks.load(), someTable());

    // Neither: a small file is copied, a huge one left untouched and the table saved elsewhere.
    StepStore copying(program(), dataHome());
    copying.refused = {ScoreStore::Step::Link, ScoreStore::Step::MoveAside};
    writeFile(file, kNineRows);
    const ScoreStore::Saved copied = copying.save(someTable());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied.keptAs, file + QStringLiteral(".damaged-3"));
    EXPECT_EQ(readAll(copied.keptAs), kNineRows);
    EXPECT_EQ(copying.load(), someTable());

    ASSERT_TRUE(makeHuge());
    const ScoreStore::Saved elsewhere = copying.save(someTable());
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere.movedTo, dataHome() + QStringLiteral("/tessala/score.dat"));
    EXPECT_TRUE(elsewhere.keptAs.isEmpty());
    EXPECT_EQ(QFileInfo(file).size(), huge) << "the damaged file was touched";
    EXPECT_EQ(entriesOf(program()).size(), 4) << entriesOf(program()).join(' ').toStdString();
    EXPECT_EQ(ScoreStore(program(), dataHome()).load(), someTable()) << "the next start finds the table";
}

// Every step of a save that touches the disk fails in turn, from a missing file, a good table and
// a damaged file: afterwards the disk holds the old table or the new one, byte for byte, and the
// damaged bytes wherever there were some. Where the save says it landed, the new table is there.
TEST_F(ScoreStoreTest, EveryStepOfASaveFailingInTurnLosesNothing)
{
    const QByteArray good = writeScoreFile(core::defaultTable());
    const QByteArray next = writeScoreFile(someTable());
    const struct {
        const char* what;
        std::optional<QByteArray> old;
        std::vector<ScoreStore::Step> refused;
    } starts[] = {
        {"no file", std::nullopt, {}},
        {"a good table", good, {}},
        {"a damaged file, kept by a link", kNineRows, {}},
        {"a damaged file, moved aside", kNineRows, {ScoreStore::Step::Link}},
        {"a damaged file, copied", kNineRows, {ScoreStore::Step::Link, ScoreStore::Step::MoveAside}},
    };
    int points = 0;
    for (const auto& start : starts) {
        for (int n = 0;; ++n) {
            SCOPED_TRACE(::testing::Message() << start.what << ", step " << n);
            QTemporaryDir dir;
            ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("program")));
            const QString folder = dir.filePath(QStringLiteral("program"));
            const QString data = dir.filePath(QStringLiteral("data"));
            if (start.old)
                writeFile(folder + QStringLiteral("/score.dat"), *start.old);
            StepStore store(folder, data);
            store.failAt = n;
            store.refused = start.refused;
            const ScoreStore::Saved saved = store.save(someTable());
            if (store.steps <= n) {
                EXPECT_TRUE(saved) << "a save with no failing step";
                break;
            }
            ++points;
            const std::map<QString, QByteArray> files = contentsOf(folder);
            const QByteArray now = readAll(folder + QStringLiteral("/score.dat"));
            if (saved) {
                EXPECT_EQ(readAll(store.path()), next);
            } else if (start.old == good || !start.old) {
                EXPECT_EQ(files.count(QStringLiteral("score.dat")) ? std::optional(now) : std::nullopt, start.old);
            } else {
                EXPECT_TRUE(!files.count(QStringLiteral("score.dat")) || now == *start.old);
            }
            if (start.old && *start.old == kNineRows) {
                EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const auto& f) {
                    return f.second == kNineRows;
                })) << "the damaged bytes are gone";
            }
            for (const auto& [name, bytes] : files)
                EXPECT_TRUE(bytes == next || (start.old && bytes == *start.old)) << name.toStdString();
            EXPECT_FALSE(files.count(QStringLiteral("score.dat.new")));
        }
    }
    std::printf("failure points covered: %d\n", points);
    EXPECT_GT(points, 20);
}
