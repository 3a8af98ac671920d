// Build-time generator of the game's pictures (PNG) and sounds (WAV under .dat names).
#include "assets/board_art.h"
#include "assets/panel_art.h"
#include "assets/sound_synth.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "tessala_assetgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writeArtAt(const QString& dir, int density)
{
    const art::DensityScope scope(density);
    art::ArtList pictures;
    art::addBoardArt(pictures);
    art::addPanelArt(pictures);
    const QString suffix = density > 1 ? QStringLiteral("@%1x").arg(density) : QString();
    for (const auto& [name, image] : pictures) {
        const QString path = dir + QLatin1Char('/') + name + suffix + QStringLiteral(".png");
        // Written through a temporary file so a build that stops half-way leaves no truncated picture behind.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
            std::fprintf(stderr, "tessala_assetgen: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

bool writeSounds(const QString& dir)
{
    for (const auto& [name, bytes] : sound::allSounds())
        if (!writeFile(dir + QLatin1Char('/') + name, bytes))
            return false;
    return true;
}

// The offscreen platform's complaint about a missing runtime folder is noise in a build log.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtFatalMsg && message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "tessala_assetgen: %s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietHandler);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The pictures of one density (1, 2 or 3 picture pixels per board pixel; the finer ones named
    // name@2x and name@3x as the toolkit names them), or the sounds.
    const bool art = args.size() == 4 && args[1] == QLatin1String("--art");
    const int density = art ? args[3].toInt() : 0;
    if (!(art && density >= 1 && density <= 3) && !(args.size() == 3 && args[1] == QLatin1String("--sounds"))) {
        std::fprintf(stderr, "usage: tessala_assetgen --art DIR DENSITY | --sounds DIR\n");
        return 2;
    }
    const QString dir = args[2];
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "tessala_assetgen: cannot create %s\n", qPrintable(dir));
        return 1;
    }
    const bool ok = art ? writeArtAt(dir, density) : writeSounds(dir);
    return ok ? 0 : 1;
}
