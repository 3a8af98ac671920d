// What a screen reader finds on the windows, through the toolkit's accessibility bridge: the
// controls the windows paint themselves, made buttons and links with names and a press.
#pragma once

class QWidget;

namespace ui {

// Installs the interfaces below for every window of the program; the first call does it, later
// calls do nothing. The toolkit asks for them only while an assistive technology listens.
//  - A ball (BallButton) is a button named by the widget's accessible name; its press action
//    presses the ball, under the same rule as the mouse: only a ball that takes presses.
//  - A menu item (a widget marked with markMenuItem) is a button whose name, state and press come
//    from its board.
//  - The mute button is a checkable button, checked while muted, named by its state; its press
//    (or toggle) action mutes or gives the sound back.
//  - A link (LinkLabel) is a link whose press clicks it.
void installAccessibility();

}  // namespace ui
