// The about panel's picture and texts.
#include "ui/aboutpanel.h"

#include "core/texts.h"
#include "ui/art.h"

namespace ui {

AboutPanel::AboutPanel(QWidget* board, const Art& pictures)
    : PictureBox(board, layout::kAboutPanel, pictures.pixmap(QStringLiteral("aboutpanel")))
{
    setObjectName(QStringLiteral("aboutPanel"));
    auto* title = new TextLabel(this, layout::kAboutTitle, comicFont(9.75, true), kTextColour, Qt::AlignLeft);
    title->setText(core::texts::kVersion);
    auto* credits = new TextLabel(this, layout::kAboutCredits, comicFont(8.25), kTextColour, Qt::AlignLeft);
    // credits() finds this label by this object name; renaming it breaks that lookup.
    credits->setObjectName(QStringLiteral("credits"));
    credits->setWordWrap(true);
    credits->setText(core::texts::credits());
    // Both texts pass their clicks on to the panel's own clicked signal.
    for (TextLabel* label : {title, credits})
        connect(label, &TextLabel::clicked, this, &PictureBox::clicked);
    // The panel starts hidden until its owner shows it.
    hide();
}

// Returns the text as set from core::texts::credits(), read back through the label named at
// construction.
QString AboutPanel::credits() const { return findChild<TextLabel*>(QStringLiteral("credits"))->text(); }

}  // namespace ui
