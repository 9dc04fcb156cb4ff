// One train/test split through the engine's static core with the noise
// settings that the exported entry points do not take: the program
// bench/noise_accuracy.py runs for every fold and setting.
//
//   noise_experiment TRAIN TEST [zeros_per_one=A] [ones_left=B] [min_cell=M] [threads=T]
//
// Each file: a line "rows dimension classes", then one row per line, the
// class index (0 to classes - 1) followed by the components (already
// scaled).  One network per pair of classes, as the model file's "ovo".
// Prints one JSON line: accuracy, summed H and C, build seconds.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

// The vectors of one class, each once.
std::vector<float> classVectors(const Table& t, int c, std::set<std::vector<float>>& seen) {
    std::vector<float> out;
    const auto n = static_cast<std::size_t>(t.dimension);
    for (std::size_t r = 0; r < t.label.size(); ++r) {
        if (t.label[r] != c) continue;
        std::vector<float> v(t.values.begin() + static_cast<std::ptrdiff_t>(r * n),
                             t.values.begin() + static_cast<std::ptrdiff_t>((r + 1) * n));
        if (seen.insert(v).second) out.insert(out.end(), v.begin(), v.end());
    }
    return out;
}

lumora::LayerMatrix matrixOf(const std::vector<float>& values, int rows, int cols) {
    lumora::LayerMatrix m;
    m.rows = static_cast<std::int16_t>(rows);
    m.cols = static_cast<std::int16_t>(cols);
    m.values = values;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: noise_experiment TRAIN TEST [key=value ...]\n");
        return 2;
    }
    std::map<std::string, double> settings{{"zeros_per_one", 0}, {"ones_left", 0}, {"min_cell", 0}, {"threads", 1}, {"both", 0}};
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

    lumora::Model model;
    model.featureCount = n;
    for (int c = 0; c < train.classes; ++c) model.classes.push_back({std::to_string(c), true});
    model.multiClass = train.classes == 2 ? lumora::MultiClass::Binary : lumora::MultiClass::OneVsOne;
    double seconds = 0;
    int H = 0, C = 0;
    const float strip1 = 0.311f, strip0 = 0.301f;
    // One network with `positive`'s vectors as the 1-vecs.
    const auto buildOne = [&](int positive, int negative) -> std::optional<lumora::ModelNetwork> {
        std::set<std::vector<float>> seen;
        const std::vector<float> ones = classVectors(train, positive, seen);
        const std::vector<float> zeros = classVectors(train, negative, seen);
        const int N1 = static_cast<int>(ones.size()) / n, N0 = static_cast<int>(zeros.size()) / n;
        lumora::engine::Construccion s;
        s.threads = static_cast<int>(settings["threads"]);
        s.tolerancia.ceros_por_uno = static_cast<float>(settings["zeros_per_one"]);
        s.tolerancia.unos_sin_cubrir = static_cast<float>(settings["ones_left"]);
        const auto started = std::chrono::steady_clock::now();
        std::FILE* saved = stdout;
        stdout = std::fopen("/dev/null", "w");
        const int result = lumora::engine::construir_red(s, n, N1, N0, strip1, strip0, ones.data(), zeros.data());
        std::fclose(stdout);
        stdout = saved;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (result != LUMORA_OK) {
            std::printf("{\"failed\": %d}\n", result);
            return std::nullopt;
        }
        lumora::ModelNetwork net;
        net.positive = positive;
        net.negative = negative;
        net.weights.layers[0] = matrixOf(s.capa1, s.H, n + 1);
        net.weights.layers[1] = matrixOf(s.capa2, s.C(), s.H + 1);
        net.weights.layers[2] = matrixOf(s.capa3, 1, s.C() + 1);
        const double Hd = s.H;
        const double m = std::fmin(strip1, strip0);
        net.gains = {static_cast<float>(2.0 / (m * s.dmin) * std::log(4.0 * Hd - 1.0)),
                     static_cast<float>(8.0 * Hd * std::log(8.0 * Hd - 1.0)),
                     static_cast<float>(36.0 * std::sqrt(Hd + 1.0))};
        if (settings["min_cell"] > 0) {
            const auto inside = lumora::rowsInCells(net.weights, ones);
            std::vector<bool> keep;
            for (const auto& cell : inside) {
                int count = 0;
                for (const bool b : cell) count += b ? 1 : 0;
                keep.push_back(count >= settings["min_cell"]);
            }
            net.weights = lumora::withCells(net.weights, keep);
        } else {
            net.weights = lumora::withoutUnreadNeurons(net.weights);
        }
        H += net.weights.layers[0].rows;
        C += net.weights.layers[1].rows;
        return net;
    };
    const bool both = settings["both"] > 0;
    std::vector<lumora::ModelNetwork> reversed;
    for (const auto& [positive, negative] : lumora::oneVsOnePairs(train.classes)) {
        auto net = buildOne(positive, negative);
        if (!net) return 1;
        model.networks.push_back(std::move(*net));
        if (both) {
            auto back = buildOne(negative, positive);
            if (!back) return 1;
            reversed.push_back(std::move(*back));
        }
    }
    const lumora::ModelEvaluator evaluator(model);
    int right = 0;
    const auto rows = test.label.size();
    for (std::size_t r = 0; r < rows; ++r) {
        const std::span<const float> x(test.values.data() + r * static_cast<std::size_t>(n), static_cast<std::size_t>(n));
        if (!both) {
            right += evaluator.decide(x).label == test.label[r] ? 1 : 0;
            continue;
        }
        // Each pair votes for the class whose cells hold the row more deeply.
        std::vector<int> votes(static_cast<std::size_t>(train.classes), 0);
        std::vector<double> depth(static_cast<std::size_t>(train.classes), 0.0);
        for (std::size_t k = 0; k < model.networks.size(); ++k) {
            const auto& a = model.networks[k];
            const double d = lumora::cellMargin(a.weights, x) - lumora::cellMargin(reversed[k].weights, x);
            ++votes[static_cast<std::size_t>(d > 0 ? a.positive : *a.negative)];
            depth[static_cast<std::size_t>(a.positive)] += d;
            depth[static_cast<std::size_t>(*a.negative)] -= d;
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
