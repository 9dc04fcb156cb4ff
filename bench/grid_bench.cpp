// The window's grids at their largest: a training or test set of 10001 rows
// of dimension 60 filled into its grid and painted, a scroll step, and an
// evaluation of all 10001 rows written into the test grid and painted.
#include <QApplication>
#include <QScrollBar>

#include <random>

#include <benchmark/benchmark.h>

#include "support/random_vector_set.h"

#include "shell/grid_fill.h"
#include "shell/grid_view.h"

namespace {

using namespace lumora;

constexpr int kDimension = 60;
constexpr int kRows = 10001;

const VectorSet& largeSet() {
    static const VectorSet set = testing::randomVectorSet(7, kDimension, kRows, 3, -1.0f, 1.0f);
    return set;
}

// A shown grid of the data panel's size; grab() paints it whole.
struct ShownGrid {
    ShownGrid() {
        view.setGeometry(0, 0, 241, 250);
        view.show();
    }
    GridView view{nullptr, 3};
};

// The whole of FillDataGrid and the first paint of the filled grid.
void BM_FillDataGrid(benchmark::State& state) {
    ShownGrid grid;
    const Selection selection{150, 150};
    for (auto _ : state) {
        fillDataGrid(grid.view, largeSet(), selection, DisplayColors{}, GridColumnWidths{}, DecimalSymbol::Point);
        benchmark::DoNotOptimize(grid.view.grab());
    }
}
BENCHMARK(BM_FillDataGrid)->Unit(benchmark::kMillisecond);

void BM_FillTestGrid(benchmark::State& state) {
    ShownGrid grid;
    for (auto _ : state) {
        fillTestGrid(grid.view, largeSet(), DisplayColors{}, GridColumnWidths{}, DecimalSymbol::Point);
        benchmark::DoNotOptimize(grid.view.grab());
    }
}
BENCHMARK(BM_FillTestGrid)->Unit(benchmark::kMillisecond);

// One page down and its paint, over the filled data grid.
void BM_ScrollPage(benchmark::State& state) {
    ShownGrid grid;
    fillDataGrid(grid.view, largeSet(), {150, 150}, DisplayColors{}, GridColumnWidths{}, DecimalSymbol::Point);
    QScrollBar& bar = *grid.view.verticalScrollBar();
    for (auto _ : state) {
        bar.setValue(bar.value() >= bar.maximum() - bar.pageStep() ? 0 : bar.value() + bar.pageStep());
        benchmark::DoNotOptimize(grid.view.grab());
    }
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMicrosecond);

// A selection change of 150 vectors recoloured and painted.
void BM_MarkSelection(benchmark::State& state) {
    ShownGrid grid;
    fillDataGrid(grid.view, largeSet(), {150, 150}, DisplayColors{}, GridColumnWidths{}, DecimalSymbol::Point);
    Selection selection{150, 150};
    for (auto _ : state) {
        const Selection next{static_cast<std::int16_t>(selection.ones == 150 ? 1 : 150), 150};
        markSelection(grid.view.grid(), largeSet(), selection, next);
        benchmark::DoNotOptimize(grid.view.grab());
        selection = next;
    }
}
BENCHMARK(BM_MarkSelection)->Unit(benchmark::kMicrosecond);

// A network of the sonar build's size (H = 24, C = 2) over kDimension inputs.
NetworkWeights sonarSizedNetwork() {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> weight(-1.0f, 1.0f);
    const auto layer = [&](int rows, int cols) {
        LayerMatrix m{static_cast<std::int16_t>(rows), static_cast<std::int16_t>(cols), {}};
        for (int i = 0; i < rows * cols; ++i) m.values.push_back(weight(random));
        return m;
    };
    NetworkWeights network;
    network.layers = {layer(24, kDimension + 1), layer(2, 25), layer(1, 3)};
    return network;
}

// What Evaluate PNN or Evaluate SNN does to the grid: the run, every actual
// output into the grid, and the paint.
void BM_EvaluationShown(benchmark::State& state) {
    const bool snn = state.range(0) == 1;
    ShownGrid grid;
    fillTestGrid(grid.view, largeSet(), DisplayColors{}, GridColumnWidths{}, DecimalSymbol::Point);
    const NetworkWeights network = sonarSizedNetwork();
    for (auto _ : state) {
        const auto run = snn ? runSnnEvaluation(network, largeSet(), DecimalSymbol::Point)
                             : runPnnEvaluation(network, largeSet(), DecimalSymbol::Point);
        showActualOutputs(grid.view.grid(), *run, true);
        benchmark::DoNotOptimize(grid.view.grab());
    }
}
BENCHMARK(BM_EvaluationShown)->Arg(0)->Arg(1)->ArgName("snn")->Unit(benchmark::kMillisecond);

// A step of a cutoff bar: the recount, the new colours and the paint.
void BM_RecountShown(benchmark::State& state) {
    ShownGrid grid;
    fillTestGrid(grid.view, largeSet(), DisplayColors{}, GridColumnWidths{}, DecimalSymbol::Point);
    auto run = *runSnnEvaluation(sonarSizedNetwork(), largeSet(), DecimalSymbol::Point);
    showActualOutputs(grid.view.grid(), run, true);
    int a = 50;
    for (auto _ : state) {
        moveCutoff1(run, largeSet(), a, DecimalSymbol::Point);
        showActualOutputs(grid.view.grid(), run, false);
        benchmark::DoNotOptimize(grid.view.grab());
        a = a == 99 ? 50 : a + 1;
    }
}
BENCHMARK(BM_RecountShown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
