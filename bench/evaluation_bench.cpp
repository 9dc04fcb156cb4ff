// Evaluation of a network on a test set of 10001 rows (the reader's limit),
// the eva text of the evaluated grid, and the weight-file writer.
#include <random>

#include <benchmark/benchmark.h>

#include "support/random_vector_set.h"

#include "data/vector_grid.h"
#include "evaluation/eva_file.h"
#include "evaluation/evaluation_run.h"
#include "weights/weight_writer.h"

namespace {

using namespace lumora;

constexpr int kDimension = 60;  // as the sonar files
constexpr int kTestRows = 10001;

LayerMatrix randomLayer(std::mt19937& random, int rows, int cols) {
    std::uniform_real_distribution<float> weight(-1.0f, 1.0f);
    LayerMatrix layer{static_cast<std::int16_t>(rows), static_cast<std::int16_t>(cols), {}};
    for (int i = 0; i < rows * cols; ++i) layer.values.push_back(weight(random));
    return layer;
}

// H first-layer neurons and C cells over kDimension inputs.
NetworkWeights randomNetwork(int H, int C) {
    std::mt19937 random(11);
    NetworkWeights network;
    network.layers = {randomLayer(random, H, kDimension + 1), randomLayer(random, C, H + 1),
                      randomLayer(random, 1, C + 1)};
    return network;
}

const VectorSet& testSet() {
    static const VectorSet set = testing::randomVectorSet(5, kDimension, kTestRows, 2, 0.0f, 1.0f);
    return set;
}

void BM_PnnRun(benchmark::State& state) {
    const auto network = randomNetwork(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(runPnnEvaluation(network, testSet(), DecimalSymbol::Point));
}
BENCHMARK(BM_PnnRun)->Args({24, 2})->Args({300, 20})->Unit(benchmark::kMillisecond);

void BM_SnnRun(benchmark::State& state) {
    const auto network = randomNetwork(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(runSnnEvaluation(network, testSet(), DecimalSymbol::Point));
}
BENCHMARK(BM_SnnRun)->Args({24, 2})->Args({300, 20})->Unit(benchmark::kMillisecond);

// Recounting at a moved cutoff: what every step of a cutoff bar costs.
void BM_SnnRecount(benchmark::State& state) {
    auto run = *runSnnEvaluation(randomNetwork(24, 2), testSet(), DecimalSymbol::Point);
    int a = 50;
    for (auto _ : state) {
        moveCutoff1(run, testSet(), a, DecimalSymbol::Point);
        a = a == 99 ? 50 : a + 1;
    }
}
BENCHMARK(BM_SnnRecount)->Unit(benchmark::kMicrosecond);

// The test grid's texts filled, the outputs set and the eva text made.
void BM_EvaText(benchmark::State& state) {
    const auto run = *runSnnEvaluation(randomNetwork(24, 2), testSet(), DecimalSymbol::Point);
    for (auto _ : state) {
        GridTexts grid = testGridTexts(testSet(), DecimalSymbol::Point);
        setActualOutputs(grid, run);
        benchmark::DoNotOptimize(evaFileText(grid));
    }
}
BENCHMARK(BM_EvaText)->Unit(benchmark::kMillisecond);

void BM_HvsText(benchmark::State& state) {
    const auto network = randomNetwork(300, 20);
    for (auto _ : state) benchmark::DoNotOptimize(hvsFileText(network, DecimalSymbol::Point));
}
BENCHMARK(BM_HvsText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
