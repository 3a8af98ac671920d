// The start-up window: a plain box, then the maker's logo, until the board comes.
#pragma once

#include "ui/art.h"

#include <QWidget>

namespace ui {

class PictureBox;

// 400 x 300 at (211, 170) whatever the screen, borderless, untitled, out of the taskbar. It shows
// the button-face grey until showLogo().
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(const Art& pictures = {});
    ~SplashWindow() override;

    // Decodes the logo's picture, still hidden. Done once the plain box is on the screen rather
    // than before: the decoding took about a tenth of the time to the first window.
    void prepareLogo();
    void showLogo();
    bool logoShown() const;

private:
    Art pictures_;
    PictureBox* logo_ = nullptr;
};

}  // namespace ui
