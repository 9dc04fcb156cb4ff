// How long vpoforge takes to write its 75 files (about 10 MB), with and
// without the disk.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "generator/vpo_forge.h"

namespace {

// Times the generator along two independent paths that start from the same seed, 12345. One writes
// the full set of data files to a temporary folder, overwritten on each pass and removed after the
// loop; the other builds a single XOR text in memory.
void BM_WriteAllDataFiles(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "lumora_generator_bench";
    for (auto _ : state) {
        const auto report = lumora::writeDataFiles(folder, lumora::DecimalSymbol::Point, 12345);
        if (!report.failed.empty()) state.SkipWithError("a file could not be written");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteAllDataFiles)->Unit(benchmark::kMillisecond);

void BM_LargestXorFileText(benchmark::State& state) {
    const lumora::XorTable table(lumora::kLastXorDimension);
    lumora::UniformSource random(12345);
    for (auto _ : state) {
        auto text = lumora::xorFileText(table, 5, lumora::DecimalSymbol::Comma, random);
        benchmark::DoNotOptimize(text);
        // SetBytesProcessed replaces the total, so each pass adds its own text length to the sum
        // so far.
        state.SetBytesProcessed(state.bytes_processed() + static_cast<std::int64_t>(text.size()));
    }
}
BENCHMARK(BM_LargestXorFileText)->Unit(benchmark::kMillisecond);

}  // namespace
