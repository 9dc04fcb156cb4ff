// lumora-cli build: the window's Build on labelled rows; one network per pair
// of classes for more than two, and the model file.
// Its options, for the code and tests that read them; the options are
// declared and run in build_command.cpp.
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
#include "data/training_selection.h"

namespace lumora::cli {

struct BuildOptions : CommonOptions {
    std::filesystem::path training;
    InputChoice choice;
    // A vector with more than one label: refused, dropped or given to its majority.
    ConflictRule onConflict = ConflictRule::Error;
    BuildTolerance tolerance;
    BuildEnsemble ensemble;
    std::uint32_t seed = 0;  // of the bags' draws
    std::optional<std::int16_t> ones;
    std::optional<std::int16_t> zeros;
    // Any width inside the engine's range, not only thousandths.
    float strip1 = stripWidth(kDefaultStrip1Thousandths);
    float strip0 = stripWidth(kDefaultStrip0Thousandths);
    // Every vector is used unless the window's selection is asked for.
    bool windowSelection = false;
    std::optional<std::filesystem::path> hvs;
    std::optional<std::filesystem::path> sgm;
    std::optional<std::int16_t> error;  // hundredths, the E control's value
    std::optional<int> threads;
    bool json = false;
    std::optional<std::filesystem::path> model;  // the model file
    bool probability = false;  // calibrated probabilities in the model file
    // The model's scaling: fitted on the training rows and applied to them
    // (--scale), or the parameters the rows were already scaled with.
    ScaleChoice scale = ScaleChoice::ByDefault;
    // More than two classes: one network per pair, or per class against the rest.
    MultiClass multiClass = MultiClass::OneVsOne;
    std::optional<std::filesystem::path> scaledWith;
};

int runBuild(const BuildOptions& options, const CommandRun& run);

}  // namespace lumora::cli
