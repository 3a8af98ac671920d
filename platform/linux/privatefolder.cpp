// The player's private folder and the files the program keeps in it.
#include "platform/linux/privatefolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

constexpr mode_t kOthersAccess = S_IRWXG | S_IRWXO;

}  // namespace

bool isPrivateFolder(const std::string& path)
{
    struct stat st { };
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & kOthersAccess) == 0;
}

std::string privateFolder(const std::string& runtime, const std::string& temp)
{
    if (isPrivateFolder(runtime))
        return runtime;
    struct stat parent { };
    if (temp.empty() || ::stat(temp.c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode))
        return {};
    // Where others may write without the sticky bit, they may also rename our folder away and put
    // one of theirs in its place between our check and our use.
    if ((parent.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (parent.st_mode & S_ISVTX) == 0)
        return {};
    const std::string folder = temp + "/tessala-" + std::to_string(::geteuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // Ours but open to others (the user changed its mode): closed first. Whatever others could
    // put in it meanwhile is theirs, and every file is checked for its owner before use.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st { };
    const bool ours = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (ours && (st.st_mode & kOthersAccess) != 0)
        ::fchmod(fd, 0700);
    ::close(fd);
    return ours && isPrivateFolder(folder) ? folder : std::string();
}

int openPrivateFile(const std::string& path, bool create)
{
    const int fd
        = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return -1;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & kOthersAccess) != 0) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

}  // namespace platform
