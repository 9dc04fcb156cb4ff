/*
 * Prepares and extends the numeric state of a construction: tables of dot products and distances
 * between the 1-vecs (A) and 0-vecs (B), the data check, the margins, the cells and the
 * first-layer activations. The order matters: tomar_entrada records sizes and input pointers,
 * verificar_datos derives dmin from them, and calcular_zonas turns dmin into margins. Long loops
 * are split into stretches by threads_for and ranges_for, and each stretch writes only its own
 * entries, so the results do not depend on the number of threads.
 */
#include "state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

namespace lumora::engine {

TablaReal tabla_real(std::size_t cuenta) {
    return reservando(kTablaDeReales, [&] {
        // Without this test the byte count could wrap round to a small number, and the table would
        // be shorter than the loops that fill it.
        if (cuenta > std::numeric_limits<std::size_t>::max() / sizeof(float)) throw std::bad_alloc();
        return TablaReal(static_cast<float*>(reservar_paginas_grandes(cuenta * sizeof(float))));
    });
}

namespace {

// The product of two floats is exact in double, so only the additions round here; callers round
// once more when they store the sum as float.
double producto_escalar(const float* x, const float* y, int n) {
    double suma = 0.0;
    for (int k = 0; k < n; ++k) suma += static_cast<double>(x[k]) * static_cast<double>(y[k]);
    return suma;
}

void escribir_inconsistencia(const Construccion& s, const char* linea_central) {
    s.progress.textf("\nInconsistent data file!:\n%s\nEliminate repeats in the input file and try again.\n",
                linea_central);
}

void reservar_enteros(std::vector<int32_t>& lista, std::size_t capacidad) {
    reservando(kListaDeEnteros, [&] { lista.reserve(capacidad); });
}

}  // namespace

// Subtracts in double, where two different finite floats never give 0 and the square does not
// underflow. A result of exactly 0.0 therefore means equal vectors, which primer_par_igual relies
// on.
double distancia_cuadrada(const float* x, const float* y, int n) {
    double suma = 0.0;
    for (int k = 0; k < n; ++k) {
        const double d = static_cast<double>(x[k]) - static_cast<double>(y[k]);
        suma += d * d;
    }
    return suma;
}

ThreadShare threads_for(Construccion& s, double work) {
    const int allowed = std::max(1, s.threads);
    // With 8 threads allowed, work of 2.5 million and 1 million per thread, this gives 2.5, cut to
    // 2 threads below. A work_per_thread of 0 or less asks for all the allowed threads.
    const double per_thread = s.work_per_thread > 0 ? work / s.work_per_thread : allowed;
    const int wanted = static_cast<int>(std::clamp(per_thread, 1.0, static_cast<double>(allowed)));
    if (wanted <= 1) return {};
    // The pool is made on first need and sized for the allowed count, not the wanted one, so that
    // a later, larger job can use it too.
    if (!s.pool) s.pool = reservando(kListaDeEnteros, [&] { return std::make_unique<WorkerPool>(allowed); });
    const int used = std::min(wanted, s.pool->total());
    if (used <= 1) return {};
    return {s.pool.get(), used};
}

// Only the pointers are kept, so A and B must stay alive as long as neurons are added:
// anadir_neurona reads them again.
void tomar_entrada(Construccion& s, int n, int N1, int N0, float strip1, float strip0, const float* A,
                   const float* B) {
    s.n = n;
    s.N1 = N1;
    s.N0 = N0;
    s.strip1 = strip1;
    s.strip0 = strip0;
    s.A = A;
    s.B = B;
    s.H = 0;
}

void calcular_tablas(Construccion& s, int n, int N1, int N0, float strip1, float strip0,
                     const float* A, const float* B) {
    tomar_entrada(s, n, N1, N0, strip1, strip0, A, B);

    const auto n1 = static_cast<std::size_t>(N1);
    const auto n0 = static_cast<std::size_t>(N0);
    s.AA = tabla_real(n1 * n1);
    s.AB = tabla_real(n1 * n0);
    s.BB = tabla_real(n0 * n0);
    s.dAB = tabla_real(n1 * n0);
    s.BA = tabla_real(n0 * n1);

    auto a = [&](std::size_t i) { return A + i * n; };
    auto b = [&](std::size_t j) { return B + j * n; };
    // Every entry is computed on its own, so the rows may be shared out.
    const ThreadShare share = threads_for(s, static_cast<double>(n1 + n0) * static_cast<double>(n1 + n0) * n);
    // One row numbering covers both sets: with n1 = 3 and n0 = 2, rows 0 to 2 are 1-vecs and row 4
    // is 0-vec 1. A 1-vec row fills AA, AB and dAB; a 0-vec row fills BB.
    const Ranges filas = ranges_for(share.threads, static_cast<int64_t>(n1 + n0));
    share_out(share.pool, share.threads, filas.count, [&](int tramo) {
        for (auto fila = static_cast<std::size_t>(filas.begin(tramo)); fila < static_cast<std::size_t>(filas.begin(tramo + 1));
             ++fila) {
            if (fila < n1) {
                const std::size_t i = fila;
                for (std::size_t j = 0; j < n1; ++j) s.AA[i * n1 + j] = static_cast<float>(producto_escalar(a(i), a(j), n));
                for (std::size_t j = 0; j < n0; ++j) {
                    s.AB[i * n0 + j] = static_cast<float>(producto_escalar(a(i), b(j), n));
                    s.dAB[i * n0 + j] = distancia_de_tabla(a(i), b(j), n);
                }
            } else {
                const std::size_t i = fila - n1;
                for (std::size_t j = 0; j < n0; ++j) s.BB[i * n0 + j] = static_cast<float>(producto_escalar(b(i), b(j), n));
            }
        }
    });
    // Transposed by blocks, so that both tables are read and written a few cache lines at a time.
    constexpr std::size_t kLado = 64;
    // BA is copied from AB, not computed again, so AB must be complete by now. The min trims the
    // last block: for n1 = 100 the blocks are 0 to 63 and 64 to 99.
    for (std::size_t i0 = 0; i0 < n1; i0 += kLado)
        for (std::size_t j0 = 0; j0 < n0; j0 += kLado)
            for (std::size_t i = i0; i < std::min(n1, i0 + kLado); ++i)
                for (std::size_t j = j0; j < std::min(n0, j0 + kLado); ++j) s.BA[j * n1 + i] = s.AB[i * n0 + j];
}

namespace {

// The smallest squared distance between primero[i] (i in [0, cuenta)) and
// segundo[j] (j in [0, otros), or (i, otros) when `despues` is set), shared
// out by rows.  Only the minimum is kept, so the order of the rows does not
// matter.
double menor_distancia(Construccion& s, const float* primero, int cuenta, const float* segundo, int otros, bool despues) {
    const int n = s.n;
    const ThreadShare share = threads_for(s, static_cast<double>(cuenta) * otros * n);
    const Ranges filas = ranges_for(share.threads, cuenta);
    std::vector<double> minima;
    // One slot per stretch avoids any locking. HUGE_VAL is neutral for the minimum, so a stretch
    // without pairs, such as the last row alone when despues is set, changes nothing.
    reservando(kTablaDeReales, [&] { minima.assign(static_cast<std::size_t>(filas.count), HUGE_VAL); });
    share_out(share.pool, share.threads, filas.count, [&](int tramo) {
        double m = HUGE_VAL;
        for (auto i = filas.begin(tramo); i < filas.begin(tramo + 1); ++i)
            for (auto j = despues ? i + 1 : 0; j < otros; ++j)
                m = std::min(m, distancia_cuadrada(primero + i * n, segundo + j * n, n));
        minima[tramo] = m;
    });
    return *std::min_element(minima.begin(), minima.end());
}

// The first pair i < j of 0-vecs that are equal, in the order (0, 1), (0, 2), ...
std::optional<std::pair<int, int>> primer_par_igual(Construccion& s) {
    const int n = s.n;
    const ThreadShare share = threads_for(s, static_cast<double>(s.N0) * s.N0 * n / 2);
    const Ranges filas = ranges_for(share.threads, s.N0);
    std::vector<std::optional<std::pair<int, int>>> encontrado;
    reservando(kTablaDeReales, [&] { encontrado.resize(static_cast<std::size_t>(filas.count)); });
    share_out(share.pool, share.threads, filas.count, [&](int tramo) {
        for (auto i = filas.begin(tramo); i < filas.begin(tramo + 1); ++i)
            for (auto j = i + 1; j < s.N0; ++j)
                if (distancia_cuadrada(s.B + i * n, s.B + j * n, n) == 0.0) {
                    encontrado[tramo] = std::pair(static_cast<int>(i), static_cast<int>(j));
                    // Leaves this stretch only; the others go on, as an earlier one may still hold
                    // an earlier pair.
                    return;
                }
    });
    // Stretches are read in row order, not in the order they finished: if the first found (2, 9)
    // and the second (5, 6), the answer is (2, 9).
    for (const auto& par : encontrado)
        if (par) return par;
    return std::nullopt;
}

}  // namespace

// Compares 1-vecs with 0-vecs, then 1-vecs with each other, then 0-vecs with each other, and stops
// at the first clash. Returns 1 on a clash, which construir_red reports as LUMORA_INCONSISTENT,
// else 0. dmin is set in either case.
int verificar_datos(Construccion& s) {
    // The minimum is held in single precision, as dmin is.  Rounding is
    // monotone, so the single-precision running minimum of the squared
    // distances is the rounded minimum, whatever their order.
    const double menor = menor_distancia(s, s.A, s.N1, s.B, s.N0, false);
    s.dmin = static_cast<float>(std::sqrt(static_cast<double>(static_cast<float>(menor))));

    s.progress.text("\nPlease wait\n");

    if (s.dmin == 0.0f) {
        escribir_inconsistencia(s, "Output 1 and output 0 vectors are required to be different.");
        return 1;
    }
    // The squared distance is rounded to float first, so 1-vecs that differ by only 1e-25 in one
    // coordinate count as equal: 1e-50 rounds to 0. The 0-vecs below are compared in double.
    if (s.N1 >= 2 && static_cast<float>(menor_distancia(s, s.A, s.N1, s.A, s.N1, true)) == 0.0f) {
        escribir_inconsistencia(s, "Output 1 vectors are required to be different.");
        return 1;
    }
    if (s.N0 >= 2) {
        if (const auto par = primer_par_igual(s)) {
            s.progress.textf("\nError distancia B,B = 0 en j=%d y k = %d\n", par->first, par->second);
            return 1;
        }
    }
    return 0;
}

void calcular_zonas(Construccion& s) {
    const double dmin = s.dmin;
    const double eps_sin_redondear = dmin * static_cast<double>(0.001f);
    s.T1 = static_cast<float>(dmin * s.strip1 * static_cast<double>(0.2495f));
    s.T0 = static_cast<float>(static_cast<double>(s.strip0) * dmin * static_cast<double>(0.2495f));
    s.eps = static_cast<float>(eps_sin_redondear);
    // Adds the unrounded eps to the already rounded T0 and T1 in double; using s.eps instead could
    // change the last bit.
    s.gap = static_cast<float>(eps_sin_redondear + s.T0 + s.T1);
}

void celda_iniciar(const Construccion& s, Celda& c) {
    c.indices.clear();
    c.signos.clear();
    c.ejemplos.clear();
    c.xjemplos.clear();
    reservar_enteros(c.indices, static_cast<std::size_t>(s.N0));
    reservar_enteros(c.signos, static_cast<std::size_t>(s.N0));
    reservar_enteros(c.ejemplos, static_cast<std::size_t>(s.N1));
    reservar_enteros(c.xjemplos, static_cast<std::size_t>(s.N0));
}

// Too many pairs are only reported; the copy still goes ahead. dest and source must be different
// cells, since assign may not read from the list it replaces.
void celda_copiar(const Construccion& s, Celda& dest, const Celda& source) {
    if (source.K() > s.N0)
        s.progress.textf("K > t en celda_copiar. K = %d y t = %d", source.K(), s.N0);
    reservando(kListaDeEnteros, [&] {
        dest.indices.assign(source.indices.begin(), source.indices.end());
        dest.signos.assign(source.signos.begin(), source.signos.end());
        dest.ejemplos.assign(source.ejemplos.begin(), source.ejemplos.end());
        dest.xjemplos.assign(source.xjemplos.begin(), source.xjemplos.end());
    });
}

// The two cells are the two sides of one hyperplane, so they take the same index with opposite
// signs.
void anadir_indice_y_signo_a_pos_y_neg(Construccion& s, int32_t indice) {
    const int32_t K = s.celda_pos.K() + 1;
    if (K > s.N0)
        s.progress.textf("K > t en anadir_indice_y_signo_a_pos_y_neg(indice) con indice = %d. K = %d y t = %d",
                    indice, K, s.N0);
    reservando(kListaDeEnteros, [&] {
        s.celda_pos.indices.push_back(indice);
        s.celda_pos.signos.push_back(+1);
        s.celda_neg.indices.push_back(indice);
        s.celda_neg.signos.push_back(-1);
    });
}

// fila[0] is the bias and the weights start at 1: the row {-0.5, 1, 0} on the vector {2, 3} gives
// 1.5.
float activacion(const float* fila, const float* v, int n) {
    double suma = fila[0];
    for (int k = 0; k < n; ++k) suma += static_cast<double>(fila[1 + k]) * static_cast<double>(v[k]);
    return static_cast<float>(suma);
}

// Subtracts in float, unlike distancia_cuadrada, so the two can differ in the last digits.
// anadir_hiperplano forms its differences the same way before dividing them by this distance.
float distancia_de_tabla(const float* x, const float* y, int n) {
    double suma = 0.0;
    for (int k = 0; k < n; ++k) {
        const float d = x[k] - y[k];
        suma += static_cast<double>(d) * static_cast<double>(d);
    }
    return static_cast<float>(std::sqrt(suma));
}

void anadir_neurona(Construccion& s, const std::vector<float>& u) {
    reservando(kFilaDeCapa1, [&] { s.capa1.insert(s.capa1.end(), u.begin(), u.end()); });
    // Taken after the insert, which may move capa1. It finds the new row only if capa1 held
    // exactly H rows before and u has cols1() entries.
    const float* fila = s.capa1.data() + static_cast<std::size_t>(s.H) * s.cols1();
    const std::size_t desde1 = s.act1.size();
    const std::size_t desde0 = s.act0.size();
    reservando(kTablaDeReales, [&] {
        s.act1.resize(desde1 + static_cast<std::size_t>(s.N1));
        s.act0.resize(desde0 + static_cast<std::size_t>(s.N0));
    });
    // Each activation is formed on its own, so the vectors may be shared out.
    const int total = s.N1 + s.N0;
    const ThreadShare share = threads_for(s, static_cast<double>(total) * s.n);
    const Ranges tramos = ranges_for(share.threads, total);
    share_out(share.pool, share.threads, tramos.count, [&](int t) {
        for (auto v = tramos.begin(t); v < tramos.begin(t + 1); ++v) {
            if (v < s.N1)
                s.act1[desde1 + static_cast<std::size_t>(v)] = activacion(fila, s.A + static_cast<std::size_t>(v) * s.n, s.n);
            else
                s.act0[desde0 + static_cast<std::size_t>(v - s.N1)] =
                    activacion(fila, s.B + static_cast<std::size_t>(v - s.N1) * s.n, s.n);
        }
    });
    // Counted last, because the row address above needs the old H as the new neuron's index.
    ++s.H;
}

}  // namespace lumora::engine
