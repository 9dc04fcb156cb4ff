#include "search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

// The pair loop is compiled for wider vector units too and picked at load
// time; the arithmetic is the same IEEE arithmetic on every path.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define LUMORA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LUMORA_VECTOR_CLONES
#endif

// The kernels of the pair loop are inlined into each clone of it.
#if defined(__GNUC__)
#define LUMORA_KERNEL [[gnu::always_inline]] inline
#else
#define LUMORA_KERNEL inline
#endif

namespace lumora::engine {

int32_t elegir_lado(const Lado& pos, const Lado& neg) {
    if (!pos.valido && !neg.valido) return 0;
    if (pos.valido && !neg.valido) return +1;
    if (!pos.valido) return -1;
    if (pos.num_ejemplos != neg.num_ejemplos) return pos.num_ejemplos > neg.num_ejemplos ? +1 : -1;
    if (pos.num_xjemplos != neg.num_xjemplos) return pos.num_xjemplos < neg.num_xjemplos ? +1 : -1;
    return +1;
}

bool supera(const Candidato& candidata, const Candidato& mejor) {
    if (candidata.num_ejemplos != mejor.num_ejemplos) return candidata.num_ejemplos > mejor.num_ejemplos;
    if (candidata.num_xjemplos != mejor.num_xjemplos) return candidata.num_xjemplos < mejor.num_xjemplos;
    return candidata.orden < mejor.orden;
}

void guardar_mejor(std::optional<Candidato>& mejor, const std::optional<Candidato>& candidata) {
    if (candidata && (!mejor || supera(*candidata, *mejor))) mejor = candidata;
}

namespace {

LUMORA_KERNEL void proyectar_en(std::span<const float> first, std::span<const float> second, double D,
                                std::span<float> out) {
    const std::size_t count = out.size();
    const float* x = first.data();
    const float* y = second.data();
    float* p = out.data();
    for (std::size_t q = 0; q < count; ++q)
        p[q] = static_cast<float>((static_cast<double>(x[q]) - static_cast<double>(y[q])) / D);
}

}  // namespace

void proyectar(std::span<const float> first, std::span<const float> second, double D, std::span<float> out) {
    proyectar_en(first, second, D, out);
}

namespace {

struct Extremos {
    float min;
    float max;
};

// The hot loops below are written as simple reductions so that they run on
// vector units.  Only min, max and integer sums are reduced, so the order of
// the reduction cannot change a result.
LUMORA_KERNEL Extremos extremos(std::span<const float> p) {
    const float* v = p.data();
    const std::size_t count = p.size();
    float lo = v[0];
    float hi = v[0];
#pragma omp simd reduction(min : lo) reduction(max : hi)
    for (std::size_t q = 0; q < count; ++q) {
        lo = v[q] < lo ? v[q] : lo;
        hi = v[q] > hi ? v[q] : hi;
    }
    return {lo, hi};
}

}  // namespace

namespace {

LUMORA_KERNEL CortesDePar cortes_en(const Construccion& s, std::span<const float> p1, std::span<const float> p0,
                                    Extremos e0) {
    const Extremos e1 = extremos(p1);
    const float min1 = e1.min;
    const float max1 = e1.max;
    const float min0 = e0.min;
    const float max0 = e0.max;
    const double gap = s.gap;
    const double half_eps_plus_T0 = 0.5 * static_cast<double>(s.eps) + static_cast<double>(s.T0);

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
        const std::size_t count = p1.size();
#pragma omp simd reduction(min : a) reduction(max : a_neg)
        for (std::size_t q = 0; q < count; ++q) {
            const float above = v[q] >= L ? v[q] : max1;
            const float below = v[q] <= U_neg ? v[q] : min1;
            a = above < a ? above : a;
            a_neg = below > a_neg ? below : a_neg;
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
        const std::size_t count = p0.size();
#pragma omp simd reduction(max : b) reduction(min : b_neg)
        for (std::size_t q = 0; q < count; ++q) {
            const float below = v[q] < U ? v[q] : min0;
            const float above = v[q] >= L_neg ? v[q] : max0;
            b = below > b ? below : b;
            b_neg = above < b_neg ? above : b_neg;
        }
    }

    if (k.pos) {
        k.theta_pos = static_cast<float>(static_cast<double>(b) + half_eps_plus_T0);
        k.pos_min1 = static_cast<float>(static_cast<double>(s.T1) + static_cast<double>(k.theta_pos));
        k.pos_sobre0 = static_cast<float>(static_cast<double>(k.theta_pos) - static_cast<double>(s.T0));
    }
    if (k.neg) {
        k.theta_neg = static_cast<float>(static_cast<double>(b_neg) - half_eps_plus_T0);
        k.neg_max1 = static_cast<float>(static_cast<double>(k.theta_neg) - static_cast<double>(s.T1));
        k.neg_max0 = static_cast<float>(static_cast<double>(s.T0) + static_cast<double>(k.theta_neg));
    }
    return k;
}

}  // namespace

CortesDePar calcular_cortes(const Construccion& s, std::span<const float> p1, std::span<const float> p0) {
    return cortes_en(s, p1, p0, extremos(p0));
}

namespace {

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

LUMORA_KERNEL std::optional<Candidato> registrar(Candidato base, const Lado& pos, const Lado& neg, float theta_pos,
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
std::optional<Candidato> contar_hiperplano(const Construccion& s, int32_t h) {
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
LUMORA_KERNEL std::optional<Candidato> contar_par(const Construccion& s, int32_t r, int32_t c, int64_t orden,
                                                  std::span<const float> p1, std::span<const float> p0,
                                                  Extremos e0) {
    const CortesDePar k = cortes_en(s, p1, p0, e0);
    if (!k.pos && !k.neg) return std::nullopt;
    Lado pos{k.pos, 0, 0};
    Lado neg{k.neg, 0, 0};
    int32_t pos1 = 0, neg1 = 0, pos0 = 0, neg0 = 0;
    {
        const float* v = p1.data();
        const std::size_t count = p1.size();
#pragma omp simd reduction(+ : pos1, neg1)
        for (std::size_t q = 0; q < count; ++q) {
            pos1 += en_pos_1(k, v[q]);
            neg1 += en_neg_1(k, v[q]);
        }
    }
    {
        const float* v = p0.data();
        const std::size_t count = p0.size();
#pragma omp simd reduction(+ : pos0, neg0)
        for (std::size_t q = 0; q < count; ++q) {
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
    float low;   // 1-vecs with x - y >= low may be kept by the positive side
    float high;  // 1-vecs with x - y <= high may be kept by the negative side
};

struct Diferencias {
    float min;
    float max;
};

LUMORA_KERNEL Diferencias diferencias_extremas(std::span<const float> first, std::span<const float> second) {
    const float* x = first.data();
    const float* y = second.data();
    const std::size_t count = first.size();
    float lo = x[0] - y[0];
    float hi = lo;
#pragma omp simd reduction(min : lo) reduction(max : hi)
    for (std::size_t q = 0; q < count; ++q) {
        const float v = x[q] - y[q];
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    return {lo, hi};
}

inline constexpr double kWiden = 0x1p-18;
inline constexpr double kTiny = 0x1p-120;

// a - (slack for a) and a + (slack for a), with the slack scaled by `size`.
inline double bajar(double a, double size) { return a - (kWiden * size + kTiny); }
inline double subir(double a, double size) { return a + (kWiden * size + kTiny); }

LUMORA_KERNEL Umbrales umbrales_de_poda(const Construccion& s, Diferencias d0, double D) {
    const double h = 0.5 * static_cast<double>(s.eps) + static_cast<double>(s.T0);
    const double T1 = s.T1;
    // Bounds on the lowest and highest 0-vec projections.
    const double min0 = bajar(static_cast<double>(d0.min) / D, std::fabs(static_cast<double>(d0.min)) / D);
    const double max0 = subir(static_cast<double>(d0.max) / D, std::fabs(static_cast<double>(d0.max)) / D);
    // Bounds on pos_min1 and neg_max1.
    const double pos = bajar(T1 + (min0 + h), T1 + std::fabs(min0) + h);
    const double neg = subir((max0 - h) - T1, T1 + std::fabs(max0) + h);
    // The same bounds on the differences (a denormal step of a projection is
    // D times larger here), then rounded outwards to single.
    const double pos_size = D * (std::fabs(pos) + 0x1p-100);
    const double neg_size = D * (std::fabs(neg) + 0x1p-100);
    const double low = bajar(bajar(D * pos, pos_size), pos_size);
    const double high = subir(subir(D * neg, neg_size), neg_size);
    return {static_cast<float>(bajar(low, std::fabs(low))), static_cast<float>(subir(high, std::fabs(high)))};
}

// Whether either side of the pair's cut could keep `needed` 1-vecs; gives up
// as soon as neither can.
LUMORA_KERNEL bool puede_alcanzar(std::span<const float> aa_r, std::span<const float> ab_c, Umbrales u,
                                  int32_t needed) {
    if (needed <= 0) return true;
    constexpr std::size_t kBlock = 64;
    const std::size_t count = aa_r.size();
    const float* x = aa_r.data();
    const float* y = ab_c.data();
    int32_t pos = 0;
    int32_t neg = 0;
    for (std::size_t start = 0; start < count; start += kBlock) {
        const std::size_t end = std::min(count, start + kBlock);
#pragma omp simd reduction(+ : pos, neg)
        for (std::size_t q = start; q < end; ++q) {
            const float v = x[q] - y[q];
            pos += v >= u.low;
            neg += v <= u.high;
        }
        const auto rest = static_cast<int32_t>(count - end);
        if (pos + rest < needed && neg + rest < needed) return false;
    }
    return true;
}

// The pairs are visited in tiles of a few 1-vecs by a few 0-vecs.  A tile
// first copies the table entries its pairs read into contiguous rows (so that
// the projection loops run over consecutive memory that stays in the
// processor's cache), then evaluates them.  Because ties are settled by the
// search's order (supera), the tiles may be evaluated in any order and on any
// thread.  The copies are the tile's own: the construction keeps no copy of
// the tables beside them.
struct Teselas {
    int ne;
    int nx;
    int rb;  // 1-vecs per tile
    int cb;  // 0-vecs per tile
    int filas() const { return (ne + rb - 1) / rb; }
    int columnas() const { return (nx + cb - 1) / cb; }
    int count() const { return filas() * columnas(); }
};

// Enough tiles for every thread to take several, so that their uneven costs
// even out.
Teselas teselas(const Celda& celda, int threads) {
    Teselas t{celda.num_ejemplos(), celda.num_xjemplos(), 16, 64};
    while (t.count() < 8 * threads && t.cb > 8) t.cb /= 2;
    return t;
}

// Any candidate's count is a valid bound for every thread: a pair that cannot
// keep that many 1-vecs cannot be the step's winner, whoever found the count.
inline void anunciar(std::atomic<int32_t>& compartido, int32_t num_ejemplos) {
    int32_t actual = compartido.load(std::memory_order_relaxed);
    while (actual < num_ejemplos &&
           !compartido.compare_exchange_weak(actual, num_ejemplos, std::memory_order_relaxed)) {
    }
}

// Copies of the table rows that the pairs of one tile read.
struct Copias {
    std::vector<float> aa_rows;  // [k][q] = AA[E[a0 + k]][E[q]]
    std::vector<float> ab_rows;  // [k][q] = AB[E[a0 + k]][X[q]]
    std::vector<float> ab_cols;  // [j][q] = AB[E[q]][X[b0 + j]]
    std::vector<float> bb_rows;  // [j][q] = BB[X[b0 + j]][X[q]]
    std::vector<float> p1;
    std::vector<float> p0;

    explicit Copias(const Teselas& t) {
        const auto ne = static_cast<std::size_t>(t.ne);
        const auto nx = static_cast<std::size_t>(t.nx);
        allocating(kRealTable, [&] {
            aa_rows.resize(static_cast<std::size_t>(t.rb) * ne);
            ab_rows.resize(static_cast<std::size_t>(t.rb) * nx);
            ab_cols.resize(static_cast<std::size_t>(t.cb) * ne);
            bb_rows.resize(static_cast<std::size_t>(t.cb) * nx);
            p1.resize(ne);
            p0.resize(nx);
        });
    }

    // The 0-vec side is copied only when the tile's 0-vecs change: tiles are
    // numbered so that consecutive ones share them.
    void copiar(const Construccion& s, int a0, int a1, int b0, int b1) {
        const auto& E = s.celda_actual.ejemplos;
        const auto& X = s.celda_actual.xjemplos;
        const auto N1 = static_cast<std::size_t>(s.N1);
        const auto N0 = static_cast<std::size_t>(s.N0);
        const std::size_t ne = E.size();
        const std::size_t nx = X.size();
        for (int a = a0; a < a1; ++a) {
            const float* aa = s.AA.get() + E[a] * N1;
            const float* ab = s.AB.get() + E[a] * N0;
            float* aa_r = aa_rows.data() + static_cast<std::size_t>(a - a0) * ne;
            float* ab_r = ab_rows.data() + static_cast<std::size_t>(a - a0) * nx;
            for (std::size_t q = 0; q < ne; ++q) aa_r[q] = aa[E[q]];
            for (std::size_t q = 0; q < nx; ++q) ab_r[q] = ab[X[q]];
        }
        if (b0 == copied_b0_) return;
        copied_b0_ = b0;
        // A column of AB row by row: the tile's columns share each row's cache lines.
        const auto width = static_cast<std::size_t>(b1 - b0);
        for (std::size_t q = 0; q < ne; ++q) {
            const float* ab = s.AB.get() + E[q] * N0;
            for (std::size_t j = 0; j < width; ++j) ab_cols[j * ne + q] = ab[X[b0 + j]];
        }
        for (std::size_t j = 0; j < width; ++j) {
            const float* bb = s.BB.get() + X[b0 + j] * N0;
            float* bb_r = bb_rows.data() + j * nx;
            for (std::size_t q = 0; q < nx; ++q) bb_r[q] = bb[X[q]];
        }
    }

private:
    int copied_b0_ = -1;
};

// Evaluates the pairs of tiles [first, last) and returns the best of `mejor`
// and them.  A pair that cannot keep as many 1-vecs as the best so far cannot
// replace it, so its evaluation stops at the bound.
LUMORA_VECTOR_CLONES
std::optional<Candidato> mejor_par(const Construccion& s, const Teselas& t, int first, int last,
                                   std::optional<Candidato> mejor, std::atomic<int32_t>& compartido) {
    const auto& E = s.celda_actual.ejemplos;
    const auto& X = s.celda_actual.xjemplos;
    const auto N0 = static_cast<std::size_t>(s.N0);
    const auto ne = static_cast<std::size_t>(t.ne);
    const auto nx = static_cast<std::size_t>(t.nx);
    Copias w(t);
    for (int tile = first; tile < last; ++tile) {
        const int a0 = tile % t.filas() * t.rb;
        const int a1 = std::min(t.ne, a0 + t.rb);
        const int b0 = tile / t.filas() * t.cb;
        const int b1 = std::min(t.nx, b0 + t.cb);
        w.copiar(s, a0, a1, b0, b1);
        for (int a = a0; a < a1; ++a) {
            const int32_t r = E[a];
            const std::span<const float> aa_r(w.aa_rows.data() + static_cast<std::size_t>(a - a0) * ne, ne);
            const std::span<const float> ab_r(w.ab_rows.data() + static_cast<std::size_t>(a - a0) * nx, nx);
            const float* d = s.dAB.get() + r * N0;
            for (int b = b0; b < b1; ++b) {
                const int32_t c = X[b];
                const double D = d[c];
                const std::span<const float> ab_c(w.ab_cols.data() + static_cast<std::size_t>(b - b0) * ne, ne);
                const std::span<const float> bb_c(w.bb_rows.data() + static_cast<std::size_t>(b - b0) * nx, nx);
                const int32_t needed =
                    std::max(mejor ? mejor->num_ejemplos : 0, compartido.load(std::memory_order_relaxed));
                if (needed > 0) {
                    const Umbrales u = umbrales_de_poda(s, diferencias_extremas(ab_r, bb_c), D);
                    if (!puede_alcanzar(aa_r, ab_c, u, needed)) continue;
                }
                proyectar_en(aa_r, ab_c, D, w.p1);
                proyectar_en(ab_r, bb_c, D, w.p0);
                const int64_t orden = static_cast<int64_t>(a) * t.nx + b;
                const std::optional<Candidato> candidata = contar_par(s, r, c, orden, w.p1, w.p0, extremos(w.p0));
                if (candidata && (!mejor || supera(*candidata, *mejor))) {
                    mejor = candidata;
                    anunciar(compartido, mejor->num_ejemplos);
                }
            }
        }
    }
    return mejor;
}

void empezar_lados(Construccion& s) {
    celda_copiar(s, s.celda_pos, s.celda_actual);
    celda_copiar(s, s.celda_neg, s.celda_actual);
    s.celda_pos.ejemplos.clear();
    s.celda_pos.xjemplos.clear();
    s.celda_neg.ejemplos.clear();
    s.celda_neg.xjemplos.clear();
}

Lado lado_de(const Celda& celda, bool valido) {
    return {valido, celda.num_ejemplos(), celda.num_xjemplos()};
}

// Builds both sides of existing neuron h on celda_actual into celda_pos and
// celda_neg; returns the chosen side.
int32_t evaluar_hiperplano(Construccion& s, int32_t h) {
    empezar_lados(s);
    anadir_indice_y_signo_a_pos_y_neg(s, h);
    for (const int32_t i : s.celda_actual.ejemplos) {
        const float x = s.act_A(h, i);
        if (en_pos_1(s, x)) s.celda_pos.ejemplos.push_back(i);
        if (en_neg_1(s, x)) s.celda_neg.ejemplos.push_back(i);
    }
    for (const int32_t j : s.celda_actual.xjemplos) {
        const float x = s.act_B(h, j);
        if (en_pos_0(s, x)) s.celda_pos.xjemplos.push_back(j);
        if (en_neg_0(s, x)) s.celda_neg.xjemplos.push_back(j);
    }
    const int32_t nx = s.celda_actual.num_xjemplos();
    const bool pos_valido = s.celda_pos.num_xjemplos() < nx && s.celda_pos.num_ejemplos() > 0;
    const bool neg_valido = s.celda_neg.num_xjemplos() < nx && s.celda_neg.num_ejemplos() > 0;
    return elegir_lado(lado_de(s.celda_pos, pos_valido), lado_de(s.celda_neg, neg_valido));
}

// Builds both sides of the new hyperplane of 1-vec r and 0-vec c into
// celda_pos and celda_neg; returns the chosen side and its threshold.
std::pair<int32_t, float> evaluar_par(Construccion& s, int32_t r, int32_t c) {
    const auto& E = s.celda_actual.ejemplos;
    const auto& X = s.celda_actual.xjemplos;
    const std::size_t N1 = static_cast<std::size_t>(s.N1);
    const std::size_t N0 = static_cast<std::size_t>(s.N0);
    struct {
        std::vector<float> aa_r, ab_c, p1;  // by position in E
        std::vector<float> ab_r, bb_c, p0;  // by position in X
    } w;
    allocating(kRealTable, [&] {
        for (auto* v : {&w.aa_r, &w.ab_c, &w.p1}) v->resize(E.size());
        for (auto* v : {&w.ab_r, &w.bb_c, &w.p0}) v->resize(X.size());
    });
    for (std::size_t q = 0; q < E.size(); ++q) {
        w.aa_r[q] = s.AA[E[q] * N1 + r];
        w.ab_c[q] = s.AB[E[q] * N0 + c];
    }
    for (std::size_t q = 0; q < X.size(); ++q) {
        w.ab_r[q] = s.AB[r * N0 + X[q]];
        w.bb_c[q] = s.BB[c * N0 + X[q]];
    }
    const double D = s.dAB[r * N0 + c];
    proyectar(w.aa_r, w.ab_c, D, w.p1);
    proyectar(w.ab_r, w.bb_c, D, w.p0);
    const CortesDePar k = calcular_cortes(s, w.p1, w.p0);

    empezar_lados(s);
    anadir_indice_y_signo_a_pos_y_neg(s, s.H);
    for (std::size_t q = 0; q < E.size(); ++q) {
        if (k.pos && en_pos_1(k, w.p1[q])) s.celda_pos.ejemplos.push_back(E[q]);
        if (k.neg && en_neg_1(k, w.p1[q])) s.celda_neg.ejemplos.push_back(E[q]);
    }
    for (std::size_t q = 0; q < X.size(); ++q) {
        if (k.pos && en_pos_0(k, w.p0[q])) s.celda_pos.xjemplos.push_back(X[q]);
        if (k.neg && en_neg_0(k, w.p0[q])) s.celda_neg.xjemplos.push_back(X[q]);
    }
    const int32_t lado = elegir_lado(lado_de(s.celda_pos, k.pos), lado_de(s.celda_neg, k.neg));
    return {lado, lado > 0 ? k.theta_pos : k.theta_neg};
}

// Appends the winning pair's hyperplane to capa1 as neuron H.
void anadir_hiperplano(Construccion& s, int32_t r, int32_t c, float theta) {
    if (s.H + 1 >= kMaxShape) throw ConstructionStopped{kTooLarge};  // capa2 would need H + 1 > 32767 columns
    const int n = s.n;
    const float* a = s.A + static_cast<std::size_t>(r) * n;
    const float* b = s.B + static_cast<std::size_t>(c) * n;
    const float D = s.dAB[static_cast<std::size_t>(r) * s.N0 + c];
    std::vector<float> u = allocating(kRealTable, [&] { return std::vector<float>(static_cast<std::size_t>(n) + 1); });
    u[0] = -theta;
    for (int k = 0; k < n; ++k) {
        const float diff = a[k] - b[k];
        u[1 + k] = diff / D;
    }
    anadir_neurona(s, u);
    std::fputs(".", stdout);
    std::fflush(stdout);
}

// The chosen side of the last full evaluation, as a candidate.
std::optional<Candidato> candidato_evaluado(const Construccion& s, Candidato base, int32_t lado, float theta) {
    if (lado == 0) return std::nullopt;
    const Celda& elegido = lado > 0 ? s.celda_pos : s.celda_neg;
    base.lado = lado;
    base.theta = theta;
    base.num_ejemplos = elegido.num_ejemplos();
    base.num_xjemplos = elegido.num_xjemplos();
    return base;
}

// Every candidate built in full, in the search's order: the plain form of the
// search, against which the fast one is checked.
std::optional<Candidato> mejor_exhaustivo(Construccion& s) {
    std::optional<Candidato> mejor;
    for (int32_t h = 0; h < s.H; ++h) {
        Candidato base;
        base.h = h;
        base.orden = h - s.H;
        const float theta = -s.capa1[static_cast<std::size_t>(h) * s.cols1()];
        guardar_mejor(mejor, candidato_evaluado(s, base, evaluar_hiperplano(s, h), theta));
    }
    const auto E = s.celda_actual.ejemplos;
    const auto X = s.celda_actual.xjemplos;
    for (std::size_t a = 0; a < E.size(); ++a)
        for (std::size_t b = 0; b < X.size(); ++b) {
            const int32_t r = E[a];
            const int32_t c = X[b];
            Candidato base;
            base.nueva = true;
            base.r = r;
            base.c = c;
            base.orden = static_cast<int64_t>(a * X.size() + b);
            const auto [lado, theta] = evaluar_par(s, r, c);
            guardar_mejor(mejor, candidato_evaluado(s, base, lado, theta));
        }
    return mejor;
}

// The best of the existing neurons.
std::optional<Candidato> mejor_neurona(Construccion& s) {
    const double work = static_cast<double>(s.H) * (s.celda_actual.num_ejemplos() + s.celda_actual.num_xjemplos());
    Trabajadores* pool = trabajadores_para(s, work);
    const Tramos t = tramos(pool, s.H);
    std::vector<std::optional<Candidato>> mejores;
    allocating(kRealTable, [&] { mejores.resize(static_cast<std::size_t>(t.runs)); });
    repartir(pool, t.runs, [&](int run) {
        for (auto h = t.inicio(run); h < t.inicio(run + 1); ++h)
            guardar_mejor(mejores[run], contar_hiperplano(s, static_cast<int32_t>(h)));
    });
    std::optional<Candidato> mejor;
    for (const auto& m : mejores) guardar_mejor(mejor, m);
    return mejor;
}

// Ranks every candidate by its counts; only the winner's lists get built.
// Each run of tiles keeps its own best; ties are settled by the search's
// order, so the winner is the one the sequential search chooses, whatever
// the threads.
std::optional<Candidato> mejor_rapido(Construccion& s) {
    std::optional<Candidato> mejor = mejor_neurona(s);
    const auto ne = s.celda_actual.num_ejemplos();
    const auto nx = s.celda_actual.num_xjemplos();
    // A pair costs about ne + nx operations, most of them cut short by the bound.
    Trabajadores* pool = trabajadores_para(s, static_cast<double>(ne) * nx * (ne + nx) / 8);
    const Teselas t = teselas(s.celda_actual, pool != nullptr ? pool->total() : 1);
    std::atomic<int32_t> compartido(mejor ? mejor->num_ejemplos : 0);
    if (pool == nullptr) return mejor_par(s, t, 0, t.count(), mejor, compartido);

    // Runs of consecutive tiles, which share their 0-vecs' copies.
    const Tramos runs{t.count(), std::min(t.count(), 8 * pool->total())};
    std::vector<std::optional<Candidato>> mejores;
    allocating(kRealTable, [&] { mejores.resize(static_cast<std::size_t>(runs.runs)); });
    pool->ejecutar(runs.runs, [&](int run) {
        mejores[run] = mejor_par(s, t, static_cast<int>(runs.inicio(run)), static_cast<int>(runs.inicio(run + 1)),
                                 mejor, compartido);
    });
    for (const auto& m : mejores) guardar_mejor(mejor, m);
    return mejor;
}

}  // namespace

void paso_de_separacion(Construccion& s) {
    const std::optional<Candidato> mejor = s.busqueda_exhaustiva ? mejor_exhaustivo(s) : mejor_rapido(s);

    // Single-precision rounding at a comparison could, in principle, leave a
    // step without any candidate; stop rather than repeat the step unchanged.
    if (!mejor) throw ConstructionStopped{kNoProgress};

    int32_t lado = 0;
    float theta = mejor->theta;
    if (mejor->nueva) {
        std::tie(lado, theta) = evaluar_par(s, mejor->r, mejor->c);
    } else {
        lado = evaluar_hiperplano(s, mejor->h);
    }
    if (lado == 0) throw ConstructionStopped{kNoProgress};
    celda_copiar(s, s.celda_mejor, lado > 0 ? s.celda_pos : s.celda_neg);
    celda_copiar(s, s.celda_actual, s.celda_mejor);
    if (mejor->nueva) anadir_hiperplano(s, mejor->r, mejor->c, theta);
}

}  // namespace lumora::engine
