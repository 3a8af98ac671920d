// Finds the score file's place once, and loads and saves it atomically.
#include "scores/scorestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

namespace scores {

namespace {

const QString kFileName = QStringLiteral("score.dat");

// A rename is only durable once the folder that holds the name is synced too.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

ScoreStore::ScoreStore(QString programFolder, QString dataHome)
{
    const bool folderWritable = canCreateFilesIn(programFolder);
    bool fileWritable = false;
    if (!folderWritable) {
        // Opening for read and write neither truncates nor touches the contents.
        QFile existing(QDir(programFolder).filePath(kFileName));
        fileWritable = QFileInfo(existing).isFile() && existing.open(QIODevice::ReadWrite);
    }
    m_path = choosePath(programFolder, dataHome, folderWritable, fileWritable);
    m_inPlace = !folderWritable && fileWritable;
    m_inDataHome = !folderWritable && !fileWritable;
}

bool ScoreStore::isFirstRunForUser() const
{
    return m_inDataHome && !QFileInfo::exists(m_path);
}

QString ScoreStore::path() const
{
    return m_path;
}

std::optional<core::HighScoreTable> ScoreStore::load() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return readScoreFile(bytes);
}

bool ScoreStore::save(const core::HighScoreTable& table)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_inPlace && !QDir().mkpath(folder))
        return false;

    QSaveFile out(m_path);
    out.setDirectWriteFallback(m_inPlace);
    // Unbuffered, so that a short write shows in write()'s result: a buffered
    // QSaveFile flushes a short write at commit() without noticing, and renames
    // a cut-off file over the old one.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray bytes = writeScoreFile(table);
    if (!writeBytes(out, bytes) || out.size() != bytes.size()) {
        out.cancelWriting();  // the temporary file goes with `out`; the old file is untouched
        return false;
    }
    // commit() flushes, syncs the new file to disk and renames it over the old one.
    if (!out.commit())
        return false;
    syncFolder(folder);
    return true;
}

bool ScoreStore::canCreateFilesIn(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tessala-probe-XXXXXX")));
    return probe.open();
}

QString ScoreStore::choosePath(const QString& programFolder, const QString& dataHome,
                               bool folderWritable, bool fileWritable)
{
    if (folderWritable || fileWritable)
        return QDir(programFolder).filePath(kFileName);
    return QDir(dataHome).filePath(QStringLiteral("tessala/") + kFileName);
}

bool ScoreStore::writeBytes(QIODevice& out, const QByteArray& bytes)
{
    return out.write(bytes) == bytes.size();
}

} // namespace scores
