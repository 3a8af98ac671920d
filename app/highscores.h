// The high-score table of this run: loaded from its file on first use, shown in its panel, and
// saved whole by every entry.
#pragma once

#include "core/highscoretable.h"
#include "core/memorygame.h"
#include "platform/services.h"
#include "scores/scorestore.h"
#include "ui/art.h"

#include <QObject>

#include <memory>

namespace ui {
class HighScorePanel;
}

namespace app {

// The one owner of the high-score table: the game ranks against it, an entry goes into it and is
// saved from it, and the panel only shows it. The table is read from its file at the first
// START or the first touch, whichever comes first; a file that cannot be read gives the default
// rows. The panel is built, and the warning
// about such a file given, the first time anything touches the table: HI-SCORE, a press on the
// board, a click on the status line or a score box, the minimise button, or a game's end, whose
// warning waits until the press that ended the game has been handled. The file is not written
// until a name is entered.
class HighScores final : public QObject, public core::HighScoreList {
    Q_OBJECT
public:
    // pictures: those the panel is built with.
    HighScores(std::unique_ptr<scores::ScoreStore> store, platform::Messages& messages, const ui::Art& pictures = {});
    ~HighScores() override;

    // The panel, loading the table first if nothing has touched it yet.
    ui::HighScorePanel& panel();
    // The panel only if something has touched it already.
    ui::HighScorePanel* loadedPanel() const { return panel_.get(); }
    bool panelShown() const;

    // Reads the table from its file unless it has been read already: called at START, so that
    // the game's end finds it read.
    void load();
    const core::HighScoreTable& rows()
    {
        load();
        return rows_;
    }
    scores::ScoreStore& store() { return *store_; }

    // The rank-10 score of the table; asks nothing of the disk, builds nothing, shows nothing.
    qint16 lowestScore() override;
    // Ranked and entered in one table: the file as it stands now, or the table shown when the
    // file cannot be read. A score below that table is not entered. The table saved becomes the
    // table shown. A save that fails is reported to the player, and the row stays on the table
    // until the program ends.
    void enter(const QString& name, qint16 score) override;

signals:
    // A press on the panel, or a click on one of its names or scores.
    void panelPressed();
    // The panel has just been built, before its rows are loaded.
    void panelBuilt(ui::HighScorePanel& panel);
    // A name entered into the table, at that rank (1 to 10).
    void entered(const QString& name, qint16 score, int rank);

private:
    void warnIfUnread();
    void show();

    std::unique_ptr<scores::ScoreStore> store_;
    platform::Messages& messages_;
    ui::Art pictures_;
    core::HighScoreTable rows_;
    std::unique_ptr<ui::HighScorePanel> panel_;
    bool loaded_ = false;
    bool unreadWarningDue_ = false;
};

}  // namespace app
