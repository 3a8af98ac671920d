// Finds the score file's place once, and loads and saves it atomically.
#include "scores/scorestore.h"

#include "core/filelock.h"
#include "core/regularfile.h"
#include "core/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

namespace scores {

namespace {

const QString kFileName = QStringLiteral("score.dat");

QByteArray native(const QString& path) { return QFile::encodeName(path); }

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

// Whether the file under the name loads as a table: only what load() would read counts.
bool loads(const QString& file)
{
    const std::optional<QByteArray> bytes
        = core::readRegularFile(file, ScoreStore::kMaxFileBytes, core::FollowLinks::No);
    return bytes && readScoreFile(*bytes);
}

QString keptName(const QString& file, int n)
{
    return file + (n == 1 ? QStringLiteral(".damaged") : QStringLiteral(".damaged-%1").arg(n));
}

constexpr int kMaxKeptNames = 1000;

// A regular score.dat that can be written where its folder cannot: it is rewritten in place.
bool onlyFileWritable(const QString& path)
{
    if (ScoreStore::canCreateFilesIn(QFileInfo(path).absolutePath()))
        return false;
    struct stat st { };
    if (::lstat(native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Opening for reading and writing neither truncates nor touches the contents.
    const int fd = ::open(native(path).constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

}  // namespace

ScoreStore::ScoreStore(QString programFolder, QString dataHome, core::EndHold* endHold)
    : m_dataHomePath(QDir::isAbsolutePath(dataHome) ? QDir(dataHome).filePath(QStringLiteral("tessala/") + kFileName)
                                                    : QString())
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
    m_inDataHome = !m_dataHomePath.isEmpty() && m_path == m_dataHomePath;
    m_endHold = endHold;
    // A table that an earlier save had to put in the data home, beside a damaged file (or
    // something else than a file) it left untouched, is the table as long as that does not load.
    const Resolved here = resolve(m_path);
    if (!m_inDataHome && !m_dataHomePath.isEmpty()
        && (here.kind == Resolved::Refused || (here.kind == Resolved::File && !loads(here.file)))
        && QFileInfo::exists(m_dataHomePath))
        m_inDataHome = true;
    if (m_inDataHome) {
        m_path = m_dataHomePath;
        m_inPlace = onlyFileWritable(m_path);
    }
}

ScoreStore::FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

ScoreStore::FolderLock ScoreStore::lockFolder() const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    if (core::lockWithin(fd, m_lockWait))
        return FolderLock(fd);
    ::close(fd);
    std::fprintf(stderr,
                 "tessala: the score folder %s stayed locked by another program; the score is saved all the same\n",
                 qPrintable(folder));
    return {};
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

bool ScoreStore::allow(Step) { return true; }

bool ScoreStore::allowed(Step step)
{
    if (allow(step))
        return true;
    errno = EIO;
    return false;
}

ScoreStore::Saved ScoreStore::save(const core::HighScoreTable& table)
{
    // A file rewritten in place and cut halfway would be half old, half new: the program's end
    // waits for the save. A save takes milliseconds on a sound disk.
    const core::EndHeld held(m_endHold);
    const QByteArray bytes = writeScoreFile(table);
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_inPlace && !makeFolder(folder))
        return {};
    const Resolved at = resolve(m_path);
    // Something else than a file, or a link that is not to be followed: like a damaged file that
    // cannot be kept aside, it stays as it is.
    if (at.kind == Resolved::Refused)
        return saveInDataHome(bytes);

    Saved result;
    Kept kept = Kept::No;
    if (at.kind == Resolved::File && !loads(at.file)) {
        // Its bytes are all that is left of the player's table.
        kept = keepAside(at.file, result.keptAs);
        if (kept == Kept::No)
            return saveInDataHome(bytes);
    }
    // A file that was renamed aside is no longer there to rewrite in place.
    const bool inPlace = m_inPlace && at.kind == Resolved::File && kept != Kept::Renamed;
    result.saved = inPlace ? rewriteInPlace(at.file, bytes) : replaceFile(at.file, bytes);
    if (!result.saved) {
        undoKeep(kept, at.file, result.keptAs);
        result.keptAs.clear();
    }
    return result;
}

// The damaged file stays as it is; the table goes to the player's own data folder.
ScoreStore::Saved ScoreStore::saveInDataHome(const QByteArray& bytes)
{
    if (m_dataHomePath.isEmpty() || m_path == m_dataHomePath)
        return {};
    if (!makeFolder(QFileInfo(m_dataHomePath).absolutePath()))
        return {};
    const Resolved at = resolve(m_dataHomePath);
    // Whatever stands there already and does not load is no table to replace unseen.
    if (at.kind == Resolved::Refused || (at.kind == Resolved::File && !loads(at.file)))
        return {};
    const bool inPlace = at.kind == Resolved::File && onlyFileWritable(at.file);
    if (!(inPlace ? rewriteInPlace(at.file, bytes) : replaceFile(at.file, bytes)))
        return {};
    m_path = m_dataHomePath;
    m_inPlace = inPlace;
    m_inDataHome = true;
    return {true, QString(), m_path};
}

// The folder and the missing ones above it, each made 0700, as the base directory rules ask of
// the user's data folders: the player's scores are theirs to show.
bool ScoreStore::makeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!allow(Step::MakeFolder))
        return false;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent == folder || !makeFolder(parent))
        return false;
    return ::mkdir(native(folder).constData(), 0700) == 0 || (errno == EEXIST && QFileInfo(folder).isDir());
}

ScoreStore::Kept ScoreStore::keepAside(const QString& file, QString& keptAs)
{
    const QByteArray from = native(file);
    // A second name for the same file: instant, no space, and score.dat stays until the new
    // table replaces it.
    bool linkRefused = false;
    for (int n = 1; n <= kMaxKeptNames && !linkRefused; ++n) {
        keptAs = keptName(file, n);
        if (allowed(Step::Link) && ::link(from.constData(), native(keptAs).constData()) == 0)
            return Kept::Linked;
        linkRefused = errno != EEXIST;
    }
    // Some file systems have no second names: the file itself moves, never over another.
    bool renameRefused = false;
    for (int n = 1; n <= kMaxKeptNames && !renameRefused; ++n) {
        keptAs = keptName(file, n);
        if (allowed(Step::MoveAside)
            && ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, native(keptAs).constData(), RENAME_NOREPLACE) == 0)
            return Kept::Renamed;
        renameRefused = errno != EEXIST;
    }
    // A copy, only of a file small enough that it costs no time to speak of.
    const int fd = ::open(from.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        keptAs.clear();
        return Kept::No;
    }
    struct stat st { };
    bool copied = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes) {
        for (int n = 1; n <= kMaxKeptNames && !copied; ++n) {
            keptAs = keptName(file, n);
            errno = 0;
            copied = copyTo(fd, native(keptAs), st.st_mode & 0777);
            if (!copied && errno != EEXIST)
                break;
        }
    }
    ::close(fd);
    if (!copied)
        keptAs.clear();
    return copied ? Kept::Copied : Kept::No;
}

// Copies what fd holds, from its start, to a new file under name; false with errno EEXIST when
// the name is taken.
bool ScoreStore::copyTo(int fd, const QByteArray& name, mode_t mode)
{
    const std::optional<QByteArray> bytes
        = ::lseek(fd, 0, SEEK_SET) == 0 ? core::readRegularFile(fd, kMaxFileBytes) : std::nullopt;
    if (!bytes)
        return false;
    if (!allow(Step::Copy)) {
        errno = EIO;
        return false;
    }
    const int out = allow(Step::Open)
        ? ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode)
        : (errno = EIO, -1);
    if (out < 0)
        return false;
    // The copy must be on disk before the save replaces what it copies.
    bool ok = writeAllAt(out, *bytes, 0) && allow(Step::Sync) && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    if (!ok) {
        ::unlink(name.constData());
        errno = EIO;
    }
    return ok;
}

// A save that failed after keeping a damaged file: the names as they were before it.
void ScoreStore::undoKeep(Kept kept, const QString& file, const QString& keptAs)
{
    const QByteArray name = native(keptAs);
    switch (kept) {
    case Kept::No: return;
    case Kept::Linked:
    case Kept::Copied:
        // score.dat still holds the damaged bytes itself.
        if (allow(Step::Remove))
            ::unlink(name.constData());
        return;
    case Kept::Renamed:
        if (allow(Step::MoveAside))
            ::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, native(file).constData(), RENAME_NOREPLACE);
        return;
    }
}

bool ScoreStore::writeAllAt(int fd, const QByteArray& bytes, off_t at)
{
    if (!allow(Step::Write)) {
        errno = EIO;
        return false;
    }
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

bool ScoreStore::replaceFile(const QString& file, const QByteArray& bytes)
{
    struct stat old { };
    const bool replacing = ::lstat(native(file).constData(), &old) == 0 && S_ISREG(old.st_mode);
    // Until it has the old file's permissions, no one else may open it.
    // A new file in the data home is the player's alone; beside the program, as the umask says.
    const bool shared = QFileInfo(file).absolutePath() != QFileInfo(m_dataHomePath).absolutePath();
    core::WholeFile whole(native(file).toStdString(), replacing || !shared ? 0600 : 0666);
    if (replacing)
        whole.setMode = old.st_mode & 0777;
    whole.allow = [this](core::WriteStep step) {
        switch (step) {
        case core::WriteStep::Open: return allow(Step::Open);
        case core::WriteStep::Chmod: return allow(Step::Chmod);
        case core::WriteStep::Write: return allow(Step::Write);
        case core::WriteStep::Sync: return allow(Step::Sync);
        case core::WriteStep::Rename: return allow(Step::Rename);
        }
        return false;
    };
    whole.write = [this](int fd, std::string_view text) {
        const QByteArray raw = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
        QFile out;
        // Unbuffered, so that a short write shows in write()'s result.
        return out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
            && writeBytes(out, raw) && out.size() == raw.size();
    };
    return core::writeWholeFile(whole, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

bool ScoreStore::rewriteInPlace(const QString& file, const QByteArray& bytes)
{
    const int fd
        = allow(Step::Open) ? ::open(native(file).constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC) : -1;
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
        // Putting the old bytes back is not a step that may fail in tests: what they check
        // is that a failed save leaves them.
        if (old) {
            for (qsizetype done = 0; done < old->size();) {
                const ssize_t n = ::pwrite(fd, old->constData() + done, size_t(old->size() - done), off_t(done));
                if (n <= 0 && errno != EINTR)
                    break;
                done += std::max<ssize_t>(n, 0);
            }
            ::fsync(fd);
        }
        ::ftruncate(fd, st.st_size);  // drops what the reservation added
        ::close(fd);
        return false;
    };

    // Space first: a full disk fails here, before any byte of the table changes. A file system
    // that cannot reserve ahead gets the write alone.
    const int reserved = allow(Step::Reserve) ? ::posix_fallocate(fd, 0, off_t(bytes.size())) : EIO;
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != ENOSYS) {
        ::ftruncate(fd, st.st_size);
        ::close(fd);
        return false;
    }
    QFile out;
    if (::lseek(fd, 0, SEEK_SET) != 0 || !allow(Step::Write)
        || !out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
        || !writeBytes(out, bytes))
        return giveUp();
    out.close();
    // The length last: a shorter table leaves no tail of the old one.
    if (!allow(Step::Truncate) || ::ftruncate(fd, off_t(bytes.size())) != 0 || !allow(Step::Sync) || ::fsync(fd) != 0)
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
    // Without a data folder (no absolute home) the program's folder is all there is.
    if (folderWritable || fileWritable || !QDir::isAbsolutePath(dataHome))
        return QDir(programFolder).filePath(kFileName);
    return QDir(dataHome).filePath(QStringLiteral("tessala/") + kFileName);
}

bool ScoreStore::writeBytes(QIODevice& out, const QByteArray& bytes) { return out.write(bytes) == bytes.size(); }

}  // namespace scores
