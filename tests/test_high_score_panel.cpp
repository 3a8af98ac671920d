// The high-score panel over the real board: its window, its first use, and every way it opens
// and closes.
#include "core/texts.h"
#include "tests/fixture.h"
#include "ui/highscorepanel.h"
#include "ui/widgets.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>

#include <functional>
#include <optional>

using testing_support::BoardTest;
using testing_support::MenuSeen;
using testing_support::OpenPanel;
using ui::MenuItem;

namespace {

const QPoint kPanelBackground{8, 370};  // inside the panel, left of every label
const QPoint kName{30, 64 + 32 * 3 + 8};
const QPoint kScore{200, 64 + 32 * 7 + 8};
const QString kStatusLineClicked = QStringLiteral("> So what , you like my text ?"
                                                  "?!...");

const MenuSeen kReleased{true, true, true, true};
const MenuSeen kOpenedFromMenu{false, true, false, false, OpenPanel::HighScores};

class ScorePanel : public BoardTest {
protected:
    void writeDefaultFile() { p.writeScoreFile(core::defaultTable()); }
    void pressHiscore(Qt::MouseButton button = Qt::LeftButton) { pressItem(MenuItem::HighScores, button); }
    // A one-player game on red balls that ends with 20 points, and a name entered for them: the
    // panel then shows.
    void playToTheTable()
    {
        p.random.pushBalls({1});
        startGame();
        for (int ball : {1, 1, 2}) {
            untilPressable();
            pressBall(ball);
        }
        ASSERT_TRUE(board().namePromptShown());
        key(Qt::Key_Return);
    }
    std::vector<QString> names()
    {
        std::vector<QString> out;
        for (int i = 0; i < core::kHighScoreRows; ++i)
            out.push_back(panel().nameAt(i));
        return out;
    }
    std::vector<QString> values()
    {
        std::vector<QString> out;
        for (int i = 0; i < core::kHighScoreRows; ++i)
            out.push_back(panel().scoreAt(i));
        return out;
    }
};

TEST_F(ScorePanel, IsABorderlessWindowOfItsOwnOverTheMiddleOfTheBoard)
{
    writeDefaultFile();
    ui::HighScorePanel& w = panel();
    EXPECT_TRUE(w.isWindow());
    EXPECT_EQ(w.parentWidget(), nullptr);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w.windowType(), Qt::Tool) << "kept out of the taskbar";
    EXPECT_TRUE(w.isHidden()) << "hidden when created";
    EXPECT_EQ(w.geometry(), QRect(256, 135, 256, 385));

    for (int i = 0; i < core::kHighScoreRows; ++i) {
        const int y = 64 + 32 * i + 8;
        const auto* name = qobject_cast<const QLabel*>(w.childAt(20, y));
        const auto* score = qobject_cast<const QLabel*>(w.childAt(200, y));
        ASSERT_TRUE(name && score) << i;
        EXPECT_EQ(name->text(), w.nameAt(i));
        EXPECT_EQ(score->text(), w.scoreAt(i));
        EXPECT_EQ(name->geometry(), QRect(16, 64 + 32 * i, 129, 17)) << i;
        EXPECT_EQ(score->geometry(), QRect(120, 64 + 32 * i, 89, 17)) << i;
        EXPECT_TRUE(name->alignment() & Qt::AlignHCenter) << i;
        EXPECT_TRUE(score->alignment() & Qt::AlignRight) << i;
        EXPECT_FALSE(name->autoFillBackground() || score->autoFillBackground()) << "transparent";
        EXPECT_FALSE(name->wordWrap() || score->wordWrap()) << "one line";
        EXPECT_EQ(name->font(), ui::comicFont(9.75));
        EXPECT_EQ(score->font(), ui::comicFont(9.75));
    }

    // The picture covers all but the last row, which shows the window's face colour.
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(256, 385));
    EXPECT_EQ(shot.pixelColor(100, 384), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_NE(shot.pixelColor(100, 383), QColor(0xC0, 0xC0, 0xC0));
}

TEST_F(ScorePanel, LoadsTheFileIntoItsLabels)
{
    p.writeScoreFile(QByteArray("\"Ann, the first\",  0300\r\n\"\",250\r\n\"C\",200\r\n\"D\",150\r\n\"E\",100\r\n"
                                "\"F\",90\r\n\"G\",80\r\n\"H\",70\r\n\"I\",60\r\n\"J\",-5\r\n\"eleventh\",1\r\n"));
    panel();
    EXPECT_TRUE(p.messages.shown.empty());
    EXPECT_EQ(names(), (std::vector<QString>{"Ann, the first", "", "C", "D", "E", "F", "G", "H", "I", "J"}));
    EXPECT_EQ(values(), (std::vector<QString>{"300", "250", "200", "150", "100", "90", "80", "70", "60", "-5"}));
    EXPECT_EQ(controller().highScores().lowestScore(), -5);
}

// Every first use of the panel, with no score file: made then, hidden, holding the default rows,
// after the one message; a second use neither reloads nor warns again.
TEST_F(ScorePanel, FirstUseWithoutAFileWarnsOnceAndShowsTheDefaults)
{
    struct Case {
        const char* name;
        std::function<void()> use;
        bool shownAfter;
    };
    const std::vector<Case> cases{
        {"a press on the bare board", [&] { pressBareBoard(); }, false},
        {"a right press on the bare board", [&] { pressBareBoard(Qt::RightButton); }, false},
        {"a click on the status line", [&] { clickStatusLine(); }, false},
        {"a click on score box 1", [&] { clickScoreBox(1); }, false},
        {"a click on score box 2", [&] { clickScoreBox(2); }, false},
        {"HI-SCORE", [&] { pressHiscore(); }, true},
    };
    const core::HighScoreTable& defaults = core::defaultTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        p.messages.shown.clear();
        ASSERT_EQ(loadedPanel(), nullptr) << "not made at start-up";
        c.use();
        ASSERT_NE(loadedPanel(), nullptr);
        ASSERT_EQ(p.messages.shown.size(), 1u);
        EXPECT_EQ(p.messages.shown[0].text, "An error as occured...");
        EXPECT_EQ(p.messages.shown[0].title, "KritiK !");
        EXPECT_EQ(panelShown(), c.shownAfter);
        for (int i = 0; i < core::kHighScoreRows; ++i) {
            EXPECT_EQ(loadedPanel()->nameAt(i), defaults[i].name) << "row " << i;
            EXPECT_EQ(loadedPanel()->scoreAt(i), QString::number(defaults[i].score)) << "row " << i;
        }
        const ui::HighScorePanel* first = loadedPanel();
        c.use();
        EXPECT_EQ(loadedPanel(), first);
        EXPECT_EQ(p.messages.shown.size(), 1u);
        EXPECT_FALSE(QFile::exists(p.scoreFile())) << "the load writes no file";
    }
}

// A game's end is a first use too, but it happens inside a press on a ball: the press only ranks
// against the table in memory (read at START), and the warning comes once the press is handled.
TEST_F(ScorePanel, AGameEndAsFirstUseWarnsAfterThePressWithoutBuildingThePanel)
{
    restart();
    std::optional<core::Phase> phaseAtWarning;
    p.messages.whileShown = [&] { phaseAtWarning = game().phase(); };
    p.random.pushBalls({1});
    startGame();
    untilPressable();
    pressBall(2);  // wrong: the game ends with 0 points
    QCoreApplication::processEvents();
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].text, "An error as occured...");
    EXPECT_EQ(phaseAtWarning, core::Phase::Idle) << "the warning came in the middle of the press";
    EXPECT_EQ(loadedPanel(), nullptr) << "the press built the panel";
    EXPECT_EQ(status(), core::texts::kMissed);
    pressHiscore();
    EXPECT_EQ(p.messages.shown.size(), 1u) << "warned twice";
    EXPECT_EQ(values().back(), "20");
}

TEST_F(ScorePanel, AnInstalledCopysFirstRunShowsTheDefaultsWithoutAWarning)
{
    // The program's folder cannot be written (it lies under a regular file): the table belongs
    // in the user's data folder, where nothing has been saved yet.
    QFile plain(p.folder.path() + QStringLiteral("/plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    restart(std::make_unique<scores::ScoreStore>(plain.fileName() + QStringLiteral("/lib"), p.dataHome.path()));
    pressHiscore();
    ASSERT_TRUE(panelShown());
    EXPECT_TRUE(p.messages.shown.empty());
    EXPECT_EQ(panel().scoreAt(9), QString::number(core::defaultTable()[9].score));
}

TEST_F(ScorePanel, ARightOrMiddlePressOnHiscoreDoesNothing)
{
    pressItem(MenuItem::Mode);
    const QString before = status();
    pressHiscore(Qt::RightButton);
    pressHiscore(Qt::MiddleButton);
    EXPECT_EQ(loadedPanel(), nullptr) << "not even a use of the panel";
    EXPECT_EQ(status(), before);
    EXPECT_EQ(menuSeen(), kReleased);
}

TEST_F(ScorePanel, HiscoreOpensItFrozenOverTheBoard)
{
    writeDefaultFile();
    advance(400);  // the attract animation has lit a ball
    ASSERT_FALSE(allAtRest());
    pressHiscore();
    EXPECT_EQ(menuSeen(), kOpenedFromMenu);
    EXPECT_EQ(status(), "> Let's see the Hi-scores...");
    EXPECT_TRUE(allAtRest());
    EXPECT_EQ(enabledBalls(), 0);
    EXPECT_TRUE(p.messages.shown.empty());

    // START and the about item are frozen while it is up.
    pressItem(MenuItem::Start);
    pressItem(MenuItem::About);
    EXPECT_TRUE(game().sequence().empty());
    EXPECT_FALSE(board().aboutShown());
    EXPECT_TRUE(panelShown());
}

// Each way of closing a panel opened from HI-SCORE, and what it leaves behind.
TEST_F(ScorePanel, EveryWayOfClosingItLeavesItsOwnStatusAndMenu)
{
    writeDefaultFile();
    struct Case {
        const char* name;
        std::function<void()> close;
        QString status;
        MenuSeen after;
    };
    // The score boxes leave the items as HI-SCORE set them: disabled, with the animation on.
    const MenuSeen afterScoreBox{false, true, false, true};
    const std::vector<Case> cases{
        {"HI-SCORE again", [&] { pressHiscore(); }, "> Waiting....", kReleased},
        {"a press on the panel", [&] { pressPanelAt(kPanelBackground); }, "> Waiting ....", kReleased},
        {"a right press on the panel", [&] { pressPanelAt(kPanelBackground, Qt::RightButton); }, "> Waiting ....",
         kReleased},
        {"a press on the panel's title",
         [&] {
             pressPanelAt({128, 20});
         },
         "> Waiting ....", kReleased},
        {"a press on the face row below the picture",
         [&] {
             pressPanelAt({128, 384});
         },
         "> Waiting ....", kReleased},
        {"a click on a name", [&] { pressPanelAt(kName); }, "> Waiting ....", kReleased},
        {"a click on a score", [&] { pressPanelAt(kScore); }, "> Waiting ....", kReleased},
        {"a press on the bare board", [&] { pressBareBoard(); }, "> Waiting ....", kReleased},
        {"a middle press on the bare board", [&] { pressBareBoard(Qt::MiddleButton); }, "> Waiting ....", kReleased},
        {"a click on the status line", [&] { clickStatusLine(); }, kStatusLineClicked, kReleased},
        {"a click on score box 1", [&] { clickScoreBox(1); }, "> Waiting  ....", afterScoreBox},
        {"a click on score box 2", [&] { clickScoreBox(2); }, "> Waiting  ....", afterScoreBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pressHiscore();
        ASSERT_TRUE(panelShown());
        ASSERT_EQ(status(), "> Let's see the Hi-scores...");
        c.close();
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(menuSeen(), c.after);
        // Back to a released menu for the next case: open and close by HI-SCORE.
        if (!c.after.start) {
            pressHiscore();
            pressHiscore();
            ASSERT_EQ(menuSeen(), kReleased);
        }
    }
}

// While the panel is hidden, the status line and the score boxes only write their status, and a
// press on the bare board changes nothing at all.
TEST_F(ScorePanel, ClicksThatCloseItOnlyTalkWhileItIsHidden)
{
    writeDefaultFile();
    panel();
    struct Case {
        const char* name;
        std::function<void()> click;
        QString status;
    };
    const std::vector<Case> cases{
        {"the status line", [&] { clickStatusLine(); }, kStatusLineClicked},
        {"score box 1", [&] { clickScoreBox(1); }, "> Eh you , don't click anywhere..."},
        {"score box 2", [&] { clickScoreBox(2); }, "> Eh you , don't click anywhere..."},
    };
    // With the about panel open, a close of the high-score panel would free START and the
    // animation.
    pressItem(MenuItem::About);
    const MenuSeen aboutOpen{false, false, true, false, OpenPanel::About};
    ASSERT_EQ(menuSeen(), aboutOpen);
    for (const Case& c : cases) {
        pressItem(MenuItem::Mode);
        c.click();
        EXPECT_EQ(status(), c.status) << c.name;
        EXPECT_EQ(menuSeen(), aboutOpen) << c.name << ": nothing else changes";
    }

    // In a game, with the about panel closed.
    pressItem(MenuItem::About);
    p.random.pushBalls({1});
    startGame();
    untilPressable();
    const MenuSeen inGame = menuSeen();
    const QString before = status();
    pressBareBoard();
    EXPECT_EQ(status(), before);
    EXPECT_EQ(menuSeen(), inGame);
}

TEST_F(ScorePanel, TheEndOfAGameClosesNothingAndStartLeavesItOpen)
{
    writeDefaultFile();
    playToTheTable();
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(menuSeen(), (MenuSeen{true, true, true, true, OpenPanel::HighScores}));
    startGame();
    EXPECT_TRUE(panelShown());
}

TEST_F(ScorePanel, TheNewRowShowsAtItsRankInAPanelOpenedDuringTheNamePrompt)
{
    writeDefaultFile();
    p.random.pushBalls({1});
    startGame();
    std::vector<int> presses(15, 1);  // five rounds right: 150 points
    presses.push_back(2);
    for (int ball : presses) {
        untilPressable();
        pressBall(ball);
    }
    ASSERT_TRUE(board().namePromptShown());
    pressHiscore();
    ASSERT_TRUE(panelShown());
    ASSERT_EQ(panel().nameAt(3), "");
    key(Qt::Key_Return);
    EXPECT_EQ(panel().nameAt(3), "Your name ....");
    EXPECT_EQ(panel().scoreAt(3), "150");
    EXPECT_EQ(panel().scoreAt(4), "140");
    EXPECT_EQ(menuSeen(), (MenuSeen{false, true, true, true, OpenPanel::HighScores}))
        << "HI-SCORE froze START, and the entry does not free it";
}

TEST_F(ScorePanel, ClosedDuringTheNextGameItLeavesThatGameAlone)
{
    writeDefaultFile();
    struct Case {
        const char* name;
        std::function<void()> close;
        QString status;
    };
    const std::vector<Case> cases{
        {"a press on the panel", [&] { pressPanelAt(kPanelBackground); }, "> Waiting ...."},
        {"a click on a name", [&] { pressPanelAt(kName); }, "> Waiting ...."},
        {"a press on the bare board", [&] { pressBareBoard(); }, "> Waiting ...."},
        {"a click on the status line", [&] { clickStatusLine(); }, kStatusLineClicked},
        {"a click on score box 1", [&] { clickScoreBox(1); }, "> Waiting  ...."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A game end that enters a name leaves the panel open; the next START keeps it open.
        playToTheTable();
        ASSERT_TRUE(panelShown());
        startGame();
        ASSERT_TRUE(panelShown());

        c.close();
        EXPECT_FALSE(panelShown());
        EXPECT_EQ(status(), c.status);
        EXPECT_FALSE(controller().attract().running()) << "the attract animation would light balls over the sequence";
        EXPECT_FALSE(board().menuItemEnabled(MenuItem::About)) << "the about panel could open during the game";

        // The game plays on as if nothing had happened: its first ball, and only it, lights up,
        // and stays alone through the half second before the player's turn.
        const int first = core::numberOf(game().sequence()[0]);
        for (int step = 0; step < 6; ++step) {
            advance(step == 0 ? 1000 : 100);
            for (int ball = 1; ball <= 4; ++ball)
                EXPECT_EQ(bright(ball), ball == first && step < 5) << "ball " << ball << " at step " << step;
        }
        untilPressable();
        pressBall(first % 4 + 1);  // wrong: the game ends, and the menu comes back as a game end leaves it
        EXPECT_TRUE(controller().attract().running());
        EXPECT_TRUE(board().menuItemEnabled(MenuItem::About));
        if (board().namePromptShown())
            key(Qt::Key_Return);
        if (panelShown())
            pressPanelAt(kPanelBackground);
    }
}

}  // namespace
