// Where score.dat lives on this machine, and loading and saving it without ever losing the table.
#pragma once

#include "scores/scorefile.h"

#include <QIODevice>
#include <QString>

#include <optional>

namespace scores {

// The score file on disk.
//
// What a caller relies on:
// - path() is fixed for the life of the store. It is programFolder/score.dat when
//   the program's folder can be written (or the score.dat already there can),
//   otherwise dataHome/tessala/score.dat. The choice is made once, when the
//   store is built, so load() and save() always use the same file.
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
// - Before a save replaces a score.dat that does not load, its bytes are kept
//   beside it as score.dat.damaged (then score.dat.damaged-2, -3, ...: an
//   earlier copy is never overwritten). When the copy cannot be made the save
//   goes on all the same.
class ScoreStore {
public:
    // Far above the 10 lines of a real table, which take a few hundred bytes.
    static constexpr qint64 kMaxFileBytes = 1 << 20;

    // programFolder: the folder holding the executable. dataHome: $XDG_DATA_HOME,
    // or ~/.local/share when that is unset.
    ScoreStore(QString programFolder, QString dataHome);
    virtual ~ScoreStore() = default;

    QString path() const;
    std::optional<core::HighScoreTable> load() const;

    // True when the table lives in the user's data folder and nothing has been saved there yet:
    // the first run of an installed copy, whose empty table is the default one, not a fault.
    bool isFirstRunForUser() const;
    bool save(const core::HighScoreTable& table);

    // Whether a new file can be created in folder: it is asked of the file
    // system by creating (and removing) a probe file, since permission bits say
    // nothing about a read-only mount, and nothing at all to root.
    static bool canCreateFilesIn(const QString& folder);

    // The rule behind path(), apart from the probing.
    static QString choosePath(const QString& programFolder, const QString& dataHome, bool folderWritable,
                              bool fileWritable);

protected:
    // Writes the bytes of a save from the start of the file being built (or of
    // the file rewritten in place). Tests override it to make a save fail halfway.
    virtual bool writeBytes(QIODevice& out, const QByteArray& bytes);

private:
    bool replaceFile(const QString& file, const QByteArray& bytes);
    bool rewriteInPlace(const QString& file, const QByteArray& bytes);

    QString m_path;
    bool m_inPlace = false;
    bool m_inDataHome = false;
};

}  // namespace scores
