// The program's choice of presentation: at once where it is certain, the rest off the program's
// thread while the splash holds.
#pragma once

#include "platform/linux/platformdisplay.h"
#include "platform/services.h"

#include <QSize>
#include <QString>

#include <functional>
#include <thread>

namespace platform {

// The display the choice gave, and until then one that stays as it is (no size, no switch).
class ChosenDisplay final : public Display {
public:
    QSize screenSize() override { return chosen_ ? chosen_->screenSize() : QSize(); }
    void enter(QSize size) override
    {
        if (chosen_)
            chosen_->enter(size);
    }
    void leave() override
    {
        if (chosen_)
            chosen_->leave();
    }
    void set(Display* chosen) { chosen_ = chosen; }

private:
    Display* chosen_ = nullptr;
};

// What Qt tells at once on this thread, then the look at the X server and the watcher's start on
// a thread of their own, so that the splash keeps drawing meanwhile. The display chosen is given to `display`, and
// owned here: destroying the choice joins its thread and destroys the display (a switched one gives the desktop its
// layout back).
class BackgroundChoice final : public ScreenFillChoice {
public:
    // desktop: the desktop as the toolkit sees it (describeDesktop()). scaledBecause: when not
    // empty, the run asked for the scaled board whatever the desktop (the reason said on standard
    // error); nothing of the display is then looked at or touched.
    BackgroundChoice(DisplayChoice desktop, ChosenDisplay& display, QString scaledBecause = {});
    ~BackgroundChoice() override;
    BackgroundChoice(const BackgroundChoice&) = delete;
    BackgroundChoice& operator=(const BackgroundChoice&) = delete;

    ScreenFill atOnce() override;
    void start(std::function<void(ScreenFill)> done) override;

private:
    void take(PlatformDisplay chosen);

    ChosenDisplay& display_;
    QString scaledBecause_;
    DisplayChoice desktop_;
    std::function<void(ScreenFill)> done_;
    std::thread worker_;
    PlatformDisplay result_;  // the worker's, until it is taken on this thread
    PlatformDisplay chosen_;
};

}  // namespace platform
