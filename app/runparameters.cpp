// The run's parameters, read from the environment's values.
#include "app/runparameters.h"

namespace app {

PresentationParameter presentationParameter(const QByteArray& value)
{
    if (value.isEmpty())
        return {};
    if (value == "scaled")
        return {true, {}};
    return {false,
            QStringLiteral("%1=%2 is not understood (only \"scaled\" is); the board is shown as the "
                           "desktop allows")
                .arg(QLatin1StringView(kPresentationVariable), QString::fromLocal8Bit(value))};
}

}  // namespace app
