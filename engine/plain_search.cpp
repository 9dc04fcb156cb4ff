/*
 * Evaluates in full each existing neuron and then each pair of a 1-vec and a 0-vec of
 * celda_actual, passing every result to guardar_mejor along with the best so far.
 */
#include "plain_search.h"

#include "evaluation.h"

namespace lumora::engine {

namespace {

// The chosen side of the last full evaluation, as a candidate.
std::optional<Candidato> candidato_evaluado(const Construccion& s, Candidato base, int32_t lado, float theta) {
    // The counts below come from the cells the last evaluation left in s, so this must run before
    // the next one.
    if (lado == 0) return std::nullopt;
    const Celda& elegido = lado > 0 ? s.celda_pos : s.celda_neg;
    base.lado = lado;
    base.theta = theta;
    base.num_ejemplos = elegido.num_ejemplos();
    base.num_xjemplos = elegido.num_xjemplos();
    return base;
}

}  // namespace

std::optional<Candidato> mejor_exhaustivo(Construccion& s) {
    std::optional<Candidato> mejor;
    for (int32_t h = 0; h < s.H; ++h) {
        Candidato base;
        base.h = h;
        // Existing neurons get negative numbers and pairs count from 0, so no two candidates share
        // one: with H = 3 the neurons get -3, -2 and -1.
        base.orden = h - s.H;
        // Column 0 of a capa1 row holds -theta, hence the sign.
        const float theta = -s.capa1[static_cast<std::size_t>(h) * s.cols1()];
        guardar_mejor(mejor, candidato_evaluado(s, base, evaluar_hiperplano(s, h), theta));
    }
    const auto E = s.celda_actual.ejemplos;
    const auto X = s.celda_actual.xjemplos;
    for (std::size_t a = 0; a < E.size(); ++a)
        for (std::size_t b = 0; b < X.size(); ++b) {
            Candidato base;
            base.nueva = true;
            base.r = E[a];
            base.c = X[b];
            base.orden = static_cast<int64_t>(a * X.size() + b);
            const auto [lado, theta] = evaluar_par(s, base.r, base.c);
            guardar_mejor(mejor, candidato_evaluado(s, base, lado, theta));
        }
    return mejor;
}

}  // namespace lumora::engine
