// The top-ten table: its rows, its default rows and where a new score goes.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace core {

inline constexpr int kHighScoreRows = 10;

struct HighScoreRow {
    QString name;  // free text, possibly empty
    qint16 score = 0;
    friend bool operator==(const HighScoreRow&, const HighScoreRow&) = default;
};

// Row 0 is rank 1 (the highest score), row 9 is rank 10. The rows stay in descending order
// because every new score goes in by insertPosition(); nothing else sorts them.
using HighScoreTable = std::array<HighScoreRow, kHighScoreRows>;

// The ten rows a player sees when there is no readable table: a short presentation of the game
// and its maker, lowest score 20.
const HighScoreTable& defaultTable();

// The score a player must reach to be asked for a name: the rank-10 score.
inline qint16 lowestScore(const HighScoreTable& table) { return table.back().score; }

// Where a new score goes: walking up from rank 10, the top-most row such that it and every row
// below it hold a score less than or equal to score. A score equal to ones already on the table
// goes above them. Nothing when score is below the rank-10 score: it has no place on the table.
std::optional<int> insertPosition(const std::array<qint16, kHighScoreRows>& scores, qint16 score);
std::optional<int> insertPosition(const HighScoreTable& table, qint16 score);

// The table with row entered at position: the rows from position down move one place down and
// the old rank 10 is lost. A position outside 0..9 leaves the table unchanged.
HighScoreTable insertRow(HighScoreTable table, int position, HighScoreRow row);

// The score file's code page, Windows-1252: the byte for a character, nothing when the code page
// lacks it. The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for
// the C1 control of the same value, so that any byte read from a file is written back unchanged.
std::optional<char> cp1252Byte(char32_t c);
QChar cp1252Char(unsigned char byte);

// Whether a typed name may hold the character: one the score file can hold, and no control
// character (C0, DEL, C1: a line break or a tab would break the file's lines).
bool nameCanHold(char32_t c);

// What a name box takes of typed or pasted text: the text composed (NFC), so that a letter typed
// as a base letter and an accent is the one character the file holds, then every character that
// nameCanHold refuses left out. What it gives back is what the file keeps, byte for byte.
QString keepableName(const QString& typed);

// The name as it may be stored: what keepableName keeps, with a double quote as an apostrophe,
// since the score file ends a name at a double quote.
QString storableName(QString typed);

}  // namespace core
