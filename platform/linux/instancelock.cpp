// The two locks behind the previous-instance test.
#include "platform/linux/instancelock.h"

#include "platform/linux/privatefolder.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace platform {

namespace {

// An address in the abstract namespace: a leading zero byte, then the name, no file anywhere.
socklen_t abstractAddress(const QByteArray& name, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    const std::size_t size = std::min(std::size_t(name.size()), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.constData(), size);
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size);
}

}  // namespace

FileInstanceLock::FileInstanceLock(const QString& standInFolder, const QString& userName)
    : standInFolder_(standInFolder), userName_(userName)
{
}

FileInstanceLock::~FileInstanceLock()
{
    answering_.reset();
    if (userSocket_ >= 0)
        ::close(userSocket_);
    if (standInFd_ >= 0)
        ::close(standInFd_);
}

QString FileInstanceLock::userLockName() { return QStringLiteral("tessala-%1").arg(::getuid()); }

QString FileInstanceLock::defaultStandInFolder(bool make)
{
    const std::string runtime = "/run/user/" + std::to_string(::geteuid());
    if (isPrivateFolder(runtime))
        return QFile::decodeName(runtime.c_str());
    if (!make) {
        const std::string temp = "/tmp/tessala-" + std::to_string(::geteuid());
        return isPrivateFolder(temp) ? QFile::decodeName(temp.c_str()) : QString();
    }
    return QFile::decodeName(privateFolder(runtime, "/tmp").c_str());
}

FileInstanceLock::Outcome FileInstanceLock::takeUserLock()
{
    sockaddr_un address{};
    const socklen_t length = abstractAddress(userName_.toUtf8(), address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Outcome::CannotHold;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(fd, 16) == 0) {
        userSocket_ = fd;
        // Whoever asks is answered and let go at once, so that the queue never fills up.
        answering_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(answering_.get(), &QSocketNotifier::activated, [fd] {
            const int asked = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (asked >= 0)
                ::close(asked);
        });
        return Outcome::Taken;
    }
    const bool taken = errno == EADDRINUSE;
    ::close(fd);
    if (!taken)
        return Outcome::CannotHold;

    // Whose is the socket that holds the name?
    const int asking = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (asking < 0)
        return Outcome::CannotHold;
    Outcome outcome = Outcome::CannotHold;
    ucred holder{};
    socklen_t size = sizeof holder;
    if (::connect(asking, reinterpret_cast<const sockaddr*>(&address), length) == 0
        && ::getsockopt(asking, SOL_SOCKET, SO_PEERCRED, &holder, &size) == 0 && size == sizeof holder)
        outcome = holder.uid == ::getuid() ? Outcome::HeldByAnother : Outcome::Squatted;
    ::close(asking);
    return outcome;
}

FileInstanceLock::Outcome FileInstanceLock::takeStandIn(bool create)
{
    // Only in a folder of the user's alone: a lock others could open, they could hold.
    const QString folder = standInFolder_.isEmpty() ? defaultStandInFolder(create) : standInFolder_;
    if (folder.isEmpty() || !isPrivateFolder(QFile::encodeName(folder).toStdString()))
        return Outcome::CannotHold;
    const QString file = folder + QLatin1Char('/') + userName_ + QStringLiteral(".lock");
    const int fd = openPrivateFile(QFile::encodeName(file).toStdString(), create);
    if (fd < 0)
        return Outcome::CannotHold;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        standInFd_ = fd;
        return Outcome::Taken;
    }
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? Outcome::HeldByAnother : Outcome::CannotHold;
}

bool FileInstanceLock::previousInstance()
{
    if (asked_)
        return false;
    const Outcome user = takeUserLock();
    bool refused = user == Outcome::HeldByAnother;
    if (!refused) {
        // With the name, the stand-in is only looked at (it is there only after a squat), and let
        // go at once; without it, it is made and kept.
        const bool named = user == Outcome::Taken;
        refused = takeStandIn(!named) == Outcome::HeldByAnother;
        if (named && standInFd_ >= 0) {
            ::close(standInFd_);
            standInFd_ = -1;
        }
    }
    if (refused) {
        answering_.reset();
        if (userSocket_ >= 0)
            ::close(userSocket_);
        userSocket_ = -1;
        return true;
    }
    asked_ = true;
    return false;
}

}  // namespace platform
