// In-process benchmarks of the board: load, press-to-frame and press-to-sound, timer accuracy, memory, the score file.
//
//   tessala_bench load|press|timing|sleepfloor|memory|scorefile [options]
//
// Each mode prints lines "name value" (milliseconds unless the name says otherwise) for
// bench/run.sh to gather. Run it under a real X server (Xvfb) for the figures that involve
// drawing; the program's folder must hold the sound files (the build's run folder does).
#include "app/boardcontroller.h"
#include "core/clock.h"
#include "core/highscoretable.h"
#include "core/memorygame.h"
#include "platform/displaymodeswitcher.h"
#include "platform/linux/desktop.h"
#include "platform/linux/sdlgamepads.h"
#include "platform/linux/sdlsound.h"
#include "platform/realclock.h"
#include "platform/services.h"
#include "scores/scorestore.h"
#include "tests/flashmeter.h"
#include "ui/art.h"
#include "ui/ballbutton.h"
#include "ui/boardwindow.h"
#include "ui/layout.h"
#include "ui/stage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <SDL.h>
#include <SDL_mixer.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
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
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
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

class NoMessages final : public platform::Messages {
public:
    void warn(const QString& text, const QString&) override
    {
        std::fprintf(stderr, "bench: message: %s\n", qPrintable(text));
    }
};
class NoEnd final : public platform::ProgramEnd {
public:
    void end() override { }
};
class NoLauncher final : public platform::Launcher {
public:
    QString findOpener() override { return {}; }
    void start(const QString&, const QStringList&) override { }
};

// A draw that always gives ball 1 .. 4 in turn.
class CyclingRandom final : public core::RandomSource {
public:
    void reseed() override { }
    double next() override { return ((n_++ % 4) + 0.5) / 4.0; }

private:
    int n_ = 0;
};

// Notes when each sound was asked for, then passes it on.
class TimedSound final : public platform::Sound {
public:
    explicit TimedSound(platform::Sound& inner) : inner_(inner) { }
    void start(const QString& path, bool noDefault) override
    {
        asked.push_back(Clock::now());
        inner_.play(path, noDefault);
    }
    void setInPlay(bool on) override { inner_.setInPlay(on); }
    std::vector<Clock::time_point> asked;

private:
    platform::Sound& inner_;
};

// Virtual time until goReal(): a benchmark builds a long game in no time, then measures it on
// the real timers. At the switch every timer carries on as it was, its count started afresh.
class FastForwardClock final : public core::Clock {
public:
    std::unique_ptr<core::Timer> makeTimer(int intervalMs) override
    {
        return std::make_unique<SwitchingTimer>(*this, intervalMs);
    }
    std::int64_t nowMs() const override { return real_ ? realClock_.nowMs() : virtual_.nowMs(); }
    void hold() override { realClock_.hold(); }
    void release() override { realClock_.release(); }

    void advance(std::int64_t ms) { virtual_.advance(ms); }
    void goReal()
    {
        real_ = true;
        for (SwitchingTimer* t : timers_)
            t->handOver();
    }

private:
    class SwitchingTimer final : public core::Timer {
    public:
        SwitchingTimer(FastForwardClock& owner, int intervalMs)
            : owner_(owner),
              virtual_(owner.virtual_.makeTimer(intervalMs)),
              real_(owner.realClock_.makeTimer(intervalMs))
        {
            virtual_->onTick([this] { fire(); });
            real_->onTick([this] { fire(); });
            owner_.timers_.push_back(this);
        }
        ~SwitchingTimer() override { std::erase(owner_.timers_, this); }
        void setEnabled(bool on) override { active().setEnabled(on); }
        bool isEnabled() const override { return active().isEnabled(); }
        void setInterval(int ms) override
        {
            virtual_->setInterval(ms);
            real_->setInterval(ms);
        }
        int interval() const override { return active().interval(); }
        void handOver()
        {
            const bool on = virtual_->isEnabled();
            virtual_->stop();
            real_->setEnabled(on);
        }

    private:
        core::Timer& active() const { return owner_.real_ ? *real_ : *virtual_; }
        FastForwardClock& owner_;
        std::unique_ptr<core::Timer> virtual_;
        std::unique_ptr<core::Timer> real_;
    };

    core::VirtualClock virtual_;
    platform::RealClock realClock_;
    bool real_ = false;
    std::vector<SwitchingTimer*> timers_;
};

// With --scaled the board is shown as where the display is left alone: on a full-screen stage
// of the screen's size, the pictures at the stage's density, and every press goes to the stage
// at the place the item shows, as the window system delivers it.
bool scaled = false;
ui::Stage* currentStage = nullptr;

// Everything the board needs, real where it matters for the figure.
struct Rig {
    explicit Rig(core::Clock& clock, platform::Sound& innerSound)
        : sound(innerSound), services{clock,       sound,       random,   messages,
                                      end,         display,     launcher, platform::programFolder(),
                                      data.path(), data.path(), motion}
    {
    }
    std::unique_ptr<app::BoardController> makeBoard()
    {
        // The stage fills the screen under the pointer, or the primary one, as in the program.
        if (!presentation)
            presentation = app::makePresentation(scaled ? platform::ScreenFill::ScaledFullScreen
                                                        : platform::ScreenFill::SwitchedMode,
                                                 displayMode, display);
        auto board = std::make_unique<app::BoardController>(
            services, *presentation, std::make_unique<scores::ScoreStore>(services.folder, services.dataHome));
        currentStage = presentation->stage();
        return board;
    }
    // What the window system paints: the stage's viewport, or the board window.
    QWidget& painted(app::BoardController& board)
    {
        ui::Stage* stage = presentation->stage();
        return stage ? *stage->viewport() : static_cast<QWidget&>(board.window());
    }
    std::unique_ptr<app::Presentation> presentation;
    TimedSound sound;
    CyclingRandom random;
    NoMessages messages;
    NoEnd end;
    platform::FixedDisplay display;
    NoLauncher launcher;
    QTemporaryDir data;
    struct Motion final : platform::MotionRequest {
        using MotionRequest::setDesktopAsks;
    } motion;
    platform::Services services;
    platform::DisplayModeSwitcher displayMode{display, {layout::kBoardWidth, layout::kBoardHeight}};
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

void pressOn(QWidget* w, QPoint local)
{
    if (currentStage) {
        // Where the widget's point shows on the stage, pressed there.
        local = currentStage->fromBoard(QPointF(w->mapTo(w->window(), local)) + QPointF(0.5, 0.5));
        w = currentStage->viewport();
    }
    QMouseEvent down(QEvent::MouseButtonPress, local, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

// The board's ball widgets, by ball, and a press at the middle of a ball's picture.
std::array<QWidget*, core::kBallCount> ballWidgets(ui::BoardWindow& board)
{
    std::array<QWidget*, core::kBallCount> balls{};
    for (ui::BallButton* b : board.findChildren<ui::BallButton*>())
        for (std::size_t i = 0; i < balls.size(); ++i)
            if (b->geometry() == QRect(layout::kBall[i].x, layout::kBall[i].y, layout::kBall[i].w, layout::kBall[i].h))
                balls[i] = b;
    return balls;
}

void pressBall(const std::array<QWidget*, core::kBallCount>& balls, core::Ball ball)
{
    const auto i = static_cast<std::size_t>(core::indexOf(ball));
    const layout::Rect& picture = layout::kBallPictureSize[i];
    pressOn(balls[i], {picture.x + picture.w / 2, picture.y + picture.h / 2});
}

// START, as a player presses it: on its lit picture.
void pressStart(ui::BoardWindow& board)
{
    QWidget* start = board.findChild<QWidget*>(QStringLiteral("startItem"));
    pressOn(start, start->rect().center());
}

// The ball the player must press next.
core::Ball nextBall(const core::MemoryGame& game)
{
    return game.sequence()[static_cast<std::size_t>(game.inputIndex())];
}

// Construction of the board (its load step runs inside) and its first frame on screen.
int benchLoad()
{
    platform::RealClock clock;
    platform::NullSound silent;
    Rig rig(clock, silent);
    PaintWatch watch;
    const auto t0 = Clock::now();
    const std::unique_ptr<app::BoardController> board = rig.makeBoard();
    const double load = msSince(t0);
    board->window().installEventFilter(&watch);
    board->window().show();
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
// mixed buffer that carries its sound. The game's timers run on virtual time, so a benchmark
// press need not wait for the playback: between two presses the ball's release, and a new
// round's playback when the sequence was complete, pass at once.
int benchPress(int presses)
{
    core::VirtualClock clock;
    std::unique_ptr<platform::Sound> sdl
        = platform::openSound(clock, [](const char* t) { std::fprintf(stderr, "bench: %s\n", t); });
    Mix_SetPostMix(postMix, nullptr);
    Rig rig(clock, *sdl);
    const std::unique_ptr<app::BoardController> controller = rig.makeBoard();
    ui::BoardWindow& board = controller->window();
    const std::array<QWidget*, core::kBallCount> balls = ballWidgets(board);
    PaintWatch watch;
    rig.painted(*controller).installEventFilter(&watch);
    board.show();
    waitForFrame(watch, 0, 5000);
    spin(300);

    core::MemoryGame& g = controller->game();
    // Until the player may press the next ball: its release, or the next round's playback.
    auto untilPressable = [&] {
        for (int i = 0; i < 100000 && (g.phase() != core::Phase::Input || !board.ballTakesPresses(nextBall(g))); ++i)
            clock.advance(50);
        Mix_HaltChannel(-1);  // the playback's sounds: the next press starts from quiet
    };
    pressStart(board);  // a game is under way from here: the device stays open between presses
    untilPressable();
    spin(100);

    std::vector<double> frame, sound;
    for (int i = 0; i < presses; ++i) {
        const core::Ball ball = nextBall(g);
        const int before = watch.paints;
        heardAt = 0;
        armed = true;
        const auto t0 = Clock::now();
        pressBall(balls, ball);
        if (waitForFrame(watch, before, 1000))
            frame.push_back(msSince(t0));
        // Wait for the mixer, then silence it so the next press starts from quiet.
        const auto waitStart = Clock::now();
        while (heardAt.load() == 0 && msSince(waitStart) < 500)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (const std::int64_t h = heardAt.load())
            sound.push_back(
                std::chrono::duration<double, std::milli>(Clock::duration(h) - t0.time_since_epoch()).count());
        armed = false;
        Mix_HaltChannel(-1);
        untilPressable();
        spin(15 + i % 7);
    }
    if (g.score(1) != presses * 10)
        std::fprintf(stderr, "bench: only %d of %d presses were right\n", g.score(1) / 10, presses);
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
    explicit AttractWatch(const core::AttractAnimation& attract) : attract_(attract) { }
    std::vector<std::pair<Clock::time_point, int>> ticks;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The step lights the next ball, hiding its widget, before it changes the interval, so
        // the interval read here is the one that has just passed.
        if (e->type() == QEvent::Hide && attract_.running())
            ticks.emplace_back(Clock::now(), attract_.interval());
        return false;
    }

private:
    const core::AttractAnimation& attract_;
};

// Attract ticks against their intervals, playback ticks against their 1000 ms schedule, and the
// CPU share of each phase.
int benchTiming(int playbackTicks, double attractMs)
{
    const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    platform::NullSound silent;

    // Attract: the animation runs from the load; measure it for a while.
    double attractCpu = 0, attractDev = 0;
    std::size_t attractTicks = 0;
    {
        platform::RealClock clock;
        Rig rig(clock, silent);
        const std::unique_ptr<app::BoardController> controller = rig.makeBoard();
        AttractWatch attract(controller->attract());
        for (QWidget* b : ballWidgets(controller->window()))
            b->installEventFilter(&attract);
        controller->window().show();
        spin(200);
        attract.ticks.clear();
        const double cpu0 = cpuSeconds();
        const auto t0 = Clock::now();
        spin(attractMs);
        attractCpu = (cpuSeconds() - cpu0) / (msSince(t0) / 1000.0);
        for (std::size_t i = 1; i < attract.ticks.size(); ++i) {
            const double gap
                = std::chrono::duration<double, std::milli>(attract.ticks[i].first - attract.ticks[i - 1].first)
                      .count();
            attractDev = std::max(attractDev, std::abs(gap - attract.ticks[i].second));
            if (verbose)
                std::fprintf(stderr, "attract tick %zu: %.2f ms after the last, interval %d\n", i, gap,
                             attract.ticks[i].second);
        }
        attractTicks = attract.ticks.size();
    }

    // Playback: a game played right, in virtual time, up to the start of the round whose
    // sequence has playbackTicks balls; that round's playback then runs on the real timers.
    FastForwardClock clock;
    Rig rig(clock, silent);
    const std::unique_ptr<app::BoardController> controller = rig.makeBoard();
    ui::BoardWindow& board = controller->window();
    const std::array<QWidget*, core::kBallCount> balls = ballWidgets(board);
    core::MemoryGame& g = controller->game();
    board.show();
    spin(200);
    pressStart(board);
    while (static_cast<int>(g.sequence().size()) < playbackTicks) {
        for (int i = 0; i < 100000 && g.phase() != core::Phase::Input; ++i)
            clock.advance(100);
        for (std::size_t k = 0; k < g.sequence().size(); ++k) {
            while (!board.ballTakesPresses(nextBall(g)))
                clock.advance(10);
            pressBall(balls, nextBall(g));
        }
        clock.advance(core::MemoryGame::kNextRoundMs);  // the next round begins: its playback count starts
    }
    if (g.phase() != core::Phase::Playback || g.playbackIndex() != 0)
        std::fprintf(stderr, "bench: the playback did not start as planned\n");
    QCoreApplication::processEvents();
    rig.sound.asked.clear();
    const double cpu0 = cpuSeconds();
    const auto t0 = Clock::now();
    clock.goReal();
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
    print("attract_ticks", static_cast<double>(attractTicks));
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
    core::VirtualClock clock;
    platform::NullSound silent;
    Rig rig(clock, silent);
    const std::unique_ptr<app::BoardController> controller = rig.makeBoard();
    ui::BoardWindow& board = controller->window();
    const std::array<QWidget*, core::kBallCount> balls = ballWidgets(board);
    board.show();
    spin(300);
    print("rss_start_mib", residentMiB());

    core::MemoryGame& g = controller->game();
    auto settle = [&](std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += 50) {
            clock.advance(50);
            QCoreApplication::processEvents();
        }
    };
    auto playRounds = [&](int rounds) {
        for (int r = 0; r < rounds; ++r) {
            while (g.phase() != core::Phase::Input || !controller->balls().allAtRest())
                settle(100);
            for (std::size_t i = 0; i < g.sequence().size(); ++i) {
                pressBall(balls, nextBall(g));
                settle(550);
            }
        }
    };
    auto startGame = [&] {
        pressStart(board);
        settle(100);
    };
    startGame();
    playRounds(50);
    print("rounds_played", static_cast<double>(g.sequence().size() - 1));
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
    core::HighScoreTable t = core::defaultTable();
    std::vector<double> save, load;
    for (int i = 0; i < n; ++i) {
        t[0].score = static_cast<qint16>(10 * i);
        auto t0 = Clock::now();
        const bool ok = bool(store.save(t));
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

// The attract animation's flashes on a 1024 x 768 screen, on the virtual clock, at the default
// pace and with less motion asked for: `steps` steps from the board's load (120 cover a whole
// swing of the pace). Windows of 341 x 256 every 16 pixels.
int benchFlashes(int steps)
{
    for (bool reduced : {false, true}) {
        core::VirtualClock clock;
        platform::NullSound silence;
        Rig rig(clock, silence);
        rig.motion.setDesktopAsks(reduced);
        std::unique_ptr<app::BoardController> board = rig.makeBoard();
        board->window().show();
        testing_support::FlashMeter meter({1024, 768});
        const auto frame = [&] {
            meter.addFrame(
                clock.nowMs(),
                board->window().grab().toImage().scaled(1024, 768, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        };
        frame();
        for (int i = 0; i < steps; ++i) {
            clock.advance(board->attract().interval());
            frame();
        }
        const testing_support::FlashFigures f = meter.figures();
        const char* pace = reduced ? "flashes_reduced" : "flashes_default";
        std::printf("%s_general_per_s %d\n", pace, f.flashes);
        std::printf("%s_red_per_s %d\n", pace, f.redFlashes);
        std::printf("%s_largest_area_share %.4f\n", pace, f.largestShare);
        std::printf("%s_largest_red_area_share %.4f\n", pace, f.largestRedShare);
        std::printf("%s_one_pixel_per_s %d\n", pace, f.pixelFlashes);
        std::printf("%s_one_pixel_red_per_s %d\n", pace, f.pixelRedFlashes);
    }
    return 0;
}

// What the pads cost this process on the real clock, over `ms` each: SDL's controllers open with
// no pad (the program waits for /dev/input to change), then with one virtual pad read every
// SdlGamepads::kPollMs. A real pad's reads add the kernel's side of its device.
int benchPads(int ms)
{
    platform::RealClock clock;
    std::unique_ptr<platform::SdlGamepads> pads = platform::SdlGamepads::open(clock, nullptr);
    if (!pads) {
        std::fprintf(stderr, "bench: SDL's game controllers did not open\n");
        return 1;
    }
    const auto cpuShare = [ms] {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        const double cpu0 = cpuSeconds();
        const Clock::time_point t0 = Clock::now();
        loop.exec();
        return 100.0 * (cpuSeconds() - cpu0) / (msSince(t0) / 1000.0);
    };
    print("pads_none_cpu_pct", cpuShare());
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Bench Pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    pads->check();
    if (index < 0 || pads->padsOpen() != 1) {
        std::fprintf(stderr, "bench: the virtual pad did not open\n");
        return 1;
    }
    print("pads_one_cpu_pct", cpuShare());
    pads->setAway(true);
    print("pads_one_away_cpu_pct", cpuShare());
    pads->setAway(false);
    // One read of the pads alone, without the timer's wake-up around it.
    const double cpu0 = cpuSeconds();
    for (int i = 0; i < 2000; ++i)
        pads->check();
    print("pads_check_cpu_us", (cpuSeconds() - cpu0) / 2000 * 1e6);
    SDL_JoystickDetachVirtual(index);
    pads->check();
    return 0;
}

int main(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const int n = argc > 2 ? std::atoi(argv[2]) : 0;
    for (int i = 1; i < argc; ++i)
        scaled = scaled || std::strcmp(argv[i], "--scaled") == 0;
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
    if (mode == "flashes")
        return benchFlashes(n > 0 ? n : 120);
    if (mode == "pads")
        return benchPads(n > 0 ? n : 10000);
    std::fprintf(stderr,
                 "usage: tessala_bench load | press [N] | timing [TICKS [ATTRACT_MS]] | sleepfloor [MS] | memory | "
                 "scorefile [N] | flashes [STEPS] | pads [MS]\n"
                 "       press and memory take --scaled: the board on a full-screen stage of the screen's size\n");
    return 2;
}
