// The desktop's saved layout: the layout that gives it back (also with monitors lit since the
// switch), its text, and its file (written whole and private, read back only when it is ours).
#include "platform/linux/savedlayout.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace platform {
void PrintTo(const DisplayLayout& layout, std::ostream* os) { *os << layout.toText(); }
}  // namespace platform

namespace {

using platform::CrtcSetting;
using platform::DisplayLayout;
using platform::SavedLayout;

constexpr unsigned long kA = 63, kB = 64, kC = 65;  // CRTCs
constexpr unsigned long kOutA = 78, kOutB = 79;  // outputs
constexpr unsigned long k1024 = 90, k1920 = 91, kOwn800 = 99;  // modes
constexpr unsigned kRotate0 = 1, kRotate90 = 2;

CrtcSetting lit(unsigned long crtc, unsigned long mode, int w, int h, int x, int y, unsigned long output,
                unsigned rotation = kRotate0)
{
    return {crtc, mode, x, y, rotation, {output}, w, h};
}
CrtcSetting dark(unsigned long crtc) { return {crtc, 0, 0, 0, kRotate0, {}, 0, 0}; }

// The desktop before the switch: monitor A at 1024 x 768, on a screen of 1024 x 768 at 270 x 203 mm.
SavedLayout savedDesktop()
{
    SavedLayout s;
    s.display = ":120";
    s.server = "812@3456789";
    s.owner = 4242;
    s.crtc = kA;
    s.layout.size = {1024, 768};
    s.layout.mmWidth = 270;
    s.layout.mmHeight = 203;
    s.layout.primary = kOutA;
    s.layout.crtcs = {lit(kA, k1024, 1024, 768, 0, 0, kOutA), dark(kB), dark(kC)};
    return s;
}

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
        EXPECT_EQ(platform::restorePlan(saved, c.now), c.want);
    }
}

TEST(RestorePlan, GivesBackATurnedMonitorAndAScreenLargerThanItsMonitor)
{
    SavedLayout saved = savedDesktop();
    saved.layout.size = {1280, 1100};
    saved.layout.crtcs[0] = lit(kA, k1024, 1024, 768, 100, 50, kOutA, kRotate90);
    const DisplayLayout now
        = layoutOf(600, 800, 100, 100, {lit(kA, kOwn800, 600, 800, 0, 0, kOutA, kRotate90), dark(kB), dark(kC)});
    EXPECT_EQ(platform::restorePlan(saved, now), saved.layout);
}

TEST(SavedLayoutText, ReadsBackWhatItWroteAndNothingElse)
{
    SavedLayout s = savedDesktop();
    s.layout.crtcs[1] = lit(kB, k1920, 1920, 1080, 1024, 0, kOutB, kRotate90 | 16);
    const std::optional<SavedLayout> back = SavedLayout::fromText(s.toText());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);

    // Without the server's identity, and as an earlier version wrote it (no server line).
    SavedLayout unknown = s;
    unknown.server.clear();
    EXPECT_EQ(SavedLayout::fromText(unknown.toText()), unknown);
    std::string earlier = unknown.toText();
    earlier.replace(earlier.find("tessala display layout 2"), 24, "tessala display layout 1");
    earlier.erase(earlier.find("server -\n"), 9);
    EXPECT_EQ(SavedLayout::fromText(earlier), unknown);

    const std::string good = s.toText();
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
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
    l.crtcs = {{63, 94, 0, 0, 1, {78}, 1920, 1080},
               {64, 95, 1920, 0, 2 | 16, {79, 80}, 1080, 1920},
               {65, 0, 0, 0, 1, {}, 0, 0}};
    EXPECT_EQ(l.litOutputs(), 3) << "two on one CRTC count as two";
    const std::optional<platform::DisplayLayout> back = platform::DisplayLayout::fromText(l.toText());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, l);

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
    for (const auto& d : damaged) {
        writeRaw(d.text, d.mode);
        EXPECT_EQ(file.read().state, platform::LayoutFile::State::Damaged) << d.what;
    }
    ::unlink(path().c_str());
    const std::string elsewhere = dir_.filePath(QStringLiteral("elsewhere")).toStdString();
    std::ofstream(elsewhere) << good;
    ::chmod(elsewhere.c_str(), 0600);
    ASSERT_EQ(::symlink(elsewhere.c_str(), path().c_str()), 0);
    EXPECT_EQ(file.read().state, platform::LayoutFile::State::Damaged) << "a link is not ours";

    file.remove();
    EXPECT_EQ(file.read().state, platform::LayoutFile::State::Absent);
}

}  // namespace
