// What a screen reader finds on the board, through the toolkit's accessibility interfaces: the
// balls and menu items as buttons that press, the texts as labels, the status's changes sent.
#include "core/texts.h"
#include "tests/fixture.h"
#include "ui/accessibility.h"
#include "ui/boardwindow.h"
#include "ui/exitpage.h"
#include "ui/highscorepanel.h"
#include "ui/stage.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>

#include <algorithm>
#include <map>

using testing_support::BoardTest;

namespace {

namespace texts = core::texts;

// Every accessible object under a widget, depth first.
void collect(QAccessibleInterface* at, std::vector<QAccessibleInterface*>& out)
{
    if (!at)
        return;
    out.push_back(at);
    for (int i = 0; i < at->childCount(); ++i)
        collect(at->child(i), out);
}

class Accessible : public BoardTest {
protected:
    std::vector<QAccessibleInterface*> all(QWidget& w)
    {
        std::vector<QAccessibleInterface*> out;
        collect(QAccessible::queryAccessibleInterface(&w), out);
        return out;
    }
    // The board's buttons by name.
    std::map<QString, QAccessibleInterface*> buttons()
    {
        std::map<QString, QAccessibleInterface*> byName;
        for (QAccessibleInterface* a : all(board()))
            if (a->role() == QAccessible::Button)
                byName[a->text(QAccessible::Name)] = a;
        return byName;
    }
    QAccessibleInterface* button(const QString& name)
    {
        auto b = buttons();
        return b.count(name) ? b[name] : nullptr;
    }
    QAccessibleInterface* labelled(QWidget& w, const QString& name)
    {
        for (QAccessibleInterface* a : all(w))
            if (a->text(QAccessible::Name) == name)
                return a;
        return nullptr;
    }
    void pressByAction(const QString& name)
    {
        QAccessibleInterface* b = button(name);
        ASSERT_TRUE(b) << qPrintable(name);
        ASSERT_TRUE(b->actionInterface());
        b->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
};

TEST_F(Accessible, TheBallsAndMenuItemsAreButtonsNamedAsTheyReadAndTheirPressPresses)
{
    std::vector<QString> names;
    for (const auto& [name, iface] : buttons())
        names.push_back(name);
    const std::vector<QString> want{"1 PLAYER", "About Tessala",           "Blue ball, bottom right",
                                    "EXIT",     "Green ball, top right",   "HI-SCORE",
                                    "Minimise", "Red ball, top left",      "START",
                                    "Sound on", "Yellow ball, bottom left"};
    EXPECT_EQ(names, want);

    // Waiting, the balls take no press and say so.
    EXPECT_TRUE(button("Red ball, top left")->state().disabled);
    EXPECT_FALSE(button("START")->state().disabled);

    p.random.pushBalls({1, 2});
    pressByAction("START");
    EXPECT_EQ(game().phase(), core::Phase::Playback);
    EXPECT_TRUE(button("HI-SCORE")->state().disabled) << "HI-SCORE is disabled in a game";
    untilPressable();
    EXPECT_FALSE(button("Red ball, top left")->state().disabled);
    pressByAction("Green ball, top right");  // the wrong ball
    EXPECT_EQ(status(), texts::kMissed) << "the press of the action was not judged";

    // The mode item is named as it stands.
    pressByAction("1 PLAYER");
    EXPECT_EQ(game().playerCount(), 2);
    EXPECT_TRUE(button("2 PLAYERS"));
    EXPECT_FALSE(button("1 PLAYER"));
}

TEST_F(Accessible, ADisabledOrLitBallIgnoresItsAction)
{
    p.random.pushBalls({1, 1});
    pressByAction("START");
    pressByAction("Red ball, top left");  // during the playback: disabled
    EXPECT_EQ(game().inputIndex(), 0);
    EXPECT_EQ(board().scoreText(1), "0");
    untilPressable();
    pressByAction("Red ball, top left");
    EXPECT_EQ(board().scoreText(1), "10");
}

TEST_F(Accessible, TheTextsAreLabelsNamedByWhatTheyShow)
{
    EXPECT_TRUE(labelled(board(), "Player 1 score: 0"));
    EXPECT_TRUE(labelled(board(), "Player 2 score: 0"));

    p.random.pushBalls({3});
    pressByAction("START");
    QAccessibleInterface* status = labelled(board(), texts::kThrowing);
    ASSERT_TRUE(status) << "the status line is not named by its text";
    EXPECT_EQ(status->role(), QAccessible::StatusBar) << "a reader's status bar command finds it";
    untilPressable();
    EXPECT_EQ(status->text(QAccessible::Name), texts::kPlayer1Turn);

    pressByAction("Blue ball, bottom right");
    EXPECT_TRUE(labelled(board(), "Player 1 score: 10"));
}

TEST_F(Accessible, TheTableReadsRowByRowAndTheNameBoxIsLabelledByItsPrompt)
{
    p.writeScoreFile(core::defaultTable());
    restart();
    pressByAction("HI-SCORE");
    ASSERT_TRUE(panelShown());
    const core::HighScoreTable table = core::defaultTable();
    for (int row = 0; row < core::kHighScoreRows; ++row) {
        const QString name = QStringLiteral("%1. %2, %3").arg(row + 1).arg(table[row].name).arg(table[row].score);
        EXPECT_TRUE(labelled(panel(), name)) << qPrintable(name);
    }
    // Each row once: the panel is a dialog of ten rows, its scores not read apart.
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&panel());
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->childCount(), core::kHighScoreRows);
    for (QAccessibleInterface* a : all(panel()))
        EXPECT_NE(a->text(QAccessible::Name), QString::number(table[0].score)) << "a score read apart from its row";
    pressByAction("HI-SCORE");

    // A game to a score in the table.
    p.random.pushBalls({1});
    pressByAction("START");
    for (int round = 0; round < 2; ++round) {
        untilInput();
        repeatSequence();
    }
    untilPressable();
    pressBall(2);
    ASSERT_TRUE(board().namePromptShown());
    QAccessibleInterface* box
        = labelled(board(), "Game over. Player 1 score: 30. Well done! Player 1, enter your name");
    ASSERT_TRUE(box) << "the box is labelled by the game's end and its prompt";
    EXPECT_EQ(box->role(), QAccessible::EditableText);
}

}  // namespace

namespace {

// On a full-screen stage the board is drawn inside the stage's own window: the stage gives its
// windows to a screen reader, and their controls press as on a board of its own.
class AccessibleStage : public testing_support::ApplicationTest { };

TEST_F(AccessibleStage, TheBoardOnTheStageIsFoundAndPlayedThroughIt)
{
    presentation = platform::ScreenFill::ScaledFullScreen;
    startToBoard();
    ASSERT_TRUE(application().presentation()->stage());
    std::vector<QAccessibleInterface*> found;
    collect(QAccessible::queryAccessibleInterface(application().presentation()->stage()), found);
    QAccessibleInterface* start = nullptr;
    int balls = 0;
    for (QAccessibleInterface* a : found) {
        if (a->role() != QAccessible::Button)
            continue;
        if (a->text(QAccessible::Name) == "START")
            start = a;
        balls += a->text(QAccessible::Name).contains(" ball, ");
    }
    EXPECT_EQ(balls, 4);
    ASSERT_TRUE(start);
    p.random.pushBalls({2});
    start->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(board()->game().phase(), core::Phase::Playback);
}

}  // namespace

namespace {

// What the board says to a screen reader as the game goes. The toolkit's bridge sends a
// notice's name and its showing to the bus (tests/e2e/orca.sh hears them through Orca); here, on
// the offscreen platform, the notices themselves are read.
class Spoken : public Accessible {
protected:
    void SetUp() override
    {
        Accessible::SetUp();
        // As the window system gives the board the keyboard.
        QApplication::setActiveWindow(&board());
    }
    // The lines said since the last call; the last of them is the notice shown now, a
    // notification inside the status bar, named by it.
    std::vector<QString> said()
    {
        QCoreApplication::processEvents();
        const QStringList& all = board().announcer().said();
        std::vector<QString> lines(all.begin() + std::min<qsizetype>(seen, all.size()), all.end());
        seen = all.size();
        if (!lines.empty()) {
            QWidget* notice = board().announcer().lastNotice();
            EXPECT_TRUE(notice && notice->isVisible());
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(notice);
            EXPECT_EQ(a->role(), QAccessible::Notification);
            EXPECT_EQ(a->text(QAccessible::Name), lines.back());
            EXPECT_EQ(a->parent()->role(), QAccessible::StatusBar)
                << "outside a status bar it is said as a \"notification\"";
        }
        return lines;
    }
    using Lines = std::vector<QString>;
    qsizetype seen = 0;
};

TEST_F(Spoken, AGameIsToldAsItGoesOneLineAMoment)
{
    said();
    p.random.pushBalls({1, 2});
    key(Qt::Key_Space);
    EXPECT_EQ(said(), Lines{"Tessala throw."});
    untilPressable();
    EXPECT_EQ(said(), Lines{"Player 1, Your turn."});
    key(Qt::Key_1);
    EXPECT_EQ(said(), Lines{}) << "a right press is heard by its sound, its score said at the round's end";
    advance(core::MemoryGame::kNextRoundMs);
    EXPECT_EQ(said(), Lines{"Player 1 score: 10. Tessala throw."});
    untilInput();
    EXPECT_EQ(said(), Lines{"Player 1, Your turn."});
    untilPressable();
    key(Qt::Key_3);  // wrong: the table's lowest score is not reached
    EXPECT_EQ(said(), Lines{"Sorry, you missed one. Game over. Player 1 score: 10."});
}

TEST_F(Spoken, TheTwoPlayerEndSaysTheWinnerAndTheModeKeySaysItAbandonedAGame)
{
    said();
    key(Qt::Key_Tab);
    EXPECT_EQ(said(), Lines{"2P Mode."});
    p.random.pushBalls({1, 2});
    key(Qt::Key_Space);
    untilPressable();
    key(Qt::Key_1);
    untilPressable();
    key(Qt::Key_3);  // player 2 misses: player 1 wins
    const Lines end = said();
    ASSERT_FALSE(end.empty());
    EXPECT_EQ(end.back(),
              "Sorry, you missed one. Game over. Player 1 wins the game! Player 1 score: 10. Player 2 score: 0.");

    key(Qt::Key_Space);
    untilPressable();
    said();
    key(Qt::Key_Tab);
    EXPECT_EQ(said(), Lines{"Game abandoned. 1P Mode."});
}

TEST_F(Spoken, TheKeysHintTheMuteTheCreditsAndTheTitle)
{
    EXPECT_EQ(said(), Lines{texts::kSaidKeysHint}) << "the board says its keys as it first takes the keyboard";
    key(Qt::Key_M);
    EXPECT_EQ(said(), Lines{"Sound muted."});
    key(Qt::Key_M);
    EXPECT_EQ(said(), Lines{"Sound on."});

    key(Qt::Key_F1);
    const Lines credits = said();
    ASSERT_EQ(credits.size(), 1u);
    EXPECT_TRUE(credits[0].startsWith("About Tessala: Credits: Code: Tavi Rodiz")) << qPrintable(credits[0]);
    EXPECT_TRUE(credits[0].contains("Keys: 1 2 3 4")) << qPrintable(credits[0]);
    EXPECT_FALSE(credits[0].contains("..")) << "leader dots are not spelt out";

    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&board());
    EXPECT_EQ(frame->role(), QAccessible::Window) << "a reader's title command needs a frame";
    EXPECT_EQ(frame->text(QAccessible::Name), texts::kBoardTitle);
}

TEST_F(Spoken, TheRankIsTheFirstThingTheTableSaysAfterANameEntry)
{
    p.writeScoreFile(core::defaultTable());
    restart();
    p.random.pushBalls({1});
    key(Qt::Key_Space);
    for (int round = 0; round < 2; ++round) {
        untilInput();
        repeatSequence();
    }
    untilPressable();
    key(Qt::Key_2);
    ASSERT_TRUE(board().namePromptShown());
    said();
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    type("Lea");
    key(Qt::Key_Return);
    ASSERT_TRUE(panelShown());
    const int rank = [&] {
        for (int row = 0; row < core::kHighScoreRows; ++row)
            if (panel().nameAt(row) == "Lea")
                return row + 1;
        return 0;
    }();
    ASSERT_GT(rank, 0);
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&panel());
    EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("Hi-scores. Lea is number %1 with 30.").arg(rank));

    // Opened again from the menu, it is the table alone.
    key(Qt::Key_H);
    key(Qt::Key_H);
    EXPECT_EQ(dialog->text(QAccessible::Name), "Hi-scores");
}

}  // namespace

// The exit page is a dialog, which a reader reads whole as it opens: its text, then its link and
// its button.
TEST_F(Accessible, TheExitPageIsADialogWithItsText)
{
    ui::ExitPage page;
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&page);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), texts::kExitPageTitle);
    std::vector<QAccessibleInterface*> found;
    collect(dialog, found);
    auto has = [&](QAccessible::Role role, const QString& name) {
        return std::any_of(found.begin(), found.end(), [&](QAccessibleInterface* a) {
            return a->role() == role && a->text(QAccessible::Name) == name;
        });
    };
    EXPECT_TRUE(has(QAccessible::StaticText, texts::kExitPageText));
    EXPECT_TRUE(has(QAccessible::Link, texts::kMakerAddress));
    EXPECT_TRUE(has(QAccessible::Button, texts::kQuitButton));
}

// How a status reads aloud.
TEST(SpokenText, DropsTheMarksAReaderWouldSpellOut)
{
    const std::vector<std::pair<QString, QString>> cases{
        {"> Tessala throw ...", "Tessala throw"},
        {"> Player 1 , Your turn ....", "Player 1, Your turn"},
        {"> Well done ! Player 1 , enter your name ....", "Well done! Player 1, enter your name"},
        {"> Waiting  ....", "Waiting"},
        {"    Code . . . . . . . . .  : Tavi", "Code: Tavi"},
        {"Tessala v1.0", "Tessala v1.0"},
        {"Well , we have a deuce...", "Well, we have a deuce"},
    };
    for (const auto& [shown, said] : cases)
        EXPECT_EQ(core::texts::spoken(shown), said) << qPrintable(shown);
}
