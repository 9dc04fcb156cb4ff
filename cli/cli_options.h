// The command line of lumora-cli, parsed into plain values.  Nothing here
// reads a file: ranges that depend on a file are checked by the commands.
//
// Adding a command: a struct of its options below (deriving from
// CommonOptions), an alternative in ParsedCommandLine, and one add...Command
// function in cli_options.cpp that declares its options.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/number_format.h"

namespace lumora::cli {

// Options every command takes, before or after the command's name.
struct CommonOptions {
    bool quiet = false;                    // only errors on standard error
    std::optional<DecimalSymbol> decimal;  // number format of vpo files, over the locale's
};

enum class InputFormat { Guess, Vpo, Csv, Libsvm, Table };

// How a foreign file is read: its format and where its labels are.
struct InputChoice {
    InputFormat format = InputFormat::Guess;
    std::optional<int> labelColumn;  // 1-based; empty: the last
    bool labelFirst = false;
    std::optional<std::string> positive;
    std::optional<bool> header;  // empty: guessed from the first row
};

struct BuildOptions : CommonOptions {
    std::filesystem::path training;
    InputChoice choice;
    std::optional<std::int16_t> ones;
    std::optional<std::int16_t> zeros;
    float strip1 = 0.311f;  // any width inside the engine's range, not only thousandths
    float strip0 = 0.301f;
    // Every vector is used unless the window's selection is asked for.
    bool windowSelection = false;
    std::optional<std::filesystem::path> hvs;
    std::optional<std::filesystem::path> sgm;
    std::optional<std::int16_t> error;  // hundredths, the E control's value
    std::optional<int> threads;
    bool json = false;
    std::optional<std::filesystem::path> model;  // the model file
    // The model's scaling: fitted on the training rows and applied to them
    // (--scale), or the parameters the rows were already scaled with.
    std::optional<int> scaleRange;  // 0: 0:1, 1: -1:1
    std::optional<std::filesystem::path> scaledWith;
};

enum class KindChoice { FromExtension, Pnn, Snn };

struct EvaluateOptions : CommonOptions {
    std::filesystem::path network;
    std::filesystem::path test;
    InputChoice choice;
    KindChoice kind = KindChoice::FromExtension;
    std::optional<std::int16_t> cutoff1;  // hundredths
    std::optional<std::int16_t> cutoff0;
    std::optional<std::filesystem::path> eva;
    bool json = false;
};

struct ConvertOptions : CommonOptions {
    std::filesystem::path input;
    std::filesystem::path output = "-";
    InputChoice choice;
};

struct PredictOptions : CommonOptions {
    std::filesystem::path network;
    std::filesystem::path input;
    InputChoice choice;
    KindChoice kind = KindChoice::FromExtension;
    std::filesystem::path output = "-";
    bool json = false;
    // A row that cannot be predicted gets an empty output line (JSON: null)
    // in its place; without it such a row is an error naming its line.
    bool emptyForMissing = false;
    bool proba = false;  // a model's class probabilities after each label
};

enum class ScaleRange { ZeroToOne, MinusOneToOne };

struct ScaleOptions : CommonOptions {
    std::filesystem::path input;
    InputChoice choice;
    std::filesystem::path output = "-";
    ScaleRange range = ScaleRange::ZeroToOne;
    std::optional<std::filesystem::path> save;
    std::optional<std::filesystem::path> restore;
};

// Strip1 and Strip0, as the engine takes them.
using StripPair = std::pair<float, float>;

struct CvOptions : CommonOptions {
    std::filesystem::path training;
    InputChoice choice;
    int folds = 5;
    std::uint32_t seed = 0;
    std::vector<StripPair> strips;  // empty: the default pair
    bool grid = false;
    // A grid of the user's: every Strip1 with every Strip0.
    std::vector<float> strip1s;
    std::vector<float> strip0s;
    std::optional<int> threads;
    std::optional<int> jobs;  // builds side by side; empty: one per usable processor
    // Min-max scaling fitted on each fold's training rows: 0 for 0:1, 1 for -1:1.
    std::optional<int> scaleRange;
    bool json = false;
};

struct ExportOptions : CommonOptions {
    std::filesystem::path model;
    std::optional<std::filesystem::path> hvs;
    std::optional<std::filesystem::path> sgm;
    std::optional<int> network;  // 1-based, for a model of several networks
    std::optional<std::filesystem::path> scaling;  // the model's scaling as a parameter file of scale
};

// The pictures: the network over its two-dimensional data, or the SNN
// outputs of a test set.
struct PlotOptions : CommonOptions {
    std::filesystem::path network;
    std::filesystem::path data;
    std::optional<std::filesystem::path> picture;
    std::optional<std::pair<int, int>> size;  // width and height in pixels
    bool outputs = false;
    // What the network's build used, when the caller tells.
    std::optional<float> strip1;
    std::optional<float> strip0;
    std::optional<std::int16_t> ones;
    std::optional<std::int16_t> zeros;
    bool all = false;
    std::optional<std::int16_t> cutoff1;  // hundredths
    std::optional<std::int16_t> cutoff0;
    InputChoice choice;  // how DATA is read

    bool buildDescribed() const { return strip1 || strip0 || ones || zeros || all; }
};

// The sides --size takes, in pixels.
inline constexpr int kSmallestPictureSide = 200;
inline constexpr int kLargestPictureSide = 8000;

struct ShowHelp {
    std::string text;
};
struct ShowVersion {};

// A command line that cannot be run, and why.
struct UsageError {
    std::string message;
};

using ParsedCommandLine = std::variant<ShowHelp, ShowVersion, BuildOptions, EvaluateOptions, ConvertOptions,
                                       PredictOptions, ScaleOptions, CvOptions, ExportOptions, PlotOptions,
                                       UsageError>;

// `args` without the program name.
ParsedCommandLine parseCommandLine(std::span<const std::string> args);

// The help of the whole program.
std::string usageText();

// A decimal text with "." or "," as the multiple of 10^-decimals it names
// exactly ("0.311" with 3 decimals is 311; ".5" with 2 is 50); empty for
// anything else.
std::optional<int> parseFixedUnits(std::string_view text, int decimals);

// A strip width: a decimal text with "." or "," strictly between 0 and 1
// (0.3115 too); empty for anything else.
std::optional<float> parseStripWidth(std::string_view text);

// A strip width as the user wrote it: three decimals for whole thousandths
// (0.311, as the window's labels), else its shortest exact text (0.3115).
std::string stripText(float width, DecimalSymbol decimal);

// Sets the InputChoice option `option` (--format, --label-column or
// --positive) to `value`; the problem with the value, if any.  For a
// command whose options are not parsed by the common command line.
std::optional<std::string> setInputChoice(std::string_view option, const std::string& value, InputChoice& choice);

// The fixed grid of strip pairs that `cv --grid` tries.
std::vector<StripPair> stripGrid();

// Most threads --threads takes.
inline constexpr int kMostThreads = 1024;

}  // namespace lumora::cli
