// Colours and grid column widths that the grids and counters share, set
// once at start-up.
#pragma once

#include <QColor>

class QPalette;

namespace lumora {

struct DisplayColors {
    QColor oneVec{0, 128, 0};     // selected 1-vecs, 1-vecs that succeed
    QColor zeroVec{0, 0, 192};    // selected 0-vecs, 0-vecs that succeed
    QColor failure{255, 128, 0};  // a vector that fails
    QColor testCellBackground;    // the system's inactive-border colour
    QColor normalText;            // the system's window-text colour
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
