// The default rows and the ranking of the high-score table.
#include "core/highscoretable.h"

namespace core {

const HighScoreTable& defaultTable()
{
    // Rank 9 is the maker's notice; it has to fit the 129 px name label.
    static const HighScoreTable table = {{
        {QStringLiteral("Rivuze vavovuvezuriz"), 200},
        {QStringLiteral("presents"), 180},
        {QStringLiteral("Tessala"), 160},
        {QString(), 140},
        {QString(), 120},
        {QStringLiteral("Have fun !"), 100},
        {QString(), 80},
        {QString(), 60},
        {QStringLiteral("(c) 2026 Rivuze"), 40},
        {QStringLiteral("Rivuze vavovuvezuriz"), 20},
    }};
    return table;
}

std::optional<int> insertPosition(const std::array<qint16, kHighScoreRows>& scores, qint16 score)
{
    std::optional<int> position;
    for (int row = kHighScoreRows - 1; row >= 0; --row) {
        if (score < scores[static_cast<std::size_t>(row)])
            break;
        position = row;
    }
    return position;
}

std::optional<int> insertPosition(const HighScoreTable& table, qint16 score)
{
    std::array<qint16, kHighScoreRows> scores{};
    for (std::size_t row = 0; row < scores.size(); ++row)
        scores[row] = table[row].score;
    return insertPosition(scores, score);
}

HighScoreTable insertRow(HighScoreTable table, int position, HighScoreRow row)
{
    if (position < 0 || position >= kHighScoreRows)
        return table;
    for (int i = kHighScoreRows - 1; i > position; --i)
        table[static_cast<std::size_t>(i)] = table[static_cast<std::size_t>(i - 1)];
    table[static_cast<std::size_t>(position)] = std::move(row);
    return table;
}

QString storableName(QString typed)
{
    typed.replace(QLatin1Char('"'), QLatin1Char('\''));
    return typed;
}

}  // namespace core
