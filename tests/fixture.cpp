// The test doubles and fixtures.
#include "tests/fixture.h"

#include "scores/scorefile.h"
#include "ui/highscorepanel.h"
#include "ui/layout.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

namespace testing_support {

Platform::Platform()
    : services{clock, sound, random, messages, end, display, launcher, folder.path(), dataHome.path()}
{
}

std::unique_ptr<scores::ScoreStore> Platform::makeStore() const
{
    return std::make_unique<scores::ScoreStore>(folder.path(), dataHome.path());
}

void Platform::writeScoreFile(const QByteArray& bytes) const
{
    QFile f(scoreFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void Platform::writeScoreFile(const core::HighScoreTable& table) const { writeScoreFile(scores::writeScoreFile(table)); }

void BoardTest::SetUp()
{
    controller_ = std::make_unique<app::BoardController>(p.services, p.displayMode, p.makeStore());
    board().show();
}

void BoardTest::TearDown() { controller_.reset(); }

ui::HighScorePanel& BoardTest::panel() { return controller_->highScores().panel(); }

void BoardTest::press(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos)
{
    ASSERT_TRUE(w);
    const QPoint at = pos.isNull() ? w->rect().center() : pos;
    QTest::mousePress(w, button, mods, at);
    QTest::mouseRelease(w, button, mods, at);
}

void BoardTest::move(QWidget* w, QPoint pos) { QTest::mouseMove(w, pos.isNull() ? w->rect().center() : pos); }

void BoardTest::pressBoardAt(QPoint boardPos, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    QWidget* target = board().childAt(boardPos);
    if (!target)
        target = &board();
    const QPoint local = target->mapFrom(&board(), boardPos);
    QTest::mousePress(target, button, mods, local);
    QTest::mouseRelease(target, button, mods, local);
}

void BoardTest::moveBoardAt(QPoint boardPos)
{
    QWidget* target = board().childAt(boardPos);
    if (!target)
        target = &board();
    // A move reported to the widget under the point, whatever the toolkit remembers of the
    // pointer's last place.
    const QPointF local = target->mapFrom(&board(), boardPos);
    QMouseEvent e(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

void BoardTest::pressItem(ui::MenuItem item, Qt::MouseButton button)
{
    const QRect zone = board().menuItemZone(item);
    const QRect place = board().menuItemPlace(item);
    moveBoardAt(zone.intersected(place).center());
    pressBoardAt(zone.intersected(place).center(), button);
}

void BoardTest::key(Qt::Key k, Qt::KeyboardModifiers mods)
{
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != &board())
        target = &board();
    QTest::keyClick(target, k, mods);
}

void BoardTest::type(const QString& text)
{
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != &board())
        target = &board();
    QTest::keyClicks(target, text);
}

void BoardTest::pressBall(int n)
{
    const layout::Rect r = layout::kBall[std::size_t(n - 1)];
    pressBoardAt({r.x + r.w / 2, r.y + r.h / 2});
}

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
    for (int i = 0; i < 600 && game().phase() != core::Phase::Input; ++i)
        advance(100);
    ASSERT_EQ(game().phase(), core::Phase::Input);
}

void BoardTest::repeatSequence()
{
    const std::vector<core::Ball> sequence = game().sequence();
    for (core::Ball b : sequence) {
        advance(core::MemoryGame::kReleaseMs);
        pressBall(core::numberOf(b));
    }
}

}  // namespace testing_support
