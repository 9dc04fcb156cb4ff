/*
 * Applies a model to rows and checks that a model is consistent enough to be applied. A row is
 * scaled first; then each network gives a Heaviside output and a probability, and decisionOf
 * combines them by the model's multi-class rule. An ensemble instead sums cell margins per pair of
 * classes and passes one output per pair through the same rules. The decision code indexes
 * classes, layers and scaling bounds without checking them, so it relies on the conditions that
 * modelProblem tests.
 */
#include "model/model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "evaluation/network_evaluation.h"
#include "model/network_pruning.h"
#include "vocabulary/limits.h"

namespace lumora {
namespace {

// The row as the networks see it.  A value the scaling carries beyond single
// precision is held at the largest float of its sign, so that the outputs
// stay numbers; the decision says so.
std::vector<float> scaledRow(const Model& model, std::span<const float> row, bool& overflow) {
    // applyScaling works on a RowVectors, so the single row is wrapped in one.
    RowVectors one;
    one.dimension = static_cast<int>(row.size());
    one.add(row, std::nullopt);
    overflow = false;
    if (!model.scaling) return one.values;
    const auto& p = *model.scaling;
    overflow = applyScaling(one, p).has_value();
    if (overflow) {
        // applyScaling stops at the row; this one row is scaled again, clamped.
        one.values.assign(row.begin(), row.end());
        // Each component is scaled alone, as a one-column row with its own minimum and maximum, so
        // that one overflow does not stop the others. Where it fails, the sign is taken from the
        // value the failed call left in single.
        for (std::size_t k = 0; k < one.values.size(); ++k) {
            RowVectors single;
            single.dimension = 1;
            ScalingParameters component{p.low, p.high, {p.minimum[k]}, {p.maximum[k]}};
            single.add(std::span(&one.values[k], 1), std::nullopt);
            if (applyScaling(single, component))
                single.values[0] = std::signbit(single.values[0]) ? -std::numeric_limits<float>::max()
                                                                   : std::numeric_limits<float>::max();
            one.values[k] = single.values[0];
        }
    }
    return one.values;
}

// Index of the largest value; a tie goes to the first.
int firstLargest(std::span<const double> values) {
    // max_element returns the first of equal values; an empty span gives 0.
    return static_cast<int>(std::max_element(values.begin(), values.end()) - values.begin());
}

// Each decision reads the networks' outputs for the row: pnn[k] and snn[k]
// of network k.
ModelDecision binaryDecision(const Model& model, std::span<const float> pnn, std::span<const double> snn) {
    // The label comes from the Heaviside output and the probabilities from the other one, so they
    // can disagree: pnn 1 with snn 0.4 labels the row positive at probability 0.4.
    const ModelNetwork& n = model.networks.front();
    const double s = snn[0];
    ModelDecision decision;
    decision.label = pnn[0] >= 0.5f ? n.positive : *n.negative;
    decision.probabilities.assign(model.classes.size(), 0.0);
    decision.probabilities[static_cast<std::size_t>(n.positive)] = s;
    decision.probabilities[static_cast<std::size_t>(*n.negative)] = 1.0 - s;
    // The score is on the side of class 1 whichever class is positive: with positive = 0 and s =
    // 0.8 the probabilities are {0.8, 0.2} and the score is -0.3.
    decision.scores = {decision.probabilities[1] - 0.5};
    return decision;
}

// Votes come from the Heaviside outputs, confidences from the probabilities. Take networks (1,0),
// (2,0), (2,1) with pnn 1, 0, 1 and snn 0.6, 0.3, 0.9: every class has one vote, the confidences
// are 1.1, 0.7 and 1.2, and class 2 wins the tie.
ModelDecision oneVsOneDecision(const Model& model, std::span<const float> pnn, std::span<const double> snn) {
    const auto count = model.classes.size();
    std::vector<int> votes(count, 0);
    std::vector<double> confidence(count, 0.0);
    for (std::size_t k = 0; k < model.networks.size(); ++k) {
        const ModelNetwork& n = model.networks[k];
        const bool fired = pnn[k] >= 0.5f;
        ++votes[static_cast<std::size_t>(fired ? n.positive : *n.negative)];
        const double o = snn[k];
        confidence[static_cast<std::size_t>(n.positive)] += o;
        confidence[static_cast<std::size_t>(*n.negative)] += 1.0 - o;
    }
    const int most = *std::max_element(votes.begin(), votes.end());
    // A tie of votes goes to the largest summed confidence, then to the first class.
    ModelDecision decision;
    int best = -1;
    for (std::size_t k = 0; k < count; ++k)
        if (votes[k] == most && (best < 0 || confidence[k] > confidence[static_cast<std::size_t>(best)]))
            best = static_cast<int>(k);
    decision.label = best;
    // Each network adds o and 1 - o, 1 in all, so dividing by the number of networks makes the
    // probabilities sum to 1.
    const double pairs = static_cast<double>(model.networks.size());
    for (const double c : confidence) decision.probabilities.push_back(c / pairs);
    // With three or more classes, each pair having one network, a probability is at most 2 /
    // count, less than a vote, so a class with more votes keeps the larger score.
    for (std::size_t k = 0; k < count; ++k) decision.scores.push_back(votes[k] + decision.probabilities[k]);
    return decision;
}

// The Heaviside outputs are not read here, since several networks or none may fire; the largest
// probability output decides. Outputs 0.9, 0.3, 0.3 give label 0, probabilities 0.6, 0.2, 0.2 and
// scores 0.4, -0.2, -0.2, the scores being taken before normalising.
ModelDecision oneVsRestDecision(const Model& model, std::span<const float>, std::span<const double> snn) {
    std::vector<double> outputs(model.classes.size(), 0.0);
    for (std::size_t k = 0; k < model.networks.size(); ++k)
        outputs[static_cast<std::size_t>(model.networks[k].positive)] = snn[k];
    ModelDecision decision;
    decision.label = firstLargest(outputs);
    double total = 0;
    for (const double o : outputs) total += o;
    // When every output is 0 there is nothing to divide by, and the classes share the probability
    // equally.
    for (const double o : outputs)
        decision.probabilities.push_back(total > 0 ? o / total : 1.0 / static_cast<double>(outputs.size()));
    for (const double o : outputs) decision.scores.push_back(o - 0.5);
    return decision;
}

// Returns an empty text when the layers chain together. Each layer has one column more than the
// inputs it reads: with 4 features and 3 first-layer neurons, the first layer is 3 x 5 and the
// second has 4 columns.
std::string shapeProblem(const NetworkWeights& w, int features) {
    const auto& [l1, l2, l3] = w.layers;
    if (l1.rows < 1 || l1.cols != features + 1) return "its first layer does not take " + std::to_string(features) + " inputs";
    if (l2.rows < 1 || l2.cols != l1.rows + 1) return "its second layer does not read the first";
    if (l3.rows != 1 || l3.cols != l2.rows + 1) return "its output layer is not one neuron reading the second layer";
    for (const auto& layer : w.layers) {
        // Rows and columns are known to be positive by now, so the casts do not wrap, and the
        // product is formed in size_t rather than int.
        if (layer.values.size() != static_cast<std::size_t>(layer.rows) * static_cast<std::size_t>(layer.cols))
            return "a layer's values do not fill its rows";
        for (const float v : layer.values)
            if (!std::isfinite(v)) return "a weight beyond single precision";
    }
    return {};
}

// Whether every weight times its layer's gain, as the SNN multiplies them
// out, is a float: a product beyond it would give NaN outputs.
bool gainsFit(const ModelNetwork& n) {
    // Gains are numbered from 1 and the layers from 0. The product is formed in float exactly as
    // in sigmoidLayers, so a change to one needs the same change in the other.
    for (int k = 1; k <= kLayerCount; ++k) {
        const float g = n.gains.forLayer(k);
        if (!std::isfinite(g)) return false;
        for (const float v : n.weights.layers[static_cast<std::size_t>(k - 1)].values)
            if (!std::isfinite(g * v)) return false;
    }
    return true;
}

// Why the classes cannot be a model's: too many, or a label that would
// break the one-label-a-line output.
std::string classesProblem(const std::vector<ClassLabel>& classes) {
    if (classes.size() > static_cast<std::size_t>(kMostClasses)) return "it has " + tooManyClassesText(classes.size());
    for (const auto& label : classes)
        if (labelBreaksLines(label.text)) return "a class label " + std::string(kLabelBreaksLinesText);
    return {};
}

// An ensemble holds, for each of the `expected` pairs, its networks of
// each direction, the same count of each, no pair named twice in two
// orders, and a calibration for every pair or none.
std::string ensembleProblem(const Model& model, int expected) {
    // The caller has checked that the model has an ensemble.
    const ModelEnsemble& e = *model.ensemble;
    if (e.bags < 0 || e.bags > kMostEnsembleBags) return "its ensemble's bag count is out of range";
    // Written as a negated range so that NaN is refused too.
    if (!(e.bagRows > 0 && e.bagRows <= 1)) return "its ensemble's bag share is not above 0 and at most 1";
    const EnsemblePairs grouped = ensemblePairs(model);
    if (static_cast<int>(grouped.pairs.size()) != expected)
        return "its ensemble holds " + std::to_string(grouped.pairs.size()) + " pairs of classes where " +
               std::to_string(expected) + " are needed";
    // ensemblePairs keeps (2,1) and (1,2) apart; ordered by minmax both become {1,2}, and the
    // second insertion fails. One-vs-rest pairs have no negative and are already distinct by their
    // positive class.
    std::set<std::pair<int, int>> unordered;
    for (const auto& [positive, negative] : grouped.pairs)
        if (negative && !unordered.insert(std::minmax(positive, *negative)).second)
            return "two networks separate the same two classes";
    // With 5 bags and both directions each pair needs 5 forward and 5 reversed networks; without
    // both directions, any reversed network is an error.
    const int perDirection = e.networksPerDirection();
    std::vector<int> forward(grouped.pairs.size(), 0), reversed(grouped.pairs.size(), 0);
    for (std::size_t k = 0; k < model.networks.size(); ++k)
        ++(model.networks[k].reversed ? reversed : forward)[static_cast<std::size_t>(grouped.pairOf[k])];
    for (std::size_t p = 0; p < grouped.pairs.size(); ++p)
        if (forward[p] != perDirection || reversed[p] != (e.bothDirections ? perDirection : 0))
            return "its ensemble does not hold " + std::to_string(perDirection) + " networks of each direction for every pair";
    if (!e.calibration.empty() && e.calibration.size() != grouped.pairs.size())
        return "its ensemble's calibrations are not one per pair";
    return {};
}

}  // namespace

// Equal numbers get equal texts however they were written, so "1", "+1" and "1.0" are the same
// class. Text that is not a number is kept unchanged.
ClassLabel labelFromText(std::string_view text) {
    // Only plain decimal numbers count: "1", "-1", "2.5", "1e3"; not "0x1", "inf" or " 1".
    // "+1" is the number 1, as other tools write it.
    const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
    double value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    // from_chars takes no leading plus, which is why it was cut off; the sign test then refuses
    // "+-1". stop == end refuses trailing text such as the "x1" of "0x1", and isfinite refuses
    // "inf", which from_chars does parse. A number out of double's range sets error and stays a
    // text.
    const bool number = !digits.empty() && !(digits.size() < text.size() && digits[0] == '-') && error == std::errc() &&
                        stop == end && std::isfinite(value);
    if (!number) return {std::string(text), false};
    // Below this bound, which is under 2^53, whole doubles convert to long long exactly. "1e3"
    // becomes "1000" and "-0" becomes "0".
    if (value == std::floor(value) && std::fabs(value) < 9.0e15) {
        char buffer[32];
        const auto [last, e] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
        return {std::string(buffer, last), true};
    }
    char buffer[40];
    // Without a precision, to_chars writes the shortest text that reads back as the same double:
    // "2.50" becomes "2.5".
    const auto [last, e] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {std::string(buffer, last), true};
}

float pnnValue(const NetworkWeights& network, std::span<const float> row) {
    return heavisideOutput(network, row);
}

// Works on a copy, because the Heaviside output and the cell margin still read the weights without
// gains.
NetworkWeights sigmoidLayers(const NetworkWeights& network, const LayerGains& gains) {
    NetworkWeights scaled = network;
    for (int k = 1; k <= kLayerCount; ++k) {
        const float g = gains.forLayer(k);
        for (float& v : scaled.layers[static_cast<std::size_t>(k - 1)].values) v = g * v;
    }
    return scaled;
}

// Multiplies the layers out on every call; ModelEvaluator keeps them for repeated use.
float snnValue(const NetworkWeights& network, const LayerGains& gains, std::span<const float> row) {
    return sigmoidOutput(sigmoidLayers(network, gains), row);
}

// For 3 classes the order is (1,0), (2,0), (2,1); fewer than 2 classes give no pairs.
std::vector<std::pair<int, int>> oneVsOnePairs(int count) {
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) pairs.emplace_back(j, i);
    return pairs;
}

// sigmoid_[k] belongs to networks[k]. The model is held by reference but these layers are copies,
// so weights or gains changed afterwards would not reach them.
ModelEvaluator::ModelEvaluator(const Model& model) : model_(model) {
    for (const auto& n : model.networks) sigmoid_.push_back(sigmoidLayers(n.weights, n.gains));
}

// The row must have the width the scaling and the networks expect. Overflow is noted on the
// decision last, because the functions that build decisions see only the scaled row.
ModelDecision ModelEvaluator::decide(std::span<const float> row) const {
    bool overflow = false;
    const std::vector<float> x = scaledRow(model_, row, overflow);
    // Ensembles work from cell margins and never read sigmoid_.
    if (model_.ensemble) {
        ModelDecision decision = ensembleDecision(model_, x);
        decision.scalingOverflow = overflow;
        return decision;
    }
    std::vector<float> pnn;
    std::vector<double> snn;
    for (std::size_t k = 0; k < model_.networks.size(); ++k) {
        pnn.push_back(pnnValue(model_.networks[k].weights, x));
        snn.push_back(networkProbability(model_.networks[k], sigmoid_[k], x));
    }
    ModelDecision decision = decisionOf(model_, pnn, snn);
    decision.scalingOverflow = overflow;
    return decision;
}

// A calibrated network is read through its weights without gains, and sigmoid is then ignored.
double networkProbability(const ModelNetwork& network, const NetworkWeights& sigmoid, std::span<const float> x) {
    if (network.calibration) return network.calibration->probability(cellMargin(network.weights, x));
    return sigmoidOutput(sigmoid, x);
}

// Entries of networks without a calibration stay as they are. snn must have an entry for each
// network.
void calibrateOutputs(const Model& model, std::span<const float> x, std::span<double> snn) {
    for (std::size_t k = 0; k < model.networks.size(); ++k) {
        const ModelNetwork& n = model.networks[k];
        if (n.calibration) snn[k] = n.calibration->probability(cellMargin(n.weights, x));
    }
}

// The direction is not part of the key, so reversed networks join the pair of their forward ones.
// Networks (1,0), (1,0) reversed and (2,0) give pairs {(1,0), (2,0)} and pairOf {0, 0, 1}.
EnsemblePairs ensemblePairs(const Model& model) {
    EnsemblePairs grouped;
    for (const auto& n : model.networks) {
        const std::pair<int, std::optional<int>> pair{n.positive, n.negative};
        const auto at = std::find(grouped.pairs.begin(), grouped.pairs.end(), pair);
        // For a new pair, at is the end, so this is the index the pair is about to take. It must
        // be computed before push_back, which can invalidate the iterator.
        grouped.pairOf.push_back(static_cast<int>(at - grouped.pairs.begin()));
        if (at == grouped.pairs.end()) grouped.pairs.push_back(pair);
    }
    return grouped;
}

namespace {

// Each pair's summed margin difference d and its probability of its
// positive class.
struct EnsembleSums {
    // Both vectors are indexed like EnsemblePairs::pairs.
    std::vector<double> difference;
    std::vector<double> probability;
};

// One pass over the networks adds up margins, smallest distances and counts per pair; a second
// turns each sum into a probability. The model must have an ensemble and x must already be scaled.
EnsembleSums ensembleSums(const Model& model, const EnsemblePairs& grouped, std::span<const float> x) {
    const std::size_t pairs = grouped.pairs.size();
    EnsembleSums sums{std::vector<double>(pairs, 0.0), std::vector<double>(pairs, 0.0)};
    std::vector<double> dmin(pairs, 0.0), members(pairs, 0.0);
    for (std::size_t k = 0; k < model.networks.size(); ++k) {
        const ModelNetwork& n = model.networks[k];
        const auto p = static_cast<std::size_t>(grouped.pairOf[k]);
        const double margin = cellMargin(n.weights, x);
        // A reversed network's margin counts against the positive class, so it is negated before
        // it is added.
        sums.difference[p] += n.reversed ? -margin : margin;
        dmin[p] += n.dmin;
        members[p] += 1;
    }
    const auto& calibration = model.ensemble->calibration;
    for (std::size_t p = 0; p < pairs; ++p) {
        // The calibration list may be empty, and an entry in it may be unset; both cases fall
        // through to the default curve.
        if (p < calibration.size() && calibration[p]) {
            sums.probability[p] = calibration[p]->probability(sums.difference[p]);
        } else {
            // The summed smallest distances scale d to a depth in the
            // networks' own units.
            const double spread = dmin[p] > 0 ? dmin[p] : members[p];
            // Two networks of dmin 0.5 give a spread of 1, so d = 0.5 yields 1 / (1 + exp(-2)),
            // about 0.88, and d = 0 yields 0.5. When the distances sum to 0 the member count, at
            // least 1, avoids dividing by zero.
            sums.probability[p] = PlattScaling{-4.0 / spread, 0.0}.probability(sums.difference[p]);
        }
    }
    return sums;
}

}  // namespace

std::vector<double> ensembleProbabilities(const Model& model, std::span<const float> x) {
    return ensembleSums(model, ensemblePairs(model), x).probability;
}

ModelDecision ensembleDecision(const Model& model, std::span<const float> x) {
    const EnsemblePairs grouped = ensemblePairs(model);
    const std::size_t pairs = grouped.pairs.size();
    EnsembleSums sums = ensembleSums(model, grouped, x);
    const std::vector<double>& difference = sums.difference;
    // Each pair's label as the 0/1 output a single network would give, so
    // that the rules of single networks combine the pairs.
    std::vector<float> fired(pairs);
    // A difference of exactly 0 goes to the negative class.
    for (std::size_t p = 0; p < pairs; ++p) fired[p] = difference[p] > 0 ? 1.0f : 0.0f;
    const std::vector<double>& probability = sums.probability;
    // A temporary model with one network per pair lets index k mean pair k in decisionOf. It needs
    // only the classes, the multi-class rule and each network's two class indices; a rule that
    // starts reading other fields must have them filled here.
    Model sides;
    sides.classes = model.classes;
    sides.multiClass = model.multiClass;
    for (const auto& [positive, negative] : grouped.pairs) {
        ModelNetwork n;
        n.positive = positive;
        n.negative = negative;
        sides.networks.push_back(std::move(n));
    }
    ModelDecision decision = decisionOf(sides, fired, probability);
    if (model.multiClass == MultiClass::Binary) {
        // Replaces the probability-based score by d, turned towards class 1: for the pair (0,1), d
        // = 0.3 gives -0.3.
        decision.scores = {grouped.pairs[0].first == 1 ? difference[0] : -difference[0]};
    } else if (model.multiClass == MultiClass::OneVsRest) {
        // The label is chosen again by d, because curves fitted per pair can rank the classes
        // differently from the differences themselves. Starting from minus infinity keeps a class
        // without a network from winning over a finite d.
        std::vector<double> byClass(model.classes.size(), -std::numeric_limits<double>::infinity());
        for (std::size_t p = 0; p < pairs; ++p) byClass[static_cast<std::size_t>(grouped.pairs[p].first)] = difference[p];
        decision.label = firstLargest(byClass);
        decision.scores = std::move(byClass);
    }
    return decision;
}

// Both spans need one entry per network, in the order of model.networks.
ModelDecision decisionOf(const Model& model, std::span<const float> pnn, std::span<const double> snn) {
    switch (model.multiClass) {
        case MultiClass::Binary: return binaryDecision(model, pnn, snn);
        case MultiClass::OneVsOne: return oneVsOneDecision(model, pnn, snn);
        case MultiClass::OneVsRest: break;
    }
    return oneVsRestDecision(model, pnn, snn);
}

// rows must hold whole rows and featureCount must be at least 1, or the loop would not advance.
// With 3 features, 12 values are rows 0 to 3. overflowRows is added to, not cleared.
std::vector<float> scaledRows(const Model& model, std::span<const float> rows, std::vector<std::size_t>& overflowRows) {
    const auto n = static_cast<std::size_t>(model.featureCount);
    std::vector<float> scaled;
    scaled.reserve(rows.size());
    for (std::size_t i = 0; i * n < rows.size(); ++i) {
        bool overflow = false;
        const auto x = scaledRow(model, rows.subspan(i * n, n), overflow);
        if (overflow) overflowRows.push_back(i);
        scaled.insert(scaled.end(), x.begin(), x.end());
    }
    return scaled;
}

// Builds an evaluator for this one row, so many rows are better served by one ModelEvaluator.
ModelDecision decideRow(const Model& model, std::span<const float> row) { return ModelEvaluator(model).decide(row); }

// Returns the first problem found. The order matters: later checks use counts, indices and shapes
// that earlier ones have tested.
std::string modelProblem(const Model& model) {
    if (auto problem = classesProblem(model.classes); !problem.empty()) return problem;
    const auto count = static_cast<int>(model.classes.size());
    if (count < 2) return "it has fewer than two classes";
    // The number 1 and the text "1" are different classes, so the kind is part of the key.
    std::set<std::pair<bool, std::string>> names;
    for (const auto& label : model.classes) names.emplace(label.number, label.text);
    if (names.size() != model.classes.size())
        return "a class is named twice";
    if (model.featureCount < 1) return "it has no features";
    if (model.featureNames && static_cast<int>(model.featureNames->size()) != model.featureCount)
        return "it names " + std::to_string(model.featureNames->size()) + " features but has " +
               std::to_string(model.featureCount);
    if (model.scaling && (static_cast<int>(model.scaling->minimum.size()) != model.featureCount ||
                          model.scaling->maximum.size() != model.scaling->minimum.size()))
        return "its scaling does not have one minimum and maximum per feature";
    // 4 classes need 6 networks one-vs-one and 4 one-vs-rest; in an ensemble this counts pairs,
    // not networks.
    const int expected = model.multiClass == MultiClass::Binary      ? 1
                         : model.multiClass == MultiClass::OneVsOne ? count * (count - 1) / 2
                                                                    : count;
    if (model.multiClass == MultiClass::Binary && count != 2)
        return std::to_string(count) + " classes in a binary model";
    if (model.ensemble) {
        if (auto problem = ensembleProblem(model, expected); !problem.empty()) return problem;
    } else if (static_cast<int>(model.networks.size()) != expected) {
        return std::to_string(model.networks.size()) + " networks where " + std::to_string(count) +
               " classes need " + std::to_string(expected);
    }
    // Used only without an ensemble, where ensembleProblem has not looked for duplicates. As the
    // number of networks is already right, having no duplicates means every pair, or every class,
    // is covered once.
    std::set<std::pair<int, int>> pairs;
    std::set<int> positives;
    for (const auto& n : model.networks) {
        if (n.reversed && !model.ensemble) return "a network is built the other way round outside an ensemble";
        const bool rest = model.multiClass == MultiClass::OneVsRest;
        if (n.positive < 0 || n.positive >= count) return "a network's positive class is not one of the classes";
        // A negative class must be missing exactly when the model is one-vs-rest; the other
        // decisions dereference it without a test.
        if (rest != !n.negative.has_value()) return rest ? "a one-vs-rest network names a negative class"
                                                         : "a network has no negative class";
        if (n.negative && (*n.negative < 0 || *n.negative >= count || *n.negative == n.positive))
            return "a network's negative class is not another of the classes";
        if (!model.ensemble && n.negative && !pairs.insert(std::minmax(n.positive, *n.negative)).second)
            return "two networks separate the same two classes";
        if (!model.ensemble && rest && !positives.insert(n.positive).second)
            return "two networks are built for the same class";
        if (auto problem = shapeProblem(n.weights, model.featureCount); !problem.empty())
            return "a network does not fit: " + problem;
        // Comes after the shape check, which has already refused weights that are not finite, so a
        // failure here lies in the gain or the product.
        if (!gainsFit(n))
            return "a network's weight times its layer gain is beyond single precision";
    }
    return {};
}

}  // namespace lumora
