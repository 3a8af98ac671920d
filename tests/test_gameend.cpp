// The end of a game on the real board: the result, the name prompts, the entry into the table and its file.
#include "scores/scorefile.h"
#include "scores/scorestore.h"
#include "scores/scoretable.h"
#include "tests/fixture.h"

#include <QFile>
#include <QTest>
#include <QWindow>

using testing_support::BoardTest;

namespace {

const char* const kSorry = "> Sorry , you missed one ....";
const char* const kPlayer1Name = "> Well done ! Player 1 , enter your name ....";
const char* const kPlayer2Name = "> Good work ! Player 2 , enter your name ....";
const char* const kWaiting2 = "> Waiting  ....";

// A table whose rows are (name, score) from rank 1 down.
scores::Table table(const std::vector<std::pair<const char*, int>>& rows)
{
    scores::Table t;
    for (std::size_t i = 0; i < rows.size() && i < t.size(); ++i)
        t[i] = {QString::fromUtf8(rows[i].first), qint16(rows[i].second)};
    return t;
}

class GameEnd : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        writeTable(scores::defaultTable());
    }

    QString scoreFile() const { return p.folder.path() + QStringLiteral("/score.dat"); }
    void writeTable(const scores::Table& t)
    {
        QFile f(scoreFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(scores::writeScoreFile(t));
    }
    QByteArray fileBytes() const
    {
        QFile f(scoreFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    scores::Table fileTable() const { return scores::readScoreFile(fileBytes()).value_or(scores::Table{}); }

    // The program started afresh over the given score file.
    void restartWith(const scores::Table& t)
    {
        board_.reset();
        writeTable(t);
        board_ = std::make_unique<main1>(p.services, p.displayModule);
        board_->show();
    }

    scores::scoretable* panel() { return board().loadedScoretable(); }
    bool panelShown() { return panel() && !panel()->isHidden(); }
    bool prompting() const { return !board_->scoreget->isHidden(); }

    void waitForInput()
    {
        for (int i = 0; i < 300 && (board().Timer1->isEnabled() || board().offbut->isEnabled() || board().launch->isEnabled()); ++i)
            advance(100);
        ASSERT_TRUE(game().yourturn) << "the input phase never opened";
    }
    // Plays a game on a sequence of red balls: 'r' presses red (right, 10 points for whoever's
    // round it is), 'w' presses green (wrong: the game ends). Each press waits for the input phase.
    void play(int players, const std::string& presses)
    {
        if (game().nbplayers != players)
            press(board().lit);
        ASSERT_EQ(game().nbplayers, players);
        p.random.pushBalls({1});
        startGame();
        for (char c : presses) {
            waitForInput();
            pressBall(c == 'r' ? 1 : 2);
        }
    }
    void typeName(const QString& name)
    {
        QTest::keyClick(board().scoreget, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(board().scoreget, Qt::Key_Backspace);
        // Key codes of Latin-1 letters are their upper-case code points.
        for (QChar c : name)
            QTest::sendKeyEvent(QTest::Click, board().scoreget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
    void enter() { QTest::keyClick(board().scoreget, Qt::Key_Return); }
};

TEST_F(GameEnd, OnePlayerBelowTheTableIsToldSoAndNoPanelOpens)
{
    for (const std::string presses : {"w", "rw"}) {  // 0 and 10 points, the table's lowest is 20
        play(1, presses);
        EXPECT_EQ(status(), kSorry) << presses;
        EXPECT_FALSE(prompting()) << presses;
        EXPECT_FALSE(panelShown()) << presses;
        EXPECT_TRUE(board().playlit->isEnabled() && board().hiscorelit->isEnabled() && board().aboutlit->isEnabled());
        EXPECT_TRUE(board().anim->isEnabled());
        EXPECT_FALSE(board().flicker->isEnabled()) << "no result in one-player mode";
        EXPECT_EQ(enabledBalls(), 0);
        EXPECT_EQ(game().nbnames, 0);
    }
    EXPECT_EQ(fileTable(), scores::defaultTable());
}

TEST_F(GameEnd, OnePlayerOnTheTableIsAskedAndEnterWithoutEditingEntersThePlaceholder)
{
    const QByteArray before = fileBytes();
    play(1, "rrw");  // 20 points: equal to the lowest row, so on the table
    EXPECT_EQ(status(), kPlayer1Name);
    EXPECT_TRUE(prompting());
    EXPECT_TRUE(board().scoreget->hasFocus());
    EXPECT_EQ(board().scoreget->text(), "Your name ....");
    EXPECT_EQ(game().nbnames, 1);
    EXPECT_TRUE(board().hiscorelit->isEnabled() && board().aboutlit->isEnabled() && board().playlit->isEnabled());
    EXPECT_TRUE(board().anim->isEnabled()) << "the animation runs while the name is typed";
    EXPECT_EQ(enabledBalls(), 0);
    EXPECT_TRUE(allAtRest());
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(fileBytes(), before) << "nothing is written before Enter";

    // Escape and other keys only edit the box: the prompt waits for Enter.
    QTest::keyClick(board().scoreget, Qt::Key_Escape);
    EXPECT_TRUE(prompting());
    EXPECT_EQ(status(), kPlayer1Name);
    EXPECT_EQ(fileBytes(), before);

    enter();
    EXPECT_FALSE(prompting());
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(status(), kWaiting2);
    EXPECT_FALSE(board().winn->isHidden());
    EXPECT_EQ(board().winn->text(), "");
    EXPECT_EQ(game().curscore, 20);
    // The new score goes above the old 20, which leaves the table; the panel shows it at once.
    EXPECT_EQ(panel()->Label[9]->text(), "Your name ....");
    EXPECT_EQ(panel()->Label1[9]->text(), "20");
    EXPECT_EQ(panel()->Label[8]->text(), scores::defaultTable()[8].name);
    EXPECT_EQ(fileBytes(), QByteArray("\"Rivuze vavovuvezuriz\",200\r\n"
                                      "\"presents\",180\r\n"
                                      "\"Tessala\",160\r\n"
                                      "\"\",140\r\n"
                                      "\"\",120\r\n"
                                      "\"Have fun !\",100\r\n"
                                      "\"\",80\r\n"
                                      "\"\",60\r\n"
                                      "\"(c) 2026 Rivuze\",40\r\n"
                                      "\"Your name ....\",20\r\n"));
    EXPECT_TRUE(p.messages.shown.empty());
}

TEST_F(GameEnd, TypedNamesAreEnteredAsTyped)
{
    struct Case {
        QString typed;
        QString entered;
    };
    const std::vector<Case> cases{
        {"", ""},
        {"Zoe, \"Ace\" Muller", "Zoe, 'Ace' Muller"},  // the file cannot hold a double quote
        {QString::fromUtf8("Jos\u00e9"), QString::fromUtf8("Jos\u00e9")},
    };
    for (const Case& c : cases) {
        play(1, "rrw");
        ASSERT_TRUE(prompting());
        typeName(c.typed);
        enter();
        // Each new 20 goes above the previous ones, at rank 10.
        EXPECT_EQ(panel()->Label[9]->text(), c.entered) << c.typed.toStdString();
        EXPECT_EQ(fileTable()[9], (scores::Row{c.entered, 20})) << c.typed.toStdString();
        EXPECT_EQ(scores::readScoreFile(fileBytes()).has_value(), true);
    }
}

TEST_F(GameEnd, EntryShowsAtOnceInAPanelOpenedDuringThePrompt)
{
    play(1, "rrrw");  // 30 points: between 40 and 20, rank 10
    ASSERT_TRUE(prompting());
    moveBoardAt({750, 421});
    moveBoardAt({750, 420});
    pressBoardAt({750, 420});  // HI-SCORE is usable during the prompt
    ASSERT_TRUE(panelShown());
    typeName("Ida");
    enter();
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(panel()->Label[9]->text(), "Ida");
    EXPECT_EQ(panel()->Label1[9]->text(), "30");
    EXPECT_EQ(panel()->Label1[8]->text(), "40");
    EXPECT_TRUE(board().aboutlit->isEnabled() && board().hiscorelit->isEnabled());
    EXPECT_FALSE(board().playlit->isEnabled()) << "HI-SCORE froze START, and nothing here releases it";
}

// Keys come through the window, as the keyboard sends them: they reach whatever has the focus.
TEST_F(GameEnd, AfterANameEntryTheBoardsKeysReachNeitherTheHiddenBoxNorTheEntry)
{
    QWindow* window = board().windowHandle();
    ASSERT_TRUE(window);
    const auto typeThroughWindow = [&](const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window, *c);
    };

    play(1, "rrw");  // 20 points
    ASSERT_TRUE(prompting());
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    typeThroughWindow("Kim");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(panelShown());
    ASSERT_EQ(fileTable()[9], (scores::Row{"Kim", 20}));
    EXPECT_EQ(board().focusWidget(), &board()) << "the keyboard goes back to the board";
    press(panel());
    ASSERT_FALSE(panelShown());

    // Letters typed on the idle board go nowhere.
    typeThroughWindow("xyz");
    EXPECT_EQ(board().scoreget->text(), "Kim");

    // Enter while the second round plays back: no panel, no entry, no attract animation.
    const QByteArray before = fileBytes();
    p.random.pushBalls({1});
    startGame();
    waitForInput();
    pressBall(1);
    advance(1200);  // the second round's first ball has sounded
    ASSERT_TRUE(board().Timer1->isEnabled());
    const QString playing = status();
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(status(), playing);
    EXPECT_FALSE(board().anim->isEnabled());
    EXPECT_EQ(game().nbnames, 0);

    // The game goes on to its end; the next prompt holds the last name as it was entered.
    for (char c : std::string("rrw")) {
        waitForInput();
        pressBall(c == 'r' ? 1 : 2);
    }
    ASSERT_TRUE(prompting());  // 30 points
    EXPECT_EQ(board().scoreget->text(), "Kim");
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(fileTable()[9], (scores::Row{"Kim", 30}));
}

TEST_F(GameEnd, TwoPlayersBothOnTheTableAreAskedInTurnAndThePanelOpens)
{
    play(2, "r" "rr" "rrr" "rw");  // player 1 40, player 2 30; player 2 missed
    ASSERT_EQ(game().playscore, (std::array<std::int16_t, 2>{40, 30}));
    EXPECT_EQ(board().winn->text(), "Player 1 wins the game !");
    EXPECT_TRUE(board().flicker->isEnabled());

    // The prompts follow the player numbers: player 2 first, since player 2 missed.
    EXPECT_EQ(status(), kPlayer2Name);
    EXPECT_EQ(game().curplayer, 2);
    typeName("Bea");
    enter();
    EXPECT_EQ(fileTable()[9], (scores::Row{"Bea", 30}));
    EXPECT_EQ(status(), kPlayer1Name);
    EXPECT_EQ(game().curplayer, 1);
    EXPECT_TRUE(prompting());
    EXPECT_EQ(board().scoreget->text(), "Bea") << "the box keeps the last name typed";
    EXPECT_FALSE(panelShown());

    typeName("Al");
    enter();
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(status(), kWaiting2);
    EXPECT_EQ(game().nbnames, 0);
    // 40 goes above the old 40; Bea's 30 is pushed off by it.
    const scores::Table t = fileTable();
    EXPECT_EQ(t[8], (scores::Row{"Al", 40}));
    EXPECT_EQ(t[9], scores::defaultTable()[8]);
    EXPECT_EQ(panel()->Label[8]->text(), "Al");
    EXPECT_TRUE(board().flicker->isEnabled()) << "the result still blinks";
}

// The two-player flows where the second player is not asked or the game ends without a panel.
TEST_F(GameEnd, TwoPlayerFlowsThatEndWithTheMissedMessage)
{
    struct Case {
        const char* name;
        scores::Table start;
        std::string presses;
        const char* winner;
        std::vector<const char*> prompts;  // the prompts, in order, each answered with "X"
        scores::Table after;
    };
    const scores::Table defaults = scores::defaultTable();
    scores::Table min30 = table({{"a", 200}, {"b", 180}, {"c", 160}, {"d", 140}, {"e", 120},
                                 {"f", 100}, {"g", 80}, {"h", 60}, {"i", 40}, {"j", 30}});
    scores::Table min30After = min30;
    min30After[9] = {"X", 30};
    scores::Table pushOff = table({{"a", 200}, {"b", 180}, {"c", 160}, {"d", 140}, {"e", 120},
                                   {"f", 100}, {"g", 90}, {"h", 80}, {"i", 45}, {"j", 40}});
    scores::Table pushOffAfter = pushOff;
    pushOffAfter[8] = {"X", 50};
    pushOffAfter[9] = {"i", 45};
    const std::vector<Case> cases{
        // Player 1 missed with 10, below; player 2's 20 would reach the table but is not asked.
        {"missed below", defaults, "r" "rr" "w", "Player 2 is the winner !", {}, defaults},
        {"a deuce, both below", defaults, "r" "rw", "Well , we have a deuce...", {}, defaults},
        // Player 1 missed with 30, on the table; then player 2's 20 is below it.
        {"missed on, the other below", min30, "r" "rr" "rrw", "Player 1 wins the game !", {kPlayer1Name}, min30After},
        // Player 2's 50 pushes the 40 of the old rank 10 off, and player 1 had exactly 40.
        {"the entry pushes the other off", pushOff, "r" "rr" "rrr" "rrrw", "Player 2 is the winner !", {kPlayer2Name},
         pushOffAfter},
    };
    for (const Case& c : cases) {
        restartWith(c.start);
        play(2, c.presses);
        EXPECT_EQ(board().winn->text(), c.winner) << c.name;
        for (const char* prompt : c.prompts) {
            ASSERT_TRUE(prompting()) << c.name;
            EXPECT_EQ(status(), prompt) << c.name;
            typeName("X");
            enter();
        }
        EXPECT_FALSE(prompting()) << c.name;
        EXPECT_EQ(status(), kSorry) << c.name;
        EXPECT_FALSE(panelShown()) << c.name;
        EXPECT_EQ(game().nbnames, c.prompts.size()) << c.name << ": stays until the next START";
        EXPECT_EQ(fileTable(), c.after) << c.name;
        EXPECT_TRUE(board().playlit->isEnabled() && board().hiscorelit->isEnabled() && board().aboutlit->isEnabled());
        EXPECT_TRUE(board().flicker->isEnabled()) << c.name;
    }
}

TEST_F(GameEnd, TheResultBlinksOneSecondShownOneHiddenUntilStartOrTheModeButton)
{
    play(2, "r" "w");  // 10 to 0
    ASSERT_EQ(board().winn->text(), "Player 1 wins the game !");
    for (int period = 0; period < 3; ++period) {
        EXPECT_FALSE(board().winn->isHidden());
        advance(999);
        EXPECT_FALSE(board().winn->isHidden());
        advance(1);
        EXPECT_TRUE(board().winn->isHidden());
        advance(999);
        EXPECT_TRUE(board().winn->isHidden());
        advance(1);
    }
    advance(1000);  // hidden now: START shows it again, empty, and it stays
    startGame();
    EXPECT_FALSE(board().flicker->isEnabled());
    EXPECT_EQ(board().winn->text(), "");
    advance(3000);
    EXPECT_FALSE(board().winn->isHidden());

    waitForInput();
    pressBall(2);  // 0 to 0
    EXPECT_EQ(board().winn->text(), "Well , we have a deuce...");
    press(board().lit);  // the mode button stops it, hidden
    EXPECT_TRUE(board().winn->isHidden());
    advance(5000);
    EXPECT_TRUE(board().winn->isHidden());
    EXPECT_FALSE(board().flicker->isEnabled());
}

TEST_F(GameEnd, AStaleReleaseDoesNotWakeTheBallsOfAnEndedGame)
{
    play(1, "r" "rr");
    advance(2200);  // round three: its second ball has just sounded and its release is pending
    ASSERT_TRUE(board().Timer1->isEnabled());
    ASSERT_TRUE(board().offbut->isEnabled());
    ASSERT_TRUE(board().boulev->isEnabled());
    pressBall(2);
    ASSERT_EQ(status(), kPlayer1Name) << "30 points: the game has ended";
    advance(1000);
    EXPECT_EQ(enabledBalls(), 0);
}

TEST_F(GameEnd, AScoreBelowTheTableAsTheFileHoldsItIsNotEntered)
{
    board().scoretable();  // the panel holds the default table, lowest 20
    scores::Table higher = table({{"a", 200}, {"b", 180}, {"c", 160}, {"d", 140}, {"e", 120},
                                  {"f", 100}, {"g", 90}, {"h", 80}, {"i", 70}, {"j", 50}});
    writeTable(higher);  // another copy of the game raised the table meanwhile
    const QByteArray before = fileBytes();
    play(1, "rrw");
    ASSERT_TRUE(prompting()) << "20 reaches the table the panel shows";
    enter();
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(panel()->Label[9]->text(), scores::defaultTable()[9].name) << "nobody is pushed off";
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(board().aboutlit->isEnabled() && board().hiscorelit->isEnabled() && board().anim->isEnabled());
}

TEST_F(GameEnd, AFileThatCannotBeReadIsRankedAgainstThePanelAndWrittenAnew)
{
    board().scoretable();
    ASSERT_TRUE(QFile::remove(scoreFile()));
    play(1, "rrrrrrw");  // 60: rank 8, above the old 60
    typeName("Kim");
    enter();
    scores::Table expected = scores::defaultTable();
    expected = scores::insertRow(expected, 7, {"Kim", 60});
    EXPECT_EQ(fileTable(), expected);
    EXPECT_TRUE(p.messages.shown.empty());
}


TEST_F(GameEnd, AFailingSaveTellsThePlayerAndKeepsTheOldFile)
{
    board().scoretable().setStore(std::make_unique<testing_support::HalfWriteStore>(p.folder.path(), p.dataHome.path()));
    const QByteArray before = fileBytes();
    play(1, "rrrw");
    typeName("Lou");
    enter();
    EXPECT_EQ(fileBytes(), before);
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_TRUE(p.messages.shown[0].text.contains(scoreFile())) << p.messages.shown[0].text.toStdString();
    EXPECT_TRUE(p.messages.shown[0].text.contains("could not be saved"));
    EXPECT_EQ(panel()->Label[9]->text(), "Lou") << "the score stays on the table shown";
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(status(), kWaiting2);
}

}  // namespace

TEST_F(GameEnd, TheSoundIsHeldForTheGameFromStartToEveryKindOfEnd)
{
    struct Case {
        const char* name;
        std::string presses;
        bool abort;  // the mode button in the input phase instead of a last press
    };
    for (const Case& c : {Case{"missed", "w", false}, Case{"name asked", "rrw", false}, Case{"aborted", "r", true}}) {
        p.random.pushBalls({1});
        startGame();
        EXPECT_TRUE(p.sound.inPlay) << c.name << ": not held from START, a second before the first ball sounds";
        for (char k : c.presses) {
            waitForInput();
            EXPECT_TRUE(p.sound.inPlay) << c.name << ": let go while the player thinks";
            pressBall(k == 'r' ? 1 : 2);
        }
        if (c.abort) {
            waitForInput();
            press(board().lit);
        }
        EXPECT_FALSE(p.sound.inPlay) << c.name << ": still held after the game";
        if (prompting()) {
            enter();
            press(board().hiscorelit);  // the panel that opened with the entry goes again
        }
    }
}
