#include "fit/fit.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>

#include "build.h"
#include "data/min_max_scaling.h"
#include "fit/centred_thresholds.h"
#include "fit/prototypes.h"
#include "lumora.h"
#include "model/network_pruning.h"
#include "vocabulary/limits.h"
#include "weights/layer_gains.h"

namespace lumora {
namespace {

// The shortest decimal of a float, as a double: what the model file keeps
// of a strip the engine received as a float.
double asSavedStrip(double strip) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, static_cast<float>(strip));
    double value = 0;
    std::from_chars(text, end, value);
    return value;
}

std::string numberText(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

std::string stripProblem(std::string_view name, double strip) {
    const float engine = static_cast<float>(strip);
    if (stripInRange(strip) && stripInRange(engine)) return {};
    return std::string(name) + " takes " + std::string(kStripRangeText) + ", not " + numberText(strip);
}

struct Distinct {
    std::vector<std::size_t> kept;  // row indices, in order
    std::optional<std::pair<std::size_t, std::size_t>> conflict;
};

// Rows in order without exact repeats (-0 equal to 0, as the engine's
// distances have it); a vector with two labels is the conflict of the
// earliest second row.
Distinct distinctRows(const FitInput& input, std::span<const float> values) {
    const auto n = static_cast<std::size_t>(input.dimension);
    const std::size_t count = input.classOf.size();
    const auto row = [&](std::size_t i) { return values.subspan(i * n, n); };
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto x = row(a), y = row(b);
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    });
    Distinct distinct;
    std::vector<bool> keep(count, false);
    for (std::size_t start = 0; start < count;) {
        std::size_t end = start + 1;
        const auto first = row(order[start]);
        while (end < count && std::equal(first.begin(), first.end(), row(order[end]).begin())) ++end;
        keep[order[start]] = true;  // the stable sort puts the earliest first
        for (std::size_t k = start + 1; k < end; ++k)
            if (input.classOf[order[k]] != input.classOf[order[start]] &&
                (!distinct.conflict || order[k] < distinct.conflict->second))
                distinct.conflict = std::pair{order[start], order[k]};
        start = end;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (keep[i]) distinct.kept.push_back(i);
    return distinct;
}

ProgressEvent eventOf(const engine::Avance& a) {
    ProgressEvent e;
    switch (a.tipo) {
        case engine::Avance::Tipo::Inicio: e.kind = ProgressEvent::Kind::Start; break;
        case engine::Avance::Tipo::Paso: e.kind = ProgressEvent::Kind::Step; break;
        case engine::Avance::Tipo::Fin: e.kind = ProgressEvent::Kind::End; break;
    }
    e.ones = a.numEx;
    e.zeros = a.numXx;
    e.threads = a.threads;
    e.covered = a.cubiertos;
    e.excluded = a.excluidos;
    e.neurons = a.H;
    e.cells = a.C;
    e.result = a.resultado;
    return e;
}

struct PairRows {
    std::vector<float> ones;
    std::vector<float> zeros;
    std::vector<std::size_t> oneRows;
    std::vector<std::size_t> zeroRows;
    std::vector<int> zeroClasses;  // per 0-vec: one-vs-rest takes them from several classes
};

PairRows pairRows(const FitInput& input, std::span<const float> values, const std::vector<std::size_t>& use,
                  int positive, std::optional<int> negative) {
    PairRows pair;
    const auto n = static_cast<std::size_t>(input.dimension);
    for (const std::size_t i : use) {
        const int c = input.classOf[i];
        const bool one = c == positive;
        if (!one && negative && c != *negative) continue;
        auto& into = one ? pair.ones : pair.zeros;
        into.insert(into.end(), values.begin() + static_cast<std::ptrdiff_t>(i * n),
                    values.begin() + static_cast<std::ptrdiff_t>((i + 1) * n));
        (one ? pair.oneRows : pair.zeroRows).push_back(i);
        if (!one) pair.zeroClasses.push_back(c);
    }
    return pair;
}

// The centroids of each class among `vectors` (`classOf` per vector), the
// classes in order of first appearance; each class's k-means seeded by its
// index, so that a build repeats.
std::vector<float> classPrototypes(std::span<const float> vectors, std::span<const int> classOf, std::size_t n,
                                   double factor, int threads) {
    std::vector<int> order;
    for (const int c : classOf)
        if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
    std::vector<float> prototypes;
    for (const int c : order) {
        std::vector<float> members;
        for (std::size_t i = 0; i < classOf.size(); ++i)
            if (classOf[i] == c) members.insert(members.end(), vectors.begin() + static_cast<std::ptrdiff_t>(i * n),
                                                vectors.begin() + static_cast<std::ptrdiff_t>((i + 1) * n));
        const auto centroids = kMeansCentroids(members, static_cast<int>(n),
                                               prototypeCount(members.size() / n, factor), static_cast<std::uint32_t>(c),
                                               threads);
        prototypes.insert(prototypes.end(), centroids.begin(), centroids.end());
    }
    return prototypes;
}

// The vectors a network is built on: the pair's rows, or with prototypes
// the centroids of each of its classes (which stand for no row, so that a
// failed build names none).
PairRows builtVectors(PairRows pair, int positive, std::size_t n, double factor, int threads) {
    if (!(factor > 0)) return pair;
    const std::vector<int> oneClasses(pair.ones.size() / n, positive);
    PairRows built;
    built.ones = classPrototypes(pair.ones, oneClasses, n, factor, threads);
    built.zeros = classPrototypes(pair.zeros, pair.zeroClasses, n, factor, threads);
    return built;
}

NetworkWeights finished(NetworkWeights weights, const PairRows& built, const Generalisation& g) {
    if (!g.centreThresholds) return weights;
    std::vector<float> vectors = built.ones;
    vectors.insert(vectors.end(), built.zeros.begin(), built.zeros.end());
    return withCentredThresholds(weights, vectors);
}

// The first repeat the engine found, in the rows' own numbering, when the
// rows fit the 16-bit row indices of a vector set.
std::optional<RepeatedVectors> repeatOf(const FitInput& input, const PairRows& pair) {
    const auto fits = [](const std::vector<std::size_t>& rows) {
        return std::all_of(rows.begin(), rows.end(), [](std::size_t r) { return r <= 32767; });
    };
    if (!fits(pair.oneRows) || !fits(pair.zeroRows)) return std::nullopt;
    VectorSet set;
    set.dimension = static_cast<std::int16_t>(input.dimension);
    set.numEx = static_cast<std::int16_t>(pair.oneRows.size());
    set.numXx = static_cast<std::int16_t>(pair.zeroRows.size());
    set.ex = pair.ones;
    set.xx = pair.zeros;
    for (const auto r : pair.oneRows) set.exRows.push_back(static_cast<std::int16_t>(r));
    for (const auto r : pair.zeroRows) set.xxRows.push_back(static_cast<std::int16_t>(r));
    return findRepeatedVectors(set, {set.numEx, set.numXx});
}

std::string networkName(const FitInput& input, int positive, std::optional<int> negative) {
    return input.classes[static_cast<std::size_t>(positive)].text + " against " +
           (negative ? input.classes[static_cast<std::size_t>(*negative)].text : std::string("the rest"));
}

FitOutcome refused(std::string problem) {
    FitOutcome outcome;
    outcome.problem = std::move(problem);
    return outcome;
}

std::string inputProblem(const FitInput& input) {
    const std::size_t count = input.classOf.size();
    if (input.dimension < 2) return "a build needs rows of at least 2 components, not " + std::to_string(input.dimension);
    if (input.dimension > kLargestBuildableDimension)
        return "a network of dimension " + std::to_string(input.dimension) +
               " cannot be built: its first layer would need " + std::to_string(input.dimension + 1) +
               " columns, and at most " + std::to_string(kLargestBuildableDimension) + " inputs fit";
    if (input.rows.size() != count * static_cast<std::size_t>(input.dimension))
        return "the rows hold " + std::to_string(input.rows.size()) + " values, not " + std::to_string(count) + " x " +
               std::to_string(input.dimension);
    if (input.classes.size() < 2) return "a build needs rows of at least 2 classes";
    if (input.classes.size() > static_cast<std::size_t>(kMostClasses)) return tooManyClassesText(input.classes.size());
    for (const auto& label : input.classes)
        if (labelBreaksLines(label.text)) return "the class label '" + label.text + "' " + std::string(kLabelBreaksLinesText);
    if (!input.featureNames.empty() && input.featureNames.size() != static_cast<std::size_t>(input.dimension))
        return std::to_string(input.featureNames.size()) + " feature names for " + std::to_string(input.dimension) +
               " features";
    for (std::size_t i = 0; i < count; ++i)
        if (input.classOf[i] < 0 || input.classOf[i] >= static_cast<int>(input.classes.size()))
            return "row " + std::to_string(i) + " has no class";
    for (std::size_t i = 0; i < input.rows.size(); ++i)
        if (!std::isfinite(input.rows[i]))
            return "row " + std::to_string(i / static_cast<std::size_t>(input.dimension)) +
                   " holds a NaN or an infinite component";
    return {};
}

engine::Tolerancia toleranceOf(const FitParameters& p) {
    return {static_cast<float>(p.zerosInside), static_cast<float>(p.onesUncovered)};
}

NetworkWeights weightsOf(const engine::RedConstruida& red, std::size_t n) {
    NetworkWeights weights;
    const std::size_t columns[3] = {n + 1, static_cast<std::size_t>(red.H) + 1, static_cast<std::size_t>(red.C) + 1};
    const int rows[3] = {red.H, red.C, 1};
    const std::vector<float>* layers[3] = {&red.capa1, &red.capa2, &red.capa3};
    for (int l = 0; l < 3; ++l) {
        auto& layer = weights.layers[static_cast<std::size_t>(l)];
        layer.rows = static_cast<std::int16_t>(rows[l]);
        layer.cols = static_cast<std::int16_t>(columns[l]);
        layer.values = *layers[l];
    }
    return weights;
}

// Platt scaling of the cell margin on five held-out folds of the pair's
// vectors (the k-th vector of each kind in fold k mod 5), each fold's
// network built on the rest; none when a kind has fewer than two vectors or
// a fold's build fails (the network then keeps its SNN probabilities).
// The folds use the network's own search (`candidates`), whatever their size.
std::optional<PlattScaling> calibrationOf(const PairRows& pair, int positiveClass, int dimension,
                                          const FitParameters& p, int candidates) {
    constexpr std::size_t kFolds = 5;
    const auto n = static_cast<std::size_t>(dimension);
    const std::size_t count[2] = {pair.zeros.size() / n, pair.ones.size() / n};
    const std::size_t folds = std::min({kFolds, count[0], count[1]});
    if (folds < 2) return std::nullopt;
    std::vector<double> margins;
    std::vector<char> positive;
    for (std::size_t f = 0; f < folds; ++f) {
        PairRows train;
        std::vector<float> held;
        std::vector<char> heldPositive;
        for (const int one : {1, 0}) {
            const std::vector<float>& source = one ? pair.ones : pair.zeros;
            for (std::size_t k = 0; k < count[one]; ++k) {
                const auto v = std::span(source).subspan(k * n, n);
                const bool isHeld = k % folds == f;
                auto& into = isHeld ? held : one ? train.ones : train.zeros;
                into.insert(into.end(), v.begin(), v.end());
                if (isHeld) heldPositive.push_back(static_cast<char>(one));
                else if (!one) train.zeroClasses.push_back(pair.zeroClasses[k]);
            }
        }
        const PairRows built = builtVectors(std::move(train), positiveClass, n, p.generalisation.prototypes, p.threads);
        const engine::PeticionDeRed request{dimension, static_cast<int>(built.ones.size() / n),
                                            static_cast<int>(built.zeros.size() / n), static_cast<float>(p.strip1),
                                            static_cast<float>(p.strip0), built.ones.data(), built.zeros.data(), p.threads,
                                            toleranceOf(p), candidates};
        const engine::RedConstruida red = engine::calcular_red_en_proceso(request, engine::ProgressLines({}, {}));
        if (red.resultado != LUMORA_OK) return std::nullopt;
        const NetworkWeights network = finished(weightsOf(red, n), built, p.generalisation);
        for (std::size_t r = 0; r < heldPositive.size(); ++r)
            margins.push_back(cellMargin(network, std::span<const float>(held).subspan(r * n, n)));
        positive.insert(positive.end(), heldPositive.begin(), heldPositive.end());
    }
    const auto flags = std::make_unique<bool[]>(positive.size());
    for (std::size_t r = 0; r < positive.size(); ++r) flags[r] = positive[r] != 0;
    return fitPlatt(margins, std::span<const bool>(flags.get(), positive.size()));
}

}  // namespace

std::string fitParametersProblem(const FitParameters& p) {
    if (auto problem = stripProblem("strip1", p.strip1); !problem.empty()) return problem;
    if (auto problem = stripProblem("strip0", p.strip0); !problem.empty()) return problem;
    if (p.errorUnits && (*p.errorUnits < kLeastAdjustError || *p.errorUnits > kMostAdjustError))
        return "error takes " + std::string(kAdjustErrorRangeText) + ", not " + numberText(*p.errorUnits / 100.0);
    if (p.multiClass == MultiClass::Binary) return "more than two classes are split one-vs-one or one-vs-rest";
    if (p.threads < 0) return "threads takes 0 (every processor) or a count from 1 on, not " + std::to_string(p.threads);
    for (const auto& [name, share] : {std::pair{"zeros_inside", p.zerosInside}, std::pair{"ones_uncovered", p.onesUncovered}})
        if (!(share >= 0 && share < 1)) return std::string(name) + " takes a share from 0 to below 1, not " + numberText(share);
    if ((p.candidates < 0 && p.candidates != kAutomaticCandidates) || p.candidates > kMostCandidates)
        return "candidates takes automatic (-1), 0 (the exact search) or a count from 1 to " +
               std::to_string(kMostCandidates) + ", not " +
               std::to_string(p.candidates);
    const Generalisation& g = p.generalisation;
    if (g.editNeighbours < 0 || g.editNeighbours > kMostEditNeighbours)
        return "edit_neighbours takes 0 (no editing) or a count from 1 to " + std::to_string(kMostEditNeighbours) +
               ", not " + std::to_string(g.editNeighbours);
    if (!(g.prototypes >= 0 && g.prototypes <= kMostPrototypeFactor))
        return "prototypes takes 0 (the rows themselves) or a factor up to " + numberText(kMostPrototypeFactor) +
               ", not " + numberText(g.prototypes);
    return {};
}

std::vector<std::pair<int, std::optional<int>>> fitPlan(int count, MultiClass multiClass, std::optional<int> positive) {
    std::vector<std::pair<int, std::optional<int>>> plan;
    if (count == 2) {
        const int one = positive.value_or(1);
        plan.emplace_back(one, 1 - one);
    } else if (multiClass == MultiClass::OneVsRest) {
        for (int k = 0; k < count; ++k) plan.emplace_back(k, std::nullopt);
    } else {
        for (const auto& [one, zero] : oneVsOnePairs(count)) plan.emplace_back(one, zero);
    }
    return plan;
}

FitOutcome fit(const FitInput& input, const FitParameters& p) {
    if (auto problem = fitParametersProblem(p); !problem.empty()) return refused(std::move(problem));
    if (auto problem = inputProblem(input); !problem.empty()) return refused(std::move(problem));
    const int count = static_cast<int>(input.classes.size());
    if (p.positive && (count != 2 || *p.positive < 0 || *p.positive > 1))
        return refused("positive names one of two classes");

    FitOutcome outcome;
    // The rows as the networks see them: scaled first, when asked.
    RowVectors scaled;
    scaled.dimension = input.dimension;
    scaled.values.assign(input.rows.begin(), input.rows.end());
    scaled.outputs.assign(input.classOf.size(), std::nullopt);
    std::optional<ScalingParameters> scaling = p.scaledWith;
    if (!scaling && p.scale != FitScale::None)
        scaling = fitScaling(scaled, p.scale == FitScale::ZeroToOne ? 0.0f : -1.0f, 1.0f);
    if (scaling) {
        if (scaling->minimum.size() != static_cast<std::size_t>(input.dimension))
            return refused("the scaling scales " + std::to_string(scaling->minimum.size()) + " components, and the rows have " +
                           std::to_string(input.dimension));
        if (const auto beyond = applyScaling(scaled, *scaling)) {
            outcome.problem = "row " + std::to_string(*beyond) + " lies beyond single precision once scaled";
            outcome.scalingOverflow = beyond;
            return outcome;
        }
    }
    const std::span<const float> values(scaled.values);

    std::vector<std::size_t> use(input.classOf.size());
    std::iota(use.begin(), use.end(), 0);
    if (p.dropRepeats && p.onConflict != ConflictRule::Error) {
        RepeatedRows repeated = resolveRepeatedRows(values, input.dimension, input.classOf, p.onConflict);
        use = std::move(repeated.kept);
        outcome.conflicts = std::move(repeated.conflicts);
    } else if (p.dropRepeats) {
        const Distinct distinct = distinctRows(input, values);
        if (distinct.conflict) {
            const auto [a, b] = *distinct.conflict;
            const std::string rows = p.rowPlace ? p.rowPlace(static_cast<int>(a)) + " and " + p.rowPlace(static_cast<int>(b))
                                                : "samples " + std::to_string(a) + " and " + std::to_string(b);
            outcome.problem = rows + " are the same vector with the labels " +
                              input.classes[static_cast<std::size_t>(input.classOf[a])].text + " and " +
                              input.classes[static_cast<std::size_t>(input.classOf[b])].text;
            outcome.repeatedLabels = true;
            outcome.repeatedRows = distinct.conflict;
            outcome.failedNetwork = -1;
            return outcome;
        }
        use = distinct.kept;
    }
    if (p.generalisation.editNeighbours > 0) {
        std::vector<std::size_t> kept =
            rowsKeptByNeighbours(values, input.dimension, input.classOf, use, p.generalisation.editNeighbours, p.threads);
        std::vector<bool> stays(input.classOf.size(), false);
        for (const std::size_t i : kept) stays[i] = true;
        for (const std::size_t i : use)
            if (!stays[i]) outcome.editedOut.push_back(i);
        use = std::move(kept);
    }

    const auto plan = fitPlan(count, p.multiClass, p.positive);
    Model model;
    model.program = p.program;
    model.featureCount = input.dimension;
    if (!input.featureNames.empty()) model.featureNames = input.featureNames;
    model.scaling = scaling;
    model.classes = input.classes;
    model.multiClass = count == 2 ? MultiClass::Binary : p.multiClass;
    model.strip1 = asSavedStrip(p.strip1);
    model.strip0 = asSavedStrip(p.strip0);
    if (p.errorUnits) model.error = *p.errorUnits / 100.0;
    model.zerosInside = p.zerosInside;
    model.onesUncovered = p.onesUncovered;
    // Automatic is kept only when the size chose the candidate search for a network.
    model.candidates = p.candidates == kAutomaticCandidates ? 0 : p.candidates;
    model.generalisation = p.generalisation;

    for (std::size_t k = 0; k < plan.size(); ++k) {
        const auto [positive, negative] = plan[k];
        const PairRows rowsOfPair = pairRows(input, values, use, positive, negative);
        const auto n = static_cast<std::size_t>(input.dimension);
        const PairRows pair = builtVectors(rowsOfPair, positive, n, p.generalisation.prototypes, p.threads);
        const std::size_t ones = pair.ones.size() / n;
        const std::size_t zeros = pair.zeros.size() / n;
        const std::string prefix = count == 2 ? std::string() : "The network of " + networkName(input, positive, negative) + " could not be built: ";
        if (ones < 1 || zeros < 1 || ones > static_cast<std::size_t>(kMostVectorsOfOneKind) ||
            zeros > static_cast<std::size_t>(kMostVectorsOfOneKind)) {
            outcome.problem = prefix + "it would use " + std::to_string(ones) + " 1-vecs and " + std::to_string(zeros) +
                              " 0-vecs; the engine takes from 1 to 32767 of each kind";
            outcome.failedNetwork = static_cast<int>(k);
            return outcome;
        }
        engine::OyenteDeAvance oyente;
        if (p.progress)
            oyente = [&, k](const engine::Avance& a) { p.progress(static_cast<int>(k), static_cast<int>(plan.size()), eventOf(a)); };
        const int candidates = usedCandidates(p.candidates, static_cast<long long>(ones), static_cast<long long>(zeros));
        if (p.candidates == kAutomaticCandidates && candidates > 0) model.candidates = kAutomaticCandidates;
        const engine::PeticionDeRed request{input.dimension, static_cast<int>(ones), static_cast<int>(zeros),
                                            static_cast<float>(p.strip1), static_cast<float>(p.strip0),
                                            pair.ones.data(), pair.zeros.data(), p.threads,
                                            toleranceOf(p), candidates};
        const auto started = std::chrono::steady_clock::now();
        const engine::RedConstruida red =
            engine::calcular_red_en_proceso(request, engine::ProgressLines(std::move(oyente), p.engineText));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (red.resultado != LUMORA_OK) {
            const auto repeat = red.resultado == LUMORA_INCONSISTENT && !pair.oneRows.empty() ? repeatOf(input, pair)
                                                                                               : std::nullopt;
            const RowPlace place = p.rowPlace ? p.rowPlace : [](int r) { return "sample " + std::to_string(r); };
            outcome.problem = prefix + buildFailureText(red.resultado, repeat, place, p.source);
            outcome.engineResult = red.resultado;
            outcome.engineRepeat = repeat;
            if (repeat)
                outcome.repeatedRows = std::pair<std::size_t, std::size_t>(static_cast<std::size_t>(repeat->firstRow),
                                                                           static_cast<std::size_t>(repeat->secondRow));
            outcome.failedNetwork = static_cast<int>(k);
            return outcome;
        }
        ModelNetwork network;
        network.positive = positive;
        network.negative = negative;
        network.ones = static_cast<int>(ones);
        network.zeros = static_cast<int>(zeros);
        network.dmin = red.dmin;
        network.gains = gainsAfterBuild(red.g1, red.g2, red.g3);
        network.weights = finished(weightsOf(red, n), pair, p.generalisation);
        if (p.errorUnits)
            SetAdjustError(network.gains, static_cast<std::int16_t>(*p.errorUnits), static_cast<std::int16_t>(red.C));
        if (p.probability) network.calibration = calibrationOf(rowsOfPair, positive, input.dimension, p, candidates);
        model.networks.push_back(std::move(network));
        outcome.networks.push_back({positive, negative, seconds});
    }
    outcome.model = std::move(model);
    return outcome;
}

}  // namespace lumora
