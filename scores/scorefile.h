// The bytes of score.dat: the high-score table as Windows-1252 text, read and written.
#pragma once

#include "core/highscoretable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace scores {

// Parses the bytes of a score file (Windows-1252 text, ten lines of "name",score).
// Returns the whole table or nothing: there is never a half-read table. Every
// failure (too few fields, a score that is not a 16-bit integer, an unclosed
// quote, empty input) gives std::nullopt. Anything after the twentieth field is
// ignored.
std::optional<core::HighScoreTable> readScoreFile(QByteArrayView bytes);

// The exact bytes of a score file for the table: ten lines of "name",score CR LF
// in Windows-1252. A character that Windows-1252 lacks is written as '?'. A
// double quote in a name is written as an apostrophe, because the format cannot
// hold one; every other character is written unchanged. What this returns,
// readScoreFile reads back to the same table up to those two replacements.
QByteArray writeScoreFile(const core::HighScoreTable& table);

// Windows-1252, done by hand because QStringConverter need not know it. The five
// bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode
// to the C1 control of the same value and encode back to that byte, so any file
// survives a read and a write unchanged.
QString decodeCp1252(QByteArrayView bytes);
QByteArray encodeCp1252(const QString& text);

}  // namespace scores
