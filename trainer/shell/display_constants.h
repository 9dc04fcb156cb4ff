// Colours and grid column widths that the grids and counters share, set
// once at start-up.
#pragma once

#include <QColor>

#include "common/role_colours.h"

class QPalette;

namespace lumora {

// The system's colours that the grids use beside the fixed ones.
struct DisplayColors {
    QColor testCellBackground;  // the system's inactive-border colour
    QColor normalText;          // the system's window-text colour

    QColor of(ColourRole role) const { return roleColour(role, normalText); }
};

DisplayColors systemDisplayColors(const QPalette& palette);

// Grid column widths in twips.
struct GridColumnWidths {
    int component = 850;
    int designatedOutput = 350;
    int pnnActualOutput = 380;
    int snnActualOutput = 750;
};

}  // namespace lumora
