// The candidate search: a build for tables too large for the pairwise tables
// and the per-pair state of the exact search.  Each region grows a cell
// around one seed 1-vec; each step cuts off the cell's 0-vec nearest to the
// seed, with an existing neuron or with a new hyperplane drawn from that
// 0-vec to one of its K nearest 1-vecs of the cell.  Memory grows with
// N + H (N1 + N0), time with the cells' sizes; no N1 x N0 table is kept.
#pragma once

#include "state.h"

namespace lumora::engine {

// Stores the inputs (no pairwise table) and, for the seeds, each 1-vec's
// squared distance to its nearest 0-vec.
void preparar_candidatos(Construccion& s, int n, int N1, int N0, float strip1, float strip0, const float* A,
                         const float* B);

// The seed of the next region: the uncovered 1-vec farthest from every
// 0-vec (the lowest index among equals), so that large cells come first.
int32_t elegir_semilla(const Construccion& s);

// Readies a region around `semilla`: every 0-vec in the cell, ordered by
// its distance to the seed; no neuron's count known yet.
void empezar_region(Construccion& s, int32_t semilla);

// One step on celda_actual, which holds the seed: cuts off at least its
// 0-vec nearest to the seed and keeps the seed.  May append one row to capa1.
void paso_por_candidatos(Construccion& s, int32_t semilla);

}  // namespace lumora::engine
