// Where the score file is kept, and that loading and saving it never loses the table.
#include "scores/scorestore.h"
#include "tests/fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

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

} // namespace

TEST_F(ScoreStoreTest, WritableProgramFolderKeepsTheFileBesideTheProgram)
{
    const ScoreStore store(program(), dataHome());
    EXPECT_EQ(store.path(), program() + QStringLiteral("/score.dat"));
    EXPECT_TRUE(entriesOf(program()).isEmpty()) << "the probe left a file behind";
}

TEST_F(ScoreStoreTest, UnwritableProgramFolderUsesTheDataHome)
{
    for (const QString& folder : {unwritableFolder(), root.filePath(QStringLiteral("plainfile")),
                                  root.filePath(QStringLiteral("missing"))}) {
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
    const bool savedOk = store.save(someTable());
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
