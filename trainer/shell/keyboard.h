// The window without a mouse: every scroll bar of the panels takes the
// focus and moves with the arrow keys, Page Up/Down and Home/End, as the
// mouse moves it, Return presses the focused button, and Tab goes through
// the controls in the order of the layout.
#pragma once

#include <vector>

class QWidget;

namespace lumora {

// Prepares every bar and button below `window`; called once all controls
// exist, since controls made later are not covered.
void prepareKeyboardUse(QWidget& window);

// The controls below `container` that Tab stops at, in reading order of
// the layout: rows from top to bottom, each from left to right, a frame's
// controls where the frame stands.  Controls that sit about level (their
// tops within half the first one's height) are one row.  Hidden controls
// are included, at the place where they show.
std::vector<QWidget*> tabStopsInReadingOrder(const QWidget& container);

// Tab goes from each control of `stops` to the next.
void chainTabStops(const std::vector<QWidget*>& stops);

}  // namespace lumora
