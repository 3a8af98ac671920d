// The high-score panel: the ten rows of the table over the middle of the board.
#pragma once

#include "core/highscoretable.h"
#include "ui/art.h"

#include <QPixmap>
#include <QWidget>

#include <array>

namespace ui {

class TextLabel;

// A borderless top-level window of its own at (256, 135), kept out of the taskbar, hidden when
// created. A press anywhere on it, with any button, or a click on a name or a score raises
// `pressed`.
class HighScorePanel : public QWidget {
    Q_OBJECT
public:
    explicit HighScorePanel(const Art& pictures = {});
    ~HighScorePanel() override;

    void showRows(const core::HighScoreTable& rows);

    // The rows as they read on the panel.
    QString nameAt(int row) const;
    QString scoreAt(int row) const;

signals:
    void pressed();

protected:
    void paintEvent(class QPaintEvent* e) override;
    void mousePressEvent(class QMouseEvent* e) override;

private:
    std::array<TextLabel*, core::kHighScoreRows> names_{};
    std::array<TextLabel*, core::kHighScoreRows> scores_{};
    QPixmap picture_;
};

}  // namespace ui
