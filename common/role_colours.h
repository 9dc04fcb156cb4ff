// The one mapping from colour roles to colours.
#pragma once

#include <QColor>

#include "common/colour_role.h"

namespace lumora {

// The fixed colour of a role; Normal is the system's text colour, which the
// caller knows, and has none here (an invalid colour).
QColor fixedColour(ColourRole role);

// The colour of a role with the system's text colour for Normal.
QColor roleColour(ColourRole role, const QColor& normalText);

}  // namespace lumora
