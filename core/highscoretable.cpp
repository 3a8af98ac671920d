// The default rows and the ranking of the high-score table.
#include "core/highscoretable.h"

#include <algorithm>

namespace core {

namespace {

// Windows-1252 at 0x80..0x9F. A zero marks the five undefined bytes.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

// Bytes below 0x80 and from 0xA0 to 0xFF are the character of the same value; only 0x80..0x9F goes
// through kCp1252High.
std::optional<char> cp1252Byte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // A C1 character has a byte only where its slot is zero; a filled slot means that byte already
    // stands for another character.
    if (c <= 0x9F)
        return kCp1252High[c - 0x80] == 0 ? std::optional<char>(static_cast<char>(c)) : std::nullopt;
    const auto it = std::find(kCp1252High.begin(), kCp1252High.end(), static_cast<char16_t>(c));
    // The cast drops bits above 0xFFFF, so the c <= 0xFFFF test stops a character outside the BMP
    // from matching by its low bits; the byte is 0x80 plus the slot index.
    if (c <= 0xFFFF && it != kCp1252High.end())
        return static_cast<char>(0x80 + (it - kCp1252High.begin()));
    return std::nullopt;
}

QChar cp1252Char(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F && kCp1252High[byte - 0x80] != 0)
        return QChar(kCp1252High[byte - 0x80]);
    return QChar(static_cast<char16_t>(byte));
}

bool nameCanHold(char32_t c)
{
    // Excluding 0x7F..0x9F also keeps out the C1 characters that cp1252Byte maps to the undefined
    // bytes.
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    return !control && cp1252Byte(c).has_value();
}

QString keepableName(const QString& typed)
{
    const QString composed = typed.normalized(QString::NormalizationForm_C);
    QString kept;
    kept.reserve(composed.size());
    // Every character the file holds lies in the BMP, so a surrogate, paired or alone, goes.
    for (const QChar c : composed) {
        if (!c.isSurrogate() && nameCanHold(c.unicode()))
            kept.append(c);
    }
    return kept;
}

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

// Example with the default scores 200 down to 20: score 20 passes row 9 (20 is not below 20), then
// stops at row 8 (below 40), giving 9; score 10 stops at row 9 at once, giving nothing.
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
    // Copies from the bottom up, so each row moves before the one above overwrites it; the old
    // rank 10 is the first overwritten.
    for (int i = kHighScoreRows - 1; i > position; --i)
        table[static_cast<std::size_t>(i)] = table[static_cast<std::size_t>(i - 1)];
    table[static_cast<std::size_t>(position)] = std::move(row);
    return table;
}

QString storableName(QString typed)
{
    // Quotes are replaced after filtering; the apostrophe is itself a character nameCanHold
    // accepts, so the result stays keepable.
    typed = keepableName(typed);
    typed.replace(QLatin1Char('"'), QLatin1Char('\''));
    return typed;
}

}  // namespace core
