// The model file through the commands: built from labelled rows of two or
// three classes, applied to new rows with its scaling and labels, scored by
// its labels, and exported for the window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "cli/cli_test_run.h"
#include "generator/vpo_forge.h"
#include "model/model_file.h"
#include "support/temp_folder.h"
#include "weights/weight_writer.h"

namespace lumora::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing_run::run;
using Json = nlohmann::json;

// Three clusters of two features, labelled by name, in a shuffled order.
std::string flowersCsv() {
    // Each i adds one row to all three clusters, starting with class i % 3, so the classes
    // alternate and get 12 rows each, 36 in all. The offsets form a grid of four widths (-0.45 to
    // 0.45) by three heights (-0.3 to 0.3), so no point repeats within a cluster. With centres at
    // least 4 apart the clusters stay well separated. The first row is 0.55, 0.7, setosa.
    std::string text = "width,height,species\n";
    const char* names[] = {"setosa", "versicolor", "virginica"};
    const double centres[][2] = {{1.0, 1.0}, {5.0, 1.0}, {3.0, 5.0}};
    for (int i = 0; i < 12; ++i)
        for (const int k : {(i % 3), (i + 1) % 3, (i + 2) % 3}) {
            const double dx = (i % 4) * 0.3 - 0.45;
            const double dy = (i / 4) * 0.3 - 0.3;
            text += std::to_string(centres[k][0] + dx) + "," + std::to_string(centres[k][1] + dy) + "," + names[k] + "\n";
        }
    return text;
}

// The tests share one folder, made once for the suite. Names such as plain.json are written by
// more than one test, so a test must build the files it reads itself, except those made in the
// suite's setup.
class CliModels : public ::testing::Test {
protected:
    // Runs once before the first test. The source has a fixed seed and serves the training file
    // before the test file; keep that order, since tests below hold thresholds that depend on the
    // rows.
    static void SetUpTestSuite() {
        folder_ = new testing::TempFolder;
        UniformSource random(3);
        folder_->write("sonar_train.vpo", sonarFileText(SonarSet::Train, 1, DecimalSymbol::Point, random));
        folder_->write("sonar_test.vpo", sonarFileText(SonarSet::Test, 1, DecimalSymbol::Point, random));
        folder_->write("flowers.csv", flowersCsv());
        // Near each centre, without labels, and one with a label (ignored).
        folder_->write("new.csv", "width,height\n3.1,4.8\n0.9,1.2\n5.2,0.8\n3.0,5.0,setosa\n");
        // This model is read by many tests and must not be overwritten by any of them. It is built
        // with the default options, hence one network per pair of classes.
        ASSERT_EQ(run({"build", path("flowers.csv"), "--model", path("flowers.json"), "-q"}).status, kSuccess);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string path(const std::string& name) { return (folder_->path() / name).string(); }
    static testing::TempFolder* folder_;
};

testing::TempFolder* CliModels::folder_ = nullptr;

// The pairs come in the order versicolor against setosa, virginica against setosa, virginica
// against versicolor, the later label in sorted order being the positive one. Network 2 is
// therefore the last pair, with virginica's 12 rows as its 1-vecs.
TEST_F(CliModels, ThreeTextClassesMakeOneNetworkPerPairAndPredictTheirLabels) {
    const Json model = Json::parse(testing::readFile(path("flowers.json")));
    EXPECT_EQ(model["classes"], Json::parse(R"(["setosa", "versicolor", "virginica"])"));
    EXPECT_EQ(model["multi_class"], "ovo");
    EXPECT_EQ(model["features"]["names"], Json::parse(R"(["width", "height"])"));
    ASSERT_EQ(model["networks"].size(), 3u);
    EXPECT_EQ(model["networks"][2]["positive"], "virginica");
    EXPECT_EQ(model["networks"][2]["negative"], "versicolor");
    EXPECT_EQ(model["networks"][2]["ones"], 12);

    const auto predicted = run({"predict", path("flowers.json"), path("new.csv")});
    ASSERT_EQ(predicted.status, kSuccess) << predicted.err;
    // The fourth row lies on virginica's centre but carries the label setosa; the answer virginica
    // shows that the label did not steer the prediction.
    EXPECT_EQ(predicted.out, "virginica\nsetosa\nversicolor\nvirginica\n");

    const auto probaText = run({"predict", path("flowers.json"), path("new.csv"), "--proba"});
    // After the header with the classes in model order, a row gives its label and then the
    // probabilities. The first row's "0" begins that of setosa, which must be below 1.
    EXPECT_THAT(probaText.out, ::testing::StartsWith("label setosa versicolor virginica\nvirginica 0"));
    const auto proba = run({"predict", path("flowers.json"), path("new.csv"), "--proba", "--json"});
    const Json json = Json::parse(proba.out);
    EXPECT_EQ(json["labels"][2], "versicolor");
    for (const auto& row : json["probabilities"]) {
        ASSERT_EQ(row.size(), 3u);
        // The tolerance would cover three values rounded to four decimals, which can be off by 3 *
        // 0.00005 = 0.00015 together.
        EXPECT_NEAR(row[0].get<double>() + row[1].get<double>() + row[2].get<double>(), 1.0, 2e-4);
    }
    // The label's class has the largest probability.
    EXPECT_GT(json["probabilities"][0][2].get<double>(), json["probabilities"][0][0].get<double>());
}

// The predictions are setosa, setosa, versicolor, virginica, so three of four labels match and the
// accuracy is 0.75. The mislabelled row is the single entry off the diagonal: label virginica (row
// 2), prediction setosa (column 0).
TEST_F(CliModels, EvaluateCountsEachLabelAgainstEachPrediction) {
    // Row 2 is a setosa labelled virginica.
    const auto test = folder_->write("test.csv", "width,height,species\n1.0,1.1,setosa\n0.9,0.9,virginica\n"
                                                 "5.1,1.0,versicolor\n3.0,5.1,virginica\n");
    const auto scored = run({"evaluate", path("flowers.json"), test.string(), "--json"});
    ASSERT_EQ(scored.status, kSuccess) << scored.err;
    const Json json = Json::parse(scored.out);
    EXPECT_EQ(json["classes"], Json::parse(R"(["setosa", "versicolor", "virginica"])"));
    EXPECT_EQ(json["accuracy"], 0.75);
    // Rows are the labels, columns the predictions.
    EXPECT_EQ(json["confusion"], Json::parse("[[1, 0, 0], [0, 1, 0], [1, 0, 1]]"));
    // Each class against the others: setosa 1 of 2 predicted right, virginica 1 of 2 found.
    const Json& perClass = json["per_class"];
    ASSERT_EQ(perClass.size(), 3u);
    EXPECT_EQ(perClass[0]["class"], "setosa");
    EXPECT_EQ(perClass[0]["precision"], 0.5);
    EXPECT_EQ(perClass[0]["recall"], 1.0);
    // F1 is the harmonic mean of precision and recall: 2 * 0.5 * 1 / (0.5 + 1) = 2/3, shown as
    // 66.67% in the text report.
    EXPECT_DOUBLE_EQ(perClass[0]["f1"].get<double>(), 2.0 / 3);
    EXPECT_EQ(perClass[2]["precision"], 1.0);
    EXPECT_EQ(perClass[2]["recall"], 0.5);
    EXPECT_EQ(perClass[2]["rows"], 2);
    const auto text = run({"evaluate", path("flowers.json"), test.string()});
    EXPECT_THAT(text.out, HasSubstr("accuracy 3/4 75.00%"));
    EXPECT_THAT(text.out, HasSubstr("precision   recall       F1   rows\n"
                                    "        setosa     50.00%  100.00%   66.67%      1\n"));

    // The log-loss and the mean one-vs-rest AUC of the probabilities predict gives.
    const Json proba = Json::parse(run({"predict", path("flowers.json"), test.string(), "--proba", "--json"}).out);
    // The column of each row's label in the model's class order. Row 2 counts as virginica (2),
    // its label, although the network says setosa, because the loss is taken against the labels.
    const int truth[] = {0, 2, 1, 2};
    double loss = 0;
    // The log-loss is the mean of minus the logarithm of the probability given to the true class,
    // so the sum is divided by the four rows below.
    for (int r = 0; r < 4; ++r) loss -= std::log(proba["probabilities"][r][truth[r]].get<double>());
    EXPECT_NEAR(json["log_loss"].get<double>(), loss / 4, 2e-3);
    // The type is asserted first because reading a JSON null as a double would throw instead of
    // failing the check.
    ASSERT_TRUE(json["auc"].is_number());
    EXPECT_GT(json["auc"].get<double>(), 0.5);
    EXPECT_LE(json["auc"].get<double>(), 1.0);
    EXPECT_THAT(text.out, HasSubstr("  log-loss "));

    const auto unknown = folder_->write("unknown.csv", "width,height,species\n1.0,1.1,setosa\n0.9,0.9,rosa\n");
    const auto refused = run({"evaluate", path("flowers.json"), unknown.string()});
    EXPECT_EQ(refused.status, kFailure);
    EXPECT_THAT(refused.err, HasSubstr("Line 3 of " + unknown.string() + ": the label 'rosa' is none of the model's "
                                       "classes (setosa, versicolor, virginica)."));
}

// Vector (1, 2) carries y, x, y (lines 2, 4, 6); (7, 7) carries x and y (lines 7, 8), a tie.
TEST_F(CliModels, ConflictsAreRefusedDroppedOrGivenToTheMajority) {
    const auto table = folder_->write("conflicts.csv", "a,b,label\n1,2,y\n3,4,x\n1,2,x\n5,6,x\n1,2,y\n7,7,x\n7,7,y\n8,9,y\n9,1,y\n2,8,x\n");
    const auto refused = run({"build", table.string(), "--positive", "y", "--model", path("c.json")});
    EXPECT_EQ(refused.status, kFailure);
    EXPECT_THAT(refused.err, HasSubstr("lines 2 and 4 hold the same vector with different labels\n"
                                       "lines 7 and 8 hold the same vector with different labels\n"));
    // The counts are of the rows left for the network once the rule has been applied.
    struct Case {
        const char* rule;
        const char* firstNote;
        int ones;  // y
        int zeros;
    };
    // Dropping leaves the 2 rows of y and 3 of x that have no conflict. The majority rule keeps
    // (1, 2) once as y, carried by two of its three rows, which makes 3 and 3.
    for (const Case& c : {Case{"drop", "lines 2, 4 and 6 hold one vector with different labels: dropped", 2, 3},
                          Case{"majority", "lines 2, 4 and 6 hold one vector with different labels: kept once with "
                                           "the label most of them carry, y", 3, 3}}) {
        const auto built = run({"build", table.string(), "--positive", "y", "--on-conflict", c.rule, "--model", path("c.json")});
        ASSERT_EQ(built.status, kSuccess) << built.err;
        EXPECT_THAT(built.err, HasSubstr(c.firstNote)) << c.rule;
        // A tie has no majority, so (7, 7) is dropped under both rules.
        EXPECT_THAT(built.err, HasSubstr("lines 7 and 8 hold one vector with different labels: dropped")) << c.rule;
        const Json model = Json::parse(testing::readFile(path("c.json")));
        EXPECT_EQ(model["networks"][0]["ones"], c.ones) << c.rule;
        EXPECT_EQ(model["networks"][0]["zeros"], c.zeros) << c.rule;
        // cv resolves them the same way before it folds.
        EXPECT_EQ(run({"cv", table.string(), "--positive", "y", "--on-conflict", c.rule, "--folds", "2", "-q"}).status, kSuccess) << c.rule;
    }
    // Cross-validation without a rule refuses the conflicts just as the build does.
    EXPECT_EQ(run({"cv", table.string(), "--positive", "y", "--folds", "2", "-q"}).status, kFailure);
}

TEST_F(CliModels, ProbabilityFitsACalibrationThatPredictAndEvaluateUse) {
    // Built from the same rows with the same options except --probability, so any difference
    // between the two models comes from the calibration.
    ASSERT_EQ(run({"build", path("sonar_train.vpo"), "--model", path("plain.json"), "-q"}).status, kSuccess);
    const auto built = run({"build", path("sonar_train.vpo"), "--probability", "--model", path("cal.json"), "-q"});
    ASSERT_EQ(built.status, kSuccess) << built.err;
    const Json model = Json::parse(testing::readFile(path("cal.json")));
    const Json& calibration = model["networks"][0]["calibration"];
    EXPECT_EQ(calibration["method"], "platt");
    // In Platt's sigmoid, 1 / (1 + exp(a * f + b)), a negative a makes the probability rise with
    // the output f. A positive one would turn the ranking round.
    EXPECT_LT(calibration["a"].get<double>(), 0.0);
    // The same network as without it.
    EXPECT_EQ(model["networks"][0]["layers"], Json::parse(testing::readFile(path("plain.json")))["networks"][0]["layers"]);

    // Counts the different probabilities of class 1, the second column, over the sonar test rows.
    const auto distinct = [&](const std::string& file) {
        const Json p = Json::parse(run({"predict", path(file), path("sonar_test.vpo"), "--proba", "--json"}).out);
        std::set<double> values;
        for (const auto& row : p["probabilities"]) values.insert(row[1].get<double>());
        return values.size();
    };
    // Without a calibration the probabilities take at most three values; with one they must spread
    // over more than 30. These bounds depend on the generated rows, so a change of the suite's
    // seed can move them.
    EXPECT_LE(distinct("plain.json"), 3u);
    EXPECT_GT(distinct("cal.json"), 30u);
    const Json scored = Json::parse(run({"evaluate", path("cal.json"), path("sonar_test.vpo"), "--json"}).out);
    const Json plainScored = Json::parse(run({"evaluate", path("plain.json"), path("sonar_test.vpo"), "--json"}).out);
    // The calibration changes how sure the model is, not what it decides, so the accuracy stays
    // equal. The loss falls, and the AUC rises because far fewer rows tie at the same probability.
    EXPECT_EQ(scored["accuracy"], plainScored["accuracy"]);
    EXPECT_LT(scored["log_loss"].get<double>(), plainScored["log_loss"].get<double>());
    EXPECT_GT(scored["auc"].get<double>(), plainScored["auc"].get<double>());

    // An hvs file has no place for the calibration, so the request is refused as a usage error
    // rather than losing it without a word.
    const auto refused = run({"build", path("sonar_train.vpo"), "--probability", "-o", path("p.hvs")});
    EXPECT_EQ(refused.status, kUsageError);
    EXPECT_THAT(refused.err, HasSubstr("--probability is kept in the model file"));
}

// The report says when a network came from the candidate search; the exact
// search's report is as it was.
TEST_F(CliModels, TheReportNamesTheCandidateSearch) {
    // Run without -q, because the check is on the report that a build prints.
    const auto exact = run({"build", path("sonar_train.vpo"), "--model", path("exact.json")});
    ASSERT_EQ(exact.status, kSuccess) << exact.err;
    EXPECT_THAT(exact.out, Not(HasSubstr("Search:")));
    const auto two = run({"build", path("sonar_train.vpo"), "--model", path("two.json"), "--candidates", "2"});
    ASSERT_EQ(two.status, kSuccess) << two.err;
    EXPECT_THAT(two.out, HasSubstr("  Search:       the candidate search, 2 partners a step\n"));
    // The JSON report carries the number of partners as a value of its own, so scripts need not
    // read it out of the text.
    const Json json = Json::parse(run({"build", path("sonar_train.vpo"), "--model", path("two.json"), "--candidates", "2",
                                       "--json", "-q"}).out);
    EXPECT_EQ(json["candidates"], 2);
    // With three classes the search is named on the line of a network instead of under its own
    // heading. One candidate also checks the singular, "1 partner".
    const auto pairs = run({"build", path("flowers.csv"), "--model", path("pairs.json"), "--candidates", "1"});
    ASSERT_EQ(pairs.status, kSuccess) << pairs.err;
    EXPECT_THAT(pairs.out, HasSubstr(" s, the candidate search, 1 partner a step\n"));
}

// The model has two features, and its rows may carry a label as a third column, as new.csv does.
// Four columns fit neither form. The empty output shows that no prediction is printed before the
// refusal.
TEST_F(CliModels, RowsOfAnotherWidthAreRefused) {
    const auto wide = folder_->write("wide.csv", "1,2,3,4\n4,5,6,7\n");
    const auto result = run({"predict", path("flowers.json"), wide.string()});
    EXPECT_EQ(result.status, kFailure);
    EXPECT_THAT(result.err, HasSubstr(wide.string()));
    EXPECT_EQ(result.out, "");
}

// The fault of a network file alone: a build on scaled rows applied to raw
// rows.  The model keeps the scaling, so raw rows get what scaled rows got.
TEST_F(CliModels, TheScalingTravelsWithTheModel) {
    // The label is yes when a and b are both high or both low, so neither feature decides alone.
    // For i = 0, a = 1000 and b = 0 are both low: yes. For i = 1, a = 1037 is low and b = 0.007 is
    // high: no. Unscaled, b would hardly count beside a.
    std::string train = "a,b,label\n";
    std::string raw = "";
    for (int i = 0; i < 40; ++i) {
        const double a = 1000.0 + 37.0 * (i % 10);  // thousands
        const double b = 0.001 * ((i * 7) % 13);    // thousandths
        const char* label = (a > 1150.0) == (b > 0.006) ? "yes" : "no";
        train += std::to_string(a) + "," + std::to_string(b) + "," + label + "\n";
        // Every third row, 14 in all, is moved a little, so the rows to predict are not the
        // training rows. For i = 9, a becomes 1338, above the largest training value of 1333, so
        // values outside the fitted range are compared too. No true labels are needed: the test
        // only compares two routes to an answer.
        if (i % 3 == 0) raw += std::to_string(a + 5) + "," + std::to_string(b + 0.0004) + "\n";
    }
    folder_->write("scales.csv", train);
    folder_->write("raw.csv", raw);
    ASSERT_EQ(run({"build", path("scales.csv"), "--positive", "yes", "--scale", "0:1", "--model", path("s.json"), "-q"})
                  .status,
              kSuccess);
    // The same by hand: scale, build, scale the new rows with the saved parameters.
    ASSERT_EQ(run({"scale", path("scales.csv"), "--save", path("p.txt"), "-o", path("scaled.csv"), "-q"}).status,
              kSuccess);
    // Converting with yes as the positive class makes it output 1 in the vpo file, the same role
    // it has in the model built directly.
    ASSERT_EQ(run({"convert", path("scaled.csv"), "--positive", "yes", "-o", path("scaled.vpo"), "-q"}).status,
              kSuccess);
    ASSERT_EQ(run({"build", path("scaled.vpo"), "-o", path("scaled.hvs"), "-q"}).status, kSuccess);
    // The new rows must be scaled with the parameters saved from the training rows. Fitted to
    // raw.csv itself, whose smallest and largest values differ, the scaling would put the rows
    // elsewhere.
    ASSERT_EQ(run({"scale", path("raw.csv"), "--restore", path("p.txt"), "-o", path("raw_scaled.csv"), "-q"}).status,
              kSuccess);
    std::string expected;
    // A network file answers with 1 and 0, so its output is rewritten in the model's labels; line
    // ends are kept as they are.
    for (const char c : run({"predict", path("scaled.hvs"), path("raw_scaled.csv")}).out)
        expected += c == '1' ? "yes" : c == '0' ? "no" : std::string(1, c);
    EXPECT_EQ(run({"predict", path("s.json"), path("raw.csv")}).out, expected);
    // Rows scaled before the build: the model keeps those parameters instead.
    ASSERT_EQ(run({"build", path("scaled.vpo"), "--scaled-with", path("p.txt"), "--model", path("w.json"), "-q"}).status,
              kSuccess);
    std::string numbers;
    // The way back to numbers: y gives 1, n gives 0, line ends stay and the other letters vanish,
    // so "yes" becomes "1" and "no" becomes "0". It is needed because this model was built from a
    // vpo file, whose labels are numbers.
    for (const char c : expected) numbers += c == 'y' ? "1" : c == 'n' ? "0" : c == '\n' ? "\n" : "";
    EXPECT_EQ(run({"predict", path("w.json"), path("raw.csv")}).out, numbers);
}

TEST_F(CliModels, ATwoClassModelHoldsTheNetworkOfTheWeightFiles) {
    // A single build writes all three files, so the model and the weight files hold one and the
    // same network. Naming -o or --sgm also leaves the model unscaled, so both take the raw test
    // rows below.
    ASSERT_EQ(run({"build", path("sonar_train.vpo"), "-o", path("n.hvs"), "--sgm", path("n.sgm"), "--error", "0.05",
                   "--model", path("n.json"), "-q"}).status,
              kSuccess);
    const auto read = readModelFile(path("n.json"));
    ASSERT_TRUE(read.model) << read.problem;
    EXPECT_EQ(read.model->classes, (std::vector<ClassLabel>{{"0", true}, {"1", true}}));
    EXPECT_EQ(read.model->error, 0.05);
    // Labels of a vpo file are its outputs, and the model decides as the PNN does.
    EXPECT_EQ(run({"predict", path("n.json"), path("sonar_test.vpo")}).out,
              run({"predict", path("n.hvs"), path("sonar_test.vpo")}).out);
    // Exporting from the model must give back both weight files byte for byte, so the model has to
    // store the weights without losing digits.
    ASSERT_EQ(run({"export", path("n.json"), "-o", path("e.hvs"), "--sgm", path("e.sgm"), "-q"}).status, kSuccess);
    EXPECT_EQ(testing::readFile(path("e.hvs")), testing::readFile(path("n.hvs")));
    EXPECT_EQ(testing::readFile(path("e.sgm")), testing::readFile(path("n.sgm")));
}

TEST_F(CliModels, ExportAsksWhichOfSeveralNetworks) {
    // With three networks and no choice the command cannot know which one to write, so it lists
    // them with their roles, numbered from 1.
    const auto refused = run({"export", path("flowers.json"), "-o", path("x.hvs")});
    EXPECT_EQ(refused.status, kUsageError);
    EXPECT_THAT(refused.err, HasSubstr("holds 3 networks, and an hvs or sgm file holds one: choose it with --network N\n"
                                       "  1: versicolor (1-vecs) against setosa (0-vecs)\n"
                                       "  2: virginica (1-vecs) against setosa (0-vecs)\n"
                                       "  3: virginica (1-vecs) against versicolor (0-vecs)"));
    // Must stay before the export that succeeds, which writes this very file.
    EXPECT_FALSE(std::filesystem::exists(path("x.hvs")));
    ASSERT_EQ(run({"export", path("flowers.json"), "-o", path("x.hvs"), "--network", "2", "-q"}).status, kSuccess);
    const auto model = readModelFile(path("flowers.json")).model;
    // --network counts from 1 and the vector from 0, so --network 2 is networks[1], virginica
    // against setosa.
    EXPECT_EQ(testing::readFile(path("x.hvs")), hvsFileText(model->networks[1].weights, DecimalSymbol::Point));
    // One past the last of the three networks.
    EXPECT_EQ(run({"export", path("flowers.json"), "-o", path("x.hvs"), "--network", "4"}).status, kUsageError);
}

TEST_F(CliModels, RefusalsSayWhy) {
    // A command line, the status it must end with and a part of its message. Each needs at least
    // three arguments, since the failure text below prints args[1] and args[2].
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    auto later = Json::parse(testing::readFile(path("flowers.json")));
    // Only the version is changed in a copy of a readable model, so the refusal can come from
    // nothing else.
    later["format_version"] = 3;
    const auto laterFile = folder_->write("later.json", later.dump());
    std::string manyClasses;
    // One row for each of 1001 classes, just one above the limit of 1000. The second feature is k
    // itself, so no two rows hold the same vector and no conflict is reported first.
    for (int k = 0; k < 1001; ++k) manyClasses += std::to_string(k % 7) + "," + std::to_string(k) + ",c" + std::to_string(k) + "\n";
    const auto many = folder_->write("many.csv", manyClasses);
    const auto nulLabel = folder_->write("nul.csv", "1,2,a\n3,4,b" + std::string(1, '\0') + "\n");
    auto twoLines = Json::parse(modelFileText(*readModelFile(path("flowers.json")).model));
    twoLines["classes"][1] = "versi\ncolor";
    // The networks name their classes too, so they are renamed along with the list. Otherwise a
    // network would refer to a class the model does not have, and that could be refused instead of
    // the line end.
    for (auto& network : twoLines["networks"])
        for (const char* role : {"positive", "negative"})
            if (network[role] == "versicolor") network[role] = "versi\ncolor";
    const auto twoLinesFile = folder_->write("two_lines.json", twoLines.dump());
    // The statuses tell two kinds of refusal apart: kFailure where the contents of a file are at
    // issue, or the file is absent, and kUsageError where the options do not fit together or do
    // not fit the data.
    const std::vector<Case> cases = {
        {{"build", many.string(), "--model", path("f.json")}, kFailure,
         "many.csv holds 1001 classes, and a model takes at most 1000 (one network per pair of classes)."},
        {{"cv", many.string(), "--folds", "2"}, kFailure, "many.csv holds 1001 classes"},
        {{"build", nulLabel.string(), "--model", path("f.json")}, kFailure,
         "line 2: its label holds a line end or a NUL byte, which no label may"},
        {{"predict", twoLinesFile.string(), path("new.csv")}, kFailure,
         "two_lines.json is no model file this program can read: a class label holds a line end or a NUL byte"},
        {{"predict", path("none.json"), path("new.csv")}, kFailure,
         "Could not open the model file " + path("none.json") + ": No such file or directory."},
        {{"build", path("flowers.csv"), "-o", path("f.hvs")}, kUsageError, "-o and --sgm write one network"},
        {{"build", path("flowers.csv"), "--positive", "setosa", "--model", path("f.json")}, kUsageError,
         "leave --positive out to build one network per pair of classes"},
        {{"build", path("flowers.csv"), "--ones", "3", "--model", path("f.json")}, kUsageError,
         "with more classes every vector of each pair is used"},
        {{"build", path("sonar_train.vpo"), "--scale", "0:1"}, kUsageError, "give --model"},
        // An ensemble is several networks of two classes too: no hvs file holds it.
        {{"build", path("sonar_train.vpo"), "--bags", "3", "-o", path("f.hvs")}, kUsageError,
         "which the model file keeps: give --model, without -o or --sgm"},
        {{"build", path("sonar_train.vpo"), "--directions", "both", "--ones", "20", "--model", path("f.json")},
         kUsageError, "an ensemble builds on every vector"},
        {{"cv", path("flowers.csv"), "--directions", "two"}, kUsageError, "one or both"},
        {{"build", path("flowers.csv"), "--bags", "2", "--bag-rows", "0", "--model", path("f.json")}, kUsageError,
         "a share from 0.001 to 1"},
        {{"predict", laterFile.string(), path("new.csv")}, kFailure, "it is of format version 3"},
        {{"predict", path("flowers.json"), path("new.csv"), "--snn"}, kUsageError, "a model file decides by its own"},
        {{"predict", path("sonar_train.vpo"), path("new.csv"), "--proba"}, kUsageError, "--proba needs a model file"},
    };
    for (const auto& c : cases) {
        const auto result = run(c.args);
        EXPECT_EQ(result.status, c.status) << c.args[1] << " " << c.args[2];
        EXPECT_THAT(result.err, HasSubstr(c.message));
    }
    // The builds above that name a model all name f.json, so its absence shows that each was
    // refused before writing anything. A new case that is meant to succeed must not use this name.
    EXPECT_FALSE(std::filesystem::exists(path("f.json")));
}

// Two text labels: a model takes the second in sorted order as its positive
// class and says so; --positive still chooses, and an hvs file still asks.
TEST_F(CliModels, TwoTextClassesTakeTheSecondSortedLabelAsPositive) {
    // Sorted, the labels are inner and outer, so outer is the default positive class although it
    // also comes first in the file.
    const auto csv = folder_->write("moons.csv", "x,y,kind\n0.1,0.2,outer\n0.2,0.1,outer\n0.9,0.8,inner\n"
                                                 "0.8,0.9,inner\n0.15,0.3,outer\n0.85,0.7,inner\n").string();
    struct Case {
        std::vector<std::string> extra;
        std::string positive;
        bool noted;
    };
    // The note is expected only where the program made the choice; with --positive it must be
    // absent, which is why the search result is compared with a flag. Both cases write moons.json
    // anew.
    for (const auto& c : {Case{{}, "outer", true}, Case{{"--positive", "inner"}, "inner", false}}) {
        std::vector<std::string> args{"build", csv, "--model", path("moons.json")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto built = run(args);
        ASSERT_EQ(built.status, kSuccess) << built.err;
        EXPECT_EQ(built.err.find("the positive class is outer, the second of the two labels in sorted order") !=
                      std::string::npos,
                  c.noted)
            << built.err;
        const Json model = Json::parse(testing::readFile(path("moons.json")));
        ASSERT_EQ(model["networks"].size(), 1u);
        EXPECT_EQ(model["networks"][0]["positive"], c.positive);
    }
    // Without a model file there is nowhere to record which label became 1, so the choice is left
    // to the user and the build stops.
    const auto hvs = run({"build", csv, "-o", path("moons.hvs")});
    EXPECT_EQ(hvs.status, kUsageError);
    EXPECT_THAT(hvs.err, HasSubstr("--positive"));
}

// A network that needs the model's scaling says so on export, even with -q,
// and names the command that applies it; a model without scaling refuses
// --scaling before it writes anything.
TEST_F(CliModels, ExportWarnsOfTheScalingTheNetworkNeeds) {
    ASSERT_EQ(run({"build", path("flowers.csv"), "--scale", "0:1", "--model", path("scaled.json"), "-q"}).status,
              kSuccess);
    // As the parameters are written along with the network, the warning can name their file in a
    // command ready to run.
    const auto withParameters = run({"export", path("scaled.json"), "--network", "1", "-o", path("s1.hvs"), "--scaling",
                                     path("s1.scale"), "-q"});
    EXPECT_EQ(withParameters.status, kSuccess) << withParameters.err;
    EXPECT_THAT(withParameters.err, HasSubstr("Warning: the network takes rows scaled as the model scales them; "
                                              "scale them first: lumora-cli scale ROWS --restore " +
                                              path("s1.scale")));
    // With no file of parameters to point at, the warning explains how to write one.
    const auto without = run({"export", path("scaled.json"), "--network", "1", "-o", path("s2.hvs"), "-q"});
    EXPECT_EQ(without.status, kSuccess);
    EXPECT_THAT(without.err, HasSubstr("with PARAMS written by export --scaling PARAMS"));

    // Scaling must be turned off explicitly, since a model built alone is scaled by default.
    // Building plain.json here also replaces one that another test may have left in the shared
    // folder.
    ASSERT_EQ(run({"build", path("sonar_train.vpo"), "--scale", "none", "--model", path("plain.json"), "-q"}).status,
              kSuccess);
    const auto refused = run({"export", path("plain.json"), "-o", path("plain.hvs"), "--scaling", path("plain.scale")});
    EXPECT_EQ(refused.status, kFailure);
    EXPECT_THAT(refused.err, HasSubstr("has no scaling to write"));
    // Checks that the refusal came before the network was written. It has to precede the next
    // export, which creates the file.
    EXPECT_FALSE(std::filesystem::exists(path("plain.hvs")));
    const auto plain = run({"export", path("plain.json"), "-o", path("plain.hvs")});
    EXPECT_EQ(plain.status, kSuccess);
    EXPECT_THAT(plain.err, Not(HasSubstr("Warning")));
}

// A model alone scales its rows 0:1 unless told otherwise, as the Python
// classifier does; with the window's files the build stays unscaled.
TEST_F(CliModels, AModelIsScaledByDefault) {
    struct Case {
        std::vector<std::string> extra;
        std::optional<double> lowest;  // the scaling's lower bound; empty: none
    };
    // The last two cases differ from the first only in also writing a weight file. Such a file
    // holds no scaling, so the default is then to build on the rows as they are.
    const std::vector<Case> cases = {
        {{}, 0.0},
        {{"--scale", "-1:1"}, -1.0},
        {{"--scale", "none"}, std::nullopt},
        {{"-o", path("d.hvs")}, std::nullopt},
        {{"--sgm", path("d.sgm")}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"build", path("sonar_train.vpo"), "--model", path("d.json"), "-q"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto built = run(args);
        ASSERT_EQ(built.status, kSuccess) << built.err;
        const auto model = readModelFile(path("d.json")).model;
        ASSERT_TRUE(model);
        // The message shows the last argument to tell the cases apart; for the first case, which
        // adds none, that is -q.
        EXPECT_EQ(model->scaling.has_value(), c.lowest.has_value()) << args.back();
        // The check above does not stop the test when it fails, so both values are tested again
        // before they are read.
        if (model->scaling && c.lowest) {
            EXPECT_EQ(model->scaling->low, *c.lowest) << args.back();
        }
    }
}

// scale keeps every row, its label, its place and its file's format, and
// takes any range.
TEST_F(CliModels, ScaleKeepsRowsLabelsOrderAndFormat) {
    // The name serves as the file's ending as well, as in in.libsvm, and so lets the program tell
    // the format.
    struct Case {
        std::string name;
        std::string text;
        std::vector<std::string> extra;
        std::string expected;
    };
    // In the first case a runs from 2 to 4, so 3 becomes 0.5. The second reads semicolons but
    // writes commas, so the label with a comma keeps its quotes. In the libsvm case the feature
    // missing from row 2 counts as 0: feature 1 spans 0 to 4 and 2 becomes 0.5, while results of
    // 0, such as feature 2 of row 1, are left out again.
    const std::vector<Case> cases = {
        {"csv", "a,b,kind\n2,10,setosa\n4,30,virginica\n2,10,setosa\n3,20,versicolor\n", {},
         "a,b,kind\n0,0,setosa\n1,1,virginica\n0,0,setosa\n0.5,0.5,versicolor\n"},
        {"first.csv", "kind;a;b\n\"x, y\";0;5\nz;10;15\n", {"--label-column", "first", "--range", "-10:10"},
         "kind,a,b\n\"x, y\",-10,-10\nz,10,10\n"},
        {"libsvm", "1 1:2 2:4\n-1 2:8\n1 1:4 2:6\n", {}, "1 1:0.5\n-1 2:1\n1 1:1 2:0.5\n"},
        {"table", "1 2 a\n3 4 b\n", {"--range", "0:100"}, "0 0 a\n100 100 b\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"scale", folder_->write("in." + c.name, c.text).string(), "-q"};
        // The ending "table" is not one the format is read from here, so it is given by name.
        if (c.name == "table") args.insert(args.end(), {"--format", "table"});
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto scaled = run(args);
        ASSERT_EQ(scaled.status, kSuccess) << scaled.err;
        EXPECT_EQ(scaled.out, c.expected);
    }
}

// One network per class against the rest, as the Python classifier's "ovr":
// the model file says so, predicts the labels, and cv scores it.
TEST_F(CliModels, OneVsRestBuildsOneNetworkPerClass) {
    const auto built = run({"build", path("flowers.csv"), "--multi-class", "ovr", "--model", path("ovr.json"), "--json"});
    ASSERT_EQ(built.status, kSuccess) << built.err;
    EXPECT_EQ(Json::parse(built.out)["multi_class"], "ovr");
    const Json model = Json::parse(testing::readFile(path("ovr.json")));
    EXPECT_EQ(model["multi_class"], "ovr");
    ASSERT_EQ(model["networks"].size(), 3u);
    // The networks stand in the order of the classes. Each has its class as the positive one and
    // null as the negative, which is no single class but the rest: 36 rows less 12 leaves 24
    // 0-vecs.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(model["networks"][k]["positive"], model["classes"][k]);
        EXPECT_TRUE(model["networks"][k]["negative"].is_null());
        EXPECT_EQ(model["networks"][k]["zeros"], 24);
    }
    const auto predicted = run({"predict", path("ovr.json"), path("new.csv")});
    ASSERT_EQ(predicted.status, kSuccess) << predicted.err;
    // The same answers as from one network per pair, including virginica for the last row, whose
    // own label says setosa.
    EXPECT_EQ(predicted.out, "virginica\nsetosa\nversicolor\nvirginica\n");
    const auto cv = run({"cv", path("flowers.csv"), "--multi-class", "ovr", "--folds", "3", "--json", "-q"});
    ASSERT_EQ(cv.status, kSuccess) << cv.err;
    EXPECT_EQ(Json::parse(cv.out)["multi_class"], "ovr");
    // A scheme other than the known ones is a usage error.
    EXPECT_EQ(run({"build", path("flowers.csv"), "--multi-class", "all", "--model", path("x.json")}).status,
              kUsageError);
}

}  // namespace
}  // namespace lumora::cli
