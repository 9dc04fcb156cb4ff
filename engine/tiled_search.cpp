#include "tiled_search.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <span>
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

// Copies of the table rows that the pairs of one tile read, carved out of
// the thread's scratch space.
struct Copias {
    float* aa_filas;  // [k][q] = AA[E[a0 + k]][E[q]]
    float* ab_filas;  // [k][q] = AB[E[a0 + k]][X[q]]
    float* ab_columnas;  // [j][q] = AB[E[q]][X[b0 + j]]
    float* bb_filas;  // [j][q] = BB[X[b0 + j]][X[q]]
    float* p1;
    float* p0;

    Copias(const Teselas& t, std::vector<float>& espacio) {
        const auto ne = static_cast<std::size_t>(t.ne);
        const auto nx = static_cast<std::size_t>(t.nx);
        const auto rb = static_cast<std::size_t>(t.rb);
        const auto cb = static_cast<std::size_t>(t.cb);
        const std::size_t necesario = (rb + cb + 1) * (ne + nx);
        if (espacio.size() < necesario) reservando(kTablaDeReales, [&] { espacio.resize(necesario); });
        aa_filas = espacio.data();
        ab_filas = aa_filas + rb * ne;
        ab_columnas = ab_filas + rb * nx;
        bb_filas = ab_columnas + cb * ne;
        p1 = bb_filas + cb * nx;
        p0 = p1 + ne;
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
            float* aa_r = aa_filas + static_cast<std::size_t>(a - a0) * ne;
            float* ab_r = ab_filas + static_cast<std::size_t>(a - a0) * nx;
            for (std::size_t q = 0; q < ne; ++q) aa_r[q] = aa[E[q]];
            for (std::size_t q = 0; q < nx; ++q) ab_r[q] = ab[X[q]];
        }
        if (b0 == b0_copiado_) return;
        b0_copiado_ = b0;
        // A column of AB row by row: the tile's columns share each row's cache lines.
        const auto ancho = static_cast<std::size_t>(b1 - b0);
        for (std::size_t q = 0; q < ne; ++q) {
            const float* ab = s.AB.get() + E[q] * N0;
            for (std::size_t j = 0; j < ancho; ++j) ab_columnas[j * ne + q] = ab[X[b0 + j]];
        }
        for (std::size_t j = 0; j < ancho; ++j) {
            const float* bb = s.BB.get() + X[b0 + j] * N0;
            float* bb_r = bb_filas + j * nx;
            for (std::size_t q = 0; q < nx; ++q) bb_r[q] = bb[X[q]];
        }
    }

private:
    int b0_copiado_ = -1;
};

// What the threads of one step share: the work still to hand out and the
// rank of the best candidate found so far by any of them.  Any candidate's
// rank is a valid bound for every thread: a pair that cannot beat it cannot
// be the step's winner, whoever found it.
struct Paso {
    const Construccion& s;
    Teselas t;
    int hilos;
    int bloques_de_neuronas;
    alignas(64) std::atomic<int> siguiente_bloque{0};
    alignas(64) std::atomic<int> siguiente_tesela{0};
    alignas(64) std::atomic<uint64_t> mejor_rango{0};
};

inline constexpr int kNeuronasPorBloque = 16;

// Hands out the next run of [0, total): long runs while much is left, down to
// single items at the end, so that the threads finish together.
bool tomar(std::atomic<int>& siguiente, int total, int hilos, int& inicio, int& fin) {
    int actual = siguiente.load(std::memory_order_relaxed);
    for (;;) {
        if (actual >= total) return false;
        const int tramo = std::max(1, (total - actual) / (4 * hilos));
        if (siguiente.compare_exchange_weak(actual, actual + tramo, std::memory_order_relaxed)) {
            inicio = actual;
            fin = actual + tramo;
            return true;
        }
    }
}

// The best candidate one thread has found, and its rank, on a cache line of
// its own: every pair reads it.
struct alignas(64) MejorDelHilo {
    std::optional<Candidato> candidato;
    uint64_t rango = 0;  // 0: none yet
};

void anunciar(std::atomic<uint64_t>& compartido, uint64_t r) {
    uint64_t actual = compartido.load(std::memory_order_relaxed);
    while (actual < r && !compartido.compare_exchange_weak(actual, r, std::memory_order_relaxed)) {
    }
}

void guardar(Paso& paso, MejorDelHilo& mejor, const std::optional<Candidato>& candidata) {
    if (!candidata) return;
    const uint64_t r = rango(candidata->num_ejemplos, candidata->num_xjemplos, candidata->orden + paso.s.H);
    if (r <= mejor.rango) return;
    mejor.candidato = candidata;
    mejor.rango = r;
    anunciar(paso.mejor_rango, r);
}

// The existing neurons come first: they are cheap, and a good one bounds
// every pair after it.
void contar_neuronas(Paso& paso, MejorDelHilo& mejor) {
    int inicio = 0;
    int fin = 0;
    while (tomar(paso.siguiente_bloque, paso.bloques_de_neuronas, paso.hilos, inicio, fin)) {
        const int32_t primera = inicio * kNeuronasPorBloque;
        const int32_t ultima = std::min(paso.s.H, fin * kNeuronasPorBloque);
        for (int32_t h = primera; h < ultima; ++h) guardar(paso, mejor, contar_hiperplano(paso.s, h));
    }
}

// Evaluates the pairs of tiles [primera, ultima).  A pair that cannot beat
// the best so far is cut short at the bounds.
LUMORA_CLONES_VECTORIALES
void contar_pares(Paso& paso, Copias& w, int primera, int ultima, MejorDelHilo& mejor) {
    const Construccion& s = paso.s;
    const Teselas& t = paso.t;
    const auto& E = s.celda_actual.ejemplos;
    const auto& X = s.celda_actual.xjemplos;
    const auto N0 = static_cast<std::size_t>(s.N0);
    const auto ne = static_cast<std::size_t>(t.ne);
    const auto nx = static_cast<std::size_t>(t.nx);
    const std::span<float> p1(w.p1, ne);
    const std::span<float> p0(w.p0, nx);
    for (int tesela = primera; tesela < ultima; ++tesela) {
        const int a0 = tesela % t.filas() * t.rb;
        const int a1 = std::min(t.ne, a0 + t.rb);
        const int b0 = tesela / t.filas() * t.cb;
        const int b1 = std::min(t.nx, b0 + t.cb);
        w.copiar(s, a0, a1, b0, b1);
        for (int a = a0; a < a1; ++a) {
            const int32_t r = E[a];
            const std::span<const float> aa_r(w.aa_filas + static_cast<std::size_t>(a - a0) * ne, ne);
            const std::span<const float> ab_r(w.ab_filas + static_cast<std::size_t>(a - a0) * nx, nx);
            const float* d = s.dAB.get() + r * N0;
            for (int b = b0; b < b1; ++b) {
                const int32_t c = X[b];
                const double D = d[c];
                const std::span<const float> ab_c(w.ab_columnas + static_cast<std::size_t>(b - b0) * ne, ne);
                const std::span<const float> bb_c(w.bb_filas + static_cast<std::size_t>(b - b0) * nx, nx);
                const int64_t orden = static_cast<int64_t>(a) * t.nx + b;
                const uint64_t cota = std::max(mejor.rango, paso.mejor_rango.load(std::memory_order_relaxed));
                if (unos_del_rango(cota) > 0 && !puede_ganar(s, aa_r, ab_c, ab_r, bb_c, D, cota, orden + s.H))
                    continue;
                proyectar(aa_r, ab_c, D, p1);
                proyectar(ab_r, bb_c, D, p0);
                guardar(paso, mejor, contar_par(s, r, c, orden, p1, p0, extremos(p0)));
            }
        }
    }
}

// One thread's share of a step: neurons, then runs of tiles, until none is left.
void buscar_en_hilo(Paso& paso, std::vector<float>& espacio, MejorDelHilo& mejor) {
    contar_neuronas(paso, mejor);
    Copias w(paso.t, espacio);
    int inicio = 0;
    int fin = 0;
    while (tomar(paso.siguiente_tesela, paso.t.cuenta(), paso.hilos, inicio, fin))
        contar_pares(paso, w, inicio, fin, mejor);
}

}  // namespace

// Ranks every candidate by its counts; only the winner's lists get built.
// Each thread keeps its own best; ties are settled by the search's order, so
// the winner is the one the sequential search chooses, whatever the threads.
std::optional<Candidato> mejor_por_teselas(Construccion& s) {
    const double ne = s.celda_actual.num_ejemplos();
    const double nx = s.celda_actual.num_xjemplos();
    // A pair costs about ne + nx operations, most of them cut short by the bounds.
    const Reparto reparto = reparto_para(s, (ne * nx / 8 + s.H) * (ne + nx));
    Paso paso{s, teselas(s.celda_actual, reparto.hilos), reparto.hilos,
              (s.H + kNeuronasPorBloque - 1) / kNeuronasPorBloque};
    std::vector<MejorDelHilo> mejores;
    reservando(kTablaDeReales, [&] {
        mejores.resize(static_cast<std::size_t>(reparto.hilos));
        if (s.copias_por_hilo.size() < mejores.size()) s.copias_por_hilo.resize(mejores.size());
    });
    auto buscar = [&](int hilo) {
        const auto i = static_cast<std::size_t>(hilo);
        buscar_en_hilo(paso, s.copias_por_hilo[i], mejores[i]);
    };
    if (reparto.pool == nullptr) {
        buscar(0);
    } else {
        reparto.pool->en_hilos(reparto.hilos, buscar);
    }
    std::optional<Candidato> mejor;
    for (const MejorDelHilo& m : mejores) guardar_mejor(mejor, m.candidato);
    return mejor;
}

}  // namespace lumora::engine
