// One train/test split through the engine's static core with the noise
// settings that the exported entry points do not take: the program
// bench/noise_accuracy.py runs for every fold and setting.
//
//   noise_experiment TRAIN TEST [key=value ...]
//     zeros_per_one=A  a region may end with 0-vecs up to A times its 1-vecs
//     ones_left=B      the covering may end with a share B of 1-vecs uncovered
//     min_cell=M       cells holding fewer than M training 1-vecs are taken out
//     both=1           each pair also built the other way round; the row goes
//                      to the class whose cells hold it more deeply
//     bags=K           K networks per pair (and direction), each on a random
//     rows=R             share R of each class's rows (without replacement)
//     columns=F          and a random share F of the columns; their depths summed
//     candidates=K    the candidate search with K partners a step (0: exact)
//     edit=K           rows outvoted by their K nearest neighbours are left out
//     prototypes=F     each class replaced by ceil(F sqrt(rows)) k-means
//                        centroids (per_class=M: M of them), built exactly
//     centre=1         first-layer thresholds moved to the middle of their gaps
//     seed=S, threads=T
//
// Each file: a line "rows dimension classes", then one row per line, the
// class index (0 to classes - 1) followed by the components (already
// scaled).  One network per pair of classes, as the model file's "ovo".
// Prints one JSON line: accuracy, summed H and C, seconds of the training
// (editing, prototypes and builds).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fit/centred_thresholds.h"
#include "fit/prototypes.h"
#include "model/model.h"
#include "model/network_pruning.h"
#include "regions.h"
#include "state.h"

namespace {

struct Table {
    int dimension = 0;
    int classes = 0;
    std::vector<int> label;
    std::vector<float> values;
};

Table readTable(const char* path) {
    std::ifstream in(path);
    Table t;
    int rows = 0;
    in >> rows >> t.dimension >> t.classes;
    for (int r = 0; r < rows; ++r) {
        int c = 0;
        in >> c;
        t.label.push_back(c);
        for (int k = 0; k < t.dimension; ++k) {
            float v = 0;
            in >> v;
            t.values.push_back(v == 0.0f ? 0.0f : v);
        }
    }
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    return t;
}

lumora::LayerMatrix matrixOf(const std::vector<float>& values, int rows, int cols) {
    lumora::LayerMatrix m;
    m.rows = static_cast<std::int16_t>(rows);
    m.cols = static_cast<std::int16_t>(cols);
    m.values = values;
    return m;
}

std::vector<float> project(std::span<const float> x, const std::vector<int>& columns) {
    std::vector<float> out;
    for (const int k : columns) out.push_back(x[static_cast<std::size_t>(k)]);
    return out;
}

struct Member {
    std::vector<int> columns;
    lumora::NetworkWeights forward;  // the pair's positive class as the 1-vecs
    std::optional<lumora::NetworkWeights> backward;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: noise_experiment TRAIN TEST [key=value ...]\n");
        return 2;
    }
    std::map<std::string, double> settings{{"zeros_per_one", 0}, {"ones_left", 0}, {"min_cell", 0}, {"threads", 1},
                                           {"both", 0},          {"bags", 1},      {"rows", 1},     {"columns", 1},
                                           {"seed", 0},          {"candidates", 0}, {"edit", 0},   {"prototypes", 0},
                                           {"per_class", 0},     {"centre", 0}};
    for (int a = 3; a < argc; ++a) {
        const std::string arg = argv[a];
        const auto eq = arg.find('=');
        if (eq == std::string::npos || !settings.count(arg.substr(0, eq))) {
            std::fprintf(stderr, "unknown setting %s\n", argv[a]);
            return 2;
        }
        settings[arg.substr(0, eq)] = std::stod(arg.substr(eq + 1));
    }
    const Table train = readTable(argv[1]);
    const Table test = readTable(argv[2]);
    const int n = train.dimension;
    const bool both = settings["both"] > 0;
    const int bags = static_cast<int>(settings["bags"]);
    std::mt19937 random(static_cast<unsigned>(settings["seed"]));
    double seconds = 0;
    int H = 0, C = 0;
    const float strip1 = 0.311f, strip0 = 0.301f;

    // The rows of class c among `use`, on `columns`, each vector once.
    const auto vectorsOf = [&](int c, const std::vector<bool>& use, const std::vector<int>& columns,
                               std::set<std::vector<float>>& seen) {
        std::vector<float> out;
        for (std::size_t r = 0; r < train.label.size(); ++r) {
            if (train.label[r] != c || !use[r]) continue;
            const auto v = project(std::span(train.values).subspan(r * n, n), columns);
            out.insert(out.end(), v.begin(), v.end());
        }
        if (settings["prototypes"] > 0 || settings["per_class"] > 0) {
            const std::size_t count = out.size() / columns.size();
            const int M = settings["per_class"] > 0 ? static_cast<int>(settings["per_class"])
                                                    : lumora::prototypeCount(count, settings["prototypes"]);
            out = lumora::kMeansCentroids(out, static_cast<int>(columns.size()), M,
                                          static_cast<std::uint32_t>(settings["seed"]) * 7919u + static_cast<std::uint32_t>(c),
                                          static_cast<int>(settings["threads"]));
        }
        std::vector<float> distinct;
        for (std::size_t i = 0; i < out.size(); i += columns.size()) {
            const std::vector<float> v(out.begin() + static_cast<std::ptrdiff_t>(i),
                                       out.begin() + static_cast<std::ptrdiff_t>(i + columns.size()));
            if (seen.insert(v).second) distinct.insert(distinct.end(), v.begin(), v.end());
        }
        return distinct;
    };
    const auto buildOne = [&](const std::vector<float>& ones, const std::vector<float>& zeros,
                              int d) -> std::optional<lumora::NetworkWeights> {
        const int N1 = static_cast<int>(ones.size()) / d, N0 = static_cast<int>(zeros.size()) / d;
        lumora::engine::Construccion s;
        s.threads = static_cast<int>(settings["threads"]);
        s.tolerancia.ceros_por_uno = static_cast<float>(settings["zeros_per_one"]);
        s.tolerancia.unos_sin_cubrir = static_cast<float>(settings["ones_left"]);
        s.candidatos = static_cast<int>(settings["candidates"]);
        const auto started = std::chrono::steady_clock::now();
        std::FILE* saved = stdout;
        stdout = std::fopen("/dev/null", "w");
        const int result = lumora::engine::construir_red(s, d, N1, N0, strip1, strip0, ones.data(), zeros.data());
        std::fclose(stdout);
        stdout = saved;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (result != LUMORA_OK) {
            std::printf("{\"failed\": %d}\n", result);
            return std::nullopt;
        }
        lumora::NetworkWeights w;
        w.layers[0] = matrixOf(s.capa1, s.H, d + 1);
        w.layers[1] = matrixOf(s.capa2, s.C(), s.H + 1);
        w.layers[2] = matrixOf(s.capa3, 1, s.C() + 1);
        if (settings["centre"] > 0) {
            std::vector<float> built = ones;
            built.insert(built.end(), zeros.begin(), zeros.end());
            w = lumora::withCentredThresholds(w, built);
        }
        if (settings["min_cell"] > 0) {
            const auto inside = lumora::rowsInCells(w, ones);
            std::vector<bool> keep;
            for (const auto& cell : inside)
                keep.push_back(std::count(cell.begin(), cell.end(), true) >= settings["min_cell"]);
            w = lumora::withCells(w, keep);
        } else {
            w = lumora::withoutUnreadNeurons(w);
        }
        H += w.layers[0].rows;
        C += w.layers[1].rows;
        return w;
    };

    std::vector<bool> edited(train.label.size(), true);
    if (settings["edit"] > 0) {
        std::vector<std::size_t> all(train.label.size());
        std::iota(all.begin(), all.end(), 0);
        const auto started = std::chrono::steady_clock::now();
        const auto kept = lumora::rowsKeptByNeighbours(train.values, n, train.label, all, static_cast<int>(settings["edit"]),
                                                       static_cast<int>(settings["threads"]));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        edited.assign(train.label.size(), false);
        for (const auto r : kept) edited[r] = true;
    }
    const auto pairs = lumora::oneVsOnePairs(train.classes);
    std::vector<std::vector<Member>> members(pairs.size());
    for (int b = 0; b < bags; ++b) {
        std::vector<int> columns(static_cast<std::size_t>(n));
        std::iota(columns.begin(), columns.end(), 0);
        if (settings["columns"] < 1) {
            std::shuffle(columns.begin(), columns.end(), random);
            columns.resize(std::max<std::size_t>(2, static_cast<std::size_t>(std::lround(settings["columns"] * n))));
            std::sort(columns.begin(), columns.end());
        }
        std::vector<bool> use = edited;
        if (settings["rows"] < 1) {
            std::uniform_real_distribution<double> u(0, 1);
            for (std::size_t r = 0; r < use.size(); ++r) use[r] = use[r] && u(random) < settings["rows"];
        }
        const int d = static_cast<int>(columns.size());
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            const auto [positive, negative] = pairs[p];
            std::set<std::vector<float>> seen;
            const auto started = std::chrono::steady_clock::now();
            const auto ones = vectorsOf(positive, use, columns, seen);
            const auto zeros = vectorsOf(negative, use, columns, seen);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            Member m{columns, {}, std::nullopt};
            auto forward = buildOne(ones, zeros, d);
            if (!forward) return 1;
            m.forward = std::move(*forward);
            if (both) {
                auto backward = buildOne(zeros, ones, d);
                if (!backward) return 1;
                m.backward = std::move(*backward);
            }
            members[p].push_back(std::move(m));
        }
    }

    // The exact build's own answer: one network per pair, its PNN votes.
    const bool plain = !both && bags == 1 && settings["columns"] >= 1;
    lumora::Model model;
    model.featureCount = n;
    for (int c = 0; c < train.classes; ++c) model.classes.push_back({std::to_string(c), true});
    model.multiClass = train.classes == 2 ? lumora::MultiClass::Binary : lumora::MultiClass::OneVsOne;
    if (plain)
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            lumora::ModelNetwork net;
            net.positive = pairs[p].first;
            net.negative = pairs[p].second;
            net.weights = members[p][0].forward;
            net.gains = {1, 1, 1};
            model.networks.push_back(std::move(net));
        }
    const lumora::ModelEvaluator evaluator(model);

    int right = 0;
    const auto rows = test.label.size();
    for (std::size_t r = 0; r < rows; ++r) {
        const std::span<const float> x(test.values.data() + r * static_cast<std::size_t>(n), static_cast<std::size_t>(n));
        if (plain) {
            right += evaluator.decide(x).label == test.label[r] ? 1 : 0;
            continue;
        }
        // Each pair votes for the class whose cells hold the row more deeply,
        // summed over its members.
        std::vector<int> votes(static_cast<std::size_t>(train.classes), 0);
        std::vector<double> depth(static_cast<std::size_t>(train.classes), 0.0);
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            double d = 0;
            for (const Member& m : members[p]) {
                const auto xs = project(x, m.columns);
                d += lumora::cellMargin(m.forward, xs);
                if (m.backward) d -= lumora::cellMargin(*m.backward, xs);
            }
            ++votes[static_cast<std::size_t>(d > 0 ? pairs[p].first : pairs[p].second)];
            depth[static_cast<std::size_t>(pairs[p].first)] += d;
            depth[static_cast<std::size_t>(pairs[p].second)] -= d;
        }
        int best = 0;
        for (int c = 1; c < train.classes; ++c)
            if (votes[c] > votes[best] || (votes[c] == votes[best] && depth[c] > depth[best])) best = c;
        right += best == test.label[r] ? 1 : 0;
    }
    std::printf("{\"accuracy\": %.6f, \"H\": %d, \"C\": %d, \"seconds\": %.3f}\n",
                static_cast<double>(right) / static_cast<double>(rows), H, C, seconds);
    return 0;
}
