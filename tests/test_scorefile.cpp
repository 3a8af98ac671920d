// The score file reader and writer, the Windows-1252 mapping and the ranking.
#include "core/highscoretable.h"
#include "scores/scorefile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace scores;
using core::defaultTable;
using core::HighScoreRow;
using core::HighScoreTable;
using core::insertPosition;
using core::insertRow;
using core::kHighScoreRows;

namespace {

// Ten lines "name",score CR LF built from rows, as bytes.
QByteArray fileOf(const std::vector<std::pair<std::string, int>>& rows, const char* eol = "\r\n")
{
    // Names are pasted in raw with no escaping, so a test can build bytes the writer would never
    // produce; the row count is whatever the caller passes, not forced to ten.
    QByteArray bytes;
    for (const auto& [name, score] : rows)
        bytes += QByteArray("\"") + name.c_str() + "\"," + QByteArray::number(score) + eol;
    return bytes;
}

// Rows P0 to P9 with scores 100 - i, strictly descending, so the tenth row is ("P9", 91): for i =
// 9, 100 - 9 = 91, the value many reader cases check to prove the tenth row was reached.
QByteArray tenRows(const char* eol = "\r\n")
{
    std::vector<std::pair<std::string, int>> rows;
    for (int i = 0; i < kHighScoreRows; ++i)
        rows.emplace_back("P" + std::to_string(i), 100 - i);
    return fileOf(rows, eol);
}

// Takes only the score column, in rank order, which is the form insertPosition takes.
std::array<qint16, kHighScoreRows> scoresOf(const HighScoreTable& table)
{
    std::array<qint16, kHighScoreRows> scores{};
    for (std::size_t i = 0; i < scores.size(); ++i)
        scores[i] = table[i].score;
    return scores;
}

// Ten identical rows ("A", 50), for ties across the whole table.
HighScoreTable allA50()
{
    HighScoreTable table;
    table.fill(HighScoreRow{QStringLiteral("A"), 50});
    return table;
}

}  // namespace

// The default scores step down by 20 from 200 to 20, one per rank, with empty names allowed in
// between.
TEST(ScoreFileDefaults, RanksAndNoticeFitTheFormat)
{
    const HighScoreTable& t = defaultTable();
    const std::array<qint16, kHighScoreRows> expected = {200, 180, 160, 140, 120, 100, 80, 60, 40, 20};
    EXPECT_EQ(scoresOf(t), expected);
    EXPECT_EQ(t[0].name, QStringLiteral("Rivuze vavovuvezuriz"));
    EXPECT_EQ(t[5].name, QStringLiteral("Have fun !"));
    EXPECT_EQ(t[9].name, QStringLiteral("Rivuze vavovuvezuriz"));
    EXPECT_TRUE(t[3].name.isEmpty());
    // The notice must survive the file unchanged and stay short enough for its label.
    EXPECT_FALSE(t[8].name.isEmpty());
    EXPECT_LE(t[8].name.size(), 16);
    // Encoding then decoding gives the same text only if every character of the notice has a
    // Windows-1252 byte, so none of it turns into '?'.
    EXPECT_EQ(decodeCp1252(encodeCp1252(t[8].name)), t[8].name);
}

TEST(ScoreFileWriter, DefaultTableIsByteExact)
{
    // The writer's exact form: each name in double quotes, a comma, the score in plain decimal, CR
    // LF, and nothing after the tenth line.
    const QByteArray expected = "\"Rivuze vavovuvezuriz\",200\r\n"
                                "\"presents\",180\r\n"
                                "\"Tessala\",160\r\n"
                                "\"\",140\r\n"
                                "\"\",120\r\n"
                                "\"Have fun !\",100\r\n"
                                "\"\",80\r\n"
                                "\"\",60\r\n"
                                "\"(c) 2026 Rivuze\",40\r\n"
                                "\"Rivuze vavovuvezuriz\",20\r\n";
    EXPECT_EQ(writeScoreFile(defaultTable()), expected);
}

TEST(ScoreFileWriter, NegativeScoresAndLimitsArePlainDecimal)
{
    HighScoreTable t = defaultTable();
    // 32767 and -32768 are the qint16 limits; they must print with no padding or plus sign and
    // read back equal.
    t[0] = {QStringLiteral("max"), 32767};
    t[9] = {QStringLiteral("min"), -32768};
    t[8] = {QStringLiteral("zero"), 0};
    const QByteArray bytes = writeScoreFile(t);
    EXPECT_TRUE(bytes.startsWith("\"max\",32767\r\n"));
    EXPECT_TRUE(bytes.endsWith("\"zero\",0\r\n\"min\",-32768\r\n"));
    // Comparing the optional with the table checks both that reading succeeded and that every row
    // matches.
    EXPECT_EQ(readScoreFile(bytes), t);
}

TEST(ScoreFileWriter, DoubleQuoteInNameIsWrittenAsApostrophe)
{
    HighScoreTable t = defaultTable();
    // There is no escape for a quote inside quotes, so the writer turns each double quote into an
    // apostrophe; the name read back differs from the table while its neighbours stay as they
    // were.
    t[2].name = QStringLiteral("say \"hi\"");
    const QByteArray bytes = writeScoreFile(t);
    EXPECT_TRUE(bytes.contains("\"say 'hi'\",160\r\n")) << bytes.constData();
    const auto back = readScoreFile(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[2].name, QStringLiteral("say 'hi'"));
    EXPECT_EQ((*back)[3], t[3]);
}

TEST(ScoreFileRoundTrip, AwkwardNamesSurvive)
{
    HighScoreTable t = defaultTable();
    // Commas, leading and trailing blanks and the tab below all sit inside the quotes, so the
    // reader must take everything up to the closing quote as it is.
    t[0].name = QStringLiteral("a, b,, c,");
    t[1].name = QString();
    t[2].name = QStringLiteral("Zoë Müller");
    t[3].name = QStringLiteral("  spaced  ");
    // Every character here has a Windows-1252 byte, so the round trip is exact.
    t[4].name = QStringLiteral("€ – “quoted” … Ÿ");
    t[5].name = QStringLiteral("tab\there");
    const auto back = readScoreFile(writeScoreFile(t));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, t);
}

TEST(ScoreFileRoundTrip, CharactersOutsideCp1252BecomeQuestionMarks)
{
    HighScoreTable t = defaultTable();
    t[0].name = QStringLiteral("日本");
    t[1].name = QString::fromUtf8("x\xF0\x9F\x98\x80y");  // one character beyond the BMP
    const QByteArray bytes = writeScoreFile(t);
    // The character beyond the BMP is a surrogate pair in the QString yet becomes a single '?', so
    // the name comes back as "x?y" with three characters.
    EXPECT_TRUE(bytes.startsWith("\"??\",200\r\n\"x?y\",180\r\n")) << bytes.constData();
    const auto back = readScoreFile(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[0].name, QStringLiteral("??"));
    EXPECT_EQ((*back)[1].name, QStringLiteral("x?y"));
}

TEST(ScoreFileReader, FileFromTheOriginalPlatformLoadsUnchanged)
{
    QByteArray bytes = writeScoreFile(defaultTable());
    bytes.replace("\"presents\"", "\"Ren\xE9 \x80\x85\"");  // é, euro sign, ellipsis
    const auto t = readScoreFile(bytes);
    ASSERT_TRUE(t);
    EXPECT_EQ((*t)[1].name, QStringLiteral("René €…"));
    // Writing it back gives the very same bytes, so a file stored in Windows-1252 keeps its exact
    // bytes.
    EXPECT_EQ(writeScoreFile(*t), bytes);
}

TEST(Cp1252, EveryByteRoundTripsAndTheHighTableIsRight)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // Decoding is one character per byte, so 256 bytes give 256 characters, and encoding them
    // again must give back every byte, the undefined ones included.
    const QString text = decodeCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(encodeCp1252(text), all);

    EXPECT_EQ(text.at(0x80), QChar(0x20AC));
    EXPECT_EQ(text.at(0x8A), QChar(0x0160));
    EXPECT_EQ(text.at(0x99), QChar(0x2122));
    EXPECT_EQ(text.at(0x9F), QChar(0x0178));
    EXPECT_EQ(text.at(0xE9), QChar(0x00E9));
    // Bytes with no Windows-1252 character decode to the code point of the same value, which is
    // what lets them round-trip.
    for (int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(text.at(undefined), QChar(static_cast<char16_t>(undefined))) << undefined;

    // A C1 control that Windows-1252 puts a letter on has no byte of its own.
    EXPECT_EQ(encodeCp1252(QString(QChar(0x0080))), QByteArray("?"));
    // U+0100 has no byte in the code page and U+D800 is a lone surrogate; both encode to '?'.
    EXPECT_EQ(encodeCp1252(QString(QChar(0x0100))), QByteArray("?"));
    EXPECT_EQ(encodeCp1252(QString(QChar(0xD800))), QByteArray("?"));  // lone surrogate
}

TEST(ScoreFileReader, Accepts)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        int row;
        QString name;
        qint16 score;
    };
    // An eleventh line, a missing final line end and junk after the last score all still give a
    // table, since reading ends once ten name and score pairs are in.
    QByteArray elevenLines = tenRows() + "\"eleventh\",1\r\n";
    QByteArray noFinalEol = tenRows();
    // chop(2) removes the final CR LF.
    noFinalEol.chop(2);
    QByteArray trailingJunk = tenRows() + "garbage \"unclosed";
    // The reader goes by fields, not lines: commas and line ends both separate fields, so two rows
    // can share a line, one row can span two, and a blank line counts as an empty name; a
    // prepended line becomes row 0 and pushes P9 out past row 9.
    const Case cases[] = {
        {"blanks before fields", "  \t\"A\", \t 7\r\n" + tenRows(), 0, "A", 7},
        {"commas inside quotes", "\"a,b, c\",5\r\n" + tenRows(), 0, "a,b, c", 5},
        {"leading zeros", "\"A\",007\r\n" + tenRows(), 0, "A", 7},
        {"many leading zeros", "\"A\",-000000000000000000032768\r\n" + tenRows(), 0, "A", -32768},
        {"plus sign", "\"A\",+12\r\n" + tenRows(), 0, "A", 12},
        {"trailing blanks after score", "\"A\",12  \r\n" + tenRows(), 0, "A", 12},
        {"negative score", "\"A\",-5\r\n" + tenRows(), 0, "A", -5},
        {"score limits", "\"A\",32767\r\n" + tenRows(), 0, "A", 32767},
        {"eleventh line ignored", elevenLines, 9, "P9", 91},
        {"LF-only lines", tenRows("\n"), 9, "P9", 91},
        {"CR-only lines", tenRows("\r"), 9, "P9", 91},
        {"no line end after the last score", noFinalEol, 9, "P9", 91},
        {"anything after the twentieth field", trailingJunk, 9, "P9", 91},
        {"text after a closing quote is skipped", "\"A\"junk ,3\r\n" + tenRows(), 0, "A", 3},
        {"unquoted name, trailing blanks trimmed", "  Bob  ,3\r\n" + tenRows(), 0, "Bob", 3},
        {"unquoted name keeps a quote inside", "Bo\"b,3\r\n" + tenRows(), 0, "Bo\"b", 3},
        {"empty quoted name", "\"\",3\r\n" + tenRows(), 0, "", 3},
        {"name and score on separate lines", "\"A\"\r\n3\r\n" + tenRows(), 0, "A", 3},
        {"two rows on one line", "\"A\",3,\"B\",2\r\n" + tenRows(), 1, "B", 2},
        {"quoted name over a line break", "\"A\r\nB\",3\r\n" + tenRows(), 0, "A\r\nB", 3},
        {"blank line read as an empty name", "\r\n3\r\n" + tenRows(), 0, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto t = readScoreFile(c.bytes);
        ASSERT_TRUE(t);
        // Only the name and score of the chosen row are compared; the other rows are not checked.
        EXPECT_EQ((*t)[static_cast<std::size_t>(c.row)].name, c.name);
        EXPECT_EQ((*t)[static_cast<std::size_t>(c.row)].score, c.score);
    }
}

TEST(ScoreFileReader, SavedBackInPlainForm)
{
    QByteArray bytes = tenRows();
    // Blanks and leading zeros are accepted on reading but not kept, so writing gives back the
    // plain tenRows bytes.
    bytes.replace("\"P3\",97", "  \"P3\",  0097");
    const auto t = readScoreFile(bytes);
    ASSERT_TRUE(t);
    EXPECT_EQ((*t)[3], (HighScoreRow{QStringLiteral("P3"), 97}));
    EXPECT_EQ(writeScoreFile(*t), tenRows());
}

TEST(ScoreFileReader, Refuses)
{
    QByteArray nineLines = tenRows();
    // Cuts just before the tenth name, leaving nine complete rows.
    nineLines.truncate(nineLines.lastIndexOf("\"P9\""));
    QByteArray lastScoreMissing = tenRows();
    // Cuts just after the last comma, keeping the tenth name but no score.
    lastScoreMissing.truncate(lastScoreMissing.lastIndexOf(',') + 1);
    // The tenth name opens a quote that never closes before the input ends.
    QByteArray unterminatedLast = nineLines + "\"P9,91\r\n";
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each of these makes the whole read return no table rather than a partial one: a score
    // outside qint16, a score that is not an optional sign directly followed by digits, an empty
    // or quoted score, too few fields, or an unclosed quote; a blank line where a score belongs is
    // an empty score, unlike a blank line where a name belongs.
    const Case cases[] = {
        {"empty input", ""},
        {"only blanks and line ends", "  \r\n\r\n\t"},
        {"nine lines", nineLines},
        {"last score missing", lastScoreMissing},
        {"score 32768", "\"A\",32768\r\n" + tenRows()},
        {"score -32769", "\"A\",-32769\r\n" + tenRows()},
        {"huge score", "\"A\",99999999999999999999\r\n" + tenRows()},
        {"non-numeric score", "\"A\",abc\r\n" + tenRows()},
        {"digits then letters", "\"A\",12x\r\n" + tenRows()},
        {"decimal point", "\"A\",1.0\r\n" + tenRows()},
        {"blank inside a score", "\"A\",1 2\r\n" + tenRows()},
        {"sign alone", "\"A\",-\r\n" + tenRows()},
        {"sign then blank", "\"A\",- 5\r\n" + tenRows()},
        {"empty score", "\"A\",\r\n" + tenRows()},
        {"quoted score", "\"A\",\"5\"\r\n" + tenRows()},
        {"blank line where a score belongs", "\"A\"\r\n\r\n5\r\n" + tenRows()},
        {"unterminated quote in a name", unterminatedLast},
        {"unterminated quote at the start", "\"A,5\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(readScoreFile(c.bytes).has_value());
    }
}

TEST(Ranking, InsertPosition)
{
    const auto defaults = scoresOf(defaultTable());
    const auto sameScores = scoresOf(allA50());
    struct Case {
        const char* what;
        std::array<qint16, kHighScoreRows> scores;
        qint16 score;
        std::optional<int> position;
    };
    // A tie goes above the existing row: the position is the first row whose score is less than or
    // equal to the new one, and nullopt when all ten are higher; for the defaults, 150 passes 200,
    // 180 and 160 and lands at index 3, where 140 stands.
    const Case cases[] = {
        {"equal to rank 10 goes above it", defaults, 20, 9},
        {"between 40 and 20", defaults, 30, 9},
        {"equal to rank 1 goes above it", defaults, 200, 0},
        {"above everything", defaults, 32767, 0},
        {"between 160 and 140", defaults, 150, 3},
        {"equal to a middle row", defaults, 140, 3},
        {"below rank 10", defaults, 10, std::nullopt},
        {"ten equal rows", sameScores, 50, 0},
        {"below ten equal rows", sameScores, 49, std::nullopt},
        {"negative scores", {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10}, -5, 4},
        {"lowest possible", {-1, -2, -3, -4, -5, -6, -7, -8, -9, -32768}, -32768, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(insertPosition(c.scores, c.score), c.position);
    }
}

TEST(Ranking, InsertRowShiftsDownAndDropsRank10)
{
    const HighScoreTable& d = defaultTable();
    const HighScoreRow me{QStringLiteral("me"), 20};

    // Inserting at k shifts rows k to 8 down by one and the old tenth row falls off, so inserting
    // at 9 just replaces the last row.
    const HighScoreTable at9 = insertRow(d, 9, me);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(at9[i], d[i]) << i;
    EXPECT_EQ(at9[9], me);  // the old ("Rivuze vavovuvezuriz", 20) is gone

    const HighScoreTable at0 = insertRow(d, 0, {QStringLiteral("top"), 200});
    EXPECT_EQ(at0[0], (HighScoreRow{QStringLiteral("top"), 200}));
    for (std::size_t i = 1; i < kHighScoreRows; ++i)
        EXPECT_EQ(at0[i], d[i - 1]) << i;

    const HighScoreTable at3 = insertRow(d, 3, {QStringLiteral("mid"), 150});
    EXPECT_EQ(at3[2], d[2]);
    EXPECT_EQ(at3[3].name, QStringLiteral("mid"));
    EXPECT_EQ(at3[4], d[3]);
    EXPECT_EQ(at3[9], d[8]);

    // A position outside 0 to 9, such as -1 or 10, returns the table unchanged.
    EXPECT_EQ(insertRow(d, -1, me), d);
    EXPECT_EQ(insertRow(d, kHighScoreRows, me), d);
}

TEST(Ranking, TenEqualRowsFromAFile)
{
    // Ten identical lines read as a full table; because ties go above, the new 50 takes rank 1 and
    // only the last "A" is dropped, as the written bytes show.
    const auto file = readScoreFile(QByteArray("\"A\",50\r\n").repeated(kHighScoreRows));
    ASSERT_TRUE(file);
    const auto position = insertPosition(scoresOf(*file), 50);
    ASSERT_EQ(position, 0);
    const HighScoreTable after = insertRow(*file, *position, {QStringLiteral("new"), 50});
    EXPECT_EQ(after[0], (HighScoreRow{QStringLiteral("new"), 50}));
    for (std::size_t i = 1; i < kHighScoreRows; ++i)
        EXPECT_EQ(after[i], (HighScoreRow{QStringLiteral("A"), 50})) << i;
    EXPECT_EQ(writeScoreFile(after), "\"new\",50\r\n" + QByteArray("\"A\",50\r\n").repeated(kHighScoreRows - 1));
}

TEST(StorableName, QuotesBecomeApostrophes)
{
    // Only double quotes are changed; commas need nothing because names are written inside quotes.
    EXPECT_EQ(core::storableName(QStringLiteral("\"Ace\" O\"Neil")), QStringLiteral("'Ace' O'Neil"));
    EXPECT_EQ(core::storableName(QString()), QString());
    EXPECT_EQ(core::storableName(QStringLiteral("a, b")), QStringLiteral("a, b"));
}

// A name keeps only what the file holds, so that it reads back exactly as it was entered.
TEST(StorableName, KeepsOnlyWhatTheFileHoldsAndNoControlCharacter)
{
    const struct {
        const char* what;
        QString typed, kept;
    } cases[] = {
        {"the code page's letters and signs", QStringLiteral("Zo\u00EB \u20AC\u0152\u2122\u00FF~"),
         QStringLiteral("Zo\u00EB \u20AC\u0152\u2122\u00FF~")},
        {"letters it lacks", QStringLiteral("Zo\u00E9 \u041F\u0440\u0438 \u0100"), QStringLiteral("Zo\u00E9  ")},
        {"beyond the BMP, and a lone surrogate", QStringLiteral("a\U0001F600b") + QChar(0xD800), QStringLiteral("ab")},
        {"line breaks, tab, escape, DEL",
         QStringLiteral("a\r\nb\tc\x1b\x7f"
                        "d"),
         QStringLiteral("abcd")},
        {"C1 controls, the undefined bytes' too",
         QStringLiteral("a\u0080\u0081\u0085\u009D"
                        "b"),
         QStringLiteral("ab")},
        {"a decomposed accent", QStringLiteral("e\u0301"), QStringLiteral("\u00E9")},
        {"an accent with no composed form", QStringLiteral("q\u0301"), QStringLiteral("q")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // keepableName drops what the code page cannot hold instead of turning it into '?',
        // removes control characters including the C1 ones, and joins a letter with a following
        // accent where a composed form exists; blanks around a dropped word stay, which is why
        // "Zoé  " keeps two.
        EXPECT_EQ(core::keepableName(c.typed), c.kept);
        const QString stored = core::storableName(c.typed);
        EXPECT_EQ(decodeCp1252(encodeCp1252(stored)), stored) << "what is stored reads back unchanged";
        // A '?' in the encoded name would mean a character reached the file without a byte of its
        // own.
        EXPECT_FALSE(encodeCp1252(stored).contains('?'));
    }
    // Both quotes become apostrophes and the line break between them is dropped, so storableName
    // applies both steps.
    EXPECT_EQ(core::storableName(QStringLiteral("\"\n\"")), QStringLiteral("''"));
}

// The build's tool that lays a score.dat beside the program: the default table where there is no
// file, and never a change to a file that is there, whatever it holds.
TEST(DefaultScoreFile, LaidWhereThereIsNoneAndNeverOverAFile)
{
    const QByteArray defaults = writeScoreFile(defaultTable());
    struct Case {
        const char* name;
        std::optional<QByteArray> before;  // the file already there, if any
        QByteArray after;
    };
    const std::vector<Case> cases{
        {"no file yet", std::nullopt, defaults},
        {"a player's table", tenRows(), tenRows()},
        {"a damaged file", QByteArray("\"Ann\",1\r\n"), QByteArray("\"Ann\",1\r\n")},
        {"an empty file", QByteArray(), QByteArray()},
    };
    for (const Case& c : cases) {
        // Each case gets its own empty directory, so the listing check sees only what the tool
        // left there.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("score.dat"));
        if (c.before) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.before);
        }
        // The second run meets the file the first run laid, so it shows that laying the defaults
        // twice changes nothing.
        for (int run = 0; run < 2; ++run) {  // every build runs it
            QProcess tool;
            // The tool's path comes from the macro, and the score file's path is its only
            // argument.
            tool.start(QStringLiteral(TESSALA_DEFAULT_SCORES_TOOL), {path});
            // After 60000 ms of waiting, a tool that hangs fails the case instead of stalling the
            // test.
            ASSERT_TRUE(tool.waitForFinished(60000)) << c.name;
            EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit) << c.name;
            EXPECT_EQ(tool.exitCode(), 0) << c.name << ": " << tool.readAllStandardError().toStdString();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
            EXPECT_EQ(f.readAll(), c.after) << c.name << ", run " << run;
            // QDir::Hidden is included so that a hidden file left by the tool would be caught as
            // well.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"score.dat"})
                << c.name << ": something else left beside it";
        }
    }
    // A fresh directory checks the laid file with the reader itself, not only against the writer's
    // bytes.
    QTemporaryDir dir;
    QFile laid(dir.filePath(QStringLiteral("score.dat")));
    // QProcess::execute waits for the tool to finish, so the file is there to open; its exit code
    // is not checked here.
    QProcess::execute(QStringLiteral(TESSALA_DEFAULT_SCORES_TOOL), {laid.fileName()});
    ASSERT_TRUE(laid.open(QIODevice::ReadOnly));
    EXPECT_EQ(readScoreFile(laid.readAll()), defaultTable()) << "the program reads it as its default table";
}
