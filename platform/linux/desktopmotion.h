// The desktop's request for less motion: the desktop portal's settings (the freedesktop
// appearance key, GNOME's animations switch, KDE's animation speed) and KDE's own settings file.
#pragma once

#include "platform/motionrequest.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>

namespace platform {

// What one setting says: true when it asks for less motion, false when it says the desktop
// moves as usual, nothing when it is not one of the settings looked at or holds no answer.
std::optional<bool> portalAsksLessMotion(const QString& space, const QString& key, const QVariant& value);
// KDE's settings file: an animation speed factor of 0 in its [KDE] group ("instant") asks for
// less motion.
std::optional<bool> kdeAsksLessMotion(const QByteArray& kdeglobals);

// Asks the desktop once the program's first window is up, and listens to it for the rest of the
// run. Nothing of it waits: the bus is joined on a thread of its own, every call is answered
// later (and given up after kCallBoundMs), and until an answer comes the desktop asks nothing.
class DesktopMotion final : public MotionRequest {
    Q_OBJECT
public:
    explicit DesktopMotion(QString configHome);
    ~DesktopMotion() override;

    static constexpr int kCallBoundMs = 5000;
    static constexpr qint64 kKdeFileBound = 1 << 20;

    // Reads KDE's file, then joins the session bus off this thread and asks the portal.
    void start();
    // The same on a bus already joined (tests run a portal of their own).
    void start(const QDBusConnection& bus);

private slots:
    void settingChanged(const QString& space, const QString& key, const QDBusVariant& value);

private:
    enum Source { Appearance, Gnome, KdePortal, KdeFile, SourceCount };
    struct Shared;

    void readKdeFile();
    void listen(const QDBusConnection& bus);
    void ask(const QDBusConnection& bus, Source source, bool readOne);
    void heard(Source source, std::optional<bool> says);

    QString configHome_;
    std::array<std::optional<bool>, SourceCount> says_{};
    std::array<bool, SourceCount> changedSinceAsked_{};
    std::shared_ptr<Shared> shared_;
};

}  // namespace platform
