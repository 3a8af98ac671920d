// Every text the player reads, in one place.
//
// These texts are kept exactly as the game has always shown them, spacing, capitals and
// spelling included ("un your computer", "as occured", three different "Waiting" lines): players
// know them, and tests compare them byte for byte. Do not tidy them.
#pragma once

#include <QString>

namespace core::texts {

// The board's status line. Every message begins with "> ".
inline const QString kThrowing = QStringLiteral("> Tessala throw ...");
inline const QString kPlayer1Turn = QStringLiteral("> Player 1 , Your turn ....");
inline const QString kPlayer2Turn = QStringLiteral("> Player 2 , Your turn ....");
inline const QString kTwoPlayerMode = QStringLiteral("> 2P Mode");
inline const QString kOnePlayerMode = QStringLiteral("> 1P Mode");
inline const QString kPlayer1EnterName = QStringLiteral("> Well done ! Player 1 , enter your name ....");
inline const QString kPlayer2EnterName = QStringLiteral("> Good work ! Player 2 , enter your name ....");
inline const QString kMissed = QStringLiteral("> Sorry , you missed one ....");
inline const QString kShowingHighScores = QStringLiteral("> Let's see the Hi-scores...");
// Set when a panel is closed by a press on it or on the bare board.
inline const QString kWaitingAfterPress = QStringLiteral("> Waiting ....");
// Set when HI-SCORE closes the high-score panel.
inline const QString kWaitingAfterMenu = QStringLiteral("> Waiting....");
// Set when the high-score panel opens after a name entry, or a score box closes it.
inline const QString kWaitingAfterEntry = QStringLiteral("> Waiting  ....");
// Split so that no compiler reads "??!" as a trigraph.
inline const QString kStatusLineClicked = QStringLiteral("> So what , you like my text ?"
                                                         "?!...");
inline const QString kScoreBoxClicked = QStringLiteral("> Eh you , don't click anywhere...");

// The two-player result under the board.
inline const QString kPlayer1Wins = QStringLiteral("Player 1 wins the game !");
inline const QString kPlayer2Wins = QStringLiteral("Player 2 is the winner !");
inline const QString kDraw = QStringLiteral("Well , we have a deuce...");

// The name box, before the first name is typed.
inline const QString kNamePrompt = QStringLiteral("Your name ....");

// The sequence reveal before any game has been started.
inline const QString kNothingToReveal = QStringLiteral("Hey you , Cheater ?"
                                                       "?!!!");

// Message boxes: text and title.
inline const QString kAlreadyRunning = QStringLiteral("Tessala is already running un your computer .....");
inline const QString kAlreadyRunningTitle = QStringLiteral("Check out !");
inline const QString kScoreFileDamaged = QStringLiteral("An error as occured...");
inline const QString kScoreFileDamagedTitle = QStringLiteral("KritiK !");
// %1 is the score file's path.
inline const QString kScoreNotSaved = QStringLiteral("Your score could not be saved to\n%1\n\n"
                                                     "It stays on the table until Tessala ends.");
inline const QString kScoreNotSavedTitle = QStringLiteral("Tessala");
// A save over a score file that could not be read: %1 where its bytes were kept, %2 the table's file.
inline const QString kDamagedScoreFileKept
    = QStringLiteral("The score file could not be read. Its old content is kept in\n%1\n\n"
                     "Your score is saved to\n%2");
// A save that left a damaged score file untouched: %1 that file, %2 where the table went.
inline const QString kScoreMovedToDataFolder
    = QStringLiteral("The score file\n%1\ncould not be read, and is left as it is.\n\n"
                     "Your score is saved to\n%2");

// Windows.
inline const QString kBoardTitle = QStringLiteral(" Tessala v1.0");
inline const QString kVersion = QStringLiteral("Tessala v1.0");
inline const QString kExitPageTitle = QStringLiteral("..o0O Tessala O0o..");
inline const QString kExitPageText
    = QStringLiteral("For more Infos about   RIVUZE  Vavovuvezuriz        Reach the following address :   ");
inline const QString kMakerAddress = QStringLiteral("https://rvz.example/");
inline const QString kQuitButton = QStringLiteral("Quitter");

}  // namespace core::texts

namespace core::texts {

// What a screen reader says of the board's controls. The menu items are named as they read.
inline const QString kBallNames[4] = {
    QStringLiteral("Red ball, top left"),
    QStringLiteral("Green ball, top right"),
    QStringLiteral("Blue ball, bottom right"),
    QStringLiteral("Yellow ball, bottom left"),
};
inline const QString kStartItem = QStringLiteral("START");
inline const QString kOnePlayerItem = QStringLiteral("1 PLAYER");
inline const QString kTwoPlayersItem = QStringLiteral("2 PLAYERS");
inline const QString kHighScoresItem = QStringLiteral("HI-SCORE");
inline const QString kExitItem = QStringLiteral("EXIT");
inline const QString kAboutItem = QStringLiteral("About Tessala");
inline const QString kMinimiseItem = QStringLiteral("Minimise");
// %1 is the player's number, %2 the score.
inline const QString kScoreName = QStringLiteral("Player %1 score: %2");
// The mute button's name: what it says of the sound.
inline const QString kMutedName = QStringLiteral("Sound muted");
inline const QString kSoundOnName = QStringLiteral("Sound on");
inline const QString kHighScoresName = QStringLiteral("Hi-scores");
// %1 is the rank, %2 the name, %3 the score.
inline const QString kHighScoreRowName = QStringLiteral("%1. %2, %3");

// The keys of the board, as the credits name them. A key and what it does are joined by
// no-break spaces, so that the label never wraps between them.
inline const QString kKeysLine
    = QStringLiteral("Keys: 1 2 3 4 or keypad 7 9 3 1 the balls, Space\u00A0START, Tab\u00A0mode, H\u00A0HI-SCORE, "
                     "F1\u00A0credits, Esc\u00A0close, M\u00A0mute, Ctrl+Q\u00A0EXIT");

// The credits of the about panel: the seventeen lines they have always had, then the keys, each
// line ended by CR LF.
QString credits();

// What the game says to a screen reader as it goes, beside what it shows.
inline const QString kSaidKeysHint
    = QStringLiteral("Space starts a game, keys 1 to 4 press the balls, F1 tells every key.");
inline const QString kSaidGameOver = QStringLiteral("Game over.");
inline const QString kSaidAbandoned = QStringLiteral("Game abandoned.");
inline const QString kSaidMuted = QStringLiteral("Sound muted");
inline const QString kSaidSoundOn = QStringLiteral("Sound on");
// %1 is the name entered, %2 its rank in the table, %3 its score.
inline const QString kSaidRank = QStringLiteral("%1 is number %2 with %3.");

// A text as a screen reader should say it: without the status line's "> ", the trailing and
// leader dots and the runs of spaces, and with no space before a comma or a mark, so that a
// reader neither spells out "four full stops" nor pauses on every space.
QString spoken(const QString& text);

}  // namespace core::texts
