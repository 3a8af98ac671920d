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

// The name as it may be stored: a double quote becomes an apostrophe, since the score file ends
// a name at a double quote.
QString storableName(QString typed);

}  // namespace core
