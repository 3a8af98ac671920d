// Finds the score file's place once, and loads and saves it atomically.
#include "scores/scorestore.h"

#include "core/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace scores {

namespace {

const QString kFileName = QStringLiteral("score.dat");

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// A rename is only durable once the folder that holds the name is synced too.
void syncFolder(const QString& folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool writeAllAt(int fd, const QByteArray& bytes, off_t at)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), at + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// What the name score.dat stands for. A link is followed as the kernel's protected-symlink rule
// would let it be followed in a folder anyone can write: only a link of the user running the
// game, and then only one step, to a regular file.
struct Resolved {
    enum Kind { Missing, File, Refused } kind;
    QString file;  // the file to read and replace
};

Resolved resolve(const QString& path)
{
    const QByteArray name = native(path);
    struct stat st { };
    if (::lstat(name.constData(), &st) != 0)
        return {errno == ENOENT ? Resolved::Missing : Resolved::Refused, path};
    if (S_ISREG(st.st_mode))
        return {Resolved::File, path};
    if (!S_ISLNK(st.st_mode) || st.st_uid != ::geteuid())
        return {Resolved::Refused, path};

    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
    if (n <= 0 || n >= target.size())
        return {Resolved::Refused, path};
    target.truncate(n);
    // A link cannot be changed, only replaced: the one read must still be the one checked.
    struct stat again { };
    if (::lstat(name.constData(), &again) != 0 || again.st_ino != st.st_ino || again.st_dev != st.st_dev)
        return {Resolved::Refused, path};

    QString file = QFile::decodeName(target);
    if (QDir::isRelativePath(file))
        file = QFileInfo(path).path() + QLatin1Char('/') + file;
    struct stat to { };
    if (::lstat(native(file).constData(), &to) != 0 || !S_ISREG(to.st_mode))
        return {Resolved::Refused, path};
    return {Resolved::File, file};
}

// Copies what fd holds, from its start, to a new file beside `file` that no earlier copy holds.
void keepCopy(int fd, const QString& file, mode_t mode)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return;
    int out = -1;
    QByteArray copyName;
    for (int n = 1; n <= 1000 && out < 0; ++n) {
        copyName = native(file + (n == 1 ? QStringLiteral(".damaged") : QStringLiteral(".damaged-%1").arg(n)));
        out = ::open(copyName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (out < 0 && errno != EEXIST)
            return;
    }
    if (out < 0)
        return;
    char buffer[65536];
    off_t at = 0;
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (!writeAllAt(out, QByteArray::fromRawData(buffer, got), at)) {
            ok = false;
            break;
        }
        at += got;
    }
    // The copy must be on disk before the save replaces what it copies.
    ok = ok && ::fsync(out) == 0;
    ::close(out);
    if (!ok)
        ::unlink(copyName.constData());
}

// A file that is about to be replaced and does not load as a table: its bytes are all that is
// left of the player's table, so they are kept beside it first.
void keepIfDamaged(const QString& file)
{
    const int fd = ::open(native(file).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st { };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const std::optional<QByteArray> bytes = core::readRegularFile(fd, ScoreStore::kMaxFileBytes);
        if (!bytes || !readScoreFile(*bytes))
            keepCopy(fd, file, st.st_mode & 0777);
    }
    ::close(fd);
}

}  // namespace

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
    // Anything at all under the name, a dangling link too, is a file that failed to load.
    struct stat st { };
    return m_inDataHome && ::lstat(native(m_path).constData(), &st) != 0 && errno == ENOENT;
}

QString ScoreStore::path() const { return m_path; }

std::optional<core::HighScoreTable> ScoreStore::load() const
{
    const Resolved at = resolve(m_path);
    if (at.kind != Resolved::File)
        return std::nullopt;
    const std::optional<QByteArray> bytes = core::readRegularFile(at.file, kMaxFileBytes, core::FollowLinks::No);
    if (!bytes)
        return std::nullopt;
    return readScoreFile(*bytes);
}

bool ScoreStore::save(const core::HighScoreTable& table)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_inPlace && !QDir().mkpath(folder))
        return false;
    const Resolved at = resolve(m_path);
    if (at.kind == Resolved::Refused)
        return false;
    if (at.kind == Resolved::File)
        keepIfDamaged(at.file);
    const QByteArray bytes = writeScoreFile(table);
    if (m_inPlace && at.kind == Resolved::File)
        return rewriteInPlace(at.file, bytes);
    return replaceFile(at.file, bytes);
}

bool ScoreStore::replaceFile(const QString& file, const QByteArray& bytes)
{
    const QByteArray temp = native(file + QStringLiteral(".new"));
    // One fixed name for the file being built: what a save cut off before its rename left
    // behind goes now. A name another user holds cannot be removed, and the open below refuses it.
    ::unlink(temp.constData());
    struct stat old { };
    const bool replacing = ::lstat(native(file).constData(), &old) == 0 && S_ISREG(old.st_mode);
    // Until it has the old file's permissions, no one else may open it.
    const int fd
        = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, replacing ? 0600 : 0666);
    if (fd < 0)
        return false;
    bool ok = !replacing || ::fchmod(fd, old.st_mode & 0777) == 0;
    if (ok) {
        QFile out;
        // Unbuffered, so that a short write shows in write()'s result.
        ok = out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
            && writeBytes(out, bytes) && out.size() == bytes.size();
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.constData(), native(file).constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());  // the old file is untouched
        return false;
    }
    syncFolder(QFileInfo(file).absolutePath());
    return true;
}

bool ScoreStore::rewriteInPlace(const QString& file, const QByteArray& bytes)
{
    const int fd = ::open(native(file).constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // The old bytes, to be put back should the write fail halfway (a file too large to be a
    // table is no table to put back).
    const std::optional<QByteArray> old = core::readRegularFile(fd, kMaxFileBytes);
    auto giveUp = [&] {
        if (old) {
            writeAllAt(fd, *old, 0);
            ::fsync(fd);
        }
        ::ftruncate(fd, st.st_size);  // drops what the reservation added
        ::close(fd);
        return false;
    };

    // Space first: a full disk fails here, before any byte of the table changes. A file system
    // that cannot reserve ahead gets the write alone.
    const int reserved = ::posix_fallocate(fd, 0, off_t(bytes.size()));
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != ENOSYS) {
        ::ftruncate(fd, st.st_size);
        ::close(fd);
        return false;
    }
    QFile out;
    if (::lseek(fd, 0, SEEK_SET) != 0
        || !out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
        || !writeBytes(out, bytes))
        return giveUp();
    out.close();
    // The length last: a shorter table leaves no tail of the old one.
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0)
        return giveUp();
    ::close(fd);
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

QString ScoreStore::choosePath(const QString& programFolder, const QString& dataHome, bool folderWritable,
                               bool fileWritable)
{
    if (folderWritable || fileWritable)
        return QDir(programFolder).filePath(kFileName);
    return QDir(dataHome).filePath(QStringLiteral("tessala/") + kFileName);
}

bool ScoreStore::writeBytes(QIODevice& out, const QByteArray& bytes) { return out.write(bytes) == bytes.size(); }

}  // namespace scores
