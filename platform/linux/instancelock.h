// The previous-instance test: one running copy of the program per user and machine.
#pragma once

#include "platform/services.h"

#include <QLockFile>
#include <QString>

#include <memory>

namespace platform {

// A lock file that holds the holder's process id. A lock left behind by a copy that died
// (killed, crashed, ended at once) is taken over: only a live holder refuses.
//
// It lives in a folder no other user can write, so that no one else can plant a lock there:
// $XDG_RUNTIME_DIR when that is a folder of the user's own that others cannot write and that
// takes the lock; otherwise tessala-<uid> in the temporary folder, made with mode 0700 and used
// only when it is such a folder. Where neither can hold it the program runs without a lock:
// refusing every start would be worse than two copies.
class FileInstanceLock final : public InstanceLock {
public:
    // In the user's runtime folder or the temporary folder, as above.
    FileInstanceLock();
    FileInstanceLock(const QString& runtimeFolder, const QString& tempFolder);
    // At exactly this path, in a folder that must already exist.
    explicit FileInstanceLock(const QString& path);

    bool previousInstance() override;
    // The lock file this copy holds, or the empty text.
    QString path() const;

    // tessala-<uid>.lock
    static QString fileName();
    // Whether folder is a real folder (not a link) of the user's own that no one else may write.
    static bool isPrivateFolder(const QString& folder);
    // tempFolder/tessala-<uid>, made with mode 0700 when missing; the empty text when it is not
    // a private folder of the user's own (someone else made it, or a link stands there).
    static QString privateFolder(const QString& tempFolder);

private:
    enum class Outcome { Taken, HeldByAnother, CannotHold };
    Outcome tryAt(const QString& path);

    QString runtimeFolder_;
    QString tempFolder_;
    QString fixedPath_;
    std::unique_ptr<QLockFile> held_;
};

}  // namespace platform
