// The display mode: the desktop size saved at the board's load, 800 x 600 while the board is up.
#pragma once

#include "shell/services.h"

namespace shell {

class displaymodule {
public:
    explicit displaymodule(Display& display) : display_(display) {}

    void saveres();     // remember the desktop's own size
    void enummodes();   // let the platform list its modes
    void setres();      // 800 x 600
    void restoreres();  // the size saveres remembered

    int savedwidth() const { return savedwidth_; }
    int savedheight() const { return savedheight_; }

private:
    Display& display_;
    int savedwidth_ = 0;
    int savedheight_ = 0;
};

}  // namespace shell
