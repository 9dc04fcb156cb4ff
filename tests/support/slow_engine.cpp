// A stand-in for the engine library that takes its time: CalcularRed waits
// until the test calls SlowEngineRelease (or half a minute has passed), then
// hands out a fixed small network.  It lets a test look at the window, or
// interrupt the Python package, while a build runs.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "lumora.h"

namespace {

std::atomic<bool> released{false};
std::atomic<bool> running{false};
std::atomic<int> dimension{2};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void SlowEngineRelease() { released = true; }
__attribute__((visibility("default"))) bool SlowEngineRunning() { return running; }

__attribute__((visibility("default"))) int32_t CalcularRed(int16_t n, int16_t, int16_t, float, float, const float*,
                                                           const float*, int16_t* capa1Cols, int16_t* capa1Rows,
                                                           int16_t* capa2Cols, int16_t* capa2Rows,
                                                           int16_t* capa3Cols, int16_t* capa3Rows, int16_t* hours,
                                                           int16_t* minutes, int16_t* seconds, float*, float* g1,
                                                           float* g2, float* g3, void*, void*, void*) {
    running = true;
    dimension = n;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!released && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    released = false;
    running = false;
    *capa1Cols = static_cast<int16_t>(n + 1);
    *capa1Rows = 2;
    *capa2Cols = 3;
    *capa2Rows = 1;
    *capa3Cols = 2;
    *capa3Rows = 1;
    *hours = 0;
    *minutes = 0;
    *seconds = 3;
    *g1 = *g2 = *g3 = 2.0f;
    return LUMORA_OK;
}

__attribute__((visibility("default"))) int32_t ObtenerCapas(float* capa1, float* capa2, float* capa3) {
    // Two half-spaces of the inputs, one cell of both, the cell as output.
    const int columns = dimension + 1;
    for (int i = 0; i < 2 * columns; ++i) capa1[i] = i % columns == 0 ? -0.5f : 1.0f;
    capa2[0] = -1.5f;
    capa2[1] = capa2[2] = 1.0f;
    capa3[0] = -0.5f;
    capa3[1] = 1.0f;
    return LUMORA_OK;
}

}  // extern "C"
