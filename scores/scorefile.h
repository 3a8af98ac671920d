// The high-score table as values: its default rows, the score.dat reader and writer, and the ranking.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace scores {

inline constexpr int kRows = 10;

struct Row {
    QString name;
    qint16 score = 0;
    friend bool operator==(const Row&, const Row&) = default;
};

// Row 0 is rank 1 (the highest score), row 9 is rank 10.
using Table = std::array<Row, kRows>;

// The ten rows shown when score.dat is missing or damaged.
const Table& defaultTable();

// Parses the bytes of a score file (Windows-1252 text, ten lines of "name",score).
// Returns the whole table or nothing: there is never a half-read table. Every
// failure (too few fields, a score that is not a 16-bit integer, an unclosed
// quote, empty input) gives std::nullopt. Anything after the twentieth field is
// ignored.
std::optional<Table> readScoreFile(QByteArrayView bytes);

// The exact bytes of a score file for the table: ten lines of "name",score CR LF
// in Windows-1252. A character that Windows-1252 lacks is written as '?'. A
// double quote in a name is written as an apostrophe, because the format cannot
// hold one; every other character is written unchanged. What this returns,
// readScoreFile reads back to the same table up to those two replacements.
QByteArray writeScoreFile(const Table& table);

// Windows-1252, done by hand because QStringConverter need not know it. The five
// bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode
// to the C1 control of the same value and encode back to that byte, so any file
// survives a read and a write unchanged.
QString decodeCp1252(QByteArrayView bytes);
QByteArray encodeCp1252(const QString& text);

// Where a new score goes: walking up from rank 10, the top-most row such that it
// and every row below it hold a score less than or equal to curscore. A score
// equal to ones already on the table goes above them. std::nullopt when curscore
// is below the rank-10 score: it has no place on the table.
std::optional<int> insertPosition(const std::array<qint16, kRows>& scores, qint16 curscore);

// The table with row entered at inspos: the rows from inspos down move one place
// down and the old rank 10 is lost. An inspos outside 0..kRows-1 returns rows
// unchanged.
Table insertRow(Table rows, int inspos, Row row);

// The name as it may be stored: a double quote becomes an apostrophe, since the
// file format ends a name at a double quote.
QString sanitizeName(QString typed);

} // namespace scores
