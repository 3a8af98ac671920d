// The board's Resize handler and its minimise button: the desktop's own size while the board is minimised.
#pragma once

#include <QObject>

class main1;

namespace shell {

class displaymodule;

// Lives as a child of the board and connects its own handlers to it.
class Resize : public QObject {
    Q_OBJECT
public:
    Resize(main1& board, displaymodule& display);

    // The board was first shown or changed its window state.
    void Form_Resize();
    // The minimise button: hides the high-score panel, then minimises the board. Nothing else
    // changes; the timers keep running.
    void minlit_Click();

private:
    main1& w_;
    displaymodule& display_;
};

}  // namespace shell
