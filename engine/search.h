// The hyperplane search: one step cuts celda_actual with one more hyperplane,
// either an existing first-layer neuron or a new one drawn between a 1-vec and
// a 0-vec of the cell.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "state.h"

namespace lumora::engine {

// What an evaluation produced: which hyperplane, which side, and the counts
// of the side's celda, by which candidates are ranked.
struct Candidato {
    bool nueva = false;    // a new hyperplane (pair) rather than an existing neuron
    int32_t h = -1;        // existing neuron
    int32_t r = -1;        // pair: 1-vec index
    int32_t c = -1;        // pair: 0-vec index
    int32_t lado = 0;      // +1 or -1
    float theta = 0;       // hyperplane threshold; the neuron's bias is -theta
    int32_t num_ejemplos = 0;
    int32_t num_xjemplos = 0;
    // Position in the search's order: existing neurons first (h - H), then
    // the pairs (a * nx + b for 1-vec E[a] and 0-vec X[b] of the cell).
    int64_t orden = 0;
};

// One side of a cut.
struct Lado {
    bool valido = false;
    int32_t num_ejemplos = 0;
    int32_t num_xjemplos = 0;
};

// The two possible cuts of a pair along its projections.
struct CortesDePar {
    bool pos = false;
    bool neg = false;
    float theta_pos = 0;
    float theta_neg = 0;
    float pos_min1 = 0;   // positive side keeps 1-vecs with p1 >= pos_min1
    float pos_sobre0 = 0; // ... and 0-vecs with p0 > pos_sobre0
    float neg_max1 = 0;   // negative side keeps 1-vecs with p1 <= neg_max1
    float neg_max0 = 0;   // ... and 0-vecs with p0 <= neg_max0
};

// +1, -1 or 0 from the validity and the counts of the two sides.
int32_t elegir_lado(const Lado& pos, const Lado& neg);

// Whether `candidata` beats `mejor`: more 1-vecs, or as many with fewer
// 0-vecs; between equal counts the earlier in the search's order wins, so
// candidates may be compared in any order and the sequential winner results.
bool supera(const Candidato& candidata, const Candidato& mejor);

// Keeps the better of the best so far and a new candidate.
void guardar_mejor(std::optional<Candidato>& mejor, const std::optional<Candidato>& candidata);

// out[q] = (first[q] - second[q]) / D, formed in double precision, stored as single.
void proyectar(std::span<const float> first, std::span<const float> second, double D, std::span<float> out);

// The thresholds of both cuts of a pair, from its projection lists.
CortesDePar calcular_cortes(const Construccion& s, std::span<const float> p1, std::span<const float> p0);

// One step on celda_actual; may append one row to capa1.
void paso_de_separacion(Construccion& s);

}  // namespace lumora::engine
