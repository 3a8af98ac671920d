// The board's typefaces: the faces the program asks for are the ones it gets, and every text fits
// the place the layout gives it, so the board looks the same and whole on every machine.
#include "board/main1.h"
#include "scores/scoretable.h"
#include "shell/controls.h"
#include "shell/endpage.h"
#include "tests/fixture.h"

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
        {"comic", shell::comicFont(9), QStringLiteral("Comic Neue"), false},
        {"comic bold", shell::comicFont(12, true), QStringLiteral("Comic Neue"), true},
        {"sans", shell::sansFont(8), QStringLiteral("DejaVu Sans"), false},
        {"sans bold", shell::sansFont(8, true), QStringLiteral("DejaVu Sans"), true},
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

class FontsOnBoard : public testing_support::BoardTest {};

TEST_F(FontsOnBoard, LoadTextsFitTheirPlaces)
{
    expectAllFit(board(), "board");
    expectAllFit(board().scoretable(), "high-score panel, default rows");

    const QLineEdit* box = board().scoreget;
    const int textWidth = QFontMetrics(box->font()).horizontalAdvance(box->text());
    EXPECT_LE(textWidth + 4, box->width()) << "name box \"" << box->text().toStdString() << "\"";
}

TEST_F(FontsOnBoard, EveryMessageAndResultFitsItsLine)
{
    // The status line's messages, longest ones included.
    const QStringList messages = {
        "> Waiting ....",
        "> Waiting....",
        "> Waiting  ....",
        "> Tessala throw ...",
        "> Player 1 , Your turn ....",
        "> Player 2 , Your turn ....",
        "> 2P Mode",
        "> 1P Mode",
        "> Let's see the Hi-scores...",
        "> So what , you like my text ?" "?!...",
        "> Eh you , don't click anywhere...",
        "> Well done ! Player 1 , enter your name ....",
        "> Good work ! Player 2 , enter your name ....",
        "> Sorry , you missed one ....",
    };
    for (const QString& m : messages) {
        board().ENVstatuslabel->setText(m);
        EXPECT_EQ(overflow(board().ENVstatuslabel), QString());
    }
    for (const QString& r : {QStringLiteral("Player 1 wins the game !"), QStringLiteral("Player 2 is the winner !"),
                             QStringLiteral("Well , we have a deuce...")}) {
        board().winn->setText(r);
        EXPECT_EQ(overflow(board().winn), QString());
    }
    // The widest score a player can reach.
    for (shell::Label* score : board().scorelabel) {
        score->setText(QStringLiteral("32767"));
        EXPECT_EQ(overflow(score), QString());
    }
}

TEST(FontsOnExitPage, TextsFitTheirPlaces)
{
    testing_support::Platform p;
    endpage page(p.services);
    page.show();
    expectAllFit(page, "exit page");
    const QPushButton* quit = page.Command2;
    EXPECT_LE(QFontMetrics(quit->font()).horizontalAdvance(quit->text()) + 8, quit->width());
}

}  // namespace
