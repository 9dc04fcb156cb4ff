/*
 * Cuts the current cell by one hyperplane, sorts its 1-vecs and 0-vecs into two sides and picks
 * the better side. Both evaluations reset the side cells before filling them. Those cells live in
 * the shared Construccion, so the next evaluation overwrites them.
 */
#include "evaluation.h"

#include <vector>

#include "pair_kernels.h"

namespace lumora::engine {

namespace {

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

}  // namespace

int32_t evaluar_hiperplano(Construccion& s, int32_t h) {
    empezar_lados(s);
    anadir_indice_y_signo_a_pos_y_neg(s, h);
    for (const int32_t i : s.celda_actual.ejemplos) {
        const float x = s.act_A(h, i);
        // The sides need not split the vectors: with T1 = 0.5 and T0 = 0.2, a 1-vec at 0.3 enters
        // neither list, while a 0-vec at 0.1 enters both.
        if (en_pos_1(s, x)) s.celda_pos.ejemplos.push_back(i);
        if (en_neg_1(s, x)) s.celda_neg.ejemplos.push_back(i);
    }
    for (const int32_t j : s.celda_actual.xjemplos) {
        const float x = s.act_B(h, j);
        if (en_pos_0(s, x)) s.celda_pos.xjemplos.push_back(j);
        if (en_neg_0(s, x)) s.celda_neg.xjemplos.push_back(j);
    }
    const int32_t nx = s.celda_actual.num_xjemplos();
    // A side must drop a 0-vec and keep a 1-vec: of 10 0-vecs, keeping 9 can be valid, keeping all
    // 10 cannot.
    const bool pos_valido = s.celda_pos.num_xjemplos() < nx && s.celda_pos.num_ejemplos() > 0;
    const bool neg_valido = s.celda_neg.num_xjemplos() < nx && s.celda_neg.num_ejemplos() > 0;
    return elegir_lado(lado_de(s.celda_pos, pos_valido), lado_de(s.celda_neg, neg_valido));
}

std::pair<int32_t, float> evaluar_par(Construccion& s, int32_t r, int32_t c) {
    const auto& E = s.celda_actual.ejemplos;
    const auto& X = s.celda_actual.xjemplos;
    const std::size_t N1 = static_cast<std::size_t>(s.N1);
    const std::size_t N0 = static_cast<std::size_t>(s.N0);
    struct {
        std::vector<float> aa_r, ab_c, p1;  // by position in E
        std::vector<float> ab_r, bb_c, p0;  // by position in X
    } w;
    reservando(kTablaDeReales, [&] {
        for (auto* v : {&w.aa_r, &w.ab_c, &w.p1}) v->resize(E.size());
        for (auto* v : {&w.ab_r, &w.bb_c, &w.p0}) v->resize(X.size());
    });
    for (std::size_t q = 0; q < E.size(); ++q) {
        w.aa_r[q] = s.AA[E[q] * N1 + r];
        w.ab_c[q] = s.AB[E[q] * N0 + c];
    }
    for (std::size_t q = 0; q < X.size(); ++q) {
        // AB has one row of N0 entries per 1-vec: with N0 = 5, 1-vec 2 and 0-vec 3 meet at AB[13].
        w.ab_r[q] = s.AB[r * N0 + X[q]];
        w.bb_c[q] = s.BB[c * N0 + X[q]];
    }
    const double D = s.dAB[r * N0 + c];
    proyectar(w.aa_r, w.ab_c, D, w.p1);
    proyectar(w.ab_r, w.bb_c, D, w.p0);
    // extremos reads the first element, so neither list of the cell may be empty.
    const CortesDePar k = calcular_cortes(s, w.p1, w.p0, extremos(w.p0));

    empezar_lados(s);
    anadir_indice_y_signo_a_pos_y_neg(s, s.H);
    for (std::size_t q = 0; q < E.size(); ++q) {
        // A cut that does not exist leaves its thresholds at 0; the flag keeps them from filling
        // its side.
        if (k.pos && en_pos_1(k, w.p1[q])) s.celda_pos.ejemplos.push_back(E[q]);
        if (k.neg && en_neg_1(k, w.p1[q])) s.celda_neg.ejemplos.push_back(E[q]);
    }
    for (std::size_t q = 0; q < X.size(); ++q) {
        if (k.pos && en_pos_0(k, w.p0[q])) s.celda_pos.xjemplos.push_back(X[q]);
        if (k.neg && en_neg_0(k, w.p0[q])) s.celda_neg.xjemplos.push_back(X[q]);
    }
    const int32_t lado = elegir_lado(lado_de(s.celda_pos, k.pos), lado_de(s.celda_neg, k.neg));
    // Without a cut this is {0, 0}; 0 can also be a real threshold, so test the side.
    return {lado, lado > 0 ? k.theta_pos : k.theta_neg};
}

}  // namespace lumora::engine
