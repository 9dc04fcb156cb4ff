// What a coloured text, bar or dot stands for.  The grids, the counters, the
// cutoff bars and both pictures name their colours by role; role_colours.h
// gives the colours.
#pragma once

#include <cstdint>

namespace lumora {

enum class ColourRole : std::uint8_t {
    Normal,   // the system's window-text colour
    OneVec,   // a selected 1-vec, a 1-vec that succeeds: green
    ZeroVec,  // a selected 0-vec, a 0-vec that succeeds: blue
    Failure,  // a vector that fails: orange
};

}  // namespace lumora
