// Cross-validation side by side: the same results whatever the number of
// jobs, its progress on standard error, grids of the user's, three classes;
// and the child processes it runs its tasks in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include <nlohmann/json.hpp>

#include "cli/cli_test_run.h"
#include "cli/progress_display.h"
#include "generator/vpo_forge.h"
#include "support/temp_folder.h"

namespace lumora::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing_run::run;
using Json = nlohmann::json;

// The folder belongs to the whole suite: it is made once, before the first test, with sonar.vpo in
// it. Tests that need other rows write them under names of their own, so none spoils another's
// input.
class CliCv : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testing::TempFolder;
        UniformSource random(5);
        folder_->write("sonar.vpo", sonarFileText(SonarSet::Train, 1, DecimalSymbol::Point, random));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string path(const std::string& name) { return (folder_->path() / name).string(); }
    static testing::TempFolder* folder_;
};

testing::TempFolder* CliCv::folder_ = nullptr;

// The results without their build times, which differ from run to run.
Json withoutSeconds(const std::string& text) {
    Json json = Json::parse(text);
    for (auto& result : json.at("results")) result.erase("seconds");
    json.at("best").erase("seconds");
    return json;
}

TEST_F(CliCv, JobsSideBySideGiveTheResultsOfASerialRun) {
    const std::vector<std::string> args{"cv",       path("sonar.vpo"), "--strip1", "0.1,0.5,0.9", "--strip0",
                                        "0.2,0.6", "--folds",          "4",        "--json",      "-q"};
    auto serial = args;
    serial.insert(serial.end(), {"--jobs", "1"});
    auto parallel = args;
    parallel.insert(parallel.end(), {"--jobs", "5"});
    ::unsetenv("LUMORA_THREADS");  // the serial builds on every core, the others on one each
    const auto one = run(serial);
    const auto five = run(parallel);
    ::unsetenv("LUMORA_THREADS");
    ASSERT_EQ(one.status, kSuccess) << one.err;
    ASSERT_EQ(five.status, kSuccess) << five.err;
    EXPECT_EQ(withoutSeconds(five.out), withoutSeconds(one.out));
    // Every Strip1 with every Strip0, in the order given.
    const Json results = Json::parse(one.out)["results"];
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(results[1]["strip1"], 0.1);
    EXPECT_EQ(results[1]["strip0"], 0.6);
    EXPECT_EQ(results[2]["strip1"], 0.5);
    // Each pair's score of every fold, whose mean is its accuracy.
    for (const auto& r : results) {
        ASSERT_EQ(r["fold_accuracy"].size(), 4u);
        double sum = 0;
        for (const auto& a : r["fold_accuracy"]) sum += a.get<double>();
        EXPECT_NEAR(sum / 4, r["accuracy"].get<double>(), 1e-12);
    }
}

TEST_F(CliCv, EachFinishedPairIsALineWithTheBestSoFar) {
    const auto result = run({"cv", path("sonar.vpo"), "--strips", "0.3:0.3,0.7:0.2", "--jobs", "2"});
    ASSERT_EQ(result.status, kSuccess) << result.err;
    std::vector<std::string> lines;
    std::istringstream err(result.err);
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << result.err;
    // With two jobs either pair may finish first, so the lines are sorted before their widths are
    // checked.
    std::sort(lines.begin(), lines.end());
    EXPECT_THAT(lines[0], StartsWith("Strip1 0.300, Strip0 0.300: accuracy "));
    EXPECT_THAT(lines[1], StartsWith("Strip1 0.700, Strip0 0.200: accuracy "));
    for (const auto& line : lines) EXPECT_THAT(line, HasSubstr("(best so far "));
    EXPECT_EQ(run({"cv", path("sonar.vpo"), "--strips", "0.3:0.3", "-q"}).err, "");
    // On a terminal a bar counts the builds and is erased at the end.
    const auto terminal = run({"cv", path("sonar.vpo"), "--strips", "0.3:0.3", "--folds", "3"}, true);
    // Carriage return and erase to the end of the line come before the bar. One pair in three
    // folds makes the three builds counted below.
    EXPECT_THAT(terminal.err, HasSubstr("\r\033[K[" + std::string(8, '#')));
    EXPECT_THAT(terminal.err, HasSubstr("] 3/3 builds"));
    EXPECT_THAT(terminal.err, ::testing::EndsWith("\r\033[K"));
}

// Every pair scores 100 % on two far clusters: whatever order the pairs
// finish in, the last line's best so far is the first pair, as "Best:" says.
TEST_F(CliCv, TiedPairsGoToTheEarlierPairAsTheyFinish) {
    std::string rows = "x,y,kind\n";
    for (int i = 0; i < 20; ++i)
        rows += std::to_string((i % 2) * 10 + (i % 5) * 0.1) + "," + std::to_string((i % 3) * 0.1) + "," +
                (i % 2 ? "far" : "near") + "\n";
    folder_->write("clusters.csv", rows);
    const auto result = run({"cv", path("clusters.csv"), "--folds", "2", "--jobs", "8", "--strips",
                             "0.2:0.2,0.3:0.3,0.4:0.4,0.5:0.5,0.6:0.6,0.7:0.7,0.8:0.8,0.9:0.9"});
    ASSERT_EQ(result.status, kSuccess) << result.err;
    EXPECT_THAT(result.out, HasSubstr("Best: Strip1 0.200, Strip0 0.200, accuracy 100.00%"));
    std::string last;
    std::istringstream err(result.err);
    for (std::string line; std::getline(err, line);)
        if (line.find("best so far") != std::string::npos) last = line;
    EXPECT_THAT(last, HasSubstr("(best so far 100.00% at Strip1 0.200, Strip0 0.200)")) << result.err;
}

TEST_F(CliCv, ThreeClassesAreCrossValidatedByOneNetworkPerPair) {
    std::string rows = "x,y,kind\n";
    for (int i = 0; i < 30; ++i) {
        const int k = i % 3;
        rows += std::to_string(k * 4 + (i % 5) * 0.2) + "," + std::to_string((k == 2 ? 4 : 0) + (i % 7) * 0.15) + "," +
                (k == 0 ? "red" : k == 1 ? "green" : "blue") + "\n";
    }
    folder_->write("colours.csv", rows);
    const auto result = run({"cv", path("colours.csv"), "--folds", "3", "--json", "-q"});
    ASSERT_EQ(result.status, kSuccess) << result.err;
    const Json json = Json::parse(result.out);
    EXPECT_EQ(json["classes"], Json::parse(R"(["blue", "green", "red"])"));
    EXPECT_EQ(json["best"]["accuracy"], 1.0);
    // Three networks per fold, one hyperplane at least each.
    EXPECT_GE(json["best"]["H"].get<double>(), 3.0);
    const auto text = run({"cv", path("colours.csv"), "--folds", "3", "-q"});
    EXPECT_THAT(text.out, HasSubstr("30 vectors, 3 classes (blue: 10, green: 10, red: 10), one network per pair"));
}

// The label follows b, in thousandths, while a spreads over a thousand: a
// build sees only a unless each fold is scaled, by its own training rows.
TEST_F(CliCv, ScalingEachFoldLetsTheSmallFeatureCount) {
    std::string rows = "a,b,label\n";
    std::mt19937 random(1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 60; ++i) {
        const double a = 1000 + 1000 * unit(random);
        const double b = 0.01 * unit(random);
        rows += std::to_string(a) + "," + std::to_string(b) + "," + (b > 0.005 ? "yes" : "no") + "\n";
    }
    folder_->write("mixed.csv", rows);
    const auto accuracy = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"cv", path("mixed.csv"), "--positive", "yes", "--json", "-q"};
        args.insert(args.end(), extra.begin(), extra.end());
        const auto result = run(args);
        EXPECT_EQ(result.status, kSuccess) << result.err;
        return Json::parse(result.out)["best"]["accuracy"].get<double>();
    };
    // Scaled 0:1 unless told otherwise, as a model is.
    EXPECT_LT(accuracy({"--scale", "none"}), 0.8);
    EXPECT_GT(accuracy({}), 0.95);
    EXPECT_GT(accuracy({"--scale", "0:1"}), 0.95);
    EXPECT_GT(accuracy({"--scale", "-1:1", "--jobs", "3"}), 0.95);
}

TEST(ProgressBar, CountsBuildsAndEstimatesTheRest) {
    using std::chrono::seconds;
    // Before the first build is done there is no rate to estimate from. Afterwards the rest is the
    // time per build times the builds left: 20 s for 1 of 10 leaves 9 x 20 = 180 s, written 3 min
    // 00 s.
    EXPECT_EQ(progressBarText(0, 10, seconds(0), 10), "[..........] 0/10 builds");
    EXPECT_EQ(progressBarText(5, 10, seconds(10), 10), "[#####.....] 5/10 builds, 10 s left");
    EXPECT_EQ(progressBarText(1, 10, seconds(20), 10), "[#.........] 1/10 builds, 3 min 00 s left");
    EXPECT_EQ(progressBarText(10, 10, seconds(20), 10), "[##########] 10/10 builds");
}

}  // namespace
}  // namespace lumora::cli
