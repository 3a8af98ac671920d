// The high-score panel on the real board: its window, its first use, and every way it opens and closes.
#include "scores/scorefile.h"
#include "scores/scoretable.h"
#include "tests/fixture.h"

#include <QFile>
#include <QTest>

#include <functional>

using testing_support::BoardTest;

namespace {

const QPoint kHiscoreItem{750, 420};
const QPoint kBareBoard{120, 300};
const QPoint kStatusLine{100, 118};
const QPoint kPanelBackground{8, 370};  // inside the panel, left of every label

struct Menu {
    bool panelShown, aboutlit, playlit, hiscorelit, anim;
    friend bool operator==(const Menu&, const Menu&) = default;
    friend void PrintTo(const Menu& m, std::ostream* os)
    {
        *os << "panel " << m.panelShown << ", about " << m.aboutlit << ", START " << m.playlit << ", HI-SCORE "
            << m.hiscorelit << ", anim " << m.anim;
    }
};

class ScorePanel : public BoardTest {
protected:
    QString scoreFile() const { return p.folder.path() + QStringLiteral("/score.dat"); }
    void writeFile(const QByteArray& bytes)
    {
        QFile f(scoreFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A fresh board, as the program starts, on the same folders.
    void restart()
    {
        board_.reset();
        board_ = std::make_unique<main1>(p.services, p.displayModule);
        board_->show();
    }
    scores::scoretable* panel() { return board().loadedScoretable(); }
    bool panelShown() { return panel() && !panel()->isHidden(); }
    Menu menu()
    {
        return {panelShown(), board().aboutlit->isEnabled(), board().playlit->isEnabled(), board().hiscorelit->isEnabled(),
                board().anim->isEnabled()};
    }
    void pressHiscore(Qt::MouseButton button = Qt::LeftButton)
    {
        // Qt drops a move to where the pointer already is, so come from a pixel away.
        moveBoardAt(kHiscoreItem + QPoint(0, 1));
        moveBoardAt(kHiscoreItem);
        pressBoardAt(kHiscoreItem, button);
    }
    // A press at a point of the panel window, reaching whatever lies on top there.
    void pressPanelAt(QPoint local, Qt::MouseButton button = Qt::LeftButton)
    {
        scores::scoretable& w = board().scoretable();
        QWidget* target = w.childAt(local);
        if (!target)
            target = &w;
        const QPoint at = target->mapFrom(&w, local);
        QTest::mousePress(target, button, Qt::NoModifier, at);
        QTest::mouseRelease(target, button, Qt::NoModifier, at);
    }
    void waitForInput()
    {
        for (int i = 0; i < 300 && (board().Timer1->isEnabled() || board().offbut->isEnabled() || board().launch->isEnabled()); ++i)
            advance(100);
    }
    std::vector<QString> names()
    {
        std::vector<QString> out;
        for (auto* l : board().scoretable().Label)
            out.push_back(l->text());
        return out;
    }
    std::vector<QString> values()
    {
        std::vector<QString> out;
        for (auto* l : board().scoretable().Label1)
            out.push_back(l->text());
        return out;
    }
};

TEST_F(ScorePanel, IsABorderlessWindowOfItsOwnOverTheMiddleOfTheBoard)
{
    writeFile(scores::writeScoreFile(scores::defaultTable()));
    scores::scoretable& w = board().scoretable();
    EXPECT_TRUE(w.isWindow());
    EXPECT_EQ(w.parentWidget(), nullptr);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w.windowType(), Qt::Tool) << "kept out of the taskbar";
    EXPECT_TRUE(w.isHidden()) << "hidden when created";
    EXPECT_EQ(w.geometry(), QRect(256, 135, 256, 385));

    for (int i = 0; i < scores::kRows; ++i) {
        EXPECT_EQ(w.Label[i]->geometry(), QRect(16, 64 + 32 * i, 129, 17)) << i;
        EXPECT_EQ(w.Label1[i]->geometry(), QRect(120, 64 + 32 * i, 89, 17)) << i;
        EXPECT_TRUE(w.Label[i]->alignment() & Qt::AlignHCenter) << i;
        EXPECT_TRUE(w.Label1[i]->alignment() & Qt::AlignRight) << i;
        EXPECT_FALSE(w.Label[i]->autoFillBackground()) << "transparent";
        EXPECT_FALSE(w.Label1[i]->wordWrap()) << "one line";
    }
    EXPECT_EQ(w.Label[0]->font(), shell::comicFont(9.75));

    // The picture covers all but the last row, which shows the window's face colour.
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(256, 385));
    EXPECT_EQ(shot.pixelColor(100, 384), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_NE(shot.pixelColor(100, 383), QColor(0xC0, 0xC0, 0xC0));
}

TEST_F(ScorePanel, LoadsTheFileIntoItsLabels)
{
    writeFile(QByteArray("\"Ann, the first\",  0300\r\n\"\",250\r\n\"C\",200\r\n\"D\",150\r\n\"E\",100\r\n"
                         "\"F\",90\r\n\"G\",80\r\n\"H\",70\r\n\"I\",60\r\n\"J\",-5\r\n\"eleventh\",1\r\n"));
    board().scoretable();
    EXPECT_TRUE(p.messages.shown.empty());
    EXPECT_EQ(names(), (std::vector<QString>{"Ann, the first", "", "C", "D", "E", "F", "G", "H", "I", "J"}));
    EXPECT_EQ(values(), (std::vector<QString>{"300", "250", "200", "150", "100", "90", "80", "70", "60", "-5"}));
    board().scoretable().mini();
    EXPECT_EQ(board().scoretable().minscore, -5);
}

// Every first use of the panel, with no score file: created then, hidden, holding the default
// rows, after the one message; a second use neither reloads nor warns again.
TEST_F(ScorePanel, FirstUseWithoutAFileWarnsOnceAndShowsTheDefaults)
{
    struct Case {
        const char* name;
        std::function<void()> use;
        bool shownAfter;
    };
    const std::vector<Case> cases{
        {"a press on the bare board", [&] { pressBoardAt(kBareBoard); }, false},
        {"a right press on the bare board", [&] { pressBoardAt(kBareBoard, Qt::RightButton); }, false},
        {"a click on the status line", [&] { pressBoardAt(kStatusLine); }, false},
        {"a click on score box 1", [&] { click(board().scorelabel[0]); }, false},
        {"a click on score box 2", [&] { click(board().scorelabel[1]); }, false},
        {"HI-SCORE", [&] { pressHiscore(); }, true},
        {"a game end", [&] {
             p.random.pushBalls({1});
             startGame();
             advance(1500);
             pressBall(2);
         }, false},
    };
    const auto& defaults = scores::defaultTable();
    for (const Case& c : cases) {
        restart();
        p.messages.shown.clear();
        ASSERT_EQ(panel(), nullptr) << c.name << ": not created at start-up";
        c.use();
        ASSERT_NE(panel(), nullptr) << c.name;
        ASSERT_EQ(p.messages.shown.size(), 1u) << c.name;
        EXPECT_EQ(p.messages.shown[0].text, "An error as occured...");
        EXPECT_EQ(p.messages.shown[0].title, "KritiK !");
        EXPECT_EQ(panelShown(), c.shownAfter) << c.name;
        for (int i = 0; i < scores::kRows; ++i) {
            EXPECT_EQ(panel()->Label[i]->text(), defaults[i].name) << c.name << " row " << i;
            EXPECT_EQ(panel()->Label1[i]->text(), QString::number(defaults[i].score)) << c.name << " row " << i;
        }
        scores::scoretable* first = panel();
        c.use();
        EXPECT_EQ(panel(), first) << c.name;
        EXPECT_EQ(p.messages.shown.size(), 1u) << c.name;
        EXPECT_FALSE(QFile::exists(scoreFile())) << c.name << ": the load writes no file";
    }
}

TEST_F(ScorePanel, AnInstalledCopysFirstRunShowsTheDefaultsWithoutAWarning)
{
    // The program's folder cannot be written (it lies under a regular file): the table
    // belongs in the user's data folder, where nothing has been saved yet.
    QFile plain(p.folder.path() + QStringLiteral("/plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    p.services.folder = plain.fileName() + QStringLiteral("/lib");
    press(board().hiscorelit);
    ASSERT_TRUE(panelShown());
    EXPECT_TRUE(p.messages.shown.empty());
    EXPECT_EQ(panel()->Label1[9]->text(), QString::number(scores::defaultTable()[9].score));
}

TEST_F(ScorePanel, ARightPressOnHiscoreDoesNothing)
{
    board().ENVstatuslabel->setText("> 1P Mode");
    pressHiscore(Qt::RightButton);
    pressHiscore(Qt::MiddleButton);
    EXPECT_EQ(panel(), nullptr) << "not even a use of the panel";
    EXPECT_EQ(status(), "> 1P Mode");
    EXPECT_EQ(menu(), (Menu{false, true, true, true, true}));
}

TEST_F(ScorePanel, HiscoreOpensItFrozenOverTheBoard)
{
    writeFile(scores::writeScoreFile(scores::defaultTable()));
    advance(400);  // the attract animation has lit a ball
    pressHiscore();
    EXPECT_EQ(menu(), (Menu{true, false, false, true, false}));
    EXPECT_EQ(status(), "> Let's see the Hi-scores...");
    EXPECT_TRUE(allAtRest());
    EXPECT_EQ(enabledBalls(), 0);
    EXPECT_TRUE(p.messages.shown.empty());

    // START and the about item are frozen while it is up.
    moveBoardAt({750, 321});
    moveBoardAt({750, 320});
    pressBoardAt({750, 320});
    EXPECT_FALSE(game().seqtab.has_value());
    EXPECT_TRUE(panelShown());
}

// Each way of closing a panel opened from HI-SCORE, and what it leaves behind.
TEST_F(ScorePanel, EveryWayOfClosingItLeavesItsOwnStatusAndMenu)
{
    writeFile(scores::writeScoreFile(scores::defaultTable()));
    struct Case {
        const char* name;
        std::function<void()> close;
        const char* status;
        Menu after;
    };
    const Menu released{false, true, true, true, true};
    const std::vector<Case> cases{
        {"HI-SCORE again", [&] { pressHiscore(); }, "> Waiting....", released},
        {"a press on the panel", [&] { pressPanelAt(kPanelBackground); }, "> Waiting ....", released},
        {"a right press on the panel", [&] { pressPanelAt(kPanelBackground, Qt::RightButton); }, "> Waiting ....", released},
        {"a press on the panel's title", [&] { pressPanelAt({128, 20}); }, "> Waiting ....", released},
        {"a press on the face row below the picture", [&] { pressPanelAt({128, 384}); }, "> Waiting ....", released},
        {"a click on a name", [&] { pressPanelAt({30, 64 + 32 * 3 + 8}); }, "> Waiting ....", released},
        {"a click on a score", [&] { pressPanelAt({200, 64 + 32 * 7 + 8}); }, "> Waiting ....", released},
        {"a press on the bare board", [&] { pressBoardAt(kBareBoard); }, "> Waiting ....", released},
        {"a middle press on the bare board", [&] { pressBoardAt(kBareBoard, Qt::MiddleButton); }, "> Waiting ....", released},
        {"a click on the status line", [&] { pressBoardAt(kStatusLine); }, "> So what , you like my text ?" "?!...", released},
        // The score boxes leave the items as HI-SCORE set them: disabled, with the animation on.
        {"a click on score box 1", [&] { click(board().scorelabel[0]); }, "> Waiting  ....", {false, false, false, true, true}},
        {"a click on score box 2", [&] { click(board().scorelabel[1]); }, "> Waiting  ....", {false, false, false, true, true}},
    };
    ASSERT_EQ(board().childAt(kStatusLine), board().ENVstatuslabel);
    for (const Case& c : cases) {
        pressHiscore();
        ASSERT_TRUE(panelShown()) << c.name;
        ASSERT_EQ(status(), "> Let's see the Hi-scores...") << c.name;
        c.close();
        EXPECT_EQ(status(), c.status) << c.name;
        EXPECT_EQ(menu(), c.after) << c.name;
        // Back to a released menu for the next case: open and close by HI-SCORE.
        if (!c.after.playlit) {
            pressHiscore();
            pressHiscore();
        }
    }
}

TEST_F(ScorePanel, ClicksThatCloseItOnlyTalkWhileItIsHidden)
{
    writeFile(scores::writeScoreFile(scores::defaultTable()));
    board().scoretable();
    struct Case {
        const char* name;
        std::function<void()> click;
        const char* status;
    };
    const std::vector<Case> cases{
        {"the status line", [&] { pressBoardAt(kStatusLine); }, "> So what , you like my text ?" "?!..."},
        {"score box 1", [&] { click(board().scorelabel[0]); }, "> Eh you , don't click anywhere..."},
        {"score box 2", [&] { click(board().scorelabel[1]); }, "> Eh you , don't click anywhere..."},
        {"the bare board", [&] { pressBoardAt(kBareBoard); }, "> 1P Mode"},
    };
    for (const Case& c : cases) {
        board().ENVstatuslabel->setText("> 1P Mode");
        board().anim->setEnabled(false);
        board().aboutlit->setEnabled(false);
        c.click();
        EXPECT_EQ(status(), c.status) << c.name;
        EXPECT_EQ(menu(), (Menu{false, false, true, true, false})) << c.name << ": nothing else changes";
    }
}

TEST_F(ScorePanel, TheEndOfAGameClosesNothingAndStartLeavesItOpen)
{
    writeFile(scores::writeScoreFile(scores::defaultTable()));
    pressHiscore();
    pressBoardAt(kStatusLine);  // closed with every item usable
    pressHiscore();
    pressHiscore();
    ASSERT_FALSE(panelShown());

    // A panel left open by a game end stays open through the next game.
    p.random.pushBalls({1});
    startGame();
    for (int ball : {1, 1, 2}) {  // 20 points: a name
        waitForInput();
        pressBall(ball);
    }
    QTest::keyClick(board().scoreget, Qt::Key_Return);
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(menu(), (Menu{true, true, true, true, true}));
    startGame();
    EXPECT_TRUE(panelShown());
}

TEST_F(ScorePanel, ClosedDuringTheNextGameItLeavesThatGameAlone)
{
    writeFile(scores::writeScoreFile(scores::defaultTable()));
    struct Case {
        const char* name;
        std::function<void()> close;
        const char* status;
    };
    const std::vector<Case> cases{
        {"a press on the panel", [&] { pressPanelAt(kPanelBackground); }, "> Waiting ...."},
        {"a click on a name", [&] { pressPanelAt({30, 64 + 32 * 3 + 8}); }, "> Waiting ...."},
        {"a press on the bare board", [&] { pressBoardAt(kBareBoard); }, "> Waiting ...."},
        {"a click on the status line", [&] { pressBoardAt(kStatusLine); }, "> So what , you like my text ?" "?!..."},
        {"a click on score box 1", [&] { click(board().scorelabel[0]); }, "> Waiting  ...."},
    };
    for (const Case& c : cases) {
        // A game end that enters a name leaves the panel open; the next START keeps it open.
        p.random.pushBalls({1});
        startGame();
        for (int ball : {1, 1, 2}) {
            waitForInput();
            pressBall(ball);
        }
        QTest::keyClick(board().scoreget, Qt::Key_Return);
        ASSERT_TRUE(panelShown()) << c.name;
        startGame();
        ASSERT_TRUE(panelShown()) << c.name;

        c.close();
        EXPECT_FALSE(panelShown()) << c.name;
        EXPECT_EQ(status(), c.status) << c.name;
        EXPECT_FALSE(board().anim->isEnabled()) << c.name << ": the attract animation would light balls over the sequence";
        EXPECT_FALSE(board().aboutlit->isEnabled()) << c.name << ": the about panel could open during the game";

        // The game plays on as if nothing had happened: its first ball, and only it, lights up,
        // and stays alone through the half second before the player's turn.
        const int first = (*game().seqtab)[0].toInt();
        for (int step = 0; step < 6; ++step) {
            advance(step == 0 ? 1000 : 100);
            for (int ball = 1; ball <= 4; ++ball)
                EXPECT_EQ(bright(ball), ball == first && step < 5) << c.name << ": ball " << ball << " at step " << step;
        }
        waitForInput();
        EXPECT_TRUE(game().yourturn) << c.name;
        pressBall(first % 4 + 1);  // wrong: the game ends, and the menu comes back as a game end leaves it
        EXPECT_TRUE(board().anim->isEnabled()) << c.name;
        EXPECT_TRUE(board().aboutlit->isEnabled()) << c.name;
        if (!board().scoreget->isHidden())
            QTest::keyClick(board().scoreget, Qt::Key_Return);
        if (panelShown())
            pressPanelAt(kPanelBackground);
    }
}

}  // namespace
