#include "shell/display_constants.h"

#include <QPalette>

namespace lumora {

DisplayColors systemDisplayColors(const QPalette& palette) {
    DisplayColors colors;
    // Qt has no border colours of its own; the inactive window colour is the
    // light grey that desktops use for inactive borders.
    colors.testCellBackground = palette.color(QPalette::Inactive, QPalette::Window);
    colors.normalText = palette.color(QPalette::Active, QPalette::WindowText);
    return colors;
}

}  // namespace lumora
