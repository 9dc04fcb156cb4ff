// A model: what a build produced together with what is needed to apply it to
// new rows (the labels, the scaling, the feature count), and the evaluation
// of a row by it.  Plain values the caller owns; model_file.h reads and
// writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/min_max_scaling.h"
#include "model/calibration.h"
#include "weights/layer_gains.h"
#include "weights/network_weights.h"

namespace lumora {

// A label as the data gave it: a text, or a number kept as a number so that
// a reader in another language gets back what was fitted.  `text` is what is
// printed; for a number it is its JSON text ("1", "2.5").
struct ClassLabel {
    std::string text;
    bool number = false;

    bool operator==(const ClassLabel&) const = default;
};

// A label text from a data file: a number when the whole text is one.
ClassLabel labelFromText(std::string_view text);

enum class MultiClass { Binary, OneVsOne, OneVsRest };

inline constexpr int kMostEditNeighbours = 99;
inline constexpr double kMostPrototypeFactor = 100;

// What a build does beyond the exact networks so that they carry over to
// new rows (fit.h); all off for the exact build.
struct Generalisation {
    // Rows outvoted by their k nearest neighbours are left out first; 0: none.
    int editNeighbours = 0;
    // Each class is stood for by ceil(prototypes sqrt(rows)) k-means
    // centroids, and the network built exactly on those; 0: on the rows.
    double prototypes = 0;
    // Each first-layer threshold moved to the middle of the gap between the
    // built vectors on its two sides.
    bool centreThresholds = false;
    bool none() const { return editNeighbours == 0 && prototypes == 0 && !centreThresholds; }
};

// One built network and the classes it separates (indices into the
// model's classes; `negative` empty for the rest of a one-vs-rest network).
struct ModelNetwork {
    int positive = 0;
    std::optional<int> negative;
    int ones = 0;
    int zeros = 0;
    float dmin = 0;
    LayerGains gains;  // g3 after the adjustment error, when one was given
    NetworkWeights weights;
    // Probabilities from the row's cell margin (network_pruning.h) in place
    // of the SNN output, when the build fitted them.
    std::optional<PlattScaling> calibration;
    // In an ensemble: built the other way round, the 1-vecs being those of
    // `negative` (of the rest, for one-vs-rest), so that its margin counts
    // against `positive`.
    bool reversed = false;
};

// Several networks per pair of classes whose cell margins are summed: each
// pair also built the other way round, and bags of networks each built on a
// random share of every class's rows.  The pair's decision is the sign of
// the summed margin difference (forward margins less reversed ones).
inline constexpr int kMostEnsembleBags = 1000;

struct ModelEnsemble {
    bool bothDirections = false;
    int bags = 0;  // 0: one network per direction, on every row
    double bagRows = 1;  // the share of each class's rows a bag is built on
    std::uint32_t seed = 0;
    // Per pair (in the order of their first networks): Platt scaling of the
    // summed margin difference, when the build fitted it; empty otherwise.
    std::vector<std::optional<PlattScaling>> calibration;

    int networksPerDirection() const { return bags > 0 ? bags : 1; }
    bool operator==(const ModelEnsemble&) const = default;
};

// The most partners a step of the candidate search may try.
inline constexpr int kMostCandidates = 32767;
// The search chosen by the network's size: the exact search up to
// kExactSearchMostPairs pairs of a 1-vec and a 0-vec, the candidate search
// with one partner beyond (usedCandidates).
inline constexpr int kAutomaticCandidates = -1;
// Past about 2,000 + 2,000 vectors the exact search's time grows as the
// fourth power of the rows and its per-pair state passes 180 MB (1.1 GB at
// 5,000 + 5,000); the candidate search measured faster and at least as
// accurate on every synthetic table of 600 rows and more (bench/README.md).
inline constexpr long long kExactSearchMostPairs = 4'000'000;

// The partners a build of `ones` 1-vecs and `zeros` 0-vecs uses: 0 for the
// exact search.
constexpr int usedCandidates(int candidates, long long ones, long long zeros) {
    if (candidates != kAutomaticCandidates) return candidates;
    return ones * zeros > kExactSearchMostPairs ? 1 : 0;
}

struct Model {
    std::string program;
    int featureCount = 0;
    std::optional<std::vector<std::string>> featureNames;
    std::optional<ScalingParameters> scaling;
    std::vector<ClassLabel> classes;
    MultiClass multiClass = MultiClass::Binary;
    double strip1 = 0;
    double strip0 = 0;
    std::optional<double> error;
    // The build's tolerance (fit.h); 0 and 0 for the exact build.
    double zerosInside = 0;
    double onesUncovered = 0;
    Generalisation generalisation;
    std::vector<ModelNetwork> networks;
    // The candidate search's partners a step (fit.h); 0 for the exact search,
    // kAutomaticCandidates when the size chose it for some network.
    int candidates = 0;
    // Present when the networks are an ensemble: they are then grouped by
    // pair, and decided by ensembleDecision.
    std::optional<ModelEnsemble> ensemble;
};

// The label and the probability of every class (in the order of
// `classes`) for one row.
struct ModelDecision {
    int label = 0;
    std::vector<double> probabilities;
    // Binary: P(class 1) - 1/2; one-vs-one: each class's votes plus its
    // probability; one-vs-rest: each class's SNN output - 1/2.
    std::vector<double> scores;
    // The scaling carried a component beyond single precision; it was held
    // at the largest float of its sign.  Every caller reports it.
    bool scalingOverflow = false;
};

// The decision for one row of featureCount() raw components: the model's
// scaling is applied first.  The row must have featureCount components.
[[nodiscard]] ModelDecision decideRow(const Model& model, std::span<const float> row);

// The same for many rows: the sigmoid layers are multiplied out once.  The
// model must outlive the evaluator.
class ModelEvaluator {
public:
    explicit ModelEvaluator(const Model& model);
    [[nodiscard]] ModelDecision decide(std::span<const float> row) const;

private:
    const Model& model_;
    std::vector<NetworkWeights> sigmoid_;
};

// A network's probability of its positive class for a (scaled) row: its
// calibrated curve at the row's cell margin when it has one, else its SNN
// output (`sigmoid` its layers times their gains).
double networkProbability(const ModelNetwork& network, const NetworkWeights& sigmoid, std::span<const float> x);

// For the calibrated networks, snn[k] becomes the probability of their
// curve at the (scaled) row's cell margin: the output every decision reads.
void calibrateOutputs(const Model& model, std::span<const float> x, std::span<double> snn);

// The decision from the networks' outputs for one row: pnn[k] and snn[k]
// are network k's Heaviside and sigmoid (or calibrated) outputs.
[[nodiscard]] ModelDecision decisionOf(const Model& model, std::span<const float> pnn, std::span<const double> snn);

// The decision of an ensemble for one (already scaled) row.  Binary: the
// positive class when the summed margin difference d is above 0; one-vs-one:
// each pair votes by its d, ties as for single networks; one-vs-rest: the
// class of largest d.  Each pair's probability of its positive class is its
// calibration of d when fitted, else 1 / (1 + exp(-4 d / (M dmin))), M the
// pair's networks and dmin their mean smallest distance.  Scores: binary d
// on the side of class 1; one-vs-one votes plus probability; one-vs-rest d.
[[nodiscard]] ModelDecision ensembleDecision(const Model& model, std::span<const float> x);

// Each pair's probability of its positive class for one (already scaled)
// row, as ensembleDecision reads it, in the order of ensemblePairs.
[[nodiscard]] std::vector<double> ensembleProbabilities(const Model& model, std::span<const float> x);

// Each network's pair in an ensemble: the index of its (positive, negative)
// among the distinct pairs in the order they first appear.
struct EnsemblePairs {
    std::vector<std::pair<int, std::optional<int>>> pairs;
    std::vector<int> pairOf;  // per network
};
[[nodiscard]] EnsemblePairs ensemblePairs(const Model& model);

// Rows of featureCount components through the model's scaling (a copy when
// it has none); the rows the scaling carries beyond single precision, held
// at the largest float, are added to overflowRows.
[[nodiscard]] std::vector<float> scaledRows(const Model& model, std::span<const float> rows,
                                            std::vector<std::size_t>& overflowRows);

// The networks' outputs of one (already scaled) row: Heaviside (0 or 1) and
// sigmoid, the latter through the layers multiplied by their gains.
float pnnValue(const NetworkWeights& network, std::span<const float> row);
float snnValue(const NetworkWeights& network, const LayerGains& gains, std::span<const float> row);

// The SNN layers: every value of layer k times gain k, a 32-bit product.
NetworkWeights sigmoidLayers(const NetworkWeights& network, const LayerGains& gains);

// The pairs of a one-vs-one model for `count` classes: for i < j, class j
// is the positive (1-vecs) and class i the negative, in this order.
std::vector<std::pair<int, int>> oneVsOnePairs(int count);

// Why the model is not sound (an empty text when it is): shapes, classes of
// each network, scaling width.  The reader and the writers both check it.
std::string modelProblem(const Model& model);

}  // namespace lumora
