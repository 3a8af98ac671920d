// libFuzzer target: the score file reader on arbitrary bytes, and that what it reads is written back faithfully.
#include "core/highscoretable.h"
#include "scores/scorefile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const auto table = scores::readScoreFile(bytes);
    if (!table)
        return 0;

    // Names read from a file are all Windows-1252 already; the one change a
    // write makes is a double quote (possible only in an unquoted name) turned
    // into an apostrophe.
    core::HighScoreTable expected = *table;
    for (core::HighScoreRow& row : expected)
        row.name.replace(QLatin1Char('"'), QLatin1Char('\''));

    const QByteArray written = scores::writeScoreFile(*table);
    const auto back = scores::readScoreFile(written);
    if (!back || *back != expected) {
        std::fprintf(stderr, "score file did not survive a write and a read\n");
        std::abort();
    }
    // Writing is a fixed point after the first round.
    if (scores::writeScoreFile(*back) != written) {
        std::fprintf(stderr, "second write differs from the first\n");
        std::abort();
    }
    return 0;
}
