#include "state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

namespace lumora::engine {

TablaReal tabla_real(std::size_t cuenta) {
    return reservando(kTablaDeReales, [&] { return std::make_unique_for_overwrite<float[]>(cuenta); });
}

namespace {

double dot(const float* x, const float* y, int n) {
    double sum = 0.0;
    for (int k = 0; k < n; ++k) sum += static_cast<double>(x[k]) * static_cast<double>(y[k]);
    return sum;
}

// Squared distance with the differences formed in double precision.
double squared_distance(const float* x, const float* y, int n) {
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const double d = static_cast<double>(x[k]) - static_cast<double>(y[k]);
        sum += d * d;
    }
    return sum;
}

// Distance for dAB: each component difference is stored as single first.
float table_distance(const float* x, const float* y, int n) {
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const float d = x[k] - y[k];
        sum += static_cast<double>(d) * static_cast<double>(d);
    }
    return static_cast<float>(std::sqrt(sum));
}

void write_inconsistent(const char* middle_line) {
    std::printf("\nInconsistent data file!:\n%s\nEliminate repeats in the input file and try again.\n",
                middle_line);
}

void reserve_ints(std::vector<int32_t>& list, std::size_t capacity) {
    reservando(kListaDeEnteros, [&] { list.reserve(capacity); });
}

}  // namespace

Trabajadores* trabajadores_para(Construccion& s, double work) {
    if (work < s.trabajo_paralelo) return nullptr;
    if (!s.trabajadores) {
        const int hilos = s.hilos > 0 ? s.hilos : hilos_disponibles();
        if (hilos <= 1) return nullptr;
        s.trabajadores = reservando(kListaDeEnteros, [&] { return std::make_unique<Trabajadores>(hilos); });
    }
    return s.trabajadores->total() > 1 ? s.trabajadores.get() : nullptr;
}

void calcular_tablas(Construccion& s, int n, int N1, int N0, float strip1, float strip0,
                     const float* A, const float* B) {
    s.n = n;
    s.N1 = N1;
    s.N0 = N0;
    s.strip1 = strip1;
    s.strip0 = strip0;
    s.A = A;
    s.B = B;
    s.H = 0;

    const auto n1 = static_cast<std::size_t>(N1);
    const auto n0 = static_cast<std::size_t>(N0);
    s.AA = tabla_real(n1 * n1);
    s.AB = tabla_real(n1 * n0);
    s.BB = tabla_real(n0 * n0);
    s.dAB = tabla_real(n1 * n0);

    auto a = [&](std::size_t i) { return A + i * n; };
    auto b = [&](std::size_t j) { return B + j * n; };
    // Every entry is computed on its own, so the filas may be shared out.
    Trabajadores* pool = trabajadores_para(s, static_cast<double>(n1 + n0) * static_cast<double>(n1 + n0) * n);
    const Tramos filas = tramos(pool, static_cast<int64_t>(n1 + n0));
    repartir(pool, filas.cuantos, [&](int tramo) {
        for (auto row = static_cast<std::size_t>(filas.inicio(tramo)); row < static_cast<std::size_t>(filas.inicio(tramo + 1));
             ++row) {
            if (row < n1) {
                const std::size_t i = row;
                for (std::size_t j = 0; j < n1; ++j) s.AA[i * n1 + j] = static_cast<float>(dot(a(i), a(j), n));
                for (std::size_t j = 0; j < n0; ++j) {
                    s.AB[i * n0 + j] = static_cast<float>(dot(a(i), b(j), n));
                    s.dAB[i * n0 + j] = table_distance(a(i), b(j), n);
                }
            } else {
                const std::size_t i = row - n1;
                for (std::size_t j = 0; j < n0; ++j) s.BB[i * n0 + j] = static_cast<float>(dot(b(i), b(j), n));
            }
        }
    });
}

namespace {

// The smallest squared distance between first[i] (i in [0, count)) and
// second[j] (j in [0, others), or (i, others) when `after` is set), shared
// out by filas.  Only the minimum is kept, so the order of the filas does not
// matter.
double menor_distancia(Construccion& s, const float* first, int count, const float* second, int others, bool after) {
    const int n = s.n;
    Trabajadores* pool = trabajadores_para(s, static_cast<double>(count) * others * n);
    const Tramos filas = tramos(pool, count);
    std::vector<double> minima;
    reservando(kTablaDeReales, [&] { minima.assign(static_cast<std::size_t>(filas.cuantos), HUGE_VAL); });
    repartir(pool, filas.cuantos, [&](int tramo) {
        double m = HUGE_VAL;
        for (auto i = filas.inicio(tramo); i < filas.inicio(tramo + 1); ++i)
            for (auto j = after ? i + 1 : 0; j < others; ++j)
                m = std::min(m, squared_distance(first + i * n, second + j * n, n));
        minima[tramo] = m;
    });
    return *std::min_element(minima.begin(), minima.end());
}

// The first pair i < j of 0-vecs that are equal, in the order (0, 1), (0, 2), ...
std::optional<std::pair<int, int>> primer_par_igual(Construccion& s) {
    const int n = s.n;
    Trabajadores* pool = trabajadores_para(s, static_cast<double>(s.N0) * s.N0 * n / 2);
    const Tramos filas = tramos(pool, s.N0);
    std::vector<std::optional<std::pair<int, int>>> encontrado;
    reservando(kTablaDeReales, [&] { encontrado.resize(static_cast<std::size_t>(filas.cuantos)); });
    repartir(pool, filas.cuantos, [&](int tramo) {
        for (auto i = filas.inicio(tramo); i < filas.inicio(tramo + 1); ++i)
            for (auto j = i + 1; j < s.N0; ++j)
                if (squared_distance(s.B + i * n, s.B + j * n, n) == 0.0) {
                    encontrado[tramo] = std::pair(static_cast<int>(i), static_cast<int>(j));
                    return;
                }
    });
    for (const auto& pair : encontrado)
        if (pair) return pair;
    return std::nullopt;
}

}  // namespace

int verificar_datos(Construccion& s) {
    // The minimum is held in single precision, as dmin is.  Rounding is
    // monotone, so the single-precision running minimum of the squared
    // distances is the rounded minimum, whatever their order.
    const double smallest = menor_distancia(s, s.A, s.N1, s.B, s.N0, false);
    s.dmin = static_cast<float>(std::sqrt(static_cast<double>(static_cast<float>(smallest))));

    std::printf("\nPlease wait\n");

    if (s.dmin == 0.0f) {
        write_inconsistent("Output 1 and output 0 vectors are required to be different.");
        return 1;
    }
    if (s.N1 >= 2 && static_cast<float>(menor_distancia(s, s.A, s.N1, s.A, s.N1, true)) == 0.0f) {
        write_inconsistent("Output 1 vectors are required to be different.");
        return 1;
    }
    if (s.N0 >= 2) {
        if (const auto pair = primer_par_igual(s)) {
            std::printf("\nError distancia B,B = 0 en j=%d y k = %d\n", pair->first, pair->second);
            return 1;
        }
    }
    return 0;
}

void calcular_zonas(Construccion& s) {
    const double dmin = s.dmin;
    const double unrounded_eps = dmin * static_cast<double>(0.001f);
    s.T1 = static_cast<float>(dmin * s.strip1 * static_cast<double>(0.2495f));
    s.T0 = static_cast<float>(static_cast<double>(s.strip0) * dmin * static_cast<double>(0.2495f));
    s.eps = static_cast<float>(unrounded_eps);
    s.gap = static_cast<float>(unrounded_eps + s.T0 + s.T1);
}

void celda_iniciar(const Construccion& s, Celda& c) {
    c.indices.clear();
    c.signos.clear();
    c.ejemplos.clear();
    c.xjemplos.clear();
    reserve_ints(c.indices, static_cast<std::size_t>(s.N0));
    reserve_ints(c.signos, static_cast<std::size_t>(s.N0));
    reserve_ints(c.ejemplos, static_cast<std::size_t>(s.N1));
    reserve_ints(c.xjemplos, static_cast<std::size_t>(s.N0));
}

void celda_copiar(const Construccion& s, Celda& dest, const Celda& source) {
    if (source.K() > s.N0)
        std::printf("K > t en celda_copiar. K = %d y t = %d", source.K(), s.N0);
    reservando(kListaDeEnteros, [&] {
        dest.indices.assign(source.indices.begin(), source.indices.end());
        dest.signos.assign(source.signos.begin(), source.signos.end());
        dest.ejemplos.assign(source.ejemplos.begin(), source.ejemplos.end());
        dest.xjemplos.assign(source.xjemplos.begin(), source.xjemplos.end());
    });
}

void anadir_indice_y_signo_a_pos_y_neg(Construccion& s, int32_t indice) {
    const int32_t K = s.celda_pos.K() + 1;
    if (K > s.N0)
        std::printf("K > t en anadir_indice_y_signo_a_pos_y_neg(indice) con indice = %d. K = %d y t = %d",
                    indice, K, s.N0);
    reservando(kListaDeEnteros, [&] {
        s.celda_pos.indices.push_back(indice);
        s.celda_pos.signos.push_back(+1);
        s.celda_neg.indices.push_back(indice);
        s.celda_neg.signos.push_back(-1);
    });
}

namespace {

// act(h, v): bias first, then the weighted components in order, in double.
float activation(const float* row, const float* v, int n) {
    double sum = row[0];
    for (int k = 0; k < n; ++k) sum += static_cast<double>(row[1 + k]) * static_cast<double>(v[k]);
    return static_cast<float>(sum);
}

}  // namespace

void anadir_neurona(Construccion& s, const std::vector<float>& u) {
    reservando(kFilaDeCapa1, [&] { s.capa1.insert(s.capa1.end(), u.begin(), u.end()); });
    const float* row = s.capa1.data() + static_cast<std::size_t>(s.H) * s.cols1();
    reservando(kTablaDeReales, [&] {
        for (int i = 0; i < s.N1; ++i)
            s.act1.push_back(activation(row, s.A + static_cast<std::size_t>(i) * s.n, s.n));
        for (int j = 0; j < s.N0; ++j)
            s.act0.push_back(activation(row, s.B + static_cast<std::size_t>(j) * s.n, s.n));
    });
    ++s.H;
}

}  // namespace lumora::engine
