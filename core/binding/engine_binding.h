// Binding to the engine library, loaded by name at the first build and kept
// loaded for the rest of the run.  The main program and lumora-cli both build
// through this code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "binding/progress_listener.h"
#include "lumora.h"

namespace lumora {

// File name of the engine library on this platform.
std::string engineLibraryFileName();

class EngineLibrary {
public:
    // Looks for the library in `applicationFolder` first, then in the
    // installed library folder relative to it (../lib), then on the
    // system's library search path.
    explicit EngineLibrary(std::filesystem::path applicationFolder);
    ~EngineLibrary();
    EngineLibrary(const EngineLibrary&) = delete;
    EngineLibrary& operator=(const EngineLibrary&) = delete;

    // Loads the library and resolves both entry points, once.  Returns an
    // empty string on success, or a message naming the library and the reason.
    std::string load();
    bool loaded() const { return calcularRed_ != nullptr && obtenerCapas_ != nullptr; }

    LumoraCalcularRedFn calcularRed() const { return calcularRed_; }
    LumoraObtenerCapasFn obtenerCapas() const { return obtenerCapas_; }

private:
    std::filesystem::path folder_;
    void* handle_ = nullptr;
    LumoraCalcularRedFn calcularRed_ = nullptr;
    LumoraObtenerCapasFn obtenerCapas_ = nullptr;
};

// What a build hands to the engine: the first numEx 1-vecs and numXx 0-vecs.
struct BuildRequest {
    int16_t dimension = 0;
    int16_t numEx = 0;
    int16_t numXx = 0;
    float strip1 = 0;
    float strip0 = 0;
    const float* ex = nullptr;
    const float* xx = nullptr;
};

struct LayerShape {
    int16_t rows = 0;
    int16_t cols = 0;
};

// What the engine returned.  The layers are filled only when result is 0.
struct BuildOutcome {
    int32_t result = -1;
    LayerShape shapes[3];
    int16_t hours = 0;
    int16_t minutes = 0;
    int16_t seconds = 0;
    float dmin = 0;
    float g1 = 0;
    float g2 = 0;
    float g3 = 0;
    std::vector<float> layers[3];
};

// About how much memory the engine needs for a build of numEx 1-vecs and
// numXx 0-vecs: LumoraBuildBytes of lumora.h (its tables, what its search
// keeps for each pair, each thread's scratch) for as many threads as the
// machine has, the most a build can use.  Its first-layer neurons come on top.
std::uint64_t engineTableBytes(std::int64_t numEx, std::int64_t numXx);

// Calls CalcularRed and, when it succeeds, ObtenerCapas into buffers sized
// from the returned shapes.  The library must be loaded.  LUMORA_PROGRESS_FD
// is cleared for the call: one inherited from the program's parent names no
// descriptor of this build.
BuildOutcome runEngine(const EngineLibrary& engine, const BuildRequest& request);

// The same, with the engine's progress lines handed to `progress` (on a
// thread of its own) as the build goes; every line has been handed on when
// it returns.  Sets LUMORA_PROGRESS_FD for the call: only where no other
// build runs in the process at the same time.
BuildOutcome runEngine(const EngineLibrary& engine, const BuildRequest& request, const ProgressCallback& progress);

}  // namespace lumora
