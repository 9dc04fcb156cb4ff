// The colours of both pictures, in one place: the window's green and blue
// for 1-vecs and 0-vecs, and the light tints and bands drawn under them.
#pragma once

#include <QColor>

#include "evaluation/evaluation_run.h"

namespace lumora {

inline QColor qColor(Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

inline const QColor kPictureOneVec = qColor(kGreen);
inline const QColor kPictureZeroVec = qColor(kBlue);

// Background of the plane where the PNN outputs 1 and 0: light enough that
// the bands and vectors stay readable over them.
inline const QColor kOneRegionTint{222, 242, 222};
inline const QColor kZeroRegionTint{226, 228, 248};

// The strips beside each hyperplane, drawn translucent over the tints.
inline const QColor kStrip1Band{0, 128, 0, 56};
inline const QColor kStrip0Band{0, 0, 192, 48};

inline const QColor kHyperplaneLine{40, 40, 40};
inline const QColor kAxisText{30, 30, 30};
inline const QColor kFrameLine{110, 110, 110};

}  // namespace lumora
