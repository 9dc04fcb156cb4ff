// The colours of both pictures, in one place: the window's green and blue
// for 1-vecs and 0-vecs, and the light tints and bands drawn under them.
#pragma once

#include <QColor>

#include "common/role_colours.h"

namespace lumora {

inline const QColor kPictureOneVec = fixedColour(ColourRole::OneVec);
inline const QColor kPictureZeroVec = fixedColour(ColourRole::ZeroVec);

// Background of the plane where the PNN outputs 1 and 0: light enough that
// the bands and vectors stay readable over them.
inline const QColor kOneRegionTint{222, 242, 222};
inline const QColor kZeroRegionTint{226, 228, 248};

// The strips beside each hyperplane, drawn translucent over the tints.
inline QColor translucent(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}
inline const QColor kStrip1Band = translucent(kPictureOneVec, 56);
inline const QColor kStrip0Band = translucent(kPictureZeroVec, 48);

inline const QColor kHyperplaneLine{40, 40, 40};
inline const QColor kAxisText{30, 30, 30};
inline const QColor kFrameLine{110, 110, 110};

}  // namespace lumora
