// The desktop's saved layout: the layout that gives it back (also with monitors lit since the
// switch), its text, and its file (written whole and private, read back only when it is ours).
#include "platform/linux/platformdisplay.h"
#include "platform/linux/privatefolder.h"
#include "platform/linux/savedlayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <utility>

namespace platform {
// Lets googletest print a DisplayLayout in failure messages through its toText form.
void PrintTo(const DisplayLayout& layout, std::ostream* os) { *os << layout.toText(); }
}  // namespace platform

namespace {

using platform::CrtcSetting;
using platform::DisplayLayout;
using platform::SavedLayout;

// Distinct ids keep each kind apart, so a CRTC, output or mode put into the wrong field shows up
// in a comparison.
constexpr unsigned long kA = 63, kB = 64, kC = 65;  // CRTCs
constexpr unsigned long kOutA = 78, kOutB = 79;  // outputs
constexpr unsigned long k1024 = 90, k1920 = 91, kOwn800 = 99;  // modes
constexpr unsigned kRotate0 = 1, kRotate90 = 2;

// The arguments come as size and then place (w, h, x, y), while the brace order is x, y, rotation,
// outputs, w, h.
CrtcSetting lit(unsigned long crtc, unsigned long mode, int w, int h, int x, int y, unsigned long output,
                unsigned rotation = kRotate0)
{
    return {crtc, mode, x, y, rotation, {output}, w, h};
}
// A CRTC with mode 0, no outputs and a zero size.
CrtcSetting dark(unsigned long crtc) { return {crtc, 0, 0, 0, kRotate0, {}, 0, 0}; }

// The desktop before the switch: monitor A at 1024 x 768, on a screen of 1024 x 768 at 270 x 203 mm.
SavedLayout savedDesktop()
{
    SavedLayout s;
    s.display = ":120";
    s.server = "812@3456789";
    // The owner must not be 0: the text with "owner 0" is rejected in SavedLayoutText.
    s.owner = 4242;
    s.crtc = kA;
    s.layout.size = {1024, 768};
    s.layout.mmWidth = 270;
    s.layout.mmHeight = 203;
    s.layout.primary = kOutA;
    s.layout.crtcs = {lit(kA, k1024, 1024, 768, 0, 0, kOutA), dark(kB), dark(kC)};
    return s;
}

// Every layout built here names kOutA as its primary output.
DisplayLayout layoutOf(int w, int h, int mmW, int mmH, std::vector<CrtcSetting> crtcs)
{
    DisplayLayout l;
    l.size = {w, h};
    l.mmWidth = mmW;
    l.mmHeight = mmH;
    l.primary = kOutA;
    l.crtcs = std::move(crtcs);
    return l;
}

// Across the cases, a monitor that the restored 1024-wide one would overlap is moved to x = 1024,
// and one beyond it stays put. The millimetre size is scaled from the saved ratio and rounded
// down, whatever the current one says. Trace of case 2: B at 800 overlaps 0 to 1024, so it moves
// to 1024. The screen becomes 1024 + 920 = 1944 wide, and 270 * 1944 / 1024 = 512.6 gives 512.
// Case 3 keeps B at 1080, and 270 * 3000 / 1024 = 791.0 gives 791, not the current 792.
TEST(RestorePlan, GivesBackTheSwitchedMonitorAndKeepsMonitorsLitSinceOutOfItsWay)
{
    const SavedLayout saved = savedDesktop();
    const CrtcSetting a800 = lit(kA, kOwn800, 800, 600, 0, 0, kOutA);
    const CrtcSetting aBack = saved.layout.crtcs[0];
    const struct {
        const char* what;
        DisplayLayout now;
        DisplayLayout want;
    } cases[] = {
        {"switched, nothing else changed: exactly the saved layout",
         layoutOf(800, 600, 211, 158, {a800, dark(kB), dark(kC)}), saved.layout},
        {"a monitor lit right of the switched one: moved right of the restored one, the screen grows",
         layoutOf(1720, 768, 454, 203, {a800, lit(kB, k1920, 920, 768, 800, 0, kOutB), dark(kC)}),
         layoutOf(1944, 768, 512, 203, {aBack, lit(kB, k1920, 920, 768, 1024, 0, kOutB), dark(kC)})},
        {"a monitor lit where the restored one does not reach: stays where it is",
         layoutOf(3000, 768, 792, 203, {a800, lit(kB, k1920, 1920, 768, 1080, 0, kOutB), dark(kC)}),
         layoutOf(3000, 768, 791, 203, {aBack, lit(kB, k1920, 1920, 768, 1080, 0, kOutB), dark(kC)})},
        {"a monitor lit below: stays, the screen grows downwards",
         layoutOf(1024, 1368, 270, 361, {a800, lit(kB, k1920, 920, 600, 0, 768, kOutB), dark(kC)}),
         layoutOf(1024, 1368, 270, 361, {aBack, lit(kB, k1920, 920, 600, 0, 768, kOutB), dark(kC)})},
        {"the desktop put the new monitor left and moved the switched one: it comes back to its place",
         layoutOf(2720, 1080, 718, 285,
                  {lit(kA, kOwn800, 800, 600, 1920, 0, kOutA), lit(kB, k1920, 1920, 1080, 0, 0, kOutB), dark(kC)}),
         layoutOf(2944, 1080, 776, 285, {aBack, lit(kB, k1920, 1920, 1080, 1024, 0, kOutB), dark(kC)})},
        {"a turned monitor covers its height across",
         layoutOf(800, 1900, 211, 501, {a800, lit(kB, k1920, 1920, 1080, 0, 600, kOutB, kRotate90), dark(kC)}),
         layoutOf(2104, 2520, 554, 666, {aBack, lit(kB, k1920, 1920, 1080, 1024, 600, kOutB, kRotate90), dark(kC)})},
        {"the restored monitor's output, shown meanwhile on another CRTC too, is taken back",
         layoutOf(800, 600, 211, 158, {a800, dark(kB), lit(kC, kOwn800, 800, 600, 0, 0, kOutA)}), saved.layout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The restore plan is compared whole: the size, the millimetres, the primary output and
        // every CRTC.
        EXPECT_EQ(platform::restorePlan(saved, c.now), c.want);
    }
}

TEST(RestorePlan, GivesBackATurnedMonitorAndAScreenLargerThanItsMonitor)
{
    SavedLayout saved = savedDesktop();
    // The saved screen is larger than its only monitor, which sits at (100,50), turned; the plan
    // must give both back exactly.
    saved.layout.size = {1280, 1100};
    saved.layout.crtcs[0] = lit(kA, k1024, 1024, 768, 100, 50, kOutA, kRotate90);
    const DisplayLayout now
        = layoutOf(600, 800, 100, 100, {lit(kA, kOwn800, 600, 800, 0, 0, kOutA, kRotate90), dark(kB), dark(kC)});
    EXPECT_EQ(platform::restorePlan(saved, now), saved.layout);
}

TEST(SavedLayoutText, ReadsBackWhatItWroteAndNothingElse)
{
    SavedLayout s = savedDesktop();
    // A rotation value carrying an extra bit must round-trip unchanged.
    s.layout.crtcs[1] = lit(kB, k1920, 1920, 1080, 1024, 0, kOutB, kRotate90 | 16);
    const std::optional<SavedLayout> back = SavedLayout::fromText(s.toText());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);

    // Without the server's identity, and as an earlier version wrote it (no server line).
    SavedLayout unknown = s;
    unknown.server.clear();
    EXPECT_EQ(SavedLayout::fromText(unknown.toText()), unknown);
    std::string earlier = unknown.toText();
    // The length 24 is that of "tessala display layout 2", so only the header is swapped.
    earlier.replace(earlier.find("tessala display layout 2"), 24, "tessala display layout 1");
    earlier.erase(earlier.find("server -\n"), 9);
    EXPECT_EQ(SavedLayout::fromText(earlier), unknown);

    const std::string good = s.toText();
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // Each bad text differs from the good one by a single change. A version-1 header is rejected
    // when a server line is present, even though version-1 text without that line is read.
    const std::string bad[] = {
        "",
        good.substr(0, good.size() - 1),  // cut off before its last line break
        good.substr(0, good.size() / 2),
        good + "more\n",
        replaced("tessala display layout 2", "tessala display layout 3"),
        replaced("tessala display layout 2", "tessala display layout 1"),  // a server line it lacked
        replaced("server 812@3456789", "server "),
        replaced("server 812@3456789", "server 812 3456789"),
        replaced("display :120", "display "),
        replaced("owner 4242", "owner 0"),
        replaced("owner 4242", "owner 42x"),
        replaced("crtc 63\n", "crtc 65\n"),  // names a dark CRTC
        replaced("crtc 63\n", "crtc 66\n"),  // names none of its CRTCs
        replaced("layout screen 1024", "layout screen -1024"),
        replaced("\nowner", "\nowners"),
    };
    for (const std::string& text : bad)
        EXPECT_EQ(SavedLayout::fromText(text), std::nullopt) << text;
}

TEST(DisplayLayoutText, ReadsBackWhatItWroteAndNothingElse)
{
    platform::DisplayLayout l;
    l.size = {3840, 1080};
    l.mmWidth = 1013;
    l.mmHeight = 285;
    l.primary = 78;
    // CRTC 64 drives two outputs, so its output count field is 2.
    l.crtcs = {{63, 94, 0, 0, 1, {78}, 1920, 1080},
               {64, 95, 1920, 0, 2 | 16, {79, 80}, 1080, 1920},
               {65, 0, 0, 0, 1, {}, 0, 0}};
    // Counts lit outputs, not CRTCs: 1 + 2 = 3.
    EXPECT_EQ(l.litOutputs(), 3) << "two on one CRTC count as two";
    const std::optional<platform::DisplayLayout> back = platform::DisplayLayout::fromText(l.toText());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, l);

    // The fields follow this order: screen w h mmW mmH, then primary, then per CRTC id, mode, w,
    // h, x, y, rotation, output count and outputs. The bad texts break the count, the sizes or the
    // primary.
    const char* bad[] = {
        "",
        "screen 1024 768 260 195",  // no primary
        "screen 0 768 260 195 primary 0",  // no size
        "screen 1024 768 260 195 primary 0 crtc 63 94 1024 768 0 0 1 2 78",  // an output short
        "screen 1024 768 260 195 primary 0 crtc 63 94 1024 768 0 0 1 1 78 extra",
        "screen 1024 768 260 195 primary 0 crtc 63 94 1024 768 0 0 1 99999 78",
        "screen 1024 768 260 195 primary 0 crtc 63 94 -1024 768 0 0 1 1 78",
        "screen 1024 768 -1 195 primary 0",
    };
    for (const char* text : bad)
        EXPECT_EQ(platform::DisplayLayout::fromText(text), std::nullopt) << text;
}

class LayoutFileTest : public ::testing::Test {
protected:
    std::string path() const { return dir_.filePath(QStringLiteral("layout")).toStdString(); }
    // Unlinks first so that no earlier file, link or mode is reused; the chmod then sets exactly
    // the requested mode.
    void writeRaw(const std::string& text, mode_t mode = 0600) const
    {
        ::unlink(path().c_str());
        std::ofstream(path()) << text;
        ::chmod(path().c_str(), mode);
    }
    QTemporaryDir dir_;
};

TEST_F(LayoutFileTest, WritesWholePrivateFilesAndReadsBackOnlyItsOwn)
{
    ASSERT_TRUE(dir_.isValid());
    const platform::LayoutFile file(path());
    EXPECT_EQ(file.read().state, platform::LayoutFile::State::Absent);

    // A file left with other rights does not hand them on.
    writeRaw("old", 0644);
    // Writing over a 0644 file must leave 0600, as the next lines check, and no ".new" file beside
    // it.
    ASSERT_TRUE(file.write(savedDesktop()));
    struct stat st { };
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(::access((path() + ".new").c_str(), F_OK), 0) << "nothing of the writing is left beside it";
    const platform::LayoutFile::Contents got = file.read();
    EXPECT_EQ(got.state, platform::LayoutFile::State::Present);
    EXPECT_EQ(got.saved, savedDesktop());

    const std::string good = savedDesktop().toText();
    const struct {
        const char* what;
        std::string text;
        mode_t mode;
    } damaged[] = {
        {"cut off", good.substr(0, 40), 0600},
        {"not a layout", "hello\n", 0600},
        {"empty", "", 0600},
        {"writable by others", good, 0666},
        {"far too large", good + std::string(100000, ' '), 0600},
    };
    // Each damaged file must read as Damaged, kept apart from Absent.
    for (const auto& d : damaged) {
        writeRaw(d.text, d.mode);
        EXPECT_EQ(file.read().state, platform::LayoutFile::State::Damaged) << d.what;
    }
    ::unlink(path().c_str());
    const std::string elsewhere = dir_.filePath(QStringLiteral("elsewhere")).toStdString();
    std::ofstream(elsewhere) << good;
    ::chmod(elsewhere.c_str(), 0600);
    // The link points to a well-formed 0600 file, yet reading through the link gives Damaged.
    ASSERT_EQ(::symlink(elsewhere.c_str(), path().c_str()), 0);
    EXPECT_EQ(file.read().state, platform::LayoutFile::State::Damaged) << "a link is not ours";

    // Removing the file brings read back to Absent.
    file.remove();
    EXPECT_EQ(file.read().state, platform::LayoutFile::State::Absent);
}

// The folder for the layout and its lock: the runtime folder when it is the user's alone, else
// <temp>/tessala-<uid> made 0700; never a folder someone else made, a link, or one in a temporary
// folder where others may rename what is not theirs.
TEST(PrivateFolder, IsTheRuntimeFolderOrOneMadeInTheTemporaryFolderAndNeverAnotherUsers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    const std::string runtime = root + "/run", temp = root + "/tmp";
    const std::string ours = temp + "/tessala-" + std::to_string(::geteuid());
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(temp.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(temp.c_str(), 01777), 0);

    EXPECT_EQ(platform::privateFolder(runtime, temp), runtime);
    ASSERT_EQ(::chmod(runtime.c_str(), 0755), 0);
    // Once the runtime folder is 0755, the fallback in the temporary folder, named by the
    // effective uid, is chosen.
    EXPECT_EQ(platform::privateFolder(runtime, temp), ours) << "a runtime folder others may enter";
    EXPECT_EQ(platform::privateFolder("", temp), ours);
    struct stat st { };
    ASSERT_EQ(::lstat(ours.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Opening the fallback to 0755 must not make it rejected: it is chmodded back to 0700 and
    // still returned.
    ASSERT_EQ(::chmod(ours.c_str(), 0755), 0);
    EXPECT_EQ(platform::privateFolder("", temp), ours);
    ASSERT_EQ(::lstat(ours.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "a folder of ours open to others is closed first";

    ASSERT_EQ(::rmdir(ours.c_str()), 0);
    // A link to the runtime folder, standing in place of the fallback, gives "".
    ASSERT_EQ(::symlink(runtime.c_str(), ours.c_str()), 0);
    EXPECT_EQ(platform::privateFolder("", temp), "") << "a link in its place";
    ASSERT_EQ(::unlink(ours.c_str()), 0);
    // Only root can give the folder to another uid, so this part runs only as root. The folder
    // must be refused and left with its owner unchanged.
    if (::geteuid() == 0) {
        ASSERT_EQ(::mkdir(ours.c_str(), 0777), 0);
        ASSERT_EQ(::chown(ours.c_str(), 65534, 65534), 0);
        EXPECT_EQ(platform::privateFolder("", temp), "") << "another user made it first";
        ASSERT_EQ(::lstat(ours.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u) << "theirs was changed";
        ASSERT_EQ(::rmdir(ours.c_str()), 0);
    }
    // Without the sticky bit, others may rename entries in the temporary folder, so no folder is
    // returned.
    ASSERT_EQ(::chmod(temp.c_str(), 0777), 0);
    EXPECT_EQ(platform::privateFolder("", temp), "") << "others may rename what lies in the temporary folder";
    EXPECT_EQ(platform::privateFolder("", root + "/missing"), "");
}

// The lock is a file of the user's alone: anything else in its place is no lock and is left as it
// is; a held lock is waited on for a bounded time only.
TEST_F(LayoutFileTest, TheLockIsAPrivateFileOfTheUsersAndIsWaitedOnForABoundedTime)
{
    ASSERT_TRUE(dir_.isValid());
    const platform::LayoutFile file(path());
    const std::string lock = path() + ".lock";
    {
        // The lock is held until this block ends; a second lock with a wait of 0 must fail
        // meanwhile.
        const platform::LayoutFileLock held(file);
        ASSERT_TRUE(held.held());
        struct stat st { };
        ASSERT_EQ(::lstat(lock.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // Another holder, with no time to wait: not had.
        EXPECT_FALSE(platform::LayoutFileLock(file, std::chrono::milliseconds(0)).held());
    }
    // With no layout file written, releasing the lock removes its file, so the next lock with a
    // wait of 0 succeeds.
    EXPECT_NE(::access(lock.c_str(), F_OK), 0) << "with no layout left, the lock's file goes";
    EXPECT_TRUE(platform::LayoutFileLock(file, std::chrono::milliseconds(0)).held());

    // A layout left to give back, which no one may touch without the lock.
    ASSERT_TRUE(file.write(savedDesktop()));
    const std::string elsewhere = dir_.filePath(QStringLiteral("elsewhere")).toStdString();
    const struct {
        const char* what;
        std::function<bool()> plant;
    } planted[] = {
        {"a file others may open", [&] { return std::ofstream(lock).good() && ::chmod(lock.c_str(), 0666) == 0; }},
        {"a link to a file of ours",
         [&] {
             return std::ofstream(elsewhere).good() && ::chmod(elsewhere.c_str(), 0600) == 0
                 && ::symlink(elsewhere.c_str(), lock.c_str()) == 0;
         }},
        {"a FIFO", [&] { return ::mkfifo(lock.c_str(), 0600) == 0; }},
    };
    // Each planted lock is removed at the end of its round, so the rounds stay independent.
    for (const auto& p : planted) {
        SCOPED_TRACE(p.what);
        ASSERT_TRUE(p.plant());
        // Free for the taking: only its check keeps it from being taken for the lock.
        EXPECT_FALSE(platform::LayoutFileLock(file).held());
        // Giving back the left layout must fail with "cannot be taken" rather than run without the
        // lock. The planted entry and the layout file must both survive.
        EXPECT_NE(platform::giveBackLeftLayout(file, {800, 600}).find("cannot be taken"), std::string::npos)
            << "said nothing, or worked without its lock";
        struct stat st { };
        EXPECT_EQ(::lstat(lock.c_str(), &st), 0) << "what was planted was removed";
        EXPECT_EQ(file.read().state, platform::LayoutFile::State::Present);
        ::unlink(lock.c_str());
    }
}

// What the next start says of a layout file it could not remove is that it could not.
TEST_F(LayoutFileTest, ALayoutFileThatCannotBeRemovedIsNotSaidToBeRemoved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to be a user who cannot remove a file of theirs";
    ASSERT_TRUE(dir_.isValid());
    const std::string folder = dir_.filePath(QStringLiteral("player")).toStdString();
    // Mode 0711 lets the other uid pass through the temporary folder without listing it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0711), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const platform::LayoutFile file(folder + "/layout");
    std::ofstream(file.path()) << "not a layout\n";
    std::ofstream(file.path() + ".lock");
    for (const std::string& f : {folder, file.path(), file.path() + ".lock"})
        ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod((file.path() + ".lock").c_str(), 0600), 0);
    ASSERT_EQ(::chmod(file.path().c_str(), 0600), 0);
    // The folder is the player's, but they cannot change what it holds.
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group ids must be dropped before the user id; once the uid is no longer root,
        // setresgid would fail.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(1);
        const std::string text = platform::giveBackLeftLayout(file, {800, 600});
        (void)::write(said[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(said[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    ::close(said[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(folder.c_str(), 0700);
    EXPECT_NE(text.find("could not be removed"), std::string::npos) << text;
    // The first " removed" must be the one followed by " (", so the text never says the file was
    // removed plainly.
    EXPECT_EQ(text.find(" removed"), text.find(" removed (")) << text;
    EXPECT_EQ(::access(file.path().c_str(), F_OK), 0);
}

// Where no folder of the user's alone can be had for the layout, the display is not switched.
TEST(LayoutPlace, WithoutAPrivateFolderTheBoardIsScaled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Mode 0777 without the sticky bit is what makes privateFolder refuse this folder.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);  // others may rename in it
    // The variables are saved, so each one is put back or unset as it was before.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"), temp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    EXPECT_EQ(platform::layoutFilePath(), "");
    platform::DisplayChoice choice;
    choice.platformName = QStringLiteral("xcb");
    // Without a layout path, the xcb choice scales the board instead of switching the display, and
    // says why.
    const platform::PlatformDisplay chosen = platform::chooseDisplay(choice);
    EXPECT_EQ(chosen.presentation, platform::ScreenFill::ScaledFullScreen);
    EXPECT_TRUE(chosen.why.contains(QStringLiteral("layout"))) << qPrintable(chosen.why);
    for (const auto& [name, value] : {std::pair{"XDG_RUNTIME_DIR", runtime}, {"TMPDIR", temp}}) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Nothing was created in the temporary folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

}  // namespace
