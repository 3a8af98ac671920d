// The lock file behind the previous-instance test.
#include "platform/linux/instancelock.h"

#include <QDir>

#include <unistd.h>

namespace platform {

FileInstanceLock::FileInstanceLock(const QString& path) : path_(path), file_(path)
{
    // No age limit: the program may run for days. A lock is stale only when its holder's
    // process is gone, which QLockFile checks by the process id it wrote.
    file_.setStaleLockTime(0);
}

bool FileInstanceLock::previousInstance()
{
    if (file_.isLocked())
        return false;
    if (file_.tryLock(0))
        return false;
    // Only a holder refuses. A folder we may not write to leaves no way to tell, and refusing
    // every start for that would be worse than letting two copies run.
    return file_.error() == QLockFile::LockFailedError;
}

QString FileInstanceLock::defaultPath()
{
    QString folder = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/tessala-") + QString::number(::getuid()) + QStringLiteral(".lock");
}

}  // namespace platform
