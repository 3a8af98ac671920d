// The Linux desktop's folders: where the user's data goes.
#include "platform/linux/desktop.h"
#include "scores/scorestore.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Sets XDG_DATA_HOME (or removes it) for one scope, and puts back what was there.
class DataHomeVariable {
public:
    explicit DataHomeVariable(std::optional<QByteArray> value)
        : saved_(qEnvironmentVariableIsSet("XDG_DATA_HOME") ? std::optional(qgetenv("XDG_DATA_HOME")) : std::nullopt)
    {
        set(value);
    }
    ~DataHomeVariable() { set(saved_); }
    DataHomeVariable(const DataHomeVariable&) = delete;
    DataHomeVariable& operator=(const DataHomeVariable&) = delete;

private:
    static void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv("XDG_DATA_HOME", *value);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    std::optional<QByteArray> saved_;
};

TEST(UserDataHome, FollowsXdgOnlyForAnAbsolutePath)
{
    const QString fallback = QDir::homePath() + QStringLiteral("/.local/share");
    const struct {
        const char* what;
        std::optional<QByteArray> variable;
        QString expected;
    } cases[] = {
        {"absolute", QByteArray("/srv/xdg"), QStringLiteral("/srv/xdg")},
        {"relative, ignored", QByteArray("relative/ignored"), fallback},
        {"empty, ignored", QByteArray(""), fallback},
        {"unset", std::nullopt, fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DataHomeVariable scoped(c.variable);
        EXPECT_EQ(platform::userDataHome(), c.expected);
    }
}

// The table of an installed copy, whose folder cannot be written, lands in the user's data folder.
TEST(UserDataHome, IsWhereAnInstalledCopyKeepsItsTable)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const DataHomeVariable scoped(home.path().toLocal8Bit());
    const scores::ScoreStore store(QStringLiteral("/proc/self"), platform::userDataHome());
    EXPECT_EQ(store.path(), home.path() + QStringLiteral("/tessala/score.dat"));
}

}  // namespace
