// The game board: the window the game is played in.
#pragma once

#include "core/ball.h"
#include "core/menustate.h"
#include "ui/art.h"
#include "ui/heldkeys.h"

#include <QPixmap>
#include <QWidget>

#include <array>
#include <utility>
#include <vector>

namespace ui {

class AboutPanel;
class Announcer;
class BallButton;
class NameBox;
class Picture;
class TextLabel;

// The items of the menu painted on the board's right-hand side and top right corner.
enum class MenuItem { Start, Mode, HighScores, Exit, About, Minimise };
// The property that marks the widget standing for a menu item, for assistive technologies.
inline constexpr char kMenuItemProperty[] = "menuItem";
// The property that marks the mute button, for assistive technologies.
inline constexpr char kMuteButtonProperty[] = "muteButton";

// 800 x 600, borderless, at the screen's top-left corner. The picture of the board carries the
// balls drawn bright and the menu in its normal look; the widgets above it show the balls at
// rest, light a menu item while the pointer is over it, and carry the texts.
//
// The window holds no rule of the game: its signals say what the player asked for, and its
// show...() calls say what to show. A menu item that is not enabled takes no press, but still
// lights under the pointer.
//
// The keys (boardkeys.h) ask for what the mouse asks for: a ball key raises ballPressed, and the
// game decides whether the ball takes it (as the ball's own widget does for the mouse, from the
// same state); a menu key raises its item's signal only while the item takes presses, and
// lights its item for as long as it is held. A key held down does not repeat (heldkeys.h).
// While the name box is shown it keeps every key.
class BoardWindow : public QWidget {
    Q_OBJECT
public:
    explicit BoardWindow(const Art& pictures = {});
    ~BoardWindow() override;

    void showBall(core::Ball ball, bool bright, bool enabled);
    void showStatus(const QString& text);
    void showScore(int player, qint16 score);
    void showResult(const QString& text, bool shown);
    void showPlayerCount(int players);
    void showMenu(const core::MenuState& menu);
    // Shown, the name box takes the keyboard; hidden, the board has it back. The box keeps
    // whatever was typed last for the next prompt. A screen reader finds the box labelled by the
    // status line's prompt, after `intro` (what it says first, as the box takes the keyboard).
    void showNamePrompt(bool shown, const QString& intro = {});
    void showAbout(bool shown);
    void showReveal(const QString& text);
    void hideReveal();
    // The mute button on the frame: a loudspeaker, struck through in red while every sound is
    // muted. A click on it (left or right button) asks for the other state, as M does.
    void showMuted(bool muted);
    // Said to a screen reader once, whatever has the keyboard (ui::Announcer).
    void announce(const QString& line);
    const Announcer& announcer() const { return *announcer_; }
    // Keys typed while the given window of the board is active (the high-score panel) work as on
    // the board; when it hides while the board is up, the board takes the keyboard back.
    void takeKeysFrom(QWidget& window);

    // What the player sees now.
    bool aboutShown() const;
    bool revealShown() const;
    // The mute button shows the struck loudspeaker.
    bool mutedMarkShown() const;
    QString revealText() const;
    QString status() const;
    QString scoreText(int player) const;
    QString resultText() const;
    bool resultVisible() const;
    bool namePromptShown() const;
    QString nameText() const;
    bool ballLooksBright(core::Ball ball) const;
    bool ballTakesPresses(core::Ball ball) const;
    bool menuItemEnabled(MenuItem item) const;
    bool menuItemLit(MenuItem item) const;
    // Where an item takes its press, and where the pointer lights it, in board pixels.
    QRect menuItemPlace(MenuItem item) const;
    QRect menuItemZone(MenuItem item) const;
    // The item's name as it reads on the board, and a press of it as its key makes: for
    // assistive technologies.
    QString menuItemName(MenuItem item) const;
    void pressMenuItem(MenuItem item) { pressItemByKey(item); }
    // The mute button's press, and its name as the state it shows.
    void pressMuteButton() { emit mutePressed(); }
    QString muteButtonName() const;

signals:
    // Left-button presses on a menu item that takes presses.
    void startPressed();
    void modePressed();
    void highScoresPressed();
    void exitPressed();
    // Clicks with the left or right button.
    void aboutPressed();
    void minimisePressed();
    void aboutPanelClicked();
    void statusLineClicked();
    void scoreBoxClicked();

    // A left-button press on a ball that takes presses, or the ball's key.
    void ballPressed(core::Ball ball);
    // A press with any button on the board where no widget lies.
    void boardPressed();
    // A press with any button on the hidden spot in the top-left corner, with the modifier
    // keys held (Shift, Ctrl and Alt only).
    void revealSpotPressed(Qt::KeyboardModifiers modifiers);
    // Escape: the panel in front should close, as a click on it would close it.
    void closePanelPressed();
    // M, or a click on the mute button: every sound should be muted, or given back.
    void mutePressed();
    // Enter in the name box.
    void nameEntered(const QString& name);
    // The window was first shown, or was minimised or restored.
    void presentationChanged();

protected:
    void showEvent(class QShowEvent* e) override;
    void changeEvent(class QEvent* e) override;
    void paintEvent(class QPaintEvent* e) override;
    void mousePressEvent(class QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;
    void keyPressEvent(class QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    Picture* litPicture(MenuItem item) const;
    void lightOnly(Picture* lit);
    void unlightAll();
    void pressItemByKey(MenuItem item);
    // A lit picture the pointer lit stays lit when the key that also lit it is let go.
    void forgetKeyLight(Picture* lit);

    QPixmap board_;
    bool shownOnce_ = false;
    int players_ = 1;

    std::array<BallButton*, core::kBallCount> balls_{};
    std::array<Picture*, core::kBallCount> reflections_{};

    Picture* startZone_;
    Picture* highScoresZone_;
    Picture* exitZone_;
    Picture* aboutZone_;
    Picture* minimiseZone_;
    Picture* revealSpot_;
    Picture* modeButton_;  // shows the current mode and lights it under the pointer
    Picture* modeLit_;
    Picture* startLit_;
    Picture* highScoresLit_;
    Picture* exitLit_;
    Picture* aboutLit_;
    Picture* minimiseLit_;

    QPixmap onePlayer_, onePlayerLit_, twoPlayers_, twoPlayersLit_;

    HeldKeys held_;
    // The items lit by keys still held, each with its key, that were not lit before.
    std::vector<std::pair<int, Picture*>> keyLights_;

    TextLabel* statusLine_;
    std::array<TextLabel*, 2> scoreTexts_{};
    TextLabel* resultLine_;
    TextLabel* revealLine_;
    Picture* muteButton_;
    QPixmap soundOn_, soundOff_;
    bool mutedShown_ = false;
    NameBox* nameBox_;
    AboutPanel* aboutPanel_;
    Announcer* announcer_;
    bool hinted_ = false;
};

}  // namespace ui
