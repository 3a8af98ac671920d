// The high-score table of this run: loaded from its file on first use, shown in its panel, and
// saved whole by every entry.
#pragma once

#include "core/highscoretable.h"
#include "core/memorygame.h"
#include "platform/services.h"
#include "scores/scorestore.h"

#include <QObject>

#include <memory>

namespace ui {
class HighScorePanel;
}

namespace app {

// The table is loaded, and its panel built, the first time anything touches it: a game's end,
// HI-SCORE, a press on the board, a click on the status line or a score box, the minimise
// button. A file that cannot be read gives the default rows and one warning then; the file is
// not written until a name is entered.
class HighScores final : public QObject, public core::HighScoreList {
    Q_OBJECT
public:
    HighScores(std::unique_ptr<scores::ScoreStore> store, platform::Messages& messages);
    ~HighScores() override;

    // The panel, loading the table first if nothing has touched it yet.
    ui::HighScorePanel& panel();
    // The panel only if something has touched it already.
    ui::HighScorePanel* loadedPanel() const { return panel_.get(); }
    bool panelShown() const;

    const core::HighScoreTable& rows()
    {
        panel();
        return rows_;
    }
    scores::ScoreStore& store() { return *store_; }

    qint16 lowestScore() override;
    // Ranked against the file as it stands now, or against the rows shown when it cannot be
    // read; a score below the table is not entered. A save that fails is reported to the
    // player, and the row stays on the table until the program ends.
    void enter(const QString& name, qint16 score) override;

signals:
    // A press on the panel, or a click on one of its names or scores.
    void panelPressed();
    // The panel has just been built, before its rows are loaded.
    void panelBuilt(ui::HighScorePanel& panel);

private:
    std::unique_ptr<scores::ScoreStore> store_;
    platform::Messages& messages_;
    core::HighScoreTable rows_;
    std::unique_ptr<ui::HighScorePanel> panel_;
};

}  // namespace app
