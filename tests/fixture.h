// Test doubles for the platform services, and a fixture for the board as the player sees it, on a
// virtual clock.
#pragma once

#include "app/boardcontroller.h"
#include "tests/game_fixture.h"
#include "platform/displaymodeswitcher.h"
#include "platform/services.h"
#include "scores/scorestore.h"
#include "ui/boardwindow.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ui {
class HighScorePanel;
}

namespace testing_support {

struct PlayedSound {
    QString path;
    bool noDefault;
    std::int64_t at;
};

class RecordingSound final : public platform::Sound {
public:
    explicit RecordingSound(core::Clock& clock) : clock_(clock) {}
    void play(const QString& path, bool noDefault) override { played.push_back({path, noDefault, clock_.nowMs()}); }
    void setInPlay(bool on) override { inPlay = on; }
    std::vector<PlayedSound> played;
    bool inPlay = false;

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
    void warn(const QString& text, const QString& title) override { shown.push_back({text, title}); }
    std::vector<ShownMessage> shown;
};

class RecordingEnd final : public platform::ProgramEnd {
public:
    void end() override { ++ended; }
    int ended = 0;
};

class RecordingDisplay final : public platform::Display {
public:
    explicit RecordingDisplay(QSize start = {1024, 768}) : size(start) {}
    QSize screenSize() override { return size; }
    void switchTo(QSize s) override
    {
        switches.push_back(s);
        size = s;
    }
    QSize size;
    std::vector<QSize> switches;
};

class RecordingLauncher final : public platform::Launcher {
public:
    QString findOpener() override { return opener; }
    void launch(const QString& program, const QStringList& args) override { launched.push_back({program, args}); }
    QString opener;
    std::vector<std::pair<QString, QStringList>> launched;
};

class FixedLock final : public platform::InstanceLock {
public:
    explicit FixedLock(bool taken = false) : taken_(taken) {}
    bool previousInstance() override { return taken_; }

private:
    bool taken_;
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
    platform::Services services;
    platform::DisplayModeSwitcher displayMode{display, {800, 600}};

    std::unique_ptr<scores::ScoreStore> makeStore() const;
    QString scoreFile() const { return folder.path() + QStringLiteral("/score.dat"); }
    // Writes score.dat in the program folder.
    void writeScoreFile(const QByteArray& bytes) const;
    void writeScoreFile(const core::HighScoreTable& table) const;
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
    // The high-score panel, loading it when nothing has yet.
    ui::HighScorePanel& panel();
    bool panelShown() { return controller_->highScores().panelShown(); }
    void advance(std::int64_t ms) { p.clock.advance(ms); }
    std::int64_t now() const { return p.clock.nowMs(); }

    // Real mouse events, delivered where the toolkit would deliver them.
    void press(QWidget* w, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier,
               QPoint pos = {});
    void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) { press(w, button); }
    void move(QWidget* w, QPoint pos = {});
    // A press (and its release) at a point of the board: reaches whatever widget lies on top.
    void pressBoardAt(QPoint boardPos, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = Qt::NoModifier);
    void moveBoardAt(QPoint boardPos);
    // The pointer moves into the item's zone, which lights it, and presses its lit picture.
    void pressItem(ui::MenuItem item, Qt::MouseButton button = Qt::LeftButton);
    void pressBareBoard(Qt::MouseButton button = Qt::LeftButton) { pressBoardAt({120, 300}, button); }
    // Keys through the window, as the window system would send them to the focused widget.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void type(const QString& text);

    // Game helpers.
    void startGame() { pressItem(ui::MenuItem::Start); }
    void pressBall(int n);  // a real press on ball n (1 to 4)
    bool bright(int n) const;
    bool allAtRest() const;
    int enabledBalls() const;
    QString status() { return board().status(); }
    // Advances until a player may repeat the sequence; fails after a minute.
    void untilInput();
    void repeatSequence();

    Platform p;
    std::unique_ptr<app::BoardController> controller_;
};

}  // namespace testing_support
