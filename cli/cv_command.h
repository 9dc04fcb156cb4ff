// lumora-cli cv: stratified K-fold cross-validation over strip pairs.
// Its options, for the code and tests that read them; the options are
// declared and run in cv_command.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_options.h"
#include "data/repeated_rows.h"
#include "model/model.h"
#include "evaluation/classification_metrics.h"

namespace lumora::cli {

struct CvOptions : CommonOptions {
    std::filesystem::path training;
    InputChoice choice;
    // A vector with more than one label: refused, dropped or given to its majority.
    ConflictRule onConflict = ConflictRule::Error;
    BuildTolerance tolerance;
    BuildEnsemble ensemble;  // its bags drawn from --seed
    int folds = kDefaultFolds;
    std::uint32_t seed = kDefaultFoldSeed;
    std::vector<StripPair> strips;  // empty: the default pair
    bool grid = false;
    // A grid of the user's: every Strip1 with every Strip0.
    std::vector<float> strip1s;
    std::vector<float> strip0s;
    std::optional<int> threads;
    std::optional<int> jobs;  // builds side by side; empty: one per usable processor
    // Min-max scaling fitted on each fold's training rows: 0 for 0:1, 1 for -1:1.
    ScaleChoice scale = ScaleChoice::ByDefault;
    // More than two classes: one network per pair, or per class against the rest.
    MultiClass multiClass = MultiClass::OneVsOne;
    bool json = false;
};

// The fixed grid of strip pairs that `cv --grid` tries.
std::vector<StripPair> stripGrid();

int runCv(const CvOptions& options, const CommandRun& run);

}  // namespace lumora::cli
