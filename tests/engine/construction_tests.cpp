// Internal operations of the construction, tested below the C interface.
#include <algorithm>
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "regions.h"
#include "state.h"
#include "support/problems.h"
#include "support/stdout_capture.h"

namespace lumora::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::Pointwise;

Celda cellWithPairs(std::vector<int32_t> indices, std::vector<int32_t> signos) {
    Celda c;
    c.indices = std::move(indices);
    c.signos = std::move(signos);
    return c;
}

TEST(OutputLayers, CellRowIsAnAndOfItsHalfSpacesNormalised) {
    Construccion s;
    s.H = 4;
    s.celdas.push_back(cellWithPairs({0, 2, 3}, {+1, -1, +1}));
    armar_capa2(s);
    EXPECT_THAT(s.capa2, Pointwise(FloatNear(1e-5f), {-0.86603f, 0.57735f, 0.0f, -0.57735f, 0.57735f}));
}

TEST(OutputLayers, OutputRowIsAnOrOfTheCells) {
    Construccion s;
    for (int c = 0; c < 4; ++c) s.celdas.push_back(cellWithPairs({0}, {+1}));
    armar_capa3(s);
    EXPECT_THAT(s.capa3, ElementsAre(-0.25f, 0.5f, 0.5f, 0.5f, 0.5f));
    s.celdas.resize(1);
    armar_capa3(s);
    EXPECT_THAT(s.capa3, ElementsAre(-0.5f, 1.0f));
}

TEST(Thresholds, FollowFromDminAndTheStrips) {
    Construccion s;
    s.dmin = 1.0f;
    s.strip1 = s.strip0 = 0.5f;
    calcular_zonas(s);
    EXPECT_NEAR(s.T1, 0.12475f, 1e-6f);
    EXPECT_NEAR(s.T0, 0.12475f, 1e-6f);
    EXPECT_NEAR(s.eps, 0.001f, 1e-7f);
    EXPECT_NEAR(s.gap, 0.2505f, 1e-6f);
    EXPECT_LE(s.gap, 0.5f * s.dmin);
}

TEST(Regions, CoveredOneVecsLeaveTheRemainingList) {
    Construccion s;
    s.restantes = {0, 2, 3, 5, 8, 9};
    s.celda_actual.ejemplos = {2, 5, 9};
    quitar_cubiertos(s);
    EXPECT_THAT(s.restantes, ElementsAre(0, 3, 8));
}

}  // namespace
}  // namespace lumora::engine

namespace lumora::engine {
namespace {

// The fast search (counts only, gathered tables, pruning at the bound) must
// choose exactly what building every candidate in full chooses.
struct SearchCase {
    const char* name;
    testing::Problem problem;
};

class FastSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FastSearch, BuildsTheNetworkOfTheExhaustiveSearch) {
    const testing::Problem& p = GetParam().problem;
    Construccion fast;
    Construccion exhaustive;
    exhaustive.busqueda_exhaustiva = true;
    testing::StdoutCapture quiet;
    ASSERT_EQ(construir_red(fast, p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data()),
              kBuilt);
    ASSERT_EQ(construir_red(exhaustive, p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(),
                            p.zeros.data()),
              kBuilt);
    EXPECT_EQ(fast.H, exhaustive.H);
    EXPECT_EQ(fast.capa1, exhaustive.capa1);
    EXPECT_EQ(fast.capa2, exhaustive.capa2);
    EXPECT_EQ(fast.capa3, exhaustive.capa3);
}

testing::Problem withStrips(testing::Problem p, float strip1, float strip0) {
    p.strip1 = strip1;
    p.strip0 = strip0;
    return p;
}

// Components scaled and shifted, so that the search's bounds meet large,
// tiny and negative magnitudes.
testing::Problem scaled(testing::Problem p, float factor, float offset) {
    for (auto* set : {&p.ones, &p.zeros})
        for (float& v : *set) v = v * factor + offset;
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Engine, FastSearch,
    ::testing::Values(SearchCase{"Xor5", testing::xorProblem(5)},
                      SearchCase{"Xor7Partial", testing::xorProblem(7, 40, 30)},
                      SearchCase{"Random3d", testing::randomProblem(21, 3, 60, 40)},
                      SearchCase{"Random12dWideStrips", withStrips(testing::randomProblem(22, 12, 50, 50), 0.9f, 0.8f)},
                      SearchCase{"Random2dNarrowStrips",
                                 withStrips(testing::randomProblem(23, 2, 40, 70), 0.01f, 0.02f)},
                      SearchCase{"LargeShiftedComponents", scaled(testing::randomProblem(24, 4, 50, 50), 1e6f, -3e6f)},
                      SearchCase{"TinyComponents", scaled(testing::randomProblem(25, 6, 50, 50), 1e-7f, 0.0f)},
                      SearchCase{"Sonar", testing::sonarProblem()}),
    [](const auto& info) { return std::string(info.param.name); });

// The networks are identical, bit for bit, for any number of threads: each
// thread keeps its own best and ties go to the earlier candidate.
class ThreadCounts : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ThreadCounts, GiveTheSameNetwork) {
    const testing::Problem& p = GetParam().problem;
    testing::StdoutCapture quiet;
    std::vector<float> expected[3];
    for (const int threads : {1, 2, 3, 8}) {
        Construccion s;
        s.hilos = threads;
        s.trabajo_paralelo = 0;  // every step on every thread, however small
        ASSERT_EQ(construir_red(s, p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data()),
                  kBuilt);
        if (threads == 1) {
            expected[0] = s.capa1;
            expected[1] = s.capa2;
            expected[2] = s.capa3;
            continue;
        }
        EXPECT_EQ(s.capa1, expected[0]) << threads << " threads";
        EXPECT_EQ(s.capa2, expected[1]) << threads << " threads";
        EXPECT_EQ(s.capa3, expected[2]) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engine, ThreadCounts,
    ::testing::Values(SearchCase{"Xor7", testing::xorProblem(7)},
                      SearchCase{"Xor9Partial", testing::xorProblem(9, 150, 150)},
                      SearchCase{"Random10d", testing::randomProblem(31, 10, 200, 150)},
                      SearchCase{"Random3dNarrowStrips", withStrips(testing::randomProblem(32, 3, 120, 160), 0.02f, 0.05f)},
                      SearchCase{"Sonar", testing::sonarProblem()}),
    [](const auto& info) { return std::string(info.param.name); });

// The data checks shared out over threads find what the sequential order
// finds: the first equal pair of 0-vecs in the order (0, 1), (0, 2), ... and
// the same dmin.
TEST(DataChecks, SharedOutOverThreadsFindTheFirstRepeatInOrder) {
    testing::Problem p = testing::randomProblem(41, 3, 50, 60);
    auto copy0 = [&](int from, int to) {
        std::copy_n(p.zeros.begin() + from * p.n, p.n, p.zeros.begin() + to * p.n);
    };
    copy0(10, 20);  // B10 = B20
    copy0(3, 40);   // B3 = B40: the first in order
    for (const int threads : {1, 4}) {
        Construccion s;
        s.hilos = threads;
        s.trabajo_paralelo = 0;
        testing::StdoutCapture capture;
        calcular_tablas(s, p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data());
        EXPECT_EQ(verificar_datos(s), 1);
        EXPECT_EQ(capture.text(), "\nPlease wait\n\nError distancia B,B = 0 en j=3 y k = 40\n") << threads;
    }
    const testing::Problem clean = testing::randomProblem(42, 4, 70, 80);
    float dmin[2];
    for (const int threads : {1, 4}) {
        Construccion s;
        s.hilos = threads;
        s.trabajo_paralelo = 0;
        testing::StdoutCapture quiet;
        calcular_tablas(s, clean.n, clean.numEx(), clean.numXx(), 0.3f, 0.3f, clean.ones.data(), clean.zeros.data());
        EXPECT_EQ(verificar_datos(s), 0);
        dmin[threads == 1 ? 0 : 1] = s.dmin;
    }
    EXPECT_EQ(dmin[0], dmin[1]);
}

}  // namespace
}  // namespace lumora::engine
