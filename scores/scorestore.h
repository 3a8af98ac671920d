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
// - load() gives the whole table or nothing (missing, unreadable or damaged
//   file); it never creates or repairs the file.
// - save() replaces the file as a whole: the new table lands completely or the
//   old file stays exactly as it was. It creates dataHome/tessala when needed.
//   The one exception is a score.dat that can be written in a folder that
//   cannot: there is nowhere to build the new file beside it, so it is
//   rewritten in place.
class ScoreStore {
public:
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
    static QString choosePath(const QString& programFolder, const QString& dataHome,
                              bool folderWritable, bool fileWritable);

protected:
    // Writes the bytes of a save to the file being built. Tests override it to
    // make a save fail halfway.
    virtual bool writeBytes(QIODevice& out, const QByteArray& bytes);

private:
    QString m_path;
    bool m_inPlace = false;
    bool m_inDataHome = false;
};

} // namespace scores
