/*
 * Maps colour roles to fixed colours, with the caller's text colour standing in for the normal
 * role.
 */
#include "common/role_colours.h"

namespace lumora {

QColor fixedColour(ColourRole role) {
    switch (role) {
        case ColourRole::OneVec: return {0, 128, 0};
        case ColourRole::ZeroVec: return {0, 0, 192};
        case ColourRole::Failure: return {255, 128, 0};
        case ColourRole::Normal: break;
    }
    // Normal ends up here: a default-constructed QColor is invalid.
    return {};
}

QColor roleColour(ColourRole role, const QColor& normalText) {
    return role == ColourRole::Normal ? normalText : fixedColour(role);
}

}  // namespace lumora
