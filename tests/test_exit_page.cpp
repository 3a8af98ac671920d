// The end of a run: the quit sequence on EXIT, the exit page, its link and its button, and how
// the link finds the desktop's browser.
#include "tests/fixture.h"
#include "ui/boardwindow.h"
#include "ui/highscorepanel.h"
#include "ui/widgets.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <xcb/xproto.h>

#include <functional>

using testing_support::ApplicationTest;
using testing_support::pressBall;
using testing_support::pressItem;
using testing_support::runDeferredDeletes;

namespace {

// The address the link shows and the page reports; the launch tests expect it as the one and only
// argument the opener receives.
const QString kAddress = QStringLiteral("https://rvz.example/");

// ---------------------------------------------------------------------------------------------
// The quit sequence, on a whole run that has reached the board.

using Quit = ApplicationTest;

// Each moment starts its own run with startToBoard, reaches its phase, then presses EXIT while
// that phase's timer is still pending.
TEST_F(Quit, DuringThePlaybackOrRightAfterACorrectPress)
{
    // Quit while each of the two game timers runs: from the moment the display changes back,
    // nothing of the game may run any more, and the board must still be up then.
    struct Moment {
        const char* what;
        // Drives the board into the phase under test through the fixture's scripted ball draws,
        // fake clock and presses.
        std::function<void(ui::BoardWindow&)> reach;
        // Checked before EXIT, so a setup that missed its phase fails instead of passing
        // trivially.
        core::Phase phase;
    };
    const Moment moments[] = {
        {"playback",
         [&](ui::BoardWindow& w) {
             // Ball 2 is queued for START; 500 ms later the playback is still under way, as the
             // assert on Playback confirms.
             p.random.pushBalls({2});
             pressItem(w, ui::MenuItem::Start);
             p.clock.advance(500);
         },
         core::Phase::Playback},
        {"next round",
         [&](ui::BoardWindow& w) {
             // Two balls are queued; after 1500 ms the first round's playback is over, and
             // pressing ball 2 answers it correctly, so the next round's timer is armed.
             p.random.pushBalls({2, 3});
             pressItem(w, ui::MenuItem::Start);
             p.clock.advance(1500);
             pressBall(w, 2);
         },
         core::Phase::BetweenRounds},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        startToBoard();
        // A QPointer turns null when the controller is deleted, so the test can tell a deferred
        // delete from one done at once.
        QPointer<app::BoardController> quitting = board();
        m.reach(quitting->window());
        ASSERT_EQ(quitting->game().phase(), m.phase);

        struct Seen {
            QSize size;
            bool gameRanOn, boardShown, pageLoaded;
        };
        std::vector<Seen> seen;
        // Runs inside pressExit at the moment of the switch; advancing the fake clock by 3000 ms
        // there fires any game timer still armed, so a new sound or a longer sequence means the
        // game outlived the switch.
        p.display.onSwitch = [&](QSize s) {
            // Time passing now would sound the next ball or draw the next round.
            const std::size_t sounds = p.sound.played.size();
            const std::size_t length = quitting->game().sequence().size();
            p.clock.advance(3000);
            seen.push_back({s, p.sound.played.size() != sounds || quitting->game().sequence().size() != length,
                            !quitting->window().isHidden(), application().exitPage() != nullptr});
        };
        // A baseline, so the later check counts only sounds made after EXIT.
        const std::size_t soundsBefore = p.sound.played.size();
        pressExit();

        ASSERT_EQ(seen.size(), 1u) << "one switch: back to the desktop's own size";
        EXPECT_EQ(seen[0].size, QSize(1024, 768));
        EXPECT_FALSE(seen[0].gameRanOn);
        EXPECT_TRUE(seen[0].boardShown) << "the display is restored before the board goes";
        EXPECT_FALSE(seen[0].pageLoaded);

        // Still set after pressExit: the board was hidden and its deletion deferred, not done
        // inside its own handler.
        ASSERT_TRUE(quitting) << "not deleted inside its own press handler";
        EXPECT_TRUE(quitting->window().isHidden());
        EXPECT_EQ(board(), nullptr);
        ui::ExitPage* page = application().exitPage();
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->isHidden());
        // For the 1024 x 768 screen and the 382 x 262 page this is (321, 253).
        EXPECT_EQ(page->pos(), QPoint((1024 - 382) / 2, (768 - 262) / 2)) << "centred on the restored screen";

        // Nothing of the board runs again: no playback, no next round, no game end.
        p.clock.advance(20000);
        EXPECT_EQ(p.sound.played.size(), soundsBefore);
        EXPECT_TRUE(p.messages.shown.empty()) << "the game ends without a result";
        EXPECT_EQ(seen.size(), 1u);
        // The hook refers to this iteration's seen, which ends with the loop body; the next
        // startToBoard can switch the display too, as the destroyed-board test shows by clearing
        // switches after it.
        p.display.onSwitch = nullptr;
        // Only now are the objects queued for deferred deletion destroyed, so the board's QPointer
        // can be checked.
        runDeferredDeletes();
        EXPECT_FALSE(quitting) << "the board is let go of";
        // The page is not owned by the board: it outlives the board's deletion unchanged.
        EXPECT_EQ(application().exitPage(), page);
        EXPECT_EQ(p.end.ended, 0) << "the exit page waits for the user";
    }
}

TEST_F(Quit, ClosesAnOpenHighScorePanel)
{
    // A score file must exist for HI-SCORE to load a panel.
    p.writeScoreFile(core::defaultTable());
    startToBoard();
    pressItem(board()->window(), ui::MenuItem::HighScores);
    QPointer<ui::HighScorePanel> panel = board()->highScores().loadedPanel();
    ASSERT_TRUE(panel && !panel->isHidden());
    pressExit();
    // Right after EXIT the panel is only hidden; it is deleted with the board once the deferred
    // deletes run.
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isHidden());
    runDeferredDeletes();
    EXPECT_FALSE(panel) << "the panel goes with the board";
}

TEST_F(Quit, OnlyTheLeftButtonQuits)
{
    startToBoard();
    // Each non-left button is tried on the same run, because a press that did nothing leaves the
    // board as it was.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        int switches = 0;
        p.display.onSwitch = [&](QSize) { ++switches; };
        pressExit(button);
        // If a press had queued the board for deletion, board() would be null after this.
        runDeferredDeletes();
        ASSERT_TRUE(board()) << "button " << int(button);
        EXPECT_FALSE(board()->window().isHidden());
        EXPECT_EQ(application().exitPage(), nullptr);
        EXPECT_EQ(switches, 0);
        EXPECT_TRUE(board()->attract().running()) << "the attract animation goes on";
    }
}

// ---------------------------------------------------------------------------------------------
// The exit page.

class Page : public ApplicationTest {
protected:
    // A run up to its exit page.
    ui::ExitPage* toExitPage()
    {
        startToBoard();
        pressExit();
        // Flushes the board's deferred deletion, so the run holds only the exit page when it is
        // returned.
        runDeferredDeletes();
        return application().exitPage();
    }
    // A run up to its exit page from a board that had the keyboard, as a player gets there.
    ui::ExitPage* toExitPageByKeyboard()
    {
        startToBoard();
        // Gives the board the keyboard first, so the tests can check that the page takes it over
        // when the board goes.
        QApplication::setActiveWindow(&board()->window());
        pressExit();
        runDeferredDeletes();
        // Delivers the pending activation and focus events before the page is inspected.
        QCoreApplication::processEvents();
        return application().exitPage();
    }
    // Finds the child by its object name; exitPage() is dereferenced without a check, so callers
    // assert a page first.
    QLabel* link() { return application().exitPage()->findChild<QLabel*>(QStringLiteral("link")); }
    QPushButton* quitter() { return application().exitPage()->findChild<QPushButton*>(QStringLiteral("quit")); }
    void clickLink(Qt::MouseButton button = Qt::LeftButton) { QTest::mouseClick(link(), button); }
    // How many programs had been launched each time the program was ended.
    std::vector<std::size_t> launchedAtEnd;
    void SetUp() override
    {
        // Installed before every test body, so each end records how many launches had happened by
        // then.
        p.end.onEnd = [this] { launchedAtEnd.push_back(p.launcher.launched.size()); };
    }
};

TEST_F(Page, LayoutTextsAndPlace)
{
    p.display.size = {1280, 1024};  // the desktop's own size, given back on EXIT
    ASSERT_TRUE(toExitPage());
    ui::ExitPage& w = *application().exitPage();
    // With a 1280 x 1024 desktop the page sits at (449, 381), again 382 x 262.
    EXPECT_EQ(w.geometry(), QRect((1280 - 382) / 2, (1024 - 262) / 2, 382, 262));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w.windowType(), Qt::Tool);
    EXPECT_TRUE(w.testAttribute(Qt::WA_QuitOnClose)) << "closing the last window ends the program";
    EXPECT_EQ(w.windowTitle(), "..o0O Tessala O0o..");
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(0x32, 0x75, 0xA7));

    // (200, 80) lies inside the text label's rectangle (56, 56, 289, 53), so childAt returns that
    // label.
    const auto* text = qobject_cast<const QLabel*>(w.childAt(200, 80));
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->isHidden());
    EXPECT_EQ(text->geometry(), QRect(56, 56, 289, 53));
    EXPECT_EQ(text->text(), "For more Infos about   RIVUZE  Vavovuvezuriz        Reach the following address :   ");
    EXPECT_TRUE(text->wordWrap());
    EXPECT_TRUE(text->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(text->palette().color(QPalette::WindowText), ui::kTextColour);
    EXPECT_FALSE(text->autoFillBackground());

    ASSERT_TRUE(link());
    EXPECT_EQ(link()->geometry(), QRect(80, 144, 209, 29));
    EXPECT_EQ(link()->text(), kAddress);
    EXPECT_EQ(w.address(), kAddress);
    EXPECT_TRUE(link()->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(link()->font().bold());
    EXPECT_EQ(w.linkColour(), QColor(255, 255, 255));
    EXPECT_FALSE(link()->cursor().pixmap().isNull()) << "the link has its own pointer";
    // The custom pointer's hot spot, checked alongside its pixmap.
    EXPECT_EQ(link()->cursor().hotSpot(), QPoint(0, 1));

    ASSERT_TRUE(quitter());
    EXPECT_EQ(quitter()->geometry(), QRect(80, 208, 209, 25));
    EXPECT_EQ(quitter()->text(), "Quitter");
}

TEST_F(Page, LinkTurnsBlueOverItselfAndWhiteOnlyOverTheBackground)
{
    ASSERT_TRUE(toExitPage());
    ui::ExitPage& w = *application().exitPage();
    const QPoint linkAt = link()->geometry().center();
    const QPoint text(200, 80);
    const QPoint button = quitter()->geometry().center();
    const QPoint background(10, 10);
    const QColor blue(0, 0, 255), white(255, 255, 255);

    struct Step {
        QPoint at;
        QColor expected;
        const char* what;
    };
    // The colour changes only on entering the link (blue) or the bare background (white); passing
    // over the text or the button keeps whichever colour was last set.
    const Step steps[] = {
        {background, white, "background"},
        {linkAt, blue, "link"},
        {linkAt + QPoint(3, 1), blue, "link again"},
        {text, blue, "text: unchanged"},
        {button, blue, "button: unchanged"},
        {background, white, "background"},
        {text + QPoint(2, 0), white, "text: unchanged"},
        {button + QPoint(2, 0), white, "button: unchanged"},
        {linkAt, blue, "link"},
        {QPoint(w.width() - 2, w.height() - 2), white, "background corner"},
    };
    for (const Step& s : steps) {
        testing_support::moveAt(w, s.at);
        EXPECT_EQ(w.linkColour(), s.expected) << s.what;
    }
}

TEST_F(Page, LinkWithoutABrowserEndsWithoutLaunching)
{
    // No opener on PATH.
    p.launcher.opener.clear();
    ASSERT_TRUE(toExitPage());
    clickLink();
    EXPECT_TRUE(p.launcher.launched.empty());
    // Ended exactly once, with nothing launched, and no message shown to the user either.
    EXPECT_EQ(launchedAtEnd, std::vector<std::size_t>{0});
    EXPECT_TRUE(p.messages.shown.empty());
}

TEST_F(Page, LinkLaunchesTheBrowserWithTheAddressAsOneArgumentThenEnds)
{
    struct Case {
        QString opener, program;
        Qt::MouseButton button;
    };
    const Case cases[] = {
        {"/usr/bin/xdg-open", "/usr/bin/xdg-open", Qt::LeftButton},
        {"/opt/my tools/xdg-open", "/opt/my tools/xdg-open", Qt::LeftButton},  // a space in the path
        {"/opt/say \"hi\"/xdg-open", "/opt/say \"hi\"/xdg-open", Qt::LeftButton},  // quotes are part of a path
        {"/usr/bin/xdg-open", "/usr/bin/xdg-open", Qt::RightButton},  // a click comes from either button
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener.toStdString());
        // Reset per case, so the size checks below see only this case's launch and end.
        p.launcher.launched.clear();
        launchedAtEnd.clear();
        p.launcher.opener = c.opener;
        ASSERT_TRUE(toExitPage());
        clickLink(c.button);
        ASSERT_EQ(p.launcher.launched.size(), 1u);
        EXPECT_EQ(p.launcher.launched[0].first, c.program);
        // The address is one list entry, and the program is the opener path as given, so spaces or
        // quotes in it are not split or re-quoted.
        EXPECT_EQ(p.launcher.launched[0].second, QStringList{kAddress});
        EXPECT_EQ(launchedAtEnd, std::vector<std::size_t>{1}) << "the opener starts first, then the end";
    }
}

TEST_F(Page, QuitterClosesThePageAndEnds)
{
    // An opener is available, so the {0} below shows the button chose not to launch.
    p.launcher.opener = "/usr/bin/xdg-open";
    ASSERT_TRUE(toExitPage());
    ui::ExitPage& w = *application().exitPage();
    QTest::mouseClick(quitter(), Qt::LeftButton);
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(launchedAtEnd, std::vector<std::size_t>{0}) << "ends without opening anything";
    // The page is already hidden; a right click does not activate a QPushButton, so no second end
    // is recorded.
    QTest::mouseClick(quitter(), Qt::RightButton);
    EXPECT_EQ(launchedAtEnd.size(), 1u) << "a button clicks with the left button only";
}

// The keys reach the page through its window, as the keyboard sends them.
TEST_F(Page, ThePageTakesTheKeyboardAndItsButtonAnswersEnterSpaceAndEscape)
{
    const std::pair<Qt::Key, const char*> keys[]
        = {{Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Enter"}, {Qt::Key_Space, "Space"}, {Qt::Key_Escape, "Escape"}};
    for (const auto& [key, name] : keys) {
        SCOPED_TRACE(name);
        ui::ExitPage* page = toExitPageByKeyboard();
        ASSERT_TRUE(page);
        // The page became the active window and gave its focus to the Quitter button.
        EXPECT_EQ(QApplication::activeWindow(), page);
        EXPECT_EQ(page->focusWidget(), quitter());
        // Sent to the page's window handle, so the key goes through the normal routing to the
        // focus widget.
        QTest::keyClick(page->windowHandle(), Qt::Key_A);
        EXPECT_TRUE(launchedAtEnd.empty()) << "another key does nothing";
        QTest::keyClick(page->windowHandle(), key);
        EXPECT_EQ(launchedAtEnd, std::vector<std::size_t>{0}) << "ended once, nothing launched";
        launchedAtEnd.clear();
        // Tears the whole application down, so the next key starts from a fresh run and its own
        // page.
        app_.reset();
        runDeferredDeletes();
    }
}

// Tab moves between "Quitter" and the link, the one with the keyboard is marked, and Enter or
// Space presses it.
TEST_F(Page, TabMovesBetweenTheButtonAndTheLinkAndTheKeysPressTheOneMarked)
{
    struct Case {
        const char* what;
        std::vector<Qt::Key> tabs;  // before the key that presses
        Qt::Key press;
        bool launches;  // the link was pressed
    };
    const Case cases[] = {
        {"Tab, Enter", {Qt::Key_Tab}, Qt::Key_Return, true},
        {"Tab, Space", {Qt::Key_Tab}, Qt::Key_Space, true},
        {"Shift+Tab, Enter", {Qt::Key_Backtab}, Qt::Key_Return, true},
        {"Tab, Tab, Space", {Qt::Key_Tab, Qt::Key_Tab}, Qt::Key_Space, false},
        {"Tab, Shift+Tab, Enter", {Qt::Key_Tab, Qt::Key_Backtab}, Qt::Key_Return, false},
    };
    p.launcher.opener = "/usr/bin/xdg-open";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::ExitPage* page = toExitPageByKeyboard();
        ASSERT_TRUE(page);
        const QImage unmarked = link()->grab().toImage();
        for (Qt::Key tab : c.tabs)
            QTest::keyClick(page->windowHandle(), tab, tab == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        // The cases are chosen so that the link has focus exactly when the press should launch:
        // one Tab or Shift+Tab from the button reaches the link, and a second move returns to the
        // button.
        const bool onLink = c.launches;
        EXPECT_EQ(page->focusWidget() == link(), onLink);
        // The link shows a mark while it has the keyboard, and only then.
        EXPECT_EQ(link()->grab().toImage() != unmarked, onLink);
        EXPECT_TRUE(launchedAtEnd.empty());
        QTest::keyClick(page->windowHandle(), c.press);
        ASSERT_EQ(launchedAtEnd.size(), 1u) << "ended once";
        // One launch before the end when the link was pressed, none when Quitter was.
        EXPECT_EQ(launchedAtEnd[0], onLink ? 1u : 0u);
        launchedAtEnd.clear();
        p.launcher.launched.clear();
        app_.reset();
        runDeferredDeletes();
    }
}

// What the X server tells the toolkit when a window is destroyed, here for any window id.
void windowDestroyedOnTheServer(WId id)
{
    // The event is zero-filled first; event and window both carry the id, as for a window
    // reporting its own destruction.
    xcb_destroy_notify_event_t e{};
    e.response_type = XCB_DESTROY_NOTIFY;
    e.event = static_cast<xcb_window_t>(id);
    e.window = static_cast<xcb_window_t>(id);
    qintptr result = 0;
    // Passed through the native event filters under the xcb event type name, where the code under
    // test watches for it; the result is ignored.
    QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &e, &result);
}

TEST_F(Page, ABoardDestroyedByAnotherProgramEndsTheRunWithTheDesktopRestored)
{
    startToBoard();
    // winId gives the board's native window id, creating the native window if there is none yet.
    const WId id = board()->window().winId();
    // Drops the switches from startToBoard, so only a switch caused by the destruction is counted.
    p.display.switches.clear();

    // A neighbouring id is a different window, so the board must ignore it.
    windowDestroyedOnTheServer(id + 1);
    EXPECT_TRUE(launchedAtEnd.empty()) << "another window";
    EXPECT_TRUE(p.display.switches.empty());

    windowDestroyedOnTheServer(id);
    EXPECT_EQ(p.display.switches, std::vector<QSize>{QSize(1024, 768)});
    EXPECT_EQ(launchedAtEnd, std::vector<std::size_t>{0}) << "ended once, nothing launched";

    // The board's own end on EXIT destroys its window too: that is no loss.
    app_.reset();
    runDeferredDeletes();
    startToBoard();
    const WId second = board()->window().winId();
    // After EXIT the board is closed normally and deleted; the switches and ends of the EXIT
    // itself are cleared so only what follows the destruction counts.
    pressExit();
    p.display.switches.clear();
    launchedAtEnd.clear();
    runDeferredDeletes();
    windowDestroyedOnTheServer(second);
    // The window of a board already gone through EXIT being destroyed must neither end the program
    // nor switch the display again.
    EXPECT_TRUE(launchedAtEnd.empty());
    EXPECT_TRUE(p.display.switches.empty());
}

}  // namespace
