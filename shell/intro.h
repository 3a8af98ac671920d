// The start-up window: refuses a second copy, plays the intro sound, shows the splash for about
// three seconds and then hands over to the board.
#pragma once

#include "shell/controls.h"
#include "shell/instancelock.h"
#include "shell/services.h"

#include <QWidget>

#include <functional>
#include <memory>

// 400 x 300 at (211, 170) whatever the screen, borderless, out of the taskbar. Constructing it
// loads it: both timers start counting, then the load step runs. Closing it deletes it (later,
// so that it may close itself from its own timer).
class intro : public QWidget {
    Q_OBJECT
public:
    // showBoard shows the board window; it runs from Timer2's tick, before the intro closes.
    intro(shell::Services& services, shell::InstanceLock& lock, std::function<void()> showBoard);
    ~intro() override;

    // False when the load step found another copy running and ended the program.
    bool loaded() const { return loaded_; }

    shell::PictureBox* source;
    std::unique_ptr<shell::Timer> Timer1, Timer2;

private:
    void Form_Load();
    void Timer1_Timer();
    void Timer2_Timer();

    shell::Services& services_;
    shell::InstanceLock& lock_;
    std::function<void()> showBoard_;
    bool loaded_ = false;
};
