// The game on the board: its state, the round cycle and the game end.
#pragma once

#include "shell/controls.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

class main1;

namespace game {

// Highest score a player can reach; a press that would pass it ends the game instead.
inline constexpr std::int16_t kScoreLimit = 32767;
// Longest sequence the game draws; completing it ends the game instead of growing it.
inline constexpr int kSequenceLimit = 255;
inline constexpr std::int16_t kPointsPerPress = 10;

// The ball a draw gives: floor(r * 4 + 1) for r uniform in [0, 1).
int ballForDraw(double r);

class Game {
public:
    explicit Game(main1& board);

    // Game state, by the names the rules use. seqtab does not exist until the first START.
    std::optional<QStringList> seqtab;
    std::uint8_t seqlen = 0;
    std::uint8_t playpos = 0;
    std::uint8_t clickpos = 0;
    std::uint8_t curball = 0;
    std::uint8_t newball = 0;
    std::uint8_t nbplayers = 1;
    std::uint8_t nbnames = 0;
    std::int16_t curplayer = 1;
    std::array<std::int16_t, 2> playscore{0, 0};
    bool yourturn = false;
    // The score the next name entry enters into the high-score table.
    std::int16_t curscore = 0;

    // From START to the game's end: a sequence playing, a player's turn, or the pause between rounds.
    bool underWay() const;

    // Procedures of the round cycle.
    void lockballs();
    void unlockballs();
    void addball();
    void flashball(int n);
    void playerturn();
    void nextround();
    void gameover();

    // Event handlers.
    void playlit_MouseDown(const shell::MouseArgs& a);
    void lit_MouseDown(const shell::MouseArgs& a);
    void ball_Press(int n);
    void Timer1_Timer();
    void offbut_Timer();
    void launch_Timer();
    void flicker_Timer();
    void scoreget_KeyDown(int keyCode);

private:
    void setStatus(const QString& text);
    void showScore(int player);

    main1& w_;
};

}  // namespace game
