#include "regions.h"

#include <cmath>
#include <cstdio>

#include "candidate_search.h"
#include "search.h"

namespace lumora::engine {

namespace {

// Smallest s * act(h, v) over the celda's pairs, in list order.
template <typename Activacion>
float margen(const Celda& celda, Activacion act) {
    // Entry 0 is read without a test, so the cell must hold at least one pair.
    float m = static_cast<float>(celda.signos[0]) * act(celda.indices[0]);
    for (int32_t p = 1; p < celda.K(); ++p) {
        const float v = static_cast<float>(celda.signos[p]) * act(celda.indices[p]);
        if (v < m) m = v;
    }
    return m;
}

// Multiplies a fila by 1 / sqrt(suma of squares of its weights), bias included.
void normalizar(float* fila, std::size_t columnas) {
    double suma = 0.0;
    for (std::size_t j = 1; j < columnas; ++j) suma += static_cast<double>(fila[j]) * static_cast<double>(fila[j]);
    // The factor is positive, so scaling changes no sign of the neuron's sum. At least one weight
    // must be nonzero, or this divides by zero.
    const float f = static_cast<float>(1.0 / std::sqrt(suma));
    for (std::size_t j = 0; j < columnas; ++j) fila[j] = fila[j] * f;
}

// How far the build is: 1-vecs covered by the stored cells, 0-vecs the
// current cell has excluded, neurons and cells.
void informar_avance(Construccion& s) {
    const auto cubiertos = s.N1 - static_cast<int>(s.restantes.size());
    s.progress.step(cubiertos, s.N1, s.N0 - s.celda_actual.num_xjemplos(), s.N0, s.H, s.C());
}

// Whether the region may end with the 0-vecs still inside its cell: only
// after a first cut, so that every stored cell has a half-space.
bool region_tolerada(const Construccion& s) {
    const Celda& actual = s.celda_actual;
    return actual.K() > 0 && static_cast<double>(actual.num_xjemplos()) <=
                                 static_cast<double>(s.tolerancia.ceros_por_uno) * actual.num_ejemplos();
}

// Whether the covering may end with the 1-vecs still left: never before a
// first cell.
bool cobertura_tolerada(const Construccion& s) {
    const double sin_cubrir = std::floor(static_cast<double>(s.tolerancia.unos_sin_cubrir) * s.N1);
    return s.C() > 0 && static_cast<double>(s.restantes.size()) <= sin_cubrir;
}

}  // namespace

void construir_region(Construccion& s) {
    Celda& actual = s.celda_actual;
    actual.indices.clear();
    actual.signos.clear();
    reservando(kListaDeEnteros, [&] {
        actual.ejemplos.assign(s.restantes.begin(), s.restantes.end());
        actual.xjemplos.resize(static_cast<std::size_t>(s.N0));
    });
    for (int j = 0; j < s.N0; ++j) actual.xjemplos[j] = j;

    const int32_t semilla = s.candidatos > 0 ? elegir_semilla(s) : -1;
    if (s.candidatos > 0) empezar_region(s, semilla);
    while (actual.num_xjemplos() > 0 && !region_tolerada(s)) {
        if (s.candidatos > 0)
            paso_por_candidatos(s, semilla);
        else
            paso_de_separacion(s);
        informar_avance(s);
    }

    guardar_celda(s);
    const std::size_t antes = s.restantes.size();
    quitar_cubiertos(s);
    informar_avance(s);
    // A region that covers no new 1-vec would repeat for ever.
    if (s.restantes.size() == antes) throw ConstruccionDetenida{LUMORA_NO_PROGRESS};
}

void asignar_semiespacios_y_signos_en_celda_rlv(Construccion& s) {
    const Celda& actual = s.celda_actual;
    const auto H = static_cast<std::size_t>(s.H);
    std::vector<int32_t> usado;
    std::vector<int32_t> lado;
    reservando(kListaDeEnteros, [&] {
        usado.assign(H, 0);
        lado.assign(H, 0);
    });

    // 0-vecs a tolerant region left inside its cell are excluded by no pair.
    std::vector<uint8_t> dentro;
    if (actual.num_xjemplos() > 0) {
        reservando(kListaDeEnteros, [&] { dentro.assign(static_cast<std::size_t>(s.N0), 0); });
        for (const int32_t j : actual.xjemplos) dentro[static_cast<std::size_t>(j)] = 1;
    }

    // Each 0-vec marks the pair that excludes it most strongly.
    for (int k = 0; k < s.N0; ++k) {
        if (!dentro.empty() && dentro[static_cast<std::size_t>(k)]) continue;
        int32_t mejor = 0;
        float valor = static_cast<float>(actual.signos[0]) * s.act_B(actual.indices[0], k);
        for (int32_t p = 1; p < actual.K(); ++p) {
            const float v = static_cast<float>(actual.signos[p]) * s.act_B(actual.indices[p], k);
            if (v < valor) {
                valor = v;
                mejor = p;
            }
        }
        usado[actual.indices[mejor]] = 1;
        lado[actual.indices[mejor]] = actual.signos[mejor];
    }

    Celda& rlv = s.celda_rlv;
    rlv.indices.clear();
    rlv.signos.clear();
    reservando(kListaDeEnteros, [&] {
        for (std::size_t h = 0; h < H; ++h)
            if (usado[h]) {
                rlv.indices.push_back(static_cast<int32_t>(h));
                rlv.signos.push_back(lado[h]);
            }
    });
    if (rlv.K() > s.N0)
        s.progress.textf("m > t en asignar_semiespacios_y_signos_en_celda_rlv. m = %d y t = %d", rlv.K(), s.N0);
}

void guardar_celda(Construccion& s) {
    asignar_semiespacios_y_signos_en_celda_rlv(s);

    Celda& rlv = s.celda_rlv;
    rlv.ejemplos.clear();
    rlv.xjemplos.clear();
    reservando(kListaDeEnteros, [&] {
        // With fewer hyperplanes the smallest margin can only stay or rise, so 1-vecs lost during
        // the cuts may fit again. That is why all of restantes is tested and not just
        // actual.ejemplos.
        for (const int32_t i : s.restantes)
            if (margen(rlv, [&](int32_t h) { return s.act_A(h, i); }) > s.T1) rlv.ejemplos.push_back(i);
        for (int32_t j = 0; j < s.N0; ++j)
            if (margen(rlv, [&](int32_t h) { return s.act_B(h, j); }) >= -s.T0) rlv.xjemplos.push_back(j);
    });

    // Rounding at exactly T1 could leave the reduced cell without any 1-vec;
    // the cell the search ended with still covers its own, so store that one.
    if (rlv.num_ejemplos() > 0) celda_copiar(s, s.celda_actual, rlv);

    reservando(kListaDeEnteros, [&] { s.celdas.push_back(s.celda_actual); });
}

void quitar_cubiertos(Construccion& s) {
    const auto& cubiertos = s.celda_actual.ejemplos;
    std::size_t cursor = 0;
    std::size_t conservados = 0;
    // Compacts in place with one pass over both lists, which needs them in the same ascending
    // order. With restantes 0, 2, 5, 7 and cubiertos 2, 7, it keeps 0 and 5. The write position
    // never passes the read position.
    for (const int32_t i : s.restantes) {
        if (cursor < cubiertos.size() && i == cubiertos[cursor]) {
            // The cursor stays on the last entry, so the index is valid to the end.
            if (cursor + 1 < cubiertos.size()) ++cursor;
            continue;
        }
        s.restantes[conservados++] = i;
    }
    s.restantes.resize(conservados);
}

void armar_capa2(Construccion& s) {
    const auto columnas = static_cast<std::size_t>(s.H) + 1;
    reservando(kTablaDeReales, [&] { s.capa2.assign(static_cast<std::size_t>(s.C()) * columnas, 0.0f); });
    for (int c = 0; c < s.C(); ++c) {
        const Celda& celda = s.celdas[c];
        float* fila = s.capa2.data() + static_cast<std::size_t>(c) * columnas;
        for (int32_t p = 0; p < celda.K(); ++p) {
            fila[1 + celda.indices[p]] = static_cast<float>(celda.signos[p]);
            if (celda.signos[p] == +1) fila[0] += 1.0f;
        }
        // fila[0] has counted the +1 signs. For signs +1, +1, -1 the bias is -1.5, so with inputs
        // of 0 and 1 the sum is 0.5 when both positive inputs are 1 and the negative one is 0, and
        // at most -0.5 otherwise.
        fila[0] = -(fila[0] - 0.5f);
        normalizar(fila, columnas);
    }
}

void armar_capa3(Construccion& s) {
    const auto columnas = static_cast<std::size_t>(s.C()) + 1;
    reservando(kTablaDeReales, [&] { s.capa3.assign(columnas, 1.0f); });
    // With all weights 1, one input at 1 gives 0.5 and none gives -0.5, which is an OR.
    s.capa3[0] = -0.5f;
    normalizar(s.capa3.data(), columnas);
}

int32_t construir_red(Construccion& s, int n, int N1, int N0, float strip1, float strip0, const float* A,
                  const float* B) {
    if (s.candidatos > 0)
        preparar_candidatos(s, n, N1, N0, strip1, strip0, A, B);
    else
        calcular_tablas(s, n, N1, N0, strip1, strip0, A, B);
    if (verificar_datos(s) != 0) return LUMORA_INCONSISTENT;
    calcular_zonas(s);
    s.progress.start(N1, N0, s.threads);

    reservando(kListaDeEnteros, [&] {
        s.restantes.resize(static_cast<std::size_t>(N1));
        s.celdas.reserve(static_cast<std::size_t>(N1));
    });
    for (int i = 0; i < N1; ++i) s.restantes[i] = i;
    for (Celda* c : {&s.celda_actual, &s.celda_pos, &s.celda_neg, &s.celda_mejor, &s.celda_rlv})
        celda_iniciar(s, *c);

    while (!s.restantes.empty() && !cobertura_tolerada(s)) construir_region(s);

    if (n + 1 > kMaxForma || s.C() + 1 > kMaxForma) return LUMORA_TOO_LARGE;
    armar_capa2(s);
    armar_capa3(s);
    return LUMORA_OK;
}

}  // namespace lumora::engine
