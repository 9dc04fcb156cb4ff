// Build time of the engine on the benchmark problems.  The engine's progress
// text is sent to /dev/null during the builds.
//
// The search is measured against the plain search (every candidate built in
// full) on the same problem in the same run, so the ratio does not depend on
// the machine's load; thread scaling is measured the same way, against one
// thread.  Filter with --benchmark_filter: the plain search of the largest
// case takes minutes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "binding/engine_binding.h"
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

// --- Through the C interface, as the programs call it -----------------------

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

// --- Through the construction itself ----------------------------------------

struct Timed {
    double seconds = 0;
    lumora::engine::Construccion result;
};

// One build with `threads` threads (0: every processor the process may use),
// by the plain search when `plain` is set.
Timed buildOnce(const Problem& p, int threads, bool plain) {
    Timed t;
    SilencedStdout quiet;
    t.result.threads = threads > 0 ? threads : lumora::engine::available_threads();
    t.result.busqueda_exhaustiva = plain;
    const auto start = std::chrono::steady_clock::now();
    const int32_t code = lumora::engine::construir_red(t.result, p.n, p.numEx(), p.numXx(), p.strip1, p.strip0,
                                                       p.ones.data(), p.zeros.data());
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (code != LUMORA_OK) throw std::runtime_error("the engine did not build the network");
    return t;
}

bool sameNetwork(const lumora::engine::Construccion& a, const lumora::engine::Construccion& b) {
    return a.capa1 == b.capa1 && a.capa2 == b.capa2 && a.capa3 == b.capa3;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Problem versusProblem(int which) {
    switch (which) {
        case 0: return lumora::testing::randomProblem(11, 60, 400, 400);
        case 1: return lumora::testing::xorProblem(9);
        default: return lumora::testing::randomProblem(11, 10, 400, 400);
    }
}

// One thread, the search against the plain search on the same problem.  Each
// iteration times the search; the plain search runs once, after them.
void BM_VersusPlainSearch(benchmark::State& state) {
    static const char* const kNames[] = {"random d60 400+400", "XOR-9 all 512", "random d10 400+400"};
    const int which = static_cast<int>(state.range(0));
    const Problem p = versusProblem(which);
    state.SetLabel(kNames[which]);
    std::vector<double> times;
    Timed last;
    for (auto _ : state) {
        last = buildOnce(p, 1, false);
        times.push_back(last.seconds);
        state.SetIterationTime(last.seconds);
    }
    const Timed plain = buildOnce(p, 1, true);
    if (!sameNetwork(last.result, plain.result)) state.SkipWithError("the networks differ");
    state.counters["H"] = last.result.H;
    state.counters["plain_s"] = plain.seconds;
    state.counters["search_s"] = median(times);
    state.counters["ratio"] = plain.seconds / median(times);
}

// The complete parity problem at a given number of threads (0: all the
// processors this process may use).
void BM_XorAllThreads(benchmark::State& state) {
    const auto d = static_cast<int>(state.range(0));
    const auto threads = static_cast<int>(state.range(1));
    const Problem p = lumora::testing::xorProblem(d);
    int H = 0;
    for (auto _ : state) {
        const Timed t = buildOnce(p, threads, false);
        state.SetIterationTime(t.seconds);
        H = t.result.H;
    }
    state.counters["H"] = H;
    state.counters["threads"] = threads > 0 ? threads : lumora::engine::available_threads();
}

// XOR-10 at one thread, at 8 and at every processor, in one run: the speed-ups
// as ratios of medians, and the networks compared bit for bit.
void BM_Xor10Scaling(benchmark::State& state) {
    const Problem p = lumora::testing::xorProblem(10);
    const int all = lumora::engine::available_threads();
    std::vector<double> one, eight, every;
    bool same = true;
    for (auto _ : state) {
        const Timed a = buildOnce(p, 1, false);
        const Timed b = buildOnce(p, 8, false);
        const Timed c = buildOnce(p, all, false);
        same = same && sameNetwork(a.result, b.result) && sameNetwork(a.result, c.result);
        one.push_back(a.seconds);
        eight.push_back(b.seconds);
        every.push_back(c.seconds);
        state.SetIterationTime(a.seconds + b.seconds + c.seconds);
    }
    if (!same) state.SkipWithError("the networks differ between thread counts");
    state.counters["t1_s"] = median(one);
    state.counters["t8_s"] = median(eight);
    state.counters["tall_s"] = median(every);
    state.counters["threads"] = all;
    state.counters["8_vs_1"] = median(one) / median(eight);
    state.counters["all_vs_8"] = median(eight) / median(every);
}

// The largest random case, on every processor.
void BM_RandomD10Large(benchmark::State& state) {
    const Problem p = lumora::testing::randomProblem(11, 10, 1000, 1000);
    int H = 0;
    for (auto _ : state) {
        const Timed t = buildOnce(p, 0, false);
        state.SetIterationTime(t.seconds);
        H = t.result.H;
    }
    state.counters["H"] = H;
    state.counters["threads"] = lumora::engine::available_threads();
}

}  // namespace

BENCHMARK(BM_Xor8All)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xor9First150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sonar208)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Random)->Args({10, 200})->Args({30, 400})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VersusPlainSearch)
    ->ArgName("case")
    ->DenseRange(0, 2)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XorAllThreads)
    ->ArgNames({"dim", "threads"})
    ->ArgsProduct({{9, 10}, {1, 2, 4, 8, 12, 0}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xor10Scaling)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomD10Large)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
