// Loading, ranking, showing and saving the high-score table.
#include "app/highscores.h"

#include "core/texts.h"
#include "ui/highscorepanel.h"

namespace app {

HighScores::HighScores(std::unique_ptr<scores::ScoreStore> store, platform::Messages& messages)
    : store_(std::move(store)), messages_(messages), rows_(core::defaultTable())
{
}

HighScores::~HighScores() = default;

ui::HighScorePanel& HighScores::panel()
{
    if (panel_)
        return *panel_;
    // Held before the warning below, so that whatever its message box lets through finds this
    // panel instead of making a second one.
    panel_ = std::make_unique<ui::HighScorePanel>();
    connect(panel_.get(), &ui::HighScorePanel::pressed, this, &HighScores::panelPressed);
    emit panelBuilt(*panel_);
    if (const std::optional<core::HighScoreTable> file = store_->load()) {
        rows_ = *file;
        panel_->showRows(rows_);
        return *panel_;
    }
    rows_ = core::defaultTable();
    panel_->showRows(rows_);
    // An installed copy keeps each user's table in their data folder: before the first save
    // there is simply no file yet, and the default rows are the table.
    if (!store_->isFirstRunForUser())
        messages_.warn(core::texts::kScoreFileDamaged, core::texts::kScoreFileDamagedTitle);
    return *panel_;
}

bool HighScores::panelShown() const { return panel_ && !panel_->isHidden(); }

qint16 HighScores::lowestScore() { return core::lowestScore(rows()); }

void HighScores::enter(const QString& name, qint16 score)
{
    panel();
    const std::optional<core::HighScoreTable> file = store_->load();
    const std::optional<int> position = core::insertPosition(file ? *file : rows_, score);
    if (!position)
        return;
    rows_ = core::insertRow(rows_, *position, {name, score});
    panel_->showRows(rows_);
    if (!store_->save(rows_))
        messages_.warn(core::texts::kScoreNotSaved.arg(store_->path()), core::texts::kScoreNotSavedTitle);
}

}  // namespace app
