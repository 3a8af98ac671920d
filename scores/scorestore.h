// Where score.dat lives on this machine, and loading and saving it without ever losing the table.
#pragma once

#include "core/endhold.h"
#include "scores/scorefile.h"

#include <QIODevice>
#include <QString>

#include <chrono>
#include <optional>

namespace scores {

// The score file on disk.
//
// What a caller relies on:
// - path() is programFolder/score.dat when the program's folder can be written
//   (or the score.dat already there can), otherwise dataHome/tessala/score.dat.
//   The choice is made when the store is built, so load() and save() use the
//   same file; it changes only when a save moves the table to the data home
//   (see the damaged file below).
// - score.dat is read and written only as a regular file of at most
//   kMaxFileBytes. A symbolic link in its place is followed only when it
//   belongs to the user running the game and leads straight to a regular file
//   (another user may have planted it in a folder others can write); then the
//   file it leads to is the score file.
// - load() gives the whole table or nothing (missing, unreadable or damaged
//   file, anything but such a file or link); it never creates or repairs it.
// - save() replaces the file as a whole: the new table lands completely or the
//   old file stays exactly as it was. It creates dataHome/tessala when needed.
//   The new file is built beside the old one as score.dat.new, so a save cut
//   off before its rename leaves only that name, which the next save clears.
//   A score.dat that can be written in a folder that cannot is rewritten in
//   place: its space is reserved before any byte changes, and a write that
//   fails puts the old bytes back. A save refuses (false) what load() would
//   not read: a link of another user, a link to anything but a regular file,
//   a FIFO, a folder, a device.
// - A score.dat that does not load (damaged) is never overwritten unless its bytes are safe
//   first. They are kept beside it, at no cost that grows with the file: by a second name for
//   the same file (score.dat.damaged, then score.dat.damaged-2, ...: an earlier one is never
//   replaced), else by renaming it to that name, else by a copy when the file is no larger than
//   kMaxFileBytes. When none of these can be made (the folder cannot be written, the disk is
//   full, the file is huge), the damaged file is left untouched and the new table is saved in
//   dataHome/tessala/score.dat instead; from then on path() is that file, and a later store
//   chooses it too, as long as the damaged file beside the program does not load.
// - A save that fails after it kept a damaged file puts the names back as they were when it can;
//   the damaged bytes stay on disk either way.
// - A score.dat that is not a regular file (a FIFO, a folder, a device, a link save() refuses)
//   counts as damaged and cannot be kept aside: it is left as it is and the table goes to
//   dataHome/tessala/score.dat, as above.
// - In the data home as beside the program, a score.dat that can be written in a folder that
//   cannot is rewritten in place. Folders the store makes in the data home are 0700 and a new
//   score.dat there 0600: they are the player's alone.
// - lockFolder() is the score folder's lock, for two copies on one file (see FolderLock).
class ScoreStore {
public:
    // Far above the 10 lines of a real table, which take a few hundred bytes.
    static constexpr qint64 kMaxFileBytes = 1 << 20;

    // programFolder: the folder holding the executable. dataHome: $XDG_DATA_HOME,
    // or ~/.local/share when that is unset. endHold: held for the length of a save, so that the
    // program's end waits for it (none: nothing holds).
    ScoreStore(QString programFolder, QString dataHome, core::EndHold* endHold = nullptr);
    virtual ~ScoreStore() = default;

    QString path() const;
    std::optional<core::HighScoreTable> load() const;

    // The score folder's lock: an exclusive flock on the folder that holds path(), held while a
    // table is read, ranked against and saved (HighScores::enter), so that two copies on one
    // file (two users of a program folder they share) never save at once, nor save over a row
    // the other just saved. Anyone who can open the folder can hold it: it is waited on for
    // folderLockWait() at most, and then the save goes on without it. A save holds it for
    // milliseconds, so a holder past that is no save in progress but a program that keeps it,
    // which may delay this copy's save but neither stops it nor loses the score.
    class FolderLock {
    public:
        FolderLock() = default;
        explicit FolderLock(int fd) : fd_(fd) { }
        FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
        FolderLock& operator=(FolderLock&&) = delete;
        ~FolderLock();
        bool held() const { return fd_ >= 0; }

    private:
        int fd_ = -1;
    };
    static constexpr std::chrono::milliseconds kFolderLockWait{2000};
    // Not held when the folder does not exist yet, or cannot be opened, or stayed held by
    // another program for the whole wait (said in one line on standard error).
    FolderLock lockFolder() const;
    void setFolderLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }

    // What a save did. True when the table landed.
    struct Saved {
        bool saved = false;
        QString keptAs;  // where a damaged score.dat's bytes were kept, when they were
        QString movedTo;  // the file the table went to instead of path() at the start of the save
        explicit operator bool() const { return saved; }
    };

    // True when the table lives in the user's data folder and nothing has been saved there yet:
    // the first run of an installed copy, whose empty table is the default one, not a fault.
    bool isFirstRunForUser() const;
    Saved save(const core::HighScoreTable& table);

    // Whether a new file can be created in folder: it is asked of the file
    // system by creating (and removing) a probe file, since permission bits say
    // nothing about a read-only mount, and nothing at all to root.
    static bool canCreateFilesIn(const QString& folder);

    // The rule behind path(), apart from the probing.
    static QString choosePath(const QString& programFolder, const QString& dataHome, bool folderWritable,
                              bool fileWritable);

    // Each step of a save that touches the disk: a failure point for tests.
    enum class Step { Open, Write, Sync, Rename, Link, MoveAside, Copy, Remove, Truncate, Reserve, Chmod, MakeFolder };

protected:
    // Whether the step may go ahead; a refused step fails as the system call would. Tests
    // override it to fail a save at an exact point.
    virtual bool allow(Step step);

    // Writes the bytes of a save from the start of the file being built (or of
    // the file rewritten in place). Tests override it to make a save fail halfway.
    virtual bool writeBytes(QIODevice& out, const QByteArray& bytes);

private:
    // allow(), with errno set as a failed call would set it.
    bool allowed(Step step);
    bool replaceFile(const QString& file, const QByteArray& bytes);
    bool rewriteInPlace(const QString& file, const QByteArray& bytes);
    bool writeAllAt(int fd, const QByteArray& bytes, off_t at);
    // Keeps a damaged file's bytes beside it; how, and under which name.
    enum class Kept { No, Linked, Renamed, Copied };
    Kept keepAside(const QString& file, QString& keptAs);
    bool copyTo(int fd, const QByteArray& name, mode_t mode);
    void undoKeep(Kept kept, const QString& file, const QString& keptAs);
    Saved saveInDataHome(const QByteArray& bytes);
    bool makeFolder(const QString& folder);

    QString m_path;
    QString m_dataHomePath;
    bool m_inPlace = false;
    bool m_inDataHome = false;
    core::EndHold* m_endHold = nullptr;
    std::chrono::milliseconds m_lockWait = kFolderLockWait;
};

}  // namespace scores
