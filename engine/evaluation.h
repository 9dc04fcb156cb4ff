// The full evaluations of one candidate: the lists of both sides of its cut
// are built into celda_pos and celda_neg.  The step builds its winner this
// way; the plain search builds every candidate this way.
#pragma once

#include <cstdint>
#include <utility>

#include "state.h"

namespace lumora::engine {

// Both sides of existing neuron h on celda_actual; returns the chosen side.
int32_t evaluar_hiperplano(Construccion& s, int32_t h);

// Both sides of the new hyperplane of 1-vec r and 0-vec c; returns the chosen
// side and its threshold.
std::pair<int32_t, float> evaluar_par(Construccion& s, int32_t r, int32_t c);

}  // namespace lumora::engine
