// The two exported entry points and the result held between them.
#include "lumora.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "regions.h"
#include "search.h"
#include "state.h"

namespace lumora::engine {
namespace {

struct Resultado {
    std::vector<float> capa1;
    std::vector<float> capa2;
    std::vector<float> capa3;
};

// The only state kept between calls: a built network not yet collected.
// A plain pointer, so that loading the library runs no constructor.
constinit Resultado* resultado_retenido = nullptr;

void liberar_resultado() {
    std::unique_ptr<Resultado> liberado(resultado_retenido);
    resultado_retenido = nullptr;
}

int64_t reloj_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Salidas {
    int16_t* capa1Cols;
    int16_t* capa1Rows;
    int16_t* capa2Cols;
    int16_t* capa2Rows;
    int16_t* capa3Cols;
    int16_t* capa3Rows;
    int16_t* hours;
    int16_t* minutes;
    int16_t* seconds;
    float* dmin;
    float* g1;
    float* g2;
    float* g3;
};

// Whether every output pointer is given: a missing one is refused before the
// build, since it could only be found out by writing through it at the end.
bool salidas_completas(const Salidas& salidas) {
    const void* const punteros[] = {salidas.capa1Cols, salidas.capa1Rows, salidas.capa2Cols, salidas.capa2Rows, salidas.capa3Cols,
                                    salidas.capa3Rows, salidas.hours,     salidas.minutes,   salidas.seconds,   salidas.dmin,
                                    salidas.g1,        salidas.g2,        salidas.g3};
    for (const void* p : punteros)
        if (p == nullptr) return false;
    return true;
}

void escribir_ganancias(const Construccion& s, const Salidas& salidas) {
    const double H = s.H;
    const double m = std::fmin(s.strip1, s.strip0);
    *salidas.g1 = static_cast<float>(2.0 / (m * static_cast<double>(s.dmin)) * std::log(4.0 * H - 1.0));
    *salidas.g2 = static_cast<float>(8.0 * H * std::log(8.0 * H - 1.0));
    *salidas.g3 = static_cast<float>(36.0 * std::sqrt(H + 1.0));
}

// A strip outside (0, 1) gives thresholds no cut can meet, or cuts that do
// not keep the vectors apart (a strip of 0 gave g1 = inf, a negative one a
// negative gain); NaN fails both comparisons.
bool franja_valida(float strip) { return strip > 0.0f && strip < 1.0f; }

int32_t calcular_red(int16_t n, int16_t numEx, int16_t numXx, float strip1, float strip0, const float* ex,
                     const float* xx, const Salidas& salidas, ProgressLines& progress) {
    liberar_resultado();  // a result nobody collected
    if (n < 1 || numEx < 1 || numXx < 1 || ex == nullptr || xx == nullptr || !salidas_completas(salidas) ||
        !franja_valida(strip1) || !franja_valida(strip0))
        return LUMORA_NO_PROGRESS;

    const int64_t t0 = reloj_ms();
    int64_t t1 = t0;
    int32_t resultado = LUMORA_OK;
    std::unique_ptr<Resultado> retenido;
    float dmin = 0;
    int H = 0;
    int C = 0;
    {
        Construccion s;
        s.threads = construction_threads();
        s.progress = progress;
        try {
            resultado = construir_red(s, n, numEx, numXx, strip1, strip0, ex, xx);
            t1 = reloj_ms();
            if (resultado == LUMORA_OK) {
                retenido = std::make_unique<Resultado>(
                    Resultado{std::move(s.capa1), std::move(s.capa2), std::move(s.capa3)});
                dmin = s.dmin;
                H = s.H;
                C = s.C();
                escribir_ganancias(s, salidas);
            }
        } catch (const DesbordeDeMemoria& desborde) {
            std::printf("Memory overflow. %d\n", desborde.codigo);
            resultado = LUMORA_OUT_OF_MEMORY;
        } catch (const ConstruccionDetenida& detenida) {
            resultado = detenida.resultado;
        } catch (const std::bad_alloc&) {
            std::printf("Memory overflow. %d\n", kTablaDeReales);
            resultado = LUMORA_OUT_OF_MEMORY;
        }
    }  // the working state is liberado here, whatever happened
    std::fflush(stdout);
    if (resultado != LUMORA_OK) return resultado;

    const int64_t transcurrido = t1 - t0;
    resultado_retenido = retenido.release();
    *salidas.hours = static_cast<int16_t>(transcurrido / 3600000);
    *salidas.minutes = static_cast<int16_t>((transcurrido % 3600000) / 60000);
    *salidas.seconds = static_cast<int16_t>((transcurrido % 60000) / 1000);
    *salidas.capa1Cols = static_cast<int16_t>(n + 1);
    *salidas.capa1Rows = static_cast<int16_t>(H);
    *salidas.capa2Cols = static_cast<int16_t>(H + 1);
    *salidas.capa2Rows = static_cast<int16_t>(C);
    *salidas.capa3Cols = static_cast<int16_t>(C + 1);
    *salidas.capa3Rows = 1;
    *salidas.dmin = dmin;
    return LUMORA_OK;
}

}  // namespace
}  // namespace lumora::engine

extern "C" LUMORA_API int32_t CalcularRed(int16_t n, int16_t numEx, int16_t numXx, float strip1, float strip0,
                                          const float* ex, const float* xx, int16_t* capa1Cols,
                                          int16_t* capa1Rows, int16_t* capa2Cols, int16_t* capa2Rows,
                                          int16_t* capa3Cols, int16_t* capa3Rows, int16_t* hours,
                                          int16_t* minutes, int16_t* seconds, float* dmin, float* g1, float* g2,
                                          float* g3, void* /*reserved1*/, void* /*reserved2*/,
                                          void* /*reserved3*/) {
    using namespace lumora::engine;
    ProgressLines progress = ProgressLines::from_environment();
    int32_t resultado = LUMORA_OUT_OF_MEMORY;
    try {
        resultado = calcular_red(n, numEx, numXx, strip1, strip0, ex, xx,
                                 Salidas{capa1Cols, capa1Rows, capa2Cols, capa2Rows, capa3Cols, capa3Rows, hours,
                                         minutes, seconds, dmin, g1, g2, g3},
                                 progress);
    } catch (...) {
        // Nothing may unwind into the caller: only an allocation can throw here.
        std::printf("Memory overflow. %d\n", kTablaDeReales);
        std::fflush(stdout);
    }
    progress.end(resultado);
    return resultado;
}

extern "C" LUMORA_API int32_t ObtenerCapas(float* capa1, float* capa2, float* capa3) {
    using namespace lumora::engine;
    if (resultado_retenido == nullptr) return LUMORA_INCONSISTENT;
    // The result stays held, so that the caller may try again with its buffers.
    if (capa1 == nullptr || capa2 == nullptr || capa3 == nullptr) return LUMORA_NO_PROGRESS;
    const Resultado& r = *resultado_retenido;
    std::memcpy(capa1, r.capa1.data(), r.capa1.size() * sizeof(float));
    std::memcpy(capa2, r.capa2.data(), r.capa2.size() * sizeof(float));
    std::memcpy(capa3, r.capa3.data(), r.capa3.size() * sizeof(float));
    liberar_resultado();
    return LUMORA_OK;
}
