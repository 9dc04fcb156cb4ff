// The commands of lumora-cli run in-process on files written by the
// generator's code, with the real engine library.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "build/built_network.h"
#include "cli/cli.h"
#include "cli/elapsed_display.h"
#include "data/vpo_reader.h"
#include "evaluation/eva_file.h"
#include "generator/vpo_forge.h"
#include "support/temp_folder.h"
#include "weights/weight_reader.h"
#include "weights/weight_writer.h"

namespace lumora::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

NumberFormatProbeResult acceptedFormat(DecimalSymbol decimal) {
    NumberFormatProbeResult format;
    format.accepted = true;
    format.decimalSymbol = decimal;
    format.groupingSymbol = decimal == DecimalSymbol::Point ? GroupingSymbol::Comma : GroupingSymbol::Point;
    return format;
}

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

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

CliRun run(std::vector<std::string> args, DecimalSymbol decimal = DecimalSymbol::Point) {
    return runWith(acceptedFormat(decimal), std::move(args));
}

// The value of "key" in a flat JSON object, as text.
std::string jsonField(const std::string& json, const std::string& key) {
    const auto at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return "(missing)";
    const auto start = at + key.size() + 3;
    const auto end = json.find_first_of(",}", start);
    return json.substr(start, end - start);
}

class CliCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testing::TempFolder;
        UniformSource random(1);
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

    static std::string path(const std::string& name) { return (folder_->path() / name).string(); }

    static testing::TempFolder* folder_;
};

testing::TempFolder* CliCommands::folder_ = nullptr;

// The engine's own result for the same request, as the window would get it.
BuildOutcome engineBuild(const VectorSet& set, std::int16_t ones, std::int16_t zeros) {
    EngineLibrary engine(LUMORA_APP_DIR);
    EXPECT_EQ(engine.load(), "");
    return runEngine(engine, {set.dimension, ones, zeros, 0.311f, 0.301f, set.ex.data(), set.xx.data()});
}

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
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1);
    EXPECT_EQ(jsonField(result.out, "ones"), std::to_string(set.numEx));
    EXPECT_EQ(jsonField(result.out, "zeros"), std::to_string(set.numXx));
    EXPECT_EQ(jsonField(result.out, "strip1"), "0.311");
    EXPECT_EQ(jsonField(result.out, "strip0"), "0.301");
    EXPECT_EQ(jsonField(result.out, "H"), std::to_string(network.layers[0].rows));
    EXPECT_EQ(jsonField(result.out, "C"), std::to_string(network.layers[1].rows));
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
    SetAdjustError(gains, 5, outcome.shapes[1].rows);
    EXPECT_EQ(testing::readFile(sgm), sgmFileText(networkFromBuild(outcome), gains, DecimalSymbol::Point));
    EXPECT_THAT(result.out, HasSubstr(", g3 for E=0.05\n"));
}

TEST_F(CliCommands, EvaluateBothKindsAndWriteTheEvaFile) {
    ASSERT_EQ(run({"build", path("sonar_train.vpo"), "-o", path("net.hvs"), "--sgm", path("net.sgm")}).status,
              kSuccess);
    const auto test = *readTestSet(path("sonar_test.vpo"), DecimalSymbol::Point, GroupingSymbol::Comma, 60).set;

    const auto pnn = run({"evaluate", path("net.hvs"), path("sonar_test.vpo"), "-o", path("pnn.eva"), "--json"});
    ASSERT_EQ(pnn.status, kSuccess) << pnn.err;
    EXPECT_EQ(jsonField(pnn.out, "kind"), "\"PNN\"");
    EXPECT_EQ(jsonField(pnn.out, "ones"), std::to_string(test.numEx));
    EXPECT_EQ(std::stoi(jsonField(pnn.out, "n1a1")) + std::stoi(jsonField(pnn.out, "n1a0")), test.numEx);
    EXPECT_EQ(std::stoi(jsonField(pnn.out, "n0a0")) + std::stoi(jsonField(pnn.out, "n0a1")), test.numXx);

    const auto network = *ReadWeightFile(path("net.hvs"), DecimalSymbol::Point, GroupingSymbol::Comma).network;
    auto grid = testGridTexts(test, DecimalSymbol::Point);
    setActualOutputs(grid, *runPnnEvaluation(network, test, DecimalSymbol::Point));
    EXPECT_EQ(testing::readFile(path("pnn.eva")), evaFileText(grid));

    const auto snn = run({"evaluate", path("net.sgm"), path("sonar_test.vpo"), "--cutoff1", "0.5"});
    ASSERT_EQ(snn.status, kSuccess) << snn.err;
    EXPECT_THAT(snn.out, HasSubstr("Evaluated SNN"));
    EXPECT_THAT(snn.out, HasSubstr("1 --> [0.50, 1)"));
    EXPECT_THAT(snn.out, HasSubstr("0 --> (0.10, 1)"));
    const std::string allVectors = std::to_string(test.numEx + test.numXx);
    EXPECT_THAT(snn.out, HasSubstr(std::string(1, '/') + allVectors));

    // The kind comes from the option over the extension.
    const auto asPnn = run({"evaluate", path("net.sgm"), path("sonar_test.vpo"), "--pnn", "--json"});
    EXPECT_EQ(jsonField(asPnn.out, "kind"), "\"PNN\"");
}

TEST_F(CliCommands, CommaFormatWritesAndReadsCommas) {
    const auto hvs = path("comma.hvs");
    ASSERT_EQ(run({"build", path("sonar_train_comma.vpo"), "-o", hvs}, DecimalSymbol::Comma).status, kSuccess);
    EXPECT_EQ(testing::readFile(hvs).find('.'), std::string::npos);
    const auto result = run({"evaluate", hvs, path("sonar_test_comma.vpo")}, DecimalSymbol::Comma);
    ASSERT_EQ(result.status, kSuccess) << result.err;
    EXPECT_THAT(result.out, HasSubstr(",")) << result.out;
    // The same file under the other symbol is rejected by the reader.
    const auto wrong = run({"evaluate", hvs, path("sonar_test_comma.vpo")});
    EXPECT_EQ(wrong.status, kFailure);
    EXPECT_EQ(wrong.err, "Check file format.\n");
}

TEST_F(CliCommands, SelectionFollowsTheWindowUnlessAllIsGiven) {
    const auto xor9 = path("xor_dim_09.vpo");  // 256 1-vecs and 256 0-vecs
    const auto fields = [](const CliRun& r) { return jsonField(r.out, "ones") + "/" + jsonField(r.out, "zeros"); };
    EXPECT_EQ(fields(run({"build", xor9, "--json"})), "150/150");
    EXPECT_EQ(fields(run({"build", xor9, "--ones", "200", "--json"})), "200/100");  // the other kind is lowered
    EXPECT_EQ(fields(run({"build", xor9, "--all", "--ones", "5", "--zeros", "256", "--json"})), "5/256");

    const auto tooMany = run({"build", xor9, "--zeros", "300"});
    EXPECT_EQ(tooMany.status, kUsageError);
    EXPECT_THAT(tooMany.err, StartsWith("lumora-cli: --zeros must be from 1 to 256 for this file, which holds 256 0-vecs"));
    const auto together = run({"build", xor9, "--ones", "200", "--zeros", "200"});
    EXPECT_EQ(together.status, kUsageError);
    EXPECT_THAT(together.err, HasSubstr("at most 300 vectors together"));
}

TEST_F(CliCommands, RejectedFilesGiveTheReadersMessages) {
    const auto broken = folder_->write("broken.vpo", "0.1 0.2 1\r\n0.3 x 0\r\n");
    const auto training = run({"build", broken.string()});
    EXPECT_EQ(training.status, kFailure);
    EXPECT_THAT(training.err, StartsWith("FORMAT ERROR ON DATA FILE\n\n"));
    EXPECT_THAT(training.err, HasSubstr("at component 1 of vector line 2\n"));

    ASSERT_EQ(run({"build", path("sonar_train.vpo"), "-o", path("dim.hvs")}).status, kSuccess);
    const auto xorTest = run({"evaluate", path("dim.hvs"), path("xor_dim_09.vpo")});
    EXPECT_EQ(xorTest.status, kFailure);
    EXPECT_EQ(xorTest.err, "Dimension of test vectors in selected file must be 60\n");

    const auto notANetwork = folder_->write("bad.hvs", "1 2\r\n");
    const auto weights = run({"evaluate", notANetwork.string(), path("sonar_test.vpo")});
    EXPECT_EQ(weights.status, kFailure);
    EXPECT_EQ(weights.err, "Inconsistent number of rows and columns in " + notANetwork.string() + " file. Check file.\n");

    const auto missing = run({"evaluate", path("missing.hvs"), path("sonar_test.vpo")});
    EXPECT_EQ(missing.status, kFailure);
    EXPECT_THAT(missing.err, StartsWith("Could not open " + path("missing.hvs") + ": "));
}

TEST_F(CliCommands, AFailedBuildReportsTheEnginesResult) {
    const auto repeated = folder_->write("repeated.vpo", "0 0 1\r\n1 1 1\r\n1 1 0\r\n");
    const auto result = run({"build", repeated.string(), "-o", path("never.hvs")});
    EXPECT_EQ(result.status, kFailure);
    EXPECT_THAT(result.err, StartsWith("Error in network construction. Possible cause: Almost identical vectors "
                                       "appear as 1-vec and as 0-vec.\n(engine result 1, LUMORA_INCONSISTENT)"));
    EXPECT_FALSE(std::filesystem::exists(path("never.hvs")));
    EXPECT_EQ(result.out, "");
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
    const auto unknown = runWith(acceptedFormat(DecimalSymbol::Point), {"build", path("sonar_train.vpo")},
                                 [] { return std::optional<std::uint64_t>(); });
    EXPECT_EQ(unknown.status, kSuccess);
}

TEST(Cli, ElapsedTimeReadsInSecondsThenMinutes) {
    using std::chrono::milliseconds;
    EXPECT_EQ(elapsedText(milliseconds(0)), "Building: 0.0 s");
    EXPECT_EQ(elapsedText(milliseconds(4230)), "Building: 4.2 s");
    EXPECT_EQ(elapsedText(milliseconds(59940)), "Building: 59.9 s");
    EXPECT_EQ(elapsedText(milliseconds(187500)), "Building: 3 min 07 s");
}

TEST_F(CliCommands, UsageProblemsFoundWithTheFiles) {
    const auto unknownKind = run({"evaluate", path("net.hvs.bak"), path("sonar_test.vpo")});
    EXPECT_EQ(unknownKind.status, kUsageError);
    EXPECT_THAT(unknownKind.err, HasSubstr("give --pnn or --snn"));
    const auto cutoffForPnn = run({"evaluate", path("x.hvs"), path("sonar_test.vpo"), "--cutoff0", "0.2"});
    EXPECT_EQ(cutoffForPnn.status, kUsageError);
    EXPECT_EQ(cutoffForPnn.err, "lumora-cli: --cutoff1 and --cutoff0 apply to an SNN evaluation only\n"
                                "Try 'lumora-cli --help'.\n");
}

TEST_F(CliCommands, ASaveThatFailsIsAFailure) {
    const auto result = run({"build", path("sonar_train.vpo"), "-o", path("no/such/folder/net.hvs"), "--json"});
    EXPECT_EQ(result.status, kFailure);
    EXPECT_THAT(result.err, StartsWith("Could not write " + path("no/such/folder/net.hvs") + ": "));
    EXPECT_EQ(result.out, "");
}

TEST(Cli, ANumberFormatConflictStopsEveryCommand) {
    NumberFormatProbeResult conflict;
    conflict.detected = {",", " "};
    const auto result = runWith(conflict, {"build", "any.vpo"});
    EXPECT_EQ(result.status, kFailure);
    EXPECT_THAT(result.err, StartsWith("Number format conflict. LUMORA VEXIL WILL NOW CLOSE.\n\nTO SOLVE CONFLICT:\n"));
    EXPECT_EQ(result.err.find('\r'), std::string::npos);
    // Help does not need the format.
    EXPECT_EQ(runWith(conflict, {"--help"}).status, kSuccess);
}

TEST(Cli, HelpVersionAndUsageErrors) {
    const auto help = run({"-h"});
    EXPECT_EQ(help.status, kSuccess);
    EXPECT_THAT(help.out, StartsWith("Usage: lumora-cli build TRAIN.vpo [options]\n"));
    EXPECT_EQ(help.err, "");
    EXPECT_THAT(run({"--version"}).out, StartsWith("lumora-cli "));
    const auto bad = run({"build", "a.vpo", "--strip1", "0"});
    EXPECT_EQ(bad.status, kUsageError);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "lumora-cli: --strip1 takes a width from 0.001 to 0.999 in steps of 0.001, not '0'\n"
                       "Try 'lumora-cli --help'.\n");
}

}  // namespace
}  // namespace lumora::cli
