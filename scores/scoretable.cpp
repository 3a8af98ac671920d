// The high-score panel: its window, its load, mini and scorecalc, and the presses that close it.
#include "scores/scoretable.h"

#include "board/art.h"
#include "board/layout.h"
#include "board/main1.h"
#include "game/game.h"
#include "shell/windowhints.h"

#include <QMouseEvent>
#include <QPainter>

namespace scores {

namespace {

// The one pixel row below the picture shows the window's own face colour.
const QColor kFace{0xC0, 0xC0, 0xC0};

}  // namespace

scoretable::scoretable(shell::Services& services, std::unique_ptr<ScoreStore> store, main1& board)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), services_(services), store_(std::move(store)), w_(board)
{
    // A tool window stays out of the taskbar; the board keeps the program's only entry there.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(shell::toQRect(layout::kScoreTable));
    setFixedSize(layout::kScoreTable.w, layout::kScoreTable.h);
    shell::keepOutOfTaskbar(*this);
    picture_ = board::art(QStringLiteral("scoretable"));

    const QFont font = shell::comicFont(9.75);
    for (int i = 0; i < kRows; ++i) {
        Label[i] = new shell::Label(this, layout::scoreNameLabel(i), font, shell::kHighlightText, Qt::AlignHCenter);
        Label1[i] = new shell::Label(this, layout::scoreValueLabel(i), font, shell::kCaptionText, Qt::AlignRight);
        QObject::connect(Label[i], &shell::Label::clicked, this, [this, i] { Label_Click(i); });
        QObject::connect(Label1[i], &shell::Label::clicked, this, [this, i] { Label1_Click(i); });
    }
}

scoretable::~scoretable() = default;

void scoretable::setStore(std::unique_ptr<ScoreStore> store) { store_ = std::move(store); }

void scoretable::Form_Load()
{
    const Table& defaults = defaultTable();
    for (int row = 0; row < kRows; ++row) {
        defnames[row] = defaults[row].name;
        defscores[row] = defaults[row].score;
    }

    // The file's rows reach the labels whole or not at all.
    if (const std::optional<Table> file = store_->load()) {
        for (int row = 0; row < kRows; ++row) {
            scorenames[row] = (*file)[row].name;
            scorevalues[row] = (*file)[row].score;
        }
        showRows(*file);
        return;
    }
    showRows(defaults);
    // An installed copy keeps each user's table in their data folder: before the first save
    // there is simply no file yet, and the default rows are the table.
    if (store_->isFirstRunForUser())
        return;
    services_.messages.warn(QStringLiteral("An error as occured..."), QStringLiteral("KritiK !"));
}

void scoretable::mini() { minscore = Label1[9]->text().toShort(); }

void scoretable::scorecalc()
{
    const qint16 curscore = w_.game().curscore;

    // Ranked against the file; when it cannot be read, against the rows the panel shows,
    // and the save below writes the file anew.
    const std::optional<Table> file = store_->load();
    const Table ranked = file ? *file : shownRows();
    std::array<qint16, kRows> values{};
    for (int row = 0; row < kRows; ++row) {
        scorenames[row] = ranked[row].name;
        scorevalues[row] = ranked[row].score;
        values[row] = ranked[row].score;
    }

    // A score below the table has no row: entering it would push off a better one.
    if (const std::optional<int> pos = insertPosition(values, curscore)) {
        inspos = quint8(*pos);
        for (int row = kRows - 1; row > inspos; --row) {
            Label[row]->setText(Label[row - 1]->text());
            Label1[row]->setText(Label1[row - 1]->text());
        }
        Label[inspos]->setText(nomplay);
        Label1[inspos]->setText(QString::number(curscore));

        const Table rows = shownRows();
        for (int row = 0; row < kRows; ++row) {
            scorenames[row] = rows[row].name;
            scorevalues[row] = rows[row].score;
        }
        if (!store_->save(rows)) {
            services_.messages.warn(QStringLiteral("Your score could not be saved to\n%1\n\n"
                                                   "It stays on the table until Tessala ends.")
                                        .arg(store_->path()),
                                    QStringLiteral("Tessala"));
        }
    }

    w_.aboutlit->setEnabled(true);
    w_.hiscorelit->setEnabled(true);
    w_.anim->setEnabled(true);
}

void scoretable::showOverBoard()
{
    show();
    raise();
    activateWindow();
}

void scoretable::Form_MouseDown(const shell::MouseArgs&) { closePanel(); }

void scoretable::Label_Click(int) { closePanel(); }

void scoretable::Label1_Click(int) { closePanel(); }

void scoretable::closePanel()
{
    hide();
    w_.playlit->setEnabled(true);
    w_.releaseMenuAfterPanel(true);
    w_.ENVstatuslabel->setText(QStringLiteral("> Waiting ...."));
}

void scoretable::showRows(const Table& rows)
{
    for (int row = 0; row < kRows; ++row) {
        Label[row]->setText(rows[row].name);
        Label1[row]->setText(QString::number(rows[row].score));
    }
}

Table scoretable::shownRows() const
{
    Table rows;
    for (int row = 0; row < kRows; ++row)
        rows[row] = {Label[row]->text(), Label1[row]->text().toShort()};
    return rows;
}

void scoretable::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kFace);
    p.drawPixmap(0, 0, picture_);
}

void scoretable::mousePressEvent(QMouseEvent* e) { Form_MouseDown(shell::mouseArgs(e)); }

}  // namespace scores
