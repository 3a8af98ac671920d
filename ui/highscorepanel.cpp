// The high-score panel's window and rows.
#include "ui/highscorepanel.h"

#include "core/texts.h"
#include "ui/accessibility.h"
#include "ui/art.h"
#include "ui/layout.h"
#include "ui/widgets.h"
#include "ui/windowhints.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

HighScorePanel::HighScorePanel(const Art& pictures) : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    // A tool window stays out of the taskbar; the board keeps the program's only entry there.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(toQRect(layout::kHighScorePanel));
    setFixedSize(layout::kHighScorePanel.w, layout::kHighScorePanel.h);
    keepOutOfTaskbar(*this);
    setAccessibleName(core::texts::kHighScoresName);
    installAccessibility();
    picture_ = pictures.pixmap(QStringLiteral("highscorepanel"));

    const QFont font = comicFont(9.75);
    for (int i = 0; i < core::kHighScoreRows; ++i) {
        names_[i] = new TextLabel(this, layout::highScoreName(i), font, kTextColour, Qt::AlignHCenter);
        scores_[i] = new TextLabel(this, layout::highScoreValue(i), font, kTextColour, Qt::AlignRight);
        // The row's name reads the whole row; its score alone would be read twice.
        scores_[i]->setProperty(kLeftOutProperty, true);
        connect(names_[i], &TextLabel::clicked, this, &HighScorePanel::pressed);
        connect(scores_[i], &TextLabel::clicked, this, &HighScorePanel::pressed);
    }
}

HighScorePanel::~HighScorePanel() = default;

void HighScorePanel::showRows(const core::HighScoreTable& rows)
{
    for (int row = 0; row < core::kHighScoreRows; ++row) {
        names_[row]->setText(rows[row].name);
        scores_[row]->setText(QString::number(rows[row].score));
        // A screen reader reads a whole row at the name.
        names_[row]->setAccessibleName(core::texts::kHighScoreRowName.arg(QString::number(row + 1), rows[row].name,
                                                                          QString::number(rows[row].score)));
    }
}

QString HighScorePanel::nameAt(int row) const { return names_[row]->text(); }
QString HighScorePanel::scoreAt(int row) const { return scores_[row]->text(); }

void HighScorePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(layout::kWindowFace));  // the row below the picture
    p.drawPixmap(0, 0, picture_);
}

void HighScorePanel::mousePressEvent(QMouseEvent*) { emit pressed(); }

}  // namespace ui
