// Where the desktop keeps its request for less motion, and how it is asked without waiting.
#include "platform/linux/desktopmotion.h"

#include "core/regularfile.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QMetaType>

#include <algorithm>
#include <mutex>
#include <thread>

namespace platform {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kReducedMotion = QStringLiteral("reduced-motion");
const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kEnableAnimations = QStringLiteral("enable-animations");
const QString kKdeGlobals = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kAnimationFactor = QStringLiteral("AnimationDurationFactor");

struct Setting {
    const QString& space;
    const QString& key;
};
// The settings asked of the portal, by source (the file is the last source, not asked).
const Setting kAsked[]
    = {{kAppearance, kReducedMotion}, {kGnomeInterface, kEnableAnimations}, {kKdeGlobals, kAnimationFactor}};

// The portal's older Read wraps the value in a second variant; a few layers are taken off.
QVariant unwrapped(QVariant value)
{
    for (int i = 0; i < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++i)
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

// KDE's speed factor: 0 ("instant") turns the animations off; anything above 0 keeps them.
std::optional<bool> factorAsksLessMotion(const QString& text)
{
    bool ok = false;
    const double factor = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return !(factor > 0.0);
}

}  // namespace

std::optional<bool> portalAsksLessMotion(const QString& space, const QString& key, const QVariant& value)
{
    const QVariant v = unwrapped(value);
    const QMetaType type = v.metaType();
    if (space == kAppearance && key == kReducedMotion) {
        // 0: no preference, 1: reduced; a value unknown today is no request.
        if (type != QMetaType::fromType<uint>() && type != QMetaType::fromType<int>())
            return std::nullopt;
        return v.toUInt() == 1;
    }
    if (space == kGnomeInterface && key == kEnableAnimations) {
        if (type != QMetaType::fromType<bool>())
            return std::nullopt;
        return !v.toBool();
    }
    if (space == kKdeGlobals && key == kAnimationFactor) {
        if (type != QMetaType::fromType<QString>() && type != QMetaType::fromType<double>()
            && type != QMetaType::fromType<int>() && type != QMetaType::fromType<uint>())
            return std::nullopt;
        return factorAsksLessMotion(v.toString());
    }
    return std::nullopt;
}

std::optional<bool> kdeAsksLessMotion(const QByteArray& kdeglobals)
{
    // KDE's INI form: [Group] lines (a group may carry flags such as [$i] after it), then
    // Key=Value lines, a key maybe followed by flags or a locale in brackets; # begins a comment.
    std::optional<bool> says;
    bool inKde = false;
    for (const QByteArray& raw : kdeglobals.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inKde = line == "[KDE]" || line.startsWith("[KDE][$");
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inKde || eq < 0)
            continue;
        QByteArray key = line.left(eq).trimmed();
        if (const qsizetype flags = key.indexOf("[$"); flags >= 0)
            key.truncate(flags);
        if (key != "AnimationDurationFactor")
            continue;
        says = factorAsksLessMotion(QString::fromUtf8(line.mid(eq + 1)));  // the last one counts
    }
    return says;
}

// The thread that joins the bus hands it over only while the request still exists.
struct DesktopMotion::Shared {
    std::mutex mutex;
    DesktopMotion* self = nullptr;
};

DesktopMotion::DesktopMotion(QString configHome)
    : configHome_(std::move(configHome)), shared_(std::make_shared<Shared>())
{
    shared_->self = this;
}

DesktopMotion::~DesktopMotion()
{
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->self = nullptr;
}

void DesktopMotion::start()
{
    readKdeFile();
    // Joining the bus may wait on it (a bus that does not answer holds the caller for up to
    // 25 s); the thread is left to end on its own, and what it finds arrives as an event.
    std::thread([shared = shared_] {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        const std::lock_guard<std::mutex> lock(shared->mutex);
        if (DesktopMotion* self = shared->self)
            QMetaObject::invokeMethod(
                self, [self, bus] { self->listen(bus); }, Qt::QueuedConnection);
    }).detach();
}

void DesktopMotion::start(const QDBusConnection& bus)
{
    readKdeFile();
    listen(bus);
}

void DesktopMotion::listen(const QDBusConnection& bus)
{
    // From any sender on the portal's path: watching the portal's name would cost a call that
    // waits. Only the player's own programs reach their session bus.
    QDBusConnection(bus).connect(QString(), kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                                 SLOT(settingChanged(QString, QString, QDBusVariant)));
    for (int s = 0; s < KdeFile; ++s)
        ask(bus, Source(s), true);
}

void DesktopMotion::readKdeFile()
{
    const std::optional<QByteArray> text
        = core::readRegularFile(configHome_ + QStringLiteral("/kdeglobals"), kKdeFileBound);
    if (text)
        heard(KdeFile, kdeAsksLessMotion(*text));
}

void DesktopMotion::ask(const QDBusConnection& bus, Source source, bool readOne)
{
    const Setting& setting = kAsked[source];
    // ReadOne gives the value itself; portals before it (Debian 12's) have only Read.
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                       readOne ? QStringLiteral("ReadOne") : QStringLiteral("Read"));
    call << setting.space << setting.key;
    changedSinceAsked_[source] = false;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallBoundMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, bus, source, readOne](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusMessage reply = w->reply();
                if (reply.type() != QDBusMessage::ReplyMessage) {
                    if (readOne && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
                        ask(bus, source, false);
                    return;  // no portal, no such setting, or no answer in time: no request
                }
                // A change announced since the question was asked is the newer word.
                if (changedSinceAsked_[source] || reply.arguments().isEmpty())
                    return;
                const Setting& s = kAsked[source];
                heard(source, portalAsksLessMotion(s.space, s.key, reply.arguments().constFirst()));
            });
}

void DesktopMotion::settingChanged(const QString& space, const QString& key, const QDBusVariant& value)
{
    for (int s = 0; s < KdeFile; ++s) {
        if (kAsked[s].space == space && kAsked[s].key == key) {
            changedSinceAsked_[s] = true;
            heard(Source(s), portalAsksLessMotion(space, key, value.variant()));
        }
    }
}

void DesktopMotion::heard(Source source, std::optional<bool> says)
{
    says_[source] = says;
    setDesktopAsks(std::any_of(says_.begin(), says_.end(), [](const std::optional<bool>& s) { return s == true; }));
}

}  // namespace platform
