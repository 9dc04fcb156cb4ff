// The model file: what is written reads back exactly, the documented example
// reads, and files that are no model of this version are refused with why.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/model/model_fixtures.h"
#include "model/model_file.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

using Json = nlohmann::json;

// Gives the float's bit pattern, so that comparing two results tells 0 from -0, which == takes as
// equal. The copy through memcpy is defined behaviour, where reading the float through an integer
// pointer would not be.
std::uint32_t bits(float v) {
    std::uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// A two-class model whose numbers have no short decimal form.
Model awkwardModel() {
    Model m;
    m.program = "lumora-cli 0.1.0";
    m.featureCount = 2;
    m.featureNames = std::vector<std::string>{"width", "höhe"};
    // One minimum and one maximum per feature. 3.4e38 lies just below the largest float, about
    // 3.4028e38, so a value near the end of the range must survive the trip too.
    m.scaling = ScalingParameters{-1.0f, 1.0f, {1.0f / 3.0f, -2.5e-7f}, {7.1f, 3.4e38f}};
    // The flag marks a label as a number: these two are written as the JSON numbers 0 and 2.5, not
    // as quoted text.
    m.classes = {{"0", true}, {"2.5", true}};
    m.strip1 = 0.725;
    m.strip0 = 0.5;
    m.error = 0.05;
    NetworkWeights w = testing::constantNetwork(2, 0.1f);
    // Two inputs give the first layer 2 + 1 = 3 values, so exactly three replace them; another
    // count would no longer match the layer's columns.
    w.layers[0].values = {1.0f / 3.0f, 1e-8f, -123456.789f};
    // 1 and 0 are positions in `classes`, so the network's positive class is "2.5" and its
    // negative one "0".
    m.networks = {testing::modelNetwork(1, 0, w, {57.2307f, 811.0247f, 1.0f / 7.0f})};
    return m;
}

TEST(ModelFile, WhatIsWrittenReadsBackBitForBit) {
    const Model written = awkwardModel();
    const auto read = parseModelText(modelFileText(written));
    // Must stop the test on failure, since the next line dereferences the model.
    ASSERT_TRUE(read.model) << read.problem;
    const Model& m = *read.model;
    EXPECT_EQ(m.featureNames, written.featureNames);
    EXPECT_EQ(m.classes, written.classes);
    // awkwardModel() never sets the kind, so this is the default of a new Model, carried through
    // the file.
    EXPECT_EQ(m.multiClass, MultiClass::Binary);
    EXPECT_EQ(m.error, written.error);
    EXPECT_EQ(m.strip1, 0.725);
    ASSERT_TRUE(m.scaling);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(bits(m.scaling->minimum[k]), bits(written.scaling->minimum[k]));
        EXPECT_EQ(bits(m.scaling->maximum[k]), bits(written.scaling->maximum[k]));
    }
    const auto& n = m.networks.at(0);
    // The file names a class by its label, here 2.5, and the reader has to turn that back into the
    // position 1.
    EXPECT_EQ(n.positive, 1);
    EXPECT_EQ(n.negative, 0);
    EXPECT_EQ(bits(n.gains.g3), bits(1.0f / 7.0f));
    for (std::size_t k = 0; k < 3; ++k) {
        const auto& got = n.weights.layers[k].values;
        const auto& want = written.networks[0].weights.layers[k].values;
        // Equal sizes are asserted first because the loop below indexes `want` by the length of
        // `got`.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(bits(got[i]), bits(want[i]));
    }
}

TEST(ModelFile, NumbersAreShortAndLabelsKeepTheirKind) {
    const std::string text = modelFileText(awkwardModel());
    const Json json = Json::parse(text);
    EXPECT_EQ(json["classes"], Json::parse(R"([0, 2.5])"));
    EXPECT_EQ(json["networks"][0]["positive"], 2.5);
    // Searches the raw text, as a parsed number would hide surplus digits. The comma proves that
    // the number ends there, without the further digits the float would show when widened to a
    // double.
    EXPECT_NE(text.find("57.2307,"), std::string::npos) << text;
    // Digits stop where they still give the same float: -123456.789f is written as -123456.79.
    EXPECT_NE(text.find("[0.33333334, 1e-08, -123456.79]"), std::string::npos) << text;
    EXPECT_EQ(json["features"]["names"][1], "höhe");
    EXPECT_EQ(json["build"]["error"], 0.05);
    // The exact search's file holds no candidates; a candidate build's does, and reads back.
    EXPECT_FALSE(json["build"].contains("candidates"));
    Model candidates = awkwardModel();
    candidates.candidates = 3;
    const Json withCandidates = Json::parse(modelFileText(candidates));
    EXPECT_EQ(withCandidates["build"]["candidates"], 3);
    // dump() writes compact text with its members sorted by name, so this also shows that the
    // reader depends on neither the layout nor the member order of modelFileText.
    const auto read = parseModelText(withCandidates.dump());
    ASSERT_TRUE(read.model) << read.problem;
    EXPECT_EQ(read.model->candidates, 3);
}

// The example of docs/model-file.md is what the Python package writes too.
TEST(ModelFile, TheDocumentedExampleReadsAndDecides) {
    // If the document cannot be opened, the text stays empty and the search for the fence fails
    // the test.
    std::ifstream doc(std::string(LUMORA_SOURCE_DIR) + "/docs/model-file.md");
    std::stringstream content;
    content << doc.rdbuf();
    const std::string text = content.str();
    const auto start = text.find("```json\n");
    ASSERT_NE(start, std::string::npos);
    // 8 is the length of the opening fence with its line end. Searching from behind it keeps the
    // opening backticks from being found as the closing ones.
    const auto end = text.find("```", start + 8);
    const auto read = parseModelText(text.substr(start + 8, end - start - 8));
    ASSERT_TRUE(read.model) << read.problem;
    const Model& m = *read.model;
    EXPECT_EQ(m.classes, (std::vector<ClassLabel>{{"rock", false}, {"mine", false}}));
    EXPECT_EQ(m.networks[0].positive, 1);
    EXPECT_EQ(m.featureCount, 2);
    // (2, 9) scales to (0.5, 1), where both hyperplanes and so the cell fire;
    // (3.5, 9) scales to (1, 1), where the first does not.
    const float mine[] = {2.0f, 9.0f};
    const float rock[] = {3.5f, 9.0f};
    // decideRow gives a position in `classes`, so the label's text is looked up there.
    EXPECT_EQ(m.classes[static_cast<std::size_t>(decideRow(m, mine).label)].text, "mine");
    EXPECT_EQ(m.classes[static_cast<std::size_t>(decideRow(m, rock).label)].text, "rock");
}

struct RefusedCase {
    const char* name;
    const char* path;   // a JSON pointer into the written example
    const char* value;  // the JSON that replaces it ("-" removes the member)
    const char* why;    // a part of the reason
};

// The case by its name, so that the test is named alike in every build.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class ModelFileRefusal : public ::testing::TestWithParam<RefusedCase> {};

// Each case makes one change to a file that is otherwise valid, so the reason must come from that
// change.
TEST_P(ModelFileRefusal, SaysWhy) {
    const auto& c = GetParam();
    Json json = Json::parse(modelFileText(awkwardModel()));
    // Assigning through the pointer also creates a missing member, which /build/candidates needs,
    // as the exact search's file has none.
    const Json::json_pointer at(c.path);
    // Erasing goes through the parent by member name, so "-" suits members of objects, not
    // elements of arrays.
    if (std::string(c.value) == "-") json[at.parent_pointer()].erase(at.back());
    else json[at] = Json::parse(c.value);
    const auto read = parseModelText(json.dump());
    EXPECT_FALSE(read.model);
    EXPECT_NE(read.problem.find(c.why), std::string::npos) << read.problem;
}

// The reasons follow from awkwardModel(), with 2 features, classes 0 and 2.5 and one network.
// Classes a, b, c no longer contain the network's labels; "ovr" needs one network per class, 2
// where there is 1; a first-layer row takes 2 + 1 values, so 4 do not fit; 1e300 is a valid double
// but no float. The case names become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModelFileRefusal,
    ::testing::Values(
        RefusedCase{"OtherFormat", "/format", R"("lumora-net")", "\"format\" is not \"lumora-model\""},
        RefusedCase{"LaterVersion", "/format_version", "3", "format version 3"},
        RefusedCase{"UnknownCombination", "/multi_class", R"("ecoc")", "none of"},
        RefusedCase{"BinaryOfThree", "/classes", R"(["a", "b", "c"])", "not one of the classes"},
        RefusedCase{"TooFewNetworks", "/multi_class", R"("ovr")", "networks where 2 classes need 2"},
        RefusedCase{"WidthOfAnotherFeatureCount", "/networks/0/layers/0", "[[1, 2, 3, 4]]", "does not take 2 inputs"},
        RefusedCase{"NamesOfAnotherCount", "/features/names", R"(["a"])", "names 1 features"},
        RefusedCase{"ScalingOfAnotherWidth", "/scaling/minimum", "[0]", "one minimum and maximum per feature"},
        RefusedCase{"HOfAnotherLayer", "/networks/0/H", "4", "do not match the layers"},
        RefusedCase{"RaggedLayer", "/networks/0/layers/1", "[[1, 2], [1]]", "differ in length"},
        RefusedCase{"WeightBeyondFloat", "/networks/0/layers/2/0/0", "1e300", "beyond single precision"},
        RefusedCase{"MissingLayers", "/networks/0/layers", "-", "\"layers\" is missing"},
        RefusedCase{"TextForANumber", "/networks/0/g1", R"("57")", "is not a number"},
        RefusedCase{"SameClassTwice", "/classes", R"([0, 0])", "named twice"},
        RefusedCase{"NoCandidates", "/build/candidates", "0", "\"candidates\" is not a whole number from 1"},
        RefusedCase{"CandidatesOfAFraction", "/build/candidates", "1.5", "\"candidates\" is not a whole number"},
        RefusedCase{"EditNeighboursNotWhole", "/build/edit_neighbours", "2.5", "\"edit_neighbours\" is not a count"},
        RefusedCase{"EditNeighboursNegative", "/build/edit_neighbours", "-1", "\"edit_neighbours\" is not a count"},
        RefusedCase{"PrototypesNegative", "/build/prototypes", "-1", "\"prototypes\" is not a factor"},
        RefusedCase{"CentreThresholdsNotABoolean", "/build/centre_thresholds", "1", "not true or false"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelFile, TheGeneralisationIsWrittenOnlyWhenUsed) {
    Model m = awkwardModel();
    EXPECT_FALSE(Json::parse(modelFileText(m))["build"].contains("prototypes"));
    // In order: editNeighbours, prototypes, centreThresholds.
    m.generalisation = {5, 2.5, true};
    const Json build = Json::parse(modelFileText(m))["build"];
    EXPECT_EQ(build["edit_neighbours"], 5);
    EXPECT_EQ(build["prototypes"], 2.5);
    EXPECT_EQ(build["centre_thresholds"], true);
    const auto read = parseModelText(modelFileText(m));
    ASSERT_TRUE(read.model) << read.problem;
    EXPECT_EQ(read.model->generalisation.editNeighbours, 5);
    EXPECT_EQ(read.model->generalisation.prototypes, 2.5);
    EXPECT_TRUE(read.model->generalisation.centreThresholds);
}

TEST(ModelFile, UnknownMembersAreIgnoredAndBrokenJsonRefused) {
    Json json = Json::parse(modelFileText(awkwardModel()));
    // The nested braces make an object with the member "method", not an array.
    json["calibration"] = {{"method", "platt"}};
    json["networks"][0]["note"] = "later";
    EXPECT_TRUE(parseModelText(json.dump()).model);
    EXPECT_EQ(parseModelText(R"({"format": "lumora-model", )").problem, "it is not JSON");
}

TEST(ModelFile, FilesAreNamedInTheirProblemAndToldFromWeightFiles) {
    const testing::TempFolder folder;
    const auto model = folder.path() / "m.json";
    ASSERT_TRUE(writeModelFile(model, awkwardModel()));
    EXPECT_TRUE(readModelFile(model).model);
    // Blanks before the brace must not hide a model file. The wrong format still passes
    // looksLikeModelFile, and it is readModelFile that refuses it.
    const auto other = folder.write("net.model", "  \n{\"format\": \"x\"}");
    const auto hvs = folder.write("net.hvs", "// Start layer 1\r\n");
    EXPECT_TRUE(looksLikeModelFile(other));
    EXPECT_FALSE(looksLikeModelFile(hvs));
    const auto read = readModelFile(other);
    EXPECT_NE(read.problem.find("net.model is no model file"), std::string::npos) << read.problem;
    EXPECT_NE(readModelFile(folder.path() / "none.json").problem.find("Could not open"), std::string::npos);
}

// A -0 weight is the same float after a save and a read, as every other.
TEST(ModelFile, ANegativeZeroWeightReadsBackNegative) {
    Model m = testing::threeClassModel(MultiClass::OneVsOne, {1, -1, 1});
    // Index 1 is the weight of the first input, behind the bias at index 0; the fixture sets it to
    // plain 0.
    m.networks[0].weights.layers[0].values[1] = -0.0f;
    const ModelRead read = parseModelText(modelFileText(m));
    ASSERT_TRUE(read.model) << read.problem;
    // Checks the sign bit because -0 == 0 holds, so an equality check would pass even if the sign
    // were lost.
    EXPECT_TRUE(std::signbit(read.model->networks[0].weights.layers[0].values[1]));
}

}  // namespace
}  // namespace lumora
