// The hyperplane search: one step cuts celda_actual with one more hyperplane,
// either an existing first-layer neuron or a new one drawn between a 1-vec and
// a 0-vec of the cell.
#pragma once

#include "state.h"

namespace lumora::engine {

// One step on celda_actual; may append one row to capa1.
void paso_de_separacion(Construccion& s);

}  // namespace lumora::engine
