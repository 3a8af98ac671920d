// The test doubles and fixtures.
#include "tests/fixture.h"

#include "scores/scorefile.h"
#include "ui/highscorepanel.h"
#include "ui/layout.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

namespace testing_support {

// The platform doubles and folders are declared before `services` and constructed first, so every
// reference and path handed to it is valid. `displayMode` and `switched`, declared after it, are
// built once `services` exists.
Platform::Platform()
    : services{clock,    sound,         random,          messages,          end,   display,
               launcher, folder.path(), dataHome.path(), configHome.path(), motion}
{
}

std::unique_ptr<scores::ScoreStore> Platform::makeStore() const
{
    // Each call gives the caller a new store on the program folder and data folder, so a restarted
    // board reads what an earlier store wrote.
    return std::make_unique<scores::ScoreStore>(folder.path(), dataHome.path());
}

void Platform::writeScoreFile(const QByteArray& bytes) const
{
    // Truncate keeps no tail of an older, longer file after the new bytes.
    QFile f(scoreFile());
    // On failure the assertion returns from this function before anything is written, and the test
    // carries a fatal failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void Platform::writeScoreFile(const core::HighScoreTable& table) const
{
    // The table goes through the same writer the scores code uses, then lands on disk as raw
    // bytes.
    writeScoreFile(scores::writeScoreFile(table));
}

void pressAt(QWidget& window, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    // childAt gives the topmost child under the point; a point on bare window falls back to the
    // window itself.
    QWidget* target = window.childAt(at);
    if (!target)
        target = &window;
    const QPoint local = target->mapFrom(&window, at);
    // A press that hides what it fell on, or closes the window, leaves its release nowhere.
    QPointer<QWidget> watched(target);
    // The QPointer turns null if the press destroys the target, so the release is skipped, not
    // sent to a dead widget.
    QTest::mousePress(target, button, mods, local);
    if (watched && watched->isVisible())
        QTest::mouseRelease(target, button, mods, local);
}

void moveAt(QWidget& window, QPoint at)
{
    QWidget* target = window.childAt(at);
    if (!target)
        target = &window;
    // A move reported to the widget under the point, whatever the toolkit remembers of the
    // pointer's last place.
    const QPointF local = target->mapFrom(&window, at);
    // No button is held, and the global position is derived from the target-local point through
    // the target itself.
    QMouseEvent e(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

namespace {

// A point where the item's zone and its lit picture overlap.
QPoint itemSpot(const ui::BoardWindow& board, ui::MenuItem item)
{
    // The centre of the overlap lies inside both rectangles, so the move lights the item and the
    // press lands on its picture.
    return board.menuItemZone(item).intersected(board.menuItemPlace(item)).center();
}

}  // namespace

void pressItem(ui::BoardWindow& board, ui::MenuItem item, Qt::MouseButton button)
{
    // The move comes first so the item is lit before the press arrives, as with a real pointer.
    moveAt(board, itemSpot(board, item));
    pressAt(board, itemSpot(board, item), button);
}

void pressBall(ui::BoardWindow& board, int n)
{
    // Balls are numbered from 1, so n = 1 reads kBall[0]. With x = 100 and w = 50, the press lands
    // at x = 125; integer division rounds odd sizes down.
    const layout::Rect r = layout::kBall[std::size_t(n - 1)];
    pressAt(board, {r.x + r.w / 2, r.y + r.h / 2});
}

// Objects passed to deleteLater are otherwise deleted only once the event loop turns, which a test
// on a virtual clock may never do.
void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void BoardTest::SetUp()
{
    controller_ = std::make_unique<app::BoardController>(p.services, *p.switched, p.makeStore());
    // The window is shown so childAt and the visibility check in pressAt see it as the player
    // would.
    board().show();
}

// The controller goes while the platform doubles it refers to still exist.
void BoardTest::TearDown() { controller_.reset(); }

void BoardTest::restart(std::unique_ptr<scores::ScoreStore> store)
{
    // The old controller is destroyed before the new one is built, so two never share the services
    // at once.
    controller_.reset();
    controller_
        = std::make_unique<app::BoardController>(p.services, *p.switched, store ? std::move(store) : p.makeStore());
    board().show();
}

// Goes through highScores(), which loads the panel on first use.
ui::HighScorePanel& BoardTest::panel() { return controller_->highScores().panel(); }

MenuSeen BoardTest::menuSeen()
{
    using ui::MenuItem;
    const bool about = board().aboutShown();
    const bool scores = panelShown();
    // Both open is tested first; otherwise the About branch would hide it.
    return {board().menuItemEnabled(MenuItem::Start), board().menuItemEnabled(MenuItem::HighScores),
            board().menuItemEnabled(MenuItem::About), controller().attract().running(),
            about && scores ? OpenPanel::Both
                : about     ? OpenPanel::About
                : scores    ? OpenPanel::HighScores
                            : OpenPanel::None};
}

void BoardTest::press(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos)
{
    ASSERT_TRUE(w);
    // A pos of (0, 0) counts as null, so it means the centre; the widget's own origin cannot be
    // pressed this way.
    const QPoint at = pos.isNull() ? w->rect().center() : pos;
    QTest::mousePress(w, button, mods, at);
    QTest::mouseRelease(w, button, mods, at);
}

void BoardTest::move(QWidget* w, QPoint pos) { QTest::mouseMove(w, pos.isNull() ? w->rect().center() : pos); }

void BoardTest::lightItem(ui::MenuItem item) { moveBoardAt(itemSpot(board(), item)); }

void BoardTest::clickStatusLine(Qt::MouseButton button)
{
    // The centre of the status line's layout rectangle, in board pixels.
    pressBoardAt(ui::toQRect(layout::kStatusLine).center(), button);
}

void BoardTest::clickScoreBox(int player, Qt::MouseButton button)
{
    // Player 1 takes the first score box; any other number takes the second.
    pressBoardAt(ui::toQRect(player == 1 ? layout::kScoreText1 : layout::kScoreText2).center(), button);
}

void BoardTest::pressPanelAt(QPoint panelPos, Qt::MouseButton button) { pressAt(panel(), panelPos, button); }

QPoint BoardTest::inAboutPanel(QPoint panelPos)
{
    // Offsets a panel-relative point by the about panel's top-left corner on the board.
    return QPoint(layout::kAboutPanel.x, layout::kAboutPanel.y) + panelPos;
}

// The window system hands the keys to the active window, and the window gives them to the
// widget that last took its focus there, shown or not. Activation is the window system's
// answer to a window's request: the requests made so far are answered first.
QWidget* BoardTest::keyTarget()
{
    QCoreApplication::processEvents();
    QWidget* window = QApplication::activeWindow();
    // Falls back to the board while no window is active.
    if (!window)
        window = &board();
    QWidget* focused = window->focusWidget();
    return focused ? focused : window;
}

void BoardTest::key(Qt::Key k, Qt::KeyboardModifiers mods)
{
    QTest::keyPress(keyTarget(), k, mods);
    // keyTarget is asked again and processes events again, so a press that moved focus or
    // activation sends its release to the new target.
    QTest::keyRelease(keyTarget(), k, mods);
}

void BoardTest::type(const QString& text)
{
    // toLatin1 gives 0 for a character outside Latin-1; each character asks for the key target
    // anew.
    for (const QChar c : text)
        QTest::keyClick(keyTarget(), c.toLatin1());
}

namespace {

// The text a key types, as the keyboard gives it for the keys tests hold down.
QString typedText(Qt::Key k, Qt::KeyboardModifiers mods)
{
    // Keys outside the printable ASCII range, and any held with Ctrl or Alt, type no text.
    if (k < Qt::Key_Space || k > Qt::Key_AsciiTilde || (mods & (Qt::ControlModifier | Qt::AltModifier)))
        return {};
    const QChar c(k);
    // Letter key codes are uppercase ASCII, so Key_A gives "A" with Shift and "a" without.
    return (mods & Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
}

void sendKey(QWidget* to, QEvent::Type type, Qt::Key k, Qt::KeyboardModifiers mods, bool autoRepeat)
{
    QKeyEvent e(type, k, mods, typedText(k, mods), autoRepeat);
    QApplication::sendEvent(to, &e);
}

}  // namespace

void BoardTest::keyDown(Qt::Key k, Qt::KeyboardModifiers mods, bool autoRepeat)
{
    sendKey(keyTarget(), QEvent::KeyPress, k, mods, autoRepeat);
}

void BoardTest::keyUp(Qt::Key k, Qt::KeyboardModifiers mods, bool autoRepeat)
{
    sendKey(keyTarget(), QEvent::KeyRelease, k, mods, autoRepeat);
}

// n is 1-based; ballAt takes a 0-based index.
bool BoardTest::bright(int n) const { return controller_->window().ballLooksBright(core::ballAt(n - 1)); }

bool BoardTest::allAtRest() const
{
    for (core::Ball b : core::kBalls)
        if (controller_->window().ballLooksBright(b))
            return false;
    return true;
}

int BoardTest::enabledBalls() const
{
    int n = 0;
    for (core::Ball b : core::kBalls)
        n += controller_->balls().enabled(b) ? 1 : 0;
    return n;
}

void BoardTest::untilInput()
{
    // 600 steps of 100 ms make the one-minute limit; the assertion after the loop fails if Input
    // was never reached.
    for (int i = 0; i < 600 && game().phase() != core::Phase::Input; ++i)
        advance(100);
    ASSERT_EQ(game().phase(), core::Phase::Input);
}

void BoardTest::untilPressable()
{
    // Pressable means the Input phase, no ball lit, and all four balls taking presses.
    auto pressable = [this] { return game().phase() == core::Phase::Input && allAtRest() && enabledBalls() == 4; };
    for (int i = 0; i < 600 && !pressable(); ++i)
        advance(100);
    ASSERT_TRUE(pressable());
}

void BoardTest::repeatSequence()
{
    // A copy, so presses that change the game's sequence don't disturb the loop.
    const std::vector<core::Ball> sequence = game().sequence();
    for (core::Ball b : sequence) {
        // Each press waits the game's release time first, as a player lets each ball go dark.
        advance(core::MemoryGame::kReleaseMs);
        pressBall(core::numberOf(b));
    }
}

void ApplicationTest::start()
{
    // A run started before ends first.
    app_.reset();
    // Objects the old run queued for deletion go now, before the new run is built over the same
    // doubles.
    runDeferredDeletes();
    // The quick answer follows `presentation` unless the test scripted one.
    if (!choice.quick)
        choice.quick = presentation;
    app_
        = std::make_unique<app::Application>(p.services, p.displayMode, lock, choice, [this] { return p.makeStore(); });
}

void ApplicationTest::startToBoard()
{
    start();
    // The clock is moved past the splash delay; deferred deletes then run before the board is
    // checked.
    p.clock.advance(app::Application::kBoardAfterMs);
    runDeferredDeletes();
    ASSERT_TRUE(board());
}

void ApplicationTest::TearDown()
{
    app_.reset();
    // Nothing the run queued for deletion may outlive the fixture's platform.
    runDeferredDeletes();
}

void ApplicationTest::pressExit(Qt::MouseButton button)
{
    ASSERT_TRUE(board());
    pressItem(board()->window(), ui::MenuItem::Exit, button);
}

}  // namespace testing_support
