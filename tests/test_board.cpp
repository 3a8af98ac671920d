// The board as the player sees it: the window's widgets follow the game, the menu and the table.
// The rules themselves are tested on the game alone; here a game is played by real clicks and
// keys, and what the window shows is read back.
#include "core/texts.h"
#include "scores/scorefile.h"
#include "tests/fixture.h"
#include "ui/art.h"
#include "ui/highscorepanel.h"
#include "ui/layout.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

using testing_support::BoardTest;
using testing_support::MenuSeen;
using testing_support::OpenPanel;
using ui::MenuItem;

namespace {

namespace texts = core::texts;

class Board : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        p.writeScoreFile(core::defaultTable());  // lowest score 20
    }
    // A game on red balls: 'r' presses red (right, 10 points for whoever's round it is), 'w'
    // presses green (wrong: the game ends). Each press waits until the balls take presses.
    void play(int players, const std::string& presses)
    {
        if (game().playerCount() != players)
            pressItem(MenuItem::Mode);
        ASSERT_EQ(game().playerCount(), players);
        p.random.pushBalls({1});
        startGame();
        for (char c : presses) {
            untilPressable();
            pressBall(c == 'r' ? 1 : 2);
        }
    }
    // Replaces the name box's text by real key presses, as a player would.
    void typeName(const QString& name)
    {
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Backspace);
        type(name);
    }
    // Whether the board shows exactly the given picture at the place.
    bool shows(layout::Rect place, const QString& picture)
    {
        const QImage seen = board().grab(ui::toQRect(place)).toImage().convertToFormat(QImage::Format_RGB32);
        return seen == ui::artImage(picture, 1).convertToFormat(QImage::Format_RGB32);
    }
    QByteArray fileBytes() const
    {
        QFile f(p.scoreFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Which menu items are lit at load is tested with the other highlights (test_menu_highlights).
TEST_F(Board, AtLoadTheBallsRestDisabled)
{
    EXPECT_TRUE(allAtRest());
    EXPECT_EQ(enabledBalls(), 0);
    for (core::Ball b : core::kBalls)
        EXPECT_FALSE(board().ballTakesPresses(b));
    EXPECT_EQ(menuSeen(), (MenuSeen{true, true, true, true}));
    EXPECT_EQ(board().scoreText(1), "0");
    EXPECT_EQ(board().scoreText(2), "0");
    EXPECT_TRUE(board().resultText().isEmpty());
    EXPECT_FALSE(board().namePromptShown());
    EXPECT_FALSE(board().aboutShown());
    EXPECT_FALSE(board().revealShown());
    EXPECT_EQ(p.display.switches, (std::vector<QSize>{{800, 600}})) << "one switch, when the board comes";

    // A press on a ball before the first START does nothing.
    pressBall(2);
    EXPECT_TRUE(p.sound.played.empty());
    EXPECT_EQ(game().phase(), core::Phase::Idle);
}

// The round's timeline is the game's and tested on it (test_game_rounds); here the board shows
// it: the attract animation's lit ball put out, the ball's own picture and sound file, the
// click that scores, the status and the score boxes.
TEST_F(Board, ARoundPlayedByRealClicks)
{
    p.random.pushBalls({3, 1});
    advance(700);  // the attract animation has a ball bright; START puts every ball to rest
    ASSERT_FALSE(allAtRest());
    startGame();
    const std::int64_t t0 = now();
    EXPECT_EQ(status(), texts::kThrowing);
    EXPECT_TRUE(allAtRest());
    EXPECT_EQ(menuSeen(), (MenuSeen{true, false, false, false})) << "START stays usable during a game";

    advance(1000);  // the first ball lights, sounds its own file, and the player's turn opens
    EXPECT_TRUE(bright(3));
    EXPECT_FALSE(bright(1) || bright(2) || bright(4));
    ASSERT_EQ(p.sound.played.size(), 1u);
    EXPECT_EQ(p.sound.played[0].path, soundFile(3));
    EXPECT_FALSE(p.sound.played[0].noDefault);
    EXPECT_EQ(p.sound.played[0].at, t0 + 1000);
    EXPECT_EQ(status(), texts::kPlayer1Turn);

    advance(500);  // the release
    EXPECT_TRUE(allAtRest());
    pressBall(3);
    const std::int64_t pressed = now();
    EXPECT_TRUE(bright(3));
    EXPECT_EQ(p.sound.played.back().path, soundFile(3));
    EXPECT_EQ(p.sound.played.back().at, pressed);
    EXPECT_EQ(board().scoreText(1), "10");
    EXPECT_EQ(board().scoreText(2), "0");

    advance(2100);  // round two's second ball, a picture and a sound of its own
    EXPECT_EQ(p.sound.played.back().path, soundFile(1));
    EXPECT_TRUE(bright(1));
    EXPECT_EQ(status(), texts::kPlayer1Turn);
}

TEST_F(Board, AMissedGameEndsWithItsMessageAndEveryItemBack)
{
    play(1, "rw");  // 10 points, below the table
    EXPECT_EQ(status(), texts::kMissed);
    EXPECT_FALSE(board().namePromptShown());
    EXPECT_EQ(menuSeen(), (MenuSeen{true, true, true, true}));
    EXPECT_TRUE(allAtRest());
    EXPECT_EQ(enabledBalls(), 0);
    EXPECT_TRUE(board().resultText().isEmpty()) << "no result in one-player mode";
}

TEST_F(Board, ANameIsTypedIntoTheNameBoxAndShowsInThePanel)
{
    const QByteArray before = fileBytes();
    play(1, "rrw");  // 20 points: equal to the lowest row, so on the table
    EXPECT_EQ(status(), texts::kPlayer1EnterName);
    ASSERT_TRUE(board().namePromptShown());
    EXPECT_EQ(board().nameText(), "Your name ....");
    EXPECT_EQ(keyTarget()->objectName(), "nameBox") << "the box takes the keyboard";
    EXPECT_EQ(menuSeen(), (MenuSeen{true, true, true, true})) << "the animation runs while the name is typed";
    EXPECT_TRUE(allAtRest());
    EXPECT_EQ(enabledBalls(), 0);

    // Escape and other keys only edit the box: the prompt waits for Enter.
    typeName("Ida");
    key(Qt::Key_Escape);
    EXPECT_TRUE(board().namePromptShown());
    EXPECT_EQ(board().nameText(), "Ida");
    EXPECT_EQ(status(), texts::kPlayer1EnterName);
    EXPECT_EQ(fileBytes(), before) << "nothing is written before Enter";

    key(Qt::Key_Return);
    EXPECT_FALSE(board().namePromptShown());
    EXPECT_EQ(status(), texts::kWaitingAfterEntry);
    EXPECT_EQ(menuSeen(), (MenuSeen{true, true, true, true, OpenPanel::HighScores}));
    EXPECT_TRUE(board().resultVisible());
    EXPECT_TRUE(board().resultText().isEmpty());
    // The new 20 goes above the old one, which leaves the table.
    EXPECT_EQ(panel().nameAt(9), "Ida");
    EXPECT_EQ(panel().scoreAt(9), "20");
    EXPECT_EQ(panel().nameAt(8), core::defaultTable()[8].name);
    EXPECT_TRUE(fileBytes().endsWith("\"(c) 2026 Rivuze\",40\r\n\"Ida\",20\r\n"));

    // Keys typed now belong to the board: they neither reach the hidden box nor enter anything.
    type("xyz");
    key(Qt::Key_Return);
    EXPECT_EQ(board().nameText(), "Ida");
    EXPECT_EQ(panel().nameAt(9), "Ida");
    EXPECT_EQ(panel().scoreAt(9), "20");

    // The next prompt shows the name typed last.
    pressPanelAt({8, 370});
    play(1, "rrw");
    ASSERT_TRUE(board().namePromptShown());
    EXPECT_EQ(board().nameText(), "Ida");
}

// The mode button pressed during a one-player prompt changes the next game only.
TEST_F(Board, TheModeButtonDuringAPromptLeavesTheEndedGameOnePlayer)
{
    play(1, "rrw");
    ASSERT_TRUE(board().namePromptShown());
    pressItem(MenuItem::Mode);
    typeName("Ida");
    key(Qt::Key_Return);
    EXPECT_EQ(status(), texts::kWaitingAfterEntry);
    EXPECT_TRUE(panelShown()) << "the table of a one-player end";
    EXPECT_EQ(panel().nameAt(9), "Ida");
    advance(2000);
    EXPECT_TRUE(board().resultText().isEmpty()) << "no two-player result";
    EXPECT_EQ(game().playerCount(), 2) << "the next game is a two-player one";
}

// The box takes only what score.dat (Windows-1252) can hold and no control character, however it
// comes: keys, a paste, an input method. What the player sees is what the file keeps.
TEST_F(Board, TheNameBoxTakesOnlyWhatTheFileCanHold)
{
    play(1, "rrw");
    ASSERT_TRUE(board().namePromptShown());
    QLineEdit* box = board().findChild<QLineEdit*>(QStringLiteral("nameBox"));
    ASSERT_TRUE(box);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    // Typed: keys whose text the code page lacks are not taken.
    for (const QString& text : {QStringLiteral("Z"), QStringLiteral("o"), QStringLiteral("\u00E9"), QStringLiteral(" "),
                                QStringLiteral("\u041F"), QStringLiteral("\U0001F600"), QStringLiteral("\u20AC")}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(box, &press);
    }
    EXPECT_EQ(board().nameText(), QStringLiteral("Zo\u00E9 \u20AC"));
    // Pasted: line breaks, tabs and other controls go, as do letters the code page lacks; an
    // accent typed apart from its letter is composed into the letter the file holds.
    QGuiApplication::clipboard()->setText(QStringLiteral("\r\nA\ta\u0308n\x1b\u0085\u041F\u0444\r\n"));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(board().nameText(), QStringLiteral("Zo\u00E9 \u20ACA\u00E4n"));
    // An input method's text too.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("\u00DF\u4E2D\n"));
    QApplication::sendEvent(box, &composed);
    const QString shown = board().nameText();
    EXPECT_EQ(shown, QStringLiteral("Zo\u00E9 \u20ACA\u00E4n\u00DF"));

    key(Qt::Key_Return);
    EXPECT_EQ(panel().nameAt(9), shown);
    EXPECT_TRUE(fileBytes().endsWith("\"Zo\xE9 \x80"
                                     "A\xE4"
                                     "n\xDF\",20\r\n"))
        << fileBytes().toStdString();
    EXPECT_EQ(fileBytes().count("\r\n"), 10);
    EXPECT_EQ(core::HighScoreTable(*scores::readScoreFile(fileBytes()))[9].name, shown) << "the next start shows it";
}

TEST_F(Board, TwoPlayersTakeTurnsShowTheirScoresAndTheBlinkingResult)
{
    play(2,
         "r"
         "r");  // player 1 repeats round one, player 2 presses the first ball of round two
    EXPECT_EQ(board().scoreText(1), "10");
    EXPECT_EQ(board().scoreText(2), "10");
    advance(core::MemoryGame::kReleaseMs);
    pressBall(1);
    untilPressable();
    EXPECT_EQ(status(), texts::kPlayer1Turn) << "round three is player 1's";
    EXPECT_EQ(board().scoreText(2), "20");
    for (int i = 0; i < 3; ++i) {
        pressBall(1);
        advance(core::MemoryGame::kReleaseMs);
    }
    untilPressable();
    EXPECT_EQ(status(), texts::kPlayer2Turn);
    EXPECT_EQ(board().scoreText(1), "40");
    pressBall(2);  // player 2 misses: 40 to 20, both on the table

    EXPECT_EQ(board().resultText(), texts::kPlayer1Wins);
    EXPECT_EQ(status(), texts::kPlayer2EnterName) << "the player who missed is asked first";
    typeName("Bea");
    key(Qt::Key_Return);
    EXPECT_EQ(status(), texts::kPlayer1EnterName);
    ASSERT_TRUE(board().namePromptShown());
    EXPECT_EQ(board().nameText(), "Bea") << "the box keeps the last name typed";
    EXPECT_FALSE(panelShown());
    typeName("Al");
    key(Qt::Key_Return);
    EXPECT_EQ(status(), texts::kWaitingAfterEntry);
    EXPECT_EQ(menuSeen(), (MenuSeen{true, true, true, true, OpenPanel::HighScores}));
    EXPECT_EQ(panel().nameAt(8), "Al");
    EXPECT_EQ(panel().scoreAt(8), "40");
    EXPECT_EQ(panel().nameAt(9), core::defaultTable()[8].name) << "Al's 40 pushes Bea's 20 off the table";

    // The result blinks (its periods are the game's, tested there) until START.
    const bool shownNow = board().resultVisible();
    advance(core::MemoryGame::kResultBlinkMs);
    EXPECT_NE(board().resultVisible(), shownNow) << "the result box follows the blink";
    EXPECT_EQ(board().resultText(), texts::kPlayer1Wins);
    startGame();
    EXPECT_TRUE(board().resultVisible());
    EXPECT_TRUE(board().resultText().isEmpty());
    EXPECT_EQ(board().scoreText(1), "0");
    EXPECT_EQ(board().scoreText(2), "0");
}

TEST_F(Board, TheModeButtonShowsTheCurrentMode)
{
    const layout::Rect mode = layout::kModeButton;
    EXPECT_TRUE(shows(mode, "oneplayer")) << "1 PLAYER over the 2 PLAYERS painted on the board";
    pressItem(MenuItem::Mode);
    EXPECT_EQ(status(), texts::kTwoPlayerMode);
    EXPECT_TRUE(shows(mode, "twoplayers-lit")) << "lit while the pointer stays over it";
    moveBoardAt(kBareBoard);
    EXPECT_TRUE(shows(mode, "twoplayers"));
    pressItem(MenuItem::Mode);
    EXPECT_EQ(status(), texts::kOnePlayerMode);
    EXPECT_TRUE(shows(mode, "oneplayer-lit"));
    pressItem(MenuItem::Mode, Qt::RightButton);
    EXPECT_EQ(game().playerCount(), 1) << "only the left button presses the mode button";
    moveBoardAt(kBareBoard);
    EXPECT_TRUE(shows(mode, "oneplayer"));
}

// What the menu offers after the events that only the board can show: a panel that opens or
// closes with them, or the minimise button.
class BoardMenu;

struct Row {
    const char* name;
    void (*before)(BoardMenu&);  // brings the board to where the event can happen
    void (*event)(BoardMenu&);
    MenuSeen after;
};

class BoardMenu : public Board, public ::testing::WithParamInterface<Row> {
public:
    using Board::key;
    using Board::play;
    using Board::pressBareBoard;
    using Board::pressItem;
    using Board::untilPressable;
};

TEST_P(BoardMenu, AfterTheEvent)
{
    const Row& row = GetParam();
    row.before(*this);
    row.event(*this);
    EXPECT_EQ(menuSeen(), row.after);
}

const Row kRows[] = {
    // The minimise button hides the high-score panel and takes none of the steps of its closing.
    {"minimise_with_the_high_score_panel_open",
     [](BoardMenu& t) { t.pressItem(MenuItem::HighScores); },
     [](BoardMenu& t) { t.pressItem(MenuItem::Minimise); },
     {false, true, false, false}},
    {"minimise_with_the_about_panel_open",
     [](BoardMenu& t) { t.pressItem(MenuItem::About); },
     [](BoardMenu& t) { t.pressItem(MenuItem::Minimise); },
     {false, false, true, false, OpenPanel::About}},
    {"board_press_with_no_panel_during_a_game",
     [](BoardMenu& t) {
         t.play(1, "");
         t.untilPressable();
     },
     [](BoardMenu& t) { t.pressBareBoard(); },
     {true, false, false, false}},
};

INSTANTIATE_TEST_SUITE_P(Rows, BoardMenu, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

// The table the game ranks against is the file as it stands at the entry, and that table is
// then the one shown.
TEST_F(Board, AScoreBelowTheTableAsTheFileHoldsItIsNotEntered)
{
    panel();  // the panel holds the default table, lowest 20
    core::HighScoreTable higher = core::defaultTable();
    const std::array<qint16, core::kHighScoreRows> raised{200, 180, 160, 140, 120, 100, 90, 80, 70, 50};
    for (std::size_t row = 0; row < higher.size(); ++row)
        higher[row] = {QStringLiteral("n%1").arg(row), raised[row]};
    p.writeScoreFile(higher);  // another copy of the game raised the table meanwhile
    const QByteArray before = fileBytes();
    play(1, "rrw");
    ASSERT_TRUE(board().namePromptShown()) << "20 reaches the table the panel shows";
    key(Qt::Key_Return);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(panel().nameAt(9), "n9") << "the file's table, as it stands, is shown; nobody is pushed off";
    EXPECT_EQ(controller().highScores().lowestScore(), 50);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(menuSeen(), (testing_support::MenuSeen{true, true, true, true, OpenPanel::HighScores}));
}

TEST_F(Board, AFileThatCannotBeReadIsRankedAgainstThePanelAndWrittenAnew)
{
    panel();
    ASSERT_TRUE(QFile::remove(p.scoreFile()));
    play(1, "rrrrrrw");  // 60: rank 8, above the old 60
    typeName(QStringLiteral("Kim"));
    key(Qt::Key_Return);
    const core::HighScoreTable expected = core::insertRow(core::defaultTable(), 7, {QStringLiteral("Kim"), 60});
    EXPECT_EQ(scores::readScoreFile(fileBytes()), expected);
    EXPECT_TRUE(p.messages.shown.empty());
}

TEST_F(Board, AFailingSaveTellsThePlayerAndKeepsTheOldFile)
{
    restart(std::make_unique<testing_support::HalfWriteStore>(p.folder.path(), p.dataHome.path()));
    const QByteArray before = fileBytes();
    play(1, "rrrw");
    typeName(QStringLiteral("Lou"));
    key(Qt::Key_Return);
    EXPECT_EQ(fileBytes(), before);
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].text, texts::kScoreNotSaved.arg(p.scoreFile()));
    EXPECT_EQ(panel().nameAt(9), "Lou") << "the score stays on the table shown";
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(status(), texts::kWaitingAfterEntry);
}

// Keys come through the window, as the keyboard sends them: they reach whatever has the focus.
TEST_F(Board, AfterANameEntryTheBoardsKeysReachNeitherTheHiddenBoxNorTheEntry)
{
    QWindow* window = board().windowHandle();
    ASSERT_TRUE(window);
    const auto typeThroughWindow = [&](const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window, *c);
    };

    play(1, "rrw");  // 20 points
    ASSERT_TRUE(board().namePromptShown());
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    typeThroughWindow("Kim");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(panelShown());
    ASSERT_EQ((*scores::readScoreFile(fileBytes()))[9], (core::HighScoreRow{QStringLiteral("Kim"), 20}));
    EXPECT_EQ(board().focusWidget(), &board()) << "the keyboard goes back to the board";
    pressPanelAt({200, 30});
    ASSERT_FALSE(panelShown());

    // Letters typed on the idle board go nowhere.
    typeThroughWindow("xyz");
    EXPECT_EQ(board().nameText(), "Kim");

    // Enter while the second round plays back: no panel, no entry, no attract animation.
    const QByteArray before = fileBytes();
    p.random.pushBalls({1});
    startGame();
    untilPressable();
    pressBall(1);
    advance(1200);  // the second round's first ball has sounded
    ASSERT_EQ(game().phase(), core::Phase::Playback);
    const QString playing = status();
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(status(), playing);
    EXPECT_FALSE(controller().attract().running());

    // The game goes on to its end; the next prompt holds the last name as it was entered.
    for (char c : std::string("rrw")) {
        untilPressable();
        pressBall(c == 'r' ? 1 : 2);
    }
    ASSERT_TRUE(board().namePromptShown());  // 30 points
    EXPECT_EQ(board().nameText(), "Kim");
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ((*scores::readScoreFile(fileBytes()))[9], (core::HighScoreRow{QStringLiteral("Kim"), 30}));
}

TEST_F(Board, AFileThatFailedToLoadIsKeptBesideTheNewTableAndThePlayerIsToldWhere)
{
    // Nine good rows, and a tenth line cut off inside its name; larger than a whole table.
    QByteArray damaged = fileBytes();
    damaged.truncate(damaged.lastIndexOf("\r\n\"") + 2);
    damaged += '"' + QByteArray(4000, 'x');
    const core::HighScoreTable expected = core::insertRow(core::defaultTable(), 7, {QStringLiteral("Kim"), 60});
    p.writeScoreFile(damaged);
    restart();

    panel();
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].text, texts::kScoreFileDamaged);
    EXPECT_EQ(p.messages.shown[0].title, texts::kScoreFileDamagedTitle);
    EXPECT_EQ(panel().nameAt(0), core::defaultTable()[0].name);
    play(1, "rrrrrrw");  // 60: rank 8
    typeName(QStringLiteral("Kim"));
    key(Qt::Key_Return);

    const QString kept = p.scoreFile() + ".damaged";
    ASSERT_EQ(p.messages.shown.size(), 2u);
    EXPECT_EQ(p.messages.shown[1].text, texts::kDamagedScoreFileKept.arg(kept, p.scoreFile()));
    EXPECT_EQ(scores::readScoreFile(fileBytes()), expected);
    EXPECT_EQ(panel().nameAt(7), "Kim");
    EXPECT_EQ(QDir(p.folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"score.dat", "score.dat.damaged"}));
    QFile keptFile(kept);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), damaged);
}

// The table changed on disk since the board read it (another program, an editor): the new score
// is ranked and entered in the file's table as it stands, which is saved whole and then shown.
TEST_F(Board, RankedAndEnteredInTheTableOnDiskAndTheSavedTableShown)
{
    panel();  // the default table, read and shown
    core::HighScoreTable onDisk = core::defaultTable();
    for (int i = 0; i < core::kHighScoreRows; ++i)
        onDisk[std::size_t(i)] = {QStringLiteral("d%1").arg(i), qint16(100 - 5 * i)};  // 100 down to 55
    p.writeScoreFile(onDisk);
    play(1, "rrrrrrrw");  // 70: rank 7 on disk, rank 8 on the table read before
    typeName(QStringLiteral("Kim"));
    key(Qt::Key_Return);
    const core::HighScoreTable expected = core::insertRow(onDisk, 6, {QStringLiteral("Kim"), 70});
    EXPECT_EQ(scores::readScoreFile(fileBytes()), expected);
    for (int i = 0; i < core::kHighScoreRows; ++i) {
        EXPECT_EQ(panel().nameAt(i), expected[std::size_t(i)].name) << i;
        EXPECT_EQ(panel().scoreAt(i), QString::number(expected[std::size_t(i)].score)) << i;
    }
    EXPECT_EQ(controller().highScores().lowestScore(), 60) << "the next game ranks against the saved table";
}

TEST_F(Board, AnotherUsersLinkInPlaceOfTheFileIsNeitherReadNorWrittenThroughAndTheScoreGoesElsewhere)
{
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("passwd");
    core::HighScoreTable theirs = core::defaultTable();
    theirs[0].name = QStringLiteral("not a table of the player's");
    const QByteArray before = scores::writeScoreFile(theirs);
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    ASSERT_TRUE(QFile::remove(p.scoreFile()));
    ASSERT_TRUE(QFile::link(victim, p.scoreFile()));
    if (::lchown(QFile::encodeName(p.scoreFile()).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "only root can plant another user's link";

    panel();
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].text, texts::kScoreFileDamaged);
    EXPECT_EQ(panel().nameAt(0), core::defaultTable()[0].name);
    play(1, "rrrw");
    typeName(QStringLiteral("Lou"));
    key(Qt::Key_Return);
    // Like a damaged file that cannot be kept aside: the link stays, the score goes to the data folder.
    const QString moved = p.dataHome.path() + QStringLiteral("/tessala/score.dat");
    ASSERT_EQ(p.messages.shown.size(), 2u);
    EXPECT_EQ(p.messages.shown[1].text, texts::kScoreMovedToDataFolder.arg(p.scoreFile(), moved));
    EXPECT_EQ(panel().nameAt(9), "Lou") << "the score stays on the table shown";
    EXPECT_EQ(scores::ScoreStore(p.folder.path(), p.dataHome.path()).load(), controller().highScores().rows());
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QFileInfo(p.scoreFile()).symLinkTarget(), victim);
}

// Counts what the board window repaints.
class PaintProbe : public QObject {
public:
    QRegion painted;
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++events;
        }
        return false;
    }
};

TEST_F(Board, AnAttractStepRepaintsOnlyTheTwoBallsItChanges)
{
    QApplication::processEvents();  // the first full painting of the board
    PaintProbe probe;
    board().installEventFilter(&probe);
    auto area = [](int n) {
        return QRegion(ui::toQRect(layout::kBall[std::size_t(n - 1)]))
            + QRegion(ui::toQRect(layout::kReflection[std::size_t(n - 1)]));
    };
    for (int step = 1; step <= 40; ++step) {  // through the fastest pace
        probe.painted = {};
        probe.events = 0;
        advance(controller().attract().interval());
        QApplication::processEvents();
        const int lit = (step - 1) % 4 + 1;
        const int before = step == 1 ? 1 : (step - 2) % 4 + 1;
        ASSERT_TRUE(bright(lit)) << "step " << step;
        ASSERT_GT(probe.events, 0) << "the board repaints under the balls that changed, step " << step;
        const QRegion allowed = area(lit) + area(before);
        EXPECT_TRUE((probe.painted - allowed).isEmpty())
            << "step " << step << " repainted " << probe.painted.boundingRect().x() << ","
            << probe.painted.boundingRect().y() << " " << probe.painted.boundingRect().width() << "x"
            << probe.painted.boundingRect().height();
    }
}

// Which ball takes a press is the game's rule (test_game_rounds); here a click where a lit ball
// shows, and the same click once it is at rest.
TEST_F(Board, APressWhereALitBallShowsFallsOnTheBareBoard)
{
    p.random.pushBalls({2});
    startGame();
    advance(1400);
    ASSERT_TRUE(bright(2));  // lit from the playback until its release at 1500 ms
    pressBall(2);
    EXPECT_EQ(game().score(1), 0);
    EXPECT_EQ(p.sound.played.size(), 1u);
    advance(100);
    pressBall(2);  // at rest now: one press, one sound, ten points
    EXPECT_EQ(game().score(1), 10);
    EXPECT_EQ(p.sound.played.size(), 2u);
}

// The sound device is held from START to the game's end; every kind of end is tested on the
// game (test_game_end), one here through the board's sound facility.
TEST_F(Board, TheSoundIsHeldForTheGame)
{
    EXPECT_FALSE(p.sound.inPlay);
    p.random.pushBalls({1});
    startGame();
    EXPECT_TRUE(p.sound.inPlay) << "not held from START, a second before the first ball sounds";
    untilPressable();
    EXPECT_TRUE(p.sound.inPlay) << "let go while the player thinks";
    pressBall(2);
    EXPECT_EQ(status(), texts::kMissed);
    EXPECT_FALSE(p.sound.inPlay) << "still held after the game";
}

}  // namespace
