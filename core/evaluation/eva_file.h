// The eva file: the test grid's texts after an evaluation run, as a table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "common/replace_file.h"
#include "data/vector_grid.h"
#include "evaluation/evaluation_run.h"
#include "vocabulary/limits.h"

namespace lumora {

// The most vectors an eva file holds: it is the window's test grid written
// out, a row per vector, and the grid's rows are counted in 16 bits.
inline constexpr std::size_t kMostEvaVectors = kMostVectorsOfOneKind;

// Writes the run's actual-output texts into the last column of `grid`, the
// test grid of the run's test set.
void setActualOutputs(GridTexts& grid, const EvaluationRun& run);
void setActualOutputs(GridTexts& grid, std::span<const ActualOutputCell> cells);

// The column width: the longest text of any cell, header row and fixed
// columns included, at least 6.
std::int16_t CalcularMaxLenGridEva(const GridTexts& grid);

// The whole eva text of `grid`: a header line, then one line per vector,
// each ended by CR LF.
std::string evaFileText(const GridTexts& grid);

// Writes the file; an existing file is replaced only once the new one is
// complete.  Running out of memory is a failure with `outOfMemory` set, and
// writes nothing.
WriteOutcome WriteEvaFile(const std::filesystem::path& path, const GridTexts& grid);

// The same for a run without a grid on screen: the test grid's texts of
// `test` with the run's actual outputs, all built here, so that a lack of
// memory for the texts is a failure like any other.
WriteOutcome WriteEvaFile(const std::filesystem::path& path, const VectorSet& test, const EvaluationRun& run,
                          DecimalSymbol decimal);
WriteOutcome WriteEvaFile(const std::filesystem::path& path, const VectorSet& test,
                          std::span<const ActualOutputCell> cells, DecimalSymbol decimal);

}  // namespace lumora
