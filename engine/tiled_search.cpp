#include "tiled_search.h"

#include <algorithm>
#include <array>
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
inline constexpr int kMaxColumnas = 64;  // 0-vecs per tile, at most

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
    Teselas t{celda.num_ejemplos(), celda.num_xjemplos(), 16, kMaxColumnas};
    while (t.cuenta() < 8 * hilos && t.cb > 8) t.cb /= 2;
    return t;
}

// Copies of the table rows that the pairs of one tile read, carved out of
// the thread's scratch space.  A row is copied when a pair of the tile first
// reads it: most pairs are settled from their carried extremes and read none.
struct Copias {
    float* aa_filas;     // [k][q] = AA[E[a0 + k]][E[q]]
    float* ab_filas;     // [k][q] = AB[E[a0 + k]][X[q]]
    float* ab_columnas;  // [j][q] = AB[E[q]][X[b0 + j]]
    float* bb_filas;     // [j][q] = BB[X[b0 + j]][X[q]]
    float* p1;
    float* p0;

    Copias(const Teselas& t, std::vector<float>& espacio)
        : ne_(static_cast<std::size_t>(t.ne)), nx_(static_cast<std::size_t>(t.nx)) {
        const auto rb = static_cast<std::size_t>(t.rb);
        const auto cb = static_cast<std::size_t>(t.cb);
        const std::size_t necesario = (rb + cb + 1) * (ne_ + nx_);
        if (espacio.size() < necesario) reservando(kTablaDeReales, [&] { espacio.resize(necesario); });
        aa_filas = espacio.data();
        ab_filas = aa_filas + rb * ne_;
        ab_columnas = ab_filas + rb * nx_;
        bb_filas = ab_columnas + cb * ne_;
        p1 = bb_filas + cb * nx_;
        p0 = p1 + ne_;
    }

    // A new tile: none of its rows is copied yet, and its columns only when
    // its 0-vecs differ from the last tile's (consecutive tiles share them).
    void empezar(int a0, int b0) {
        a0_ = a0;
        filas_.fill(0);
        if (b0 == b0_) return;
        b0_ = b0;
        columnas_.fill(0);
    }

    std::span<const float> aa_r(const Construccion& s, int a) {
        float* fila = aa_filas + static_cast<std::size_t>(a - a0_) * ne_;
        if (!marcar(filas_[a - a0_], kUnos)) copiar(s.AA.get(), s.N1, s.celda_actual.ejemplos[a], s.celda_actual.ejemplos, fila);
        return {fila, ne_};
    }
    std::span<const float> ab_r(const Construccion& s, int a) {
        float* fila = ab_filas + static_cast<std::size_t>(a - a0_) * nx_;
        if (!marcar(filas_[a - a0_], kCeros)) copiar(s.AB.get(), s.N0, s.celda_actual.ejemplos[a], s.celda_actual.xjemplos, fila);
        return {fila, nx_};
    }
    std::span<const float> ab_c(const Construccion& s, int b) {
        float* fila = ab_columnas + static_cast<std::size_t>(b - b0_) * ne_;
        if (!marcar(columnas_[b - b0_], kUnos)) copiar(s.BA.get(), s.N1, s.celda_actual.xjemplos[b], s.celda_actual.ejemplos, fila);
        return {fila, ne_};
    }
    std::span<const float> bb_c(const Construccion& s, int b) {
        float* fila = bb_filas + static_cast<std::size_t>(b - b0_) * nx_;
        if (!marcar(columnas_[b - b0_], kCeros)) copiar(s.BB.get(), s.N0, s.celda_actual.xjemplos[b], s.celda_actual.xjemplos, fila);
        return {fila, nx_};
    }

private:
    static constexpr uint8_t kUnos = 1;   // the row over the cell's 1-vecs is copied
    static constexpr uint8_t kCeros = 2;  // the row over its 0-vecs is copied

    // Whether `bit` was already set; sets it.
    static bool marcar(uint8_t& marcas, uint8_t bit) {
        const bool ya = (marcas & bit) != 0;
        marcas = static_cast<uint8_t>(marcas | bit);
        return ya;
    }

    // fila[q] = tabla[i][lista[q]], for a table of `columnas` columns.
    static void copiar(const float* tabla, int columnas, int32_t i, const std::vector<int32_t>& lista, float* fila) {
        const float* origen = tabla + static_cast<std::size_t>(i) * static_cast<std::size_t>(columnas);
        for (std::size_t q = 0; q < lista.size(); ++q) fila[q] = origen[lista[q]];
    }

    std::size_t ne_;
    std::size_t nx_;
    int a0_ = -1;
    int b0_ = -1;
    std::array<uint8_t, 64> filas_{};     // per 1-vec of the tile
    std::array<uint8_t, kMaxColumnas> columnas_{};  // per 0-vec of the tile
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
    // Each pair's extremes, written by the one thread that takes the pair.
    ExtremosDePar* extremos;
    ExtremosDeCeros* sobre_todos;
    uint16_t* exclusion;
    uint16_t* unos_posibles;
    int pasada = 0;  // 0: the pairs that may exclude with every 1-vec kept; 1: the others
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

// One pair's differences and extremes, for the bounds: the table rows come
// from the tile's copies, the extremes from those the construction carries
// while the vectors that reach them stay in the cell.  Each is found when a
// bound first needs it.  The passes over differences are inlined, so that
// they run in the vector units the pair loop's clone was compiled for.
struct ParEnTesela {
    const Construccion& s;
    Copias& w;
    ExtremosDePar& e;
    ExtremosDeCeros& sobre_todos;
    int16_t region;
    int a;
    int b;

    std::span<const float> aa_r() { return w.aa_r(s, a); }
    std::span<const float> ab_c() { return w.ab_c(s, b); }
    // At most how many 0-vecs either side can exclude while keeping every 1-vec.
    uint16_t& exclusion() { return excluidos; }
    // At most how many 1-vecs either side can keep.
    uint16_t& unos_posibles() { return unos_a_lo_sumo; }
    uint16_t& excluidos;
    uint16_t& unos_a_lo_sumo;
    std::span<const float> ab_r() { return w.ab_r(s, a); }
    std::span<const float> bb_c() { return w.bb_c(s, b); }

    LUMORA_NUCLEO bool unos_guardados() const {
        return e.region1 == region && s.en_celda1[e.donde_min1] && s.en_celda1[e.donde_max1];
    }

    LUMORA_NUCLEO Diferencias unos() {
        if (!unos_guardados()) {
            extremos_y_donde(aa_r(), ab_c(), s.celda_actual.ejemplos, e.min1, e.max1, e.donde_min1, e.donde_max1);
            e.region1 = region;
        }
        return {e.min1, e.max1};
    }

    // The 1-vec extremes, or none once the 1-vecs seen so far show that no
    // side keeping every 1-vec can exclude a 0-vec whose differences lie
    // within `ceros` (bounds from outside).  The extremes so far bound the
    // final ones from inside, and the check is monotone in them, so what
    // they rule out the exact extremes rule out too.  About a quarter of
    // the passes at a region's start, where every 1-vec extreme is new,
    // stop early.
    LUMORA_NUCLEO std::optional<Diferencias> unos_salvo_descarte(Diferencias ceros, double D) {
        if (!unos_guardados()) {
            const bool completos = extremos_y_donde_salvo(
                aa_r(), ab_c(), s.celda_actual.ejemplos, e.min1, e.max1, e.donde_min1, e.donde_max1,
                [&](Diferencias hasta_ahora) { return !podria_excluir_un_cero(s, hasta_ahora, ceros, D); });
            if (!completos) return std::nullopt;
            e.region1 = region;
        }
        return Diferencias{e.min1, e.max1};
    }

    // The carried 0-vec extremes of this region, found over the 0-vecs the
    // cell held then: they bound the cell's extremes from outside.
    LUMORA_NUCLEO Diferencias ceros_guardados() {
        if (e.region0 != region) return ceros();
        return {e.min0, e.max0};
    }

    LUMORA_NUCLEO Diferencias ceros() {
        if (e.region0 != region) {
            // A region starts with every 0-vec: their extremes are found once per build.
            if (sobre_todos.donde_min < 0)
                extremos_y_donde(ab_r(), bb_c(), s.celda_actual.xjemplos, sobre_todos.min, sobre_todos.max,
                                 sobre_todos.donde_min, sobre_todos.donde_max);
            e.min0 = sobre_todos.min;
            e.max0 = sobre_todos.max;
            e.donde_min0 = sobre_todos.donde_min;
            e.donde_max0 = sobre_todos.donde_max;
            e.region0 = region;
        }
        if (!s.en_celda0[e.donde_min0] || !s.en_celda0[e.donde_max0])
            extremos_y_donde(ab_r(), bb_c(), s.celda_actual.xjemplos, e.min0, e.max0, e.donde_min0, e.donde_max0);
        return {e.min0, e.max0};
    }
};

// Evaluates the pairs of tiles [primera, ultima).  A pair that cannot beat
// the best so far is cut short at the bounds.
LUMORA_CLONES_VECTORIALES
void contar_pares(Paso& paso, Copias& w, int primera, int ultima, MejorDelHilo& mejor) {
    const Construccion& s = paso.s;
    const Teselas& t = paso.t;
    const auto& E = s.celda_actual.ejemplos;
    const auto& X = s.celda_actual.xjemplos;
    const auto N0 = static_cast<std::size_t>(s.N0);
    const std::span<float> p1(w.p1, static_cast<std::size_t>(t.ne));
    const std::span<float> p0(w.p0, static_cast<std::size_t>(t.nx));
    const auto region = static_cast<int16_t>(s.C());
    const bool segunda = paso.pasada == 1;
    for (int tesela = primera; tesela < ultima; ++tesela) {
        const int a0 = tesela % t.filas() * t.rb;
        const int a1 = std::min(t.ne, a0 + t.rb);
        const int b0 = tesela / t.filas() * t.cb;
        const int b1 = std::min(t.nx, b0 + t.cb);
        w.empezar(a0, b0);
        for (int a = a0; a < a1; ++a) {
            const int32_t r = E[a];
            const float* d = s.dAB.get() + r * N0;
            ExtremosDePar* de_r = paso.extremos + r * N0;
            ExtremosDeCeros* sobre_todos = paso.sobre_todos + r * N0;
            uint16_t* exclusion = paso.exclusion + r * N0;
            uint16_t* unos_posibles = paso.unos_posibles + r * N0;
            // The first pass takes the pairs that may keep every 1-vec and
            // exclude a 0-vec, the second the others.  They are listed first,
            // without a branch: which pairs are open follows no pattern the
            // processor could predict.
            std::array<int16_t, kMaxColumnas> abiertas;
            int cuantas = 0;
            for (int b = b0; b < b1; ++b) {
                abiertas[static_cast<std::size_t>(cuantas)] = static_cast<int16_t>(b - b0);
                cuantas += (exclusion[X[b]] == 0) == segunda;
            }
            for (int k = 0; k < cuantas; ++k) {
                const int b = b0 + abiertas[static_cast<std::size_t>(k)];
                const int32_t c = X[b];
                const double D = d[c];
                ParEnTesela par{s, w, de_r[c], sobre_todos[c], region, a, b, exclusion[c], unos_posibles[c]};
                const int64_t orden = static_cast<int64_t>(a) * t.nx + b;
                const uint64_t cota = std::max(mejor.rango, paso.mejor_rango.load(std::memory_order_relaxed));
                if (unos_del_rango(cota) > 0 && !puede_ganar(s, par, t.ne, t.nx, D, cota, orden + s.H)) continue;
                const std::span<const float> ab_r = par.ab_r();
                const std::span<const float> bb_c = par.bb_c();
                proyectar(par.aa_r(), par.ab_c(), D, p1);
                proyectar(ab_r, bb_c, D, p0);
                guardar(paso, mejor, contar_par(s, r, c, orden, p1, p0, extremos(p0)));
            }
        }
    }
}

// Runs accion(fila(k)) for k from 0 to cuenta - 1, shared out over the
// threads: each touches the pairs of one 1-vec's row.
template <typename Fila, typename Accion>
void por_filas(Construccion& s, std::size_t cuenta, Fila fila, Accion accion) {
    const ThreadShare share = threads_for(s, static_cast<double>(cuenta) * s.N0);
    const Ranges tramos = ranges_for(share.threads, static_cast<int64_t>(cuenta));
    share_out(share.pool, share.threads, tramos.count, [&](int tramo) {
        for (auto k = tramos.begin(tramo); k < tramos.begin(tramo + 1); ++k) accion(fila(static_cast<std::size_t>(k)));
    });
}

// The same for the rows of the cell's 1-vecs.
template <typename Accion>
void por_filas_de_la_celda(Construccion& s, Accion accion) {
    const auto& E = s.celda_actual.ejemplos;
    por_filas(s, E.size(), [&](std::size_t k) { return E[k]; }, accion);
}

// Which vectors the cell holds; and room for every pair's extremes, made at
// the first step of the build.
void marcar_celda(Construccion& s) {
    const auto N0 = static_cast<std::size_t>(s.N0);
    reservando(kTablaDeReales, [&] {
        if (s.extremos_de_pares.empty()) {
            const std::size_t pares = static_cast<std::size_t>(s.N1) * N0;
            s.extremos_de_pares.resize(pares);
            s.extremos_sobre_todos.resize(pares);
            s.exclusion_con_todos.resize(pares);
            s.unos_posibles.resize(pares);
            por_filas(s, static_cast<std::size_t>(s.N1), [](std::size_t r) { return r; }, [&](std::size_t r) {
                const std::size_t fila = r * N0;
                std::fill_n(s.extremos_de_pares.begin() + static_cast<std::ptrdiff_t>(fila), N0, ExtremosDePar{});
                std::fill_n(s.extremos_sobre_todos.begin() + static_cast<std::ptrdiff_t>(fila), N0, ExtremosDeCeros{});
                std::fill_n(s.exclusion_con_todos.begin() + static_cast<std::ptrdiff_t>(fila), N0, kExclusionDesconocida);
                std::fill_n(s.unos_posibles.begin() + static_cast<std::ptrdiff_t>(fila), N0, kExclusionDesconocida);
            });
        }
        s.en_celda1.assign(static_cast<std::size_t>(s.N1), 0);
        s.en_celda0.assign(static_cast<std::size_t>(s.N0), 0);
    });
    for (const int32_t i : s.celda_actual.ejemplos) s.en_celda1[i] = 1;
    for (const int32_t j : s.celda_actual.xjemplos) s.en_celda0[j] = 1;
    // The exclusion bounds hold while the cell keeps its 1-vecs: a cell with
    // fewer has new lowest and highest 1-vecs, a new region a new cell.
    // The 1-vec bounds hold for the whole region: its cell only loses vectors,
    // and the bounds that counted them only rise.
    const int unos = s.celda_actual.num_ejemplos();
    const bool nueva_region = s.marcas_region != s.C();
    if (nueva_region || s.marcas_unos != unos) {
        por_filas_de_la_celda(s, [&](int32_t r) {
            const auto fila = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(r) * N0);
            if (nueva_region) std::fill_n(s.unos_posibles.begin() + fila, N0, kExclusionDesconocida);
            std::fill_n(s.exclusion_con_todos.begin() + fila, N0, kExclusionDesconocida);
        });
        s.marcas_region = s.C();
        s.marcas_unos = unos;
    }
}

// One thread's share of a step: neurons, then runs of tiles, until none is left.
void buscar_en_hilo(Paso& paso, std::vector<float>& espacio, MejorDelHilo& mejor) {
    if (paso.pasada == 0) contar_neuronas(paso, mejor);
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
    const ThreadShare share = threads_for(s, (ne * nx / 8 + s.H) * (ne + nx));
    marcar_celda(s);
    Paso paso{s, teselas(s.celda_actual, share.threads), share.threads,
              (s.H + kNeuronasPorBloque - 1) / kNeuronasPorBloque, s.extremos_de_pares.data(),
              s.extremos_sobre_todos.data(), s.exclusion_con_todos.data(),
              s.unos_posibles.data()};
    std::vector<MejorDelHilo> mejores;
    reservando(kTablaDeReales, [&] {
        mejores.resize(static_cast<std::size_t>(share.threads));
        if (s.copias_por_hilo.size() < mejores.size()) s.copias_por_hilo.resize(mejores.size());
    });
    auto buscar = [&](int hilo) {
        const auto i = static_cast<std::size_t>(hilo);
        buscar_en_hilo(paso, s.copias_por_hilo[i], mejores[i]);
    };
    auto pasar = [&] {
        if (share.pool == nullptr) {
            buscar(0);
        } else {
            share.pool->run(share.threads, buscar);
        }
    };
    pasar();
    std::optional<Candidato> mejor;
    for (const MejorDelHilo& m : mejores) guardar_mejor(mejor, m.candidato);
    // A best that keeps every 1-vec and excludes a 0-vec beats every marked
    // pair, whatever its place in the order; otherwise the marked pairs are
    // searched too, against the best so far.
    const bool completo = mejor && mejor->num_ejemplos == s.celda_actual.num_ejemplos() &&
                          mejor->num_xjemplos < s.celda_actual.num_xjemplos();
    if (!completo) {
        paso.pasada = 1;
        paso.siguiente_tesela.store(0);
        pasar();
        for (const MejorDelHilo& m : mejores) guardar_mejor(mejor, m.candidato);
    }
    return mejor;
}

}  // namespace lumora::engine
