// Test doubles for the platform services and a fixture that builds the board on a virtual clock.
#pragma once

#include "board/main1.h"
#include "game/game.h"
#include "scores/scorestore.h"
#include "shell/displaymodule.h"
#include "shell/services.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }

namespace testing_support {

struct PlayedSound {
    QString path;
    bool noDefault;
    std::int64_t at;
};

class RecordingSound final : public shell::Sound {
public:
    explicit RecordingSound(shell::Clock& clock) : clock_(clock) {}
    void play(const QString& path, bool noDefault) override { played.push_back({path, noDefault, clock_.nowMs()}); }
    void setInPlay(bool on) override { inPlay = on; }
    std::vector<PlayedSound> played;
    bool inPlay = false;

private:
    shell::Clock& clock_;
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

class RecordingMessages final : public shell::Messages {
public:
    void warn(const QString& text, const QString& title) override { shown.push_back({text, title}); }
    std::vector<ShownMessage> shown;
};

class RecordingEnd final : public shell::ProgramEnd {
public:
    void end() override { ++ended; }
    int ended = 0;
};

class RecordingDisplay final : public shell::Display {
public:
    explicit RecordingDisplay(QSize start = {1024, 768}) : size(start) {}
    QSize screenSize() override { return size; }
    void listModes() override { ++listed; }
    void switchTo(QSize s) override
    {
        switches.push_back(s);
        size = s;
    }
    QSize size;
    int listed = 0;
    std::vector<QSize> switches;
};

class RecordingLauncher final : public shell::Launcher {
public:
    QString findOpener() override { return opener; }
    void launch(const QString& program, const QStringList& args) override { launched.push_back({program, args}); }
    QString opener;
    std::vector<std::pair<QString, QStringList>> launched;
};

// Everything a window needs, as doubles, with a program folder and a data folder of its own.
struct Platform {
    Platform();
    shell::VirtualClock clock;
    RecordingSound sound{clock};
    shell::ScriptedRandom random;
    RecordingMessages messages;
    RecordingEnd end;
    RecordingDisplay display;
    RecordingLauncher launcher;
    QTemporaryDir folder;
    QTemporaryDir dataHome;
    shell::Services services;
    shell::displaymodule displayModule{display};
};

// The board, loaded, on a virtual clock that starts at the load.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    main1& board() { return *board_; }
    game::Game& game() { return board_->game(); }
    void advance(std::int64_t ms) { p.clock.advance(ms); }
    std::int64_t now() const { return p.clock.nowMs(); }

    // Real mouse events, delivered where the toolkit would deliver them.
    void press(QWidget* w, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier, QPoint pos = {});
    void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton);
    void move(QWidget* w, QPoint pos = {});
    // A pointer move reported to this very widget, whatever lies above it.
    void hover(QWidget* w);
    // A press at a point of the board: reaches whatever control lies on top there.
    void pressBoardAt(QPoint boardPos, Qt::MouseButton button = Qt::LeftButton);
    void moveBoardAt(QPoint boardPos);
    void key(QWidget* w, Qt::Key k, const QString& text = {});

    // Game helpers.
    void startGame();                // lights START and presses it
    void pressBall(int n);           // a real press on ball n (1 to 4)
    bool bright(int n) const;        // ball n and its reflection hidden
    bool allAtRest() const;
    int enabledBalls() const;
    QString status() const;

    Platform p;
    std::unique_ptr<main1> board_;
};

}  // namespace testing_support
