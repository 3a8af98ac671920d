// Whole-file writes: the file under its name is the old content or the new one, whatever fails.
#include "core/wholefile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace {

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return in ? all.str() : std::string("<none>");
}

bool exists(const std::string& path)
{
    // lstat does not follow links, so a planted symlink counts as existing even when its target is
    // gone.
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0;
}

mode_t modeOf(const std::string& path)
{
    struct stat st { };
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("table")).toStdString();
        std::ofstream(path_) << "old table";
    }
    QTemporaryDir dir_;
    std::string path_;
};

TEST_F(WholeFileTest, AStepThatFailsLeavesTheOldFileAndNothingBesideIt)
{
    using core::WriteStep;
    // Each step is made to fail once in turn through the allow hook, which refuses only that step.
    for (const WriteStep failing :
         {WriteStep::Open, WriteStep::Chmod, WriteStep::Write, WriteStep::Sync, WriteStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(failing));
        core::WholeFile file(path_);
        file.setMode = 0640;
        file.allow = [&](WriteStep s) { return s != failing; };
        // Cleared first, so that the next check proves the failed write set errno itself.
        errno = 0;
        EXPECT_FALSE(core::writeWholeFile(file, "new table"));
        EXPECT_NE(errno, 0) << "a failure says why";
        EXPECT_EQ(contents(path_), "old table");
        // Looks for the ".new" name beside the file, where a step that failed must leave nothing
        // behind.
        EXPECT_FALSE(exists(path_ + ".new"));
    }
    // A write that stops half-way is a failure too.
    core::WholeFile half(path_);
    // The hook writes half the bytes and then reports ENOSPC, so a partly written file exists and
    // must be cleaned up.
    half.write = [](int fd, std::string_view bytes) {
        core::writeAll(fd, bytes.substr(0, bytes.size() / 2));
        errno = ENOSPC;
        return false;
    };
    EXPECT_FALSE(core::writeWholeFile(half, "new table"));
    EXPECT_EQ(contents(path_), "old table");
    EXPECT_FALSE(exists(path_ + ".new"));

    core::WholeFile whole(path_);
    whole.setMode = 0640;
    ASSERT_TRUE(core::writeWholeFile(whole, "new table"));
    EXPECT_EQ(contents(path_), "new table");
    // modeOf keeps only the permission bits, so 0640 compares directly and the file-type bits play
    // no part.
    EXPECT_EQ(modeOf(path_), 0640u);
    EXPECT_FALSE(exists(path_ + ".new"));
}

// What a cut-off write, or someone else, left under the name beside the file goes first; a link
// planted there is never written through.
TEST_F(WholeFileTest, WhatLiesBesideTheFileIsNeverWrittenThrough)
{
    const std::string victim = dir_.filePath(QStringLiteral("victim")).toStdString();
    std::ofstream(victim) << "someone's file";
    // A symlink planted at path_ + ".new" points to victim; the write must get rid of the link
    // rather than write into its target.
    ASSERT_EQ(::symlink(victim.c_str(), (path_ + ".new").c_str()), 0);
    ASSERT_TRUE(core::writeWholeFile(core::WholeFile(path_), "new table"));
    EXPECT_EQ(contents(victim), "someone's file");
    EXPECT_EQ(contents(path_), "new table");
    EXPECT_FALSE(exists(path_ + ".new"));
}

// Made only where none is: a file already there is kept, whatever it holds.
TEST_F(WholeFileTest, AFileMadeOnlyWhereNoneIsKeepsOneThatIsThere)
{
    core::WholeFile kept(path_);
    // With replace off, an existing file counts as success and keeps its content.
    kept.replace = false;
    EXPECT_TRUE(core::writeWholeFile(kept, "default table"));
    EXPECT_EQ(contents(path_), "old table");

    const std::string fresh = dir_.filePath(QStringLiteral("fresh")).toStdString();
    // With umask 027, a requested mode of 0666 gives 0666 & ~027 = 0640; the old mask is restored
    // after the write.
    const mode_t mask = ::umask(027);
    core::WholeFile made(fresh, 0666);
    made.replace = false;
    EXPECT_TRUE(core::writeWholeFile(made, "default table"));
    ::umask(mask);
    EXPECT_EQ(contents(fresh), "default table");
    EXPECT_EQ(modeOf(fresh), 0640u) << "a new file's mode, under the umask";
    EXPECT_FALSE(exists(fresh + ".new"));
}

}  // namespace
