// The desktop's web browser: the program that the exit page's link hands the address to.
#pragma once

#include "shell/services.h"

#include <QString>

namespace shell::netmodule {

// Strips double quotes from a browser command, one at a time from the left, until none is
// left: a quote that begins the text is dropped, any other quote cuts the text just before it.
// So a quoted path followed by arguments gives the bare path, and an unquoted command is kept
// whole up to its first quoted argument.
QString stripQuotes(QString command);

// The program that opens a web address on this desktop (its opener), quotes stripped; the
// empty text when there is none. The caller passes the address as a separate argument, so a
// path with spaces needs no quoting.
QString getbrowser(Launcher& launcher);

}  // namespace shell::netmodule
