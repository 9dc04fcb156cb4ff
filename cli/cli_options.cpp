/*
 * Turns the argument list into one filled options struct, a help or version request, or a usage
 * error. A CommandLine object binds a CLI11 application to one struct per command; while CLI11
 * parses, small check functions convert the values and write them straight into those structs. A
 * check that refuses a value does not throw but leaves its message in Problems, which is why
 * parseCommandLine looks there both after an exception and after a parse that went through. The
 * chosen command's struct is then copied out with the common options merged in. The number parsers
 * at the end accept a point or a comma whatever the locale.
 */
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "common/number_text.h"
#include "data/training_selection.h"
#include "vocabulary/limits.h"

namespace lumora::cli {
namespace {

// Also handed to a subcommand's help, so that its usage line names the program before the command.
constexpr std::string_view kProgramName = "lumora-cli";

// Empty text is not a number here. Callers that allow an empty part, as parseFixedUnits does
// before the separator, have to test for it themselves.
bool isDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Nine digits at most, so the largest value is 999999999 and fits a 32-bit long; from_chars cannot
// overflow and its result needs no test. Leading zeros count as digits, so a ten-digit 0000000005
// is refused, as are signs and spaces.
std::optional<long> parseWhole(std::string_view text) {
    if (!isDigits(text) || text.size() > 9) return std::nullopt;
    long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string badValue(std::string_view option, std::string_view value, std::string_view expected) {
    return optionValueRefusal(option, value, expected);
}

// Collects the first problem that an option's own check finds; CLI11's own
// errors come in as exceptions.
class Problems {
public:
    // Later problems are discarded, so the user gets one message even when several values are bad.
    void note(std::string message) {
        if (!first_) first_ = std::move(message);
    }
    // Empty as long as no check has refused a value.
    const std::optional<std::string>& first() const { return first_; }

private:
    std::optional<std::string> first_;
};

using Check = std::function<std::optional<std::string>(const std::string&)>;

// An option with one value, checked and stored by `check` (which returns
// the problem, if any).
CLI::Option* valued(CLI::App& app, Problems& problems, const std::string& names, const std::string& description,
                    Check check) {
    // The problem is noted and not thrown, so CLI11 goes on as if the value were good. The lambda
    // keeps a reference to problems and owns the check, so problems must live as long as the
    // application does.
    return app.add_option_function<std::string>(
        names,
        [&problems, check = std::move(check)](const std::string& value) {
            if (auto problem = check(value)) problems.note(std::move(*problem));
        },
        description);
}

// The returned check runs long after this call, so the name and limits are captured by value and
// just the target by reference; the target must outlive the application. A refused value leaves it
// as it was. The callers pass 32767 as the upper limit, so the cast to 16 bits loses nothing.
Check countInto(std::string option, int least, int most, std::optional<std::int16_t>& target) {
    return [=, &target](const std::string& value) -> std::optional<std::string> {
        const auto whole = parseWhole(value);
        if (!whole || *whole < least || *whole > most)
            return badValue(option, value, "a whole number from " + std::to_string(least) + " to " + std::to_string(most));
        target = static_cast<std::int16_t>(*whole);
        return std::nullopt;
    };
}

// The same check for an int target. The cast cannot overflow, because parseWhole stops at nine
// digits.
Check intInto(std::string option, int least, int most, std::optional<int>& target) {
    return [=, &target](const std::string& value) -> std::optional<std::string> {
        const auto whole = parseWhole(value);
        if (!whole || *whole < least || *whole > most)
            return badValue(option, value, "a whole number from " + std::to_string(least) + " to " + std::to_string(most));
        target = static_cast<int>(*whole);
        return std::nullopt;
    };
}

// The limits are whole units, not fractions, so a value right at a limit is compared exactly: with
// two decimals, 0.49 becomes 49. As the units would mean little to the user, the range for the
// message comes in ready as expected. Target is a template parameter so that a plain or an
// optional field can be filled.
template <typename Target>
Check unitsInto(std::string option, int decimals, int least, int most, std::string expected, Target& target) {
    return [=, &target](const std::string& value) -> std::optional<std::string> {
        const auto units = parseFixedUnits(value, decimals);
        if (!units || *units < least || *units > most) return badValue(option, value, expected);
        target = static_cast<std::int16_t>(*units);
        return std::nullopt;
    };
}

// For a field that is a plain path: it keeps its initial value when the option is not given. An
// empty argument is refused so that it cannot pass for that state.
Check pathInto(std::filesystem::path& target) {
    return [&target](const std::string& value) -> std::optional<std::string> {
        if (value.empty()) return "a file name must not be empty";
        target = std::filesystem::path(value);
        return std::nullopt;
    };
}

// For a field where "not given" must stay visible as an empty optional.
Check optionalPathInto(std::optional<std::filesystem::path>& target) {
    return [&target](const std::string& value) -> std::optional<std::string> {
        if (value.empty()) return "a file name must not be empty";
        target = std::filesystem::path(value);
        return std::nullopt;
    };
}

// No limits are passed in, because parseStripWidth already refuses a width outside the range.
Check stripInto(std::string option, float& target) {
    return [=, &target](const std::string& value) -> std::optional<std::string> {
        const auto width = parseStripWidth(value);
        if (!width) return badValue(option, value, kStripRangeText);
        target = *width;
        return std::nullopt;
    };
}

// kind is written only by a flag that is present, so without either it keeps its initial value.
// Both together are an error raised by CLI11, not by a check of this code.
void addKindFlags(CLI::App& command, KindChoice& kind) {
    auto* pnn = command.add_flag_callback("--pnn", [&kind] { kind = KindChoice::Pnn; }, "Heaviside transfers (PNN)");
    auto* snn = command.add_flag_callback("--snn", [&kind] { kind = KindChoice::Snn; }, "sigmoid transfers (SNN)");
    pnn->excludes(snn);
}

// CLI11 fills positionals in the order in which they are added, so the order of these calls is the
// order on the command line. A missing one is reported by CLI11 itself and does not go through
// Problems.
void addPositional(CLI::App& command, const std::string& name, std::filesystem::path& target,
                   const std::string& description) {
    command.add_option(name, target, description)->required();
}

// The names are matched exactly, so CSV in capitals is refused. The target is left alone in that
// case.
Check formatInto(InputFormat& target) {
    return [&target](const std::string& value) -> std::optional<std::string> {
        if (value == "vpo") target = InputFormat::Vpo;
        else if (value == "csv") target = InputFormat::Csv;
        else if (value == "libsvm") target = InputFormat::Libsvm;
        else if (value == "table") target = InputFormat::Table;
        else return badValue("--format", value, "vpo, csv, libsvm or table");
        return std::nullopt;
    };
}

// labelFirst and labelColumn together hold one choice, so each accepted branch sets both and
// nothing of an earlier choice survives. For example, after "first" a value of 3 gives labelFirst
// false and labelColumn 3, while "last" clears them both.
Check labelColumnInto(InputChoice& choice) {
    return [&choice](const std::string& value) -> std::optional<std::string> {
        if (value == "first") {
            choice.labelFirst = true;
            choice.labelColumn.reset();
        } else if (value == "last") {
            choice.labelFirst = false;
            choice.labelColumn.reset();
        } else if (const auto whole = parseWhole(value); whole && *whole >= 1 && *whole <= 32768) {
            choice.labelFirst = false;
            choice.labelColumn = static_cast<int>(*whole);
        } else {
            return badValue("--label-column", value, "a column number from 1 on, first or last");
        }
        return std::nullopt;
    };
}

// Shared by the commands that read rows, so that the same options mean the same thing in each of
// them.
void addInputChoice(CLI::App& c, Problems& problems, InputChoice& choice) {
    valued(c, problems, "--format", "vpo, csv, libsvm or table (default: from the extension and the first line; vpo for -)",
           formatInto(choice.format));
    valued(c, problems, "--label-column", "N (from 1), first or last (default last; libsvm: first)",
           labelColumnInto(choice));
    // Any text is accepted, because whether the label occurs can be known only when the rows have
    // been read.
    valued(c, problems, "--positive", "the label that becomes 1 (default 1, or the only label not 0 or -1)",
           [&choice](const std::string& value) -> std::optional<std::string> {
               choice.positive = value;
               return std::nullopt;
           });
    // Callbacks, not a bound bool, so that header is written only when one of the two flags is
    // given and otherwise keeps its initial value.
    auto* header = c.add_flag_callback("--header", [&choice] { choice.header = true; }, "the first row names the columns");
    auto* noHeader = c.add_flag_callback("--no-header", [&choice] { choice.header = false; }, "the first row is data");
    header->excludes(noHeader);
}

// The checks store into o while CLI11 parses, so o must outlive app. The same holds for the other
// functions that add a command.
void addBuildCommand(CLI::App& app, Problems& problems, BuildOptions& o) {
    auto* c = app.add_subcommand("build", "build a network (one per pair of classes for more than two) from labelled rows");
    addPositional(*c, "TRAIN", o.training, "the training rows (vpo, CSV, libsvm or table), - for standard input");
    addInputChoice(*c, problems, o.choice);
    valued(*c, problems, "--ones", "the first N 1-vecs (default: every one)", countInto("--ones", 1, 32767, o.ones));
    valued(*c, problems, "--zeros", "the first N 0-vecs (default: every one)", countInto("--zeros", 1, 32767, o.zeros));
    // Does nothing by itself, as all vectors are the default. It lets a script state that default,
    // and a conflict with --window-selection is then an error.
    auto* all = c->add_flag_callback("--all", [] {}, "every vector of the file (the default)");
    auto* window = c->add_flag("--window-selection", o.windowSelection,
                               "the main window's selection: at most 299 of each kind and 300 together");
    all->excludes(window);
    valued(*c, problems, "--strip1", "Strip1, " + std::string(kStripRangeText) + " (default 0.311)",
           stripInto("--strip1", o.strip1));
    valued(*c, problems, "--strip0", "Strip0, " + std::string(kStripRangeText) + " (default 0.301)",
           stripInto("--strip0", o.strip0));
    valued(*c, problems, "-o", "save the network as an hvs file", optionalPathInto(o.hvs));
    valued(*c, problems, "--sgm", "save it as an sgm file, each layer scaled by its gain", optionalPathInto(o.sgm));
    // Stored in hundredths: 0.05 becomes 5, and 0.055 is refused because it is no whole number of
    // them.
    valued(*c, problems, "--error", "adjustment error E of the sgm file, 0.01 to 0.49; sets g3",
           unitsInto("--error", 2, kLeastAdjustError, kMostAdjustError, std::string(kAdjustErrorRangeText), o.error));
    valued(*c, problems, "--threads", "threads of the engine (default: every allowed core)",
           intInto("--threads", 1, kMostThreads, o.threads));
    c->add_flag("--json", o.json, "print one JSON object instead");
    valued(*c, problems, "--model", "save the model file: networks, labels, scaling and features (JSON)",
           optionalPathInto(o.model));
    // The range is stored as a number, 0 for 0:1 and 1 for -1:1. The cv command uses the same
    // numbers, so a change here has to be made there too.
    auto* scale = valued(*c, problems, "--scale", "min-max scale the rows to 0:1 or -1:1 first; the model keeps it",
                         [&o](const std::string& value) -> std::optional<std::string> {
                             if (value == "0:1") o.scaleRange = 0;
                             else if (value == "-1:1") o.scaleRange = 1;
                             else return badValue("--scale", value, "0:1 or -1:1");
                             return std::nullopt;
                         });
    auto* scaledWith = valued(*c, problems, "--scaled-with",
                              "the rows were scaled with this parameter file of scale --save; the model keeps it",
                              optionalPathInto(o.scaledWith));
    // One option scales the rows now, the other says that they are scaled already; both together
    // would name two scalings for one model.
    scale->excludes(scaledWith);
}

// Takes a network or a model as NET; which of the two it is cannot be seen from the options and is
// not checked while parsing.
void addEvaluateCommand(CLI::App& app, Problems& problems, EvaluateOptions& o) {
    auto* c = app.add_subcommand("evaluate", "evaluate a network or a model on labelled rows (vpo, CSV or sparse)");
    addPositional(*c, "NET", o.network, "the network, an hvs or sgm file, or a model file (accuracy over its classes)");
    addPositional(*c, "TEST", o.test, "the labelled test rows (vpo, CSV, libsvm or table), - for standard input");
    addInputChoice(*c, problems, o.choice);
    addKindFlags(*c, o.kind);
    // In hundredths, so 0.9 and 0.90 both store 90, while 0.905 is refused.
    valued(*c, problems, "--cutoff1", "SNN 1-vec cutoff, 0.50 to 0.99 (default 0.90)",
           unitsInto("--cutoff1", 2, kLeastCutoff1, kMostCutoff1, std::string(kCutoff1RangeText), o.cutoff1));
    valued(*c, problems, "--cutoff0", "SNN 0-vec cutoff, 0.01 to 0.49 (default 0.10)",
           unitsInto("--cutoff0", 2, kLeastCutoff0, kMostCutoff0, std::string(kCutoff0RangeText), o.cutoff0));
    valued(*c, problems, "-o", "save the evaluation table as an eva file", optionalPathInto(o.eva));
    c->add_flag("--json", o.json, "print one JSON object instead, with accuracy, precision, recall, F1, the "
                                  "confusion matrix and, for an SNN, the ROC area");
}

void addConvertCommand(CLI::App& app, Problems& problems, ConvertOptions& o) {
    auto* c = app.add_subcommand("convert", "turn a CSV, libsvm or whitespace table file into a vpo file");
    addPositional(*c, "INPUT", o.input, "the file to read, - for standard input");
    // A plain path, unlike the optional one of build and evaluate: without -o the field simply
    // keeps its initial value.
    valued(*c, problems, "-o", "the vpo file to write (default: standard output)", pathInto(o.output));
    addInputChoice(*c, problems, o.choice);
}

void addPredictCommand(CLI::App& app, Problems& problems, PredictOptions& o) {
    auto* c = app.add_subcommand("predict", "the output or label of a network or a model for each row of a file");
    addPositional(*c, "NET", o.network, "the network, an hvs or sgm file, or a model file (labels printed)");
    addPositional(*c, "INPUT", o.input, "rows of the network's input dimension (vpo, CSV, libsvm or table)");
    // A plain flag has no value that could be wrong, so it is bound to its field without a check.
    c->add_flag("--proba", o.proba, "with a model file: each class's probability after the label");
    addKindFlags(*c, o.kind);
    valued(*c, problems, "-o", "where the outputs go (default: standard output)", pathInto(o.output));
    addInputChoice(*c, problems, o.choice);
    c->add_flag("--json", o.json, "print {\"outputs\": [...], \"lines\": [...]} instead");
    c->add_flag("--empty-for-missing", o.emptyForMissing,
                "a row that cannot be predicted (a missing value, another width) gets an empty output (null "
                "in JSON) in its place, so that the outputs still line up with the rows (default: such a row "
                "is an error)");
}

void addScaleCommand(CLI::App& app, Problems& problems, ScaleOptions& o) {
    auto* c = app.add_subcommand("scale", "min-max scaling of each component");
    addPositional(*c, "INPUT", o.input, "the rows to scale (vpo, CSV, libsvm or table)");
    valued(*c, problems, "-o", "the vpo file to write (default: standard output)", pathInto(o.output));
    addInputChoice(*c, problems, o.choice);
    // Stored as a ScaleRange value here, where build and cv keep a number for the same two texts.
    valued(*c, problems, "--range", "0:1 (default) or -1:1", [&o](const std::string& value) -> std::optional<std::string> {
        if (value == "0:1") o.range = ScaleRange::ZeroToOne;
        else if (value == "-1:1") o.range = ScaleRange::MinusOneToOne;
        else return badValue("--range", value, "0:1 or -1:1");
        return std::nullopt;
    });
    auto* save = valued(*c, problems, "--save", "write the scaling parameters to this file", optionalPathInto(o.save));
    auto* restore = valued(*c, problems, "--restore", "scale with the parameters of this file instead",
                           optionalPathInto(o.restore));
    // Parameters are either worked out and saved or read from a file, so CLI11 refuses the two
    // options together.
    save->excludes(restore);
}

// Splits at commas, then at the first colon. For "0.3:0.2,0.5:0.4", 15 characters long, the pieces
// start at 0 and 8; start then becomes 16 and the loop ends. Since commas separate the pairs, the
// widths need a decimal point here.
std::optional<std::string> parseStripPairs(const std::string& value, std::vector<StripPair>& pairs) {
    std::size_t start = 0;
    // The test is <= so that an empty last piece is still looked at: "0.3:0.2," has length 8 and
    // start reaches 8, which gives an empty piece and a refusal. An empty value is refused in the
    // same way.
    while (start <= value.size()) {
        const auto end = std::min(value.find(',', start), value.size());
        const std::string pair = value.substr(start, end - start);
        const auto colon = pair.find(':');
        // Without a colon both widths stay empty. A second colon ends up in the second part, where
        // parseStripWidth refuses it.
        const auto s1 = colon == std::string::npos ? std::nullopt : parseStripWidth(pair.substr(0, colon));
        const auto s0 = colon == std::string::npos ? std::nullopt : parseStripWidth(pair.substr(colon + 1));
        if (!s1 || !s0)
            return badValue("--strips", value,
                            "pairs S1:S0 of widths greater than 0 and less than 1, separated by commas");
        // Pairs read before a bad one stay in the list, which does no harm because the noted
        // problem turns the whole command line into a usage error.
        pairs.emplace_back(*s1, *s0);
        start = end + 1;
    }
    return std::nullopt;
}

// Walks the list as parseStripPairs does, so an empty piece is refused here too and a decimal
// comma would be taken as a separator: "0,5" is read as the two widths 0 and 5.
std::optional<std::string> parseWidthList(const std::string& option, const std::string& value,
                                          std::vector<float>& widths) {
    std::size_t start = 0;
    while (start <= value.size()) {
        const auto end = std::min(value.find(',', start), value.size());
        const auto width = parseStripWidth(value.substr(start, end - start));
        if (!width) return badValue(option, value, "widths separated by commas, each " + std::string(kStripRangeText));
        widths.push_back(*width);
        start = end + 1;
    }
    return std::nullopt;
}

void addCvCommand(CLI::App& app, Problems& problems, CvOptions& o) {
    auto* c = app.add_subcommand("cv", "stratified K-fold cross-validation over strip pairs");
    addPositional(*c, "TRAIN", o.training, "the labelled vectors (vpo, CSV, libsvm or table)");
    addInputChoice(*c, problems, o.choice);
    std::optional<int> folds;
    // intInto writes to an optional, so a local one takes the value and is copied into the field
    // after the check has passed. The inner check is called at once, while its reference to k is
    // still valid.
    valued(*c, problems, "--folds", "number of folds, 2 to 100 (default 5)",
           [&o](const std::string& value) -> std::optional<std::string> {
               std::optional<int> k;
               if (auto problem = intInto("--folds", 2, 100, k)(value)) return problem;
               o.folds = *k;
               return std::nullopt;
           });
    valued(*c, problems, "--seed", "seed of the shuffle (default 0)",
           [&o](const std::string& value) -> std::optional<std::string> {
               // parseWhole stops at nine digits, but the largest seed, 4294967295, has ten. Ten
               // digits fit an unsigned long long, so stoull cannot throw here; the comparison
               // with UINT32_MAX then refuses 4294967296 and above.
               const auto whole = isDigits(value) && value.size() <= 10 ? std::optional<unsigned long long>(std::stoull(value))
                                                                        : std::nullopt;
               if (!whole || *whole > UINT32_MAX) return badValue("--seed", value, "a whole number from 0 to 4294967295");
               o.seed = static_cast<std::uint32_t>(*whole);
               return std::nullopt;
           });
    auto* strips = valued(*c, problems, "--strips", "strip pairs S1:S0,S1:S0,... (default 0.311:0.301)",
                          [&o](const std::string& value) { return parseStripPairs(value, o.strips); });
    auto* grid = c->add_flag("--grid", o.grid, "a fixed grid of 25 pairs from 0.05 to 0.95");
    strips->excludes(grid);
    auto* strip1 = valued(*c, problems, "--strip1", "a grid's Strip1 widths S,S,... (each with every --strip0)",
                          [&o](const std::string& value) { return parseWidthList("--strip1", value, o.strip1s); });
    auto* strip0 = valued(*c, problems, "--strip0", "a grid's Strip0 widths S,S,... (each with every --strip1)",
                          [&o](const std::string& value) { return parseWidthList("--strip0", value, o.strip0s); });
    // The two width lists may be given together, as they span one grid, but not with --strips or
    // --grid, which choose the pairs in another way. One excludes call per pair is enough, since
    // CLI11 applies it in both directions.
    for (auto* width : {strip1, strip0}) {
        width->excludes(strips);
        width->excludes(grid);
    }
    valued(*c, problems, "--jobs", "builds run side by side, each on one engine thread (default: one per core)",
           intInto("--jobs", 1, kMostThreads, o.jobs));
    // The same texts and stored numbers as the --scale option of build.
    valued(*c, problems, "--scale", "min-max scale each fold to 0:1 or -1:1 by its training rows, as build --scale",
           [&o](const std::string& value) -> std::optional<std::string> {
               if (value == "0:1") o.scaleRange = 0;
               else if (value == "-1:1") o.scaleRange = 1;
               else return badValue("--scale", value, "0:1 or -1:1");
               return std::nullopt;
           });
    valued(*c, problems, "--threads", "threads of each build (default: 1 with several jobs, else every core)",
           intInto("--threads", 1, kMostThreads, o.threads));
    c->add_flag("--json", o.json, "print one JSON object instead");
}

// Only MODEL is required. With no output option the parse still succeeds and the optional paths
// stay empty.
void addExportCommand(CLI::App& app, Problems& problems, ExportOptions& o) {
    auto* c = app.add_subcommand("export", "write a network of a model file as hvs and sgm files for the window");
    addPositional(*c, "MODEL", o.model, "the model file");
    valued(*c, problems, "-o", "the hvs file (PNN weights)", optionalPathInto(o.hvs));
    valued(*c, problems, "--sgm", "the sgm file (each layer scaled by its gain)", optionalPathInto(o.sgm));
    valued(*c, problems, "--network", "which network of a model of several (1 to N, as export lists them)",
           intInto("--network", 1, 32767, o.network));
    valued(*c, problems, "--scaling", "write the model's scaling as a parameter file of scale (for --restore)",
           optionalPathInto(o.scaling));
}

// "900x640" gives the pair 900, 640, width first. The text is cut at the first x, so in
// "900x640x2" the second side is "640x2", which is not all digits and is refused. A missing side
// is refused as empty text.
std::optional<std::pair<int, int>> parsePictureSize(std::string_view text) {
    const auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const auto side = [](std::string_view digits) -> std::optional<int> {
        const auto whole = parseWhole(digits);
        if (!whole || *whole < kSmallestPictureSide || *whole > kLargestPictureSide) return std::nullopt;
        return static_cast<int>(*whole);
    };
    const auto width = side(text.substr(0, x));
    const auto height = side(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return std::pair{*width, *height};
}

void addPlotCommand(CLI::App& app, Problems& problems, PlotOptions& o) {
    auto* c = app.add_subcommand("plot", "draw a network over its two-dimensional data, or the SNN outputs of a "
                                         "test set, as a PNG or SVG picture");
    addPositional(*c, "NET", o.network, "the network: an hvs or sgm file, or a model file of two classes");
    addPositional(*c, "DATA", o.data, "the labelled rows to draw it over (vpo, CSV, libsvm or table)");
    addInputChoice(*c, problems, o.choice);
    valued(*c, problems, "-o", "the picture to write, .png or .svg", optionalPathInto(o.picture));
    valued(*c, problems, "--size", "its size in pixels (default 900x640, with --outputs 1000x480)",
           [&o](const std::string& value) -> std::optional<std::string> {
               // The size is assigned even when the text is bad; it is then empty, and that is
               // what the next line tests.
               o.size = parsePictureSize(value);
               if (!o.size)
                   return "--size must be WIDTHxHEIGHT, each from " + std::to_string(kSmallestPictureSide) + " to " +
                          std::to_string(kLargestPictureSide) + " pixels, not '" + value + "'";
               return std::nullopt;
           });
    // The width goes through a local float, so o.strip1 is assigned only when the check has
    // passed. Until then the field shows that no width was given, which the picture depends on.
    valued(*c, problems, "--strip1", "Strip1 of NET's build (drawn with the strips)",
           [&o](const std::string& value) -> std::optional<std::string> {
               float width = 0;
               if (auto problem = stripInto("--strip1", width)(value)) return problem;
               o.strip1 = width;
               return std::nullopt;
           });
    valued(*c, problems, "--strip0", "Strip0 of NET's build",
           [&o](const std::string& value) -> std::optional<std::string> {
               float width = 0;
               if (auto problem = stripInto("--strip0", width)(value)) return problem;
               o.strip0 = width;
               return std::nullopt;
           });
    valued(*c, problems, "--ones", "the 1-vecs NET's build used", countInto("--ones", 1, 32767, o.ones));
    valued(*c, problems, "--zeros", "the 0-vecs NET's build used", countInto("--zeros", 1, 32767, o.zeros));
    c->add_flag("--all", o.all, "NET's build used every vector");
    c->add_flag("--outputs", o.outputs, "the histogram of the SNN outputs of NET.sgm on DATA with the cutoffs and "
                                        "the ROC curve");
    valued(*c, problems, "--cutoff1", "the outputs picture's 1-vec cutoff (default 0.90)",
           unitsInto("--cutoff1", 2, kLeastCutoff1, kMostCutoff1, std::string(kCutoff1RangeText), o.cutoff1));
    valued(*c, problems, "--cutoff0", "the outputs picture's 0-vec cutoff (default 0.10)",
           unitsInto("--cutoff0", 2, kLeastCutoff0, kMostCutoff0, std::string(kCutoff0RangeText), o.cutoff0));
    c->footer("Without --strip1, --strip0, --ones, --zeros or --all the build of NET is not known and its strips are "
              "not drawn (what is not given takes build's default); a model file knows its build.");
}

// Added to the application itself and not to a command, so the values land in one shared struct
// and are merged into the chosen command's options after the parse.
void addCommonOptions(CLI::App& app, Problems& problems, CommonOptions& common) {
    app.add_flag("-q,--quiet", common.quiet, "only errors on standard error, and no build report");
    valued(app, problems, "--decimal", "decimal symbol of vpo files read and written, . or , (default: the locale's)",
           [&common](const std::string& value) -> std::optional<std::string> {
               if (value == ".") common.decimal = DecimalSymbol::Point;
               else if (value == ",") common.decimal = DecimalSymbol::Comma;
               else return badValue("--decimal", value, ". or ,");
               return std::nullopt;
           });
}

// Every command's options, bound to one CLI11 application.
struct CommandLine {
    // Callbacks stored in app hold references to the members below, so this object must stay in
    // place for as long as app is used. They are added in the constructor's body, when all members
    // exist.
    CLI::App app{"lumora-cli: builds, evaluates and applies networks of threshold neurons", std::string(kProgramName)};
    Problems problems;
    CommonOptions common;
    BuildOptions build;
    EvaluateOptions evaluate;
    ConvertOptions convert;
    PredictOptions predict;
    ScaleOptions scale;
    CvOptions cv;
    ExportOptions exported;
    PlotOptions plot;

    CommandLine() {
        // Exactly one command has to be given. chosen() depends on this when it takes the first
        // parsed subcommand without a test.
        app.require_subcommand(1);
        // Has to come before the commands are added, because a CLI11 subcommand takes this setting
        // from its parent when it is created.
        app.fallthrough();  // -q and --decimal also after the command
        app.footer("Every command also takes -q/--quiet and --decimal .|, (see lumora-cli --help); - names standard\n"
                   "input or output.  Exit status: 0 success, 1 an input was rejected or a build or save failed,\n"
                   "2 a usage error.\n"
                   "lumora-cli COMMAND --help shows the options of one command, man lumora-cli-COMMAND its manual\n"
                   "page with examples.");
        addCommonOptions(app, problems, common);
        addBuildCommand(app, problems, build);
        addEvaluateCommand(app, problems, evaluate);
        addConvertCommand(app, problems, convert);
        addPredictCommand(app, problems, predict);
        addScaleCommand(app, problems, scale);
        addCvCommand(app, problems, cv);
        addExportCommand(app, problems, exported);
        addPlotCommand(app, problems, plot);
        // Runs after all options have been added, since it goes through the options that exist at
        // this moment.
        nameValues(app);
        // An empty filter makes CLI11 return all subcommands. The call without an argument, used
        // after parsing, returns those found on the command line.
        for (auto* command : app.get_subcommands({})) nameValues(*command);
    }

    // The help's placeholders for option values (CLI11 says TEXT).
    static void nameValues(CLI::App& command) {
        // Keyed by the name with its dashes, so an option has the same placeholder in all
        // commands: --strip1 shows S in both build and cv. An option without an entry keeps
        // CLI11's own word, so a new option with a value needs a line here.
        static const std::map<std::string, std::string> names = {
            {"--ones", "N"}, {"--model", "MODEL.json"}, {"--scale", "0:1|-1:1"}, {"--scaled-with", "PARAMS"}, {"--zeros", "N"}, {"--strip1", "S"}, {"--strip0", "S"}, {"-o", "FILE"},
            {"--sgm", "NET.sgm"}, {"--error", "E"}, {"--threads", "N"}, {"--cutoff1", "A"}, {"--cutoff0", "A"},
            {"--format", "vpo|csv|libsvm|table"}, {"--label-column", "N|first|last"}, {"--positive", "VALUE"},
            {"--range", "0:1|-1:1"}, {"--save", "PARAMS"}, {"--restore", "PARAMS"}, {"--folds", "K"},
            {"--seed", "S"}, {"--strips", "S1:S0,..."}, {"--jobs", "N"}, {"--network", "N"}, {"--size", "WxH"}, {"--scaling", "PARAMS"}, {"--decimal", ".|,"}};
        // CLI11 returns names without dashes, long and short ones apart, so the dashes are put
        // back before the search.
        for (auto* option : command.get_options()) {
            for (const auto& name : option->get_lnames())
                if (const auto at = names.find("--" + name); at != names.end()) option->type_name(at->second);
            for (const auto& name : option->get_snames())
                if (const auto at = names.find("-" + name); at != names.end()) option->type_name(at->second);
            // A positional is shown by its own name, such as TRAIN, and a type behind it would add
            // nothing.
            if (option->get_positional()) option->type_name("");
        }
    }

    template <typename Options>
    ParsedCommandLine with(Options options) const {
        // Overwrites just the CommonOptions part of the copy and leaves the command's own fields
        // as parsed. Options must derive from CommonOptions, or the cast does not compile.
        static_cast<CommonOptions&>(options) = common;
        return options;
    }

    // To be called only after a parse without an exception, when there is a subcommand to take.
    ParsedCommandLine chosen() const {
        const auto* command = app.get_subcommands().front();
        const std::string& name = command->get_name();
        if (name == "build") return with(build);
        if (name == "evaluate") return with(evaluate);
        if (name == "convert") return with(convert);
        if (name == "predict") return with(predict);
        if (name == "scale") return with(scale);
        if (name == "export") return with(exported);
        if (name == "plot") return with(plot);
        // The one name left of the eight registered is cv. A new command needs its own line above,
        // or its options would be dropped and those of cv returned.
        return with(cv);
    }
};

// The first argument that is no option, when it names no command.
std::optional<std::string> unknownCommand(std::span<const std::string> args) {
    // Must list the same names as the add functions register: a command missing here would be
    // refused before CLI11 sees it.
    static const char* const commands[] = {"build", "evaluate", "convert", "predict", "scale", "cv", "export",
                                           "plot"};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The value of --decimal does not start with a dash, so without this step the comma in
        // "--decimal , build" would be reported as an unknown command. In the form --decimal=, the
        // value is part of the argument and the next test skips it.
        if (arg == "--decimal") {
            ++i;  // its value
            continue;
        }
        if (arg.starts_with("-")) continue;
        // The first word decides: in "build rows.csv" the search ends at build and the file name
        // is not looked at.
        for (const char* command : commands)
            if (arg == command) return std::nullopt;
        return arg;
    }
    // Options alone, as in "--help", are left to CLI11.
    return std::nullopt;
}

// Looks through all arguments, so --version also works after a command name. What follows "--" is
// not read as an option, so the search ends there.
bool asksForVersion(std::span<const std::string> args) {
    for (const auto& arg : args) {
        if (arg == "--") return false;
        if (arg == "--version") return true;
    }
    return false;
}

// CLI11's texts start with the error's kind; the first line is what counts.
std::string cliErrorText(const CLI::ParseError& error) {
    std::string text = error.what();
    if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
    return text;
}

}  // namespace

// Reads a decimal text as a whole number of units, which avoids binary rounding: "0.311" with 3
// decimals is 311 and ",5" with 2 decimals is 50. The result is empty for anything that is not an
// exact number of units.
std::optional<int> parseFixedUnits(std::string_view text, int decimals) {
    const auto separator = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, separator);
    const std::string_view fraction =
        separator == std::string_view::npos ? std::string_view() : text.substr(separator + 1);
    // Refuses empty text and a lone separator. An empty part before the separator is allowed, as
    // in ".5".
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (!whole.empty() && !isDigits(whole)) return std::nullopt;
    // After a separator there must be digits, so "5." is refused. A second separator is caught
    // here too, because the fraction of "0.3.1" is "3.1".
    if (separator != std::string_view::npos && !isDigits(fraction)) return std::nullopt;
    // Digits beyond the last unit must be zeros: 0.3115 is no whole number of thousandths.
    const auto kept = fraction.substr(0, std::min<std::size_t>(fraction.size(), static_cast<std::size_t>(decimals)));
    if (fraction.substr(kept.size()).find_first_not_of('0') != std::string_view::npos) return std::nullopt;
    // Keeps the sum below small: six digits with 3 decimals give at most 999999999. A run of zeros
    // may be longer since it adds nothing, but 0000001 has seven digits with one that is not zero
    // and is refused.
    if (whole.find_first_not_of('0') != std::string_view::npos && whole.size() > 6) return std::nullopt;

    long long units = 0;
    for (const char c : whole) units = units * 10 + (c - '0');
    // Missing digits count as zeros, so that short and long forms agree: for "0.9" with 2
    // decimals, units goes from 0 to 9 and then to 90.
    for (int i = 0; i < decimals; ++i)
        units = units * 10 + (static_cast<std::size_t>(i) < kept.size() ? kept[static_cast<std::size_t>(i)] - '0' : 0);
    // Matters for more decimals: 999999 with 4 of them is 9999990000, too large for an int.
    if (units > INT32_MAX) return std::nullopt;
    return static_cast<int>(units);
}

// Gives the same checks to code that reads its options without CLI11. Any name other than the
// first two is taken as --positive, so the caller must pass one of the three. The returned text is
// the problem, empty when the value was stored.
std::optional<std::string> setInputChoice(std::string_view option, const std::string& value, InputChoice& choice) {
    if (option == "--format") return formatInto(choice.format)(value);
    if (option == "--label-column") return labelColumnInto(choice)(value);
    choice.positive = value;
    return std::nullopt;
}

// Gives the width as a float, or nothing when the text is malformed or the width out of range.
std::optional<float> parseStripWidth(std::string_view text) {
    // Digits with at most one "." or ",": no sign, exponent or "inf".
    if (text.empty() || text.find_first_not_of("0123456789.,") != std::string_view::npos) return std::nullopt;
    // from_chars knows the point alone, whatever the locale, so a comma is replaced in a copy:
    // "0,311" is read as 0.311. A second separator of either kind is refused, so grouped digits
    // are not accepted.
    std::string plain(text);
    const auto separator = plain.find_first_of(".,");
    if (separator != std::string::npos) {
        if (plain.find_first_of(".,", separator + 1) != std::string::npos) return std::nullopt;
        plain[separator] = '.';
    }
    if (plain == ".") return std::nullopt;
    float width = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), width);
    // Both tests are needed: the error covers a missing or too large number, and the end position
    // makes sure that the whole text was read.
    if (error != std::errc{} || end != plain.data() + plain.size()) return std::nullopt;
    // As a 32-bit float, what the engine receives, still inside its range.
    if (!stripInRange(width)) return std::nullopt;
    return width;
}

// A width that is exactly a number of thousandths takes the usual format. For 0.311 the rounding
// gives 311, and stripWidth(311) is the same float again. For 0.3115 no whole number of
// thousandths gives the float back, so it is written out in full below and not shown as a rounded
// value.
std::string stripText(float width, DecimalSymbol decimal) {
    const auto thousandths = std::lround(static_cast<double>(width) * 1000.0);
    if (stripWidth(static_cast<std::int16_t>(thousandths)) == width) return formatStripWidth(width, decimal);
    char text[32];
    // Without a precision, to_chars writes the shortest digits that read back as the same float,
    // so the text names exactly the width in use. It writes a point, which is exchanged afterwards
    // if a comma is wanted.
    const auto [end, error] = std::to_chars(text, text + sizeof text, width, std::chars_format::fixed);
    std::string result(text, end);
    if (decimal == DecimalSymbol::Comma)
        for (auto& c : result)
            if (c == '.') c = ',';
    return result;
}

// Five widths in thousandths, 225 apart, each combined with all five, make 25 pairs. Strip1
// changes slowest: the list begins 0.05 with 0.05, then 0.05 with 0.275.
std::vector<StripPair> stripGrid() {
    constexpr std::int16_t widths[] = {50, 275, 500, 725, 950};
    std::vector<StripPair> grid;
    for (const auto s1 : widths)
        for (const auto s0 : widths) grid.emplace_back(stripWidth(s1), stripWidth(s0));
    return grid;
}

// Builds the complete set of options just to print it, so the text comes from the same definitions
// that the parser uses.
std::string usageText() { return CommandLine().app.help(); }

ParsedCommandLine parseCommandLine(std::span<const std::string> args) {
    // Comes first, so --version is answered even when the rest of the line is wrong.
    if (asksForVersion(args)) return ShowVersion{};
    if (args.empty()) return UsageError{"no command given"};
    // Tested before CLI11 runs, so that the message names the word that was not understood.
    if (const auto unknown = unknownCommand(args)) return UsageError{"unknown command '" + *unknown + "'"};
    // Holds the options, the noted problems and the parsed values, so it has to live until the
    // result has been copied out.
    const auto line = std::make_unique<CommandLine>();
    // CLI11 takes the arguments in reverse order.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        line->app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CLI11 derives CallForHelp from ParseError, so this handler has to stand before the next
        // one, or help would be reported as an error. With no command parsed the general help is
        // shown, otherwise that of the command. A refused value does not prevent it, since
        // problems is not asked here.
        const auto selected = line->app.get_subcommands();
        return ShowHelp{selected.empty() ? line->app.help() : selected.front()->help(std::string(kProgramName))};
    } catch (const CLI::ParseError& error) {
        // A message from one of the checks goes first, as it names the option, the value and what
        // was expected; CLI11's own text is used when no check has complained.
        if (line->problems.first()) return UsageError{*line->problems.first()};
        return UsageError{cliErrorText(error)};
    }
    // A refused value does not make parse throw, so without this test the command would run with
    // the field's old value in its place.
    if (line->problems.first()) return UsageError{*line->problems.first()};
    return line->chosen();
}

}  // namespace lumora::cli
