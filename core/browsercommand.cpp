// Stripping quotes from a browser command.
#include "core/browsercommand.h"

namespace core {

QString stripQuotes(QString command)
{
    for (qsizetype at = command.indexOf(QLatin1Char('"')); at >= 0; at = command.indexOf(QLatin1Char('"'))) {
        if (at == 0)
            command.remove(0, 1);
        else
            command.truncate(at);
    }
    return command;
}

}  // namespace core
