// The engine's construction as a plain call inside the process: the threads,
// the progress and the text are parameters, the network is returned to the
// caller.  It reads no environment variable, writes to no descriptor and
// holds nothing after it returns, so builds may run side by side on
// different threads.  CalcularRed (lumora.cpp) is an adaptor over it.
#pragma once

#include <cstdint>
#include <vector>

#include "progress.h"
#include "tolerancia.h"

namespace lumora::engine {

struct PeticionDeRed {
    int n = 0;      // dimension
    int numEx = 0;  // 1-vecs at ex, each vector's n components contiguous
    int numXx = 0;  // 0-vecs at xx
    float strip1 = 0;
    float strip0 = 0;
    const float* ex = nullptr;
    const float* xx = nullptr;
    // Threads the build may use: 0 for every processor the process may run
    // on, else at most that many (never more than it may run on).
    int threads = 0;
    // How far the build may stop short of separating every vector; exact by
    // default, and always for the exported entry points.
    Tolerancia tolerancia;
    // The candidate search (candidate_search.h) with this many partners a
    // step, for tables too large for the exact search's N1 x N0 state; 0,
    // and always for the exported entry points, for the exact search.
    int candidatos = 0;
};

struct RedConstruida {
    int32_t resultado = -1;  // a code of lumora.h; the rest is set only for LUMORA_OK
    int n = 0;
    int H = 0;
    int C = 0;
    std::vector<float> capa1;  // H x (n + 1), row after row
    std::vector<float> capa2;  // C x (H + 1)
    std::vector<float> capa3;  // 1 x (C + 1)
    float dmin = 0;
    float g1 = 0;
    float g2 = 0;
    float g3 = 0;
    int64_t milisegundos = 0;  // build time (steps 2 to 7)
};

// Builds the network.  A request with a dimension, count or vector missing,
// or a strip outside (0, 1), is refused with LUMORA_NO_PROGRESS before any
// work.  Never throws: a lack of memory is LUMORA_OUT_OF_MEMORY (its
// "Memory overflow." text goes to the progress's text).  The progress's end
// report is sent for every call.
RedConstruida calcular_red_en_proceso(const PeticionDeRed& peticion, ProgressLines progress);

// The threads a build asked for `pedidos` may use (see PeticionDeRed::threads).
int hilos_para(int pedidos);

}  // namespace lumora::engine
