#include "fit/fit.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <random>
#include <system_error>
#include <thread>

#include "build.h"
#include "data/min_max_scaling.h"
#include "fit/centred_thresholds.h"
#include "fit/prototypes.h"
#include "lumora.h"
#include "model/network_pruning.h"
#include "vocabulary/limits.h"
#include "weights/layer_gains.h"
#include "workers.h"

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

// Each class's centroids once computed on all of the fit's rows of that
// class: every pair of one-vs-one, and every rest of one-vs-rest, takes a
// class's rows in the same order and seeds its k-means the same way, so
// that its centroids are the same for every network it is part of.
using PrototypesByClass = std::map<int, std::vector<float>>;

// The centroids of each class among `vectors` (`classOf` per vector), the
// classes in order of first appearance; each class's k-means seeded by its
// index, so that a build repeats.  With `known`, the vectors of each class
// are all of the fit's rows of it: a class found there is not computed again.
std::vector<float> classPrototypes(std::span<const float> vectors, std::span<const int> classOf, std::size_t n,
                                   double factor, int threads, PrototypesByClass* known) {
    std::vector<int> order;
    for (const int c : classOf)
        if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
    std::vector<float> prototypes;
    for (const int c : order) {
        if (known && known->contains(c)) {
            const std::vector<float>& centroids = known->at(c);
            prototypes.insert(prototypes.end(), centroids.begin(), centroids.end());
            continue;
        }
        std::vector<float> members;
        for (std::size_t i = 0; i < classOf.size(); ++i)
            if (classOf[i] == c) members.insert(members.end(), vectors.begin() + static_cast<std::ptrdiff_t>(i * n),
                                                vectors.begin() + static_cast<std::ptrdiff_t>((i + 1) * n));
        const auto centroids = kMeansCentroids(members, static_cast<int>(n),
                                               prototypeCount(members.size() / n, factor), static_cast<std::uint32_t>(c),
                                               threads);
        prototypes.insert(prototypes.end(), centroids.begin(), centroids.end());
        if (known) known->emplace(c, centroids);
    }
    return prototypes;
}

// The vectors a network is built on: the pair's rows, or with prototypes
// the centroids of each of its classes (which stand for no row, so that a
// failed build names none).  `known` is given only when the pair holds all
// of the fit's rows of its classes.
PairRows builtVectors(PairRows pair, int positive, std::size_t n, double factor, int threads,
                      PrototypesByClass* known = nullptr) {
    if (!(factor > 0)) return pair;
    const std::vector<int> oneClasses(pair.ones.size() / n, positive);
    PairRows built;
    built.ones = classPrototypes(pair.ones, oneClasses, n, factor, threads, known);
    built.zeros = classPrototypes(pair.zeros, pair.zeroClasses, n, factor, threads, known);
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

// A network the engine could not build: its text, naming the repeated rows
// when the vectors are rows (not prototypes) and two of them are the same.
void recordFailure(FitOutcome& outcome, const FitInput& input, const FitParameters& p, const std::string& prefix,
                   std::int32_t result, const PairRows& built, int network) {
    const bool named = !built.oneRows.empty() && built.oneRows.size() * static_cast<std::size_t>(input.dimension) ==
                                                      built.ones.size();
    const auto repeat = result == LUMORA_INCONSISTENT && named ? repeatOf(input, built) : std::nullopt;
    const RowPlace place = p.rowPlace ? p.rowPlace : [](int r) { return "sample " + std::to_string(r); };
    outcome.problem = prefix + buildFailureText(result, repeat, place, p.source);
    outcome.engineResult = result;
    outcome.engineRepeat = repeat;
    if (repeat)
        outcome.repeatedRows = std::pair<std::size_t, std::size_t>(static_cast<std::size_t>(repeat->firstRow),
                                                                   static_cast<std::size_t>(repeat->secondRow));
    outcome.failedNetwork = network;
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

// ---- ensembles ---------------------------------------------------------

// One network of an ensemble to build: of pair `pair` of the plan, for the
// model itself (fold -1) or for the held-out fold `fold` of its calibration.
struct MemberBuild {
    std::size_t pair = 0;
    int fold = -1;
    bool reversed = false;
    std::vector<float> ones;
    std::vector<float> zeros;
    // The rows the vectors are, for a member of the model built on rows (not
    // on prototypes), so that a failure can name them.
    std::vector<std::size_t> oneRows;
    std::vector<std::size_t> zeroRows;
    engine::RedConstruida red;
    double seconds = 0;
};

// A member is small when the engine's pair tables are: such builds run
// side by side, one thread each; larger ones one after another on every
// thread, so that the tables of many at once do not fill the memory.
constexpr double kSideBySidePairs = 4.0e6;

// `count` of the indices 0 .. total - 1, in rising order, drawn without
// replacement (a partial Fisher-Yates shuffle on the generator's raw
// output, so that every standard library draws the same).
std::vector<std::size_t> drawn(std::size_t total, std::size_t count, std::mt19937& random) {
    std::vector<std::size_t> order(total);
    std::iota(order.begin(), order.end(), 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t j = i + static_cast<std::size_t>(random()) % (total - i);
        std::swap(order[i], order[j]);
    }
    order.resize(count);
    std::sort(order.begin(), order.end());
    return order;
}

std::vector<float> rowsAt(const std::vector<float>& rows, std::size_t n, const std::vector<std::size_t>& at) {
    std::vector<float> out;
    out.reserve(at.size() * n);
    for (const std::size_t i : at)
        out.insert(out.end(), rows.begin() + static_cast<std::ptrdiff_t>(i * n), rows.begin() + static_cast<std::ptrdiff_t>((i + 1) * n));
    return out;
}

// The members of one pair's ensemble on these 1-vecs and 0-vecs (and the
// rows they are, when `rows` holds them): for each bag its share of each
// kind (every row without bags), built forward and, with both directions,
// reversed on the same rows.
void addMembers(std::vector<MemberBuild>& builds, std::size_t pairIndex, int fold, const std::vector<float>& ones,
                const std::vector<float>& zeros, const PairRows& rows, std::size_t n, const FitParameters& p,
                std::mt19937& random) {
    const std::size_t count[2] = {zeros.size() / n, ones.size() / n};
    const std::vector<std::size_t>* rowsOf[2] = {&rows.zeroRows, &rows.oneRows};
    for (int b = 0; b < std::max(1, p.bags); ++b) {
        std::vector<float> kind[2];
        std::vector<std::size_t> kindRows[2];
        for (const int one : {1, 0}) {
            const std::vector<float>& source = one ? ones : zeros;
            const bool named = rowsOf[one]->size() == count[one];
            if (p.bags == 0) {
                kind[one] = source;
                if (named) kindRows[one] = *rowsOf[one];
                continue;
            }
            const auto share = static_cast<std::size_t>(std::lround(p.bagRows * static_cast<double>(count[one])));
            const auto at = drawn(count[one], std::clamp<std::size_t>(share, 1, count[one]), random);
            kind[one] = rowsAt(source, n, at);
            if (named)
                for (const std::size_t i : at) kindRows[one].push_back((*rowsOf[one])[i]);
        }
        for (const bool reversed : {false, true}) {
            if (reversed && !p.bothDirections) continue;
            MemberBuild build;
            build.pair = pairIndex;
            build.fold = fold;
            build.reversed = reversed;
            build.ones = reversed ? kind[0] : kind[1];
            build.zeros = reversed ? kind[1] : kind[0];
            build.oneRows = reversed ? kindRows[0] : kindRows[1];
            build.zeroRows = reversed ? kindRows[1] : kindRows[0];
            builds.push_back(std::move(build));
        }
    }
}

int usableThreads(const FitParameters& p) {
    const int available = engine::construction_threads();
    return p.threads == 0 ? available : std::min(p.threads, available);
}

// What the side-by-side builds report, handed to the fit's caller on its
// own thread: progress and the engine's text arrive there in the order
// they happened.
class Reports {
public:
    void add(std::function<void()> report) {
        {
            const std::lock_guard lock(mutex_);
            waiting_.push_back(std::move(report));
        }
        ready_.notify_one();
    }
    void finish() {
        {
            const std::lock_guard lock(mutex_);
            finished_ = true;
        }
        ready_.notify_one();
    }
    // Delivers every report until finish() and the last report.
    void deliver() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ready_.wait(lock, [this] { return finished_ || !waiting_.empty(); });
            std::deque<std::function<void()>> taken;
            taken.swap(waiting_);
            const bool last = finished_;
            lock.unlock();
            for (auto& report : taken) report();
            lock.lock();
            if (last && waiting_.empty()) return;
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> waiting_;
    bool finished_ = false;
};

// Builds every member; the model's own members report their progress as
// networks 0 .. M - 1 of M, always on the caller's thread.  Small builds
// run side by side on the fit's threads, one thread each; a failed member
// of the model stops the rest.
void buildMembers(std::vector<MemberBuild>& builds, int dimension, const FitParameters& p) {
    const int threads = usableThreads(p);
    const bool small = std::all_of(builds.begin(), builds.end(), [&](const MemberBuild& b) {
        return static_cast<double>(b.ones.size()) * static_cast<double>(b.zeros.size()) /
                   (static_cast<double>(dimension) * dimension) <= kSideBySidePairs;
    });
    const int workers = small ? std::min<int>(threads, static_cast<int>(builds.size())) : 1;
    // The model's members are numbered in the order the model keeps them.
    std::vector<int> memberNumber(builds.size(), -1);
    int members = 0;
    for (std::size_t i = 0; i < builds.size(); ++i)
        if (builds[i].fold < 0) memberNumber[i] = members++;
    Reports reports;
    // One worker reports directly: it is the caller's thread.
    bool sideBySide = workers > 1;
    const auto report = [&](std::function<void()> r) {
        if (sideBySide) reports.add(std::move(r));
        else r();
    };
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (std::size_t i = next++; i < builds.size() && !failed; i = next++) {
            MemberBuild& b = builds[i];
            const auto n = static_cast<std::size_t>(dimension);
            engine::OyenteDeAvance oyente;
            engine::SalidaDeTexto text;
            if (b.fold < 0 && p.progress)
                oyente = [&, k = memberNumber[i]](const engine::Avance& a) {
                    report([&p, k, members, e = eventOf(a)] { p.progress(k, members, e); });
                };
            if (b.fold < 0 && p.engineText)
                text = [&](std::string_view t) { report([&p, t = std::string(t)] { p.engineText(t); }); };
            const engine::PeticionDeRed request{dimension, static_cast<int>(b.ones.size() / n), static_cast<int>(b.zeros.size() / n),
                                                static_cast<float>(p.strip1), static_cast<float>(p.strip0), b.ones.data(),
                                                b.zeros.data(), workers > 1 ? 1 : p.threads, toleranceOf(p),
                                                usedCandidates(p.candidates, static_cast<long long>(b.ones.size() / n),
                                                               static_cast<long long>(b.zeros.size() / n))};
            const auto started = std::chrono::steady_clock::now();
            b.red = engine::calcular_red_en_proceso(request, engine::ProgressLines(std::move(oyente), std::move(text)));
            b.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (b.fold < 0 && b.red.resultado != LUMORA_OK) failed = true;
        }
    };
    std::vector<std::thread> helpers;
    const auto joinHelpers = [&] {
        for (auto& t : helpers) t.join();
        reports.finish();
    };
    try {
        for (int t = 0; sideBySide && t < workers; ++t) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // The system started fewer threads: those that run take every build.
    }
    if (helpers.empty()) {
        sideBySide = false;
        work();
        return;
    }
    try {
        std::thread closer(joinHelpers);
        reports.deliver();
        closer.join();
    } catch (const std::system_error&) {
        joinHelpers();
        reports.deliver();
    }
}

// A member's network, its thresholds centred on its own vectors when asked.
NetworkWeights memberWeights(const MemberBuild& b, std::size_t n, const FitParameters& p) {
    PairRows built;
    built.ones = b.ones;
    built.zeros = b.zeros;
    return finished(weightsOf(b.red, n), built, p.generalisation);
}

// The summed margin difference of one (scaled) row over a set of members,
// each with whether it was built reversed.
double summedMargin(const std::vector<std::pair<NetworkWeights, bool>>& members, std::span<const float> row) {
    double d = 0;
    for (const auto& [weights, reversed] : members) {
        const double margin = cellMargin(weights, row);
        d += reversed ? -margin : margin;
    }
    return d;
}

// Builds the plan's pairs as ensembles into the model (false, with the
// outcome's problem, when a member cannot be built).  With `probability`,
// each pair's ensemble is also built on four fifths of its vectors five
// times, and Platt scaling of the summed margin difference of the fifth left
// out becomes its calibration (none when a fold's member fails).
bool fitEnsemble(const FitInput& input, std::span<const float> values, const std::vector<std::size_t>& use,
                 const std::vector<std::pair<int, std::optional<int>>>& plan, const FitParameters& p, Model& model,
                 FitOutcome& outcome) {
    const auto n = static_cast<std::size_t>(input.dimension);
    constexpr std::size_t kFolds = 5;
    std::mt19937 random(p.seed);
    // The calibration's folds draw from a generator of their own, so that
    // the model's networks are the same with and without probabilities.
    std::mt19937 foldRandom(p.seed ^ 0x9E3779B9u);
    std::vector<MemberBuild> builds;
    // Per pair and fold, the held-out rows and whether each is a 1-vec.
    std::vector<std::vector<std::vector<float>>> held(plan.size());
    std::vector<std::vector<std::vector<char>>> heldPositive(plan.size());
    const int count = static_cast<int>(input.classes.size());
    PrototypesByClass prototypes;
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const auto [positive, negative] = plan[k];
        // With prototypes the bags are drawn from each class's centroids.
        const PairRows pair = builtVectors(pairRows(input, values, use, positive, negative), positive, n,
                                           p.generalisation.prototypes, p.threads, &prototypes);
        const std::size_t ones = pair.ones.size() / n;
        const std::size_t zeros = pair.zeros.size() / n;
        if (ones < 1 || zeros < 1 || ones > static_cast<std::size_t>(kMostVectorsOfOneKind) ||
            zeros > static_cast<std::size_t>(kMostVectorsOfOneKind)) {
            const std::string prefix = count == 2 ? std::string() : "The network of " + networkName(input, positive, negative) + " could not be built: ";
            outcome.problem = prefix + "it would use " + std::to_string(ones) + " 1-vecs and " + std::to_string(zeros) +
                              " 0-vecs; the engine takes from 1 to 32767 of each kind";
            outcome.failedNetwork = static_cast<int>(k);
            return false;
        }
        addMembers(builds, k, -1, pair.ones, pair.zeros, pair, n, p, random);
        const std::size_t folds = p.probability ? std::min({kFolds, ones, zeros}) : 0;
        held[k].resize(folds < 2 ? 0 : folds);
        heldPositive[k].resize(held[k].size());
        for (std::size_t f = 0; f < held[k].size(); ++f) {
            std::vector<float> train[2];
            for (const int one : {1, 0}) {
                const std::vector<float>& source = one ? pair.ones : pair.zeros;
                for (std::size_t r = 0; r < source.size() / n; ++r) {
                    const auto v = std::span(source).subspan(r * n, n);
                    auto& into = r % folds == f ? held[k][f] : train[one];
                    into.insert(into.end(), v.begin(), v.end());
                    if (r % folds == f) heldPositive[k][f].push_back(static_cast<char>(one));
                }
            }
            addMembers(builds, k, static_cast<int>(f), train[1], train[0], PairRows{}, n, p, foldRandom);
        }
    }
    buildMembers(builds, input.dimension, p);

    for (std::size_t i = 0; i < builds.size(); ++i) {
        const MemberBuild& b = builds[i];
        if (b.fold >= 0 || b.red.resultado == LUMORA_OK) continue;
        const auto [positive, negative] = plan[b.pair];
        const std::string prefix = count == 2 && !b.reversed && p.bags == 0
                                       ? std::string()
                                       : "The network of " + networkName(input, positive, negative) +
                                             (b.reversed ? " (built the other way round)" : "") + " could not be built: ";
        const PairRows built{b.ones, b.zeros, b.oneRows, b.zeroRows, {}};
        recordFailure(outcome, input, p, prefix, b.red.resultado, built, static_cast<int>(b.pair));
        return false;
    }

    ModelEnsemble ensemble;
    ensemble.bothDirections = p.bothDirections;
    ensemble.bags = p.bags;
    ensemble.bagRows = p.bags > 0 ? p.bagRows : 1.0;
    ensemble.seed = p.seed;
    for (const MemberBuild& b : builds) {
        if (b.fold >= 0) continue;
        const auto [positive, negative] = plan[b.pair];
        ModelNetwork network;
        network.positive = positive;
        network.negative = negative;
        network.reversed = b.reversed;
        network.ones = static_cast<int>(b.ones.size() / n);
        network.zeros = static_cast<int>(b.zeros.size() / n);
        network.dmin = b.red.dmin;
        network.gains = gainsAfterBuild(b.red.g1, b.red.g2, b.red.g3);
        network.weights = memberWeights(b, n, p);
        // Automatic is kept only where a member's size chose the candidate search.
        if (p.candidates == kAutomaticCandidates &&
            usedCandidates(p.candidates, network.ones, network.zeros) > 0)
            model.candidates = kAutomaticCandidates;
        if (p.errorUnits)
            SetAdjustError(network.gains, static_cast<std::int16_t>(*p.errorUnits), static_cast<std::int16_t>(b.red.C));
        model.networks.push_back(std::move(network));
        outcome.networks.push_back({positive, negative, b.seconds});
    }
    if (p.probability) {
        for (std::size_t k = 0; k < plan.size(); ++k) {
            std::vector<double> margins;
            std::vector<char> positive;
            bool complete = !held[k].empty();
            for (std::size_t f = 0; f < held[k].size() && complete; ++f) {
                std::vector<std::pair<NetworkWeights, bool>> members;
                for (const MemberBuild& b : builds)
                    if (b.pair == k && b.fold == static_cast<int>(f)) {
                        complete = complete && b.red.resultado == LUMORA_OK;
                        if (complete) members.emplace_back(memberWeights(b, n, p), b.reversed);
                    }
                for (std::size_t r = 0; complete && r < heldPositive[k][f].size(); ++r)
                    margins.push_back(summedMargin(members, std::span<const float>(held[k][f]).subspan(r * n, n)));
                positive.insert(positive.end(), heldPositive[k][f].begin(), heldPositive[k][f].end());
            }
            if (!complete) {
                ensemble.calibration.emplace_back();
                continue;
            }
            const auto flags = std::make_unique<bool[]>(positive.size());
            for (std::size_t r = 0; r < positive.size(); ++r) flags[r] = positive[r] != 0;
            ensemble.calibration.push_back(fitPlatt(margins, std::span<const bool>(flags.get(), positive.size())));
        }
    }
    model.ensemble = std::move(ensemble);
    return true;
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
    if (p.bags < 0 || p.bags > kMostEnsembleBags)
        return "bags takes 0 (none) or a count from 1 to " + std::to_string(kMostEnsembleBags) + ", not " +
               std::to_string(p.bags);
    if (!(p.bagRows > 0 && p.bagRows <= 1))
        return "bag_rows takes a share above 0 and at most 1, not " + numberText(p.bagRows);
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

    if (p.ensemble()) {
        if (!fitEnsemble(input, values, use, plan, p, model, outcome)) return outcome;
        outcome.model = std::move(model);
        return outcome;
    }
    PrototypesByClass prototypes;
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const auto [positive, negative] = plan[k];
        const PairRows rowsOfPair = pairRows(input, values, use, positive, negative);
        const auto n = static_cast<std::size_t>(input.dimension);
        const PairRows pair = builtVectors(rowsOfPair, positive, n, p.generalisation.prototypes, p.threads, &prototypes);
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
            recordFailure(outcome, input, p, prefix, red.resultado, pair, static_cast<int>(k));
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
