// lumora-cli plot: its options.  It draws with the pictures' Qt code
// (plot_drawing.cpp); a build without Qt has a plot that says how to get it
// (plot_unavailable.cpp), so that a script gets a reason rather than an
// unknown command.
#include <string>

#include "cli/command_parser.h"
#include "cli/plot_command.h"
#include "evaluation/evaluation_run.h"

namespace lumora::cli {
namespace {

// Builds the help text of --size from the same constants the drawing falls back on, so the two
// agree: {900, 640} reads 900x640.
std::string sizeText(PictureSize size) { return std::to_string(size.first) + "x" + std::to_string(size.second); }

// Splits at the first x or X and holds both sides to the same limits: "900x640" gives {900, 640},
// while "100x640" gives nothing because 100 is below 200. A text ending in x leaves an empty
// height for parseWhole.
std::optional<std::pair<int, int>> parsePictureSize(std::string_view text) {
    const auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const auto side = [](std::string_view digits) -> std::optional<int> {
        const auto whole = parseWhole(digits);
        // The range is checked on the parsed number before the cast, so the cast to int cannot
        // change the value.
        if (!whole || *whole < kSmallestPictureSide || *whole > kLargestPictureSide) return std::nullopt;
        return static_cast<int>(*whole);
    };
    const auto width = side(text.substr(0, x));
    const auto height = side(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return std::pair{*width, *height};
}

}  // namespace

void setup_plot(CommandParser& parser) {
    auto declared = parser.add<PlotOptions>("plot", "draw a network over its two-dimensional data, or the SNN outputs of a "
                                         "test set, as a PNG or SVG picture", runPlot);
    // The callbacks below keep a reference to these options and write to them when the arguments
    // are parsed, so the object must outlive this function.
    auto& o = declared.options;
    auto& problems = declared.problems;
    auto* c = &declared.command;
    addPositional(*c, "NET", o.network, "the network: an hvs or sgm file, or a model file (--network N for one of several)");
    addPositional(*c, "DATA", o.data, "the labelled rows to draw it over (vpo, CSV, libsvm or table)");
    addInputChoice(*c, problems, o.choice);
    // Optional, so that plotProblem can tell a missing -o from a given one; it also checks the
    // ending of the name.
    valued(*c, problems, "-o", "the picture to write, .png or .svg (-: a PNG on standard output)", optionalPathInto(o.picture));
    valued(*c, problems, "--size", "its size in pixels (default " + sizeText(kNetworkPictureSize) + ", with --outputs " +
                                            sizeText(kOutputsPictureSize) + ")",
           [&o](const std::string& value) -> std::optional<std::string> {
               o.size = parsePictureSize(value);
               if (!o.size)
                   return "--size must be WIDTHxHEIGHT, each from " + std::to_string(kSmallestPictureSide) + " to " +
                          std::to_string(kLargestPictureSide) + " pixels, not '" + value + "'";
               return std::nullopt;
           });
    valued(*c, problems, "--strip1", "Strip1 of NET's build (drawn with the strips)",
           [&o](const std::string& value) -> std::optional<std::string> {
               // The width goes through a local, so o.strip1 stays unset when the text is refused.
               // buildDescribed goes by whether the option is set, not by its value.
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
    // 32767 is the most an int16_t holds; describedSelection compares the number with the file's
    // own count once the rows are read.
    valued(*c, problems, "--ones", "the 1-vecs NET's build used", countInto("--ones", 1, 32767, o.ones));
    valued(*c, problems, "--zeros", "the 0-vecs NET's build used", countInto("--zeros", 1, 32767, o.zeros));
    // Selects nothing itself: it makes buildDescribed true, and the unset counts then fall back to
    // the whole set.
    c->add_flag("--all", o.all, "NET's build used every vector");
    c->add_flag("--outputs", o.outputs, "the histogram of the SNN outputs of NET.sgm on DATA with the cutoffs and "
                                        "the ROC curve");
    // Kept in hundredths and left unset without the option, since plotProblem refuses a cutoff
    // given without --outputs.
    valued(*c, problems, "--cutoff1", "the outputs picture's 1-vec cutoff (default " + defaultCutoffText(kInitialCutoff1) + ")",
           unitsInto("--cutoff1", 2, kLeastCutoff1, kMostCutoff1, std::string(kCutoff1RangeText), o.cutoff1));
    valued(*c, problems, "--cutoff0", "the outputs picture's 0-vec cutoff (default " + defaultCutoffText(kInitialCutoff0) + ")",
           unitsInto("--cutoff0", 2, kLeastCutoff0, kMostCutoff0, std::string(kCutoff0RangeText), o.cutoff0));
    // The upper bound only limits the number's size; runPlot checks it against the loaded model
    // and subtracts 1, so --network 3 takes index 2.
    valued(*c, problems, "--network", "which network of a model of several (1 to N, as export lists them)",
           intInto("--network", 1, 32767, o.networkNumber));
    // Left unset, it means the first pair if the ensemble has just one, and a usage error from
    // chosenPair if it has several.
    valued(*c, problems, "--pair", "which pair of classes an ensemble's outputs picture shows (1 to P, in the order "
                                   "of the pairs' first networks; needed when it has several)",
           intInto("--pair", 1, 32767, o.pairNumber));
    // For example, --ones 50 alone draws the strips for the first 50 1-vecs, every 0-vec and the
    // default strip widths.
    c->footer("Without --strip1, --strip0, --ones, --zeros or --all the build of NET is not known and its strips are "
              "not drawn (what is not given takes build's default); a model file knows its build.  "
              "The outputs picture of an ensemble shows the ensemble's probability of the positive class of one pair "
              "(--pair N), or with --network N that one network's outputs.");
}

}  // namespace lumora::cli
