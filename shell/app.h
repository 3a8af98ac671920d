// The program's run: the start-up window, the board, the quit sequence and the exit page.
#pragma once

#include "shell/controls.h"
#include "shell/displaymodule.h"
#include "shell/instancelock.h"
#include "shell/services.h"

#include <QPointer>

#include <memory>

class QWidget;
class intro;
class main1;
class endpage;

namespace shell {

class WindowLossWatch;

// Owns the windows of one run. Constructing it loads the intro (which may end the program at
// once when another copy runs) and shows it; the intro's second timer shows the board; EXIT on
// the board unloads it and shows the exit page. Windows that are unloaded from inside one of
// their own handlers are deleted on the next turn of the event loop; until then they are
// hidden and their timers are off, so none of their handlers runs again. A board whose window
// another program destroys ends the run: the display gets its size back and the program ends.
class App {
public:
    App(Services& services, displaymodule& displayModule, InstanceLock& lock);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Each is null while its window is not loaded.
    ::intro* introWindow() const;
    main1* board() const;
    ::endpage* endPage() const;

    // The quit sequence: a mouse press on the EXIT item's lit image.
    void quitlit_MouseDown(const MouseArgs& a);

private:
    void showBoard();
    void unloadBoard();
    void boardLost();

    Services& services_;
    displaymodule& displayModule_;
    QPointer<::intro> intro_;
    QPointer<main1> board_;
    QPointer<::endpage> endpage_;
    std::unique_ptr<WindowLossWatch> boardLoss_;
};

}  // namespace shell
