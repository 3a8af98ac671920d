// The player's settings file.
#include "platform/playersettings.h"

#include "core/regularfile.h"
#include "core/wholefile.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

// The file holds one line of ours; anything near this size is not ours.
constexpr qint64 kLargestFile = 64 * 1024;
const QByteArray kSoundSection = QByteArrayLiteral("sound");
const QByteArray kMutedKey = QByteArrayLiteral("muted");
const QByteArray kDisplaySection = QByteArrayLiteral("display");
const QByteArray kReducedMotionKey = QByteArrayLiteral("reduced-motion");

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The value of `key` in `wanted` section, in the INI form Qt's settings also read and write; the
// last one wins.
QByteArray valueIn(const QByteArray& text, const QByteArray& wanted, const QByteArray& key)
{
    QByteArray section, value;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (section == wanted && equals > 0 && line.left(equals).trimmed() == key)
            value = line.mid(equals + 1).trimmed();
    }
    return value;
}

// The folder and the missing ones above it, each made 0700, as the base directory rules ask of
// the user's configuration folders.
bool makeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent == folder || !makeFolder(parent))
        return false;
    return ::mkdir(native(folder).constData(), 0700) == 0 || (errno == EEXIST && QFileInfo(folder).isDir());
}

}  // namespace

PlayerSettings::PlayerSettings(QString configHome) : file_(configHome + QStringLiteral("/tessala/settings.ini")) { }

std::optional<QByteArray> PlayerSettings::text(const char* whenUnreadable)
{
    struct stat st { };
    if (::lstat(native(file_).constData(), &st) != 0 && errno == ENOENT)
        return QByteArray();  // no choice made yet
    // Read as the score file is: only a regular file, never waited on (a FIFO), and small.
    std::optional<QByteArray> text = core::readRegularFile(file_, kLargestFile);
    if (!text)
        complain(whenUnreadable);
    return text;
}

bool PlayerSettings::muted()
{
    const std::optional<QByteArray> t = text("could not be read; the game keeps its sound");
    // Only the word the program writes counts: anything else is no choice.
    return t && valueIn(*t, kSoundSection, kMutedKey) == QByteArrayLiteral("true");
}

std::optional<bool> PlayerSettings::reducedMotion()
{
    const std::optional<QByteArray> t = text("could not be read; the game follows the desktop's motion setting");
    const QByteArray value = t ? valueIn(*t, kDisplaySection, kReducedMotionKey).toLower() : QByteArray();
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    return std::nullopt;
}

void PlayerSettings::setMuted(bool on)
{
    const QByteArray path = native(file_);
    // The player's own choice of motion stays as it was written.
    const std::optional<QByteArray> before = text("could not be read");
    const QByteArray motion = before ? valueIn(*before, kDisplaySection, kReducedMotionKey) : QByteArray();
    QByteArray contents = "[" + kSoundSection + "]\n" + kMutedKey + "=" + (on ? "true" : "false") + "\n";
    if (!motion.isEmpty())
        contents += "\n[" + kDisplaySection + "]\n" + kReducedMotionKey + "=" + motion + "\n";
    // What stands there and is no regular file (a folder, a FIFO, a device) is not replaced.
    struct stat st { };
    const bool present = ::stat(path.constData(), &st) == 0;
    bool ok = (!present || S_ISREG(st.st_mode)) && makeFolder(QFileInfo(file_).absolutePath());
    // A link of the player's to their settings elsewhere stays a link: its file is replaced.
    const QString target = QFileInfo(file_).isSymLink() ? QFileInfo(file_).canonicalFilePath() : file_;
    ok = ok && !target.isEmpty();
    if (ok) {
        // Written beside it, then renamed over it: the file is the old choice or the new one.
        core::WholeFile file(native(target).toStdString(), 0600);
        file.setMode = 0600;
        ok = core::writeWholeFile(file, std::string_view(contents.constData(), std::size_t(contents.size())));
    }
    if (!ok)
        complain("could not be written; the choice of sound lasts until the game ends");
}

void PlayerSettings::complain(const char* what)
{
    if (complained_)
        return;
    complained_ = true;
    std::fprintf(stderr, "tessala: the settings file %s %s\n", qPrintable(file_), what);
}

}  // namespace platform
