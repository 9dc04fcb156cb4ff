// Regions, stored cells and the two output layers.
#pragma once

#include "state.h"

namespace lumora::engine {

// The whole construction on the given vectors: tables, checks, regions and
// the two output layers.  Returns LUMORA_OK (capa1, capa2 and capa3 hold the
// network), LUMORA_INCONSISTENT or LUMORA_TOO_LARGE; throws DesbordeDeMemoria or
// ConstruccionDetenida.
int32_t construir_red(Construccion& s, int n, int N1, int N0, float strip1, float strip0, const float* A,
                      const float* B);

// One region: cuts a cell holding every remaining 1-vec and every 0-vec until
// no 0-vec is left, stores it and removes the 1-vecs it covers.
void construir_region(Construccion& s);

// Reduces the finished celda_actual to the hyperplanes that exclude some
// 0-vec, recomputes its members and stores it.
void guardar_celda(Construccion& s);
void asignar_semiespacios_y_signos_en_celda_rlv(Construccion& s);

// Removes the stored cell's 1-vecs from restantes.
void quitar_cubiertos(Construccion& s);

// capa2: one AND neuron per stored cell; capa3: the OR of the cells.
void armar_capa2(Construccion& s);
void armar_capa3(Construccion& s);

}  // namespace lumora::engine
