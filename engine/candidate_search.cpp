#include "candidate_search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "pair_kernels.h"

namespace lumora::engine {

namespace {

// u . v summed in double in any order: the ranking of the candidates reads
// it, the cut that wins is checked on the activations the regions read.
float proyeccion(const float* u, const float* v, int n) {
    double suma = 0.0;
#pragma omp simd reduction(+ : suma)
    for (int k = 0; k < n; ++k) suma += static_cast<double>(u[k]) * static_cast<double>(v[k]);
    return static_cast<float>(suma);
}

const float* uno(const Construccion& s, int32_t i) { return s.A + static_cast<std::size_t>(i) * s.n; }
const float* cero(const Construccion& s, int32_t j) { return s.B + static_cast<std::size_t>(j) * s.n; }

// A distance and the vector it belongs to; the lower index wins between
// equal distances, so that the result does not depend on the threads.
using Cercano = std::pair<double, int32_t>;

// The K entries of `lista` nearest to `v` (1-vecs), nearest first.
std::vector<int32_t> k_mas_cercanos(Construccion& s, const std::vector<int32_t>& lista, const float* v, int K) {
    std::vector<Cercano> d = reservando(kListaDeEnteros, [&] { return std::vector<Cercano>(lista.size()); });
    const ThreadShare share = threads_for(s, static_cast<double>(lista.size()) * s.n);
    const Ranges tramos = ranges_for(share.threads, static_cast<int64_t>(lista.size()));
    share_out(share.pool, share.threads, tramos.count, [&](int t) {
        for (auto q = tramos.begin(t); q < tramos.begin(t + 1); ++q) {
            const int32_t i = lista[static_cast<std::size_t>(q)];
            d[static_cast<std::size_t>(q)] = {distancia_cuadrada(uno(s, i), v, s.n), i};
        }
    });
    const auto k = std::min(d.size(), static_cast<std::size_t>(K));
    std::partial_sort(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(k), d.end());
    std::vector<int32_t> cercanos;
    for (std::size_t q = 0; q < k; ++q) cercanos.push_back(d[q].second);
    return cercanos;
}

// A way to cut the 0-vec off: an existing neuron's side, or a new
// hyperplane from 1-vec r, at threshold theta, its positive side kept.
struct Corte {
    bool nueva = false;
    int32_t h = -1;
    int32_t r = -1;
    int32_t lado = 0;
    float theta = 0;
    int32_t num_ejemplos = 0;
    int32_t num_xjemplos = 0;
};

// More 1-vecs kept, then fewer 0-vecs; the earlier candidate between equals.
bool mejor_que(const Corte& a, const Corte& b) {
    if (a.num_ejemplos != b.num_ejemplos) return a.num_ejemplos > b.num_ejemplos;
    return a.num_xjemplos < b.num_xjemplos;
}

// The unit direction from 0-vec c to 1-vec r as a first-layer row with
// bias -theta, its components formed as the exact search forms them.
std::vector<float> fila_de_par(const Construccion& s, int32_t r, int32_t c, float theta) {
    const float* a = uno(s, r);
    const float* b = cero(s, c);
    const float D = distancia_de_tabla(a, b, s.n);
    std::vector<float> u = reservando(kTablaDeReales, [&] { return std::vector<float>(static_cast<std::size_t>(s.n) + 1); });
    u[0] = -theta;
    for (int k = 0; k < s.n; ++k) {
        const float diferencia = a[k] - b[k];
        u[1 + static_cast<std::size_t>(k)] = diferencia / D;
    }
    return u;
}

// The new hyperplane of pair (r, c), placed as the exact search's positive
// cut places it but measured from c instead of the lowest 0-vec: past c and
// every 0-vec below the lowest 1-vec that lies at least gap above c, so that
// it cuts off c and as many 0-vecs around it as it can while keeping every
// 1-vec above.  Projections are activations of the row without its bias.
Corte cortar_con_par(const Construccion& s, int32_t semilla, int32_t r, int32_t c) {
    const std::vector<float> u = fila_de_par(s, r, c, 0.0f);
    const auto& E = s.celda_actual.ejemplos;
    const auto& X = s.celda_actual.xjemplos;
    const int n = s.n;
    std::vector<float> p1(E.size());
    std::vector<float> p0(X.size());
    const float* w = u.data() + 1;
    for (std::size_t q = 0; q < E.size(); ++q) p1[q] = proyeccion(w, uno(s, E[q]), n);
    for (std::size_t q = 0; q < X.size(); ++q) p0[q] = proyeccion(w, cero(s, X[q]), n);
    const float pc = proyeccion(w, cero(s, c), n);
    const double gap = s.gap;

    const float L = static_cast<float>(static_cast<double>(pc) + gap);
    float a = std::numeric_limits<float>::infinity();
    for (const float f : p1)
        if (f >= L && f < a) a = f;
    Corte corte;
    corte.nueva = true;
    corte.r = r;
    corte.lado = +1;
    if (!std::isfinite(a)) return corte;  // no 1-vec far enough beyond c (rounding only)
    const float U = static_cast<float>(static_cast<double>(a) - gap);
    float b = pc;
    for (const float e : p0)
        if (e > b && e < U) b = e;
    corte.theta = static_cast<float>(static_cast<double>(b) + 0.5 * static_cast<double>(s.eps) + static_cast<double>(s.T0));
    const auto min1 = static_cast<float>(static_cast<double>(s.T1) + static_cast<double>(corte.theta));
    const auto sobre0 = static_cast<float>(static_cast<double>(corte.theta) - static_cast<double>(s.T0));
    bool semilla_dentro = false;
    for (std::size_t q = 0; q < E.size(); ++q)
        if (p1[q] >= min1) {
            ++corte.num_ejemplos;
            semilla_dentro = semilla_dentro || E[q] == semilla;
        }
    for (const float e : p0) corte.num_xjemplos += e > sobre0;
    if (!semilla_dentro) corte.num_ejemplos = 0;  // not a candidate: the region would lose its seed
    return corte;
}

// The side of existing neuron h that keeps the seed and cuts c off, or 0
// (act_semilla, act_c: its activations on them).
int32_t lado_util(const Construccion& s, float act_semilla, float act_c) {
    if (en_pos_1(s, act_semilla) && !en_pos_0(s, act_c)) return +1;
    if (en_neg_1(s, act_semilla) && !en_neg_0(s, act_c)) return -1;
    return 0;
}

// The 1-vecs of the cell that side `lado` of neuron h keeps, or fewer than
// `al_menos` once more than the rest are lost: such a cut cannot win.
int32_t unos_con_neurona(const Construccion& s, int32_t h, int32_t lado, int32_t al_menos) {
    const auto& E = s.celda_actual.ejemplos;
    const auto perdibles = static_cast<int32_t>(E.size()) - al_menos;
    const float* act = s.act1.data() + static_cast<std::size_t>(h) * s.N1;
    const float umbral = s.T1;
    int32_t perdidos = 0;
    // In blocks, so that the loop runs on vector units.
    constexpr std::size_t kBloque = 64;
    for (std::size_t desde = 0; desde < E.size() && perdidos <= perdibles; desde += kBloque) {
        const std::size_t hasta = std::min(E.size(), desde + kBloque);
        int32_t bloque = 0;
        if (lado > 0) {
#pragma omp simd reduction(+ : bloque)
            for (std::size_t q = desde; q < hasta; ++q) bloque += !(act[E[q]] > umbral);
        } else {
#pragma omp simd reduction(+ : bloque)
            for (std::size_t q = desde; q < hasta; ++q) bloque += !(act[E[q]] < -umbral);
        }
        perdidos += bloque;
    }
    return static_cast<int32_t>(E.size()) - perdidos;
}

int32_t ceros_con_neurona(const Construccion& s, int32_t h, int32_t lado) {
    int32_t quedan = 0;
    for (const int32_t j : s.celda_actual.xjemplos) {
        const float x = s.act_B(h, j);
        quedan += lado > 0 ? en_pos_0(s, x) : en_neg_0(s, x);
    }
    return quedan;
}

// The cell's lists after neuron h's side `lado`, read from its activations
// as the regions read them.
void aplicar_corte(Construccion& s, int32_t h, int32_t lado) {
    Celda& actual = s.celda_actual;
    reservando(kListaDeEnteros, [&] {
        actual.indices.push_back(h);
        actual.signos.push_back(lado);
    });
    const auto quedan1 = std::remove_if(actual.ejemplos.begin(), actual.ejemplos.end(), [&](int32_t i) {
        const float x = s.act_A(h, i);
        return !(lado > 0 ? en_pos_1(s, x) : en_neg_1(s, x));
    });
    actual.ejemplos.erase(quedan1, actual.ejemplos.end());
    const auto quedan0 = std::remove_if(actual.xjemplos.begin(), actual.xjemplos.end(), [&](int32_t j) {
        const float x = s.act_B(h, j);
        const bool fuera = !(lado > 0 ? en_pos_0(s, x) : en_neg_0(s, x));
        if (fuera) s.cero_en_celda[static_cast<std::size_t>(j)] = 0;
        return fuera;
    });
    actual.xjemplos.erase(quedan0, actual.xjemplos.end());
}

}  // namespace

void preparar_candidatos(Construccion& s, int n, int N1, int N0, float strip1, float strip0, const float* A,
                         const float* B) {
    tomar_entrada(s, n, N1, N0, strip1, strip0, A, B);
    reservando(kTablaDeReales, [&] { s.distancia_libre.assign(static_cast<std::size_t>(N1), 0.0); });
    const ThreadShare share = threads_for(s, static_cast<double>(N1) * N0 * n);
    const Ranges filas = ranges_for(share.threads, N1);
    share_out(share.pool, share.threads, filas.count, [&](int t) {
        for (auto i = filas.begin(t); i < filas.begin(t + 1); ++i) {
            double m = std::numeric_limits<double>::infinity();
            for (int32_t j = 0; j < N0; ++j) m = std::min(m, distancia_cuadrada(uno(s, static_cast<int32_t>(i)), cero(s, j), n));
            s.distancia_libre[static_cast<std::size_t>(i)] = m;
        }
    });
}

int32_t elegir_semilla(const Construccion& s) {
    int32_t semilla = s.restantes.front();
    for (const int32_t i : s.restantes)
        if (s.distancia_libre[static_cast<std::size_t>(i)] > s.distancia_libre[static_cast<std::size_t>(semilla)])
            semilla = i;
    return semilla;
}

void empezar_region(Construccion& s, int32_t semilla) {
    s.act_semilla.clear();
    s.cota_unos.clear();
    const auto N0 = static_cast<std::size_t>(s.N0);
    std::vector<Cercano> d;
    reservando(kListaDeEnteros, [&] {
        d.resize(N0);
        s.ceros_por_distancia.resize(N0);
        s.cero_en_celda.assign(N0, 1);
    });
    const ThreadShare share = threads_for(s, static_cast<double>(N0) * s.n);
    const Ranges tramos = ranges_for(share.threads, static_cast<int64_t>(N0));
    share_out(share.pool, share.threads, tramos.count, [&](int t) {
        for (auto j = tramos.begin(t); j < tramos.begin(t + 1); ++j)
            d[static_cast<std::size_t>(j)] = {distancia_cuadrada(cero(s, static_cast<int32_t>(j)), uno(s, semilla), s.n),
                                              static_cast<int32_t>(j)};
    });
    std::sort(d.begin(), d.end());
    for (std::size_t q = 0; q < N0; ++q) s.ceros_por_distancia[q] = d[q].second;
    s.primer_cero = 0;
}

void paso_por_candidatos(Construccion& s, int32_t semilla) {
    ++s.pasos;
    Celda& actual = s.celda_actual;
    // The cell's 0-vec nearest to the seed: the first of the region's order still inside.
    while (!s.cero_en_celda[static_cast<std::size_t>(s.ceros_por_distancia[s.primer_cero])]) ++s.primer_cero;
    const int32_t c = s.ceros_por_distancia[s.primer_cero];

    // The seed's activations are kept for the region; those on c are formed
    // from the rows, one pass over capa1.
    const auto H = static_cast<std::size_t>(s.H);
    if (s.act_semilla.size() != H) {
        s.act_semilla.resize(H);
        for (std::size_t h = 0; h < H; ++h) s.act_semilla[h] = s.act_A(static_cast<int32_t>(h), semilla);
    }
    std::vector<int32_t> lados(H);
    {
        const ThreadShare share = threads_for(s, static_cast<double>(H) * s.n);
        const Ranges tramos = ranges_for(share.threads, static_cast<int64_t>(H));
        share_out(share.pool, share.threads, tramos.count, [&](int t) {
            for (auto h = static_cast<std::size_t>(tramos.begin(t)); h < static_cast<std::size_t>(tramos.begin(t + 1)); ++h) {
                const float* fila = s.capa1.data() + h * static_cast<std::size_t>(s.cols1());
                // A quick look first; the activation itself for the few that may serve.
                const float xs = s.act_semilla[h];
                const float cerca = fila[0] + proyeccion(fila + 1, cero(s, c), s.n);
                const float holgura = 1e-4f * (1.0f + std::fabs(cerca));
                const bool quiza = (en_pos_1(s, xs) && cerca <= holgura - s.T0) || (en_neg_1(s, xs) && cerca >= s.T0 - holgura);
                if (quiza) lados[h] = lado_util(s, xs, activacion(fila, cero(s, c), s.n));
            }
        });
    }
    std::vector<Corte> cortes;
    for (std::size_t h = 0; h < H; ++h)
        if (lados[h] != 0) {
            Corte corte;
            corte.h = static_cast<int32_t>(h);
            corte.lado = lados[h];
            cortes.push_back(corte);
        }
    const std::size_t neuronas = cortes.size();

    // The seed is always among the partners, so a cut that keeps it exists.
    std::vector<int32_t> socios = k_mas_cercanos(s, actual.ejemplos, cero(s, c), s.candidatos);
    if (std::find(socios.begin(), socios.end(), semilla) == socios.end()) socios.push_back(semilla);
    cortes.resize(neuronas + socios.size());

    // The new pairs first, in full: the 1-vecs the best of them keeps bound
    // the existing neurons' counts, which stop once they fall below it.
    const double celda = static_cast<double>(actual.num_ejemplos() + actual.num_xjemplos());
    {
        const ThreadShare share = threads_for(s, celda * static_cast<double>(socios.size()) * s.n);
        share_out(share.pool, share.threads, static_cast<int>(socios.size()), [&](int t) {
            cortes[neuronas + static_cast<std::size_t>(t)] = cortar_con_par(s, semilla, socios[static_cast<std::size_t>(t)], c);
        });
    }
    int32_t mas_unos = 0;
    for (std::size_t q = neuronas; q < cortes.size(); ++q) mas_unos = std::max(mas_unos, cortes[q].num_ejemplos);
    // A neuron keeps no more 1-vecs than it kept at an earlier step of the
    // region, as the cell only loses them: the neurons that may still win
    // are counted, those that kept the most before first.
    s.cota_unos.resize(H, std::numeric_limits<int32_t>::max());
    std::vector<std::size_t> abiertas;
    for (std::size_t q = 0; q < neuronas; ++q)
        if (s.cota_unos[static_cast<std::size_t>(cortes[q].h)] >= mas_unos) abiertas.push_back(q);
    std::stable_sort(abiertas.begin(), abiertas.end(), [&](std::size_t x, std::size_t y) {
        return s.cota_unos[static_cast<std::size_t>(cortes[x].h)] > s.cota_unos[static_cast<std::size_t>(cortes[y].h)];
    });
    {
        // The bound rises as the threads find better neurons; a count cut
        // short is below the final best whatever the order, so the winner
        // does not depend on the threads.
        std::atomic<int32_t> cota{mas_unos};
        const ThreadShare share = threads_for(s, static_cast<double>(actual.num_ejemplos()) * static_cast<double>(abiertas.size()));
        share_out(share.pool, share.threads, static_cast<int>(abiertas.size()), [&](int t) {
            Corte& corte = cortes[abiertas[static_cast<std::size_t>(t)]];
            int32_t& techo = s.cota_unos[static_cast<std::size_t>(corte.h)];
            if (techo < cota.load(std::memory_order_relaxed)) return;
            corte.num_ejemplos = unos_con_neurona(s, corte.h, corte.lado, cota.load(std::memory_order_relaxed));
            techo = corte.num_ejemplos;  // counted in full or cut short, never below the true count
            int32_t vista = cota.load(std::memory_order_relaxed);
            while (corte.num_ejemplos > vista && !cota.compare_exchange_weak(vista, corte.num_ejemplos)) {
            }
        });
        mas_unos = cota.load();
    }
    // Only the neurons that keep the most 1-vecs need their 0-vecs counted.
    for (std::size_t q = 0; q < neuronas; ++q)
        if (cortes[q].num_ejemplos == mas_unos) cortes[q].num_xjemplos = ceros_con_neurona(s, cortes[q].h, cortes[q].lado);

    // Existing neurons in index order, then the partners nearest first: the
    // earlier wins between equals.
    const Corte* mejor = nullptr;
    for (const Corte& corte : cortes)
        if (corte.num_ejemplos == mas_unos && corte.num_ejemplos > 0 && (mejor == nullptr || mejor_que(corte, *mejor)))
            mejor = &corte;
    if (mejor == nullptr) throw ConstruccionDetenida{LUMORA_NO_PROGRESS};

    const int32_t antes = actual.num_xjemplos();
    int32_t h = mejor->h;
    if (mejor->nueva) {
        if (s.H + 1 >= kMaxForma) throw ConstruccionDetenida{LUMORA_TOO_LARGE};
        anadir_neurona(s, fila_de_par(s, mejor->r, c, mejor->theta));
        h = s.H - 1;
        s.act_semilla.push_back(s.act_A(h, semilla));
        s.progress.text(".");
    }
    aplicar_corte(s, h, mejor->lado);
    // The activations decide in the end; a rounding that lost the seed or
    // cut nothing off would repeat the step for ever.
    const bool semilla_dentro = std::binary_search(actual.ejemplos.begin(), actual.ejemplos.end(), semilla);
    if (!semilla_dentro || actual.num_xjemplos() >= antes) throw ConstruccionDetenida{LUMORA_NO_PROGRESS};
}

}  // namespace lumora::engine
