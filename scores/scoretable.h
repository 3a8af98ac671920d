// The high-score panel: the top-ten table held in its own labels, shown over the middle of the board.
#pragma once

#include "scores/scorefile.h"
#include "scores/scorestore.h"
#include "shell/controls.h"
#include "shell/services.h"

#include <QWidget>

#include <array>
#include <memory>

class main1;

namespace scores {

// A borderless top-level window of its own, kept out of the taskbar, hidden when created.
// Its twenty labels are the table: mini() reads them, scorecalc() shifts and saves them, and
// an open panel shows every change at once.
//
// What a caller relies on:
// - Form_Load() runs once, right after construction (main1::scoretable() does both). A file
//   that cannot be read gives the default rows and one warning message; it is not written.
// - scorecalc() enters nomplay with the board's curscore, saves the table and enables the
//   about and HI-SCORE items and the attract animation. A score below the lowest row of the
//   file is not entered. A save that fails is reported to the player; the table stays shown.
class scoretable : public QWidget {
    Q_OBJECT
public:
    scoretable(shell::Services& services, std::unique_ptr<ScoreStore> store, main1& board);
    ~scoretable() override;

    void Form_Load();

    // Names and scores by row, row 0 being rank 1.
    std::array<shell::Label*, kRows> Label{};
    std::array<shell::Label*, kRows> Label1{};

    qint16 minscore = 0;
    QString nomplay;
    std::array<QString, kRows> scorenames;
    std::array<qint16, kRows> scorevalues{};
    quint8 inspos = 0;
    std::array<QString, kRows> defnames;
    std::array<qint16, kRows> defscores{};

    // minscore = the rank-10 score as the panel shows it.
    void mini();
    void scorecalc();

    // Shown over the board and given the keyboard.
    void showOverBoard();

    // A press on the panel outside its labels, any button, and a click on any of its labels.
    void Form_MouseDown(const shell::MouseArgs& a);
    void Label_Click(int index);
    void Label1_Click(int index);

    ScoreStore& store() { return *store_; }
    // Where the table is kept from now on; the panel keeps the rows it shows.
    void setStore(std::unique_ptr<ScoreStore> store);

protected:
    void paintEvent(class QPaintEvent* e) override;
    void mousePressEvent(class QMouseEvent* e) override;

private:
    void closePanel();
    void showRows(const Table& rows);
    Table shownRows() const;

    shell::Services& services_;
    std::unique_ptr<ScoreStore> store_;
    main1& w_;
    QPixmap picture_;
};

}  // namespace scores
