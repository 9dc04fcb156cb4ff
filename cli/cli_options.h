// The command line of lumora-cli: what every command shares, and the parse
// that yields the chosen command with its options.  Nothing here reads a
// file: ranges that depend on a file are checked by the commands.
//
// Each command declares its own options and runner in its own file (see
// cli/commands.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "common/number_format.h"
#include "model/model.h"

namespace lumora::cli {

struct CommandRun;
class CommandParser;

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

enum class KindChoice { FromExtension, Pnn, Snn };

// Min-max scaling of the rows of a model: fitted on the training rows and
// kept in the model.  A model takes the core's default scaling
// (kDefaultModelScale) unless told otherwise, as the Python classifier
// does; the window's files (hvs, sgm) are built unscaled.
enum class ScaleChoice { ByDefault, None, ZeroToOne, MinusOneToOne };

// The lower bound of a choice's range (the upper is 1); empty: no scaling.
std::optional<float> scaleLowerBound(ScaleChoice choice, bool scaledByDefault);

// Strip1 and Strip0, as the engine takes them.
using StripPair = std::pair<float, float>;

struct ShowHelp {
    std::string text;
};
struct ShowVersion {};

// A command line that cannot be run, and why.
struct UsageError {
    std::string message;
    std::string command;  // the command the line names, when it names one
};

// The command a line names, with its options (the common ones included) and
// the runner its file declared.
struct ChosenCommand {
    std::string name;
    std::shared_ptr<const CommonOptions> options;
    const std::type_info* type = nullptr;  // the options' own struct
    std::function<int(const CommandRun&)> run;
};

using ParsedCommandLine = std::variant<ShowHelp, ShowVersion, ChosenCommand, UsageError>;

// A command's setup: declares its subcommand and options on the parser.
using CommandSetup = void (*)(CommandParser&);

// `args` without the program name, parsed with every command of lumora-cli,
// or with only `commands`.
ParsedCommandLine parseCommandLine(std::span<const std::string> args);
ParsedCommandLine parseCommandLine(std::span<const std::string> args, std::span<const CommandSetup> commands);

// The options of the chosen command when they are an `Options`; null for
// anything else.
template <typename Options>
const Options* optionsOf(const ParsedCommandLine& parsed) {
    const auto* chosen = std::get_if<ChosenCommand>(&parsed);
    if (chosen == nullptr || chosen->type == nullptr || *chosen->type != typeid(Options)) return nullptr;
    return static_cast<const Options*>(chosen->options.get());
}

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

// A build's noise tolerance (the core fit's zerosInside and onesUncovered):
// 0 and 0, the exact build, unless --zeros-inside or --ones-uncovered.
// With it, what the build does so that its networks carry over to new rows
// (--edit-neighbours, --prototypes, --centre-thresholds; all off by default).
struct BuildTolerance {
    double zerosInside = 0;
    double onesUncovered = 0;
    // --candidates auto|K: the candidate search (0: the exact search; auto,
    // the default, chooses by each network's size), which the model file
    // keeps as it keeps the tolerance.  hvs and sgm files are always built
    // by the exact search.
    int candidates = kAutomaticCandidates;
    Generalisation generalisation;
    bool exact() const { return zerosInside == 0 && onesUncovered == 0 && generalisation.none(); }
};

// An ensemble of networks per pair (the core fit's bothDirections, bags
// and bagRows): none unless --directions both or --bags.
struct BuildEnsemble {
    bool bothDirections = false;
    int bags = 0;
    double bagRows = 0.5;
    bool none() const { return !bothDirections && bags == 0; }
};

// Most threads --threads takes.
inline constexpr int kMostThreads = 1024;

}  // namespace lumora::cli
