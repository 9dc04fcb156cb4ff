#include "search.h"

#include <cstdio>
#include <optional>
#include <tuple>
#include <vector>

#include "evaluation.h"
#include "plain_search.h"
#include "tiled_search.h"

namespace lumora::engine {

namespace {

// Appends the winning pair's hyperplane to capa1 as neuron H.
void anadir_hiperplano(Construccion& s, int32_t r, int32_t c, float theta) {
    if (s.H + 1 >= kMaxForma) throw ConstruccionDetenida{LUMORA_TOO_LARGE};  // capa2 would need H + 1 > 32767 columns
    const int n = s.n;
    const float* a = s.A + static_cast<std::size_t>(r) * n;
    const float* b = s.B + static_cast<std::size_t>(c) * n;
    const float D = s.dAB[static_cast<std::size_t>(r) * s.N0 + c];
    std::vector<float> u =
        reservando(kTablaDeReales, [&] { return std::vector<float>(static_cast<std::size_t>(n) + 1); });
    u[0] = -theta;
    for (int k = 0; k < n; ++k) {
        const float diferencia = a[k] - b[k];
        u[1 + k] = diferencia / D;
    }
    anadir_neurona(s, u);
    s.progress.text(".");
}

}  // namespace

void paso_de_separacion(Construccion& s) {
    ++s.pasos;
    const std::optional<Candidato> mejor = s.busqueda_exhaustiva ? mejor_exhaustivo(s) : mejor_por_teselas(s);

    // Single-precision rounding at a comparison could, in principle, leave a
    // step without any candidate; stop rather than repeat the step unchanged.
    if (!mejor) throw ConstruccionDetenida{LUMORA_NO_PROGRESS};

    // Only the winner's lists are built.
    int32_t lado = 0;
    float theta = mejor->theta;
    if (mejor->nueva) {
        std::tie(lado, theta) = evaluar_par(s, mejor->r, mejor->c);
    } else {
        lado = evaluar_hiperplano(s, mejor->h);
    }
    if (lado == 0) throw ConstruccionDetenida{LUMORA_NO_PROGRESS};
    const Celda& ganadora = lado > 0 ? s.celda_pos : s.celda_neg;
    // Far from the origin the tables lose the digits that separate nearby
    // vectors, and a cut can then keep every 0-vec of the cell; the same cut
    // would win again at every step, up to the largest layer.
    if (ganadora.num_xjemplos() >= s.celda_actual.num_xjemplos()) throw ConstruccionDetenida{LUMORA_NO_PROGRESS};
    celda_copiar(s, s.celda_mejor, ganadora);
    celda_copiar(s, s.celda_actual, s.celda_mejor);
    if (mejor->nueva) anadir_hiperplano(s, mejor->r, mejor->c, theta);
}

}  // namespace lumora::engine
