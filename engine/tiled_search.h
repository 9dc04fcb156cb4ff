// The search as a build runs it: candidates ranked by their counts alone,
// pairs visited in tiles, cut short at the bounds, shared out over the
// helper threads.  It chooses what the plain search chooses.
#pragma once

#include <optional>

#include "pair_kernels.h"

namespace lumora::engine {

// The best candidate of the step on celda_actual, or none.
std::optional<Candidato> mejor_por_teselas(Construccion& s);

}  // namespace lumora::engine
