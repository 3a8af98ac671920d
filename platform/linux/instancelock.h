// The previous-instance test: at most one running copy per user.
#pragma once

#include "platform/services.h"

#include <QString>

#include <memory>

class QSocketNotifier;

namespace platform {

// The user's lock is a name in the kernel's abstract socket namespace, tessala-<uid>, held by a
// listening socket: no environment variable moves it, no file or folder is made for it, and the
// kernel lets go of it when the copy that holds it ends, however it ends, so a copy that died
// never stands in the way of the next (no stale lock to take over).
//
// Another user can take that name first, but cannot pass for this user: the name counts as this
// user's copy only when the socket that holds it belongs to this user (asked of the kernel,
// SO_PEERCRED). Where another user holds it, a lock only this user can take stands in: a flock on
// a file of the user's alone (0600, checked for owner and mode, no link followed) in a folder of
// the user's alone, `standInFolder` (by default the same for every copy of the user, whatever
// its environment: /run/user/<uid> when it is the user's alone, else /tmp/tessala-<uid>). A copy
// that holds the name also refuses to run beside a copy holding that stand-in, so that a copy
// started while the name was squatted and one started after it was let go never run together.
// Where neither lock can be had (the name squatted and the folder taken too), nothing refuses
// the start: refusing every start would be worse.
//
// The score file has no lock of its own here: two copies of two users on one score file (a
// shared program folder) both run, and each save takes the score folder's lock (ScoreStore).
class FileInstanceLock final : public InstanceLock {
public:
    // standInFolder: where the stand-in lock lives (empty: the default place, looked for, and
    // made, only when needed); userName: the user's lock's name.
    explicit FileInstanceLock(const QString& standInFolder = {}, const QString& userName = userLockName());
    ~FileInstanceLock() override;
    FileInstanceLock(const FileInstanceLock&) = delete;
    FileInstanceLock& operator=(const FileInstanceLock&) = delete;

    bool previousInstance() override;
    // Whether this copy holds the user's lock, and the stand-in.
    bool holdsUserLock() const { return userSocket_ >= 0; }
    bool holdsStandIn() const { return standInFd_ >= 0; }

    // tessala-<uid>
    static QString userLockName();
    // /run/user/<uid> when it is the user's alone, else /tmp/tessala-<uid> (made when missing and
    // `make` says so); empty when neither can be had.
    static QString defaultStandInFolder(bool make);

private:
    enum class Outcome { Taken, HeldByAnother, Squatted, CannotHold };
    Outcome takeUserLock();
    Outcome takeStandIn(bool create);

    QString standInFolder_;
    QString userName_;
    int userSocket_ = -1;
    int standInFd_ = -1;
    bool asked_ = false;
    std::unique_ptr<QSocketNotifier> answering_;
};

}  // namespace platform
