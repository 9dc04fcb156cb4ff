// lumora-cli cv --grid with 5 folds: 25 strip pairs, 125 builds, on the
// generated sonar file (208 vectors of dimension 60) and on a made-up set of
// 2000 vectors of dimension 8 whose class follows a plane.  One run each.
// The made-up set runs one build at a time on every core (--jobs 1) and six
// builds side by side on one core each (--jobs 6): their ratio is what
// running folds x pairs side by side gains.
#include <random>
#include <sstream>

#include <benchmark/benchmark.h>

#include "cli/cli.h"
#include "data/row_vectors.h"
#include "generator/vpo_forge.h"
#include "support/temp_folder.h"

namespace {

using lumora::DecimalSymbol;

const lumora::testing::TempFolder& folder() {
    static const lumora::testing::TempFolder files;
    return files;
}

std::string madeUpText() {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> component(0.0f, 1.0f);
    lumora::RowVectors rows;
    rows.dimension = 8;
    std::vector<float> x(8);
    for (int i = 0; i < 2000; ++i) {
        for (auto& v : x) v = component(random);
        rows.add(x, static_cast<std::int8_t>(x[0] + x[1] + 0.3f * x[2] > 1.15f));
    }
    return lumora::vpoFileText(rows, DecimalSymbol::Point);
}

void runGrid(benchmark::State& state, const std::filesystem::path& file, std::vector<std::string> extra = {}) {
    lumora::NumberFormatProbeResult format;
    format.accepted = true;
    format.decimalSymbol = DecimalSymbol::Point;
    format.groupingSymbol = lumora::GroupingSymbol::Comma;
    const lumora::cli::CliContext context{format, LUMORA_APP_DIR, false, {}};
    std::vector<std::string> args{"cv", file.string(), "--grid", "--folds", "5", "--json", "-q"};
    args.insert(args.end(), extra.begin(), extra.end());
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        if (lumora::cli::runCli(args, out, err, context) != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        benchmark::DoNotOptimize(out.str());
    }
}

void BM_CvGridSonar(benchmark::State& state) {
    lumora::UniformSource random(1);
    static const auto file =
        folder().write("sonar.vpo", lumora::sonarFileText(lumora::SonarSet::All, 1, DecimalSymbol::Point, random));
    runGrid(state, file);
}
BENCHMARK(BM_CvGridSonar)->Unit(benchmark::kSecond)->Iterations(1);

void BM_CvGridMadeUp2000(benchmark::State& state) {
    static const auto file = folder().write("made_up_2000.vpo", madeUpText());
    runGrid(state, file, {"--jobs", std::to_string(state.range(0))});
}
BENCHMARK(BM_CvGridMadeUp2000)->ArgName("jobs")->Arg(1)->Arg(6)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
