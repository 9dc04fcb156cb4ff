/*
 * Finds the engine library, loads it at run time and runs builds through its two entry points.
 * EngineLibrary::load must have succeeded before runEngine is called, because callEngine uses the
 * stored function pointers without testing them. Both forms of runEngine end in callEngine and
 * differ in what LUMORA_PROGRESS_FD holds during the call. That variable belongs to the whole
 * process, so builds must not overlap.
 */
#include "binding/engine_binding.h"

#include <thread>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace lumora {

namespace {

#if defined(_WIN32)
void* openLibrary(const std::filesystem::path& path, std::string& reason) {
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) reason = "system error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}
void* findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* openLibrary(const std::filesystem::path& path, std::string& reason) {
    // RTLD_NOW resolves the library's undefined functions here, so one that cannot be resolved is
    // a load error and not a crash in the middle of a build.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        reason = error != nullptr ? error : "unknown error";
    }
    return handle;
}
void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void closeLibrary(void* handle) { dlclose(handle); }
#endif

}  // namespace

std::string engineLibraryFileName() {
#if defined(_WIN32)
    return "Lumora.dll";
#elif defined(__APPLE__)
    return "libLumora.dylib";
#else
    // The SONAME: present wherever the engine is installed, also without the
    // development link libLumora.so.
    return "libLumora.so." LUMORA_ENGINE_SOVERSION;
#endif
}

EngineLibrary::EngineLibrary(std::filesystem::path applicationFolder) : folder_(std::move(applicationFolder)) {}

EngineLibrary::~EngineLibrary() {
    // Function pointers obtained from this object point into the library, so they must not be used
    // after it is destroyed.
    if (handle_ != nullptr) closeLibrary(handle_);
}

std::string EngineLibrary::load() {
    if (loaded()) return {};
    const std::string name = engineLibraryFileName();
    // The handle survives a failed symbol lookup: a later call skips the search and only looks up
    // the entry points again.
    if (handle_ == nullptr) {
        std::string besideProgram;
        std::error_code ec;
        // Beside the program in the build's bin/; in ../lib when installed.
        for (const auto& folder : {folder_, folder_ / LUMORA_LIBDIR_FROM_BINDIR}) {
            const auto local = folder / name;
            // The error_code form of exists does not throw, so a folder that cannot be examined
            // counts as one without the library. A file that is there but does not open leaves its
            // reason, and the search goes on.
            if (handle_ == nullptr && std::filesystem::exists(local, ec)) handle_ = openLibrary(local, besideProgram);
        }
        std::string onSearchPath;
        if (handle_ == nullptr) handle_ = openLibrary(name, onSearchPath);
        if (handle_ == nullptr) {
            // The reason for a file found beside the program and refused goes before that of the
            // search path.
            const std::string& reason = besideProgram.empty() ? onSearchPath : besideProgram;
            return "Could not load the network engine " + name + ": " + reason;
        }
    }
    calcularRed_ = reinterpret_cast<LumoraCalcularRedFn>(findSymbol(handle_, "CalcularRed"));
    obtenerCapas_ = reinterpret_cast<LumoraObtenerCapasFn>(findSymbol(handle_, "ObtenerCapas"));
    const char* missing = calcularRed_ == nullptr ? "CalcularRed" : obtenerCapas_ == nullptr ? "ObtenerCapas" : nullptr;
    if (missing != nullptr) {
        calcularRed_ = nullptr;
        obtenerCapas_ = nullptr;
        return "The network engine " + name + " has no entry point " + missing + ".";
    }
    return {};
}

std::uint64_t engineTableBytes(std::int64_t numEx, std::int64_t numXx) {
    // hardware_concurrency may return 0 when the number is not known; that counts as one thread.
    const unsigned threads = std::thread::hardware_concurrency();
    return LumoraBuildBytes(numEx, numXx, threads > 0 ? static_cast<int>(threads) : 1);
}

namespace {

BuildOutcome callEngine(const EngineLibrary& engine, const BuildRequest& request) {
    BuildOutcome out;
    int16_t reserved[3] = {0, 0, 0};
    // Columns go before rows in each pair of arguments, the reverse of the member order in
    // LayerShape.
    out.result = engine.calcularRed()(
        request.dimension, request.numEx, request.numXx, request.strip1, request.strip0, request.ex, request.xx,
        &out.shapes[0].cols, &out.shapes[0].rows, &out.shapes[1].cols, &out.shapes[1].rows, &out.shapes[2].cols,
        &out.shapes[2].rows, &out.hours, &out.minutes, &out.seconds, &out.dmin, &out.g1, &out.g2, &out.g3,
        &reserved[0], &reserved[1], &reserved[2]);
    if (out.result != LUMORA_OK) return out;
    // ObtenerCapas is given no buffer sizes, so each buffer must have its full size before the
    // call: 3 rows of 4 columns make 12 floats.
    for (int layer = 0; layer < 3; ++layer)
        out.layers[layer].assign(static_cast<std::size_t>(out.shapes[layer].rows) * out.shapes[layer].cols, 0.0f);
    engine.obtenerCapas()(out.layers[0].data(), out.layers[1].data(), out.layers[2].data());
    return out;
}

}  // namespace

BuildOutcome runEngine(const EngineLibrary& engine, const BuildRequest& request) {
    // A named object, so that the variable stays cleared until callEngine has returned; an unnamed
    // temporary would restore it before the call.
    const ProgressEnvironment none(-1);
    return callEngine(engine, request);
}

BuildOutcome runEngine(const EngineLibrary& engine, const BuildRequest& request, const ProgressCallback& progress) {
    ProgressListener listener(progress);
    BuildOutcome out;
    {
        // The inner block restores the variable before finish closes the pipe, so it does not go
        // on naming a closed descriptor.
        const ProgressEnvironment environment(listener.writeDescriptor());
        out = callEngine(engine, request);
    }
    listener.finish();
    return out;
}

}  // namespace lumora
