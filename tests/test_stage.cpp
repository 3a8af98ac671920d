// The scaled full-screen board: the stage's box and bars, presses and hovers mapped back to board
// pixels, the panels at their places, pictures at the stage's density, and a whole run from the
// splash to the exit page on the stage with the display left alone.
#include "core/texts.h"
#include "tests/fixture.h"
#include "ui/art.h"
#include "ui/exitpage.h"
#include "ui/highscorepanel.h"
#include "ui/layout.h"
#include "ui/splashwindow.h"
#include "ui/stage.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using testing_support::ApplicationTest;
using testing_support::Platform;
using ui::MenuItem;

namespace {

// The board and its controller on a stage of a given size, as the scaled presentation builds
// them, with the pictures at the stage's density.
class OnStage {
public:
    explicit OnStage(QSize size)
        : presentation(app::makeScaledPresentation(size)),
          stage(*presentation->stage()),
          controller(std::make_unique<app::BoardController>(p.services, *presentation, p.makeStore()))
    {
        presentation->showBoard(controller->window());
    }
    ~OnStage() { controller.reset(); }
    static double scaleFor(QSize s) { return std::min(s.width() / 800.0, s.height() / 600.0); }

    ui::BoardWindow& board() { return controller->window(); }
    QWidget* viewport() { return stage.viewport(); }
    QPoint at(QPointF boardPoint) { return stage.fromBoard(boardPoint); }
    QPoint spot(MenuItem item)
    {
        return at(board().menuItemZone(item).intersected(board().menuItemPlace(item)).center());
    }
    void move(QPoint stagePoint)
    {
        QMouseEvent e(QEvent::MouseMove, stagePoint, viewport()->mapToGlobal(stagePoint), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(viewport(), &e);
    }
    void click(QPoint stagePoint, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(viewport(), button, Qt::NoModifier, stagePoint);
        QTest::mouseRelease(viewport(), button, Qt::NoModifier, stagePoint);
    }
    void pressItem(MenuItem item)
    {
        move(spot(item));
        click(spot(item));
    }

    Platform p;
    std::unique_ptr<app::Presentation> presentation;
    ui::Stage& stage;
    std::unique_ptr<app::BoardController> controller;
};

struct Screen {
    QSize size;
    QRect box;  // where the board shows
};

// A uniform scale, the board centred, the rest black: one dimension filled, bars on the other.
const Screen kScreens[] = {
    {{800, 600}, {0, 0, 800, 600}},     {{1920, 1080}, {240, 0, 1440, 1080}}, {{1280, 1024}, {0, 32, 1280, 960}},
    {{1366, 768}, {171, 0, 1024, 768}}, {{3840, 2160}, {480, 0, 2880, 2160}}, {{1024, 1024}, {0, 128, 1024, 768}},
};

TEST(Stage, FillsOneDimensionWithTheBoardCentredBetweenBlackBars)
{
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(testing::Message() << s.size.width() << "x" << s.size.height());
        OnStage on(s.size);
        EXPECT_DOUBLE_EQ(on.stage.scale(), OnStage::scaleFor(s.size));
        EXPECT_EQ(on.stage.boardBox().toAlignedRect(), s.box);
        EXPECT_EQ(on.presentation->art().density(), std::min(3, int(std::ceil(OnStage::scaleFor(s.size) - 0.02))));

        const QImage shown = on.viewport()->grab().toImage();
        ASSERT_EQ(shown.size(), s.size);
        // The bars are black to the edge of the box; the box is the board's, up to its edges.
        const QRect box = s.box;
        for (QPoint bar : {QPoint(box.left() - 1, box.center().y()), QPoint(box.right() + 1, box.center().y()),
                           QPoint(box.center().x(), box.top() - 1), QPoint(box.center().x(), box.bottom() + 1)}) {
            if (QRect(QPoint(0, 0), s.size).contains(bar)) {
                EXPECT_EQ(shown.pixel(bar), qRgb(0, 0, 0)) << bar.x() << "," << bar.y();
            }
        }
        for (QPoint inside : {box.topLeft() + QPoint(1, 1), box.bottomRight() - QPoint(1, 1)})
            EXPECT_NE(shown.pixel(inside), qRgb(0, 0, 0)) << "the board's frame at " << inside.x() << "," << inside.y();
    }
}

// Every place of the layout holds: each item lights under the pointer and takes its press where
// it shows, each ball takes a press in its middle, a press on the bare board or the status line
// reaches the board, and a press on a bar reaches nothing.
TEST(Stage, EveryPressAndHoverLandsWhereItShows)
{
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(testing::Message() << s.size.width() << "x" << s.size.height());
        OnStage on(s.size);
        ui::BoardWindow& board = on.board();

        // The pointer over the bare board puts the minimise button out; over each item, it lights.
        on.move(on.at({120, 300}));
        ASSERT_FALSE(board.menuItemLit(MenuItem::Minimise));
        for (MenuItem item : {MenuItem::Start, MenuItem::Mode, MenuItem::HighScores, MenuItem::Exit, MenuItem::About,
                              MenuItem::Minimise}) {
            on.move(on.spot(item));
            EXPECT_TRUE(board.menuItemLit(item)) << int(item);
        }
        on.move(on.at({120, 300}));
        EXPECT_FALSE(board.menuItemLit(MenuItem::Exit));

        QSignalSpy exit(&board, &ui::BoardWindow::exitPressed);
        QSignalSpy mode(&board, &ui::BoardWindow::modePressed);
        QSignalSpy bare(&board, &ui::BoardWindow::boardPressed);
        QSignalSpy status(&board, &ui::BoardWindow::statusLineClicked);
        QSignalSpy balls(&board, &ui::BoardWindow::ballPressed);
        on.pressItem(MenuItem::Exit);
        EXPECT_EQ(exit.count(), 1);
        on.pressItem(MenuItem::Mode);
        EXPECT_EQ(mode.count(), 1);
        on.click(on.at({120, 300}));
        EXPECT_EQ(bare.count(), 1);
        on.click(on.at(ui::toQRect(layout::kStatusLine).center()));
        EXPECT_EQ(status.count(), 1);

        for (core::Ball b : core::kBalls) {
            board.showBall(b, false, true);
            const layout::Rect r = layout::kBall[std::size_t(core::indexOf(b))];
            on.click(on.at(QPointF(r.x + r.w / 2.0, r.y + r.h / 2.0)));
            ASSERT_EQ(balls.count(), core::indexOf(b) + 1);
            EXPECT_EQ(balls.back().at(0).value<core::Ball>(), b);
        }

        // On the bars: nothing at all.
        const QRect box = on.stage.boardBox().toAlignedRect();
        if (box.left() > 0)
            on.click({box.left() / 2, box.center().y()});
        if (box.top() > 0)
            on.click({box.center().x(), box.top() / 2});
        EXPECT_EQ(bare.count() + exit.count() + mode.count() + status.count() + balls.count(), 1 + 1 + 1 + 1 + 4);
    }
}

// Where a widget shows on the stage: in board pixels, and in the stage's pixels.
QRectF placeOnBoard(QWidget& w)
{
    QGraphicsProxyWidget* proxy = w.window()->graphicsProxyWidget();
    if (!proxy)
        return {};
    return proxy->mapRectToScene(QRectF(w.mapTo(w.window(), QPoint(0, 0)), w.size()));
}
QRectF placeOnStage(OnStage& on, QWidget& w) { return on.stage.viewportTransform().mapRect(placeOnBoard(w)); }
QRectF boardRect(layout::Rect r) { return QRectF(r.x, r.y, r.w, r.h); }

TEST(Stage, ThePanelsAndTheNameBoxShowAtTheirPlacesOnTheBoardAndCloseByAPressOnThem)
{
    for (QSize size : {QSize(1920, 1080), QSize(1280, 1024)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        OnStage on(size);
        const double s = on.stage.scale();
        const QPointF origin = on.stage.boardBox().topLeft();
        auto expectPlace = [&](QWidget& w, layout::Rect r) {
            EXPECT_EQ(placeOnBoard(w), boardRect(r));
            const QRectF shown = placeOnStage(on, w);
            EXPECT_NEAR(shown.left(), origin.x() + r.x * s, 0.01);
            EXPECT_NEAR(shown.top(), origin.y() + r.y * s, 0.01);
            EXPECT_NEAR(shown.width(), r.w * s, 0.01);
            EXPECT_NEAR(shown.height(), r.h * s, 0.01);
        };

        on.pressItem(MenuItem::HighScores);
        ui::HighScorePanel& panel = on.controller->highScores().panel();
        ASSERT_FALSE(panel.isHidden()) << on.board().status().toStdString();
        expectPlace(panel, layout::kHighScorePanel);
        EXPECT_EQ(panel.nameAt(0), on.controller->highScores().rows()[0].name);
        // A click on a row of the panel, at the row's place on the screen, closes it.
        on.click(on.at(QPointF(256 + 60, 135 + 64 + 8)));
        EXPECT_TRUE(panel.isHidden());
        EXPECT_EQ(on.board().status(), core::texts::kWaitingAfterPress);

        on.pressItem(MenuItem::About);
        ASSERT_TRUE(on.board().aboutShown());
        QWidget* about = on.board().findChild<QWidget*>(QStringLiteral("aboutPanel"));
        ASSERT_TRUE(about);
        expectPlace(*about, layout::kAboutPanel);
        on.click(on.at(QPointF(254 + 128, 135 + 300)));
        EXPECT_FALSE(on.board().aboutShown());

        on.board().showNamePrompt(true);
        QWidget* name = on.board().findChild<QWidget*>(QStringLiteral("nameBox"));
        ASSERT_TRUE(name);
        expectPlace(*name, layout::kNameBox);
    }
}

// The keys the stage's window gets reach the name box on the board.
TEST(Stage, TheNameBoxTakesTheKeysTheStageGets)
{
    OnStage on({1920, 1080});
    QSignalSpy entered(&on.board(), &ui::BoardWindow::nameEntered);
    on.board().showNamePrompt(true);
    // Who decides that a key is typed (the screen reader's route, the pads) finds the name box
    // behind the stage.
    for (QWidget* focus : {static_cast<QWidget*>(&on.stage), on.viewport()})
        EXPECT_TRUE(qobject_cast<QLineEdit*>(ui::keyboardFocusWithin(focus))) << focus->metaObject()->className();
    EXPECT_EQ(ui::keyboardFocusWithin(nullptr), nullptr);
    QTest::keyClicks(&on.stage, QStringLiteral("Ada"));
    QTest::keyClick(&on.stage, Qt::Key_Return);
    ASSERT_EQ(entered.count(), 1);
    EXPECT_TRUE(entered[0][0].toString().endsWith(QStringLiteral("Ada"))) << entered[0][0].toString().toStdString();
}

// The composite of the board window and the high-score panel window over it, as the switched
// display shows them.
QImage switchedPicture(app::BoardController& board)
{
    QImage out = board.window().grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (ui::HighScorePanel* panel = board.highScores().loadedPanel(); panel && !panel->isHidden()) {
        QPainter p(&out);
        p.drawImage(layout::kHighScorePanel.x, layout::kHighScorePanel.y, panel->grab().toImage());
    }
    return out;
}

// At one screen pixel per board pixel the stage shows exactly what the switched display shows:
// the board, its lit item, the about panel, the high-score panel.
TEST(Stage, AtScaleOneTheBoardIsPixelForPixelTheSwitchedBoard)
{
    OnStage on({800, 600});
    ASSERT_EQ(on.presentation->art().density(), 1);
    Platform p;
    app::BoardController switched(p.services, *p.switched, p.makeStore());
    switched.window().show();

    auto same = [&](const char* what) {
        const QImage staged = on.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage alone = switchedPicture(switched);
        ASSERT_EQ(staged.size(), alone.size()) << what;
        int differing = 0;
        for (int y = 0; y < staged.height(); ++y)
            for (int x = 0; x < staged.width(); ++x)
                differing += staged.pixel(x, y) != alone.pixel(x, y);
        EXPECT_EQ(differing, 0) << what;
    };
    same("at load");

    on.pressItem(MenuItem::About);
    testing_support::pressItem(switched.window(), MenuItem::About);
    same("the about panel open");
    on.pressItem(MenuItem::About);
    testing_support::pressItem(switched.window(), MenuItem::About);

    on.pressItem(MenuItem::HighScores);
    testing_support::pressItem(switched.window(), MenuItem::HighScores);
    same("the high-score panel open, HI-SCORE lit");
}

// At two screen pixels per board pixel the pictures are the ones drawn at density 2, shown one
// to one, not the board's pixels stretched.
TEST(Stage, AtScaleTwoThePicturesOfDensityTwoShowOneToOne)
{
    OnStage on({1600, 1200});
    ASSERT_EQ(on.presentation->art().density(), 2);
    on.move(on.at({120, 300}));  // nothing lit
    const QImage shown = on.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = ui::artImage(QStringLiteral("board"), 2).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawn.size(), QSize(1600, 1200));
    // The title, the frame and the screen area away from every widget.
    for (QRect r : {QRect(140, 20, 460, 150), QRect(120, 800, 300, 200), QRect(1200, 1120, 300, 60)}) {
        int differing = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                differing += shown.pixel(x, y) != drawn.pixel(x, y);
        EXPECT_EQ(differing, 0) << r.x() << "," << r.y();
    }
}

// The pictures go with the presentation: a switched board built while a stage of density 2
// stands shows the pictures of density 1, and the stage's board keeps those of density 2.
TEST(Stage, EachPresentationKeepsItsOwnPictures)
{
    OnStage on({1600, 1200});
    Platform p;
    app::BoardController switched(p.services, *p.switched, p.makeStore());
    switched.window().show();
    testing_support::moveAt(switched.window(), {120, 300});  // nothing lit
    on.move(on.at({120, 300}));
    auto differing = [](const QImage& shown, const QImage& drawn, QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += shown.pixel(x, y) != drawn.pixel(x, y);
        return n;
    };
    const QImage alone = switched.window().grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage one = ui::artImage(QStringLiteral("board"), 1).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differing(alone, one, QRect(70, 10, 230, 75)), 0) << "the switched board's title at density 1";
    const QImage staged = on.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage two = ui::artImage(QStringLiteral("board"), 2).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differing(staged, two, QRect(140, 20, 460, 150)), 0) << "the stage's title at density 2";
}

// A whole run on the stage: the splash in the middle, the board filling the stage, minimise and
// restore, EXIT to the exit page in the middle, its button; the display never switched.
class ScaledRun : public ApplicationTest {
protected:
    void SetUp() override { presentation = platform::ScreenFill::ScaledFullScreen; }
    ui::Stage& stage() { return *application().presentation()->stage(); }
    QRect onStage(QWidget& w)
    {
        QGraphicsProxyWidget* proxy = w.graphicsProxyWidget();
        return proxy ? stage().viewportTransform().mapRect(proxy->sceneBoundingRect()).toAlignedRect() : QRect();
    }
    QRect middle(int w, int h)
    {
        const QRectF box = stage().boardBox();
        const double s = stage().scale();
        return QRectF(box.center() - QPointF(w * s / 2, h * s / 2), QSizeF(w * s, h * s)).toAlignedRect();
    }
    void moveOnStage(QPointF boardPoint)
    {
        const QPoint at = stage().fromBoard(boardPoint);
        QMouseEvent e(QEvent::MouseMove, at, stage().viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(stage().viewport(), &e);
    }
    void clickOnStage(QPointF boardPoint)
    {
        const QPoint at = stage().fromBoard(boardPoint);
        moveOnStage(boardPoint);
        QTest::mousePress(stage().viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(stage().viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
};

TEST_F(ScaledRun, FromTheSplashToTheExitPageOnOneStageWithTheDisplayLeftAlone)
{
    start();
    ASSERT_TRUE(application().presentation()->stage());
    ASSERT_TRUE(application().splash());
    EXPECT_TRUE(stage().isFullScreen());
    EXPECT_FALSE(stage().isHidden());
    EXPECT_EQ(onStage(*application().splash()), middle(400, 300)) << "the splash in the middle of the screen";
    p.clock.advance(300);
    EXPECT_TRUE(application().splash()->logoShown());

    p.clock.advance(2700);
    testing_support::runDeferredDeletes();
    ASSERT_TRUE(board());
    EXPECT_EQ(application().splash(), nullptr);
    EXPECT_EQ(onStage(board()->window()), stage().boardBox().toAlignedRect());
    EXPECT_EQ(&board()->frame(), application().presentation()->stage());

    // Minimised, the stage is; restored, it fills the screen again. The game goes on meanwhile.
    testing_support::pressItem(board()->window(), MenuItem::Minimise);
    EXPECT_TRUE(stage().isMinimized());
    EXPECT_FALSE(board()->window().isHidden());
    EXPECT_TRUE(board()->attract().running());
    stage().setWindowState(Qt::WindowNoState);  // as the taskbar gives it back
    EXPECT_FALSE(stage().isMinimized());
    EXPECT_TRUE(stage().isFullScreen());

    clickOnStage(QPointF(layout::kExitLit.x + 40, layout::kExitLit.y + 14));
    testing_support::runDeferredDeletes();
    EXPECT_EQ(board(), nullptr);
    ui::ExitPage* page = application().exitPage();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->isHidden());
    EXPECT_FALSE(stage().isHidden()) << "the stage stays, black, behind the page";
    EXPECT_EQ(onStage(*page), middle(382, 262));
    EXPECT_TRUE(p.display.switches.empty()) << "the display is never switched";

    // The page has the keyboard: Enter presses "Quitter".
    QTest::keyClick(&stage(), Qt::Key_Return);
    EXPECT_EQ(p.end.ended, 1);
}

TEST_F(ScaledRun, TheExitPageButtonWorksWhereItShows)
{
    startToBoard();
    clickOnStage(QPointF(layout::kExitLit.x + 40, layout::kExitLit.y + 14));
    testing_support::runDeferredDeletes();
    ASSERT_TRUE(application().exitPage());
    const QPointF pageOrigin((800 - 382) / 2, (600 - 262) / 2);
    clickOnStage(pageOrigin + QPointF(layout::kExitPageButton.x + 100, layout::kExitPageButton.y + 12));
    EXPECT_EQ(p.end.ended, 1);
    EXPECT_TRUE(p.launcher.launched.empty());
}

}  // namespace
