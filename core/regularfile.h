// Reading the program's data files (the score file, the sounds) without trusting what lies under
// their names. No rule of the game uses it: it sits in the core only so that both the score store
// and the platform's sound may, each layer linking the core alone.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace core {

enum class FollowLinks { Yes, No };

// The whole content of the regular file at path, when it holds at most maxBytes. Nothing for
// anything else: a missing or unreadable file, a folder, a FIFO or a device (none of which is
// waited on: opening never blocks), a file larger than maxBytes, and with FollowLinks::No a
// symbolic link. At most maxBytes + 1 bytes are ever read.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, FollowLinks follow = FollowLinks::Yes);

// The same through a descriptor already open for reading, read from where it stands.
std::optional<QByteArray> readRegularFile(int fd, qint64 maxBytes);

}  // namespace core
