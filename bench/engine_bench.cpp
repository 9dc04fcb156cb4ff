// Build time of the engine on the benchmark problems, one build per iteration.
// The engine's progress text is sent to /dev/null during the builds.
#include <cstdio>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "build/engine_binding.h"
#include "regions.h"
#include "state.h"
#include "support/problems.h"
#include "workers.h"

namespace {

using lumora::testing::Problem;

const lumora::EngineLibrary& engine() {
    static lumora::EngineLibrary library(LUMORA_APP_DIR);
    static const std::string error = library.load();
    if (!error.empty()) throw std::runtime_error(error);
    return library;
}

class SilencedStdout {
public:
    SilencedStdout() {
        std::fflush(stdout);
        saved_ = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~SilencedStdout() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_ = -1;
};

void runBuilds(benchmark::State& state, const Problem& p) {
    const lumora::BuildRequest request{p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data()};
    int H = 0;
    int C = 0;
    for (auto _ : state) {
        SilencedStdout quiet;
        const lumora::BuildOutcome out = lumora::runEngine(engine(), request);
        if (out.result != LUMORA_OK) {
            state.SkipWithError("the engine did not build the network");
            return;
        }
        H = out.shapes[0].rows;
        C = out.shapes[1].rows;
        benchmark::DoNotOptimize(out.layers[0].data());
    }
    state.counters["H"] = H;
    state.counters["C"] = C;
    state.counters["vectors"] = p.numEx() + p.numXx();
}

void BM_Xor8All(benchmark::State& state) {
    static const Problem p = lumora::testing::xorProblem(8);
    runBuilds(state, p);
}

void BM_Xor9First150(benchmark::State& state) {
    static const Problem p = lumora::testing::xorProblem(9, 150, 150);
    runBuilds(state, p);
}

void BM_Sonar208(benchmark::State& state) {
    static const Problem p = lumora::testing::sonarProblem();
    runBuilds(state, p);
}

void BM_Random(benchmark::State& state) {
    const auto n = static_cast<int16_t>(state.range(0));
    const auto count = static_cast<int>(state.range(1));
    const Problem p = lumora::testing::randomProblem(11, n, count, count);
    runBuilds(state, p);
}

// The complete parity problem at a given number of threads (0: all the
// processors this process may use), through the construction itself.
void BM_XorAllThreads(benchmark::State& state) {
    const auto d = static_cast<int>(state.range(0));
    const auto threads = static_cast<int>(state.range(1));
    const Problem p = lumora::testing::xorProblem(d);
    int H = 0;
    for (auto _ : state) {
        SilencedStdout quiet;
        lumora::engine::Construccion s;
        s.hilos = threads;
        if (lumora::engine::construir_red(s, p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(),
                                          p.zeros.data()) != 0) {
            state.SkipWithError("the engine did not build the network");
            return;
        }
        H = s.H;
    }
    state.counters["H"] = H;
    state.counters["threads"] = threads > 0 ? threads : lumora::engine::hilos_disponibles();
}

}  // namespace

BENCHMARK(BM_XorAllThreads)
    ->ArgNames({"dim", "threads"})
    ->ArgsProduct({{9, 10}, {1, 2, 4, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Xor8All)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xor9First150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sonar208)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Random)->Args({10, 200})->Args({30, 400})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
