// Writing a data file whole (the score file, the saved display layout, the settings, the default
// table): the file under its name is always the old content or the new one, never a mix, and a
// write cut off at any moment leaves at most a stray file beside it, which the next write removes.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace core {

// The steps of a whole-file write that touch the disk, in their order.
enum class WriteStep { Open, Chmod, Write, Sync, Rename };

struct WholeFile {
    explicit WholeFile(std::string where, mode_t mode = 0600) : path(std::move(where)), createMode(mode) { }

    std::string path;
    // The permissions a new file is created with, under the umask; with setMode, exactly those
    // afterwards, whatever the umask.
    mode_t createMode;
    std::optional<mode_t> setMode;
    // False: the file is made only where none is, and a file that appeared meanwhile is kept.
    bool replace = true;
    // Failure points for tests: a step refused fails as its system call would (errno EIO), and
    // `write` stands in for writing the bytes to the descriptor.
    std::function<bool(WriteStep)> allow;
    std::function<bool(int fd, std::string_view bytes)> write;
};

// Writes bytes into `path.new` (made afresh: whatever a cut-off write left there goes first, and
// neither a link nor another user's file there is written through), syncs it, renames it over path
// (or links it, when replace is false), and syncs the folder so that the new name lasts too. On
// failure path is untouched, the file beside it removed, and errno says why.
bool writeWholeFile(const WholeFile& file, std::string_view bytes);

// Writes all of bytes at the descriptor's position, through interruptions and short writes.
bool writeAll(int fd, std::string_view bytes);

}  // namespace core
