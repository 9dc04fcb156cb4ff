// The two exported entry points and the result held between them: an
// adaptor over the in-process build (build.h) that keeps the interface's
// process-wide ways, its settings from the environment, its text on standard
// output and its result held until ObtenerCapas.
#include "lumora.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "build.h"
#include "state.h"
#include "workers.h"

namespace lumora::engine {
namespace {

struct Resultado {
    std::vector<float> capa1;
    std::vector<float> capa2;
    std::vector<float> capa3;
};

// The only state kept between calls: a built network not yet collected,
// under its lock so that calls from two threads cannot tear it.  A plain
// pointer and a constant-initialised mutex, so that loading the library
// runs no constructor.
constinit Resultado* resultado_retenido = nullptr;
constinit std::mutex cerrojo_del_resultado;

void liberar_resultado() {
    std::unique_ptr<Resultado> liberado(resultado_retenido);
    resultado_retenido = nullptr;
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

void escribir_salidas(const RedConstruida& red, const Salidas& salidas) {
    const int64_t transcurrido = red.milisegundos;
    *salidas.hours = static_cast<int16_t>(transcurrido / 3600000);
    *salidas.minutes = static_cast<int16_t>((transcurrido % 3600000) / 60000);
    *salidas.seconds = static_cast<int16_t>((transcurrido % 60000) / 1000);
    *salidas.capa1Cols = static_cast<int16_t>(red.n + 1);
    *salidas.capa1Rows = static_cast<int16_t>(red.H);
    *salidas.capa2Cols = static_cast<int16_t>(red.H + 1);
    *salidas.capa2Rows = static_cast<int16_t>(red.C);
    *salidas.capa3Cols = static_cast<int16_t>(red.C + 1);
    *salidas.capa3Rows = 1;
    *salidas.dmin = red.dmin;
    *salidas.g1 = red.g1;
    *salidas.g2 = red.g2;
    *salidas.g3 = red.g3;
}

int32_t calcular_red(const PeticionDeRed& peticion, const Salidas& salidas) {
    const std::lock_guard cerrado(cerrojo_del_resultado);
    liberar_resultado();  // a result nobody collected
    ProgressLines progress = ProgressLines::from_environment();
    if (!salidas_completas(salidas)) {
        progress.end(LUMORA_NO_PROGRESS);
        return LUMORA_NO_PROGRESS;
    }
    RedConstruida red = calcular_red_en_proceso(peticion, progress);
    std::fflush(stdout);
    if (red.resultado != LUMORA_OK) return red.resultado;
    resultado_retenido = new Resultado{std::move(red.capa1), std::move(red.capa2), std::move(red.capa3)};
    escribir_salidas(red, salidas);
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
    try {
        // Always the exact build: the window's networks and files stay exact.
        const PeticionDeRed peticion{n, numEx, numXx, strip1, strip0, ex, xx, construction_threads(), Tolerancia{}};
        return calcular_red(peticion, Salidas{capa1Cols, capa1Rows, capa2Cols, capa2Rows, capa3Cols, capa3Rows,
                                              hours, minutes, seconds, dmin, g1, g2, g3});
    } catch (...) {
        // Nothing may unwind into the caller: only an allocation can throw here.
        std::printf("Memory overflow. %d\n", kTablaDeReales);
        std::fflush(stdout);
        return LUMORA_OUT_OF_MEMORY;
    }
}

extern "C" LUMORA_API int32_t ObtenerCapas(float* capa1, float* capa2, float* capa3) {
    using namespace lumora::engine;
    const std::lock_guard cerrado(cerrojo_del_resultado);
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
