// The credits of the about panel, built line by line.
#include "core/texts.h"

#include <QRegularExpression>
#include <QStringList>

namespace core::texts {

QString credits()
{
    // Every line, the last one included, ends in CR LF.
    const QString eol = QStringLiteral("\r\n");
    QString text;
    auto line = [&](const QString& l) { text += l + eol; };
    line(QStringLiteral("Credits:") + QString(54, ' '));
    line(QStringLiteral("    Code . . . . . . . . .  : ") + QStringLiteral("Tavi Rodiz"));
    line(QStringLiteral("    Graphics'n Sounds : ") + QStringLiteral("Zeda Vuvez"));
    line(QStringLiteral(" "));
    line(QStringLiteral(" This is our very first ware. But though"));
    line(QStringLiteral("the idea is simple, we tried to keep it"));
    line(QStringLiteral("nice looking and fun. For infos, ideas "));
    line(QStringLiteral("and partnership, check out our "));
    line(QStringLiteral("Web address .... "));
    line(QStringLiteral(" "));
    line(QStringLiteral(" "));
    line(QStringLiteral("Many thanks to :") + QString(42, ' '));
    line(QStringLiteral("     ") + QStringList{"Mira", "Tobi", "Lena"}.join(QStringLiteral(", ")));
    line(QStringLiteral("     ") + QStringList{"Sami", "Ines", "Karl", "Oda", "Ruben"}.join(QStringLiteral(", ")));
    line(QStringLiteral(" "));
    line(QStringLiteral(" "));
    line(QStringLiteral(" "));
    line(kKeysLine);
    return text;
}

QString spoken(const QString& text)
{
    // Static, so each pattern is compiled once across calls.
    static const QRegularExpression dots(QStringLiteral("(\\s*\\.){2,}"));
    static const QRegularExpression spaceBeforeMark(QStringLiteral("\\s+([,!?:;])"));
    QString s = text;
    // A leading "> " is dropped only at the very start, before any other change.
    if (s.startsWith(QStringLiteral("> ")))
        s.remove(0, 2);
    // Order matters: the dot leaders leave spaces before a colon that the next replace removes,
    // e.g. "Code . . .  : X" becomes "Code   : X", then "Code: X"; simplified() then trims and
    // collapses the spaces that remain.
    s.replace(dots, QStringLiteral(" "));
    s.replace(spaceBeforeMark, QStringLiteral("\\1"));
    return s.simplified();
}

}  // namespace core::texts
