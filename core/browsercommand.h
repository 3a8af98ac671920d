// Cleaning up the command of the desktop's web browser.
#pragma once

#include <QString>

namespace core {

// Strips double quotes from a browser command, one at a time from the left, until none is
// left: a quote that begins the text is dropped, any other quote cuts the text just before it.
// So a quoted path followed by arguments gives the bare path, and an unquoted command is kept
// whole up to its first quoted argument.
QString stripQuotes(QString command);

}  // namespace core
