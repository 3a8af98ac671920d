// Window-system hints the toolkit has no call for: out of the taskbar, no title at all.
#pragma once

class QWidget;

namespace ui {

// Marks a top-level window as one the taskbar and pager leave out, where the window system
// has such a hint. Call before the window is first shown.
void keepOutOfTaskbar(QWidget& window);

// Leaves a window with no title at all. The toolkit names an untitled window after the
// program; this undoes that on the window system's side. Call after the window is created.
void clearTitle(QWidget& window);

}  // namespace ui
