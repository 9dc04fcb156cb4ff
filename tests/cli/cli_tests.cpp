// The commands of lumora-cli run in-process on files written by the
// generator's code, with the real engine library.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <sstream>

#include <nlohmann/json.hpp>

#include "binding/built_network.h"
#include "cli/cli.h"
#include "cli/elapsed_display.h"
#include "data/vpo_reader.h"
#include "evaluation/eva_file.h"
#include "evaluation/evaluation_run.h"
#include "evaluation/roc.h"
#include "data/row_vectors.h"
#include "generator/vpo_forge.h"
#include "support/temp_folder.h"
#include "weights/weight_reader.h"
#include "weights/weight_writer.h"

namespace lumora::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::Not;

// Pairs the decimal symbol with the other of the two as grouping symbol, so they never coincide:
// Point groups with Comma, and Comma with Point.
NumberFormatProbeResult acceptedFormat(DecimalSymbol decimal) {
    NumberFormatProbeResult format;
    format.accepted = true;
    format.decimalSymbol = decimal;
    format.groupingSymbol = decimal == DecimalSymbol::Point ? GroupingSymbol::Comma : GroupingSymbol::Point;
    return format;
}

// What one in-process command left behind. Both streams are kept whole and apart, so a test can
// compare the exact text and also check that a stream stayed empty.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the command against string streams instead of the process's own, with the given number
// format standing in for the locale's. availableMemory replaces the lookup of free memory; tests
// that don't care leave the function empty.
CliRun runWith(const NumberFormatProbeResult& format, std::vector<std::string> args,
              std::function<std::optional<std::uint64_t>()> availableMemory = {}) {
    std::ostringstream out;
    std::ostringstream err;
    CliRun run;
    run.status = runCli(args, out, err, {format, LUMORA_APP_DIR, false, std::move(availableMemory)});
    run.out = out.str();
    run.err = err.str();
    return run;
}

// The usual entry for tests: a number format that is already accepted, with the point as decimal
// symbol unless a test asks for the comma.
CliRun run(std::vector<std::string> args, DecimalSymbol decimal = DecimalSymbol::Point) {
    return runWith(acceptedFormat(decimal), std::move(args));
}

// The value of "key" in a flat JSON object, as text.
std::string jsonField(const std::string& json, const std::string& key) {
    // Searches for the quoted key with its colon directly behind it, so a blank before the colon
    // would not match. For "ones" in {"ones":104} the match is at 1 and the value starts at 1 + 4
    // + 3 = 8, past two quotes and the colon. A string value keeps its quotes, and a comma inside
    // it would cut it short; tests with such values parse the JSON properly instead.
    const auto at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return "(missing)";
    const auto start = at + key.size() + 3;
    // The last field has no comma after it, so the closing brace ends the value as well.
    const auto end = json.find_first_of(",}", start);
    return json.substr(start, end - start);
}

// Declared here because a test further up than the definition already splits output into lines.
std::vector<std::string> lines(const std::string& text);

// The tests share one temporary folder that lives as long as the suite. The generated sonar and
// xor files are inputs for many tests and must stay as they are; a test that needs to put an input
// at risk works on a copy. Names of output files are shared too, so a test that checks a file was
// not written needs a name no other test writes.
class CliCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Held by raw pointer so that TearDownTestSuite decides when the folder goes, rather than
        // the destruction of static objects at the end of the process.
        folder_ = new testing::TempFolder;
        // One source with a fixed seed is handed to the generator calls in a fixed order. Adding
        // or moving a call can therefore change the content of the files made after it.
        UniformSource random(1);
        // Files with decimal points get the plain name, those with decimal commas the suffix
        // "_comma", as in sonar_train.vpo and sonar_train_comma.vpo.
        for (const auto decimal : {DecimalSymbol::Point, DecimalSymbol::Comma}) {
            const std::string suffix = decimal == DecimalSymbol::Point ? "" : "_comma";
            folder_->write("sonar_train" + suffix + ".vpo", sonarFileText(SonarSet::Train, 1, decimal, random));
            folder_->write("sonar_test" + suffix + ".vpo", sonarFileText(SonarSet::Test, 1, decimal, random));
        }
        folder_->write("xor_dim_09.vpo", xorFileText(XorTable(9), 1, DecimalSymbol::Point, random));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    // Joins the name to the folder without touching the disk, so it serves equally for files that
    // are still to be written and for files that must be missing.
    static std::string path(const std::string& name) { return (folder_->path() / name).string(); }

    static testing::TempFolder* folder_;
};

testing::TempFolder* CliCommands::folder_ = nullptr;

// The engine's own result for the same request, as the window would get it.
BuildOutcome engineBuild(const VectorSet& set, std::int16_t ones, std::int16_t zeros) {
    // The strips 0.311 and 0.301 are the values that build reports when no strip option is given;
    // they have to match for the files to come out the same. The request points into the set's own
    // arrays, so the set must stay alive through the call.
    EngineLibrary engine(LUMORA_APP_DIR);
    // An EXPECT rather than an ASSERT, because a fatal assertion returns without a value and
    // cannot stand in a function that returns one.
    EXPECT_EQ(engine.load(), "");
    return runEngine(engine, {set.dimension, ones, zeros, 0.311f, 0.301f, set.ex.data(), set.xx.data()});
}

// Builds the same training file twice, once through the command and once directly through the
// engine, and expects both weight files to agree byte for byte.
TEST_F(CliCommands, BuildWritesTheFilesTheWindowWouldWrite) {
    const auto hvs = path("built.hvs");
    const auto sgm = path("built.sgm");
    const auto result = run({"build", path("sonar_train.vpo"), "-o", hvs, "--sgm", sgm, "--json"});
    ASSERT_EQ(result.status, kSuccess) << result.err;

    const auto set = *readTrainingSet(path("sonar_train.vpo"), DecimalSymbol::Point, GroupingSymbol::Comma).set;
    const auto outcome = engineBuild(set, set.numEx, set.numXx);  // fewer than 300 vectors: all are used
    ASSERT_EQ(outcome.result, LUMORA_OK);
    const auto network = networkFromBuild(outcome);
    const auto gains = gainsFromBuild(outcome);
    EXPECT_EQ(testing::readFile(hvs), hvsFileText(network, DecimalSymbol::Point));
    EXPECT_EQ(testing::readFile(sgm), sgmFileText(network, gains, DecimalSymbol::Point));

    EXPECT_THAT(result.out, StartsWith("{"));
    // The report is a single line ended by one newline, which lets a caller read JSON results line
    // by line.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1);
    EXPECT_EQ(jsonField(result.out, "ones"), std::to_string(set.numEx));
    EXPECT_EQ(jsonField(result.out, "zeros"), std::to_string(set.numXx));
    EXPECT_EQ(jsonField(result.out, "strip1"), "0.311");
    EXPECT_EQ(jsonField(result.out, "strip0"), "0.301");
    // H is the number of rows in the first weight layer and C that of the second, so both can be
    // checked against the network itself.
    EXPECT_EQ(jsonField(result.out, "H"), std::to_string(network.layers[0].rows));
    EXPECT_EQ(jsonField(result.out, "C"), std::to_string(network.layers[1].rows));
    // Compared after parsing back to a float, so the printed g3 must carry enough digits to give
    // exactly the same single-precision value.
    EXPECT_EQ(std::stof(jsonField(result.out, "g3")), gains.g3);
    EXPECT_NE(jsonField(result.out, "seconds"), "(missing)");
}

TEST_F(CliCommands, BuildWithAnErrorScalesTheOutputLayerAsTheEBarDoes) {
    const auto sgm = path("e05.sgm");
    const auto result = run({"build", path("sonar_train.vpo"), "--sgm", sgm, "--error", "0.05"});
    ASSERT_EQ(result.status, kSuccess) << result.err;
    const auto set = *readTrainingSet(path("sonar_train.vpo"), DecimalSymbol::Point, GroupingSymbol::Comma).set;
    const auto outcome = engineBuild(set, set.numEx, set.numXx);
    auto gains = gainsFromBuild(outcome);
    // The error 0.05 goes in as 5, counted in hundredths. This changes the gains in place, so it
    // has to come before the text of the expected file is made.
    SetAdjustError(gains, 5, outcome.shapes[1].rows);
    EXPECT_EQ(testing::readFile(sgm), sgmFileText(networkFromBuild(outcome), gains, DecimalSymbol::Point));
    EXPECT_THAT(result.out, HasSubstr(", g3 for E=0.05\n"));
}

// Goes from build to evaluate on the files just written. The extension picks the kind of
// evaluation, .hvs for PNN and .sgm for SNN, until an option says otherwise.
TEST_F(CliCommands, EvaluateBothKindsAndWriteTheEvaFile) {
    ASSERT_EQ(run({"build", path("sonar_train.vpo"), "-o", path("net.hvs"), "--sgm", path("net.sgm")}).status,
              kSuccess);
    // The last argument is the number of components a row must have: 60, the input width of the
    // network built from the sonar training file.
    const auto test = *readTestSet(path("sonar_test.vpo"), DecimalSymbol::Point, GroupingSymbol::Comma, 60).set;

    const auto pnn = run({"evaluate", path("net.hvs"), path("sonar_test.vpo"), "-o", path("pnn.eva"), "--json"});
    ASSERT_EQ(pnn.status, kSuccess) << pnn.err;
    EXPECT_EQ(jsonField(pnn.out, "kind"), "\"PNN\"");
    EXPECT_EQ(jsonField(pnn.out, "ones"), std::to_string(test.numEx));
    // The two counts for the 1-vecs must add up to all 1-vecs of the file, and likewise for the
    // 0-vecs below, so no vector is lost or counted twice.
    EXPECT_EQ(std::stoi(jsonField(pnn.out, "n1a1")) + std::stoi(jsonField(pnn.out, "n1a0")), test.numEx);
    EXPECT_EQ(std::stoi(jsonField(pnn.out, "n0a0")) + std::stoi(jsonField(pnn.out, "n0a1")), test.numXx);

    const auto network = *ReadWeightFile(path("net.hvs"), DecimalSymbol::Point, GroupingSymbol::Comma).network;
    // The grid first takes the test vectors as text and then the network's outputs; the eva file
    // is the text of the finished grid, so the outputs must be set before it is written.
    auto grid = testGridTexts(test, DecimalSymbol::Point);
    setActualOutputs(grid, *runPnnEvaluation(network, test, DecimalSymbol::Point));
    EXPECT_EQ(testing::readFile(path("pnn.eva")), evaFileText(grid));

    // Only cutoff1 is given. The 0.10 expected for the 0 side below is thus the command's own
    // default for cutoff0.
    const auto snn = run({"evaluate", path("net.sgm"), path("sonar_test.vpo"), "--cutoff1", "0.5"});
    ASSERT_EQ(snn.status, kSuccess) << snn.err;
    EXPECT_THAT(snn.out, HasSubstr("Evaluated SNN"));
    EXPECT_THAT(snn.out, HasSubstr("1 --> [0.50, 1)"));
    EXPECT_THAT(snn.out, HasSubstr("0 --> (0.10, 1)"));
    // The total over both kinds must show up as a denominator, the number after a slash, in the
    // text report.
    const std::string allVectors = std::to_string(test.numEx + test.numXx);
    EXPECT_THAT(snn.out, HasSubstr(std::string(1, '/') + allVectors));

    // The kind comes from the option over the extension.
    const auto asPnn = run({"evaluate", path("net.sgm"), path("sonar_test.vpo"), "--pnn", "--json"});
    EXPECT_EQ(jsonField(asPnn.out, "kind"), "\"PNN\"");
}

// Takes the comma format through a whole round: build reads and writes it, and evaluate reads both
// the weights and the test file back.
TEST_F(CliCommands, CommaFormatWritesAndReadsCommas) {
    const auto hvs = path("comma.hvs");
    ASSERT_EQ(run({"build", path("sonar_train_comma.vpo"), "-o", hvs}, DecimalSymbol::Comma).status, kSuccess);
    // Not a single point may remain in the weight file, whichever number it would belong to.
    EXPECT_EQ(testing::readFile(hvs).find('.'), std::string::npos);
    const auto result = run({"evaluate", hvs, path("sonar_test_comma.vpo")}, DecimalSymbol::Comma);
    ASSERT_EQ(result.status, kSuccess) << result.err;
    EXPECT_THAT(result.out, HasSubstr(",")) << result.out;
    // The same file under the other symbol is rejected by the reader.
    const auto wrong = run({"evaluate", hvs, path("sonar_test_comma.vpo")});
    // Point is the default of run, so the weights written with commas are now read under the wrong
    // symbol. That must fail rather than yield other numbers.
    EXPECT_EQ(wrong.status, kFailure);
    EXPECT_EQ(wrong.err, "Check file format.\n");
}

TEST_F(CliCommands, EveryVectorUnlessTheWindowsSelectionIsAskedFor) {
    const auto xor9 = path("xor_dim_09.vpo");  // 256 1-vecs and 256 0-vecs
    // Joins both counts into one text, so that a single comparison such as "5/256" covers the two
    // kinds.
    const auto fields = [](const CliRun& r) { return jsonField(r.out, "ones") + "/" + jsonField(r.out, "zeros"); };
    EXPECT_EQ(fields(run({"build", xor9, "--json"})), "256/256");
    EXPECT_EQ(fields(run({"build", xor9, "--all", "--json"})), "256/256");
    // The window's selection holds at most 300 vectors, here shared evenly as 150 and 150 although
    // the file has 256 of each kind. Asking for 200 1-vecs leaves 300 - 200 = 100 places for the
    // 0-vecs.
    EXPECT_EQ(fields(run({"build", xor9, "--window-selection", "--json"})), "150/150");
    // The window's bars: the other kind is lowered.
    EXPECT_EQ(fields(run({"build", xor9, "--window-selection", "--ones", "200", "--json"})), "200/100");
    // Without the window's selection a count limits its own kind alone: five 1-vecs are used and
    // all 256 0-vecs remain.
    EXPECT_EQ(fields(run({"build", xor9, "--ones", "5", "--json"})), "5/256");

    // A count above what the file holds is refused, not lowered to 256, and the message names the
    // possible range.
    const auto tooMany = run({"build", xor9, "--zeros", "300"});
    EXPECT_EQ(tooMany.status, kUsageError);
    EXPECT_THAT(tooMany.err, StartsWith("lumora-cli: --zeros must be from 1 to 256 for this file, which holds 256 0-vecs"));
    // Each count is possible on its own, but 200 + 200 = 400 exceeds the 300 that the window's
    // selection allows, and here neither bar gives way because both were set.
    const auto together = run({"build", xor9, "--window-selection", "--ones", "200", "--zeros", "200"});
    EXPECT_EQ(together.status, kUsageError);
    EXPECT_THAT(together.err, HasSubstr("at most 300 vectors together"));
}

TEST_F(CliCommands, RejectedFilesNameTheFileTheLineAndWhatWasExpected) {
    struct Case {
        std::string content;
        std::string message;  // after "FILE, "
    };
    const Case cases[] = {
        {"0.1 0.2 1\r\n0.3 x 0\r\n",
         "line 2: field 2 'x' is no number: expected digits with at most one '.' and an optional sign"},
        {"0.1 0.2 1\r\n\r\n0.3 0.4 2\r\n", "line 3: field 3 '2' is no output; expected 1 or 0 as the last field"},
        {"0.1 0.2 1\r\n0.3 0 // only one\r\n", "line 2: a row of 2 fields; expected 2 components and the output"},
        {"1 1\r\n0.1 0.2 0\r\n", "line 2: a row of 3 fields; expected 1 components and the output"},
        {"1 " + std::string(40, '9') + " 1\r\n",
         "line 1: field 2 '" + std::string(40, '9') + "' lies beyond the range of single precision (about 3.4e38)"},
        {[] {
             std::string row;
             // Adds 32768 components, one more than the largest signed 16-bit number, 32767; the
             // output follows as a further field.
             for (int i = 0; i < 32768; ++i) row += "1 ";
             return row + "0\r\n";
         }(),
         "line 1: a row of 32768 components; at most 32767 are possible"},
    };
    for (const auto& c : cases) {
        const auto broken = folder_->write("broken.vpo", c.content);
        const auto training = run({"build", broken.string()});
        EXPECT_EQ(training.status, kFailure);
        // The whole of standard error is compared, so a second message or a different path would
        // fail the test as well.
        EXPECT_EQ(training.err, broken.string() + ", " + c.message + "\n") << c.content;
    }

    ASSERT_EQ(run({"build", path("sonar_train.vpo"), "-o", path("dim.hvs")}).status, kSuccess);
    const auto xorTest = run({"evaluate", path("dim.hvs"), path("xor_dim_09.vpo")});
    EXPECT_EQ(xorTest.status, kFailure);
    EXPECT_EQ(xorTest.err, path("xor_dim_09.vpo") + ", line 15: a row of 10 fields; expected 60 components and the output\n");

    const auto notANetwork = folder_->write("bad.hvs", "1 2\r\n");
    const auto weights = run({"evaluate", notANetwork.string(), path("sonar_test.vpo")});
    EXPECT_EQ(weights.status, kFailure);
    EXPECT_EQ(weights.err, "Inconsistent number of rows and columns in " + notANetwork.string() + " file. Check file.\n");

    const auto missing = run({"evaluate", path("missing.hvs"), path("sonar_test.vpo")});
    EXPECT_EQ(missing.status, kFailure);
    // Only the start is compared, since the reason after the colon is not fixed by this test.
    EXPECT_THAT(missing.err, StartsWith("Could not open " + path("missing.hvs") + ": "));
}

TEST_F(CliCommands, BuildRefusalsNameWhatRepeatsAndWhere) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"0 0 1\r\n1 1 1\r\n1 1 0\r\n", "the same vector is a 1-vec and a 0-vec, on line 2 and line 3 of "},
        {"// header\r\n0 0 1\r\n\r\n2 2 0\r\n1 1 0\r\n// more\r\n2 2 0\r\n",
         "0-vecs repeat: line 4 and line 7 of "},
        {"0 0 1\n1 1 0\n0 0 1\n", "1-vecs repeat: line 1 and line 3 of "},
        {"0 0 1\r\n-0 0 0\r\n", "the same vector is a 1-vec and a 0-vec, on line 1 and line 2 of "},
    };
    for (const auto& c : cases) {
        const auto repeated = folder_->write("repeated.vpo", c.text);
        const auto result = run({"build", repeated.string(), "-o", path("never.hvs"), "--all"});
        EXPECT_EQ(result.status, kFailure);
        // A vector held by both kinds is already fully described by the expected text; for repeats
        // within one kind the sentence goes on after the file name with "hold the same vector".
        EXPECT_EQ(result.err, "Error in network construction: " + c.expected + repeated.string() +
                                  (c.expected.starts_with("the same") ? "" : " hold the same vector") +
                                  " (engine result 1).\n");
        // No other test writes never.hvs, so its absence shows that a refused build leaves no
        // output file.
        EXPECT_FALSE(std::filesystem::exists(path("never.hvs")));
        EXPECT_EQ(result.out, "");
    }
}

// A member of an ensemble, bagged or not, names the repeated rows as a
// single network does: its bag's rows are rows of the file.
TEST_F(CliCommands, AFailedEnsembleMemberNamesTheRepeatedRows) {
    const auto repeated = folder_->write("repeated_ensemble.vpo", "0 0 1\n1 1 0\n0 0 1\n5 5 0\n");
    const std::string repeat =
        "Error in network construction: 1-vecs repeat: line 1 and line 3 of " + repeated.string() +
        " hold the same vector (engine result 1).\n";
    // Both ways of building an ensemble must end in the same sentence about the repeated rows.
    // With bags it is preceded by the pair of classes whose network failed.
    const struct {
        std::vector<std::string> options;
        std::string expected;
    } cases[] = {{{"--directions", "both"}, repeat},
                 {{"--bags", "2", "--bag-rows", "1"}, "The network of 1 against 0 could not be built: " + repeat}};
    for (const auto& c : cases) {
        std::vector<std::string> args{"build", repeated.string(), "--model", path("never.json"), "-q"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto result = run(args);
        EXPECT_EQ(result.status, kFailure) << c.options[0];
        EXPECT_EQ(result.err, c.expected);
        EXPECT_FALSE(std::filesystem::exists(path("never.json")));
    }
}

TEST_F(CliCommands, ADimensionThatCanNeverBeBuiltIsSaidBeforeBuilding) {
    std::string row;
    // 32767 components are the most the reader lets through, so the file itself is accepted. The
    // first layer needs one column more than there are inputs, 32768, which no longer fits in 16
    // bits.
    for (int i = 0; i < 32767; ++i) row += "1 ";
    // Both rows hold the same vector with different outputs, which the engine would refuse too.
    // That the message speaks of the dimension shows that this check comes first.
    const auto wide = folder_->write("wide.vpo", row + "1\r\n" + row + "0\r\n");
    const auto result = run({"build", wide.string()});
    EXPECT_EQ(result.status, kFailure);
    EXPECT_EQ(result.err, "A network of dimension 32767 cannot be built: its first layer would need 32768 columns, "
                          "and at most 32766 inputs fit.\n");
}

TEST_F(CliCommands, AnOutputThatIsAlsoAnInputIsAUsageError) {
    ASSERT_EQ(run({"build", path("sonar_train.vpo"), "-o", path("own.hvs")}).status, kSuccess);
    // Works on a copy of the training file, because a failure here could overwrite an input the
    // other tests still need.
    const auto training = folder_->write("own.vpo", testing::readFile(path("sonar_train.vpo")));
    // A hard link gives the same file a second name, so comparing path texts is not enough to
    // notice the clash. Creating it throws if the name is already taken, so no other test may use
    // own_link.vpo.
    std::filesystem::create_hard_link(training, path("own_link.vpo"));
    // Kept from before the refused commands, to prove afterwards that none of them changed the
    // weight file.
    const auto network = testing::readFile(path("own.hvs"));
    // Covers an output that is an input under the same name or under a linked one, and two outputs
    // that are one file. The latter is tried with a file that does not exist yet and with one that
    // does, since a check that asks the file system may treat them differently.
    const std::vector<std::vector<std::string>> cases = {
        {"build", training.string(), "-o", training.string()},
        {"build", training.string(), "--sgm", path("own_link.vpo")},  // another name, the same file
        {"build", training.string(), "-o", path("fresh.hvs"), "--sgm", path("fresh.hvs")},
        {"build", training.string(), "-o", path("own.hvs"), "--sgm", path("own.hvs")},
        {"evaluate", path("own.hvs"), path("sonar_test.vpo"), "-o", path("own.hvs")},
        {"evaluate", path("own.hvs"), training.string(), "-o", path("own_link.vpo")},
    };
    // In each case the last argument is the clashing output, which makes it a fitting label for a
    // failure.
    for (const auto& args : cases) {
        const auto result = run(args);
        EXPECT_EQ(result.status, kUsageError) << args.back();
        EXPECT_THAT(result.err, StartsWith("lumora-cli: the output")) << args.back();
    }
    EXPECT_EQ(testing::readFile(training), testing::readFile(path("sonar_train.vpo")));
    EXPECT_EQ(testing::readFile(path("own.hvs")), network);
    EXPECT_FALSE(std::filesystem::exists(path("fresh.hvs")));
}

// The first output can be written and the second cannot, as its folder does not exist. The error
// must then also name the file that is already on disk, because the failure status alone would
// suggest that nothing was saved.
TEST_F(CliCommands, AHalfDoneSaveSaysWhatWasSaved) {
    const auto result = run({"build", path("sonar_train.vpo"), "-o", path("half.hvs"), "--sgm",
                             path("no/such/folder/half.sgm")});
    EXPECT_EQ(result.status, kFailure);
    EXPECT_THAT(result.err, StartsWith("Could not write " + path("no/such/folder/half.sgm") + ": "));
    EXPECT_THAT(result.err, HasSubstr("\nThe PNN weights were saved to " + path("half.hvs") + ".\n"));
    EXPECT_TRUE(std::filesystem::exists(path("half.hvs")));
}

TEST_F(CliCommands, DashWritesFilesToStandardOutputAndTheReportToStandardError) {
    // Writes the same network to a named file first, as the reference for what must appear on
    // standard output.
    ASSERT_EQ(run({"build", path("sonar_train.vpo"), "-o", path("dash.hvs"), "-q"}).status, kSuccess);
    const auto built = run({"build", path("sonar_train.vpo"), "-o", "-"});
    ASSERT_EQ(built.status, kSuccess) << built.err;
    EXPECT_EQ(built.out, testing::readFile(path("dash.hvs")));
    // With the weights on standard output the report moves to standard error, so redirecting the
    // output gives a clean weight file.
    EXPECT_THAT(built.err, HasSubstr("Network built from "));
    // The dash must not be taken for a file name, which would create a file called "-" in the
    // working directory.
    EXPECT_FALSE(std::filesystem::exists("-"));

    ASSERT_EQ(run({"evaluate", path("dash.hvs"), path("sonar_test.vpo"), "-o", path("dash.eva")}).status, kSuccess);
    const auto evaluated = run({"evaluate", path("dash.hvs"), path("sonar_test.vpo"), "-o", "-", "-q"});
    ASSERT_EQ(evaluated.status, kSuccess) << evaluated.err;
    EXPECT_EQ(evaluated.out, testing::readFile(path("dash.eva")));
    EXPECT_EQ(evaluated.err, "");

    // Two files sent to the same stream would run into each other with nothing to separate them,
    // so the command refuses the combination.
    const auto both = run({"build", path("sonar_train.vpo"), "-o", "-", "--sgm", "-"});
    EXPECT_EQ(both.status, kUsageError);
    EXPECT_THAT(both.err, HasSubstr("only one output can go to standard output (-)"));
}

// The most threads this process ran at once while `work` ran, beyond those
// it had before: the engine's helpers are threads of this process.
int mostExtraThreads(const std::function<void()>& work) {
    // Linux lists one entry in /proc/self/task for each thread of the process, so counting the
    // entries counts the threads.
    const auto threadsNow = [] {
        int count = 0;
        for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
        return count;
    };
    // Both values are shared between the watcher and the calling thread, hence atomic. Only the
    // watcher writes to most, so its separate load and store cannot lose an update.
    std::atomic<bool> done{false};
    std::atomic<int> most{0};
    // Samples about every 200 microseconds. A helper that starts and ends between two samples goes
    // unseen, so the result is a lower bound of the true peak.
    std::thread watcher([&] {
        while (!done) {
            most = std::max(most.load(), threadsNow());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    while (most == 0) std::this_thread::yield();
    // The wait above ensures a first sample, which already includes the watcher itself, so it
    // cancels out below. With one thread in the test, before is 2; if the build adds two helpers,
    // most reaches 4 and the result is 2.
    const int before = most;
    work();
    // Must be set before the join, since the watcher loops until it sees it.
    done = true;
    watcher.join();
    return most - before;
}

TEST_F(CliCommands, ThreadsReachTheEngineAndChangeNoResult) {
    // Builds the same file under the given thread options and returns the number of helper threads
    // seen. The fatal assertion leaves only the inner lambda, so a failed build is reported but
    // the test goes on with the count.
    const auto build = [&](const std::string& name, std::vector<std::string> threads) {
        std::vector<std::string> args{"build", path("xor_dim_09.vpo"), "-o", path(name), "-q"};
        args.insert(args.end(), threads.begin(), threads.end());
        return mostExtraThreads([&] { ASSERT_EQ(run(args).status, kSuccess); });
    };
    ::unsetenv("LUMORA_THREADS");
    const int everyCore = build("t_all.hvs", {});
    // The calling thread counts as one of the threads, so a limit of one means no helper at all,
    // and a limit of three means two.
    EXPECT_EQ(build("t_one.hvs", {"--threads", "1"}), 0);
    const int three = build("t_three.hvs", {"--threads", "3"});
    ::unsetenv("LUMORA_THREADS");
    // The upper bound must hold on any machine. That the limit is also reached can be asked only
    // where the unlimited build was seen with two or more helpers, which the condition below
    // checks.
    EXPECT_LE(three, 2) << "every core: " << everyCore;
    // Where the build uses helpers at all (more than two cores), the cap is what it gets.
    if (everyCore >= 2) {
        EXPECT_EQ(three, 2);
    }
    // The number of threads may change the time a build takes but not a byte of its result.
    EXPECT_EQ(testing::readFile(path("t_one.hvs")), testing::readFile(path("t_all.hvs")));
    EXPECT_EQ(testing::readFile(path("t_three.hvs")), testing::readFile(path("t_all.hvs")));
}

TEST_F(CliCommands, EveryRowIsReadBeyondTheWindowsLimit) {
    std::string rows;
    // The running number as first component makes every row a different vector, so no build can
    // fail on repeats. Even rows are 0-vecs and odd rows 1-vecs, 6000 of each.
    for (int i = 0; i < 12000; ++i) rows += std::to_string(i) + " " + std::to_string(i % 7) + (i % 2 ? " 1\r\n" : " 0\r\n");
    const auto many = folder_->write("many.vpo", rows);
    // Three vectors of each kind keep the build short; what matters is that the whole file is
    // read, here and in the two commands below.
    const auto built = run({"build", many.string(), "--ones", "3", "--zeros", "3", "-o", path("many.hvs"), "-q"});
    ASSERT_EQ(built.status, kSuccess) << built.err;
    const auto scored = run({"evaluate", path("many.hvs"), many.string(), "--json", "-q"});
    ASSERT_EQ(scored.status, kSuccess) << scored.err;
    const auto json = nlohmann::json::parse(scored.out);
    // The two counts together must reach all 12000 rows, so a row dropped from either kind would
    // show.
    EXPECT_EQ(json["ones"].get<int>() + json["zeros"].get<int>(), 12000);
    const auto converted = run({"scale", many.string(), "-q"});
    ASSERT_EQ(converted.status, kSuccess) << converted.err;
    EXPECT_EQ(lines(converted.out).size(), 12000u);
}

TEST_F(CliCommands, EvaluateCountsRowsBeyondSixteenBits) {
    // 40,000 rows of each kind, and the same rows in three files below the limit.
    std::string all;
    std::vector<std::string> thirds(3);
    // The components depend on i modulo 1000 and modulo 101, a pair that repeats only after 101000
    // rows, so all 80000 vectors differ. The output changes every eight rows, which gives exactly
    // 40000 of each kind.
    for (int i = 0; i < 80000; ++i) {
        const std::string row = std::to_string(i % 1000) + " " + std::to_string((i * 37) % 101) +
                                ((i / 8) % 2 ? " 1\r\n" : " 0\r\n");
        all += row;
        // Dividing by 26667 yields the parts 0, 1 and 2 with 26667, 26667 and 26666 rows, each of
        // them below the 16-bit limit of 32767.
        thirds[static_cast<std::size_t>(i / 26667)] += row;
    }
    const auto big = folder_->write("big.vpo", all);
    const auto training = folder_->write("first_third.vpo", thirds[0]);
    const auto built = run({"build", training.string(), "--ones", "3", "--zeros", "3", "-o", path("big.hvs"), "--sgm",
                            path("big.sgm"), "-q"});
    ASSERT_EQ(built.status, kSuccess) << built.err;

    // 40000 does not fit in a signed 16-bit count and would come out as -25536 if one were used on
    // the way.
    const auto whole = run({"evaluate", path("big.sgm"), big.string(), "--cutoff1", "0.6", "--json", "-q"});
    ASSERT_EQ(whole.status, kSuccess) << whole.err;
    const auto json = nlohmann::json::parse(whole.out);
    EXPECT_EQ(json["ones"], 40000);
    EXPECT_EQ(json["zeros"], 40000);
    // The counts of the three parts are added up here and must equal those of the whole file,
    // which checks the large run against runs that stay within 16 bits.
    nlohmann::json sums = {{"n1a1", 0}, {"n1a0", 0}, {"n0a0", 0}, {"n0a1", 0}};
    for (std::size_t k = 0; k < thirds.size(); ++k) {
        const auto part = folder_->write("third" + std::to_string(k) + ".vpo", thirds[k]);
        const auto scored = run({"evaluate", path("big.sgm"), part.string(), "--cutoff1", "0.6", "--json", "-q"});
        ASSERT_EQ(scored.status, kSuccess) << scored.err;
        const auto counts = nlohmann::json::parse(scored.out);
        for (auto& [name, sum] : sums.items()) sum = sum.get<int>() + counts[name].get<int>();
    }
    for (const auto& [name, sum] : sums.items()) EXPECT_EQ(json[name], sum) << name;

    // The text report is checked as well, since its totals and denominators are printed separately
    // from the JSON.
    const auto text = run({"evaluate", path("big.hvs"), big.string(), "-q"});
    ASSERT_EQ(text.status, kSuccess) << text.err;
    EXPECT_THAT(text.out, HasSubstr(": 80000 vectors, 40000 1-vecs, 40000 0-vecs\n"));
    EXPECT_THAT(text.out, HasSubstr("/40000 "));
    EXPECT_THAT(text.out, HasSubstr("/80000 "));

    // An eva file holds no more rows than the window's grid: refused before anything is written.
    const auto eva = run({"evaluate", path("big.hvs"), big.string(), "-o", path("big.eva")});
    EXPECT_EQ(eva.status, 1);
    EXPECT_EQ(eva.out, "");
    EXPECT_THAT(eva.err, HasSubstr("has 80000 vectors, and an eva file holds at most 32767"));
    EXPECT_THAT(eva.err, HasSubstr("Without -o the report"));
    // The refusal has to come before the output file is opened; otherwise an empty or partial eva
    // file would be left behind.
    EXPECT_FALSE(std::filesystem::exists(path("big.eva")));
}

TEST_F(CliCommands, TheReportSaysWhichVectorsWereUsed) {
    const auto xor9 = path("xor_dim_09.vpo");  // 256 1-vecs and 256 0-vecs
    EXPECT_THAT(run({"build", xor9}).out, HasSubstr("  Vectors:      every vector of the file\n"));
    // With the window's selection the report must give both the used and the available numbers, so
    // that a user notices that 106 vectors of each kind were left out.
    EXPECT_THAT(run({"build", xor9, "--window-selection"}).out,
                HasSubstr("  Vectors:      the first 150 of 256 1-vecs and 150 of 256 0-vecs (the window's selection)\n"));
    EXPECT_EQ(nlohmann::json::parse(run({"build", xor9, "--ones", "20", "--json"}).out)["vectors"],
              "the first 20 of 256 1-vecs and 256 of 256 0-vecs");
}

TEST(Cli, AResultThatCannotBeWrittenIsAFailure) {
    std::ostringstream out;
    // The stream is broken before the command starts, so whatever it writes is lost. It must
    // notice this and report it on the other stream instead of ending with success.
    out.setstate(std::ios::badbit);
    std::ostringstream err;
    const int status = runCli(std::vector<std::string>{"--version"}, out, err, {});
    EXPECT_EQ(status, kFailure);
    EXPECT_EQ(err.str(), "lumora-cli: could not write to standard output\n");
}

TEST_F(CliCommands, ABuildThatCannotFitInMemoryStopsBeforeTheEngine) {
    // The 104 training rows need about 43 KB of tables.
    const auto tight = runWith(acceptedFormat(DecimalSymbol::Point), {"build", path("sonar_train.vpo")},
                               [] { return std::optional<std::uint64_t>(16 * 1024); });
    EXPECT_EQ(tight.status, kFailure);
    EXPECT_THAT(tight.err, HasSubstr(" 0-vecs needs about "));
    EXPECT_THAT(tight.err, HasSubstr(" MB of memory, but only 0.0 MB are available."));
    EXPECT_EQ(tight.out, "");

    const auto roomy = runWith(acceptedFormat(DecimalSymbol::Point), {"build", path("sonar_train.vpo")},
                               [] { return std::optional<std::uint64_t>(1u << 30); });
    EXPECT_EQ(roomy.status, kSuccess);
    // An empty value means that the available memory could not be found out. This must not stop a
    // build, as opposed to a known amount that is too small.
    const auto unknown = runWith(acceptedFormat(DecimalSymbol::Point), {"build", path("sonar_train.vpo")},
                                 [] { return std::optional<std::uint64_t>(); });
    EXPECT_EQ(unknown.status, kSuccess);
}

TEST(Cli, ElapsedTimeReadsInSecondsThenMinutes) {
    using std::chrono::milliseconds;
    // Below a minute the time has one decimal, so 59.94 s reads 59.9 s. From then on it is whole
    // minutes and seconds of two digits: 187.5 s is 3 minutes and 7.5 s, shown as 07 because the
    // half second is dropped.
    EXPECT_EQ(elapsedText(milliseconds(0)), "Building: 0.0 s");
    EXPECT_EQ(elapsedText(milliseconds(4230)), "Building: 4.2 s");
    EXPECT_EQ(elapsedText(milliseconds(59940)), "Building: 59.9 s");
    EXPECT_EQ(elapsedText(milliseconds(187500)), "Building: 3 min 07 s");
}

TEST(Cli, ProgressLineSaysHowFarTheBuildIs) {
    using std::chrono::milliseconds;
    // The step copies the counts from the start event and adds its progress, and the single step
    // differs from it by its ones, to test the singular words. The end event is left without
    // counts.
    ProgressEvent start;
    start.kind = ProgressEvent::Kind::Start;
    start.ones = 60;
    start.zeros = 50;
    ProgressEvent step = start;
    step.kind = ProgressEvent::Kind::Step;
    step.covered = 40;
    step.neurons = 7;
    step.cells = 3;
    ProgressEvent single = step;
    single.neurons = 1;
    single.cells = 1;
    ProgressEvent end;
    end.kind = ProgressEvent::Kind::End;
    // Without an event, and again after the end event, the line falls back to the elapsed time
    // alone. A name in the first field goes between "Building" and the colon.
    const struct {
        const char* which;
        std::optional<ProgressEvent> latest;
        const char* text;
    } cases[] = {
        {"", std::nullopt, "Building: 4.2 s"},
        {"", start, "Building: 60 1-vecs and 50 0-vecs, 4.2 s elapsed"},
        {"", step, "Building: 40 of 60 1-vecs covered, 7 first-layer neurons, 3 cells, 4.2 s elapsed"},
        {"", single, "Building: 40 of 60 1-vecs covered, 1 first-layer neuron, 1 cell, 4.2 s elapsed"},
        {"pair 2 of 3 (b against c)", step,
         "Building pair 2 of 3 (b against c): 40 of 60 1-vecs covered, 7 first-layer neurons, 3 cells, 4.2 s "
         "elapsed"},
        {"", end, "Building: 4.2 s"},
    };
    for (const auto& c : cases) EXPECT_EQ(buildProgressText(c.which, c.latest, milliseconds(4230)), c.text);
}

TEST_F(CliCommands, UsageProblemsFoundWithTheFiles) {
    // The last extension is .bak, which tells nothing about the kind, even though .hvs stands
    // before it.
    const auto unknownKind = run({"evaluate", path("net.hvs.bak"), path("sonar_test.vpo")});
    EXPECT_EQ(unknownKind.status, kUsageError);
    EXPECT_THAT(unknownKind.err, HasSubstr("give --pnn or --snn"));
    // x.hvs does not exist, yet the error is about the option. The kind is known from the
    // extension, so the wrong cutoff is found before the file is opened.
    const auto cutoffForPnn = run({"evaluate", path("x.hvs"), path("sonar_test.vpo"), "--cutoff0", "0.2"});
    EXPECT_EQ(cutoffForPnn.status, kUsageError);
    EXPECT_EQ(cutoffForPnn.err, "lumora-cli: --cutoff1 and --cutoff0 apply to an SNN evaluation only\n"
                                "Try 'lumora-cli evaluate --help'.\n");
}

TEST_F(CliCommands, ASaveThatFailsIsAFailure) {
    const auto result = run({"build", path("sonar_train.vpo"), "-o", path("no/such/folder/net.hvs"), "--json"});
    EXPECT_EQ(result.status, kFailure);
    EXPECT_THAT(result.err, StartsWith("Could not write " + path("no/such/folder/net.hvs") + ": "));
    // The JSON result must not appear when the save failed, or a script reading it would take the
    // build for complete.
    EXPECT_EQ(result.out, "");
}

// The CLI runs in every format whose decimal symbol is "." or ",", whatever
// it groups with; vpo files take that symbol, CSV keeps ".".
TEST(Cli, EveryFormatWithAPointOrACommaRuns) {
    struct Case {
        const char* name;
        DetectedSymbols detected;
        std::string vpo;  // what the CSV row 0.5,1.25,1 becomes
    };
    // The vpo text follows the decimal symbol of the format, while the CSV input is the same in
    // all cases and keeps its points.
    const Case cases[] = {
        {"comma grouped by a no-break space (fr_FR)", {",", "\u202f"}, "0,5 1,25 1"},
        {"comma grouped by a blank", {",", " "}, "0,5 1,25 1"},
        {"point without grouping", {".", "0"}, "0.5 1.25 1"},
    };
    testing::TempFolder folder;
    const auto csv = folder.write("rows.csv", "a,b,y\n0.5,1.25,1\n2,3,0\n").string();
    for (const auto& c : cases) {
        // Sets just the detected symbols and leaves accepted at its default, so the command itself
        // has to decide from the symbols that it can run.
        NumberFormatProbeResult format;
        format.detected = c.detected;
        const auto result = runWith(format, {"convert", csv});
        EXPECT_EQ(result.status, kSuccess) << c.name << ": " << result.err;
        EXPECT_THAT(result.out, HasSubstr(c.vpo)) << c.name;
    }
}

TEST(Cli, ANumberFormatConflictStopsEveryCommand) {
    NumberFormatProbeResult conflict;
    conflict.detected = {"\u066b", "\u066c"};  // Arabic decimal and thousands separators
    // The file does not exist and is not mentioned in the expected error, so the command must stop
    // at the number format before it looks at its input.
    const auto result = runWith(conflict, {"build", "any.vpo"});
    EXPECT_EQ(result.status, kFailure);
    EXPECT_THAT(result.err, StartsWith("Number format conflict. LUMORA VEXIL WILL NOW CLOSE.\n\nTO SOLVE CONFLICT:\n"));
    // The message spans several lines, which must end in plain line feeds on a terminal.
    EXPECT_EQ(result.err.find('\r'), std::string::npos);
    // Help does not need the format, nor does a --decimal that sets it.
    EXPECT_EQ(runWith(conflict, {"--help"}).status, kSuccess);
    // Once --decimal settles the format, the command gets as far as the missing file. Its name in
    // the error proves that the conflict no longer stops it.
    EXPECT_NE(runWith(conflict, {"build", "any.vpo", "--decimal", "."}).err.find("any.vpo"), std::string::npos);
}

TEST(Cli, HelpVersionAndUsageErrors) {
    const auto help = run({"-h"});
    EXPECT_EQ(help.status, kSuccess);
    EXPECT_THAT(help.out, HasSubstr("Usage: lumora-cli [OPTIONS] SUBCOMMAND\n"));
    EXPECT_EQ(help.err, "");
    EXPECT_THAT(help.out, HasSubstr("\n  --version "));
    EXPECT_THAT(help.out, HasSubstr("LUMORA_PROGRESS_FD=N writes every build's progress lines"));
    EXPECT_THAT(run({"--version"}).out, StartsWith("lumora-cli "));
    // A usage error points to the help of the command it is about.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The expected texts are compared with the end of the error, so for --bogus the wording of the
    // complaint itself stays open and just the pointer to the help of cv is fixed.
    const Case cases[] = {
        {{"build", "a.vpo", "--strip1", "0"},
         "lumora-cli: --strip1 takes a width greater than 0 and less than 1, not '0'\nTry 'lumora-cli build --help'.\n"},
        {{"cv", "a.vpo", "--bogus"}, "Try 'lumora-cli cv --help'.\n"},
        {{"train"}, "lumora-cli: unknown command 'train'\nTry 'lumora-cli --help'.\n"},
        {{}, "lumora-cli: no command given\nTry 'lumora-cli --help'.\n"},
    };
    for (const auto& c : cases) {
        const auto bad = run(c.args);
        EXPECT_EQ(bad.status, kUsageError);
        EXPECT_EQ(bad.out, "");
        EXPECT_THAT(bad.err, ::testing::EndsWith(c.err));
    }
}

// The rows of a vector set as CSV text: a quoted header, then the
// components and the label (`one` or `zero`), in file order.
std::string csvText(const VectorSet& set, const std::string& one, const std::string& zero, bool withLabels = true) {
    // Brings both kinds back into the order of the file, since the set keeps 1-vecs and 0-vecs
    // apart. Tests that compare outputs row by row depend on this order.
    const auto rows = rowsInFileOrder(set);
    std::string text;
    // The quoted names contain a blank, so the reader must handle quotes in the header. The class
    // column is named even when the rows are written without labels.
    for (int k = 0; k < rows.dimension; ++k) text += "\"f " + std::to_string(k) + "\",";
    text += "\"class\"\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Writes a comma after each component. A label then follows the last one, as in 0.5,1,M;
        // without labels that last comma is removed again, giving 0.5,1.
        for (const float v : rows.row(i)) text += exactComponentText(v, DecimalSymbol::Point) + ",";
        if (withLabels) text += *rows.outputs[i] ? one : zero;
        else text.pop_back();
        text += "\n";
    }
    return text;
}

// Splits at line feeds and leaves a carriage return at the end of each vpo line. The final line
// feed adds no element, but empty lines in between are kept, which the tests of predict rely on
// for rows without an output.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

TEST_F(CliCommands, ConvertReadsCsvAndWritesEveryValueExactly) {
    const auto set = *readTestSet(path("sonar_test.vpo"), DecimalSymbol::Point, GroupingSymbol::Comma, 60).set;
    // The label is written in quotes, yet the messages must show it as plain Mine. The appended
    // row has two fields instead of 61 and has to be skipped.
    const auto csv = folder_->write("sonar.csv", csvText(set, "\"Mine\"", "Rock") + "1,2\n");
    // Neither of two words is by itself the 1, so without --positive the command asks and lists
    // the labels it found.
    const auto ambiguous = run({"convert", csv.string(), "-o", path("sonar_csv.vpo")});
    EXPECT_EQ(ambiguous.status, kUsageError);
    EXPECT_THAT(ambiguous.err, HasSubstr("the labels are: Mine, Rock"));

    for (const auto decimal : {DecimalSymbol::Point, DecimalSymbol::Comma}) {
        const auto result = run({"convert", csv.string(), "--positive", "Mine", "-o", path("sonar_csv.vpo")}, decimal);
        ASSERT_EQ(result.status, kSuccess) << result.err;
        EXPECT_THAT(result.err, HasSubstr("skipped 1 row: line " + std::to_string(set.numEx + set.numXx + 2) +
                                          " 2 fields where the header has 61"));
        EXPECT_THAT(result.err, HasSubstr(std::to_string(set.numEx) + " 1-vecs (label Mine), " +
                                          std::to_string(set.numXx) + " 0-vecs"));
        const auto back = readTrainingSet(path("sonar_csv.vpo"), decimal,
                                          decimal == DecimalSymbol::Point ? GroupingSymbol::Comma : GroupingSymbol::Point);
        ASSERT_TRUE(back.loaded());
        // The components are compared as floats without tolerance, so the written text must read
        // back to exactly the same values, under either decimal symbol.
        EXPECT_EQ(back.set->ex, set.ex);
        EXPECT_EQ(back.set->xx, set.xx);
        EXPECT_EQ(back.set->exRows, set.exRows);
    }
}

TEST_F(CliCommands, ConvertDropsCopiesAndRefusesAVectorWithTwoLabels) {
    // The labels 1 and 1.0 are equal as numbers, which makes the third row a copy of the first.
    // The first one stays in its place, and the output has vpo line ends although the input has
    // bare line feeds.
    const auto copies = folder_->write("copies.txt", "1 2 1\n3 4 0\n1 2 1.0\n5 6 0\n");
    const auto dropped = run({"convert", copies.string(), "--format", "table"});
    ASSERT_EQ(dropped.status, kSuccess) << dropped.err;
    EXPECT_EQ(dropped.out, "1 2 1\r\n3 4 0\r\n5 6 0\r\n");
    EXPECT_THAT(dropped.err, HasSubstr("dropped 1 exact duplicate (same vector, same label)"));

    // The first and third rows are the same vector with the labels 1 and 0. Neither can be
    // preferred, so the file is refused instead of dropping one of them.
    const auto conflict = folder_->write("conflict.svm", "1 1:1 2:2\n0 1:3\n0 1:1 2:2\n");
    const auto refused = run({"convert", conflict.string(), "-o", path("conflict.vpo")});
    EXPECT_EQ(refused.status, kFailure);
    EXPECT_THAT(refused.err, StartsWith("lines 1 and 3 hold the same vector with different labels\n"));
    EXPECT_FALSE(std::filesystem::exists(path("conflict.vpo")));
}

TEST_F(CliCommands, PredictAgreesWithEvaluateRowByRow) {
    ASSERT_EQ(run({"build", path("sonar_train.vpo"), "-o", path("p.hvs"), "--sgm", path("p.sgm")}).status, kSuccess);
    const auto test = *readTestSet(path("sonar_test.vpo"), DecimalSymbol::Point, GroupingSymbol::Comma, 60).set;
    const auto unlabelled = folder_->write("unlabelled.csv", csvText(test, "", "", false));
    for (const std::string net : {"p.hvs", "p.sgm"}) {
        const auto network = *ReadWeightFile(path(net), DecimalSymbol::Point, GroupingSymbol::Comma).network;
        // The evaluation run directly on the network supplies the expected texts, one cell per
        // vector, to be matched by the lines that predict prints.
        const auto evaluation = net == "p.hvs" ? runPnnEvaluation(network, test, DecimalSymbol::Point)
                                               : runSnnEvaluation(network, test, DecimalSymbol::Point);
        std::vector<std::string> expected;
        for (const auto& cell : evaluation->cells) expected.push_back(cell.text);
        // The labelled vpo file and the CSV file without labels hold the same vectors, so an
        // output present in the file must have no influence on the prediction.
        for (const auto& input : {path("sonar_test.vpo"), unlabelled.string()}) {
            const auto predicted = run({"predict", path(net), input});
            ASSERT_EQ(predicted.status, kSuccess) << predicted.err;
            EXPECT_EQ(lines(predicted.out), expected) << net << " " << input;
        }
        const auto json = nlohmann::json::parse(run({"predict", path(net), path("sonar_test.vpo"), "--json"}).out);
        EXPECT_EQ(json["outputs"].size(), expected.size());
    }
    const auto wrongWidth = run({"predict", path("p.hvs"), path("xor_dim_09.vpo")});
    EXPECT_EQ(wrongWidth.status, kFailure);
    EXPECT_THAT(wrongWidth.err, HasSubstr("expected 60 components and the output (or the components alone)"));
}

TEST_F(CliCommands, EvaluateJsonScoresAndTheRocAreaOfTheSnnOutputs) {
    ASSERT_EQ(run({"build", path("sonar_train.vpo"), "--sgm", path("m.sgm")}).status, kSuccess);
    const auto result = run({"evaluate", path("m.sgm"), path("sonar_test.vpo"), "--json"});
    ASSERT_EQ(result.status, kSuccess) << result.err;
    const auto json = nlohmann::json::parse(result.out);
    const int n1a1 = json["n1a1"], n1a0 = json["n1a0"], n0a1 = json["n0a1"], n0a0 = json["n0a0"];
    // The first row of the matrix belongs to the 1-vecs and the second to the 0-vecs; in both, the
    // count of answers 1 comes first. The second row is therefore n0a1, n0a0.
    EXPECT_EQ(json["confusion"], nlohmann::json::parse("[[" + std::to_string(n1a1) + "," + std::to_string(n1a0) +
                                                       "],[" + std::to_string(n0a1) + "," + std::to_string(n0a0) + "]]"));
    // The conversion to double comes before the division; dividing the integers would cut the
    // ratio to 0 or 1.
    EXPECT_DOUBLE_EQ(json["accuracy"].get<double>(), double(n1a1 + n0a0) / (n1a1 + n1a0 + n0a1 + n0a0));
    EXPECT_DOUBLE_EQ(json["recall"].get<double>(), double(n1a1) / (n1a1 + n1a0));

    // The area over the outputs that predict gives, class by class.
    const auto test = *readTestSet(path("sonar_test.vpo"), DecimalSymbol::Point, GroupingSymbol::Comma, 60).set;
    const auto outputs = lines(run({"predict", path("m.sgm"), path("sonar_test.vpo")}).out);
    std::vector<double> ones, zeros;
    // exRows and xxRows hold the position of each vector in the file, counted from 0, which is
    // also the index of its line in the output of predict.
    for (const auto row : test.exRows) ones.push_back(std::stod(outputs[static_cast<std::size_t>(row)]));
    for (const auto row : test.xxRows) zeros.push_back(std::stod(outputs[static_cast<std::size_t>(row)]));
    EXPECT_DOUBLE_EQ(json["auc"].get<double>(), rocArea(ones, zeros));
    // The same weights evaluated as a PNN give no such area, and the field is then left out rather
    // than set to some number.
    EXPECT_FALSE(nlohmann::json::parse(run({"evaluate", path("m.sgm"), path("sonar_test.vpo"), "--pnn", "--json"}).out)
                     .contains("auc"));
}

TEST_F(CliCommands, ScaleRestoresTheTrainingParameters) {
    const auto params = path("scale.txt");
    // Scales the training file and saves the parameters in the same run, so that restoring them on
    // the same input has to reproduce the output exactly.
    const auto first = run({"scale", path("sonar_train.vpo"), "--range", "-1:1", "--save", params, "-o", path("s1.vpo")});
    ASSERT_EQ(first.status, kSuccess) << first.err;
    const auto again = run({"scale", path("sonar_train.vpo"), "--restore", params});
    ASSERT_EQ(again.status, kSuccess) << again.err;
    EXPECT_EQ(again.out, testing::readFile(path("s1.vpo")));
    const auto scaled = *readTrainingSet(path("s1.vpo"), DecimalSymbol::Point, GroupingSymbol::Comma).set;
    // Looks at the components of the 1-vecs; after scaling to -1:1 none of them may lie outside
    // that range.
    const auto [low, high] = std::minmax_element(scaled.ex.begin(), scaled.ex.end());
    EXPECT_GE(*low, -1.0f);
    EXPECT_LE(*high, 1.0f);
    // The test set takes the training set's parameters, rows with or without outputs.
    const auto test = *readTestSet(path("sonar_test.vpo"), DecimalSymbol::Point, GroupingSymbol::Comma, 60).set;
    const auto unlabelled = folder_->write("scale_in.csv", csvText(test, "", "", false));
    const auto withOutputs = run({"scale", path("sonar_test.vpo"), "--restore", params});
    const auto without = run({"scale", unlabelled.string(), "--restore", params});
    ASSERT_EQ(withOutputs.status, kSuccess) << withOutputs.err;
    ASSERT_EQ(without.status, kSuccess) << without.err;
    // A vpo file comes out as a vpo file, a CSV file as CSV after its header.
    const auto a = lines(withOutputs.out);
    auto b = lines(without.out);
    // The CSV output has its header as an additional line, so its data rows start at index 1.
    ASSERT_EQ(a.size(), b.size() - 1);
    EXPECT_THAT(b[0], StartsWith("f 0,f 1,"));
    // With blanks for commas the first CSV row can be compared directly with the components of the
    // first vpo row.
    std::replace(b[1].begin(), b[1].end(), ',', ' ');
    EXPECT_EQ(a[0].substr(0, a[0].size() - 3), b[1]);  // without " 1\r"
}

TEST_F(CliCommands, CvIsFixedByItsSeedAndNamesTheBestPair) {
    // Each entry of --strips is a pair of strip1 and strip0, so this runs two settings over the
    // same four folds.
    const std::vector<std::string> args = {"cv", path("sonar_train.vpo"), "--folds", "4", "--seed", "5",
                                           "--strips", "0.311:0.301,0.7:0.5", "--json"};
    const auto first = run(args);
    ASSERT_EQ(first.status, kSuccess) << first.err;
    // Not const, because the running times have to be removed: they differ from run to run, while
    // everything else in the results must be repeated exactly by the same seed.
    auto a = nlohmann::json::parse(first.out);
    auto b = nlohmann::json::parse(run(args).out);
    EXPECT_EQ(a["folds"], 4);
    EXPECT_EQ(a["seed"], 5);
    ASSERT_EQ(a["results"].size(), 2u);
    for (auto* json : {&a, &b})
        for (auto& r : (*json)["results"]) r.erase("seconds");
    EXPECT_EQ(a["results"], b["results"]);
    for (const char* key : {"strip1", "strip0", "accuracy", "accuracy_std", "H", "C"})
        EXPECT_TRUE(a["results"][0].contains(key)) << key;
    const double best = a["best"]["accuracy"];
    for (const auto& r : a["results"]) EXPECT_LE(r["accuracy"].get<double>(), best);
    // The results stay in the order of the --strips option, not sorted by accuracy, so index 1 is
    // the pair that starts with 0.7.
    EXPECT_EQ(a["results"][1]["strip1"], 0.7);
}

TEST_F(CliCommands, DecimalOverridesTheLocale) {
    const auto comma = run({"build", path("sonar_train_comma.vpo"), "--decimal", ",", "--json"});
    EXPECT_EQ(comma.status, kSuccess) << comma.err;
    // The same command without the option fails, which proves that --decimal made the difference
    // above.
    EXPECT_EQ(run({"build", path("sonar_train_comma.vpo"), "--json"}).status, kFailure);
    NumberFormatProbeResult conflict;
    // Here the detected symbol is the comma and the file has points, so the option must win over
    // the locale in this direction too.
    conflict.detected = {",", " "};
    EXPECT_EQ(runWith(conflict, {"build", path("sonar_train.vpo"), "--decimal", ".", "-q"}).status, kSuccess);
}

}  // namespace
// The unnamed namespace has ended above, but its helpers and the fixture remain visible to the
// tests that follow in the same source file.
TEST_F(CliCommands, PredictGivesEveryRowItsOutputInItsPlace) {
    ASSERT_EQ(run({"build", path("xor_dim_09.vpo"), "--all", "-o", path("x9.hvs"), "-q"}).status, kSuccess);
    const std::string row = "0,1,0,1,0,1,0,1,0";
    // A label column of one value (how unlabelled rows are often marked) is no obstacle.
    const auto unlabelled = folder_->write("u.csv", row + ",0\n" + row + ",0\n");
    const auto plain = run({"predict", path("x9.hvs"), unlabelled.string()});
    ASSERT_EQ(plain.status, kSuccess) << plain.err;
    EXPECT_EQ(lines(plain.out).size(), 2u);

    // The middle row lacks its third component; the rows around it are complete and equal.
    const auto gaps = folder_->write("gaps.csv", row + "\n0,1,,1,0,1,0,1,0\n" + row + "\n");
    const auto refused = run({"predict", path("x9.hvs"), gaps.string()});
    EXPECT_EQ(refused.status, kFailure);
    // By default one incomplete row stops the whole command before any output, so a caller cannot
    // end up with outputs shifted against the rows.
    EXPECT_EQ(refused.out, "");
    EXPECT_THAT(refused.err, HasSubstr(gaps.string() + ", line 2: missing value in field 3"));

    const auto kept = run({"predict", path("x9.hvs"), gaps.string(), "--empty-for-missing"});
    ASSERT_EQ(kept.status, kSuccess) << kept.err;
    const auto outputs = lines(kept.out);
    ASSERT_EQ(outputs.size(), 3u);
    // The row without an output still takes up a line, so the third output stays the third line.
    // In JSON its place is held by null.
    EXPECT_EQ(outputs[1], "");
    EXPECT_EQ(outputs[0], outputs[2]);
    EXPECT_THAT(kept.err, HasSubstr("left empty 1 row: line 2 missing value in field 3"));
    const auto json = nlohmann::json::parse(run({"predict", path("x9.hvs"), gaps.string(), "--empty-for-missing",
                                                 "--json"}).out);
    EXPECT_EQ(json["outputs"][1], nullptr);
    // Gives the line of the input for each output, counted from 1.
    EXPECT_EQ(json["lines"], nlohmann::json::parse("[1, 2, 3]"));
}

TEST_F(CliCommands, BuildAndEvaluateReadCsvAsTheyReadVpo) {
    const auto train = *readTrainingSet(path("sonar_train.vpo"), DecimalSymbol::Point, GroupingSymbol::Comma).set;
    const auto test = *readTestSet(path("sonar_test.vpo"), DecimalSymbol::Point, GroupingSymbol::Comma, 60).set;
    const auto trainCsv = folder_->write("train.csv", csvText(train, "M", "R"));
    const auto testCsv = folder_->write("test.csv", csvText(test, "M", "R"));
    const auto fromVpo = run({"build", path("sonar_train.vpo"), "--all", "-o", path("v.hvs"), "--json"});
    // The label M is named as the 1, so the CSV rows become the same vectors in the same order as
    // in the vpo file. The resulting weight files must then be identical.
    const auto fromCsv = run({"build", trainCsv.string(), "--all", "--positive", "M", "-o", path("c.hvs"), "--json"});
    ASSERT_EQ(fromCsv.status, kSuccess) << fromCsv.err;
    EXPECT_EQ(testing::readFile(path("v.hvs")), testing::readFile(path("c.hvs")));
    const auto scoreVpo = nlohmann::json::parse(run({"evaluate", path("v.hvs"), path("sonar_test.vpo"), "--json"}).out);
    const auto scored = run({"evaluate", path("v.hvs"), testCsv.string(), "--positive", "M", "--json"});
    ASSERT_EQ(scored.status, kSuccess) << scored.err;
    const auto scoreCsv = nlohmann::json::parse(scored.out);
    EXPECT_EQ(scoreCsv["confusion"], scoreVpo["confusion"]);
}

TEST_F(CliCommands, ATestFileOfOneKindIsScored) {
    ASSERT_EQ(run({"build", path("xor_dim_09.vpo"), "--all", "-o", path("x9.hvs"), "-q"}).status, kSuccess);
    const std::string row = "0 1 0 1 0 1 0 1 0";
    // The names are made std::string explicitly so that all pairs have one type, which the braced
    // list in the loop needs.
    for (const auto& [name, content] : {std::pair{std::string("zeros.vpo"), row + " 0\r\n" + row + " 0\r\n"},
                                        std::pair{std::string("zeros.csv"), row + " 0\n" + row + " 0\n"},
                                        std::pair{std::string("ones.csv"), row + " 1\n"}}) {
        const auto file = folder_->write(name, content);
        // The .csv files here separate their fields by blanks, so the format is stated rather than
        // left to be recognised.
        const auto scored = run({"evaluate", path("x9.hvs"), file.string(), "--format",
                                 name.ends_with(".vpo") ? "vpo" : "table", "--json"});
        ASSERT_EQ(scored.status, kSuccess) << name << ": " << scored.err;
        const auto json = nlohmann::json::parse(scored.out);
        // The kind that is missing from the file must be reported with a count of 0 instead of
        // making the evaluation fail.
        EXPECT_EQ(json[name.starts_with("ones") ? "zeros" : "ones"], 0) << name;
    }
}

TEST_F(CliCommands, InputsWithoutAUsableRowAreFailuresThatSayWhy) {
    ASSERT_EQ(run({"build", path("xor_dim_09.vpo"), "--all", "-o", path("x9.hvs"), "-q"}).status, kSuccess);
    // Three fields can be neither 9 components nor 9 components with a label, so no row is left to
    // predict.
    const auto narrow = folder_->write("narrow.csv", "1,2,0\n3,4,1\n");
    const auto predicted = run({"predict", path("x9.hvs"), narrow.string(), "--json"});
    EXPECT_EQ(predicted.status, kFailure);
    EXPECT_EQ(predicted.out, "");
    EXPECT_THAT(predicted.err, HasSubstr("line 1: 3 fields where 9 components (and perhaps a label) were expected"));

    struct Case {
        std::string content;
        std::vector<std::string> options;
        std::string says;
    };
    // In the first case the trailing comma opens an empty fourth field, which is then taken as the
    // missing label. FILE stands for the path, which is known only once the file has been written.
    const Case cases[] = {
        {"1,2,0,\n3,4,1,\n", {}, "No row of FILE can be used: skipped 2 rows: line 1 missing label in field 4"},
        {"1;2,5;0\n3;4,5;1\n", {}, "not a number in field 2 ('4,5': numbers take '.' as the decimal point)"},
        {"1 qid:3 1:2\n0 qid:3 1:4\n", {"--format", "libsvm"}, "line 1 field 2 'qid:3' has no whole-number index"},
        {"1,2,0\n3,4,1\n", {"--label-column", "99"}, "no label column 99 in a row of 3 fields"},
        {"", {}, "FILE holds no data rows"},
    };
    for (const auto& c : cases) {
        const auto file = folder_->write("odd.csv", c.content);
        std::vector<std::string> args{"convert", file.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto converted = run(args);
        EXPECT_EQ(converted.status, kFailure) << c.content;
        // A copy, because the case is const and FILE, four characters long, is replaced by the
        // real path.
        std::string says = c.says;
        if (const auto at = says.find("FILE"); at != std::string::npos) says.replace(at, 4, file.string());
        EXPECT_THAT(converted.err, HasSubstr(says)) << c.content;
        // With no usable row there are no labels to choose from, so the advice that lists them
        // must not appear with an empty list.
        EXPECT_THAT(converted.err, Not(HasSubstr("the labels are: \n")));
    }
}

TEST_F(CliCommands, ScaleParameterFilesAreCheckedLikeEveryInput) {
    const auto params = path("p.txt");
    ASSERT_EQ(run({"scale", path("sonar_train.vpo"), "--save", params, "-o", path("p.vpo")}).status, kSuccess);
    const std::string good = testing::readFile(params);
    // Cuts a genuine parameter file after its range line, so that the case which uses it fails on
    // the number of components and not on the header.
    const auto header = good.substr(0, good.find('\n', good.find("range")) + 1);
    struct Case {
        std::string content;
        std::string says;
    };
    const auto small = folder_->write("small.vpo", "0.5 0.5 1\r\n5 0.5 0\r\n");
    const Case cases[] = {
        {"lumora-cli scale parameters\nrange -3e38 3e38\n0 1\n0 1\n",
         "line 2: a scaled value lies beyond the range of single precision"},
        {"lumora-cli scale parameters\nrange 0 1\n0 1\n", "holds 1 components; a vpo row needs at least 2"},
        {"lumora-cli scale parameters\nrange 0 1\n0 1e400\n0 1\n", "line 3: the maximum '1e400' lies beyond"},
        {"lumora-cli scale parameters\nrange 1 0\n0 1\n0 1\n", "line 2: the range must rise"},
        {header + "0 1\n0 1\n0 1\n0 1\n", "line 1: a row of 3 fields; expected 4 components"},  // another width
    };
    for (const auto& c : cases) {
        const auto tampered = folder_->write("tampered.txt", c.content);
        const auto scaled = run({"scale", small.string(), "--restore", tampered.string()});
        EXPECT_EQ(scaled.status, kFailure) << c.content;
        EXPECT_EQ(scaled.out, "") << c.content;
        EXPECT_THAT(scaled.err, HasSubstr(c.says)) << c.content;
    }
}

TEST_F(CliCommands, CvRefusesFoldsBeyondTheEnginesCounts) {
    std::string rows;
    // Makes 65540 vectors of each kind. With two folds every build trains on one half, 32770 of
    // each, which is three more than the engine's limit of 32767. The 1-vecs have a second
    // component of 0 or more and the 0-vecs a negative one, so no vector occurs twice.
    for (int i = 0; i < 2 * 32770; ++i)
        rows += std::to_string(i) + " " + std::to_string(i % 3) + " 1\r\n" + std::to_string(i) + " -" +
                std::to_string(i % 5 + 1) + " 0\r\n";
    const auto large = folder_->write("large.vpo", rows);
    const auto result = run({"cv", large.string(), "--folds", "2"});
    EXPECT_EQ(result.status, kFailure);
    EXPECT_THAT(result.err, HasSubstr("A fold's build would use 32770 1-vecs and 32770 0-vecs; the engine takes at "
                                      "most 32767 of each kind in one build."));
}

}  // namespace lumora::cli
