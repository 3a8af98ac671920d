// A program built like the game as far as its end goes: end signals blocked at the top of main(),
// the program's life reading them, other threads running (as Qt's connection and the sound's do),
// and a save of the score file. test_program_life runs it.
//
//   life_probe save FOLDER DATA_HOME SIGNALS DEADLINE_MS
//                                 a save with the signals (names, comma-separated: HUP,TERM) sent
//                                 halfway through its write, and an end deadline of DEADLINE_MS
//   life_probe fsize FOLDER DATA_HOME         a save past a file-size limit of the old file's size
//
// As root it drops to uid 65534 first, so that a folder of root's cannot be written: the save is
// then the in-place rewrite. Exit codes: 0 as expected, 3 a signal was lost, 9x set-up failures.
#include "core/highscoretable.h"
#include "platform/linux/programlife.h"
#include "scores/scorestore.h"

#include <QCoreApplication>
#include <QFile>

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr uid_t kOtherUser = 65534;

core::HighScoreTable newTable()
{
    core::HighScoreTable t = core::defaultTable();
    t[0].name = QStringLiteral("a name longer than any on the old table");
    t[0].score = 990;
    return t;
}

class SlowStore final : public scores::ScoreStore {
public:
    SlowStore(const QString& folder, const QString& dataHome, platform::ProgramLife& life, std::vector<int> toSend)
        : ScoreStore(folder, dataHome, &life), life_(life), signals_(std::move(toSend))
    {
    }

protected:
    bool writeBytes(QIODevice& out, const QByteArray& bytes) override
    {
        const qsizetype half = bytes.size() / 2;
        const bool first = out.write(bytes.left(half)) == half;
        for (const int sig : signals_)
            ::kill(::getpid(), sig);
        // The life's thread has read them and ends the process as soon as the save lets it.
        if (!life_.waitFor([&] { return life_.waitingForRelease(); }, std::chrono::seconds(10)))
            std::_Exit(94);
        return first && out.write(bytes.mid(half)) == bytes.size() - half;
    }

private:
    platform::ProgramLife& life_;
    std::vector<int> signals_;
};

int signalNamed(const std::string& name)
{
    for (const auto& [n, sig] : {std::pair{"HUP", SIGHUP}, {"INT", SIGINT}, {"TERM", SIGTERM}, {"QUIT", SIGQUIT}})
        if (name == n)
            return sig;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    platform::ProgramLife::blockEndSignals();
    if (argc < 4)
        return 90;
    if (::geteuid() == 0
        && (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0
            || ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0))
        return 91;
    QCoreApplication app(argc, argv);
    const QString folder = QFile::decodeName(argv[2]);
    const QString dataHome = QFile::decodeName(argv[3]);
    const std::string mode = argv[1];

    // Threads like the game's: they must not take an end signal's default action. They wait
    // until the process ends, on what is never destroyed.
    auto* mutex = new std::mutex;
    auto* never = new std::condition_variable;
    for (int i = 0; i < 3; ++i)
        std::thread([mutex, never] {
            std::unique_lock<std::mutex> lock(*mutex);
            never->wait(lock, [] { return false; });
        }).detach();

    // With no time to end in, only the hold keeps the process alive until the save is over.
    const long deadline = argc >= 6 ? std::atol(argv[5]) : 0;
    platform::ProgramLife life{std::chrono::milliseconds(deadline)};

    if (mode == "save" && argc == 6) {
        std::vector<int> toSend;
        for (const QString& name : QString::fromLatin1(argv[4]).split(QLatin1Char(',')))
            if (const int sig = signalNamed(name.toStdString()))
                toSend.push_back(sig);
        SlowStore store(folder, dataHome, life, toSend);
        if (store.path() != folder + QStringLiteral("/score.dat") || scores::ScoreStore::canCreateFilesIn(folder))
            return 92;
        store.save(newTable());
        return 3;  // the process should have ended by its signal once the save was over
    }
    if (mode == "fsize") {
        scores::ScoreStore store(folder, dataHome, &life);
        const rlimit limit{rlim_t(QFile(store.path()).size()), rlim_t(QFile(store.path()).size())};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 93;
        return store.save(newTable()) ? 1 : 0;
    }
    return 90;
}
