#include "core/wholefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace core {

namespace {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool writeWholeFile(const WholeFile& file, std::string_view bytes)
{
    auto step = [&](WriteStep s) {
        if (!file.allow || file.allow(s))
            return true;
        errno = EIO;
        return false;
    };
    const std::string beside = file.path + ".new";
    // One fixed name for the file being built: what a write cut off before its rename left
    // behind goes now. A name another user holds cannot be removed, and the open below refuses it.
    ::unlink(beside.c_str());
    const int fd = step(WriteStep::Open)
        ? ::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, file.createMode)
        : -1;
    if (fd < 0)
        return false;
    // errno of the first step that failed.
    int failure = 0;
    auto check = [&](bool done) {
        if (!done && failure == 0)
            failure = errno != 0 ? errno : EIO;
        return done;
    };
    bool ok = check(!file.setMode || (step(WriteStep::Chmod) && ::fchmod(fd, *file.setMode) == 0));
    ok = ok && check(step(WriteStep::Write) && (file.write ? file.write(fd, bytes) : writeAll(fd, bytes)));
    ok = ok && check(step(WriteStep::Sync) && ::fsync(fd) == 0);
    ok = check(::close(fd) == 0) && ok;
    ok = ok
        && check(step(WriteStep::Rename)
                 && (file.replace ? ::rename(beside.c_str(), file.path.c_str()) == 0
                                  : ::link(beside.c_str(), file.path.c_str()) == 0 || errno == EEXIST));
    if (!ok || !file.replace)
        ::unlink(beside.c_str());
    if (!ok) {
        errno = failure;
        return false;
    }
    // A new name is only durable once the folder that holds it is synced too.
    if (const int dir = ::open(folderOf(file.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        if (step(WriteStep::Sync))
            ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace core
