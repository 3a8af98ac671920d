// The previous-instance test: one running copy of the program per user and machine.
#pragma once

#include "platform/services.h"

#include <QLockFile>
#include <QString>

namespace platform {

// A lock file that holds the holder's process id. A lock left behind by a copy that died
// (killed, crashed, ended at once) is taken over: only a live holder refuses.
class FileInstanceLock final : public InstanceLock {
public:
    explicit FileInstanceLock(const QString& path = defaultPath());
    bool previousInstance() override;
    QString path() const { return path_; }

    // tessala-<uid>.lock in $XDG_RUNTIME_DIR, or in the temporary folder when that is not set.
    static QString defaultPath();

private:
    QString path_;
    QLockFile file_;
};

}  // namespace platform
