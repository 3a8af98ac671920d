// The player's settings file.
#include "platform/playersettings.h"

#include <QFileInfo>
#include <QSettings>

#include <cstdio>

namespace platform {

namespace {
const QString kMutedKey = QStringLiteral("sound/muted");
const QString kReducedMotionKey = QStringLiteral("display/reduced-motion");
}  // namespace

PlayerSettings::PlayerSettings(QString configHome) : file_(configHome + QStringLiteral("/tessala/settings.ini")) { }

bool PlayerSettings::muted()
{
    // Something other than a file in its place (a folder, say) reads as nothing at all.
    const QFileInfo info(file_);
    QSettings settings(file_, QSettings::IniFormat);
    if ((info.exists() && !info.isFile()) || settings.status() != QSettings::NoError) {
        complain("could not be read; the game keeps its sound");
        return false;
    }
    // Only the word the program writes counts: anything else is no choice.
    return settings.value(kMutedKey).toString() == QLatin1String("true");
}

void PlayerSettings::setMuted(bool on)
{
    QSettings settings(file_, QSettings::IniFormat);
    settings.setValue(kMutedKey, on);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        complain("could not be written; the choice of sound lasts until the game ends");
}

std::optional<bool> PlayerSettings::reducedMotion()
{
    const QFileInfo info(file_);
    QSettings settings(file_, QSettings::IniFormat);
    if ((info.exists() && !info.isFile()) || settings.status() != QSettings::NoError) {
        complain("could not be read; the game follows the desktop's motion setting");
        return std::nullopt;
    }
    const QString value = settings.value(kReducedMotionKey).toString().trimmed().toLower();
    if (value == QLatin1String("true"))
        return true;
    if (value == QLatin1String("false"))
        return false;
    return std::nullopt;
}

void PlayerSettings::complain(const char* what)
{
    if (complained_)
        return;
    complained_ = true;
    std::fprintf(stderr, "tessala: the settings file %s %s\n", qPrintable(file_), what);
}

}  // namespace platform
