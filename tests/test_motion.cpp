// The request for less motion: the player's key, KDE's file, the desktop portal (a portal of the
// test's own on a private bus), and the board's attract animation following the answer.
#include "app/application.h"
#include "platform/linux/desktopmotion.h"
#include "platform/playersettings.h"
#include "tests/fixture.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <map>

namespace {

using platform::DesktopMotion;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(bytes);
}

// The player's choice, once set, overrides the desktop; std::nullopt hands the answer back to the
// desktop. Traced: desktop true turns it on (change 1); choice false turns it off (change 2); the
// desktop toggling twice moves nothing; nullopt turns it on again (change 3); choice true with
// desktop false stays on, so there are three changes.
TEST(MotionRequest, ThePlayersChoiceDecidesAloneWhenMade)
{
    testing_support::DesktopMotion motion;
    // The spy records each emission of changed, with the new answer as its first argument, so the
    // test can check both how many changes there were and which way each went.
    QSignalSpy changes(&motion, &platform::MotionRequest::changed);
    EXPECT_FALSE(motion.reduced()) << "nothing asked";
    motion.setDesktopAsks(true);
    EXPECT_TRUE(motion.reduced());
    motion.setPlayerChoice(false);  // the player wants the full motion whatever the desktop says
    EXPECT_FALSE(motion.reduced());
    // While a choice is made, desktop toggles neither change the answer nor emit changed.
    motion.setDesktopAsks(false);
    motion.setDesktopAsks(true);
    EXPECT_FALSE(motion.reduced());
    motion.setPlayerChoice(std::nullopt);  // back to the desktop's word
    EXPECT_TRUE(motion.reduced());
    // With the choice on, the desktop turning off leaves the answer on and emits nothing.
    motion.setPlayerChoice(true);
    motion.setDesktopAsks(false);
    EXPECT_TRUE(motion.reduced());
    // Only changes of the answer are told: on, off, on.
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0][0].toBool(), true);
    EXPECT_EQ(changes[1][0].toBool(), false);
    EXPECT_EQ(changes[2][0].toBool(), true);
}

// Only true or false counts as a choice, in any case and with spaces around the equals sign. A 1,
// an empty value, the key under another group, or content that is not a settings file each read as
// no choice.
TEST(MotionRequest, TheSettingsFileKeyIsTrueFalseOrNoChoice)
{
    const struct {
        QByteArray file;
        std::optional<bool> choice;
    } cases[] = {
        {"[display]\nreduced-motion=true\n", true},     {"[display]\nreduced-motion=false\n", false},
        {"[display]\nreduced-motion = TRUE\n", true},   {"[display]\nreduced-motion=1\n", std::nullopt},
        {"[display]\nreduced-motion=\n", std::nullopt}, {"[sound]\nmuted=true\n", std::nullopt},
        {"\xff\xfe garbage [[[\n", std::nullopt},
    };
    // Each case gets its own temporary home, so no file carries over from the case before it; the
    // key is read from home/tessala/settings.ini.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QTemporaryDir home;
        ASSERT_TRUE(QDir(home.path()).mkpath("tessala"));
        writeFile(home.path() + "/tessala/settings.ini", c.file);
        EXPECT_EQ(platform::PlayerSettings(home.path()).reducedMotion(), c.choice);
    }
    // A missing file, and a folder where the file should be, both read as no choice rather than as
    // an error.
    QTemporaryDir home;
    EXPECT_EQ(platform::PlayerSettings(home.path()).reducedMotion(), std::nullopt) << "no file";
    ASSERT_TRUE(QDir(home.path()).mkpath("tessala/settings.ini"));
    EXPECT_EQ(platform::PlayerSettings(home.path()).reducedMotion(), std::nullopt) << "a folder in its place";
}

// Only a factor of zero, written 0 or 0.0, under a group named exactly KDE asks for less motion.
// The markers on the group and key, CRLF endings and surrounding spaces are accepted. When the key
// appears twice, the later one wins, so 0 followed by 1 gives false. Unparsable values, commented
// lines, other groups, no group at all and empty text give no answer.
TEST(DesktopSettings, KdeFileAsksWithAFactorOfZeroInItsKdeGroup)
{
    const struct {
        const char* text;
        std::optional<bool> says;
    } cases[] = {
        {"[KDE]\nAnimationDurationFactor=0\n", true},
        {"[General]\nColorScheme=Breeze\n\n[KDE]\nSingleClick=false\nAnimationDurationFactor=0.0\n", true},
        {"[KDE][$i]\nAnimationDurationFactor[$i]=0\n", true},
        {"[KDE]\r\n  AnimationDurationFactor = 0 \r\n", true},
        {"[KDE]\nAnimationDurationFactor=0.5\n", false},
        {"[KDE]\nAnimationDurationFactor=0.0625\n", false},
        {"[KDE]\nAnimationDurationFactor=0\nAnimationDurationFactor=1\n", false},  // the last one counts
        {"[KDE]\nAnimationDurationFactor=slow\n", std::nullopt},
        {"[KDE]\n#AnimationDurationFactor=0\n", std::nullopt},
        {"[KDE Plasma]\nAnimationDurationFactor=0\n", std::nullopt},
        {"[KDE][Other]\nAnimationDurationFactor=0\n", std::nullopt},
        {"AnimationDurationFactor=0\n", std::nullopt},  // outside any group
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::kdeAsksLessMotion(c.text), c.says);
    }
}

// Each namespace and key is read by its own rule. For appearance, a uint of 1 asks and any other
// uint does not. For gnome, a bool false asks. For kde, a zero factor asks, whether it comes as a
// string or a double. A wrong type, an unknown key or an unknown namespace gives no answer, and
// values wrapped in variants are unwrapped first.
TEST(DesktopSettings, PortalValuesEachAskTheirOwnWay)
{
    const QString appearance = "org.freedesktop.appearance", gnome = "org.gnome.desktop.interface",
                  kde = "org.kde.kdeglobals.KDE";
    // Wraps a value in a QDBusVariant, the form a D-Bus variant arrives in; wrapping twice gives
    // the shape of the older Read reply.
    const auto wrapped = [](const QVariant& v) { return QVariant::fromValue(QDBusVariant(v)); };
    const struct {
        QString space, key;
        QVariant value;
        std::optional<bool> says;
    } cases[] = {
        {appearance, "reduced-motion", QVariant(1u), true},
        {appearance, "reduced-motion", QVariant(0u), false},
        {appearance, "reduced-motion", QVariant(7u), false},
        {appearance, "reduced-motion", wrapped(wrapped(QVariant(1u))), true},  // the older Read's form
        {appearance, "reduced-motion", QVariant(QStringLiteral("1")), std::nullopt},
        {gnome, "enable-animations", QVariant(false), true},
        {gnome, "enable-animations", wrapped(QVariant(true)), false},
        {gnome, "enable-animations", QVariant(0u), std::nullopt},
        {kde, "AnimationDurationFactor", QVariant(QStringLiteral("0")), true},
        {kde, "AnimationDurationFactor", QVariant(0.0), true},
        {kde, "AnimationDurationFactor", QVariant(QStringLiteral("1")), false},
        {kde, "AnimationDurationFactor", QVariant(false), std::nullopt},
        {gnome, "gtk-theme", QVariant(false), std::nullopt},
        {"org.example", "reduced-motion", QVariant(1u), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.space + ' ' + c.key + ' ' + c.value.toString()).toStdString());
        EXPECT_EQ(platform::portalAsksLessMotion(c.space, c.key, c.value), c.says);
    }
}

// The desktop portal's settings as a test scripts them: the newer portal answers ReadOne with the
// value, the older only Read with the value in a second variant; a silent one holds every call.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Keyed by namespace and key; a pair that is not here is answered with the portal's NotFound
    // error.
    std::map<std::pair<QString, QString>, QVariant> values;
    // When false, ReadOne fails as an unknown method, so the client has to fall back to Read for
    // each setting.
    bool readOne = true;
    // When true, no call is answered; each one is kept in held so the test can reply later, in an
    // order of its choosing.
    bool silent = false;
    // Counts every call, answered or not, so tests can wait until all the questions have arrived.
    int asked = 0;
    std::vector<QDBusMessage> held;

public slots:
    QDBusVariant ReadOne(const QString& space, const QString& key) { return answer(space, key, false); }
    QDBusVariant Read(const QString& space, const QString& key) { return answer(space, key, true); }

private:
    // Serves both methods. Silence comes first, then the ReadOne refusal, then the lookup, so a
    // silent portal holds even the calls it would refuse.
    QDBusVariant answer(const QString& space, const QString& key, bool older)
    {
        ++asked;
        if (silent) {
            // A delayed reply stops QtDBus from sending the returned empty value; message() keeps
            // the call so createReply can answer it later.
            setDelayedReply(true);
            held.push_back(message());
            return {};
        }
        // Only ReadOne is refused; Read is always served.
        if (!older && !readOne) {
            sendErrorReply(QDBusError::UnknownMethod, "No such method");
            return {};
        }
        const auto found = values.find({space, key});
        if (found == values.end()) {
            sendErrorReply("org.freedesktop.portal.Error.NotFound", "Requested setting not found");
            return {};
        }
        // Read's reply nests the value in a second variant, and ReadOne's does not.
        return older ? QDBusVariant(QVariant::fromValue(QDBusVariant(found->second))) : QDBusVariant(found->second);
    }
};

// A private session bus (a dbus-daemon of the test's own, which starts no service), the portal's
// connection to it, and the game's.
class PortalBus : public ::testing::Test {
protected:
    // Writes a config that turns dbus-daemon into a session bus on a socket in dir, with a policy
    // that allows every send, receive and name. It reads the address the daemon prints, then
    // exports FakePortal under the portal's name and path on its own connection.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writeFile(dir.path() + "/bus.conf",
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                  "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>unix:dir="
                      + dir.path().toUtf8()
                      + "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                        "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n");
        daemon.start("dbus-daemon", {"--config-file=" + dir.path() + "/bus.conf", "--nofork", "--print-address"});
        // Where the daemon cannot be started, the tests are skipped rather than failed.
        if (!daemon.waitForStarted(20000))
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(daemon.waitForReadyRead(20000));
        // With --print-address, the daemon writes its address as the first line of its output.
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        // The portal and the game use separately named connections, so their calls pass through
        // the daemon as between two clients.
        QDBusConnection portalBus = QDBusConnection::connectToBus(address, "portal");
        ASSERT_TRUE(portalBus.isConnected()) << qPrintable(portalBus.lastError().message());
        ASSERT_TRUE(
            portalBus.registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalBus.registerService("org.freedesktop.portal.Desktop"));
        ASSERT_TRUE(gameBus().isConnected());
    }
    // Both named connections are dropped before the daemon goes. Otherwise the next test's
    // connectToBus, which reuses a connection of the same name, would get one that is bound to the
    // dead bus.
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus("game");
        QDBusConnection::disconnectFromBus("portal");
        daemon.kill();
        daemon.waitForFinished(20000);
    }
    // Reuses the connection named game after the first call, so every test talks through a single
    // client.
    QDBusConnection gameBus() { return QDBusConnection::connectToBus(address, "game"); }
    // Emits SettingChanged from the portal's connection, with the value wrapped in a variant as
    // the portal's signal carries it.
    void announce(const QString& space, const QString& key, const QVariant& value)
    {
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/portal/desktop",
                                                         "org.freedesktop.portal.Settings", "SettingChanged");
        signal << space << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(QDBusConnection(QDBusConnection::connectToBus(address, "portal")).send(signal));
    }
    // Lets the event loop run until `done` holds; the bound only catches "never".
    static bool until(const std::function<bool()>& done)
    {
        const QDeadlineTimer never(30000);
        while (!done() && !never.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // The condition is checked once more, so that a condition met on the last pass still
        // counts as success.
        return done();
    }

    // DesktopMotion looks in this folder for kdeglobals, so a test can put a KDE file next to the
    // socket.
    QTemporaryDir dir;  // the bus's socket, and the player's settings folder
    QProcess daemon;
    QString address;
    FakePortal portal;
};

// Each case replaces the portal's values, resets its counter and starts a fresh DesktopMotion, so
// no answer leaks from one case into the next.
TEST_F(PortalBus, EachDesktopSettingAsksThroughEitherPortal)
{
    const struct {
        const char* what;
        bool readOne;
        QString space, key;
        QVariant value;
        bool reduced;
    } cases[] = {
        {"newer portal, freedesktop key", true, "org.freedesktop.appearance", "reduced-motion", QVariant(1u), true},
        {"newer portal, no preference", true, "org.freedesktop.appearance", "reduced-motion", QVariant(0u), false},
        {"Debian 12's portal, GNOME off", false, "org.gnome.desktop.interface", "enable-animations", QVariant(false),
         true},
        {"Debian 12's portal, GNOME on", false, "org.gnome.desktop.interface", "enable-animations", QVariant(true),
         false},
        {"KDE's portal, instant", true, "org.kde.kdeglobals.KDE", "AnimationDurationFactor", QVariant("0"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        portal.values = {{{c.space, c.key}, c.value}};
        portal.readOne = c.readOne;
        portal.asked = 0;
        DesktopMotion motion(dir.path());
        motion.start(gameBus());
        // ReadOne for each of the three settings, and Read again for each where ReadOne is unknown.
        const int calls = c.readOne ? 3 : 6;
        // The test waits for both the call count and the answer, since an answer can arrive before
        // the remaining calls. When ReadOne is refused, the count is three refused ReadOne calls
        // plus three Read calls, which makes six.
        ASSERT_TRUE(until([&] { return portal.asked == calls && motion.reduced() == c.reduced; }));
        // A late call or a second answer would change nothing now.
        QCoreApplication::processEvents();
        // The answer must still hold after the pending events have run.
        EXPECT_EQ(motion.reduced(), c.reduced);
    }
}

TEST_F(PortalBus, ChangesAreFollowedAndASilentPortalHoldsNothingUp)
{
    portal.silent = true;
    DesktopMotion motion(dir.path());
    QSignalSpy changes(&motion, &platform::MotionRequest::changed);
    motion.start(gameBus());  // returns at once: every call is answered later
    EXPECT_FALSE(motion.reduced());
    // There are three calls, one per setting key, and all of them are held.
    ASSERT_TRUE(until([&] { return portal.asked == 3; }));
    EXPECT_FALSE(motion.reduced()) << "no answer is no request";

    // GNOME now turns animations off, so the answer must turn on before any held call is answered.
    announce("org.gnome.desktop.interface", "enable-animations", false);
    ASSERT_TRUE(until([&] { return motion.reduced(); }));
    // The answers to the questions asked before the change come now, and are older than it.
    for (const QDBusMessage& call : portal.held) {
        const QString key = call.arguments().at(1).toString();
        const QVariant says = key == "enable-animations" ? QVariant(true)
            : key == "reduced-motion"                    ? QVariant(0u)
                                                         : QVariant(QStringLiteral("1.0"));
        // The reply goes out on the portal's connection, the one that received the call.
        QDBusConnection::connectToBus(address, "portal")
            .send(call.createReply(QVariant::fromValue(QDBusVariant(says))));
    }
    announce("org.example.other", "enable-animations", true);  // not ours: nothing changes
    // Appearance reports no preference, but GNOME still asks, so the answer stays on and no change
    // is emitted.
    announce("org.freedesktop.appearance", "reduced-motion", 0u);
    // Exactly one change so far, the one caused by the GNOME signal.
    ASSERT_TRUE(until([&] { return changes.size() == 1 && portal.held.size() == 3; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(motion.reduced()) << "GNOME still asks; the older answers do not undo the change";

    // GNOME turns animations back on, so nothing asks any more and the second change follows.
    announce("org.gnome.desktop.interface", "enable-animations", true);
    ASSERT_TRUE(until([&] { return !motion.reduced(); }));
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(PortalBus, KdesFileAsksWhateverThePortalSays)
{
    // A zero factor under KDE, placed in the folder DesktopMotion reads.
    writeFile(dir.path() + "/kdeglobals", "[KDE]\nAnimationDurationFactor=0\n");
    DesktopMotion motion(dir.path());
    motion.start(gameBus());
    EXPECT_TRUE(motion.reduced()) << "the file is read at the start";
    // The portal knows none of the settings: its errors take nothing away. A call to the bus
    // itself, answered after them, lets them all arrive first.
    ASSERT_TRUE(until([&] { return portal.asked == 3; }));
    gameBus().call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetId"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(motion.reduced());

    // A file that is not a regular file is not waited on.
    QTemporaryDir fifoHome;
    // A named pipe at the file's path: opening it to read would wait for a writer, so start
    // returning and the answer staying off show that the pipe was not read.
    ASSERT_EQ(QProcess::execute("mkfifo", {fifoHome.path() + "/kdeglobals"}), 0);
    DesktopMotion fifo(fifoHome.path());
    fifo.start(gameBus());
    EXPECT_FALSE(fifo.reduced());
    // Nor is a file larger than any settings file, read.
    QTemporaryDir hugeHome;
    // A valid line followed by kKdeFileBound padding bytes puts the file past the bound; false
    // shows the whole file is skipped, not read up to the bound.
    writeFile(hugeHome.path() + "/kdeglobals",
              "[KDE]\nAnimationDurationFactor=0\n" + QByteArray(DesktopMotion::kKdeFileBound, '#'));
    DesktopMotion huge(hugeHome.path());
    huge.start(gameBus());
    EXPECT_FALSE(huge.reduced());
}

// start() without a bus joins the session bus named by DBUS_SESSION_BUS_ADDRESS, which is pointed
// at the private daemon.
TEST_F(PortalBus, TheSessionBusIsJoinedOffTheProgramsThread)
{
    portal.values = {{{"org.freedesktop.appearance", "reduced-motion"}, QVariant(1u)}};
    // The variable stays set in this process for the rest of the run.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    DesktopMotion motion(dir.path());
    motion.start();
    EXPECT_FALSE(motion.reduced()) << "the answer comes later, as an event";
    ASSERT_TRUE(until([&] { return motion.reduced(); }));
}

// The whole run: the player's key read at the start, the desktop's word followed while the board
// is up, and the board's attract animation at the calm pace.
using MotionRun = testing_support::ApplicationTest;

// The desktop's answer, set through p.motion, reaches the board's attract animation in both
// directions while no player choice is made.
TEST_F(MotionRun, TheBoardFollowsTheDesktopUnlessThePlayerChose)
{
    startToBoard();
    ASSERT_TRUE(board());
    core::AttractAnimation& attract = board()->attract();
    EXPECT_FALSE(attract.reducedMotion());
    p.motion.setDesktopAsks(true);
    EXPECT_TRUE(attract.reducedMotion());
    p.motion.setDesktopAsks(false);
    EXPECT_FALSE(attract.reducedMotion());
}

TEST_F(MotionRun, ThePlayersKeyIsReadAtTheStart)
{
    // The settings file must be in place before startToBoard, because the key is read only at the
    // start.
    ASSERT_TRUE(QDir(p.configHome.path()).mkpath("tessala"));
    writeFile(p.configHome.path() + "/tessala/settings.ini", "[display]\nreduced-motion=true\n");
    startToBoard();
    ASSERT_TRUE(board());
    EXPECT_TRUE(board()->attract().reducedMotion());
    // Desktop false does not undo the player's true.
    p.motion.setDesktopAsks(false);
    EXPECT_TRUE(board()->attract().reducedMotion()) << "the player's choice stands";
}

}  // namespace

#include "test_motion.moc"
