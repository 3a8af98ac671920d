// Build-time tool: lays the default high-score table, in the bytes the program itself writes, in a
// score file that does not exist yet, so that a copy of the program carries its table. A file
// already there, whatever it holds, is left alone: it may hold a player's scores.
//
//   tessala_default_scores PATH
#include "scores/scorefile.h"

#include <QByteArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<std::size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        left -= n;
    }
    return ::fsync(fd) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessala_default_scores PATH\n");
        return 2;
    }
    const std::string path = argv[1];
    if (::access(path.c_str(), F_OK) == 0 || errno != ENOENT)
        return 0;

    // Built whole under another name, then linked in place: link() never replaces a file that
    // appeared meanwhile, and a build stopped half-way leaves no half-written table.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        std::fprintf(stderr, "tessala_default_scores: cannot create a file beside %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // mkstemp makes the file private; the table gets the mode any new file of the user gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const bool written = writeAll(fd, scores::writeScoreFile(core::defaultTable())) && ::fchmod(fd, 0666 & ~mask) == 0;
    const int writeErrno = errno;
    ::close(fd);
    const bool linked = written && (::link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST);
    const int linkErrno = errno;
    ::unlink(temp.c_str());
    if (!linked) {
        std::fprintf(stderr, "tessala_default_scores: cannot write %s: %s\n", path.c_str(),
                     std::strerror(written ? linkErrno : writeErrno));
        return 1;
    }
    return 0;
}
