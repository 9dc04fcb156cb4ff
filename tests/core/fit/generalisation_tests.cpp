// Building for new rows: editing by neighbours, class prototypes and
// centred thresholds, alone and through fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "fit/centred_thresholds.h"
#include "fit/fit.h"
#include "fit/prototypes.h"
#include "model/network_pruning.h"

namespace lumora {
namespace {

// Two classes in the plane: class 0 scattered around (0.25, 0.25), class 1
// around (0.75, 0.75), and `planted` rows of class 1 deep inside class 0.
struct Plane {
    // Flat, two floats per row: row i lies at rows[2 * i] and rows[2 * i + 1], with its class in
    // classOf[i].
    std::vector<float> rows;
    std::vector<int> classOf;
    // Indices into classOf, ascending because the rows are appended in order, so the tests can
    // compare them directly with the list of edited-out rows.
    std::vector<std::size_t> plantedRows;
    std::size_t count() const { return classOf.size(); }
};

// The fixed seed gives the same rows on each call with the same arguments. The spread of 0.2 keeps
// class 0 between 0.05 and 0.45 and class 1 between 0.55 and 0.95 in both coordinates, so only
// planted rows mix the classes. Rows come in the order class 0, class 1, planted: twoClusters(30,
// 2) has 62 rows and plants 60 and 61.
Plane twoClusters(int perClass, int planted) {
    Plane p;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> spread(-0.2f, 0.2f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < perClass; ++i) {
            const float centre = c == 0 ? 0.25f : 0.75f;
            p.rows.push_back(centre + spread(random));
            p.rows.push_back(centre + spread(random));
            p.classOf.push_back(c);
        }
    // Each planted row steps 0.01 along a diagonal, so no two are the same vector: the first lies
    // at (0.25, 0.25), the second at (0.26, 0.24).
    for (int i = 0; i < planted; ++i) {
        // The count has to be taken before classOf grows; at this point it is the index of the row
        // about to be added.
        p.plantedRows.push_back(p.count());
        p.rows.push_back(0.25f + 0.01f * static_cast<float>(i));
        p.rows.push_back(0.25f - 0.01f * static_cast<float>(i));
        p.classOf.push_back(1);
    }
    return p;
}

// The selection that leaves nothing out: 0, 1, 2 and so on, in ascending order.
std::vector<std::size_t> allRows(std::size_t count) {
    std::vector<std::size_t> rows(count);
    for (std::size_t i = 0; i < count; ++i) rows[i] = i;
    return rows;
}

TEST(Editing, LeavesOutTheRowsTheirNeighboursOutvote) {
    const Plane p = twoClusters(30, 2);
    // With five neighbours a planted row meets at most one other planted row, so at least four
    // votes go against its class 1. The two planted rows can cast at most two of the five votes
    // against a class 0 row, too few to remove it.
    const auto kept = rowsKeptByNeighbours(p.rows, 2, p.classOf, allRows(p.count()), 5);
    std::vector<std::size_t> left;
    // The binary search relies on the kept rows being in ascending order.
    for (std::size_t i = 0; i < p.count(); ++i)
        if (!std::binary_search(kept.begin(), kept.end(), i)) left.push_back(i);
    EXPECT_EQ(left, p.plantedRows);
    EXPECT_EQ(rowsKeptByNeighbours(p.rows, 2, p.classOf, allRows(p.count()), 5, 4), kept);  // on 4 threads
    // Zero neighbours switches the editing off: no vote is held and all rows come back.
    EXPECT_EQ(rowsKeptByNeighbours(p.rows, 2, p.classOf, allRows(p.count()), 0), allRows(p.count()));
}

TEST(Editing, ATiedVoteKeepsTheRow) {
    // On a line -1, 0 (class 0) and 1, 2 (class 1): each row's two nearest
    // others are one of each class.
    const std::vector<float> rows{-1, 0, 0, 0, 1, 0, 2, 0};
    const std::vector<int> classOf{0, 0, 1, 1};
    // Each row gets one vote for its class and one against. Only a majority against a row may
    // remove it, so all four stay.
    EXPECT_EQ(rowsKeptByNeighbours(rows, 2, classOf, allRows(4), 2), allRows(4));
}

TEST(Prototypes, CentroidsFindSeparateGroups) {
    // Two groups of four at (0, 0) and (10, 10), each a small square.
    std::vector<float> vectors;
    for (const float at : {0.0f, 10.0f})
        for (const auto& [dx, dy] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}}) {
            vectors.push_back(at + dx);
            vectors.push_back(at + dy);
        }
    auto centroids = kMeansCentroids(vectors, 2, 2, 0);
    // Two centroids of two components each; the check must stop the test here, as the next line
    // indexes up to element 2.
    ASSERT_EQ(centroids.size(), 4u);
    // Which group comes first is left open, so the centroid with the smaller x is moved to the
    // front before the comparison.
    if (centroids[0] > centroids[2]) std::swap_ranges(centroids.begin(), centroids.begin() + 2, centroids.begin() + 2);
    EXPECT_EQ(centroids, (std::vector<float>{0, 0, 10, 10}));
    EXPECT_EQ(kMeansCentroids(vectors, 2, 8, 0), vectors);  // no more vectors than centroids: the vectors
    // The same seed 7 with four threads and with one: the centroids must agree to the last bit,
    // not just nearly.
    EXPECT_EQ(kMeansCentroids(vectors, 2, 3, 7, 4), kMeansCentroids(vectors, 2, 3, 7, 1));  // threads change nothing
}

// The count is the factor times the root of the rows, rounded up and held between 1 and the number
// of rows. For 101 rows 10.05 becomes 11; for 3 rows and factor 4 the product 6.9 is cut to 3; for
// 1 row and factor 0.01 it is raised to 1.
TEST(Prototypes, CountGrowsWithTheRootOfTheRows) {
    const struct {
        std::size_t rows;
        double factor;
        int count;
    } cases[] = {{100, 1, 10}, {100, 0.5, 5}, {101, 1, 11}, {3, 4, 3}, {1, 0.01, 1}};
    for (const auto& c : cases) EXPECT_EQ(prototypeCount(c.rows, c.factor), c.count) << c.rows << " " << c.factor;
}

// Each layer is given as rows, columns and values row by row, with the bias in column 0. The
// second layer reads only the first neuron, so the y neuron has no say in the output.
NetworkWeights twoNeurons() {
    NetworkWeights w;
    // x >= 0.1, and y >= 5 (which no vector below reaches).
    w.layers[0] = {2, 3, {-0.1f, 1, 0, -5, 0, 1}};
    w.layers[1] = {1, 3, {-0.5f, 1, 0}};
    w.layers[2] = {1, 2, {-0.5f, 1}};
    return w;
}

TEST(CentredThresholds, TheHyperplaneMovesToTheMiddleOfItsGap) {
    const std::vector<float> vectors{0, 0, 0.5f, 0, 1, 0};
    // The first neuron switches at x = 0.1, between the vectors at 0 and 0.5. Centring moves the
    // switch to 0.25, which changes the bias from -0.1 to -0.25.
    const NetworkWeights centred = withCentredThresholds(twoNeurons(), vectors);
    EXPECT_FLOAT_EQ(centred.layers[0].at(0, 0), -0.25f);  // halfway between x = 0 and x = 0.5
    EXPECT_EQ(centred.layers[0].at(1, 0), -5.0f);          // every vector on one side: as it was
    // Moving a hyperplane inside its gap must not carry a vector to its other side, so the rows
    // fall into the same cells as before.
    EXPECT_EQ(rowsInCells(centred, vectors), rowsInCells(twoNeurons(), vectors));
}

FitInput inputOf(const Plane& p) {
    FitInput input;
    input.dimension = 2;
    input.rows = p.rows;
    input.classOf = p.classOf;
    input.classes = {{"0", true}, {"1", true}};
    return input;
}

// A failed fit is recorded with EXPECT, because ASSERT cannot be used in a function that returns a
// value; the caller then gets a default Model.
Model fitted(const Plane& p, const Generalisation& g) {
    FitParameters parameters;
    parameters.threads = 1;
    parameters.generalisation = g;
    FitOutcome outcome = fit(inputOf(p), parameters);
    EXPECT_TRUE(outcome.model) << outcome.problem;
    return outcome.model ? *outcome.model : Model{};
}

TEST(FitGeneralisation, TheDefaultsBuildTheExactNetworks) {
    EXPECT_TRUE(FitParameters{}.generalisation.none());
    const Plane p = twoClusters(30, 2);
    const Model exact = fitted(p, {});
    // Class 1 is the side of the ones: its 30 clustered rows and the 2 planted ones. Nothing is
    // left out by default.
    EXPECT_EQ(exact.networks.at(0).ones, 32);
    EXPECT_EQ(exact.networks.at(0).zeros, 30);
    EXPECT_TRUE(exact.generalisation.none());
}

TEST(FitGeneralisation, EditingLeavesThePlantedRowsOut) {
    const Plane p = twoClusters(30, 2);
    FitParameters parameters;
    parameters.threads = 1;
    parameters.generalisation.editNeighbours = 5;
    // Calls fit itself rather than the helper above, since editedOut belongs to the outcome and
    // not to the model.
    const FitOutcome outcome = fit(inputOf(p), parameters);
    ASSERT_TRUE(outcome.model) << outcome.problem;
    EXPECT_EQ(outcome.editedOut, p.plantedRows);
    // The 32 ones of the exact build less the two planted rows.
    EXPECT_EQ(outcome.model->networks.at(0).ones, 30);
    EXPECT_EQ(outcome.model->generalisation.editNeighbours, 5);
}

TEST(FitGeneralisation, PrototypesAreWhatTheNetworkIsBuiltOn) {
    const Plane p = twoClusters(100, 0);
    // The braces set the neighbours for editing, the prototype factor and the centring, in that
    // order. With 100 rows per class and factor 1 each side shrinks to 10 prototypes.
    const Model model = fitted(p, {0, 1.0, false});
    EXPECT_EQ(model.networks.at(0).ones, prototypeCount(100, 1.0));
    EXPECT_EQ(model.networks.at(0).zeros, prototypeCount(100, 1.0));
    EXPECT_LE(model.networks[0].weights.layers[0].rows, fitted(p, {}).networks[0].weights.layers[0].rows);
    EXPECT_EQ(model.generalisation.prototypes, 1.0);
}

// Each network of a model of three classes is built on the centroids each
// of its classes has on its own: the same as a two-class build on those
// centroids, whichever networks share a class.
TEST(FitGeneralisation, EveryNetworkTakesItsClassesOwnPrototypes) {
    // With factor 1 each class of 40 rows gets 7 prototypes, the root 6.3 rounded up.
    constexpr int kPerClass = 40;
    constexpr double kFactor = 1.0;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(-0.15f, 0.15f);
    const float centres[3][2] = {{0.2f, 0.2f}, {0.8f, 0.2f}, {0.5f, 0.8f}};
    std::vector<float> rows;
    std::vector<int> classOf;
    std::vector<float> members[3];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < kPerClass; ++i) {
            const float x = centres[c][0] + spread(random);
            const float y = centres[c][1] + spread(random);
            // Each row goes to the whole table and to its class's own list in the same order, so
            // the k-means below sees a class's rows in the order they have in the input.
            for (auto* into : {&rows, &members[c]}) into->insert(into->end(), {x, y});
            classOf.push_back(c);
        }
    std::vector<float> centroids[3];
    // The class index serves as the seed. The build has to seed each class the same way, whichever
    // network asks for it, or its centroids could differ from these.
    for (int c = 0; c < 3; ++c)
        centroids[c] = kMeansCentroids(members[c], 2, prototypeCount(kPerClass, kFactor), static_cast<std::uint32_t>(c));
    const FitInput input{2, rows, classOf, {{"0", true}, {"1", true}, {"2", true}}, {}};
    // The network of `positive` against the classes `against`, built directly on their centroids.
    const auto builtOnCentroids = [&](int positive, std::vector<int> against) {
        std::vector<float> vectors = centroids[positive];
        std::vector<int> sides(centroids[positive].size() / 2, 1);
        for (const int c : against) {
            vectors.insert(vectors.end(), centroids[c].begin(), centroids[c].end());
            sides.insert(sides.end(), centroids[c].size() / 2, 0);
        }
        FitParameters parameters;
        parameters.threads = 1;
        // The parameters leave the generalisation at its default, so the centroids are used as
        // they are and not reduced a second time.
        const FitOutcome outcome = fit({2, vectors, sides, {{"0", true}, {"1", true}}, {}}, parameters);
        EXPECT_TRUE(outcome.model) << outcome.problem;
        return outcome.model ? outcome.model->networks.at(0) : ModelNetwork{};
    };
    // Three classes give three networks either way: three pairs, or each class against the other
    // two.
    for (const MultiClass split : {MultiClass::OneVsOne, MultiClass::OneVsRest}) {
        FitParameters parameters;
        parameters.threads = 1;
        parameters.multiClass = split;
        parameters.generalisation.prototypes = kFactor;
        const FitOutcome outcome = fit(input, parameters);
        ASSERT_TRUE(outcome.model) << outcome.problem;
        ASSERT_EQ(outcome.model->networks.size(), 3u);
        for (const ModelNetwork& n : outcome.model->networks) {
            std::vector<int> against;
            // Without a negative class the network stands against all others. Positive 0 gives {1,
            // 2} then, but only {2} when the negative is 2.
            for (int c = 0; c < 3; ++c)
                if (c != n.positive && (!n.negative || c == *n.negative)) against.push_back(c);
            const ModelNetwork alone = builtOnCentroids(n.positive, against);
            for (std::size_t l = 0; l < 3; ++l)
                EXPECT_EQ(n.weights.layers[l].values, alone.weights.layers[l].values) << n.positive << " layer " << l;
            EXPECT_EQ(n.dmin, alone.dmin);
        }
    }
}

TEST(FitGeneralisation, CentredThresholdsKeepTheTrainingOutputs) {
    const Plane p = twoClusters(30, 2);
    const Model exact = fitted(p, {});
    const Model centred = fitted(p, {0, 0, true});
    const NetworkWeights& a = exact.networks.at(0).weights;
    const NetworkWeights& b = centred.networks.at(0).weights;
    // The loop below reads both first layers with the same row index, so their sizes must agree
    // before it runs.
    ASSERT_EQ(a.layers[0].rows, b.layers[0].rows);
    EXPECT_EQ(a.layers[1].values, b.layers[1].values);
    EXPECT_EQ(rowsInCells(a, p.rows), rowsInCells(b, p.rows));
    // At least one bias must differ; otherwise a build that ignored the option would pass the
    // checks above.
    bool moved = false;
    for (int h = 0; h < a.layers[0].rows; ++h) moved = moved || a.layers[0].at(h, 0) != b.layers[0].at(h, 0);
    EXPECT_TRUE(moved);
}

TEST(FitGeneralisation, TheCheckNamesAValueOutOfRange) {
    const struct {
        Generalisation g;
        const char* words;
    } cases[] = {{{-1, 0, false}, "edit_neighbours takes"},
                 {{100, 0, false}, "edit_neighbours takes"},
                 {{0, -0.5, false}, "prototypes takes"},
                 {{0, std::nan(""), false}, "prototypes takes"},
                 {{0, 101, false}, "prototypes takes"}};
    for (const auto& c : cases) {
        FitParameters parameters;
        parameters.generalisation = c.g;
        EXPECT_NE(fitParametersProblem(parameters).find(c.words), std::string::npos) << c.words;
    }
    FitParameters sound;
    // Both upper limits belong to the range: 99 neighbours and a factor of 100 pass, while 100 and
    // 101 are refused above.
    sound.generalisation = {99, 100, true};
    EXPECT_EQ(fitParametersProblem(sound), "");
}

}  // namespace
}  // namespace lumora
