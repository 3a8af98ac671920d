// Folders and files of the player's alone: made 0700 and 0600, and checked before every use
// (owner, mode, no link), so that nothing another user can open, plant or hold decides for the
// player. Plain POSIX, no Qt: the display's watcher uses it too.
#pragma once

#include <string>

namespace platform {

// Whether path is a folder of this user's alone: not a link, owned by the user, and neither
// group nor others may enter, read or write it.
bool isPrivateFolder(const std::string& path);

// A folder of the user's alone: `runtime` when it is one (the user's runtime folder), else
// <temp>/tessala-<uid>, made 0700 when missing; a folder of the user's under that name that lets
// others in is closed to them first. Empty when neither can be had: no such runtime folder, and
// the name in `temp` is taken by another user or by a link, or `temp` lets others rename what
// lies in it (writable by others without the sticky bit).
std::string privateFolder(const std::string& runtime, const std::string& temp);

// Opens path for reading and writing without following a link, creating it 0600 when `create`
// says so and it is missing. -1, with errno set, unless what is open is a regular file of this
// user's that neither group nor others may read or write.
int openPrivateFile(const std::string& path, bool create = true);

}  // namespace platform
