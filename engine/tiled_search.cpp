#include "tiled_search.h"

#include <algorithm>
#include <atomic>
#include <vector>

// The pair loop is compiled for wider vector units too and picked at load
// time; the arithmetic is the same IEEE arithmetic on every path.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define LUMORA_CLONES_VECTORIALES __attribute__((target_clones("avx2", "default")))
#else
#define LUMORA_CLONES_VECTORIALES
#endif

namespace lumora::engine {

namespace {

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
    int cuenta() const { return filas() * columnas(); }
};

// Enough tiles for every thread to take several, so that their uneven costs
// even out.
Teselas teselas(const Celda& celda, int hilos) {
    Teselas t{celda.num_ejemplos(), celda.num_xjemplos(), 16, 64};
    while (t.cuenta() < 8 * hilos && t.cb > 8) t.cb /= 2;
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
        reservando(kTablaDeReales, [&] {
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

// Evaluates the pairs of tiles [primera, ultima) and returns the best of `mejor`
// and them.  A pair that cannot keep as many 1-vecs as the best so far cannot
// replace it, so its evaluation stops at the bound.
LUMORA_CLONES_VECTORIALES
std::optional<Candidato> mejor_par(const Construccion& s, const Teselas& t, int primera, int ultima,
                                   std::optional<Candidato> mejor, std::atomic<int32_t>& compartido) {
    const auto& E = s.celda_actual.ejemplos;
    const auto& X = s.celda_actual.xjemplos;
    const auto N0 = static_cast<std::size_t>(s.N0);
    const auto ne = static_cast<std::size_t>(t.ne);
    const auto nx = static_cast<std::size_t>(t.nx);
    Copias w(t);
    for (int tesela = primera; tesela < ultima; ++tesela) {
        const int a0 = tesela % t.filas() * t.rb;
        const int a1 = std::min(t.ne, a0 + t.rb);
        const int b0 = tesela / t.filas() * t.cb;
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
                const int32_t necesarios =
                    std::max(mejor ? mejor->num_ejemplos : 0, compartido.load(std::memory_order_relaxed));
                if (necesarios > 0) {
                    const Umbrales u = umbrales_de_poda(s, diferencias_extremas(ab_r, bb_c), D);
                    if (!puede_alcanzar(aa_r, ab_c, u, necesarios)) continue;
                }
                proyectar(aa_r, ab_c, D, w.p1);
                proyectar(ab_r, bb_c, D, w.p0);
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

// The best of the existing neurons.
std::optional<Candidato> mejor_neurona(Construccion& s) {
    const double trabajo = static_cast<double>(s.H) * (s.celda_actual.num_ejemplos() + s.celda_actual.num_xjemplos());
    Trabajadores* pool = trabajadores_para(s, trabajo);
    const Tramos t = tramos(pool, s.H);
    std::vector<std::optional<Candidato>> mejores;
    reservando(kTablaDeReales, [&] { mejores.resize(static_cast<std::size_t>(t.cuantos)); });
    repartir(pool, t.cuantos, [&](int tramo) {
        for (auto h = t.inicio(tramo); h < t.inicio(tramo + 1); ++h)
            guardar_mejor(mejores[tramo], contar_hiperplano(s, static_cast<int32_t>(h)));
    });
    std::optional<Candidato> mejor;
    for (const auto& m : mejores) guardar_mejor(mejor, m);
    return mejor;
}

}  // namespace

// Ranks every candidate by its counts; only the winner's lists get built.
// Each run of tiles keeps its own best; ties are settled by the search's
// order, so the winner is the one the sequential search chooses, whatever
// the threads.
std::optional<Candidato> mejor_por_teselas(Construccion& s) {
    std::optional<Candidato> mejor = mejor_neurona(s);
    const auto ne = s.celda_actual.num_ejemplos();
    const auto nx = s.celda_actual.num_xjemplos();
    // A pair costs about ne + nx operations, most of them cut short by the bound.
    Trabajadores* pool = trabajadores_para(s, static_cast<double>(ne) * nx * (ne + nx) / 8);
    const Teselas t = teselas(s.celda_actual, pool != nullptr ? pool->total() : 1);
    std::atomic<int32_t> compartido(mejor ? mejor->num_ejemplos : 0);
    if (pool == nullptr) return mejor_par(s, t, 0, t.cuenta(), mejor, compartido);

    // Runs of consecutive tiles, which share their 0-vecs' copies.
    const Tramos tramos_de_teselas{t.cuenta(), std::min(t.cuenta(), 8 * pool->total())};
    std::vector<std::optional<Candidato>> mejores;
    reservando(kTablaDeReales, [&] { mejores.resize(static_cast<std::size_t>(tramos_de_teselas.cuantos)); });
    pool->ejecutar(tramos_de_teselas.cuantos, [&](int tramo) {
        mejores[tramo] = mejor_par(s, t, static_cast<int>(tramos_de_teselas.inicio(tramo)),
                                   static_cast<int>(tramos_de_teselas.inicio(tramo + 1)), mejor, compartido);
    });
    for (const auto& m : mejores) guardar_mejor(mejor, m);
    return mejor;
}

}  // namespace lumora::engine
