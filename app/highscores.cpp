// Loading, ranking, showing and saving the high-score table.
#include "app/highscores.h"

#include "core/texts.h"
#include "ui/highscorepanel.h"

namespace app {

HighScores::HighScores(std::unique_ptr<scores::ScoreStore> store, platform::Messages& messages, const ui::Art& pictures)
    : store_(std::move(store)), messages_(messages), pictures_(pictures), rows_(core::defaultTable())
{
}

void HighScores::load()
{
    if (loaded_)
        return;
    loaded_ = true;
    if (const std::optional<core::HighScoreTable> file = store_->load())
        rows_ = *file;
    // An installed copy keeps each user's table in their data folder: before the first save
    // there is simply no file yet, and the default rows are the table.
    else
        unreadWarningDue_ = !store_->isFirstRunForUser();
}

HighScores::~HighScores() = default;

ui::HighScorePanel& HighScores::panel()
{
    if (panel_)
        return *panel_;
    // Held before the warning below, so that whatever its message box lets through finds this
    // panel instead of making a second one.
    panel_ = std::make_unique<ui::HighScorePanel>(pictures_);
    connect(panel_.get(), &ui::HighScorePanel::pressed, this, &HighScores::panelPressed);
    emit panelBuilt(*panel_);
    load();
    panel_->showRows(rows_);
    warnIfUnread();
    return *panel_;
}

void HighScores::warnIfUnread()
{
    if (!unreadWarningDue_)
        return;
    unreadWarningDue_ = false;
    messages_.warn(core::texts::kScoreFileDamaged, core::texts::kScoreFileDamagedTitle);
}

void HighScores::show()
{
    if (panel_)
        panel_->showRows(rows_);
}

bool HighScores::panelShown() const { return panel_ && !panel_->isHidden(); }

qint16 HighScores::lowestScore()
{
    // Read at START already: only a game driven without START reads it here.
    load();
    // A game's end touches the table: its warning comes once the press is handled.
    if (unreadWarningDue_)
        QMetaObject::invokeMethod(this, &HighScores::warnIfUnread, Qt::QueuedConnection);
    return core::lowestScore(rows_);
}

void HighScores::enter(const QString& name, qint16 score)
{
    load();
    warnIfUnread();
    const QString path = store_->path();
    scores::ScoreStore::Saved saved;
    {
        // Read, ranked and saved under the score folder's lock: a copy of another user on the
        // same file (a program folder they share) never saves over this row, nor this over theirs.
        const scores::ScoreStore::FolderLock held = store_->lockFolder();
        if (const std::optional<core::HighScoreTable> file = store_->load())
            rows_ = *file;
        const std::optional<int> position = core::insertPosition(rows_, score);
        if (!position) {
            show();
            return;
        }
        rows_ = core::insertRow(rows_, *position, {name, score});
        emit entered(name, score, *position + 1);
        show();
        saved = store_->save(rows_);
    }
    if (!saved)
        messages_.warn(core::texts::kScoreNotSaved.arg(path), core::texts::kScoreNotSavedTitle);
    else if (!saved.movedTo.isEmpty())
        messages_.warn(core::texts::kScoreMovedToDataFolder.arg(path, saved.movedTo), core::texts::kScoreNotSavedTitle);
    else if (!saved.keptAs.isEmpty())
        messages_.warn(core::texts::kDamagedScoreFileKept.arg(saved.keptAs, path), core::texts::kScoreNotSavedTitle);
}

}  // namespace app
