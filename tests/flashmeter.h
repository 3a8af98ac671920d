// Counts the flashes of a moving picture as the guideline against seizures defines them: a flash
// is a pair of opposing changes of relative luminance of at least 0.1 where the darker state is
// below 0.8; a red flash, a pair of opposing changes to or from a saturated red (red over red +
// green + blue of at least 0.8, in linear light) where (R - G - B) x 320 changes by more than 20.
// A change counts for a window of the picture when the pixels that change the same way at the
// same moment cover more than a quarter of it; the figure is the most flashes in any second
// (a closed span of 1000 ms).
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace testing_support {

struct FlashFigures {
    int flashes = 0;  // general flashes in any window and second
    int redFlashes = 0;  // red flashes in any window and second
    double largestShare = 0;  // the largest share of a window changing one way at one moment
    double largestRedShare = 0;
    int pixelFlashes = 0;  // the most flashes of any one pixel in a second, whatever the area
    int pixelRedFlashes = 0;
};

class FlashMeter {
public:
    // Windows of `window` pixels, placed every `step` pixels (and against the right and bottom
    // edges) over pictures of `picture` pixels.
    explicit FlashMeter(QSize picture, QSize window = {341, 256}, int step = 16);

    // The picture as it shows from `ms` on; frames come in time order.
    void addFrame(std::int64_t ms, const QImage& picture);
    FlashFigures figures() const;
    int windowCount() const { return int(windows_.size()); }

private:
    struct Change {
        std::int64_t ms;
        int sign;
    };
    struct Window {
        int x, y;
        std::vector<Change> changes, redChanges;
    };
    static int mostFlashesInASecond(const std::vector<Change>& changes);

    QSize picture_, window_;
    std::vector<Window> windows_;
    std::vector<float> luminance_, redness_;  // of the last frame
    std::vector<unsigned char> saturatedRed_;
    std::vector<std::vector<Change>> pixelChanges_, pixelRedChanges_;
    double largestShare_ = 0, largestRedShare_ = 0;
    bool first_ = true;
};

}  // namespace testing_support
