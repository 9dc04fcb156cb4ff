#include "model/model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "evaluation/network_evaluation.h"
#include "vocabulary/limits.h"

namespace lumora {
namespace {

std::vector<float> scaledRow(const Model& model, std::span<const float> row) {
    RowVectors one;
    one.dimension = static_cast<int>(row.size());
    one.add(row, std::nullopt);
    if (model.scaling) applyScaling(one, *model.scaling);
    return one.values;
}

// Index of the largest value; a tie goes to the first.
int firstLargest(std::span<const double> values) {
    return static_cast<int>(std::max_element(values.begin(), values.end()) - values.begin());
}

using SigmoidLayers = std::vector<NetworkWeights>;

float snnOf(const SigmoidLayers& snn, std::size_t k, std::span<const float> x) {
    return sigmoidOutput(snn[k], x);
}

ModelDecision binaryDecision(const Model& model, const SigmoidLayers& snn, std::span<const float> x) {
    const ModelNetwork& n = model.networks.front();
    const double s = snnOf(snn, 0, x);
    ModelDecision decision;
    decision.label = pnnValue(n.weights, x) >= 0.5f ? n.positive : *n.negative;
    decision.probabilities.assign(model.classes.size(), 0.0);
    decision.probabilities[static_cast<std::size_t>(n.positive)] = s;
    decision.probabilities[static_cast<std::size_t>(*n.negative)] = 1.0 - s;
    return decision;
}

ModelDecision oneVsOneDecision(const Model& model, const SigmoidLayers& snn, std::span<const float> x) {
    const auto count = model.classes.size();
    std::vector<int> votes(count, 0);
    std::vector<double> confidence(count, 0.0);
    for (std::size_t k = 0; k < model.networks.size(); ++k) {
        const ModelNetwork& n = model.networks[k];
        const bool fired = pnnValue(n.weights, x) >= 0.5f;
        ++votes[static_cast<std::size_t>(fired ? n.positive : *n.negative)];
        const double o = snnOf(snn, k, x);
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
    const double pairs = static_cast<double>(model.networks.size());
    for (const double c : confidence) decision.probabilities.push_back(c / pairs);
    return decision;
}

ModelDecision oneVsRestDecision(const Model& model, const SigmoidLayers& snn, std::span<const float> x) {
    std::vector<double> outputs(model.classes.size(), 0.0);
    for (std::size_t k = 0; k < model.networks.size(); ++k)
        outputs[static_cast<std::size_t>(model.networks[k].positive)] = snnOf(snn, k, x);
    ModelDecision decision;
    decision.label = firstLargest(outputs);
    double total = 0;
    for (const double o : outputs) total += o;
    for (const double o : outputs)
        decision.probabilities.push_back(total > 0 ? o / total : 1.0 / static_cast<double>(outputs.size()));
    return decision;
}

std::string shapeProblem(const NetworkWeights& w, int features) {
    const auto& [l1, l2, l3] = w.layers;
    if (l1.rows < 1 || l1.cols != features + 1) return "its first layer does not take " + std::to_string(features) + " inputs";
    if (l2.rows < 1 || l2.cols != l1.rows + 1) return "its second layer does not read the first";
    if (l3.rows != 1 || l3.cols != l2.rows + 1) return "its output layer is not one neuron reading the second layer";
    for (const auto& layer : w.layers) {
        if (layer.values.size() != static_cast<std::size_t>(layer.rows) * static_cast<std::size_t>(layer.cols))
            return "a layer's values do not fill its rows";
        for (const float v : layer.values)
            if (!std::isfinite(v)) return "a weight beyond single precision";
    }
    return {};
}

// Why the classes cannot be a model's: too many, or a label that would
// break the one-label-a-line output.
std::string classesProblem(const std::vector<ClassLabel>& classes) {
    if (classes.size() > static_cast<std::size_t>(kMostClasses)) return "it has " + tooManyClassesText(classes.size());
    for (const auto& label : classes)
        if (labelBreaksLines(label.text)) return "a class label " + std::string(kLabelBreaksLinesText);
    return {};
}

}  // namespace

ClassLabel labelFromText(std::string_view text) {
    // Only plain decimal numbers count: "1", "-1", "2.5", "1e3"; not "0x1", "inf" or " 1".
    // "+1" is the number 1, as other tools write it.
    const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
    double value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    const bool number = !digits.empty() && !(digits.size() < text.size() && digits[0] == '-') && error == std::errc() &&
                        stop == end && std::isfinite(value);
    if (!number) return {std::string(text), false};
    if (value == std::floor(value) && std::fabs(value) < 9.0e15) {
        char buffer[32];
        const auto [last, e] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
        return {std::string(buffer, last), true};
    }
    char buffer[40];
    const auto [last, e] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {std::string(buffer, last), true};
}

float pnnValue(const NetworkWeights& network, std::span<const float> row) {
    return heavisideOutput(network, row);
}

NetworkWeights sigmoidLayers(const NetworkWeights& network, const LayerGains& gains) {
    NetworkWeights scaled = network;
    for (int k = 1; k <= kLayerCount; ++k) {
        const float g = gains.forLayer(k);
        for (float& v : scaled.layers[static_cast<std::size_t>(k - 1)].values) v = g * v;
    }
    return scaled;
}

float snnValue(const NetworkWeights& network, const LayerGains& gains, std::span<const float> row) {
    return sigmoidOutput(sigmoidLayers(network, gains), row);
}

std::vector<std::pair<int, int>> oneVsOnePairs(int count) {
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) pairs.emplace_back(j, i);
    return pairs;
}

ModelEvaluator::ModelEvaluator(const Model& model) : model_(model) {
    for (const auto& n : model.networks) sigmoid_.push_back(sigmoidLayers(n.weights, n.gains));
}

ModelDecision ModelEvaluator::decide(std::span<const float> row) const {
    const std::vector<float> x = scaledRow(model_, row);
    switch (model_.multiClass) {
        case MultiClass::Binary: return binaryDecision(model_, sigmoid_, x);
        case MultiClass::OneVsOne: return oneVsOneDecision(model_, sigmoid_, x);
        case MultiClass::OneVsRest: break;
    }
    return oneVsRestDecision(model_, sigmoid_, x);
}

ModelDecision decideRow(const Model& model, std::span<const float> row) { return ModelEvaluator(model).decide(row); }

std::string modelProblem(const Model& model) {
    if (auto problem = classesProblem(model.classes); !problem.empty()) return problem;
    const auto count = static_cast<int>(model.classes.size());
    if (count < 2) return "it has fewer than two classes";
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
    const int expected = model.multiClass == MultiClass::Binary      ? 1
                         : model.multiClass == MultiClass::OneVsOne ? count * (count - 1) / 2
                                                                    : count;
    if (model.multiClass == MultiClass::Binary && count != 2)
        return std::to_string(count) + " classes in a binary model";
    if (static_cast<int>(model.networks.size()) != expected)
        return std::to_string(model.networks.size()) + " networks where " + std::to_string(count) +
               " classes need " + std::to_string(expected);
    std::set<std::pair<int, int>> pairs;
    std::set<int> positives;
    for (const auto& n : model.networks) {
        const bool rest = model.multiClass == MultiClass::OneVsRest;
        if (n.positive < 0 || n.positive >= count) return "a network's positive class is not one of the classes";
        if (rest != !n.negative.has_value()) return rest ? "a one-vs-rest network names a negative class"
                                                         : "a network has no negative class";
        if (n.negative && (*n.negative < 0 || *n.negative >= count || *n.negative == n.positive))
            return "a network's negative class is not another of the classes";
        if (n.negative && !pairs.insert(std::minmax(n.positive, *n.negative)).second)
            return "two networks separate the same two classes";
        if (rest && !positives.insert(n.positive).second) return "two networks are built for the same class";
        if (auto problem = shapeProblem(n.weights, model.featureCount); !problem.empty())
            return "a network does not fit: " + problem;
    }
    return {};
}

}  // namespace lumora
