// Message boxes with an OK button, or standard error where no screen can
// show them (no display, or Qt's offscreen or minimal platform), so that the
// programs also run in scripts and tests.
#pragma once

#include <string_view>

namespace lumora {

enum class MessageIcon { None, Warning };

// Whether a Qt application object can be created in this process: a display
// to connect to, or a platform that needs none.
bool guiAvailable();

// Whether a message box would be seen: an application object exists and its
// platform has a screen.
bool messageBoxesVisible();

// Shows `text` (lines ended by CR LF) in a modal box and returns when it is
// closed; when no box would be seen, writes the text to standard error
// instead and returns at once.
void showMessage(std::string_view text, MessageIcon icon, std::string_view title);

}  // namespace lumora
