// The end of a run: the quit sequence on EXIT, the exit page, its link and its button, and how
// the link finds the desktop's browser.
#include "board/main1.h"
#include "scores/scoretable.h"
#include "shell/app.h"
#include "shell/endpage.h"
#include "shell/netmodule.h"
#include "tests/fixture.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <xcb/xproto.h>

#include <functional>

using testing_support::RecordingDisplay;
using testing_support::RecordingEnd;
using testing_support::RecordingLauncher;

namespace {

// Reports that no earlier instance is running, the case in which every test here wants a full run
// to start.
class NoInstance final : public shell::InstanceLock {
public:
    bool previousInstance() override { return false; }
};

// A display that lets a test look at the program at the moment of each switch.
class ProbedDisplay final : public shell::Display {
public:
    QSize screenSize() override { return size; }
    // The size is stored before the probe runs, so a probe that reads screenSize already sees the
    // size being switched to.
    void switchTo(QSize s) override
    {
        size = s;
        if (onSwitch)
            onSwitch(s);
    }
    // Starts at 1024x768, the desktop size that the quit tests expect to see restored.
    QSize size{1024, 768};
    // While empty, a switch only changes size; tests set it to inspect the program at that
    // instant.
    std::function<void(QSize)> onSwitch;
};

// A program end that notes what had been launched when it was called.
class ProbedEnd final : public shell::ProgramEnd {
public:
    explicit ProbedEnd(RecordingLauncher& launcher) : launcher_(launcher) {}
    // Stores how many launches had happened at each call, so one vector shows both how often the
    // run ended and whether a launch came first: {1} is one end after one launch, {0} one end with
    // nothing launched.
    void end() override { launchedAtEnd.push_back(launcher_.launched.size()); }
    std::vector<std::size_t> launchedAtEnd;

private:
    RecordingLauncher& launcher_;
};

// Flushes only pending deleteLater requests; timers and other posted events stay queued, so a test
// decides exactly when deferred deletion happens.
void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A pointer move reported where the window system would report it: to the control on top at
// that point of the window, or to the window itself.
void moveAt(QWidget* window, QPoint at)
{
    // childAt gives the topmost child under the point in window coordinates, or null over bare
    // background.
    QWidget* target = window->childAt(at);
    if (!target)
        target = window;
    // QTest positions are relative to the widget given, so the window point is mapped into the
    // target's own coordinates.
    QTest::mouseMove(target, target->mapFrom(window, at));
}

// Members are built in declaration order and services takes references to the doubles and the
// folder paths, so every double must stay declared above services; end likewise needs launcher
// above it and displayModule needs display.
struct Doubles {
    Doubles()
        : services{clock, sound, random, messages, end, display, launcher, folder.path(), dataHome.path()}
    {
    }
    shell::VirtualClock clock;
    testing_support::RecordingSound sound{clock};
    shell::ScriptedRandom random;
    testing_support::RecordingMessages messages;
    RecordingLauncher launcher;
    ProbedEnd end{launcher};
    ProbedDisplay display;
    QTemporaryDir folder;
    QTemporaryDir dataHome;
    shell::Services services;
    shell::displaymodule displayModule{display};
};

// ---------------------------------------------------------------------------------------------
// The quit sequence, on a whole run that has reached the board.

class Quit : public ::testing::Test {
protected:
    void SetUp() override { restart(); }
    // A new run, up to its board.
    void restart()
    {
        // Drop any earlier run and flush its deferred deletes first, so the old run's widgets are
        // gone before a new App is built over the same doubles.
        app.reset();
        runDeferredDeletes();
        app = std::make_unique<shell::App>(d.services, d.displayModule, lock);
        // Advancing the virtual clock by 3000 lets start-up reach the board; the assert below
        // checks that it did.
        d.clock.advance(3000);
        runDeferredDeletes();
        ASSERT_TRUE(app->board());
        // A QPointer, so later checks can tell when the board has been deleted.
        board = app->board();
    }
    void startGame()
    {
        QTest::mouseMove(board->play);
        // The click goes to playlit, the control that the move over play is there to bring up.
        QTest::mouseClick(board->playlit, Qt::LeftButton);
    }
    // A press where ball n lies, reaching whatever is on top there.
    void pressBall(int n)
    {
        // Balls are numbered from 1; the assert makes sure nothing covers the ball, so the press
        // cannot land silently on another widget.
        const QPoint at = board->balls[n - 1]->geometry().center();
        QWidget* target = board->childAt(at);
        ASSERT_EQ(target, board->balls[n - 1]);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(board.data(), at));
    }
    void TearDown() override
    {
        // The App is released and its deferred deletes flushed while d and lock still exist, since
        // the App was built from them.
        app.reset();
        runDeferredDeletes();
    }
    void pressQuit(Qt::MouseButton button = Qt::LeftButton)
    {
        // A pointer move is reported only where the pointer changes place: come from the bare board.
        QTest::mouseMove(board, QPoint(5, 590));
        QTest::mouseMove(board->quit);  // lights the EXIT item
        ASSERT_FALSE(board->quitlit->isHidden());
        // The press may already remove the board, which the QPointer then reads as null, so the
        // release goes out only while it exists.
        QTest::mousePress(board->quitlit, button);
        if (board)
            QTest::mouseRelease(board->quitlit, button);
    }

    // Declared first, so destroyed last, after app and lock.
    Doubles d;
    NoInstance lock;
    std::unique_ptr<shell::App> app;
    QPointer<main1> board;
};

TEST_F(Quit, DuringThePlaybackOrRightAfterACorrectPress)
{
    // Quit while each of the two game timers runs; both must be off before the display changes,
    // and the board must still be up at that moment.
    struct Moment {
        const char* what;
        std::function<void()> reach;
        std::function<bool()> running;
    };
    // Two moments, one per game timer: Timer1 for playback and launch for the wait before the next
    // round.
    const Moment moments[] = {
        {"playback",
         [&] {
             // A one-ball sequence; 500 ms in, its playback is still running.
             d.random.pushBalls({2});
             startGame();
             d.clock.advance(500);
         },
         [&] { return board->Timer1->isEnabled(); }},
        {"next round",
         [&] {
             // A two-ball sequence; after 1500 ms a press on ball 2, the first scripted ball, is
             // the correct press that enables launch.
             d.random.pushBalls({2, 3});
             startGame();
             d.clock.advance(1500);
             pressBall(2);
         },
         [&] { return board->launch->isEnabled(); }},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        // The previous moment's quit removed the board, so the next moment starts a new run.
        if (!board)
            restart();
        m.reach();
        ASSERT_TRUE(m.running());

        struct Seen {
            QSize size;
            bool playback, nextRound, boardShown, pageLoaded;
        };
        std::vector<Seen> seen;
        // Reading the state inside the switch is the only way to check what was already stopped,
        // shown or loaded at that moment.
        d.display.onSwitch = [&](QSize s) {
            seen.push_back({s, board->Timer1->isEnabled(), board->launch->isEnabled(), !board->isHidden(),
                            app->endPage() != nullptr});
        };
        const std::size_t soundsBefore = d.sound.played.size();
        pressQuit();

        ASSERT_EQ(seen.size(), 1u) << "one switch: back to the desktop's own size";
        EXPECT_EQ(seen[0].size, QSize(1024, 768));
        EXPECT_FALSE(seen[0].playback);
        EXPECT_FALSE(seen[0].nextRound);
        EXPECT_TRUE(seen[0].boardShown) << "the display is restored before the board goes";
        EXPECT_FALSE(seen[0].pageLoaded);

        ASSERT_TRUE(board) << "not deleted inside its own press handler";
        EXPECT_TRUE(board->isHidden());
        endpage* page = app->endPage();
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->isHidden());
        EXPECT_FALSE(page->Label2->isHidden());
        // The page is 382x262, so on 1024x768 it sits at ((1024-382)/2, (768-262)/2) = (321, 253).
        EXPECT_EQ(page->pos(), QPoint((1024 - 382) / 2, (768 - 262) / 2)) << "centred on the restored screen";

        // Nothing of the board runs again: no playback, no next round, no game end.
        d.clock.advance(20000);
        // No new sound after 20000 ms shows that neither timer fired again.
        EXPECT_EQ(d.sound.played.size(), soundsBefore);
        EXPECT_TRUE(d.messages.shown.empty()) << "the game ends without a result";
        EXPECT_EQ(seen.size(), 1u);
        // Cleared before the flush, so no later switch can reach the probe and read a deleted
        // board.
        d.display.onSwitch = nullptr;
        runDeferredDeletes();
        EXPECT_FALSE(board) << "the board is unloaded";
        EXPECT_EQ(app->board(), nullptr);
        // The page outlives the deferred deletes that remove the board.
        EXPECT_EQ(app->endPage(), page);
        EXPECT_TRUE(d.end.launchedAtEnd.empty()) << "the exit page waits for the user";
    }
}

// The keys reach the page through its window, as the keyboard sends them.
TEST_F(Quit, ThePageTakesTheKeyboardAndItsButtonAnswersEnterSpaceAndEscape)
{
    const std::pair<Qt::Key, const char*> keys[] = {
        {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Enter"}, {Qt::Key_Space, "Space"}, {Qt::Key_Escape, "Escape"}};
    for (const auto& [key, name] : keys) {
        SCOPED_TRACE(name);
        if (!board)
            restart();
        // The board is made active first, so the check below shows activation really passing to
        // the page.
        QApplication::setActiveWindow(board);
        pressQuit();
        endpage* page = app->endPage();
        ASSERT_TRUE(page);
        // Lets the activation and focus changes that follow the quit be processed.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), page);
        EXPECT_EQ(page->focusWidget(), page->Command2);
        // Keys sent to the window handle go through the toolkit's normal delivery to the focused
        // button.
        QTest::keyClick(page->windowHandle(), Qt::Key_A);
        EXPECT_TRUE(d.end.launchedAtEnd.empty()) << "another key does nothing";
        QTest::keyClick(page->windowHandle(), key);
        EXPECT_EQ(d.end.launchedAtEnd, std::vector<std::size_t>{0}) << "ended once, nothing launched";
        d.end.launchedAtEnd.clear();
        // Each key gets a fresh run, since this one has ended.
        app.reset();
        runDeferredDeletes();
    }
}

// What the X server tells the toolkit when a window is destroyed, here for any window id.
void windowDestroyedOnTheServer(WId id)
{
    // Zeroed, with only the type and both window ids set, which is all this notice needs here.
    xcb_destroy_notify_event_t e{};
    e.response_type = XCB_DESTROY_NOTIFY;
    e.event = static_cast<xcb_window_t>(id);
    e.window = static_cast<xcb_window_t>(id);
    qintptr result = 0;
    // Hands the event to the installed native event filters as an xcb event; the result is not
    // read.
    QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &e, &result);
}

TEST_F(Quit, ABoardDestroyedByAnotherProgramEndsTheRunWithTheDesktopRestored)
{
    // winId also makes the board a native window, so it has a server id to match.
    const WId id = board->winId();
    std::vector<QSize> switches;
    d.display.onSwitch = [&](QSize s) { switches.push_back(s); };

    // id + 1 only needs to differ from the board's id.
    windowDestroyedOnTheServer(id + 1);
    EXPECT_TRUE(d.end.launchedAtEnd.empty()) << "another window";
    EXPECT_TRUE(switches.empty());

    windowDestroyedOnTheServer(id);
    EXPECT_EQ(switches, std::vector<QSize>{QSize(1024, 768)});
    EXPECT_EQ(d.end.launchedAtEnd, std::vector<std::size_t>{0}) << "ended once, nothing launched";

    // The board's own end on EXIT destroys its window too: that is no loss.
    restart();
    const WId second = board->winId();
    pressQuit();
    // The quit's own switch and records are cleared, so only the effects of the destroy notice are
    // counted.
    switches.clear();
    d.end.launchedAtEnd.clear();
    // Deleting the board here is what destroys its window before the notice arrives.
    runDeferredDeletes();
    windowDestroyedOnTheServer(second);
    EXPECT_TRUE(d.end.launchedAtEnd.empty());
    EXPECT_TRUE(switches.empty());
}

TEST_F(Quit, ClosesAnOpenHighScorePanel)
{
    scores::scoretable& panel = board->scoretable();
    panel.showOverBoard();
    ASSERT_FALSE(panel.isHidden());
    // Watched through a QPointer, because the panel is deleted along with the board.
    QPointer<scores::scoretable> watched(&panel);
    pressQuit();
    ASSERT_TRUE(watched);
    EXPECT_TRUE(watched->isHidden());
    runDeferredDeletes();
    EXPECT_FALSE(watched) << "the panel goes with the board";
}

TEST_F(Quit, OnlyTheLeftButtonQuits)
{
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        int switches = 0;
        d.display.onSwitch = [&](QSize) { ++switches; };
        pressQuit(button);
        runDeferredDeletes();
        ASSERT_TRUE(board) << "button " << int(button);
        EXPECT_FALSE(board->isHidden());
        EXPECT_EQ(app->endPage(), nullptr);
        EXPECT_EQ(switches, 0);
        // The board's attract animation still running shows the press left the board untouched.
        EXPECT_TRUE(board->anim->isEnabled()) << "the attract animation goes on";
    }
}

// ---------------------------------------------------------------------------------------------
// The exit page on its own.

class Page : public ::testing::Test {
protected:
    // Each call replaces any earlier page with a new one built from the same services.
    endpage& load()
    {
        page = std::make_unique<endpage>(d.services);
        page->show();
        return *page;
    }
    QColor linkColour() const { return page->Label1->palette().color(QPalette::WindowText); }
    void clickLink(Qt::MouseButton button = Qt::LeftButton) { QTest::mouseClick(page->Label1, button); }

    Doubles d;
    std::unique_ptr<endpage> page;
};

TEST_F(Page, LayoutTextsAndPlace)
{
    // On 1280x1024 the 382x262 page goes to ((1280-382)/2, (1024-262)/2) = (449, 381).
    d.display.size = {1280, 1024};
    endpage& w = load();
    EXPECT_EQ(w.geometry(), QRect((1280 - 382) / 2, (1024 - 262) / 2, 382, 262));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w.windowType(), Qt::Tool);
    EXPECT_TRUE(w.testAttribute(Qt::WA_QuitOnClose)) << "closing the last window ends the program";
    EXPECT_EQ(w.windowTitle(), "..o0O Tessala O0o..");
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(0x32, 0x75, 0xA7));

    EXPECT_EQ(w.Label2->geometry(), QRect(56, 56, 289, 53));
    EXPECT_EQ(w.Label2->text(),
              "For more Infos about   RIVUZE  Vavovuvezuriz        Reach the following address :   ");
    EXPECT_TRUE(w.Label2->wordWrap());
    EXPECT_TRUE(w.Label2->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(w.Label2->palette().color(QPalette::WindowText), shell::kHighlightText);
    EXPECT_FALSE(w.Label2->autoFillBackground());

    EXPECT_EQ(w.Label1->geometry(), QRect(80, 144, 209, 29));
    EXPECT_EQ(w.Label1->text(), "https://rvz.example/");
    EXPECT_TRUE(w.Label1->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(w.Label1->font().bold());
    EXPECT_EQ(w.Label1->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    EXPECT_FALSE(w.Label1->cursor().pixmap().isNull()) << "the link has its own pointer";
    EXPECT_EQ(w.Label1->cursor().hotSpot(), QPoint(0, 1));

    EXPECT_EQ(w.Command2->geometry(), QRect(80, 208, 209, 25));
    EXPECT_EQ(w.Command2->text(), "Quitter");
}

// The link keeps whatever colour it last had while over the text or the button: after the link
// they stay blue, after the background they stay white.
TEST_F(Page, LinkTurnsBlueOverItselfAndWhiteOnlyOverTheBackground)
{
    endpage& w = load();
    const QPoint link = w.Label1->geometry().center();
    const QPoint text = w.Label2->geometry().center();
    const QPoint button = w.Command2->geometry().center();
    const QPoint background(10, 10);
    const QColor blue(0, 0, 255), white(255, 255, 255);

    struct Step {
        QPoint at;
        QColor expected;
        const char* what;
    };
    // The small offsets make a real move when a point repeats one already visited, since a move is
    // only reported where the pointer changes place.
    const Step steps[] = {
        {background, white, "background"},
        {link, blue, "link"},
        {link + QPoint(3, 1), blue, "link again"},
        {text, blue, "text: unchanged"},
        {button, blue, "button: unchanged"},
        {background, white, "background"},
        {text + QPoint(2, 0), white, "text: unchanged"},
        {button + QPoint(2, 0), white, "button: unchanged"},
        {link, blue, "link"},
        {QPoint(w.width() - 2, w.height() - 2), white, "background corner"},
    };
    for (const Step& s : steps) {
        // The move goes to the topmost control at that point, as the window system would send it.
        moveAt(&w, s.at);
        EXPECT_EQ(linkColour(), s.expected) << s.what;
    }
}

TEST_F(Page, LinkWithoutABrowserEndsWithoutLaunching)
{
    load();
    // With no opener, the click must still end the run, launch nothing and show no message.
    d.launcher.opener = QString();
    clickLink();
    EXPECT_TRUE(d.launcher.launched.empty());
    EXPECT_EQ(d.end.launchedAtEnd, std::vector<std::size_t>{0});
    EXPECT_TRUE(d.messages.shown.empty());
}

TEST_F(Page, LinkLaunchesTheBrowserWithTheAddressAsOneArgumentThenEnds)
{
    struct Case {
        QString opener, program;
        Qt::MouseButton button;
    };
    // Each case gives the opener and the program expected to run; a quoted path keeps only what
    // lies inside the quotes, dropping its own arguments, and the address is always the single
    // argument.
    const Case cases[] = {
        {"/usr/bin/xdg-open", "/usr/bin/xdg-open", Qt::LeftButton},
        {"/opt/my tools/xdg-open", "/opt/my tools/xdg-open", Qt::LeftButton},  // a space in the path
        {"\"/opt/my tools/open\" --new-window", "/opt/my tools/open", Qt::LeftButton},
        {"/usr/bin/xdg-open", "/usr/bin/xdg-open", Qt::RightButton},  // a click comes from either button
    };
    for (const Case& c : cases) {
        d.launcher.launched.clear();
        d.end.launchedAtEnd.clear();
        d.launcher.opener = c.opener;
        load();
        clickLink(c.button);
        ASSERT_EQ(d.launcher.launched.size(), 1u) << c.opener.toStdString();
        EXPECT_EQ(d.launcher.launched[0].first, c.program);
        EXPECT_EQ(d.launcher.launched[0].second, QStringList{"https://rvz.example/"});
        // The end is called after the one launch, so it records 1.
        EXPECT_EQ(d.end.launchedAtEnd, std::vector<std::size_t>{1}) << "the launch comes first, then the end";
    }
}

TEST_F(Page, QuitterClosesThePageAndEnds)
{
    endpage& w = load();
    d.launcher.opener = "/usr/bin/xdg-open";
    // A left click hides the page and ends the run once.
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(d.end.launchedAtEnd, std::vector<std::size_t>{0}) << "ends without opening anything";
    // A right click does not click the button, so the count stays at one.
    QTest::mouseClick(w.Command2, Qt::RightButton);
    EXPECT_EQ(d.end.launchedAtEnd.size(), 1u) << "a button clicks with the left button only";
}

// ---------------------------------------------------------------------------------------------
// The browser command.

TEST(Browser, QuotesAreStrippedFromTheLeft)
{
    // A leading quote keeps the text up to the next quote or the end; otherwise the text before
    // the first quote is kept, or the whole string if it has none.
    const std::pair<QString, QString> table[] = {
        {R"("C:\Program Files\Web\browser.exe" -nohome "%1")", R"(C:\Program Files\Web\browser.exe)"},
        {R"(C:\Web\browser.exe -url %1)", R"(C:\Web\browser.exe -url %1)"},
        {R"(C:\Web\browser.exe "%1")", R"(C:\Web\browser.exe )"},
        {R"("")", ""},
        {R"(")", ""},
        {"", ""},
        {"/usr/bin/xdg-open", "/usr/bin/xdg-open"},
        {"/opt/my tools/xdg-open", "/opt/my tools/xdg-open"},
    };
    for (const auto& [in, out] : table)
        EXPECT_EQ(shell::netmodule::stripQuotes(in), out) << in.toStdString();
}

TEST(Browser, GetbrowserIsTheDesktopsOpenerOrNothing)
{
    RecordingLauncher launcher;
    // A launcher left as built has no opener, which gives an empty browser.
    EXPECT_EQ(shell::netmodule::getbrowser(launcher), "");
    launcher.opener = "/opt/my tools/xdg-open";
    EXPECT_EQ(shell::netmodule::getbrowser(launcher), "/opt/my tools/xdg-open");
    // Stripping two quote characters leaves nothing, so no browser.
    launcher.opener = "\"\"";
    EXPECT_EQ(shell::netmodule::getbrowser(launcher), "") << "only quotes is no browser";
}

}  // namespace
