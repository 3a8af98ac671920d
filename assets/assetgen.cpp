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

bool writeArt(const QString& dir)
{
    art::ArtList pictures;
    art::addBoardArt(pictures);
    art::addPanelArt(pictures);
    for (const auto& [name, image] : pictures) {
        const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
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
    if (args.size() != 3 || (args[1] != QLatin1String("--art") && args[1] != QLatin1String("--sounds"))) {
        std::fprintf(stderr, "usage: tessala_assetgen --art DIR | --sounds DIR\n");
        return 2;
    }
    const QString dir = args[2];
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "tessala_assetgen: cannot create %s\n", qPrintable(dir));
        return 1;
    }
    const bool ok = args[1] == QLatin1String("--art") ? writeArt(dir) : writeSounds(dir);
    return ok ? 0 : 1;
}
