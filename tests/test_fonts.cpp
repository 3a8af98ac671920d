// The board's typefaces: the faces the program asks for are the ones it gets, and every text fits
// the place the layout gives it, so the board looks the same and whole on every machine.
#include "core/texts.h"
#include "tests/fixture.h"
#include "ui/exitpage.h"
#include "ui/highscorepanel.h"
#include "ui/widgets.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(Fonts, EachFaceIsTheOneAskedFor)
{
    struct Case {
        const char* what;
        QFont font;
        QString family;
        bool bold;
    };
    const Case cases[] = {
        {"comic", ui::comicFont(9), QStringLiteral("Comic Neue"), false},
        {"comic bold", ui::comicFont(12, true), QStringLiteral("Comic Neue"), true},
        {"sans", ui::sansFont(8), QStringLiteral("DejaVu Sans"), false},
        {"sans bold", ui::sansFont(8, true), QStringLiteral("DejaVu Sans"), true},
    };
    for (const Case& c : cases) {
        const QFontInfo info(c.font);
        // A missing face is silently replaced by whatever the font configuration offers.
        EXPECT_EQ(info.family(), c.family) << c.what;
        EXPECT_EQ(info.bold(), c.bold) << c.what;
        EXPECT_EQ(info.pixelSize(), c.font.pixelSize()) << c.what;
    }
}

// Where the label's text, laid out the way the label lays it out, overflows its place; empty
// when it fits.
QString overflow(const QLabel* l)
{
    const QRect place = l->contentsRect();
    const int flags = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect need = QFontMetrics(l->font()).boundingRect(place, flags, l->text());
    if (need.width() <= place.width() && need.height() <= place.height())
        return {};
    return QStringLiteral("label at (%1, %2) \"%3\" needs %4 x %5 in %6 x %7")
        .arg(l->x())
        .arg(l->y())
        .arg(l->text())
        .arg(need.width())
        .arg(need.height())
        .arg(place.width())
        .arg(place.height());
}

void expectAllFit(QWidget& window, const char* where)
{
    int checked = 0;
    for (const QLabel* l : window.findChildren<QLabel*>()) {
        if (l->text().isEmpty())
            continue;
        ++checked;
        EXPECT_EQ(overflow(l), QString()) << where;
    }
    EXPECT_GT(checked, 0) << where << ": no text was looked at";
}

class FontsOnBoard : public testing_support::BoardTest { };

TEST_F(FontsOnBoard, LoadTextsFitTheirPlaces)
{
    expectAllFit(board(), "board");
    expectAllFit(panel(), "high-score panel, default rows");

    const QLineEdit* box = board().findChild<QLineEdit*>(QStringLiteral("nameBox"));
    ASSERT_NE(box, nullptr);
    const int textWidth = QFontMetrics(box->font()).horizontalAdvance(box->text());
    EXPECT_LE(textWidth + 4, box->width()) << "name box \"" << box->text().toStdString() << "\"";
}

TEST_F(FontsOnBoard, EveryMessageAndResultFitsItsLine)
{
    namespace texts = core::texts;
    const QLabel* statusLine = board().findChild<QLabel*>(QStringLiteral("statusLine"));
    ASSERT_NE(statusLine, nullptr);
    // The status line's messages, longest ones included.
    for (const QString& m :
         {texts::kWaitingAfterPress, texts::kWaitingAfterMenu, texts::kWaitingAfterEntry, texts::kThrowing,
          texts::kPlayer1Turn, texts::kPlayer2Turn, texts::kTwoPlayerMode, texts::kOnePlayerMode,
          texts::kShowingHighScores, texts::kStatusLineClicked, texts::kScoreBoxClicked, texts::kPlayer1EnterName,
          texts::kPlayer2EnterName, texts::kMissed}) {
        board().showStatus(m);
        ASSERT_EQ(statusLine->text(), m);
        EXPECT_EQ(overflow(statusLine), QString());
    }
    // The two-player results under the board, and the widest score a player can reach: every
    // label of the board must still fit.
    for (const QString& r : {texts::kPlayer1Wins, texts::kPlayer2Wins, texts::kDraw}) {
        board().showResult(r, true);
        ASSERT_EQ(board().resultText(), r);
        expectAllFit(board(), "board with a result");
    }
    board().showScore(1, 32767);
    board().showScore(2, 32767);
    ASSERT_EQ(board().scoreText(1), QStringLiteral("32767"));
    expectAllFit(board(), "board with the highest scores");
}

TEST(FontsOnExitPage, TextsFitTheirPlaces)
{
    ui::ExitPage page;
    page.show();
    expectAllFit(page, "exit page");
    const QPushButton* quit = page.findChild<QPushButton*>();
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->text(), core::texts::kQuitButton);
    EXPECT_LE(QFontMetrics(quit->font()).horizontalAdvance(quit->text()) + 8, quit->width());
}

}  // namespace
