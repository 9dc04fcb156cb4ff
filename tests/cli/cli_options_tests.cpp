/*
 * Tests turning an argument list, without the program name, into one of four results: a chosen
 * command with its filled options, a usage error, help or a version request. Most tests go through
 * `parse`, which uses the program's own command list, and then read the typed options back with
 * `optionsOf`. The `CommandList` tests pass a list of their own, or walk the program's, to check
 * that names select commands. The last test ties option defaults and help text to the core
 * constants, so these must agree.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "cli/build_command.h"
#include "cli/cli_options.h"
#include "cli/command_parser.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/convert_command.h"
#include "cli/cv_command.h"
#include "cli/evaluate_command.h"
#include "fit/fit.h"
#include "cli/export_command.h"
#include "cli/scale_command.h"
#include "common/number_text.h"
#include "data/training_selection.h"
#include "evaluation/classification_metrics.h"
#include "evaluation/evaluation_run.h"

namespace lumora::cli {
namespace {

ParsedCommandLine parse(std::vector<std::string> args) { return parseCommandLine(args); }

// Returns the error text, or a fixed marker when the line parsed to something else. Tests compare
// against that marker to learn that no error came back, so its wording must match theirs. `error`
// points into `parsed`, and the message is copied out before `parsed` goes away.
std::string usageMessage(std::vector<std::string> args) {
    const auto parsed = parse(std::move(args));
    const auto* error = std::get_if<UsageError>(&parsed);
    return error != nullptr ? error->message : "(no usage error)";
}

// The second argument is the number of decimals, and the result counts units of that size: "0.311"
// at 3 gives 311 and ".5" at 2 gives 50. A further digit is accepted only when it changes nothing:
// "0.3110" is still 311, while "0.3115" would be 311.5 units and gives no value.
TEST(FixedUnits, ExactMultiplesOnly) {
    EXPECT_EQ(parseFixedUnits("0.311", 3), 311);
    EXPECT_EQ(parseFixedUnits("0,311", 3), 311);
    EXPECT_EQ(parseFixedUnits(".5", 2), 50);
    EXPECT_EQ(parseFixedUnits("0.3", 3), 300);
    EXPECT_EQ(parseFixedUnits("0.3110", 3), 311);
    EXPECT_EQ(parseFixedUnits("1", 3), 1000);
    EXPECT_EQ(parseFixedUnits("0.3115", 3), std::nullopt);
    // Covers empty text, a lone separator, signs, repeated separators, trailing characters, an
    // exponent and a leading space. The last entry is well formed but would come to 99999999999000
    // units at three decimals, far beyond 32 bits.
    for (const char* bad : {"", ".", "-0.3", "+0.3", "0.3.1", "0.3x", "1e-3", " 0.3", "0,3,1", "99999999999"})
        EXPECT_EQ(parseFixedUnits(bad, 3), std::nullopt) << bad;
}

// Values come both as `--ones=20` and as `--zeros 30`, with the positional between options. "0,25"
// is read as a width although `--decimal` is not given, so input accepts either separator.
TEST(CommandLine, BuildOptionsInAnyOrderAndBothValueForms) {
    const auto parsed = parse({"build", "--ones=20", "train.vpo", "--zeros", "30", "--strip1", "0.5", "--strip0=0,25",
                               "-o", "net.hvs", "--sgm", "net.sgm", "--error", "0.05", "--json", "--all"});
    const auto* build = optionsOf<BuildOptions>(parsed);
    // A fatal assertion, not `EXPECT_NE`: the lines below dereference the pointer, which is null
    // when the line did not parse to this command.
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->training, "train.vpo");
    EXPECT_EQ(build->ones, 20);
    EXPECT_EQ(build->zeros, 30);
    EXPECT_EQ(build->strip1, 0.5f);
    // Any width inside the engine's range, not only whole thousandths.
    const auto fine = parse({"build", "t.vpo", "--strip1", "0.3115", "--strip0", "0,0001"});
    ASSERT_TRUE(optionsOf<BuildOptions>(fine) != nullptr);
    // Compared without tolerance, so the text must be converted to the very float that the literal
    // denotes. Rounding through thousandths would lose the last digit of 0.3115 and turn 0.0001
    // into 0.
    EXPECT_EQ(optionsOf<BuildOptions>(fine)->strip1, 0.3115f);
    EXPECT_EQ(optionsOf<BuildOptions>(fine)->strip0, 0.0001f);
    EXPECT_EQ(stripText(0.3115f, DecimalSymbol::Point), "0.3115");
    EXPECT_EQ(stripText(0.311f, DecimalSymbol::Comma), "0,311");
    EXPECT_EQ(build->strip0, 0.25f);
    EXPECT_EQ(build->hvs, std::filesystem::path("net.hvs"));
    EXPECT_EQ(build->sgm, std::filesystem::path("net.sgm"));
    // Errors are stored in whole hundredths, so 0.05 becomes 5.
    EXPECT_EQ(build->error, 5);
    EXPECT_TRUE(build->json);
    EXPECT_FALSE(build->windowSelection);  // --all is the default, said again
}

TEST(CommandLine, BuildDefaults) {
    const auto parsed = parse({"build", "train.vpo"});
    const auto* build = optionsOf<BuildOptions>(parsed);
    ASSERT_NE(build, nullptr);
    // These literals pin the default widths themselves. The `Defaults` test compares with the core
    // constants and would follow a change there, so a new default has to be entered here as well.
    EXPECT_EQ(build->strip1, 0.311f);
    EXPECT_EQ(build->strip0, 0.301f);
    // Any one of these being set makes the whole expression true and fails the check, though the
    // failure does not say which one it was.
    EXPECT_FALSE(build->ones || build->zeros || build->hvs || build->sgm || build->error || build->windowSelection ||
                 build->model);
}

// Positionals are taken in order, network first and test data second. Cutoffs are held in
// hundredths: 0.75 becomes 75 and 0.2 becomes 20.
TEST(CommandLine, EvaluateOptions) {
    const auto parsed = parse({"evaluate", "net.x", "test.vpo", "--snn", "--cutoff1", "0.75", "--cutoff0", "0.2",
                               "-o", "out.eva"});
    const auto* evaluate = optionsOf<EvaluateOptions>(parsed);
    ASSERT_NE(evaluate, nullptr);
    EXPECT_EQ(evaluate->network, "net.x");
    EXPECT_EQ(evaluate->test, "test.vpo");
    EXPECT_EQ(evaluate->kind, KindChoice::Snn);
    EXPECT_EQ(evaluate->cutoff1, 75);
    EXPECT_EQ(evaluate->cutoff0, 20);
    EXPECT_EQ(evaluate->eva, std::filesystem::path("out.eva"));
}

TEST(CommandLine, HelpOfEachCommandAndVersionAnywhere) {
    // Help has to win over missing arguments: `build` without its training file and `evaluate`
    // with one positional are usage errors in `UsageErrors`, yet both give help here.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"build", "--help"},
                                                                   {"evaluate", "x", "-h"}, {"cv", "--help"}}) {
        const auto parsed = parse(args);
        const auto* help = std::get_if<ShowHelp>(&parsed);
        ASSERT_NE(help, nullptr) << args.front();
        // The one-element lines hold only the help flag, so there is no command name to look for
        // in their text.
        if (args.size() > 1) {
            EXPECT_NE(help->text.find("Usage: lumora-cli " + args.front()), std::string::npos) << help->text;
        }
    }
    // The last line names no command at all; `--version` must be answered before that counts as an
    // error.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--version"}, {"cv", "x.vpo", "--version"},
                                                                   {"--quiet", "--version"}})
        EXPECT_TRUE(std::holds_alternative<ShowVersion>(parse(args))) << args.back();
}

TEST(CommandLine, CommonOptionsBeforeOrAfterTheCommand) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"-q", "--decimal", ",", "build", "t.vpo"},
                                                                   {"build", "t.vpo", "--quiet", "--decimal=,"}}) {
        const auto parsed = parse(args);
        const auto* build = optionsOf<BuildOptions>(parsed);
        ASSERT_NE(build, nullptr) << usageMessage(args);
        EXPECT_TRUE(build->quiet);
        EXPECT_EQ(build->decimal, DecimalSymbol::Comma);
    }
    // A single dash is an ordinary positional value, not the start of an option, and reaches the
    // options unchanged.
    const auto dash = parse({"evaluate", "n.hvs", "-"});
    ASSERT_TRUE(optionsOf<EvaluateOptions>(dash) != nullptr) << usageMessage({"evaluate", "n.hvs", "-"});
    EXPECT_EQ(optionsOf<EvaluateOptions>(dash)->test, "-");
}

TEST(CommandLine, NewCommands) {
    // In `--strips` the comma separates pairs and the colon separates the two widths:
    // "0.2:0.3,0.5:0.05" gives {0.2, 0.3} and {0.5, 0.05}, in the order typed.
    const auto cv = parse({"cv", "t.csv", "--folds", "10", "--seed", "7", "--strips", "0.2:0.3,0.5:0.05", "--json"});
    ASSERT_TRUE(optionsOf<CvOptions>(cv) != nullptr) << usageMessage({"cv", "t.csv", "--strips", "0.2:0.3"});
    const auto& c = *optionsOf<CvOptions>(cv);
    EXPECT_EQ(c.folds, 10);
    EXPECT_EQ(c.seed, 7u);
    EXPECT_EQ(c.strips, (std::vector<StripPair>{{0.2f, 0.3f}, {0.5f, 0.05f}}));
    EXPECT_EQ(stripGrid().size(), 25u);
    // The two width lists stay separate in the parsed options, three values and one here; parsing
    // does not combine them into pairs.
    const auto grid = parse({"cv", "t.csv", "--strip1", "0.05,0.2,0.5", "--strip0=0.1", "--jobs", "3"});
    ASSERT_TRUE(optionsOf<CvOptions>(grid) != nullptr) << usageMessage({"cv", "t.csv", "--strip1", "0.05,0.2,0.5"});
    EXPECT_EQ(optionsOf<CvOptions>(grid)->strip1s, (std::vector<float>{0.05f, 0.2f, 0.5f}));
    EXPECT_EQ(optionsOf<CvOptions>(grid)->strip0s, (std::vector<float>{0.1f}));
    EXPECT_EQ(optionsOf<CvOptions>(grid)->jobs, 3);

    const auto exported = parse({"export", "m.json", "-o", "n.hvs", "--network", "2", "-q"});
    ASSERT_TRUE(optionsOf<ExportOptions>(exported) != nullptr);
    EXPECT_EQ(optionsOf<ExportOptions>(exported)->network, 2);
    EXPECT_TRUE(optionsOf<ExportOptions>(exported)->quiet);

    const auto scale = parse({"scale", "a.csv", "--range=-1:1", "--save", "p.txt"});
    ASSERT_TRUE(optionsOf<ScaleOptions>(scale) != nullptr) << usageMessage({"scale", "a.csv", "--range=-1:1"});
    EXPECT_EQ(optionsOf<ScaleOptions>(scale)->low, -1.0f);
    EXPECT_EQ(optionsOf<ScaleOptions>(scale)->high, 1.0f);
    // The value begins with a dash and stands as an argument of its own, so the parser must not
    // mistake it for an option. The line above covers the form joined by an equals sign.
    const auto wide = parse({"scale", "a.csv", "--range", "-0.5:100"});
    ASSERT_NE(optionsOf<ScaleOptions>(wide), nullptr);
    EXPECT_EQ(optionsOf<ScaleOptions>(wide)->low, -0.5f);
    EXPECT_EQ(optionsOf<ScaleOptions>(wide)->high, 100.0f);

    const auto convert = parse({"convert", "a.csv", "--label-column", "first", "--positive", "M", "--no-header"});
    ASSERT_TRUE(optionsOf<ConvertOptions>(convert) != nullptr);
    const auto& choice = optionsOf<ConvertOptions>(convert)->choice;
    EXPECT_TRUE(choice.labelFirst);
    EXPECT_EQ(choice.positive, "M");
    EXPECT_EQ(choice.header, false);
}

// The first loop fixes the exact wording of the program's own messages, including the offending
// text as typed. The second takes lines with an unknown option, a missing value, too few or too
// many positionals, or options that exclude each other, and asks only for some error.
TEST(CommandLine, UsageErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Many entries sit just outside a limit: widths exclude both 0 and 1, and the two cutoff
    // ranges meet without overlapping, 0.49 ending one and 0.50 starting the other. The width
    // 0.99999999 is below 1 as text but rounds to 1 as a float, so it must be refused too.
    const std::vector<Case> cases = {
        {{}, "no command given"},
        {{"train"}, "unknown command 'train'"},
        {{"build", "a.vpo", "--ones", "0"}, "--ones takes a whole number from 1 to 32767, not '0'"},
        {{"build", "a.vpo", "--ones", "99999"}, "--ones takes a whole number from 1 to 32767, not '99999'"},
        {{"build", "a.vpo", "--threads", "0"}, "--threads takes a whole number from 1 to 1024, not '0'"},
        {{"build", "a.vpo", "--strip1", "1.0"}, "--strip1 takes a width greater than 0 and less than 1, not '1.0'"},
        {{"build", "a.vpo", "--strip0", "0"}, "--strip0 takes a width greater than 0 and less than 1, not '0'"},
        {{"build", "a.vpo", "--strip0", "0.99999999"}, "--strip0 takes a width greater than 0 and less than 1, not '0.99999999'"},
        {{"build", "a.vpo", "--strip0", "-0.5"}, "--strip0 takes a width greater than 0 and less than 1, not '-0.5'"},
        {{"build", "a.vpo", "--error", "0.5"}, "--error takes an error from 0.01 to 0.49 in steps of 0.01, not '0.5'"},
        {{"evaluate", "n", "t", "--cutoff1", "0.49"}, "--cutoff1 takes a cutoff from 0.50 to 0.99 in steps of 0.01, not '0.49'"},
        {{"evaluate", "n", "t", "--cutoff0", "0.50"}, "--cutoff0 takes a cutoff from 0.01 to 0.49 in steps of 0.01, not '0.50'"},
        {{"cv", "t", "--folds", "1"}, "--folds takes a whole number from 2 to 100, not '1'"},
        {{"cv", "t", "--strips", "0.3"}, "--strips takes pairs S1:S0 of widths greater than 0 and less than 1, separated by commas, not '0.3'"},
        {{"scale", "t", "--range", "1:0"}, "--range takes LOW:HIGH, two numbers with LOW less than HIGH, not '1:0'"},
        {{"scale", "t", "--range", "0:inf"}, "--range takes LOW:HIGH, two numbers with LOW less than HIGH, not '0:inf'"},
        {{"cv", "t", "--strip1", "0.1,,0.2"}, "--strip1 takes widths separated by commas, each a width greater than 0 and less than 1, not '0.1,,0.2'"},
        {{"cv", "t", "--jobs", "0"}, "--jobs takes a whole number from 1 to 1024, not '0'"},
        {{"build", "a.vpo", "--decimal", ";"}, "--decimal takes . or ,, not ';'"},
    };
    for (const auto& c : cases) EXPECT_EQ(usageMessage(c.args), c.message);
    // CLI11's own findings: only that there is one.
    for (const auto& args : std::vector<std::vector<std::string>>{{"build", "a.vpo", "--bogus"},
                                                                   {"build", "a.vpo", "--ones"},
                                                                   {"build"},
                                                                   {"build", "a.vpo", "b.vpo"},
                                                                   {"evaluate", "net.hvs"},
                                                                   {"evaluate", "n", "t", "--pnn", "--snn"},
                                                                   {"cv", "t", "--grid", "--strips", "0.1:0.1"},
                                                                   {"cv", "t", "--grid", "--strip1", "0.1"},
                                                                   {"build", "a.vpo", "--all", "--window-selection"}})
        EXPECT_NE(usageMessage(args), "(no usage error)") << args.back();
}

// A command of the tests' own, to see what the parser does with a list of
// commands it was not written for.
struct EchoOptions : CommonOptions {
    std::filesystem::path input;
};

// Writes to the stream it is handed, so the test can capture the text, and returns 7, an unusual
// value that shows the command's own result is passed back.
int runEcho(const EchoOptions& options, const CommandRun& run) {
    run.out << "echo " << options.input.string();
    return 7;
}

// Only declares the command and ties INPUT to its field; the value arrives when a line is parsed.
// `-q` is not declared here, yet the test below uses it, so common options come with `add`.
void setup_echo(CommandParser& parser) {
    auto declared = parser.add<EchoOptions>("echo", "prints its argument", runEcho);
    addPositional(declared.command, "INPUT", declared.options.input, "what it prints");
}

TEST(CommandList, ALineRunsTheCommandItNamesAndNoOther) {
    const CommandSetup onlyEcho[] = {setup_echo};
    const std::vector<std::string> echo{"echo", "x.csv", "-q"};
    const auto parsed = parseCommandLine(echo, onlyEcho);
    const auto* chosen = std::get_if<ChosenCommand>(&parsed);
    ASSERT_NE(chosen, nullptr) << usageMessage(echo);
    EXPECT_EQ(chosen->name, "echo");
    ASSERT_NE(optionsOf<EchoOptions>(parsed), nullptr);
    EXPECT_TRUE(optionsOf<EchoOptions>(parsed)->quiet);
    // Asking for another command's options gives null, which is how callers can tell which command
    // was chosen.
    EXPECT_EQ(optionsOf<BuildOptions>(parsed), nullptr);
    std::ostringstream out, err;
    const CliContext context;
    // No options are passed: `chosen->run` already carries the parsed ones and hands them to
    // `runEcho` along with this `CommandRun`.
    EXPECT_EQ(chosen->run(CommandRun{out, err, context, Symbols{}, true, {}}), 7);
    EXPECT_EQ(out.str(), "echo x.csv");

    // A command left out of the list is unknown: nothing stands in for it.
    for (const std::string name : {"build", "cv", "plot"}) {
        const std::vector<std::string> line{name, "x.csv"};
        const auto other = parseCommandLine(line, onlyEcho);
        ASSERT_TRUE(std::holds_alternative<UsageError>(other)) << name;
        EXPECT_EQ(std::get<UsageError>(other).message, "unknown command '" + name + "'");
    }
}

TEST(CommandList, EveryCommandOfTheProgramParsesToItself) {
    // Each line holds just the positionals its command needs. The test creates none of these
    // files, so parsing must not depend on their being there.
    const std::vector<std::vector<std::string>> lines = {
        {"build", "t.csv"},     {"evaluate", "n.hvs", "t.csv"}, {"convert", "i.csv"}, {"predict", "n.hvs", "i.csv"},
        {"scale", "i.csv"},     {"cv", "t.csv"},                {"export", "m.json"}, {"plot", "n.hvs", "d.csv"}};
    for (const auto& line : lines) {
        const auto parsed = parse(line);
        const auto* chosen = std::get_if<ChosenCommand>(&parsed);
        ASSERT_NE(chosen, nullptr) << usageMessage(line);
        EXPECT_EQ(chosen->name, line.front());
    }
    // Adding a command to `kCommands` fails here until a line for it is added above, since the
    // loop alone would not notice one left out.
    EXPECT_EQ(std::size(kCommands), lines.size()) << "a command without a line above";
}

// Each default is one constant of the core: the options start from it and
// the help states it.
TEST(Defaults, OptionsAndHelpReadTheCoreConstants) {
    // `std::get` throws when the result is not help, which the test framework reports as a
    // failure, so the text needs no separate check.
    const auto help = [](std::string command) {
        const std::vector<std::string> line{command, "--help"};
        return std::get<ShowHelp>(parseCommandLine(line)).text;
    };
    const auto build = parse({"build", "t.csv"});
    ASSERT_NE(optionsOf<BuildOptions>(build), nullptr);
    EXPECT_EQ(optionsOf<BuildOptions>(build)->strip1, stripWidth(kDefaultStrip1Thousandths));
    EXPECT_EQ(optionsOf<BuildOptions>(build)->strip0, stripWidth(kDefaultStrip0Thousandths));
    const std::string strip1 = formatStripWidth(stripWidth(kDefaultStrip1Thousandths), DecimalSymbol::Point);
    const std::string strip0 = formatStripWidth(stripWidth(kDefaultStrip0Thousandths), DecimalSymbol::Point);
    EXPECT_NE(help("build").find("(default " + strip1 + ")"), std::string::npos);
    EXPECT_NE(help("build").find("(default " + strip0 + ")"), std::string::npos);

    const auto cv = parse({"cv", "t.csv"});
    ASSERT_NE(optionsOf<CvOptions>(cv), nullptr);
    EXPECT_EQ(optionsOf<CvOptions>(cv)->folds, kDefaultFolds);
    EXPECT_EQ(optionsOf<CvOptions>(cv)->seed, kDefaultFoldSeed);
    EXPECT_NE(help("cv").find("(default " + strip1 + ":" + strip0 + ")"), std::string::npos);
    // The closing parenthesis is part of the search, so a longer number that merely starts with
    // the same digits does not match.
    EXPECT_NE(help("cv").find("(default " + std::to_string(kDefaultFolds) + ")"), std::string::npos);
    EXPECT_NE(help("cv").find("(default " + std::to_string(kDefaultFoldSeed) + ")"), std::string::npos);

    // A model's scaling: the build's and cv's option, and their help.
    EXPECT_EQ(optionsOf<BuildOptions>(build)->scale, ScaleChoice::ByDefault);
    EXPECT_EQ(optionsOf<CvOptions>(cv)->scale, ScaleChoice::ByDefault);
    // The left call is the command line's own function, which also takes a flag; the qualified one
    // belongs to the core. With the flag true, `ByDefault` must lead to the same lower bound as
    // the core's default scale.
    EXPECT_EQ(scaleLowerBound(ScaleChoice::ByDefault, true), lumora::scaleLowerBound(kDefaultModelScale));
    const std::string scale(scaleText(kDefaultModelScale));
    EXPECT_NE(help("build").find("(default: " + scale + " for a model alone"), std::string::npos);
    EXPECT_NE(help("cv").find("(default " + scale + ", as a model)"), std::string::npos);

    for (const std::string command : {"evaluate", "plot"}) {
        // The constants are in hundredths, so a value of 75 would appear in the help as 0.75.
        // Dividing by 100.0 keeps the fraction that an integer division would drop.
        EXPECT_NE(help(command).find("(default " + formatFixed(kInitialCutoff1 / 100.0, 2, DecimalSymbol::Point) + ")"),
                  std::string::npos) << command;
        EXPECT_NE(help(command).find("(default " + formatFixed(kInitialCutoff0 / 100.0, 2, DecimalSymbol::Point) + ")"),
                  std::string::npos) << command;
    }
}

}  // namespace
}  // namespace lumora::cli
