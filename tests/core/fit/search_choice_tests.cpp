// The search a model-file build uses when none is asked for: the exact
// search while a network is small enough, the candidate search beyond.
#include <gtest/gtest.h>

#include <random>

#include "fit/fit.h"
#include "model/model_file.h"

namespace lumora {
namespace {

TEST(SearchChoice, AutomaticGoesByTheNetworksPairs) {
    struct Case {
        int asked;
        long long ones, zeros;
        int used;
    };
    for (const Case c : {Case{kAutomaticCandidates, 2000, 2000, 0}, Case{kAutomaticCandidates, 2001, 2000, 1},
                         Case{kAutomaticCandidates, 1, 32767, 0}, Case{0, 30000, 30000, 0}, Case{3, 10, 10, 3}})
        EXPECT_EQ(usedCandidates(c.asked, c.ones, c.zeros), c.used) << c.ones << " x " << c.zeros;
    EXPECT_EQ(FitParameters{}.candidates, kAutomaticCandidates);
    EXPECT_TRUE(fitParametersProblem(FitParameters{}).empty());
    FitParameters below;
    below.candidates = -2;
    EXPECT_NE(fitParametersProblem(below).find("candidates takes"), std::string::npos);
}

struct Table {
    std::vector<float> rows;
    std::vector<int> classOf;
};

// Two clusters in the plane, `perClass` rows each.
Table twoClusters(int perClass) {
    Table t;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(-0.2f, 0.2f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < perClass; ++i) {
            const float centre = c == 0 ? 0.25f : 0.75f;
            t.rows.push_back(centre + spread(random));
            t.rows.push_back(centre + spread(random));
            t.classOf.push_back(c);
        }
    return t;
}

Model fitted(const Table& t, int candidates) {
    FitInput input;
    input.dimension = 2;
    input.rows = t.rows;
    input.classOf = t.classOf;
    input.classes = {{"0", true}, {"1", true}};
    FitParameters parameters;
    parameters.threads = 2;
    parameters.candidates = candidates;
    FitOutcome outcome = fit(input, parameters);
    EXPECT_TRUE(outcome.model) << outcome.problem;
    return outcome.model ? *outcome.model : Model{};
}

// Small: the exact networks, and a file that says nothing of the search, as
// before the choice existed.  Large: the candidate search's networks, and a
// file that says the size chose them.
TEST(SearchChoice, AFitBuildsAndRecordsWhatTheSizeChose) {
    const Table small = twoClusters(40);
    const Model automatic = fitted(small, kAutomaticCandidates);
    EXPECT_EQ(automatic.networks.at(0).weights.layer(1).values, fitted(small, 0).networks.at(0).weights.layer(1).values);
    EXPECT_EQ(automatic.candidates, 0);
    EXPECT_EQ(modelFileText(automatic).find("candidates"), std::string::npos);

    const Table large = twoClusters(2050);
    const Model chosen = fitted(large, kAutomaticCandidates);
    EXPECT_EQ(chosen.networks.at(0).weights.layer(1).values, fitted(large, 1).networks.at(0).weights.layer(1).values);
    EXPECT_EQ(chosen.candidates, kAutomaticCandidates);
    const std::string text = modelFileText(chosen);
    EXPECT_NE(text.find("\"candidates\": \"auto\""), std::string::npos);
    const auto read = parseModelText(text);
    ASSERT_TRUE(read.model) << read.problem;
    EXPECT_EQ(read.model->candidates, kAutomaticCandidates);
}

}  // namespace
}  // namespace lumora
