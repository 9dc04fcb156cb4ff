// What the work panels share: the rows-and-dimension line at the top of the
// data and test panels' inner frames, the vpo file filter, and labels in a
// colour of their own.
#pragma once

#include "shell/window_layout.h"

class QColor;
class QLabel;

namespace lumora {

// In FrameDataInterno and FrameTestInterno.
inline constexpr TwipRect kRowsCaptionPlace{60, 0, 480, 240};
inline constexpr TwipRect kRowsPlace{540, 0, 660, 240};
inline constexpr TwipRect kDimensionCaptionPlace{1260, 0, 780, 240};
inline constexpr TwipRect kDimensionPlace{2040, 0, 480, 240};

inline constexpr char kVpoFilter[] = "Vector Precedes Output .vpo vector datafiles|*.vpo";

void setTextColor(QLabel* label, const QColor& color);

}  // namespace lumora
