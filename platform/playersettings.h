// The player's own settings, kept from one run to the next.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Kept in <configHome>/tessala/settings.ini, in Qt's INI form. Every reading and writing goes to
// the file itself, so two copies of the program never keep a stale choice. It is read only as a
// regular file of at most 64 KiB, opened without waiting (a FIFO is passed over at once), and
// written whole beside it and renamed over it, 0600, its folders made 0700. A file that cannot be
// read counts as no choice made, and one that cannot be written (something else than a file
// stands there) loses the choice at the end of the run; either is said in one line on stderr,
// once, and the game goes on.
class PlayerSettings {
public:
    explicit PlayerSettings(QString configHome);

    QString file() const { return file_; }

    // Whether the player muted the game; false when no choice was kept.
    bool muted();
    void setMuted(bool on);
    // Whether the player asked for less motion (true) or for the full motion whatever the
    // desktop asks (false); nothing when the file says neither. Only the player writes it.
    std::optional<bool> reducedMotion();

private:
    // The file's text (empty when there is none yet), or nothing when it cannot be read (said).
    std::optional<QByteArray> text(const char* whenUnreadable);
    void complain(const char* what);

    QString file_;
    bool complained_ = false;
};

}  // namespace platform
