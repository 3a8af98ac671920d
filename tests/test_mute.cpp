// The mute key and button: M, or a click on the button, silences every sound and gives it back,
// the choice is kept in the player's settings folder for the next run, and the game's pace never
// changes with it.
#include "core/texts.h"
#include "platform/playersettings.h"
#include "tests/fixture.h"
#include "ui/layout.h"
#include "ui/widgets.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <tuple>
#include <utility>

using core::Ball;
using testing_support::ApplicationTest;
using testing_support::BoardTest;
using testing_support::StderrCapture;

namespace {

QString settingsFile(const testing_support::Platform& p)
{
    return p.configHome.path() + QStringLiteral("/tessala/settings.ini");
}

class Mute : public BoardTest {
protected:
    // The board's look and the game's times as a playback of the sequence goes: every change of
    // a ball, with its time.
    using Change = std::tuple<std::int64_t, Ball, bool>;
    std::vector<Change> playbackOf(const std::vector<int>& balls)
    {
        std::vector<Change> seen;
        const QMetaObject::Connection watch
            = QObject::connect(&controller().balls(), &core::BallRack::changed, &board(),
                               [&](Ball b) { seen.emplace_back(now(), b, controller().balls().bright(b)); });
        p.random = decltype(p.random)();
        p.random.pushBalls(balls);
        startGame();
        for (std::size_t round = 0; round < balls.size(); ++round) {
            untilInput();
            repeatSequence();
        }
        untilInput();
        QObject::disconnect(watch);
        return seen;
    }
};

TEST_F(Mute, MSilencesEverySoundUntilPressedAgainAndShowsAMarkMeanwhile)
{
    EXPECT_FALSE(board().mutedMarkShown());
    const auto* mark = board().findChild<ui::Picture*>(QStringLiteral("muteButton"));
    ASSERT_TRUE(mark);
    ASSERT_FALSE(mark->picture().isNull()) << "the button has no picture";
    const QImage soundOn = mark->picture().toImage();
    p.random.pushBalls({1, 2});
    startGame();
    untilInput();
    ASSERT_EQ(p.sound.played.size(), 1u);

    key(Qt::Key_M);
    EXPECT_TRUE(p.sound.muted());
    EXPECT_TRUE(board().mutedMarkShown());
    EXPECT_NE(mark->picture().toImage(), soundOn) << "the button still shows the sound on";
    EXPECT_EQ(p.sound.stopped, 1) << "the sound playing when M was pressed was not cut off";
    // A press and a whole playback of two balls: nothing sounds.
    repeatSequence();
    untilInput();
    EXPECT_EQ(p.sound.played.size(), 1u);
    EXPECT_EQ(board().scoreText(1), "10") << "the game goes on as before";

    key(Qt::Key_M);
    EXPECT_FALSE(p.sound.muted());
    EXPECT_FALSE(board().mutedMarkShown());
    EXPECT_EQ(mark->picture().toImage(), soundOn);
    repeatSequence();
    ASSERT_EQ(p.sound.played.size(), 3u);
    EXPECT_EQ(p.sound.played[1].path, soundFile(1));
    EXPECT_EQ(p.sound.played[2].path, soundFile(2));
}

// The mute button: a click with the left or the right button, at its place on the board, does
// what M does, whatever else is going on; a screen reader finds a checkable button, checked while
// muted, named by its state, whose action toggles it.
TEST_F(Mute, AClickOnTheButtonMutesAndASecondGivesTheSoundBack)
{
    const QPoint button = ui::toQRect(layout::kMutedMark).center();
    QWidget* widget = board().childAt(button);
    ASSERT_TRUE(widget);
    ASSERT_EQ(widget->objectName(), "muteButton") << "something covers the button";
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(widget);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->role(), QAccessible::Button);
    EXPECT_TRUE(control->state().checkable);
    EXPECT_FALSE(control->state().checked);
    EXPECT_EQ(control->text(QAccessible::Name), core::texts::kSoundOnName);

    p.random.pushBalls({1, 2});
    startGame();
    untilInput();
    const std::size_t sounded = p.sound.played.size();
    pressBoardAt(button);
    EXPECT_TRUE(p.sound.muted());
    EXPECT_TRUE(board().mutedMarkShown());
    EXPECT_EQ(game().phase(), core::Phase::Input) << "the click is no press of the game's";
    EXPECT_TRUE(control->state().checked);
    EXPECT_EQ(control->text(QAccessible::Name), core::texts::kMutedName);
    QSettings kept(settingsFile(p), QSettings::IniFormat);
    EXPECT_TRUE(kept.value("sound/muted").toBool()) << "kept as M keeps it";
    repeatSequence();
    EXPECT_EQ(p.sound.played.size(), sounded);

    pressBoardAt(button, Qt::RightButton);
    EXPECT_FALSE(p.sound.muted());
    EXPECT_FALSE(board().mutedMarkShown());
    EXPECT_FALSE(control->state().checked);
    EXPECT_EQ(control->text(QAccessible::Name), core::texts::kSoundOnName);

    // The screen reader's action.
    ASSERT_TRUE(control->actionInterface());
    EXPECT_TRUE(control->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    control->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(p.sound.muted());
    control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(p.sound.muted());
}

TEST_F(Mute, MutingChangesNoTiming)
{
    // Every change of the balls, timed from the game's start, is the same muted as not.
    auto fromStart = [this](std::vector<Change> changes, std::int64_t start) {
        for (Change& c : changes)
            std::get<0>(c) -= start;
        return changes;
    };
    std::int64_t start = now();
    const std::vector<Change> loud = fromStart(playbackOf({3, 1, 4}), start);
    restart();
    key(Qt::Key_M);
    start = now();
    const std::vector<Change> muted = fromStart(playbackOf({3, 1, 4}), start);
    ASSERT_GT(loud.size(), 20u);
    EXPECT_EQ(muted, loud);
    EXPECT_TRUE(p.sound.muted());
}

TEST_F(Mute, TheNameBoxTakesMAsALetter)
{
    p.writeScoreFile(core::defaultTable());
    restart();
    p.random.pushBalls({1});
    startGame();
    untilInput();
    repeatSequence();
    untilInput();
    repeatSequence();
    untilPressable();
    pressBall(2);  // a miss at 30 points: the table asks for a name
    ASSERT_TRUE(board().namePromptShown());
    key(Qt::Key_M);
    EXPECT_FALSE(p.sound.muted());
    EXPECT_TRUE(board().nameText().endsWith('m'));
}

class MuteKept : public ApplicationTest {
protected:
    void pressM() { QTest::keyClick(&board()->window(), Qt::Key_M); }
    // A new run of the program: its sound starts as any new process's does, with nothing muted.
    void restartProgram()
    {
        p.sound.setMuted(false);
        p.sound.played.clear();
        start();
    }
};

TEST_F(MuteKept, AMutedGameIsSilentFromItsNextStart)
{
    startToBoard();
    ASSERT_EQ(p.sound.played.size(), 1u) << "the start-up sound";
    pressM();
    QSettings kept(settingsFile(p), QSettings::IniFormat);
    EXPECT_TRUE(kept.value("sound/muted").toBool());

    restartProgram();
    EXPECT_TRUE(p.sound.muted());
    p.clock.advance(app::Application::kBoardAfterMs);
    ASSERT_TRUE(board());
    EXPECT_TRUE(board()->window().mutedMarkShown());
    EXPECT_TRUE(p.sound.played.empty()) << "the start-up sound played while muted";

    pressM();
    restartProgram();
    EXPECT_FALSE(p.sound.muted());
    ASSERT_EQ(p.sound.played.size(), 1u);
    p.clock.advance(app::Application::kBoardAfterMs);
    ASSERT_TRUE(board());
    EXPECT_FALSE(board()->window().mutedMarkShown());
}

TEST_F(MuteKept, SettingsThatCannotBeReadOrWrittenAreSaidOnceOnStderrAndTheGameGoesOn)
{
    // A folder where the file should be: neither readable nor writable as a file, even for root.
    ASSERT_TRUE(QDir().mkpath(settingsFile(p)));
    StderrCapture err;
    startToBoard();
    EXPECT_FALSE(p.sound.muted());
    pressM();
    EXPECT_TRUE(p.sound.muted()) << "the mute holds for this run";
    EXPECT_TRUE(board()->window().mutedMarkShown());
    pressM();
    const QString said = err.text();
    EXPECT_TRUE(p.messages.shown.empty());
    QStringList lines = said.split('\n', Qt::SkipEmptyParts);
    lines = lines.filter(QRegularExpression(QStringLiteral("^tessala: ")));  // the toolkit's own notes aside
    EXPECT_GE(lines.size(), 1) << "nothing said";
    EXPECT_LE(lines.size(), 2) << qPrintable(said);  // at most once for the read and once for the writes
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith("tessala: ") && line.contains(settingsFile(p))) << qPrintable(line);
}

TEST(PlayerSettings, KeepsTheChoiceInItsFolderAndReadsGarbageAsNoChoice)
{
    QTemporaryDir home;
    platform::PlayerSettings settings(home.path() + "/deeper");
    EXPECT_FALSE(settings.muted()) << "no file: no choice";
    settings.setMuted(true);
    EXPECT_TRUE(QFile::exists(home.path() + "/deeper/tessala/settings.ini")) << "the folders are made";
    EXPECT_TRUE(platform::PlayerSettings(home.path() + "/deeper").muted());

    QFile f(settings.file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[sound]\nmuted=perhaps\n\x01\x02garbage\n");
    f.close();
    EXPECT_FALSE(platform::PlayerSettings(home.path() + "/deeper").muted());

    // What the program makes is the player's alone.
    for (const auto& [made, mode] : {std::pair{home.path() + "/deeper", 0700u},
                                     {home.path() + "/deeper/tessala", 0700u},
                                     {settings.file(), 0600u}}) {
        settings.setMuted(false);
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode) << qPrintable(made);
    }
}

// Read as the score file is: only a regular file, opened without waiting, at most 64 KiB; else
// passed over with one line, at once. What stands there and is no file is never replaced.
TEST(PlayerSettings, OnlyASmallRegularFileIsReadAndNothingElseIsWaitedOnOrReplaced)
{
    QTemporaryDir home;
    const struct {
        const char* what;
        std::function<bool(const QByteArray&)> make;
        bool replaced;  // by a choice made later
    } cases[] = {
        {"a FIFO", [](const QByteArray& path) { return ::mkfifo(path.constData(), 0600) == 0; }, false},
        {"a folder", [](const QByteArray& path) { return QDir().mkpath(QFile::decodeName(path)); }, false},
        {"a link to a device", [](const QByteArray& path) { return ::symlink("/dev/zero", path.constData()) == 0; },
         false},
        {"a 100 MB file",
         [](const QByteArray& path) {
             QFile big(QFile::decodeName(path));
             return big.open(QIODevice::WriteOnly) && big.write("[sound]\nmuted=true\n") > 0
                 && big.resize(100 * 1024 * 1024);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir config;
        ASSERT_TRUE(QDir(config.path()).mkpath("tessala"));
        platform::PlayerSettings settings(config.path());
        const QByteArray path = QFile::encodeName(settings.file());
        ASSERT_TRUE(c.make(path));
        StderrCapture err;
        EXPECT_FALSE(settings.muted());
        EXPECT_FALSE(settings.muted());
        settings.setMuted(true);
        const QStringList lines = err.text().split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.filter("tessala: the settings file " + settings.file()).size(), 1)
            << qPrintable(lines.join('\n'));
        struct stat st { };
        ASSERT_EQ(::lstat(path.constData(), &st), 0);
        EXPECT_EQ(S_ISREG(st.st_mode), c.replaced) << "what stood there was replaced, or a file was not";
        EXPECT_EQ(platform::PlayerSettings(config.path()).muted(), c.replaced);
    }
}

}  // namespace
