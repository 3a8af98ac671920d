// The flash count: per-pixel changes, summed over each window with integral images.
#include "tests/flashmeter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace testing_support {

namespace {

std::array<float, 256> linearTable()
{
    // Maps each 8-bit sRGB value to linear light: 0 gives 0, 255 gives 1. Values up to 10 (10/255
    // ≈ 0.0392 ≤ 0.04045) take the straight segment; 11 and above take the power curve.
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) {
        const double c = i / 255.0;
        t[std::size_t(i)] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return t;
}

// The sum of `v` over rows [y0, y1) and columns [x0, x1) of a (w + 1) x (h + 1) integral image.
std::int64_t boxSum(const std::vector<std::int32_t>& v, int stride, int x0, int y0, int x1, int y1)
{
    // Inclusion–exclusion on the integral image, whose row and column 0 are zeros. With stride = w
    // + 1, the four corner reads give the box in constant time.
    return std::int64_t(v[std::size_t(y1 * stride + x1)]) - v[std::size_t(y0 * stride + x1)]
        - v[std::size_t(y1 * stride + x0)] + v[std::size_t(y0 * stride + x0)];
}

std::vector<int> placesAlong(int length, int window, int step)
{
    std::vector<int> out;
    // Window starts every `step` pixels. For length 10, window 4, step 4, the loop gives 0 and 4.
    for (int at = 0; at + window <= length; at += step)
        out.push_back(at);
    // A last start flush with the far edge is added (6 in that example) so the edge is covered. A
    // window longer than the picture gets a single start at 0.
    if (out.empty() || out.back() != length - window)
        out.push_back(std::max(0, length - window));
    return out;
}

}  // namespace

FlashMeter::FlashMeter(QSize picture, QSize window, int step)
    : picture_(picture),
      window_(window),
      pixelChanges_(std::size_t(picture.width() * picture.height())),
      pixelRedChanges_(std::size_t(picture.width() * picture.height()))
{
    // Windows are stored row by row, y outer and x inner.
    for (int y : placesAlong(picture.height(), window.height(), step))
        for (int x : placesAlong(picture.width(), window.width(), step))
            windows_.push_back({x, y, {}, {}});
}

void FlashMeter::addFrame(std::int64_t ms, const QImage& frame)
{
    // Built once and shared by every meter.
    static const std::array<float, 256> linear = linearTable();
    // The frame must be at least picture_'s size, since rows and columns are read up to
    // picture_'s.
    const QImage img = frame.convertToFormat(QImage::Format_RGB32);
    const int w = picture_.width(), h = picture_.height(), stride = w + 1;
    std::vector<float> lum(std::size_t(w * h)), red(std::size_t(w * h));
    std::vector<unsigned char> saturated(std::size_t(w * h));
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const float r = linear[std::size_t(qRed(row[x]))], g = linear[std::size_t(qGreen(row[x]))],
                        b = linear[std::size_t(qBlue(row[x]))];
            const std::size_t i = std::size_t(y * w + x);
            // Rec. 709 luminance weights, applied to the linear values.
            lum[i] = 0.2126f * r + 0.7152f * g + 0.0722f * b;
            // Red beyond green and blue together, scaled: pure red (r = 1, g = b = 0) gives 320.
            red[i] = std::max(0.0f, (r - g - b) * 320.0f);
            // Saturated red means at least 80% of the channel sum; a black pixel, with sum 0,
            // never is.
            saturated[i] = r + g + b > 0 && r / (r + g + b) >= 0.8f;
        }
    }
    // The first frame only sets the baseline; with nothing to compare against, it records no
    // change.
    if (!first_) {
        // Integral images of the pixels that rise and fall, in luminance and in red.
        std::array<std::vector<std::int32_t>, 4> sums;
        for (auto& s : sums)
            s.assign(std::size_t(stride * (h + 1)), 0);
        for (int y = 0; y < h; ++y) {
            std::array<std::int32_t, 4> rowSum{};
            for (int x = 0; x < w; ++x) {
                const std::size_t i = std::size_t(y * w + x);
                const float before = luminance_[i], after = lum[i];
                int sign = 0;
                // A luminance change counts at 0.1 or more, and only while the darker of the two
                // frames is below 0.8.
                if (std::abs(after - before) >= 0.1f && std::min(before, after) < 0.8f)
                    sign = after > before ? 1 : -1;
                int redSign = 0;
                // A red change counts only when the pixel is saturated red in either frame and its
                // redness moves by more than 20 (one sixteenth of full red).
                if ((saturated[i] || saturatedRed_[i]) && std::abs(red[i] - redness_[i]) > 20.0f)
                    redSign = red[i] > redness_[i] ? 1 : -1;
                if (sign)
                    pixelChanges_[i].push_back({ms, sign});
                if (redSign)
                    pixelRedChanges_[i].push_back({ms, redSign});
                rowSum[0] += sign > 0;
                rowSum[1] += sign < 0;
                rowSum[2] += redSign > 0;
                rowSum[3] += redSign < 0;
                // rowSum is this row's running count. Each integral cell is the cell above plus
                // that count, for rises, falls, red rises and red falls (k = 0 to 3).
                for (std::size_t k = 0; k < 4; ++k)
                    sums[k][std::size_t((y + 1) * stride + x + 1)]
                        = sums[k][std::size_t(y * stride + x + 1)] + rowSum[k];
            }
        }
        const double area = double(window_.width()) * window_.height();
        for (Window& win : windows_) {
            const int x1 = win.x + window_.width(), y1 = win.y + window_.height();
            for (std::size_t k = 0; k < 4; ++k) {
                // The share of the window's pixels that moved one way this frame.
                const double share = double(boxSum(sums[k], stride, win.x, win.y, x1, y1)) / area;
                const bool isRed = k >= 2;
                double& largest = isRed ? largestRedShare_ : largestShare_;
                largest = std::max(largest, share);
                // Over a quarter of the window counts as a change for the window; even k is a
                // rise, odd k a fall.
                if (share > 0.25)
                    (isRed ? win.redChanges : win.changes).push_back({ms, k % 2 == 0 ? 1 : -1});
            }
        }
    }
    first_ = false;
    // This frame becomes the baseline for the next.
    luminance_ = std::move(lum);
    redness_ = std::move(red);
    saturatedRed_ = std::move(saturated);
}

int FlashMeter::mostFlashesInASecond(const std::vector<Change>& changes)
{
    // Changes of one way in a row are one change; a pair of opposing ones is a flash.
    int most = 0;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        int runs = 0, last = 0;
        // The window runs from change i through 1000 ms after it, inclusive. Changes are taken in
        // the order added, which is time order when frames come with rising ms.
        for (std::size_t j = i; j < changes.size() && changes[j].ms <= changes[i].ms + 1000; ++j) {
            if (changes[j].sign != last)
                ++runs;
            last = changes[j].sign;
        }
        // A sequence of + + − + gives 3 runs, which is one flash; the integer halving drops an
        // unpaired run.
        most = std::max(most, runs / 2);
    }
    return most;
}

FlashFigures FlashMeter::figures() const
{
    FlashFigures f;
    f.largestShare = largestShare_;
    f.largestRedShare = largestRedShare_;
    // The figures report the worst window and the worst pixel, each found through the same
    // one-second count.
    for (const Window& win : windows_) {
        f.flashes = std::max(f.flashes, mostFlashesInASecond(win.changes));
        f.redFlashes = std::max(f.redFlashes, mostFlashesInASecond(win.redChanges));
    }
    for (const auto& changes : pixelChanges_)
        f.pixelFlashes = std::max(f.pixelFlashes, mostFlashesInASecond(changes));
    for (const auto& changes : pixelRedChanges_)
        f.pixelRedFlashes = std::max(f.pixelRedFlashes, mostFlashesInASecond(changes));
    return f;
}

}  // namespace testing_support
