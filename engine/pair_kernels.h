// The kernels of the pair loop and its bounds, inlined into each search
// that ranks candidates by their counts.  Only the files of the search
// include this header.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "state.h"

// The kernels are inlined into each clone of the pair loop.
#if defined(__GNUC__)
#define LUMORA_NUCLEO [[gnu::always_inline]] inline
#else
#define LUMORA_NUCLEO inline
#endif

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
inline int32_t elegir_lado(const Lado& pos, const Lado& neg) {
    if (!pos.valido && !neg.valido) return 0;
    if (pos.valido && !neg.valido) return +1;
    if (!pos.valido) return -1;
    if (pos.num_ejemplos != neg.num_ejemplos) return pos.num_ejemplos > neg.num_ejemplos ? +1 : -1;
    if (pos.num_xjemplos != neg.num_xjemplos) return pos.num_xjemplos < neg.num_xjemplos ? +1 : -1;
    return +1;
}

// Whether `candidata` beats `mejor`: more 1-vecs, or as many with fewer
// 0-vecs; between equal counts the earlier in the search's order wins, so
// candidates may be compared in any order and the sequential winner results.
inline bool supera(const Candidato& candidata, const Candidato& mejor) {
    if (candidata.num_ejemplos != mejor.num_ejemplos) return candidata.num_ejemplos > mejor.num_ejemplos;
    if (candidata.num_xjemplos != mejor.num_xjemplos) return candidata.num_xjemplos < mejor.num_xjemplos;
    return candidata.orden < mejor.orden;
}

// Keeps the better of the best so far and a new candidate.
inline void guardar_mejor(std::optional<Candidato>& mejor, const std::optional<Candidato>& candidata) {
    if (candidata && (!mejor || supera(*candidata, *mejor))) mejor = candidata;
}

// p[q] = (x[q] - y[q]) / D, formed in double precision, stored as single.
LUMORA_NUCLEO void proyectar(std::span<const float> x, std::span<const float> y, double D, std::span<float> p) {
    const std::size_t cuenta = p.size();
    const float* xs = x.data();
    const float* ys = y.data();
    float* ps = p.data();
    for (std::size_t q = 0; q < cuenta; ++q)
        ps[q] = static_cast<float>((static_cast<double>(xs[q]) - static_cast<double>(ys[q])) / D);
}

struct Extremos {
    float min;
    float max;
};

// The hot loops below are written as simple reductions so that they run on
// vector units.  Only min, max and integer sums are reduced, so the order of
// the reduction cannot change a result.
LUMORA_NUCLEO Extremos extremos(std::span<const float> p) {
    const float* v = p.data();
    const std::size_t cuenta = p.size();
    float menor = v[0];
    float mayor = v[0];
#pragma omp simd reduction(min : menor) reduction(max : mayor)
    for (std::size_t q = 0; q < cuenta; ++q) {
        menor = v[q] < menor ? v[q] : menor;
        mayor = v[q] > mayor ? v[q] : mayor;
    }
    return {menor, mayor};
}

// The thresholds of both cuts of a pair, from its projection lists and the
// extremes of p0.
LUMORA_NUCLEO CortesDePar calcular_cortes(const Construccion& s, std::span<const float> p1,
                                          std::span<const float> p0, Extremos e0) {
    const Extremos e1 = extremos(p1);
    const float min1 = e1.min;
    const float max1 = e1.max;
    const float min0 = e0.min;
    const float max0 = e0.max;
    const double gap = s.gap;
    const double medio_eps_mas_T0 = 0.5 * static_cast<double>(s.eps) + static_cast<double>(s.T0);

    CortesDePar k;
    k.pos = static_cast<double>(max1) - gap >= static_cast<double>(min0);
    k.neg = gap + static_cast<double>(min1) <= static_cast<double>(max0);
    if (!k.pos && !k.neg) return k;

    // Positive cut: a is the lowest 1-vec projection at least gap above the
    // lowest 0-vec.  Negative cut: a_neg is the highest 1-vec projection at
    // least gap below the highest 0-vec.
    const float L = static_cast<float>(static_cast<double>(min0) + gap);
    const float U_neg = static_cast<float>(static_cast<double>(max0) - gap);
    float a = max1;
    float a_neg = min1;
    {
        const float* v = p1.data();
        const std::size_t cuenta = p1.size();
#pragma omp simd reduction(min : a) reduction(max : a_neg)
        for (std::size_t q = 0; q < cuenta; ++q) {
            const float encima = v[q] >= L ? v[q] : max1;
            const float debajo = v[q] <= U_neg ? v[q] : min1;
            a = encima < a ? encima : a;
            a_neg = debajo > a_neg ? debajo : a_neg;
        }
    }

    // b is the highest 0-vec projection more than gap below a; b_neg the lowest
    // 0-vec projection at least gap above a_neg.
    const float U = static_cast<float>(static_cast<double>(a) - gap);
    const float L_neg = static_cast<float>(gap + static_cast<double>(a_neg));
    float b = min0;
    float b_neg = max0;
    {
        const float* v = p0.data();
        const std::size_t cuenta = p0.size();
#pragma omp simd reduction(max : b) reduction(min : b_neg)
        for (std::size_t q = 0; q < cuenta; ++q) {
            const float debajo = v[q] < U ? v[q] : min0;
            const float encima = v[q] >= L_neg ? v[q] : max0;
            b = debajo > b ? debajo : b;
            b_neg = encima < b_neg ? encima : b_neg;
        }
    }

    if (k.pos) {
        k.theta_pos = static_cast<float>(static_cast<double>(b) + medio_eps_mas_T0);
        k.pos_min1 = static_cast<float>(static_cast<double>(s.T1) + static_cast<double>(k.theta_pos));
        k.pos_sobre0 = static_cast<float>(static_cast<double>(k.theta_pos) - static_cast<double>(s.T0));
    }
    if (k.neg) {
        k.theta_neg = static_cast<float>(static_cast<double>(b_neg) - medio_eps_mas_T0);
        k.neg_max1 = static_cast<float>(static_cast<double>(k.theta_neg) - static_cast<double>(s.T1));
        k.neg_max0 = static_cast<float>(static_cast<double>(s.T0) + static_cast<double>(k.theta_neg));
    }
    return k;
}

// Membership of a vector in the sides of an existing neuron, from its activation x.
inline bool en_pos_1(const Construccion& s, float x) { return x > s.T1; }
inline bool en_neg_1(const Construccion& s, float x) { return x < -s.T1; }
inline bool en_pos_0(const Construccion& s, float x) { return x > -s.T0; }
inline bool en_neg_0(const Construccion& s, float x) { return x < s.T0; }

// Membership in the sides of a new pair's cut, from a projection.
inline bool en_pos_1(const CortesDePar& k, float p) { return p >= k.pos_min1; }
inline bool en_neg_1(const CortesDePar& k, float p) { return p <= k.neg_max1; }
inline bool en_pos_0(const CortesDePar& k, float p) { return p > k.pos_sobre0; }
inline bool en_neg_0(const CortesDePar& k, float p) { return p <= k.neg_max0; }

// The chosen side of a cut as a candidate, or none when neither side is valid.
LUMORA_NUCLEO std::optional<Candidato> registrar(Candidato base, const Lado& pos, const Lado& neg, float theta_pos,
                                                 float theta_neg) {
    const int32_t lado = elegir_lado(pos, neg);
    if (lado == 0) return std::nullopt;
    const Lado& elegido = lado > 0 ? pos : neg;
    base.lado = lado;
    base.theta = lado > 0 ? theta_pos : theta_neg;
    base.num_ejemplos = elegido.num_ejemplos;
    base.num_xjemplos = elegido.num_xjemplos;
    return base;
}

// Ranks existing neuron h on celda_actual by the counts of its two sides.
inline std::optional<Candidato> contar_hiperplano(const Construccion& s, int32_t h) {
    const Celda& actual = s.celda_actual;
    Lado pos;
    Lado neg;
    for (const int32_t i : actual.ejemplos) {
        const float x = s.act_A(h, i);
        pos.num_ejemplos += en_pos_1(s, x);
        neg.num_ejemplos += en_neg_1(s, x);
    }
    for (const int32_t j : actual.xjemplos) {
        const float x = s.act_B(h, j);
        pos.num_xjemplos += en_pos_0(s, x);
        neg.num_xjemplos += en_neg_0(s, x);
    }
    pos.valido = pos.num_xjemplos < actual.num_xjemplos() && pos.num_ejemplos > 0;
    neg.valido = neg.num_xjemplos < actual.num_xjemplos() && neg.num_ejemplos > 0;
    const float theta = -s.capa1[static_cast<std::size_t>(h) * s.cols1()];
    Candidato base;
    base.h = h;
    base.orden = h - s.H;
    return registrar(base, pos, neg, theta, theta);
}

// Ranks the new hyperplane of a pair from its projection lists.
LUMORA_NUCLEO std::optional<Candidato> contar_par(const Construccion& s, int32_t r, int32_t c, int64_t orden,
                                                  std::span<const float> p1, std::span<const float> p0,
                                                  Extremos e0) {
    const CortesDePar k = calcular_cortes(s, p1, p0, e0);
    if (!k.pos && !k.neg) return std::nullopt;
    Lado pos{k.pos, 0, 0};
    Lado neg{k.neg, 0, 0};
    int32_t pos1 = 0, neg1 = 0, pos0 = 0, neg0 = 0;
    {
        const float* v = p1.data();
        const std::size_t cuenta = p1.size();
#pragma omp simd reduction(+ : pos1, neg1)
        for (std::size_t q = 0; q < cuenta; ++q) {
            pos1 += en_pos_1(k, v[q]);
            neg1 += en_neg_1(k, v[q]);
        }
    }
    {
        const float* v = p0.data();
        const std::size_t cuenta = p0.size();
#pragma omp simd reduction(+ : pos0, neg0)
        for (std::size_t q = 0; q < cuenta; ++q) {
            pos0 += en_pos_0(k, v[q]);
            neg0 += en_neg_0(k, v[q]);
        }
    }
    if (k.pos) pos = {true, pos1, pos0};
    if (k.neg) neg = {true, neg1, neg0};
    Candidato base;
    base.nueva = true;
    base.r = r;
    base.c = c;
    base.orden = orden;
    return registrar(base, pos, neg, k.theta_pos, k.theta_neg);
}

// Pruning.  A pair whose cut cannot keep as many 1-vecs as the best candidate
// so far cannot replace it.  The positive side keeps only 1-vecs with
// p1 >= pos_min1 = T1 + (b + h) with b >= min0 (h = eps/2 + T0, each sum
// rounded to single), the negative side only those with p1 <= neg_max1 =
// (b_neg - h) - T1 with b_neg <= max0.  So counting the 1-vecs at or above a
// lower bound of pos_min1, or at or below an upper bound of neg_max1, bounds
// either side's count from above.
//
// The bound works on the differences x - y of a projection (x - y) / D in
// single precision, without dividing each entry.  Every rounding it skips
// moves a value by less than 2^-22 of its size (plus a denormal step); the
// bounds are widened by 2^-18 of the sizes involved, so a 1-vec that either
// side can keep is always counted.
struct Umbrales {
    float bajo;  // 1-vecs with x - y >= bajo may be kept by the positive side
    float alto;  // 1-vecs with x - y <= alto may be kept by the negative side
};

struct Diferencias {
    float min;
    float max;
};

LUMORA_NUCLEO Diferencias diferencias_extremas(std::span<const float> x, std::span<const float> y) {
    const float* xs = x.data();
    const float* ys = y.data();
    const std::size_t cuenta = x.size();
    float menor = xs[0] - ys[0];
    float mayor = menor;
#pragma omp simd reduction(min : menor) reduction(max : mayor)
    for (std::size_t q = 0; q < cuenta; ++q) {
        const float v = xs[q] - ys[q];
        menor = v < menor ? v : menor;
        mayor = v > mayor ? v : mayor;
    }
    return {menor, mayor};
}

// The extremes of x - y over the cell's list `indices` (1-vecs or 0-vecs),
// and vectors of the list that reach them: one pass by blocks, which notes
// the block where each extreme was last improved, then a look into those two.
// After each block `parar` sees the extremes so far (the smallest and
// largest of the vectors seen) and may end the pass: then nothing is
// written and the result is false.
template <typename Parar>
LUMORA_NUCLEO bool extremos_y_donde_salvo(std::span<const float> x, std::span<const float> y,
                                          std::span<const int32_t> indices, float& menor_final, float& mayor_final,
                                          int16_t& donde_menor, int16_t& donde_mayor, Parar parar) {
    constexpr std::size_t kBloque = 128;
    const float* xs = x.data();
    const float* ys = y.data();
    const std::size_t cuenta = x.size();
    float menor = xs[0] - ys[0];
    float mayor = menor;
    std::size_t bloque_menor = 0;
    std::size_t bloque_mayor = 0;
    for (std::size_t inicio = 0; inicio < cuenta; inicio += kBloque) {
        const std::size_t fin = std::min(cuenta, inicio + kBloque);
        float m = xs[inicio] - ys[inicio];
        float M = m;
#pragma omp simd reduction(min : m) reduction(max : M)
        for (std::size_t q = inicio; q < fin; ++q) {
            const float v = xs[q] - ys[q];
            m = v < m ? v : m;
            M = v > M ? v : M;
        }
        if (m < menor) {
            menor = m;
            bloque_menor = inicio;
        }
        if (M > mayor) {
            mayor = M;
            bloque_mayor = inicio;
        }
        if (fin < cuenta && parar(Diferencias{menor, mayor})) return false;
    }
    auto donde = [&](std::size_t inicio, float valor) {
        const std::size_t fin = std::min(cuenta, inicio + kBloque);
        std::size_t q = inicio;
        while (q + 1 < fin && xs[q] - ys[q] != valor) ++q;
        return static_cast<int16_t>(indices[q]);
    };
    menor_final = menor;
    mayor_final = mayor;
    donde_menor = donde(bloque_menor, menor);
    donde_mayor = donde(bloque_mayor, mayor);
    return true;
}

LUMORA_NUCLEO void extremos_y_donde(std::span<const float> x, std::span<const float> y,
                                    std::span<const int32_t> indices, float& menor, float& mayor,
                                    int16_t& donde_menor, int16_t& donde_mayor) {
    extremos_y_donde_salvo(x, y, indices, menor, mayor, donde_menor, donde_mayor,
                           [](Diferencias) { return false; });
}

inline constexpr double kHolgura = 0x1p-18;
inline constexpr double kMinima = 0x1p-120;

// a - (slack for a) and a + (slack for a), with the slack scaled by `escala`.
inline double bajar(double a, double escala) { return a - (kHolgura * escala + kMinima); }
inline double subir(double a, double escala) { return a + (kHolgura * escala + kMinima); }

// The bounds divide by D as a multiplication by its reciprocal: that rounding
// is far inside their widening.
LUMORA_NUCLEO Umbrales umbrales_de_poda(const Construccion& s, Diferencias d0, double D, double inverso) {
    const double h = 0.5 * static_cast<double>(s.eps) + static_cast<double>(s.T0);
    const double T1 = s.T1;
    // Bounds on the lowest and highest 0-vec projections.
    const double min0 = bajar(d0.min * inverso, std::fabs(d0.min * inverso));
    const double max0 = subir(d0.max * inverso, std::fabs(d0.max * inverso));
    // Bounds on pos_min1 and neg_max1.
    const double pos = bajar(T1 + (min0 + h), T1 + std::fabs(min0) + h);
    const double neg = subir((max0 - h) - T1, T1 + std::fabs(max0) + h);
    // The same bounds on the differences (a denormal step of a projection is
    // D times larger here), then rounded outwards to single.
    const double escala_pos = D * (std::fabs(pos) + 0x1p-100);
    const double escala_neg = D * (std::fabs(neg) + 0x1p-100);
    const double bajo = bajar(bajar(D * pos, escala_pos), escala_pos);
    const double alto = subir(subir(D * neg, escala_neg), escala_neg);
    return {static_cast<float>(bajar(bajo, std::fabs(bajo))), static_cast<float>(subir(alto, std::fabs(alto)))};
}

// Rank of a candidate in one word, larger is better: more 1-vecs, then fewer
// 0-vecs, then earlier in the search's order, as supera decides.  `posicion`
// is the order counted from 0 (orden + H); counts stay below 2^15 and
// positions below 2^31.
inline constexpr int kBitsPosicion = 31;
inline constexpr int kBitsCuenta = 15;
inline constexpr uint64_t kUltimaPosicion = (uint64_t{1} << kBitsPosicion) - 1;

inline uint64_t rango(int32_t num_ejemplos, int32_t num_xjemplos, int64_t posicion) {
    return static_cast<uint64_t>(num_ejemplos) << (kBitsPosicion + kBitsCuenta) |
           static_cast<uint64_t>(kMaxForma - num_xjemplos) << kBitsPosicion |
           (kUltimaPosicion - static_cast<uint64_t>(posicion));
}
inline int32_t unos_del_rango(uint64_t r) { return static_cast<int32_t>(r >> (kBitsPosicion + kBitsCuenta)); }
inline int32_t ceros_del_rango(uint64_t r) {
    return kMaxForma - static_cast<int32_t>((r >> kBitsPosicion) & ((uint64_t{1} << kBitsCuenta) - 1));
}
inline int64_t posicion_del_rango(uint64_t r) {
    return static_cast<int64_t>(kUltimaPosicion - (r & kUltimaPosicion));
}

// What the 1-vec bound found: how many 1-vecs each side may keep at most, and
// the extreme differences among them.
struct Alcance {
    int32_t pos = 0;
    int32_t neg = 0;
    float menor_pos = 0;  // smallest x - y among the 1-vecs the positive side may keep
    float mayor_neg = 0;  // largest x - y among those the negative side may keep
};

// Counts the 1-vecs either side may keep; gives up (nullopt) as soon as
// neither side can keep `necesarios`.  The extremes are left for the rare
// pair that passes: most pairs stop here.
// `cota` gets what the count found: at most this many 1-vecs either side may keep.
LUMORA_NUCLEO std::optional<Alcance> alcance_de_unos(std::span<const float> aa_r, std::span<const float> ab_c,
                                                     Umbrales u, int32_t necesarios, int32_t& cota) {
    constexpr std::size_t kBloque = 64;
    const std::size_t cuenta = aa_r.size();
    const float* x = aa_r.data();
    const float* y = ab_c.data();
    int32_t pos = 0;
    int32_t neg = 0;
    for (std::size_t inicio = 0; inicio < cuenta; inicio += kBloque) {
        const std::size_t fin = std::min(cuenta, inicio + kBloque);
#pragma omp simd reduction(+ : pos, neg)
        for (std::size_t q = inicio; q < fin; ++q) {
            const float v = x[q] - y[q];
            pos += v >= u.bajo;
            neg += v <= u.alto;
        }
        const auto resto = static_cast<int32_t>(cuenta - fin);
        if (pos + resto < necesarios && neg + resto < necesarios) {
            cota = std::max(pos, neg) + resto;
            return std::nullopt;
        }
    }
    cota = std::max(pos, neg);
    return Alcance{pos, neg, 0, 0};
}

// The smallest x - y at or above u.bajo and the largest at or below u.alto.
LUMORA_NUCLEO void extremos_de_unos(std::span<const float> aa_r, std::span<const float> ab_c, Umbrales u,
                                    Alcance& al) {
    constexpr float kInfinito = HUGE_VALF;
    const std::size_t cuenta = aa_r.size();
    const float* x = aa_r.data();
    const float* y = ab_c.data();
    float menor = kInfinito;
    float mayor = -kInfinito;
#pragma omp simd reduction(min : menor) reduction(max : mayor)
    for (std::size_t q = 0; q < cuenta; ++q) {
        const float v = x[q] - y[q];
        const float para_pos = v >= u.bajo ? v : kInfinito;
        const float para_neg = v <= u.alto ? v : -kInfinito;
        menor = para_pos < menor ? para_pos : menor;
        mayor = para_neg > mayor ? para_neg : mayor;
    }
    al.menor_pos = menor;
    al.mayor_neg = mayor;
}

// The second bound.  A side that may keep no more 1-vecs than the best so far
// can only win by keeping all it may keep, the one with the extreme
// difference v* included, and then by keeping fewer 0-vecs.  Keeping that
// 1-vec bounds the side's threshold: on the positive side p1* >= pos_min1 =
// T1 + theta+, so pos_sobre0 = theta+ - T0 <= p1* - T1 - T0 and every 0-vec
// above that is kept; the negative side mirrors it (neg_max0 >= p1* + T1 +
// T0).  Counting those 0-vecs bounds the side's 0-vec count from below.  The
// same widening as for the 1-vec bound makes every count safe.
struct UmbralesDeCeros {
    float sobre;  // the positive side keeps every 0-vec with x - y > sobre
    float hasta;  // the negative side keeps every 0-vec with x - y <= hasta
};

LUMORA_NUCLEO UmbralesDeCeros umbrales_de_ceros(const Construccion& s, const Alcance& al, double D,
                                                double inverso) {
    const double T = static_cast<double>(s.T1) + static_cast<double>(s.T0);
    const double p_pos = subir(al.menor_pos * inverso, std::fabs(al.menor_pos * inverso));
    const double p_neg = bajar(al.mayor_neg * inverso, std::fabs(al.mayor_neg * inverso));
    const double cero_pos = subir(p_pos - T, std::fabs(p_pos) + T);
    const double cero_neg = bajar(p_neg + T, std::fabs(p_neg) + T);
    const double escala_pos = D * (std::fabs(cero_pos) + 0x1p-100);
    const double escala_neg = D * (std::fabs(cero_neg) + 0x1p-100);
    const double sobre = subir(subir(D * cero_pos, escala_pos), escala_pos);
    const double hasta = bajar(bajar(D * cero_neg, escala_neg), escala_neg);
    return {static_cast<float>(subir(sobre, std::fabs(sobre))), static_cast<float>(bajar(hasta, std::fabs(hasta)))};
}

// The 0-vec check of puede_ganar below, in a few operations and widened far
// beyond its own widening (2^-12 of the magnitudes against a few 2^-18), for
// the common case where the best keeps every 1-vec of the cell: a side that
// keeps them all excludes a 0-vec only when the lowest (highest) 0-vec lies
// T1 + T0 beyond the lowest (highest) 1-vec, in units of D.  When this says
// no, so does the exact check.
LUMORA_NUCLEO bool podria_excluir_un_cero(const Construccion& s, Diferencias unos, Diferencias ceros, double D) {
    const double TD = (static_cast<double>(s.T1) + static_cast<double>(s.T0)) * D;
    const double min1 = unos.min;
    const double max1 = unos.max;
    const double min0 = ceros.min;
    const double max0 = ceros.max;
    const double diminuta = 0x1p-90 * (D + 1.0);
    const double holgura_pos = 0x1p-12 * (std::fabs(min1) + TD + std::fabs(min0)) + diminuta;
    const double holgura_neg = 0x1p-12 * (std::fabs(max1) + TD + std::fabs(max0)) + diminuta;
    return min0 <= min1 - TD + holgura_pos || max0 >= max1 + TD - holgura_neg;
}

// Whether the pair at `posicion` could beat the candidate of rank `mejor`
// (which keeps at least one 1-vec).  `par` gives the pair's differences:
// aa_r() and ab_c() the 1-vecs' x - y, ab_r() and bb_c() the 0-vecs', and
// unos() and ceros() their extremes (Diferencias), each only when asked for;
// ceros_guardados() bounds of the 0-vec extremes from outside, and
// unos_salvo_descarte() the 1-vec extremes unless a pass over them can stop
// early, ruling the pair out (podria_excluir_un_cero).
template <typename Par>
LUMORA_NUCLEO bool puede_ganar(const Construccion& s, Par& par, int32_t ne, int32_t nx, double D, uint64_t mejor,
                               int64_t posicion) {
    const int32_t necesarios = unos_del_rango(mejor);
    if (par.unos_posibles() < necesarios) return false;
    const double inverso = 1.0 / D;
    std::optional<Alcance> al;
    if (necesarios >= ne) {
        // The best keeps every 1-vec of the cell, so a side can only win by
        // keeping them all: its v* is the extreme over all of them, and the
        // first bound has nothing left to cut.
        const int32_t limite = ceros_del_rango(mejor) - (posicion > posicion_del_rango(mejor) ? 1 : 0);
        // A side must exclude nx - limite 0-vecs to beat the best.
        if (limite >= 0 && limite < nx && par.exclusion() < nx - limite) return false;
        Diferencias v{};
        if (limite >= 0 && limite < nx) {
            // Carried extremes over more 0-vecs than the cell holds still bound the
            // cell's from outside: enough to rule most pairs out before finding the exact
            // ones, often before the pass over the 1-vecs has seen them all.
            const Diferencias fuera = par.ceros_guardados();
            const std::optional<Diferencias> unos = par.unos_salvo_descarte(fuera, D);
            if (!unos || !podria_excluir_un_cero(s, *unos, fuera, D) ||
                !podria_excluir_un_cero(s, *unos, par.ceros(), D)) {
                par.exclusion() = 0;
                return false;
            }
            v = *unos;
        } else {
            v = par.unos();
        }
        al = Alcance{necesarios, necesarios, v.min, v.max};
    } else {
        const Umbrales u = umbrales_de_poda(s, par.ceros(), D, inverso);
        int32_t cota = 0;
        al = alcance_de_unos(par.aa_r(), par.ab_c(), u, necesarios, cota);
        par.unos_posibles() = static_cast<uint16_t>(std::min<int32_t>(par.unos_posibles(), cota));
        if (!al) return false;
        if (al->pos > necesarios || al->neg > necesarios) return true;
        extremos_de_unos(par.aa_r(), par.ab_c(), u, *al);
    }

    // Both sides can at best tie on 1-vecs: count the 0-vecs they must keep,
    // up to one more than a win allows.
    const int32_t limite = ceros_del_rango(mejor) - (posicion > posicion_del_rango(mejor) ? 1 : 0);
    bool pos_vivo = al->pos == necesarios && limite >= 0;
    bool neg_vivo = al->neg == necesarios && limite >= 0;
    if (!pos_vivo && !neg_vivo) return false;
    const UmbralesDeCeros z = umbrales_de_ceros(s, *al, D, inverso);
    // Sides that keep every 1-vec: what they can exclude is kept for the next steps.
    const bool con_todos = necesarios >= ne;
    bool pos_excluye = true;
    bool neg_excluye = true;
    if (limite < nx) {
        // A side that must keep every 0-vec of the cell cannot win: the 0-vec
        // extremes say so without counting.
        const Diferencias d0 = par.ceros();
        pos_excluye = d0.min <= z.sobre;
        neg_excluye = d0.max > z.hasta;
        pos_vivo = pos_vivo && pos_excluye;
        neg_vivo = neg_vivo && neg_excluye;
        if (!pos_vivo && !neg_vivo) {
            if (con_todos && !pos_excluye && !neg_excluye) par.exclusion() = 0;
            return false;
        }
    }
    // Each check ends the vector sums; this count seldom stops early, so its
    // blocks are long (fewer instructions measured).
    constexpr std::size_t kBloque = 256;
    const std::span<const float> ab_r = par.ab_r();
    const std::size_t cuenta = ab_r.size();
    const float* x = ab_r.data();
    const float* y = par.bb_c().data();
    int32_t pos = 0;
    int32_t neg = 0;
    for (std::size_t inicio = 0; inicio < cuenta; inicio += kBloque) {
        const std::size_t fin = std::min(cuenta, inicio + kBloque);
#pragma omp simd reduction(+ : pos, neg)
        for (std::size_t q = inicio; q < fin; ++q) {
            const float w = x[q] - y[q];
            pos += w > z.sobre;
            neg += w <= z.hasta;
        }
        pos_vivo = pos_vivo && pos <= limite;
        neg_vivo = neg_vivo && neg <= limite;
        if (!pos_vivo && !neg_vivo) break;
    }
    if (con_todos) {
        // The counts so far are at most what each side keeps, so the cell's
        // 0-vecs less them bound what it can exclude.
        const auto celda = static_cast<int32_t>(cuenta);
        const int32_t maxima = std::max(pos_excluye ? celda - pos : 0, neg_excluye ? celda - neg : 0);
        par.exclusion() = static_cast<uint16_t>(std::min(par.exclusion(), static_cast<uint16_t>(maxima)));
    }
    return pos_vivo || neg_vivo;
}

}  // namespace lumora::engine
