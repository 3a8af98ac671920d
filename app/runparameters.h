// What a run of the program is told by its environment.
#pragma once

#include <QByteArray>
#include <QString>

namespace app {

// The variable that chooses how the board is shown in this run.
inline constexpr char kPresentationVariable[] = "TESSALA_PRESENTATION";

// TESSALA_PRESENTATION=scaled shows the board scaled on any desktop, and the display is then
// never looked at nor switched; unset or empty, the platform chooses (see chooseDisplay). Any
// other value is not understood: the platform chooses, and `note` says so.
struct PresentationParameter {
    bool scaled = false;
    QString note;  // for standard error; empty when the value was understood
};
PresentationParameter presentationParameter(const QByteArray& value);

}  // namespace app
