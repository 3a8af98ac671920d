// The lock file behind the previous-instance test, and the folder it lives in.
#include "platform/linux/instancelock.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

FileInstanceLock::FileInstanceLock() : FileInstanceLock(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath()) { }

FileInstanceLock::FileInstanceLock(const QString& runtimeFolder, const QString& tempFolder)
    : runtimeFolder_(runtimeFolder), tempFolder_(tempFolder)
{
}

FileInstanceLock::FileInstanceLock(const QString& path) : fixedPath_(path) { }

QString FileInstanceLock::fileName() { return QStringLiteral("tessala-%1.lock").arg(::getuid()); }

bool FileInstanceLock::isPrivateFolder(const QString& folder)
{
    struct stat st { };
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString FileInstanceLock::privateFolder(const QString& tempFolder)
{
    const QString folder = tempFolder + QStringLiteral("/tessala-%1").arg(::getuid());
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(folder) ? folder : QString();
}

QString FileInstanceLock::path() const { return held_ ? held_->fileName() : QString(); }

FileInstanceLock::Outcome FileInstanceLock::tryAt(const QString& path)
{
    auto file = std::make_unique<QLockFile>(path);
    // No age limit: the program may run for days. A lock is stale only when its holder's
    // process is gone, which QLockFile checks by the process id it wrote.
    file->setStaleLockTime(0);
    if (file->tryLock(0)) {
        held_ = std::move(file);
        return Outcome::Taken;
    }
    return file->error() == QLockFile::LockFailedError ? Outcome::HeldByAnother : Outcome::CannotHold;
}

bool FileInstanceLock::previousInstance()
{
    if (held_)
        return false;
    if (!fixedPath_.isEmpty())
        return tryAt(fixedPath_) == Outcome::HeldByAnother;
    // A folder that cannot take the lock file (one we may not write, a read-only one) passes
    // the lock on to the next.
    if (isPrivateFolder(runtimeFolder_)) {
        if (const Outcome got = tryAt(runtimeFolder_ + QLatin1Char('/') + fileName()); got != Outcome::CannotHold)
            return got == Outcome::HeldByAnother;
    }
    if (const QString own = privateFolder(tempFolder_); !own.isEmpty())
        return tryAt(own + QLatin1Char('/') + fileName()) == Outcome::HeldByAnother;
    return false;
}

}  // namespace platform
