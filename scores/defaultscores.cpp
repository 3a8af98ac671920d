// Build-time tool: lays the default high-score table, in the bytes the program itself writes, in a
// score file that does not exist yet, so that a copy of the program carries its table. A file
// already there, whatever it holds, is left alone: it may hold a player's scores.
//
//   tessala_default_scores PATH
#include "core/wholefile.h"
#include "scores/scorefile.h"

#include <QByteArray>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessala_default_scores PATH\n");
        return 2;
    }
    const std::string path = argv[1];
    if (::access(path.c_str(), F_OK) == 0 || errno != ENOENT)
        return 0;

    // Built whole beside it, then linked in place: a link never replaces a file that appeared
    // meanwhile, and a build stopped half-way leaves no half-written table. The table gets the mode
    // any new file of the user gets.
    const QByteArray table = scores::writeScoreFile(core::defaultTable());
    core::WholeFile file(path, 0666);
    file.replace = false;
    if (!core::writeWholeFile(file, std::string_view(table.constData(), std::size_t(table.size())))) {
        std::fprintf(stderr, "tessala_default_scores: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}
