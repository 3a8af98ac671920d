// The previous-instance test: at most one running copy per user, and never two copies that write
// one score file.
#pragma once

#include "platform/services.h"

#include <QString>

#include <memory>

class QSocketNotifier;

namespace platform {

// Two locks, neither of which depends on an environment variable, creates a folder or leaves
// anything behind: the kernel lets go of both when the copy that holds them ends, however it
// ends, so a copy that died never stands in the way of the next (no stale lock to take over).
//
// - The user's lock: a name in the kernel's abstract socket namespace, tessala-<uid>, held by a
//   listening socket. Another user can take that name too, but cannot pass for this user: the
//   name counts as this user's copy only when the socket that holds it belongs to this user
//   (asked of the kernel, SO_PEERCRED). A name held by someone else refuses no start.
// - The score file's lock: an exclusive flock on the folder that holds score.dat, so that two
//   copies never write one file, whoever runs them and whatever their environment says. A
//   folder that does not exist yet (the first run of an installed copy) is not made for it.
class FileInstanceLock final : public InstanceLock {
public:
    // scoreFolder: the folder of the score file; userName: the user's lock's name.
    explicit FileInstanceLock(const QString& scoreFolder, const QString& userName = userLockName());
    ~FileInstanceLock() override;
    FileInstanceLock(const FileInstanceLock&) = delete;
    FileInstanceLock& operator=(const FileInstanceLock&) = delete;

    bool previousInstance() override;
    // Whether this copy holds the user's lock, and the score file's folder's.
    bool holdsUserLock() const { return userSocket_ >= 0; }
    bool holdsFolderLock() const { return folderFd_ >= 0; }

    // tessala-<uid>
    static QString userLockName();

private:
    enum class Outcome { Taken, HeldByAnother, CannotHold };
    Outcome takeUserLock();
    Outcome takeFolderLock();

    QString scoreFolder_;
    QString userName_;
    int userSocket_ = -1;
    int folderFd_ = -1;
    bool asked_ = false;
    std::unique_ptr<QSocketNotifier> answering_;
};

}  // namespace platform
