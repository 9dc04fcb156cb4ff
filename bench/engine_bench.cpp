// Build time of the engine on the benchmark problems.  The engine's progress
// text is sent to /dev/null during the builds.
//
// The search is measured against the plain search (every candidate built in
// full) on the same problem in the same run, so the ratio does not depend on
// the machine's load; thread scaling is measured the same way, against one
// thread, and the engine against an earlier build of it (a folder holding
// its libLumora.so.1, named by LUMORA_BENCH_REFERENCE_ENGINE).  Filter with
// --benchmark_filter: the plain search of the largest case takes minutes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <filesystem>
#include <utility>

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

// A synthetic classification set of the kind people try first: two classes,
// each two Gaussian clusters around vertices of a hypercube in `informative`
// dimensions, two redundant components (mixtures of the informative ones),
// the rest noise, 1 % of the labels drawn again at random, and every
// component scaled to [0, 1] over the set.
Problem classificationProblem(unsigned seed, int rows, int dimension, int informative) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const int redundant = std::min(2, dimension - informative);
    constexpr int kClusters = 4;  // two per class
    std::vector<std::vector<double>> centres(kClusters, std::vector<double>(informative));
    std::vector<std::vector<double>> mixing(kClusters, std::vector<double>(informative * informative));
    for (int k = 0; k < kClusters; ++k) {
        for (double& c : centres[k]) c = uniform(random) < 0.5 ? -1.0 : 1.0;
        for (double& m : mixing[k]) m = 2.0 * uniform(random) - 1.0;
    }
    std::vector<double> redundancy(static_cast<std::size_t>(redundant * informative));
    for (double& m : redundancy) m = 2.0 * uniform(random) - 1.0;
    std::vector<std::vector<double>> table(static_cast<std::size_t>(rows), std::vector<double>(dimension));
    std::vector<int> labels(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const int cluster = row % kClusters;
        labels[row] = cluster / 2;
        std::vector<double> z(informative);
        for (double& v : z) v = normal(random);
        auto& x = table[row];
        for (int i = 0; i < informative; ++i) {
            double v = centres[cluster][i];
            for (int j = 0; j < informative; ++j) v += mixing[cluster][i * informative + j] * z[j];
            x[i] = v;
        }
        for (int r = 0; r < redundant; ++r) {
            double v = 0;
            for (int i = 0; i < informative; ++i) v += redundancy[r * informative + i] * x[i];
            x[informative + r] = v;
        }
        for (int k = informative + redundant; k < dimension; ++k) x[k] = normal(random);
        if (uniform(random) < 0.01) labels[row] = uniform(random) < 0.5 ? 0 : 1;
    }
    Problem p;
    p.n = static_cast<int16_t>(dimension);
    for (int k = 0; k < dimension; ++k) {
        double lo = table[0][k];
        double hi = table[0][k];
        for (const auto& x : table) {
            lo = std::min(lo, x[k]);
            hi = std::max(hi, x[k]);
        }
        for (auto& x : table) x[k] = (x[k] - lo) / (hi - lo);
    }
    for (int row = 0; row < rows; ++row)
        for (const double v : table[row]) (labels[row] == 1 ? p.ones : p.zeros).push_back(static_cast<float>(v));
    return p;
}

// --- Against an earlier build of the engine ---------------------------------

// The engine named by LUMORA_BENCH_REFERENCE_ENGINE, or none.
const lumora::EngineLibrary* referenceEngine() {
    static const lumora::EngineLibrary* library = [] {
        const char* folder = std::getenv("LUMORA_BENCH_REFERENCE_ENGINE");
        if (folder == nullptr || *folder == '\0') return static_cast<lumora::EngineLibrary*>(nullptr);
        static lumora::EngineLibrary loaded{std::filesystem::path(folder)};
        const std::string error = loaded.load();
        if (!error.empty()) throw std::runtime_error(error);
        return &loaded;
    }();
    return library;
}

struct TimedOutcome {
    double seconds = 0;
    lumora::BuildOutcome out;
};

TimedOutcome timeBuild(const lumora::EngineLibrary& library, const Problem& p) {
    const lumora::BuildRequest request{p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data()};
    SilencedStdout quiet;
    const auto start = std::chrono::steady_clock::now();
    TimedOutcome t{0, lumora::runEngine(library, request)};
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return t;
}

Problem referenceProblem(int which) {
    switch (which) {
        case 0: return lumora::testing::randomProblem(11, 10, 1000, 1000);
        case 1: return classificationProblem(5, 2000, 20, 10);
        case 2: return classificationProblem(5, 5000, 20, 10);
        default: return classificationProblem(5, 3000, 20, 10);
    }
}

// Every processor, this engine against the reference engine on the same
// problem, one build each, one after the other; the networks are compared.
void BM_VersusReferenceEngine(benchmark::State& state) {
    static const char* const kNames[] = {"random d10 1000+1000", "synthetic 2000 rows x 20", "synthetic 5000 rows x 20",
                                         "synthetic 3000 rows x 20"};
    const int which = static_cast<int>(state.range(0));
    state.SetLabel(kNames[which]);
    const lumora::EngineLibrary* reference = referenceEngine();
    if (reference == nullptr) {
        state.SkipWithError("LUMORA_BENCH_REFERENCE_ENGINE names no engine folder");
        return;
    }
    const Problem p = referenceProblem(which);
    TimedOutcome now;
    for (auto _ : state) {
        now = timeBuild(engine(), p);
        state.SetIterationTime(now.seconds);
    }
    const TimedOutcome before = timeBuild(*reference, p);
    if (now.out.result != LUMORA_OK || before.out.result != LUMORA_OK) {
        state.SkipWithError("a build failed");
        return;
    }
    for (int layer = 0; layer < 3; ++layer)
        if (now.out.layers[layer] != before.out.layers[layer]) state.SkipWithError("the networks differ");
    state.counters["H"] = now.out.shapes[0].rows;
    state.counters["C"] = now.out.shapes[1].rows;
    state.counters["now_s"] = now.seconds;
    state.counters["reference_s"] = before.seconds;
    state.counters["ratio"] = before.seconds / now.seconds;
    state.counters["threads"] = lumora::engine::available_threads();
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

// Growth of one build's time with the number of vectors: random d10 sets of
// 250, 500, ... per class up to the argument, every processor, in one run;
// the exponent between two sizes is log(t2 / t1) / log 2.
void BM_Growth(benchmark::State& state) {
    const auto largest = static_cast<int>(state.range(0));
    std::vector<std::pair<int, double>> times;
    for (auto _ : state) {
        times.clear();
        double total = 0;
        for (int count = 250; count <= largest; count *= 2) {
            const Timed t = buildOnce(lumora::testing::randomProblem(11, 10, count, count), 0, false);
            times.emplace_back(count, t.seconds);
            total += t.seconds;
        }
        state.SetIterationTime(total);
    }
    for (std::size_t k = 0; k < times.size(); ++k) {
        const std::string count = std::to_string(times[k].first);
        std::string time_name = "t";
        time_name.append(count).append("_s");
        state.counters[time_name] = times[k].second;
        if (k == 0) continue;
        std::string growth_name = "exp_";
        growth_name.append(count);
        state.counters[growth_name] = std::log(times[k].second / times[k - 1].second) / std::log(2.0);
    }
}

// Synthetic tables of 3000, 5000, 7000 and 10001 rows (20 components, 10
// informative), every processor, one build each in one run, up to the
// argument.  A unit of work is one step's (1-vec, 0-vec) pair: the build's
// time over H N1 N0 is its cost, and unit_<rows>_vs_<previous> is that cost
// against the previous size's (1 when each unit costs the same at every size); exp_<rows>
// is the growth exponent of the time against the rows.
void BM_GrowthSynthetic(benchmark::State& state) {
    const auto largest = static_cast<int>(state.range(0));
    struct Size {
        int rows;
        double seconds;
        int H;
        int64_t steps;
        double unit_ns;
    };
    std::vector<Size> sizes;
    for (auto _ : state) {
        sizes.clear();
        double total = 0;
        for (const int rows : {3000, 5000, 7000, 10001}) {
            if (rows > largest) break;
            const Problem p = classificationProblem(5, rows, 20, 10);
            const Timed t = buildOnce(p, 0, false);
            const double units = static_cast<double>(t.result.H) * p.numEx() * p.numXx();
            sizes.push_back({rows, t.seconds, t.result.H, t.result.pasos, 1e9 * t.seconds / units});
            total += t.seconds;
        }
        state.SetIterationTime(total);
    }
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const std::string rows = std::to_string(sizes[k].rows);
        state.counters["H_" + rows] = sizes[k].H;
        state.counters["steps_" + rows] = static_cast<double>(sizes[k].steps);
        state.counters["t" + rows + "_s"] = sizes[k].seconds;
        state.counters["unit_ns_" + rows] = sizes[k].unit_ns;
        if (k == 0) continue;
        state.counters["exp_" + rows] = std::log(sizes[k].seconds / sizes[k - 1].seconds) /
                                        std::log(static_cast<double>(sizes[k].rows) / sizes[k - 1].rows);
        state.counters["unit_" + rows + "_vs_" + std::to_string(sizes[k - 1].rows)] = sizes[k].unit_ns / sizes[k - 1].unit_ns;
    }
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
BENCHMARK(BM_VersusReferenceEngine)
    ->ArgName("case")
    ->DenseRange(0, 3)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowthSynthetic)->Arg(3000)->Arg(7000)->Arg(10001)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Growth)->Arg(1000)->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
