// The candidate search: what it builds must separate what the exact search
// separates, on any thread count, and never stall.
#include <cstdint>
#include <ostream>
#include <random>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "build.h"
#include "lumora.h"
#include "regions.h"
#include "state.h"
#include "support/problems.h"
#include "support/stdout_capture.h"

namespace lumora::engine {
namespace {

struct Built {
    int32_t result = -1;
    int H = 0;
    int C = 0;
    std::vector<float> capa1, capa2, capa3;
};

Built buildWithCandidates(const testing::Problem& p, int candidatos, int threads = 1, Tolerancia tolerancia = {}) {
    Construccion s;
    s.candidatos = candidatos;
    s.threads = threads;
    s.work_per_thread = 1;  // share out even the small jobs, so that threads are exercised
    s.tolerancia = tolerancia;
    testing::StdoutCapture quiet;
    Built b;
    b.result = construir_red(s, p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data());
    b.H = s.H;
    b.C = s.C();
    b.capa1 = s.capa1;
    b.capa2 = s.capa2;
    b.capa3 = s.capa3;
    return b;
}

// The Heaviside output of a built network, summed as the evaluation sums it.
int outputOf(const Built& b, int n, std::span<const float> v) {
    std::vector<float> y1(static_cast<std::size_t>(b.H));
    for (int h = 0; h < b.H; ++h) {
        const float* row = b.capa1.data() + static_cast<std::size_t>(h) * (n + 1);
        float sum = row[0];
        for (int k = 0; k < n; ++k) sum += row[1 + k] * v[k];
        y1[h] = sum >= 0 ? 1.0f : 0.0f;
    }
    float out = b.capa3[0];
    for (int c = 0; c < b.C; ++c) {
        const float* row = b.capa2.data() + static_cast<std::size_t>(c) * (b.H + 1);
        float sum = row[0];
        for (int h = 0; h < b.H; ++h) sum += row[1 + h] * y1[h];
        out += b.capa3[1 + c] * (sum >= 0 ? 1.0f : 0.0f);
    }
    return out >= 0 ? 1 : 0;
}

// How many training vectors the network gets wrong.
int trainingErrors(const Built& b, const testing::Problem& p) {
    int wrong = 0;
    for (int i = 0; i < p.numEx(); ++i)
        wrong += outputOf(b, p.n, std::span(p.ones).subspan(static_cast<std::size_t>(i) * p.n, p.n)) != 1;
    for (int j = 0; j < p.numXx(); ++j)
        wrong += outputOf(b, p.n, std::span(p.zeros).subspan(static_cast<std::size_t>(j) * p.n, p.n)) != 0;
    return wrong;
}

// Two overlapping Gaussian classes in dimension n: every cell must be cut
// down among vectors of the other class.
testing::Problem overlappingClasses(unsigned seed, int16_t n, int each) {
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    testing::Problem p;
    p.n = n;
    for (int i = 0; i < each; ++i)
        for (int k = 0; k < n; ++k) p.ones.push_back(0.5f + noise(random));
    for (int j = 0; j < each; ++j)
        for (int k = 0; k < n; ++k) p.zeros.push_back(noise(random));
    return p;
}

// The seed (0, 0) has its nearest 0-vec at (1, 0) and a column of 1-vecs
// just beyond it, each nearer to that 0-vec than the seed is: every cut
// from the 0-vec to one of them keeps the column and loses the seed, so a
// search that tried only those pairs would find no cut for the seed's cell.
testing::Problem seedBehindItsNearestZero() {
    testing::Problem p;
    p.ones = {0.0f, 0.0f};
    for (int k = -3; k <= 3; ++k) {
        p.ones.push_back(1.5f);
        p.ones.push_back(0.1f * static_cast<float>(k));
    }
    p.zeros = {1.0f, 0.0f, -1.0f, 2.0f, 3.0f, 3.0f};
    return p;
}

struct SeparationCase {
    const char* name;
    testing::Problem problem;
    int candidatos;
};

void PrintTo(const SeparationCase& c, std::ostream* os) { *os << c.name; }

class CandidateSearch : public ::testing::TestWithParam<SeparationCase> {};

TEST_P(CandidateSearch, SeparatesEveryTrainingVector) {
    const SeparationCase& c = GetParam();
    const Built b = buildWithCandidates(c.problem, c.candidatos);
    ASSERT_EQ(b.result, LUMORA_OK);
    EXPECT_EQ(trainingErrors(b, c.problem), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, CandidateSearch,
    ::testing::Values(SeparationCase{"xor2", testing::xorProblem(2), 1},
                      SeparationCase{"xor6_all", testing::xorProblem(6), 1},
                      SeparationCase{"xor6_many_partners", testing::xorProblem(6), 40},
                      SeparationCase{"random_d10_300_300", testing::randomProblem(3, 10, 300, 300), 1},
                      SeparationCase{"random_d3_200_250_k8", testing::randomProblem(4, 3, 200, 250), 8},
                      SeparationCase{"overlapping_d5_400_each", overlappingClasses(5, 5, 400), 1},
                      SeparationCase{"seed_behind_its_nearest_zero", seedBehindItsNearestZero(), 1}),
    [](const ::testing::TestParamInfo<SeparationCase>& info) { return std::string(info.param.name); });

TEST(CandidateSearchThreads, BuildTheSameNetworkOnAnyCount) {
    const testing::Problem p = overlappingClasses(9, 6, 500);
    const Built one = buildWithCandidates(p, 2, 1);
    ASSERT_EQ(one.result, LUMORA_OK);
    for (const int threads : {3, 8}) {
        const Built many = buildWithCandidates(p, 2, threads);
        ASSERT_EQ(many.result, LUMORA_OK) << threads;
        EXPECT_EQ(many.capa1, one.capa1) << threads;
        EXPECT_EQ(many.capa2, one.capa2) << threads;
        EXPECT_EQ(many.capa3, one.capa3) << threads;
    }
}

TEST(CandidateSearchTolerance, TradesTrainingErrorsForFewerNeurons) {
    const testing::Problem p = overlappingClasses(11, 4, 300);
    const Built exact = buildWithCandidates(p, 1);
    const Built tolerant = buildWithCandidates(p, 1, 1, Tolerancia{0.2f, 0.0f});
    ASSERT_EQ(tolerant.result, LUMORA_OK);
    EXPECT_LT(tolerant.H, exact.H);
    EXPECT_GT(trainingErrors(tolerant, p), 0);
}

TEST(CandidateSearchRequest, RunsThroughTheInProcessEntryWithoutThePairTables) {
    // 4000 + 4000 vectors: the exact search's tables and per-pair state
    // alone would take about 1 GB; the candidate search needs a few MB.
    const testing::Problem p = overlappingClasses(13, 3, 4000);
    PeticionDeRed peticion{p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data(), 4, {}, 1};
    const RedConstruida red = calcular_red_en_proceso(peticion, ProgressLines({}, {}));
    ASSERT_EQ(red.resultado, LUMORA_OK);
    EXPECT_GT(red.H, 0);
    EXPECT_EQ(red.capa1.size(), static_cast<std::size_t>(red.H) * (p.n + 1));
    EXPECT_EQ(red.capa2.size(), static_cast<std::size_t>(red.C) * (red.H + 1));
}

}  // namespace
}  // namespace lumora::engine
