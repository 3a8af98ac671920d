// Reads and writes the bytes of score.dat.
#include "scores/scorefile.h"

namespace scores {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

struct Field {
    QByteArrayView text;
    bool quoted = false;
};

// Reads the field that starts at pos and moves pos past its terminator (a comma
// or one line end: CR LF, LF or CR). Nothing when the data ends before the field
// starts or a quote is never closed.
//
// The sequential-file reader of the platform this format comes from skips
// blank lines while it looks for the next number (and, in some versions, the
// next text). Here a blank line is always one empty field: an empty name where
// a name belongs, a failed load where a score belongs. A stray blank line thus
// fails the load rather than quietly pairing names and scores from different
// lines.
std::optional<Field> nextField(QByteArrayView bytes, qsizetype& pos)
{
    const qsizetype size = bytes.size();
    while (pos < size && isBlank(bytes[pos]))
        ++pos;
    if (pos >= size)
        return std::nullopt;

    Field field;
    if (bytes[pos] == '"') {
        const qsizetype open = pos + 1;
        qsizetype close = open;
        while (close < size && bytes[close] != '"')
            ++close;
        if (close >= size)
            return std::nullopt;
        field.text = bytes.sliced(open, close - open);
        field.quoted = true;
        pos = close + 1;
        // Whatever stands between the closing quote and the terminator is dropped.
        while (pos < size && bytes[pos] != ',' && !isLineEnd(bytes[pos]))
            ++pos;
    } else {
        const qsizetype start = pos;
        while (pos < size && bytes[pos] != ',' && !isLineEnd(bytes[pos]))
            ++pos;
        qsizetype end = pos;
        while (end > start && isBlank(bytes[end - 1]))
            --end;
        field.text = bytes.sliced(start, end - start);
    }

    if (pos < size) {
        const char terminator = bytes[pos++];
        if (terminator == '\r' && pos < size && bytes[pos] == '\n')
            ++pos;
    }
    return field;
}

// A score is an optional sign and decimal digits, nothing else: no decimal
// point, no blank inside, no quotes. Leading zeros are fine.
std::optional<qint16> parseScore(const Field& field)
{
    if (field.quoted)
        return std::nullopt;
    QByteArrayView text = field.text;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    qint32 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 32768)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 32767)
        return std::nullopt;
    return static_cast<qint16>(value);
}

}  // namespace

QString decodeCp1252(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes)
        text.append(core::cp1252Char(static_cast<unsigned char>(b)));
    return text;
}

QByteArray encodeCp1252(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // By code point, so a character beyond the BMP becomes one '?', not two.
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            bytes.append('?');
            ++i;
        } else if (c.isSurrogate()) {
            bytes.append('?');
        } else {
            bytes.append(core::cp1252Byte(c.unicode()).value_or('?'));
        }
    }
    return bytes;
}

std::optional<core::HighScoreTable> readScoreFile(QByteArrayView bytes)
{
    core::HighScoreTable table;
    qsizetype pos = 0;
    for (core::HighScoreRow& row : table) {
        const auto name = nextField(bytes, pos);
        if (!name)
            return std::nullopt;
        const auto scoreField = nextField(bytes, pos);
        if (!scoreField)
            return std::nullopt;
        const auto score = parseScore(*scoreField);
        if (!score)
            return std::nullopt;
        row.name = decodeCp1252(name->text);
        row.score = *score;
    }
    return table;
}

QByteArray writeScoreFile(const core::HighScoreTable& table)
{
    QByteArray bytes;
    for (const core::HighScoreRow& row : table) {
        bytes += '"';
        // Only the double quote, which would end the name: a name read from a file is written
        // back as it was read.
        bytes += encodeCp1252(QString(row.name).replace(QLatin1Char('"'), QLatin1Char('\'')));
        bytes += "\",";
        bytes += QByteArray::number(row.score);
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace scores
