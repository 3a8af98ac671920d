// Errors of an X connection of our own, counted for that connection alone.
#pragma once

struct _XDisplay;

namespace platform::xerrors {

// From now on every X error of `dpy` is counted for it, and never reaches the process-wide error
// handler: an extension's error hook of that connection sees each error first. Nothing
// process-wide changes, so other threads (the toolkit's) go on using Xlib with their own handler.
void countOn(_XDisplay* dpy);
// Before the connection closes.
void forget(_XDisplay* dpy);
// The errors counted since the last take(), and the count set back to none.
int take(_XDisplay* dpy);
// Adds to the count (a trap that ends gives back the count from before it).
void add(_XDisplay* dpy, int errors);
int count(_XDisplay* dpy);

}  // namespace platform::xerrors
