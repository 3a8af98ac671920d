// The about panel: the game's name, version and credits over the board.
#pragma once

class main1;

namespace board {

class About {
public:
    explicit About(main1& board);

    void aboutlit_Click();  // opens the panel, or closes it when open
    void close();           // a click on the panel or on one of its labels

private:
    main1& w_;
};

}  // namespace board
