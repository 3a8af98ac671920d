// The program's end: end signals and a file-size limit in a process with threads like the
// game's (life_probe), while the score file is rewritten in place.
#include "core/highscoretable.h"
#include "scores/scorefile.h"
#include "scores/scorestore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr uid_t kOtherUser = 65534;

// A program folder the player cannot write, holding a score.dat they can: a save rewrites it in
// place, the one save a cut could leave half old, half new.
class ProgramLifeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(root_.path()).constData(), 0755), 0);
        ASSERT_TRUE(QDir().mkpath(program()));
        asRoot_ = ::geteuid() == 0;
        place(old());
        ASSERT_EQ(::chmod(QFile::encodeName(program()).constData(), asRoot_ ? 0755 : 0555), 0);
    }
    void TearDown() override { ::chmod(QFile::encodeName(program()).constData(), 0755); }

    QString program() const { return root_.filePath(QStringLiteral("program")); }
    QString file() const { return program() + QStringLiteral("/score.dat"); }
    static QByteArray old() { return scores::writeScoreFile(core::defaultTable()); }
    static QByteArray next()
    {
        core::HighScoreTable t = core::defaultTable();
        t[0].name = QStringLiteral("a name longer than any on the old table");
        t[0].score = 990;
        return scores::writeScoreFile(t);
    }
    void place(const QByteArray& bytes)
    {
        ::chmod(QFile::encodeName(program()).constData(), 0755);
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0666), 0);
        ::chmod(QFile::encodeName(program()).constData(), asRoot_ ? 0755 : 0555);
    }
    QByteArray contents() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    // Runs the probe; its wait status.
    int probe(const std::vector<std::string>& args) const
    {
        std::vector<std::string> words{TESSALA_LIFE_PROBE};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
    std::string folderArg() const { return QFile::encodeName(program()).toStdString(); }
    std::string dataArg() const { return QFile::encodeName(root_.filePath(QStringLiteral("data"))).toStdString(); }

    QTemporaryDir root_;
    bool asRoot_ = false;
};

// The logout's signals halfway through the rewrite: the process ends by its signal once the save
// is over, never in its middle; whether the end was due at once (a deadline of 0: the run did not
// end in time) or a second signal came (a long deadline; sent in the order the kernel hands pending
// signals over, the lowest first, so that which is second is sure).
TEST_F(ProgramLifeTest, EndSignalsHalfwayThroughASaveInPlaceWaitForItsEnd)
{
    const struct {
        const char* sent;
        const char* deadlineMs;
        int endsBy;
    } cases[] = {
        {"TERM", "0", SIGTERM}, {"HUP", "0", SIGHUP},           {"INT", "0", SIGINT},
        {"QUIT", "0", SIGQUIT}, {"HUP,TERM", "60000", SIGTERM}, {"HUP,INT", "60000", SIGINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sent) + " within " + c.deadlineMs + " ms");
        place(old());
        const int status = probe({"save", folderArg(), dataArg(), c.sent, c.deadlineMs});
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        EXPECT_EQ(WTERMSIG(status), c.endsBy);
        EXPECT_EQ(contents(), next()) << "the file is whole, with the new table";
        EXPECT_TRUE(scores::readScoreFile(contents()).has_value());
    }
}

// A file-size limit (ulimit -f) that the new table exceeds: the save fails as a save, the
// program goes on, and the old table stays, whole.
TEST_F(ProgramLifeTest, AFileSizeLimitFailsTheSaveWithoutEndingTheProgram)
{
    const int status = probe({"fsize", folderArg(), dataArg()});
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save said it landed";
    EXPECT_EQ(contents(), old());
    EXPECT_EQ(QDir(program()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("score.dat")});

    // A folder the player can write: the new file built beside it meets the limit.
    ::chmod(QFile::encodeName(program()).constData(), 0777);
    const int beside = probe({"fsize", folderArg(), dataArg()});
    ASSERT_TRUE(WIFEXITED(beside)) << "ended by signal " << (WIFSIGNALED(beside) ? WTERMSIG(beside) : 0);
    EXPECT_EQ(WEXITSTATUS(beside), 0) << "the save said it landed";
    EXPECT_EQ(contents(), old());
    EXPECT_EQ(QDir(program()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("score.dat")})
        << "nothing half-written is left";
}

}  // namespace
