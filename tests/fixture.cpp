// The test platform and board fixture.
#include "tests/fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace testing_support {

Platform::Platform()
    : services{clock, sound, random, messages, end, display, launcher, folder.path(), dataHome.path()}
{
}

void BoardTest::SetUp()
{
    board_ = std::make_unique<main1>(p.services, p.displayModule);
    board_->show();
}

void BoardTest::TearDown() { board_.reset(); }

void BoardTest::press(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos)
{
    ASSERT_TRUE(w);
    QTest::mousePress(w, button, mods, pos.isNull() ? w->rect().center() : pos);
    QTest::mouseRelease(w, button, mods, pos.isNull() ? w->rect().center() : pos);
}

void BoardTest::click(QWidget* w, Qt::MouseButton button) { press(w, button); }

void BoardTest::move(QWidget* w, QPoint pos) { QTest::mouseMove(w, pos.isNull() ? w->rect().center() : pos); }

void BoardTest::hover(QWidget* w)
{
    const QPointF local(1, 1);
    QMouseEvent e(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void BoardTest::pressBoardAt(QPoint boardPos, Qt::MouseButton button)
{
    QWidget* target = board_->childAt(boardPos);
    if (!target)
        target = board_.get();
    const QPoint local = target->mapFrom(board_.get(), boardPos);
    QTest::mousePress(target, button, Qt::NoModifier, local);
    QTest::mouseRelease(target, button, Qt::NoModifier, local);
}

void BoardTest::moveBoardAt(QPoint boardPos)
{
    QWidget* target = board_->childAt(boardPos);
    if (!target)
        target = board_.get();
    QTest::mouseMove(target, target->mapFrom(board_.get(), boardPos));
}

void BoardTest::key(QWidget* w, Qt::Key k, const QString& text) { QTest::keyClick(w, k, Qt::NoModifier); (void)text; }

void BoardTest::startGame()
{
    move(board_->play);
    press(board_->playlit);
}

void BoardTest::pressBall(int n) { pressBoardAt(board_->balls[n - 1]->geometry().center()); }

bool BoardTest::bright(int n) const { return board_->balls[n - 1]->isHidden() && board_->reflets[n - 1]->isHidden(); }

bool BoardTest::allAtRest() const
{
    for (int i = 0; i < 4; ++i)
        if (board_->balls[i]->isHidden() || board_->reflets[i]->isHidden())
            return false;
    return true;
}

int BoardTest::enabledBalls() const
{
    int n = 0;
    for (auto* b : board_->balls)
        n += b->isEnabled() ? 1 : 0;
    return n;
}

QString BoardTest::status() const { return board_->ENVstatuslabel->text(); }

}  // namespace testing_support
