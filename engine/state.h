// Working state of one construction: inputs, pairwise tables, thresholds,
// celdas, the growing first layer and the stored cells.  Everything here lives
// inside one CalcularRed call and is released when that call returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "large_pages.h"
#include "lumora.h"
#include "progress.h"
#include "tolerancia.h"
#include "workers.h"

namespace lumora::engine {

// An allocation failed.  The code is the one the engine reports:
// 1 integer list, 3 table or list of reals, 8 a first-layer row.
struct DesbordeDeMemoria {
    int codigo;
};

// The construction cannot go on; carries the result code of CalcularRed
// (one of the codes of lumora.h).
struct ConstruccionDetenida {
    int32_t resultado;
};

inline constexpr int kListaDeEnteros = 1;
inline constexpr int kTablaDeReales = 3;
inline constexpr int kFilaDeCapa1 = 8;

// Largest neuron count a 16-bit shape can report.
inline constexpr int kMaxForma = 32767;

// Runs an allocating action, turning std::bad_alloc into DesbordeDeMemoria{codigo}.
template <typename Accion>
decltype(auto) reservando(int codigo, Accion&& accion) {
    try {
        return accion();
    } catch (const std::bad_alloc&) {
        throw DesbordeDeMemoria{codigo};
    } catch (const std::length_error&) {
        throw DesbordeDeMemoria{codigo};
    }
}

// A table of reals, left uninitialised: every entry is written before use.
using TablaReal = std::unique_ptr<float[], LiberarPaginasGrandes>;

// An array of the per-pair state, N1 x N0 entries.
template <typename T>
using PorPar = std::vector<T, AsignadorDePaginasGrandes<T>>;
TablaReal tabla_real(std::size_t cuenta);

// A region of input space: one side of each of K first-layer hyperplanes,
// with the 1-vecs inside it and the 0-vecs not yet excluded.
struct Celda {
    std::vector<int32_t> indices;   // first-layer neuron of each pair
    std::vector<int32_t> signos;    // side of each pair, +1 or -1
    std::vector<int32_t> ejemplos;  // 1-vecs inside
    std::vector<int32_t> xjemplos;  // 0-vecs not yet excluded

    int32_t K() const { return static_cast<int32_t>(indices.size()); }
    int32_t num_ejemplos() const { return static_cast<int32_t>(ejemplos.size()); }
    int32_t num_xjemplos() const { return static_cast<int32_t>(xjemplos.size()); }
};

// The extreme differences x - y of one pair's projections over the cell's
// 1-vecs and over its 0-vecs, and vectors that reach them.  A step only
// removes vectors from the cell until its region ends, so while a vector that
// reaches an extreme is still in the cell, that extreme is still exact and
// the pair needs no pass over its differences to find it.
struct ExtremosDePar {
    float min1 = 0;
    float max1 = 0;
    float min0 = 0;
    float max0 = 0;
    int16_t donde_min1 = 0;  // 1-vec index
    int16_t donde_max1 = 0;
    int16_t donde_min0 = 0;  // 0-vec index
    int16_t donde_max0 = 0;
    int16_t region1 = -1;  // the region the 1-vec extremes were found in (-1: none yet)
    int16_t region0 = -1;  // likewise the 0-vec extremes
};

// The same over all the 0-vecs, as every region starts with them.
struct ExtremosDeCeros {
    float min = 0;
    float max = 0;
    int16_t donde_min = -1;  // -1: not found yet
    int16_t donde_max = -1;
};

inline constexpr uint16_t kExclusionDesconocida = 0xFFFF;

// LumoraBuildBytes (lumora.h) counts 44 bytes for them and a pair's two bounds.
static_assert(sizeof(ExtremosDePar) + sizeof(ExtremosDeCeros) + 2 * sizeof(uint16_t) == 44);

struct Construccion {
    // Inputs of the run.
    int n = 0;
    int N1 = 0;
    int N0 = 0;
    float strip1 = 0;
    float strip0 = 0;
    const float* A = nullptr;  // 1-vecs, vector i at A + i * n
    const float* B = nullptr;  // 0-vecs

    // Pairwise tables, row after row.
    TablaReal AA;   // N1 x N1, A_i . A_j
    TablaReal AB;   // N1 x N0, A_i . B_j
    TablaReal BB;   // N0 x N0, B_i . B_j
    TablaReal dAB;  // N1 x N0, |A_i - B_j|
    TablaReal BA;   // N0 x N1, AB transposed: the search reads AB by columns too

    // Thresholds derived from dmin.
    float dmin = 0;
    float T1 = 0;
    float T0 = 0;
    float eps = 0;
    float gap = 0;

    // The first layer as it grows, and each neuron's activation on every
    // vector, computed once when the neuron is created: act1[h * N1 + i]
    // is act(h, A_i), act0[h * N0 + j] is act(h, B_j).
    std::vector<float> capa1;
    int H = 0;
    // Steps of the search so far (first-layer neurons and reused ones alike).
    int64_t pasos = 0;
    std::vector<float> act1;
    std::vector<float> act0;

    // Working celdas.  The search ranks candidates by their counts alone and
    // builds the lists of celda_pos and celda_neg only for the winner of a step.
    Celda celda_actual;
    Celda celda_pos;
    Celda celda_neg;
    Celda celda_mejor;
    Celda celda_rlv;

    // Stored cells (one per second-layer neuron) and the 1-vecs not yet covered.
    std::vector<Celda> celdas;
    std::vector<int32_t> restantes;

    // Threads a construction may use, at least 1 (construction_threads()
    // when it runs through CalcularRed).  The pool is started by the first
    // job large enough to use it.
    int threads = 1;
    std::unique_ptr<WorkerPool> pool;
    // Each thread of a job gets at least this many operations: waking a
    // helper for less costs more than it saves.
    double work_per_thread = 2e5;
    // Scratch space of each thread of the pair search, kept from step to step.
    std::vector<std::vector<float>> copias_por_hilo;
    // Each pair's extremes, N1 x N0, carried from step to step within a
    // region, and which 1-vecs and 0-vecs the current cell holds.
    PorPar<ExtremosDePar> extremos_de_pares;
    PorPar<ExtremosDeCeros> extremos_sobre_todos;
    std::vector<uint8_t> en_celda1;
    std::vector<uint8_t> en_celda0;
    // For each pair (N1 x N0), at most how many 0-vecs of the cell either
    // side of its cut can exclude while keeping every 1-vec of the cell
    // (kExclusionDesconocida: not known yet).  Such a bound holds while the
    // cell keeps its 1-vecs and loses 0-vecs, which is the common step: it is
    // valid for the cell of region `marcas_region` while it holds
    // `marcas_unos` 1-vecs.
    PorPar<uint16_t> exclusion_con_todos;
    // For each pair, at most how many 1-vecs of the cell either side of its
    // cut can keep: valid for the whole region (kExclusionDesconocida: not
    // known yet).
    PorPar<uint16_t> unos_posibles;
    int marcas_region = -1;
    int marcas_unos = -1;

    // Where the build reports how far it is, when the host asked for it.
    ProgressLines progress;

    // Builds every candidate of a step in full instead of ranking them by
    // their counts: the same network, far slower; for checking the fast search.
    bool busqueda_exhaustiva = false;

    // What the build may leave unseparated; none by default.
    Tolerancia tolerancia;

    // The candidate search (candidate_search.h) in place of the exact one:
    // how many nearest 1-vecs of the 0-vec a step cuts off it tries as the
    // other end of a new hyperplane; 0 for the exact search.  It keeps no
    // pairwise table, only each 1-vec's squared distance to its nearest
    // 0-vec (for the seeds) and each neuron's activation on the seed.
    int candidatos = 0;
    std::vector<double> distancia_libre;
    std::vector<float> act_semilla;
    // For each neuron, at most how many 1-vecs of the region's cell it can
    // keep (the count of an earlier step); cleared at each region.
    std::vector<int32_t> cota_unos;
    // The 0-vecs by their distance to the region's seed (the lower index
    // first between equals), whether each is still in the cell, and the
    // first of them that may be.
    std::vector<int32_t> ceros_por_distancia;
    std::vector<uint8_t> cero_en_celda;
    std::size_t primer_cero = 0;

    // Output layers, built after the last region.
    std::vector<float> capa2;
    std::vector<float> capa3;

    int C() const { return static_cast<int>(celdas.size()); }
    int cols1() const { return n + 1; }
    float act_A(int h, int i) const { return act1[static_cast<std::size_t>(h) * N1 + i]; }
    float act_B(int h, int j) const { return act0[static_cast<std::size_t>(h) * N0 + j]; }
};

// The threads for a job of about `work` operations.
struct ThreadShare {
    WorkerPool* pool = nullptr;  // none: the calling thread does it alone
    int threads = 1;
};

// As many threads as keep each one busy with work_per_thread operations, up
// to the construction's threads; the pool is started on first use.
ThreadShare threads_for(Construccion& s, double work);

// Takes the build's vectors and strips, with no neuron yet.
void tomar_entrada(Construccion& s, int n, int N1, int N0, float strip1, float strip0, const float* A,
                   const float* B);

// Stores the inputs and computes AA, AB, BB and dAB.
void calcular_tablas(Construccion& s, int n, int N1, int N0, float strip1, float strip0,
                     const float* A, const float* B);

// Computes dmin, writes "Please wait" and runs the three repeat checks.
// Returns 1 when the data are inconsistent, else 0.
int verificar_datos(Construccion& s);

// T1, T0, eps and gap from dmin and the strips.
void calcular_zonas(Construccion& s);

// Celda operations.  Capacities: t = N0 pairs, N1 1-vecs, N0 0-vecs.
void celda_iniciar(const Construccion& s, Celda& c);
void celda_copiar(const Construccion& s, Celda& dest, const Celda& source);
void anadir_indice_y_signo_a_pos_y_neg(Construccion& s, int32_t indice);

// Appends a row (bias first) to capa1 as neuron H, with its activations.
void anadir_neurona(Construccion& s, const std::vector<float>& u);

// act(h, v) of the row `fila` (bias first): summed in double in that order.
float activacion(const float* fila, const float* v, int n);

// |x - y| with each component difference stored as single first, as dAB holds it.
float distancia_de_tabla(const float* x, const float* y, int n);

// Squared distance with the differences formed in double precision.
double distancia_cuadrada(const float* x, const float* y, int n);

}  // namespace lumora::engine
