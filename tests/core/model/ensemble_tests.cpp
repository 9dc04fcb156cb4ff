// Ensembles: several networks per pair decided by their summed cell
// margins, kept in a model file that older readers refuse, while files
// without one stay as they were.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/model/model_fixtures.h"
#include "model/model_file.h"
#include "model/network_pruning.h"

namespace lumora {
namespace {

using Json = nlohmann::json;

// One input x and one cell: x >= threshold (above) or x < threshold.
NetworkWeights halfLine(float threshold, bool above) {
    NetworkWeights w;
    const float s = above ? 1.0f : -1.0f;
    w.layers[0] = {1, 2, {-threshold * s, s}};
    w.layers[1] = {1, 2, {-0.5f, 1.0f}};
    w.layers[2] = {1, 2, {-0.5f, 1.0f}};
    return w;
}

ModelNetwork member(NetworkWeights w, bool reversed, int positive = 1, std::optional<int> negative = 0) {
    ModelNetwork n = testing::modelNetwork(positive, negative, std::move(w));
    n.reversed = reversed;
    return n;
}

// Classes B (0) and A (1).  A's cell is loose: x >= 0.1; B's cell, built the
// other way round, is x < 0.5.
Model twoDirections() {
    Model m;
    m.program = "lumora-cli test";
    m.featureCount = 1;
    m.classes = {{"B", false}, {"A", false}};
    m.multiClass = MultiClass::Binary;
    m.strip1 = 0.311;
    m.strip0 = 0.301;
    m.networks = {member(halfLine(0.1f, true), false), member(halfLine(0.5f, false), true)};
    m.ensemble = ModelEnsemble{true, 0, 1.0, 0, {}};
    return m;
}

TEST(Ensemble, ARowGoesToTheClassWhoseCellsHoldItMoreDeeply) {
    const Model m = twoDirections();
    struct Case {
        float x;
        int label;  // 0 B, 1 A
    };
    // 0.2 lies inside A's loose cell (by 0.1) but deeper inside B's (by 0.3):
    // the single network of A would call it A.
    for (const Case c : {Case{0.2f, 0}, Case{0.05f, 0}, Case{0.35f, 1}, Case{0.7f, 1}}) {
        const float row[] = {c.x};
        const ModelDecision d = decideRow(m, row);
        EXPECT_EQ(d.label, c.label) << c.x;
        // The score is the summed difference, on the side of class 1.
        EXPECT_NEAR(d.scores.at(0), cellMargin(m.networks[0].weights, row) - cellMargin(m.networks[1].weights, row),
                    1e-6)
            << c.x;
        EXPECT_EQ(d.probabilities[1] > 0.5, c.label == 1) << c.x;
        EXPECT_NEAR(d.probabilities[0] + d.probabilities[1], 1.0, 1e-12);
    }
    const float inA[] = {0.2f};
    EXPECT_EQ(pnnValue(m.networks[0].weights, inA), 1.0f);
}

TEST(Ensemble, BagsSumTheirMarginsAndACalibrationGivesTheProbability) {
    Model m = twoDirections();
    m.networks = {member(halfLine(0.1f, true), false), member(halfLine(0.2f, true), false),
                  member(halfLine(0.5f, false), true), member(halfLine(0.4f, false), true)};
    m.ensemble = ModelEnsemble{true, 2, 0.5, 7, {PlattScaling{-3.0, 0.25}}};
    ASSERT_EQ(modelProblem(m), "");
    const float row[] = {0.32f};
    // (0.22 + 0.12) - (0.18 + 0.08) = 0.08 for A.
    const ModelDecision d = decideRow(m, row);
    EXPECT_EQ(d.label, 1);
    EXPECT_NEAR(d.scores[0], 0.08, 1e-6);
    const PlattScaling curve{-3.0, 0.25};
    EXPECT_NEAR(d.probabilities[1], curve.probability(d.scores[0]), 1e-12);
}

TEST(Ensemble, MoreClassesVoteByPairOrTakeTheLargestSum) {
    Model ovo = testing::threeClassModel(MultiClass::OneVsOne, {1, 1, 1});
    ovo.featureCount = 1;
    ovo.networks.clear();
    // Pairs (1 vs 0), (2 vs 0), (2 vs 1): class 1 wins against 0, class 2
    // against 0 and 1 at x = 0.6, so 2 has two votes.
    for (const auto& [one, zero] : oneVsOnePairs(3)) {
        ovo.networks.push_back(member(halfLine(0.3f, true), false, one, zero));
        ovo.networks.push_back(member(halfLine(one == 2 ? 0.4f : 0.9f, false), true, one, zero));
    }
    ovo.ensemble = ModelEnsemble{true, 0, 1.0, 0, {}};
    ASSERT_EQ(modelProblem(ovo), "");
    const float row[] = {0.6f};
    EXPECT_EQ(decideRow(ovo, row).label, 2);

    Model ovr = testing::threeClassModel(MultiClass::OneVsRest, {1, 1, 1});
    ovr.featureCount = 1;
    // Class 1's cell holds x = 0.6 most deeply.
    ovr.networks = {member(halfLine(0.5f, true), false, 0, std::nullopt),
                    member(halfLine(0.2f, true), false, 1, std::nullopt),
                    member(halfLine(0.9f, false), false, 2, std::nullopt)};
    ovr.ensemble = ModelEnsemble{false, 0, 1.0, 0, {}};
    ASSERT_EQ(modelProblem(ovr), "");
    const ModelDecision d = decideRow(ovr, row);
    EXPECT_EQ(d.label, 1);
    EXPECT_NEAR(d.scores[1], 0.4, 1e-6);
}

TEST(Ensemble, RoundTripsThroughTheFileAndDecidesAlike) {
    Model m = twoDirections();
    m.networks.push_back(member(halfLine(0.2f, true), false));
    m.networks.push_back(member(halfLine(0.45f, false), true));
    m.ensemble = ModelEnsemble{true, 2, 0.25, 4000000000u, {PlattScaling{-2.5, 0.125}}};
    const std::string text = modelFileText(m);
    const Json json = Json::parse(text);
    EXPECT_EQ(json["format_version"], 2);
    EXPECT_EQ(json["networks"][1]["reversed"], true);
    EXPECT_FALSE(json["networks"][0].contains("reversed"));
    const auto read = parseModelText(text);
    ASSERT_TRUE(read.model) << read.problem;
    EXPECT_EQ(read.model->ensemble, m.ensemble);
    EXPECT_EQ(modelFileText(*read.model), text);
    for (const float x : {0.0f, 0.15f, 0.3f, 0.42f, 0.9f}) {
        const float row[] = {x};
        const ModelDecision a = decideRow(m, row);
        const ModelDecision b = decideRow(*read.model, row);
        EXPECT_EQ(a.label, b.label) << x;
        EXPECT_EQ(a.probabilities, b.probabilities) << x;
    }
}

TEST(Ensemble, UnsoundEnsemblesAndVersionMismatchesAreRefused) {
    const Json good = Json::parse(modelFileText(twoDirections()));
    struct Case {
        const char* name;
        void (*edit)(Json&);
        const char* why;
    };
    const Case cases[] = {
        // What a reader of version 1 would otherwise decide by the first networks.
        {"EnsembleAsVersion1", [](Json& j) { j["format_version"] = 1; }, "not of format version 2"},
        {"Version2WithoutEnsemble", [](Json& j) { j.erase("ensemble"); }, "holds no \"ensemble\""},
        {"LaterVersion", [](Json& j) { j["format_version"] = 3; }, "reads up to version 2"},
        {"UnknownRule", [](Json& j) { j["ensemble"]["rule"] = "votes"; }, "ensemble rule \"votes\" is unknown"},
        {"ReversedMemberMissing", [](Json& j) { j["networks"].erase(1); }, "networks of each direction"},
        {"DirectionsOfOther", [](Json& j) { j["ensemble"]["directions"] = "one"; }, "networks of each direction"},
        {"CalibrationPerPair", [](Json& j) { j["ensemble"]["calibration"] = Json::array({nullptr, nullptr}); },
         "one per pair"},
        {"BagShare", [](Json& j) { j["ensemble"]["bag_rows"] = 0; }, "bag share"},
    };
    for (const Case& c : cases) {
        Json json = good;
        c.edit(json);
        const auto read = parseModelText(json.dump());
        EXPECT_FALSE(read.model) << c.name;
        EXPECT_NE(read.problem.find(c.why), std::string::npos) << c.name << ": " << read.problem;
    }
    // Outside an ensemble a network is never reversed.
    Model plain = twoDirections();
    plain.ensemble.reset();
    plain.networks.pop_back();
    plain.networks[0].reversed = true;
    EXPECT_NE(modelProblem(plain).find("other way round"), std::string::npos);
}

// A file of one network per pair, as this writer wrote it before ensembles
// existed: read and written again byte for byte.
constexpr const char* kPlainFile = R"({
  "format": "lumora-model",
  "format_version": 1,
  "program": "lumora-cli 0.1.0",
  "features": {
    "count": 1,
    "names": null
  },
  "scaling": null,
  "classes": [
    "B",
    "A"
  ],
  "multi_class": "binary",
  "build": {
    "strip1": 0.311,
    "strip0": 0.301,
    "error": null,
    "zeros_inside": 0.1
  },
  "networks": [
    {
      "positive": "A",
      "negative": "B",
      "ones": 3,
      "zeros": 4,
      "H": 1,
      "C": 1,
      "dmin": 0.25,
      "g1": 57.2307,
      "g2": 1.0,
      "g3": 1.0,
      "calibration": {
        "method": "platt",
        "score": "cell_margin",
        "a": -3.5,
        "b": 0.25
      },
      "layers": [
        [
          [-0.1, 1]
        ],
        [
          [-0.5, 1]
        ],
        [
          [-0.5, 1]
        ]
      ]
    }
  ]
}
)";

TEST(Ensemble, AFileWithoutOneReadsAndWritesAsBefore) {
    const auto read = parseModelText(kPlainFile);
    ASSERT_TRUE(read.model) << read.problem;
    EXPECT_FALSE(read.model->ensemble);
    EXPECT_EQ(modelFileText(*read.model), kPlainFile);
}

}  // namespace
}  // namespace lumora
