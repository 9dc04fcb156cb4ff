// The window without a mouse: every scroll bar of the panels takes the
// focus and moves with the arrow keys, Page Up/Down and Home/End, as the
// mouse moves it, and Return presses the focused button.
#pragma once

class QWidget;

namespace lumora {

// Prepares every bar and button below `window`; called once all controls
// exist, since controls made later are not covered.
void prepareKeyboardUse(QWidget& window);

}  // namespace lumora
