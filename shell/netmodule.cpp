// Finding the desktop's opener for web addresses.
#include "shell/netmodule.h"

namespace shell::netmodule {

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

QString getbrowser(Launcher& launcher) { return stripQuotes(launcher.findOpener()); }

}  // namespace shell::netmodule
