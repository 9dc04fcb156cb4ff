#include "build.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <new>

#include "lumora.h"
#include "regions.h"
#include "state.h"
#include "workers.h"

namespace lumora::engine {
namespace {

int64_t reloj_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A strip outside (0, 1) gives thresholds no cut can meet, or cuts that do
// not keep the vectors apart (a strip of 0 gave g1 = inf, a negative one a
// negative gain); NaN fails both comparisons.
bool franja_valida(float strip) { return strip > 0.0f && strip < 1.0f; }

void escribir_ganancias(const Construccion& s, RedConstruida& red) {
    const double H = s.H;
    const double m = std::fmin(s.strip1, s.strip0);
    red.g1 = static_cast<float>(2.0 / (m * static_cast<double>(s.dmin)) * std::log(4.0 * H - 1.0));
    red.g2 = static_cast<float>(8.0 * H * std::log(8.0 * H - 1.0));
    red.g3 = static_cast<float>(36.0 * std::sqrt(H + 1.0));
}

RedConstruida construir(const PeticionDeRed& p, ProgressLines& progress) {
    RedConstruida red;
    const int64_t t0 = reloj_ms();
    Construccion s;
    s.threads = hilos_para(p.threads);
    s.tolerancia = p.tolerancia;
    s.candidatos = std::max(0, p.candidatos);
    s.progress = progress;
    try {
        red.resultado = construir_red(s, p.n, p.numEx, p.numXx, p.strip1, p.strip0, p.ex, p.xx);
        red.milisegundos = reloj_ms() - t0;
        if (red.resultado == LUMORA_OK) {
            red.n = p.n;
            red.H = s.H;
            red.C = s.C();
            red.dmin = s.dmin;
            escribir_ganancias(s, red);
            red.capa1 = std::move(s.capa1);
            red.capa2 = std::move(s.capa2);
            red.capa3 = std::move(s.capa3);
        }
    } catch (const DesbordeDeMemoria& desborde) {
        progress.textf("Memory overflow. %d\n", desborde.codigo);
        red.resultado = LUMORA_OUT_OF_MEMORY;
    } catch (const ConstruccionDetenida& detenida) {
        red.resultado = detenida.resultado;
    } catch (const std::bad_alloc&) {
        progress.textf("Memory overflow. %d\n", kTablaDeReales);
        red.resultado = LUMORA_OUT_OF_MEMORY;
    }
    return red;  // the working state is liberado here, whatever happened
}

}  // namespace

int hilos_para(int pedidos) {
    const int disponibles = available_threads();
    return pedidos > 0 ? std::min(pedidos, disponibles) : disponibles;
}

RedConstruida calcular_red_en_proceso(const PeticionDeRed& p, ProgressLines progress) {
    RedConstruida red;
    red.resultado = LUMORA_NO_PROGRESS;
    try {
        if (p.n >= 1 && p.numEx >= 1 && p.numXx >= 1 && p.ex != nullptr && p.xx != nullptr &&
            franja_valida(p.strip1) && franja_valida(p.strip0))
            red = construir(p, progress);
    } catch (...) {
        // Nothing may unwind into the caller: only an allocation can throw here.
        red = RedConstruida{};
        red.resultado = LUMORA_OUT_OF_MEMORY;
        progress.textf("Memory overflow. %d\n", kTablaDeReales);
    }
    progress.end(red.resultado);
    return red;
}

}  // namespace lumora::engine
