// Test doubles for the platform services, and a fixture for the board as the player sees it, on a
// virtual clock.
#pragma once

#include "app/application.h"
#include "app/boardcontroller.h"
#include "platform/displaymodeswitcher.h"
#include "platform/services.h"
#include "scores/scorestore.h"
#include "tests/game_fixture.h"
#include "ui/boardwindow.h"

#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ui {
class HighScorePanel;
}

namespace testing_support {

// Whatever the code under test writes on stderr meanwhile.
class StderrCapture {
public:
    StderrCapture()
    {
        file_.open();
        std::fflush(stderr);
        saved_ = dup(2);
        dup2(file_.handle(), 2);
    }
    ~StderrCapture() { release(); }
    QString text()
    {
        release();
        file_.seek(0);
        return QString::fromLocal8Bit(file_.readAll());
    }

private:
    void release()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

struct PlayedSound {
    QString path;
    bool noDefault;
    std::int64_t at;
};

class RecordingSound final : public platform::Sound {
public:
    explicit RecordingSound(core::Clock& clock) : clock_(clock) { }
    void setInPlay(bool on) override { inPlay = on; }
    std::vector<PlayedSound> played;
    bool inPlay = false;
    void stop() override { ++stopped; }
    int stopped = 0;  // how many times what played was cut off

protected:
    void start(const QString& path, bool noDefault) override { played.push_back({path, noDefault, clock_.nowMs()}); }

private:
    core::Clock& clock_;
};

// A score store whose write stops halfway and reports the failure, as a full disk would.
class HalfWriteStore final : public scores::ScoreStore {
public:
    using ScoreStore::ScoreStore;

protected:
    bool writeBytes(QIODevice& out, const QByteArray& bytes) override
    {
        out.write(bytes.left(bytes.size() / 2));
        return false;
    }
};

struct ShownMessage {
    QString text, title;
};

class RecordingMessages final : public platform::Messages {
public:
    void warn(const QString& text, const QString& title) override
    {
        shown.push_back({text, title});
        if (whileShown)
            whileShown();
    }
    std::vector<ShownMessage> shown;
    // Runs while the message is up, as a user who leaves it there would let time pass.
    std::function<void()> whileShown;
};

class RecordingEnd final : public platform::ProgramEnd {
public:
    void end() override
    {
        ++ended;
        if (onEnd)
            onEnd();
    }
    int ended = 0;
    // Lets a test look at the program at the moment it ends.
    std::function<void()> onEnd;
};

class RecordingDisplay final : public platform::Display {
public:
    explicit RecordingDisplay(QSize start = {1024, 768}) : size(start) { }
    QSize screenSize() override { return size; }
    // Every enter() and leave() is a switch to the size it gives the display: the board's, or
    // the size saved at the first enter(). An enter() at the size the display has changes
    // nothing, as on a real display; a display that refuses keeps its size.
    void enter(QSize s) override
    {
        if (s == size)
            return;
        if (!saved)
            saved = size;
        if (refuses) {
            ++refused;
            return;
        }
        record(s);
    }
    void leave() override { record(saved.value_or(size)); }
    QSize size;
    std::optional<QSize> saved;
    std::vector<QSize> switches;
    bool refuses = false;
    int refused = 0;
    // Lets a test look at the program at the moment of each switch.
    std::function<void(QSize)> onSwitch;

private:
    void record(QSize s)
    {
        switches.push_back(s);
        size = s;
        if (onSwitch)
            onSwitch(s);
    }
};

class RecordingLauncher final : public platform::Launcher {
public:
    QString findOpener() override { return opener; }
    void start(const QString& program, const QStringList& args) override { launched.push_back({program, args}); }
    QString opener;
    std::vector<std::pair<QString, QStringList>> launched;
};

class FixedLock final : public platform::InstanceLock {
public:
    explicit FixedLock(bool held = false) : taken(held) { }
    bool previousInstance() override
    {
        ++asked;
        return taken;
    }
    bool taken;
    int asked = 0;
};

// The choice of presentation as a test scripts it: what is certain at once, and the presentation
// given when start() is called, or when the test calls finish().
class ScriptedChoice final : public platform::ScreenFillChoice {
public:
    platform::ScreenFill atOnce() override
    {
        ++asked;
        return quick.value_or(platform::ScreenFill::SwitchedMode);
    }
    void start(std::function<void(platform::ScreenFill)> done) override
    {
        ++started;
        done_ = std::move(done);
        if (onStart)
            onStart();
        if (!later)
            finish();
    }
    void finish()
    {
        if (done_)
            std::exchange(done_, {})(result.value_or(quick.value_or(platform::ScreenFill::SwitchedMode)));
    }
    bool running() const { return bool(done_); }

    std::optional<platform::ScreenFill> quick, result;
    bool later = false;  // start() leaves the choice running until finish()
    int asked = 0, started = 0;
    std::function<void()> onStart;

private:
    std::function<void(platform::ScreenFill)> done_;
};

// The desktop's request for less motion, as a test sets it.
class DesktopMotion final : public platform::MotionRequest {
public:
    using MotionRequest::setDesktopAsks;
};

// Everything the program needs from the platform, as doubles, with a program folder and a
// data folder of its own.
struct Platform {
    Platform();
    core::VirtualClock clock;
    RecordingSound sound{clock};
    ScriptedRandom random;
    RecordingMessages messages;
    RecordingEnd end;
    RecordingDisplay display;
    RecordingLauncher launcher;
    QTemporaryDir folder;
    QTemporaryDir dataHome;
    QTemporaryDir configHome;
    DesktopMotion motion;
    platform::Services services;
    platform::DisplayModeSwitcher displayMode{display, {800, 600}};
    // The board as the switched display shows it: a top-level window of its own.
    std::unique_ptr<app::Presentation> switched
        = app::makePresentation(platform::ScreenFill::SwitchedMode, displayMode, display);

    std::unique_ptr<scores::ScoreStore> makeStore() const;
    QString scoreFile() const { return folder.path() + QStringLiteral("/score.dat"); }
    // Writes score.dat in the program folder.
    void writeScoreFile(const QByteArray& bytes) const;
    void writeScoreFile(const core::HighScoreTable& table) const;
};

// Real mouse events at a point of a window, delivered where the window system would deliver
// them: to the widget on top at that point, or to the window itself.
void pressAt(QWidget& window, QPoint at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers mods = Qt::NoModifier);
void moveAt(QWidget& window, QPoint at);
// The pointer moves into the item's zone, which lights it, and presses its lit picture.
void pressItem(ui::BoardWindow& board, ui::MenuItem item, Qt::MouseButton button = Qt::LeftButton);
// A press in the middle of ball n (1 to 4).
void pressBall(ui::BoardWindow& board, int n);

// Lets the event loop delete what was closed or let go of from inside a handler.
void runDeferredDeletes();

// Which panel is open over the board.
enum class OpenPanel { None, About, HighScores, Both };

// The three menu items that are ever disabled, whether the attract animation runs, and the open
// panel.
struct MenuSeen {
    bool start, highScores, about, attract;
    OpenPanel open = OpenPanel::None;
    friend bool operator==(const MenuSeen&, const MenuSeen&) = default;
    friend void PrintTo(const MenuSeen& m, std::ostream* os)
    {
        static const char* const panels[] = {"none", "about", "high scores", "both"};
        *os << "{START " << m.start << ", HI-SCORE " << m.highScores << ", about " << m.about << ", attract "
            << m.attract << ", open panel: " << panels[int(m.open)] << "}";
    }
};

// The board as the player sees it: the real controller and windows on the offscreen platform,
// the display-mode switch and the clock doubled. The clock starts at the board's load.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ui::BoardWindow& board() { return controller_->window(); }
    app::BoardController& controller() { return *controller_; }
    core::MemoryGame& game() { return controller_->game(); }
    // A fresh board, as the program starts, on the same folders; or on the given store.
    void restart(std::unique_ptr<scores::ScoreStore> store = nullptr);
    // The high-score panel, loading it when nothing has yet.
    ui::HighScorePanel& panel();
    // The panel only if something has used it already.
    ui::HighScorePanel* loadedPanel() { return controller_->highScores().loadedPanel(); }
    bool panelShown() { return controller_->highScores().panelShown(); }
    MenuSeen menuSeen();
    void advance(std::int64_t ms) { p.clock.advance(ms); }
    std::int64_t now() const { return p.clock.nowMs(); }

    // Real mouse events, delivered where the toolkit would deliver them.
    void press(QWidget* w, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier,
               QPoint pos = {});
    void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) { press(w, button); }
    void move(QWidget* w, QPoint pos = {});
    // A press (and its release) at a point of the board: reaches whatever widget lies on top.
    void pressBoardAt(QPoint boardPos, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        testing_support::pressAt(board(), boardPos, button, mods);
    }
    void moveBoardAt(QPoint boardPos) { testing_support::moveAt(board(), boardPos); }
    // The pointer moves into the item's zone, which lights it.
    void lightItem(ui::MenuItem item);
    void pressItem(ui::MenuItem item, Qt::MouseButton button = Qt::LeftButton)
    {
        testing_support::pressItem(board(), item, button);
    }
    static constexpr QPoint kBareBoard{120, 300};
    void pressBareBoard(Qt::MouseButton button = Qt::LeftButton) { pressBoardAt(kBareBoard, button); }
    void clickStatusLine(Qt::MouseButton button = Qt::LeftButton);
    void clickScoreBox(int player, Qt::MouseButton button = Qt::LeftButton);
    // A press at a point of the high-score panel window, reaching whatever lies on top there.
    void pressPanelAt(QPoint panelPos, Qt::MouseButton button = Qt::LeftButton);
    // A point of the about panel, in board pixels.
    static QPoint inAboutPanel(QPoint panelPos);
    // Keys as the window system sends them: to the active window, which gives them to its
    // focused widget. A key's release goes where the keyboard is once its press is handled.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void type(const QString& text);
    // One half of a key, held down or let go, for keys held across other events; autoRepeat as
    // the window system marks the presses and releases it repeats while a key is held.
    void keyDown(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false);
    void keyUp(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false);
    // The widget the keys go to: the focused widget of the active window, or the board's while
    // no window is active.
    QWidget* keyTarget();

    // Game helpers.
    void startGame() { pressItem(ui::MenuItem::Start); }
    void pressBall(int n) { testing_support::pressBall(board(), n); }
    bool bright(int n) const;
    bool allAtRest() const;
    int enabledBalls() const;
    QString status() { return board().status(); }
    QString soundFile(int ball) const { return p.services.dataFile(QString::number(ball) + QStringLiteral(".dat")); }
    // Advances until a player may repeat the sequence; fails after a minute.
    void untilInput();
    // Advances until a player may repeat the sequence and every ball is at rest and takes
    // presses; fails after a minute.
    void untilPressable();
    void repeatSequence();

    Platform p;
    std::unique_ptr<app::BoardController> controller_;
};

// A whole run of the program from its start, on the platform doubles and the virtual clock.
class ApplicationTest : public ::testing::Test {
protected:
    void TearDown() override;

    // The program starts (again): the splash, or the refusal when another copy holds the lock.
    void start();
    // The program starts and runs until its board is up.
    void startToBoard();
    app::Application& application() { return *app_; }
    // The board while it is up, or null.
    app::BoardController* board() const { return app_ ? app_->board() : nullptr; }
    // The pointer lights EXIT and presses it.
    void pressExit(Qt::MouseButton button = Qt::LeftButton);

    Platform p;
    FixedLock lock;
    // What the choice says at once and at the end, unless `choice` is scripted otherwise.
    platform::ScreenFill presentation = platform::ScreenFill::SwitchedMode;
    ScriptedChoice choice;
    std::unique_ptr<app::Application> app_;
};

}  // namespace testing_support
