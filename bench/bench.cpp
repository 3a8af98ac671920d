// In-process benchmarks of the board: load, press-to-frame and press-to-sound, timer accuracy, memory, the score file.
//
//   tessala_bench load|press|timing|sleepfloor|memory|scorefile [options]
//
// Each mode prints lines "name value" (milliseconds unless the name says otherwise) for
// bench/run.sh to gather. Run it under a real X server (Xvfb) for the figures that involve
// drawing; the program's folder must hold the sound files (the build's run folder does).
#include "board/main1.h"
#include "game/game.h"
#include "scores/scorestore.h"
#include "shell/displaymodule.h"
#include "shell/platform.h"
#include "shell/services.h"
#include "shell/sound.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <SDL_mixer.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

void print(const char* name, double value) { std::printf("%s %.4f\n", name, value); }

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Resident memory of this process, in MiB.
double residentMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return NAN;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return NAN;
}

class NoMessages final : public shell::Messages {
public:
    void warn(const QString& text, const QString&) override { std::fprintf(stderr, "bench: message: %s\n", qPrintable(text)); }
};
class NoEnd final : public shell::ProgramEnd {
public:
    void end() override {}
};
class NoLauncher final : public shell::Launcher {
public:
    QString findOpener() override { return {}; }
    void launch(const QString&, const QStringList&) override {}
};

// A draw that always gives ball 1 .. 4 in turn, so a benchmark can press the right ball.
class CyclingRandom final : public shell::Random {
public:
    void reseed() override {}
    double next() override { return ((n_++ % 4) + 0.5) / 4.0; }

private:
    int n_ = 0;
};

// Notes when each sound was asked for, then passes it on.
class TimedSound final : public shell::Sound {
public:
    explicit TimedSound(shell::Sound& inner) : inner_(inner) {}
    void play(const QString& path, bool noDefault) override
    {
        asked.push_back(Clock::now());
        inner_.play(path, noDefault);
    }
    std::vector<Clock::time_point> asked;

private:
    shell::Sound& inner_;
};

// Everything the board needs, real where it matters for the figure.
struct Rig {
    explicit Rig(shell::Clock& clock, shell::Sound& innerSound)
        : sound(innerSound), services{clock, sound, random, messages, end, display, launcher, shell::programFolder(), data.path()}
    {
    }
    TimedSound sound;
    CyclingRandom random;
    NoMessages messages;
    NoEnd end;
    shell::FixedDisplay display;
    NoLauncher launcher;
    QTemporaryDir data;
    shell::Services services;
    shell::displaymodule displayModule{display};
};

// The board's paint events, so a benchmark can wait for the frame that follows a change.
class PaintWatch final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the event loop, sleeping while there is nothing to do as the program's loop does, until
// the board has painted and the frame has reached the X server.
bool waitForFrame(PaintWatch& watch, int before, int timeoutMs)
{
    QTimer guard;
    guard.setSingleShot(true);
    guard.start(timeoutMs);
    while (watch.paints == before && guard.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (watch.paints == before)
        return false;
    QGuiApplication::sync();
    return true;
}

// The event loop for a while, as the program runs it: asleep between events.
void spin(double ms)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void pressOn(QWidget* w)
{
    const QPointF local = w->rect().center();
    QMouseEvent down(QEvent::MouseButtonPress, local, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

// Construction of the board (its load step runs inside) and its first frame on screen.
int benchLoad()
{
    shell::RealClock clock;
    shell::NullSound silent;
    Rig rig(clock, silent);
    PaintWatch watch;
    const auto t0 = Clock::now();
    main1 board(rig.services, rig.displayModule);
    const double load = msSince(t0);
    board.installEventFilter(&watch);
    board.show();
    const bool painted = waitForFrame(watch, 0, 5000);
    print("board_load_ms", load);
    print("board_first_frame_ms", painted ? msSince(t0) : NAN);
    return 0;
}

// Mixed buffers leaving SDL_mixer: the first one that carries sound after a play is asked for.
std::atomic<bool> armed{false};
std::atomic<std::int64_t> heardAt{0};
void postMix(void*, Uint8* stream, int len)
{
    if (!armed.load())
        return;
    const auto* s = reinterpret_cast<const Sint16*>(stream);
    for (int i = 0; i < len / 2; ++i)
        if (s[i] != 0) {
            heardAt = Clock::now().time_since_epoch().count();
            armed = false;
            return;
        }
}

// Press on a ball in the input phase: time to the frame that shows it bright, and to the first
// mixed buffer that carries its sound.
int benchPress(int presses)
{
    shell::RealClock clock;
    std::unique_ptr<shell::Sound> sdl = shell::openSound(clock, [](const char* t) { std::fprintf(stderr, "bench: %s\n", t); });
    sdl->setInPlay(true);  // a game is under way: the device stays open between presses
    Mix_SetPostMix(postMix, nullptr);
    Rig rig(clock, *sdl);
    main1 board(rig.services, rig.displayModule);
    PaintWatch watch;
    board.installEventFilter(&watch);
    board.show();
    waitForFrame(watch, 0, 5000);
    spin(300);

    // A long sequence 1, 2, 3, 4, 1, ... in its input phase: every press below is right.
    game::Game& g = board.game();
    board.anim->setEnabled(false);
    g.seqtab = QStringList();
    for (int i = 0; i < 252; ++i)
        g.seqtab->append(QString::number(i % 4 + 1));
    g.seqlen = 252;
    g.clickpos = 0;
    g.lockballs();
    g.playerturn();
    spin(100);

    std::vector<double> frame, sound;
    for (int i = 0; i < presses; ++i) {
        const int ball = (*g.seqtab)[g.clickpos].toInt();
        QWidget* w = board.balls[static_cast<std::size_t>(ball - 1)];
        const int before = watch.paints;
        heardAt = 0;
        armed = true;
        const auto t0 = Clock::now();
        pressOn(w);
        if (waitForFrame(watch, before, 1000))
            frame.push_back(msSince(t0));
        // Wait for the mixer, then silence it so the next press starts from quiet.
        const auto waitStart = Clock::now();
        while (heardAt.load() == 0 && msSince(waitStart) < 500)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (const std::int64_t h = heardAt.load())
            sound.push_back(std::chrono::duration<double, std::milli>(Clock::duration(h) - t0.time_since_epoch()).count());
        armed = false;
        Mix_HaltChannel(-1);
        // Back to rest at once instead of after the release, so the samples come quickly.
        g.unlockballs();
        spin(15 + i % 7);
    }
    if (g.playscore[0] != presses * 10)
        std::fprintf(stderr, "bench: only %d of %d presses were right\n", g.playscore[0] / 10, presses);
    print("press_frame_p50_ms", percentile(frame, 0.5));
    print("press_frame_p99_ms", percentile(frame, 0.99));
    print("press_frame_max_ms", percentile(frame, 1.0));
    print("press_sound_p50_ms", percentile(sound, 0.5));
    print("press_sound_p99_ms", percentile(sound, 0.99));
    print("press_samples", static_cast<double>(std::min(frame.size(), sound.size())));
    return 0;
}

// The ball changes of the attract animation, with the interval that was due for each.
class AttractWatch final : public QObject {
public:
    explicit AttractWatch(main1& board) : board_(board) {}
    std::vector<std::pair<Clock::time_point, int>> ticks;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The tick hides the next ball before it changes the interval, so the interval read
        // here is the one that has just passed.
        if (e->type() == QEvent::Hide && board_.anim->isEnabled())
            ticks.emplace_back(Clock::now(), board_.anim->interval());
        return false;
    }

private:
    main1& board_;
};

// Playback ticks against their 1000 ms schedule, attract ticks against their intervals, and the
// CPU share of each phase.
int benchTiming(int playbackTicks, double attractMs)
{
    const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    shell::RealClock clock;
    shell::NullSound silent;
    Rig rig(clock, silent);
    main1 board(rig.services, rig.displayModule);
    AttractWatch attract(board);
    for (QWidget* b : board.balls)
        b->installEventFilter(&attract);
    board.show();
    spin(200);

    // Attract: the animation has run since the load; measure it for a while.
    attract.ticks.clear();
    double cpu0 = cpuSeconds();
    auto t0 = Clock::now();
    spin(attractMs);
    const double attractCpu = (cpuSeconds() - cpu0) / (msSince(t0) / 1000.0);
    double attractDev = 0;
    for (std::size_t i = 1; i < attract.ticks.size(); ++i) {
        const double gap = std::chrono::duration<double, std::milli>(attract.ticks[i].first - attract.ticks[i - 1].first).count();
        attractDev = std::max(attractDev, std::abs(gap - attract.ticks[i].second));
        if (verbose)
            std::fprintf(stderr, "attract tick %zu: %.2f ms after the last, interval %d\n", i, gap, attract.ticks[i].second);
    }

    // Playback: a sequence of playbackTicks elements sounded one a second.
    game::Game& g = board.game();
    board.anim->setEnabled(false);
    g.lockballs();
    g.seqtab = QStringList();
    for (int i = 0; i < playbackTicks; ++i)
        g.seqtab->append(QString::number(i % 4 + 1));
    g.seqlen = static_cast<std::uint8_t>(playbackTicks);
    g.playpos = 0;
    rig.sound.asked.clear();
    cpu0 = cpuSeconds();
    t0 = Clock::now();
    board.Timer1->setEnabled(true);
    spin(playbackTicks * 1000.0 + 300);
    const double gameCpu = (cpuSeconds() - cpu0) / (msSince(t0) / 1000.0);
    double playbackDev = 0;
    for (std::size_t k = 0; k < rig.sound.asked.size(); ++k) {
        const double at = std::chrono::duration<double, std::milli>(rig.sound.asked[k] - t0).count();
        playbackDev = std::max(playbackDev, std::abs(at - 1000.0 * static_cast<double>(k + 1)));
        if (verbose)
            std::fprintf(stderr, "playback tick %zu: at %.2f ms\n", k + 1, at);
    }
    if (rig.sound.asked.size() != static_cast<std::size_t>(playbackTicks))
        std::fprintf(stderr, "bench: %zu of %d playback ticks\n", rig.sound.asked.size(), playbackTicks);

    print("playback_tick_dev_max_ms", playbackDev);
    print("attract_tick_dev_max_ms", attractDev);
    print("attract_ticks", static_cast<double>(attract.ticks.size()));
    print("cpu_attract_inproc_pct", 100 * attractCpu);
    print("cpu_playback_pct", 100 * gameCpu);
    return 0;
}

// The machine's own floor for timer accuracy: how late a plain sleep of the same lengths wakes,
// with no toolkit involved. A figure of the program can be no better than this.
int benchSleepFloor(double ms)
{
    double worst = 0;
    std::vector<double> late;
    const auto end = Clock::now() + std::chrono::milliseconds(static_cast<long>(ms));
    for (int i = 0; Clock::now() < end; ++i) {
        const int want = 50 + (i * 37) % 351;  // the attract animation's range, 50 to 400 ms
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(want));
        late.push_back(msSince(t0) - want);
        worst = std::max(worst, late.back());
    }
    print("sleep_floor_dev_max_ms", worst);
    print("sleep_floor_dev_p50_ms", percentile(late, 0.5));
    return 0;
}

// Resident memory after the board is up, and after 50 and 100 rounds played right (on a
// virtual clock, so the rounds take no wall time; every frame is still drawn).
int benchMemory()
{
    shell::VirtualClock clock;
    shell::NullSound silent;
    Rig rig(clock, silent);
    main1 board(rig.services, rig.displayModule);
    board.show();
    spin(300);
    print("rss_start_mib", residentMiB());

    game::Game& g = board.game();
    auto settle = [&](std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += 50) {
            clock.advance(50);
            QCoreApplication::processEvents();
        }
    };
    auto playRounds = [&](int rounds) {
        for (int r = 0; r < rounds; ++r) {
            while (board.Timer1->isEnabled() || board.launch->isEnabled() || board.offbut->isEnabled())
                settle(100);
            for (int i = 0; i < g.seqlen; ++i) {
                pressOn(board.balls[static_cast<std::size_t>((*g.seqtab)[g.clickpos].toInt() - 1)]);
                settle(550);
            }
        }
    };
    auto startGame = [&] {
        pressOn(board.playlit);
        settle(100);
    };
    startGame();
    playRounds(50);
    print("rounds_played", g.seqlen - 1);
    print("rss_50_rounds_mib", residentMiB());
    // A second game of 50 rounds: memory must not grow with the games played.
    startGame();
    playRounds(50);
    print("rss_100_rounds_mib", residentMiB());
    return 0;
}

// A save and a load of the table, in microseconds.
int benchScoreFile(int n)
{
    QTemporaryDir program, data;
    scores::ScoreStore store(program.path(), data.path());
    scores::Table t = scores::defaultTable();
    std::vector<double> save, load;
    for (int i = 0; i < n; ++i) {
        t[0].score = static_cast<qint16>(10 * i);
        auto t0 = Clock::now();
        const bool ok = store.save(t);
        save.push_back(msSince(t0) * 1000);
        t0 = Clock::now();
        const auto back = store.load();
        load.push_back(msSince(t0) * 1000);
        if (!ok || !back || *back != t) {
            std::fprintf(stderr, "bench: the table did not survive a save and load\n");
            return 1;
        }
    }
    print("score_save_us", percentile(save, 0.5));
    print("score_save_p99_us", percentile(save, 0.99));
    print("score_load_us", percentile(load, 0.5));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const int n = argc > 2 ? std::atoi(argv[2]) : 0;
    QApplication app(argc, argv);
    if (mode == "load")
        return benchLoad();
    if (mode == "press")
        return benchPress(n > 0 ? n : 200);
    if (mode == "timing")
        return benchTiming(n > 0 ? n : 8, argc > 3 ? std::atof(argv[3]) : 8000);
    if (mode == "sleepfloor")
        return benchSleepFloor(n > 0 ? n : 8000);
    if (mode == "memory")
        return benchMemory();
    if (mode == "scorefile")
        return benchScoreFile(n > 0 ? n : 200);
    std::fprintf(stderr, "usage: tessala_bench load | press [N] | timing [TICKS [ATTRACT_MS]] | sleepfloor [MS] | memory | scorefile [N]\n");
    return 2;
}
