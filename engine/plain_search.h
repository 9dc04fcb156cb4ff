// The plain form of the search: every candidate of a step built in full, in
// the search's order.  Far slower than the tiled search and kept beside it as
// the reference the tiled search is checked against, bit for bit.
#pragma once

#include <optional>

#include "pair_kernels.h"

namespace lumora::engine {

// The best candidate of the step on celda_actual, or none.
std::optional<Candidato> mejor_exhaustivo(Construccion& s);

}  // namespace lumora::engine
