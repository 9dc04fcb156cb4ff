// The engine through its C interface, loaded by name as the programs load it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_client.h"

namespace lumora::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::Pointwise;

// Layers are stored row after row, so row i starts at i * cols. In the XOR network layer 1 has 5
// columns, and row 1 is elements 5 to 9. Column 0 of the result is the bias and the weights
// follow. The row is copied out, and i must be below the layer's row count, as nothing here checks
// it.
std::vector<float> row(const BuildOutcome& net, int layer, int i) {
    const int cols = net.shapes[layer].cols;
    const auto begin = net.layers[layer].begin() + static_cast<std::ptrdiff_t>(i) * cols;
    return {begin, begin + cols};
}

// Pointwise also fails when the lengths differ, so a row with a missing or extra column is caught.
// The tolerance is absolute, and its default suits expected values written to four or five
// decimals, such as -0.0756 for -0.0755995.
auto near(std::vector<float> expected, float tolerance = 1e-4f) {
    return Pointwise(FloatNear(tolerance), std::move(expected));
}

// Each layer has one row per neuron and one column more than it has inputs, for the bias. The rows
// of one layer are therefore the inputs of the next: n = 2, H = 4, C = 2 gives 4x3, 2x5 and 1x3.
void expectShapes(const BuildOutcome& net, int n, int H, int C) {
    EXPECT_EQ(net.shapes[0].rows, H);
    EXPECT_EQ(net.shapes[0].cols, n + 1);
    EXPECT_EQ(net.shapes[1].rows, C);
    EXPECT_EQ(net.shapes[1].cols, H + 1);
    EXPECT_EQ(net.shapes[2].rows, 1);
    EXPECT_EQ(net.shapes[2].cols, C + 1);
}

// The smallest problem that builds, with one neuron in each layer, so that each number returned
// can be worked out by hand from d = 5.
TEST(EngineOnSmallProblems, OnePairGivesOneHyperplaneBetweenThem) {
    // a = (1, 2), b = (4, 6): distance 5, direction from b towards a (-0.6, -0.8).
    const Problem p{2, {1, 2}, {4, 6}};
    const auto [net, output] = build(p);
    ASSERT_EQ(net.result, LUMORA_OK);
    expectShapes(net, 2, 1, 1);
    EXPECT_FLOAT_EQ(net.dmin, 5.0f);

    const auto w = row(net, 0, 0);
    // The bias is left out because it depends on the strip. The direction is (a - b) / d = (-3,
    // -4) / 5, a unit vector, which makes an activation a signed distance from the hyperplane.
    EXPECT_THAT(std::vector<float>(w.begin() + 1, w.end()), near({-0.6f, -0.8f}, 1e-6f));
    // The hyperplane lies (0.2495 * Strip0 + 0.0005) * d from b towards a.
    const float activationAtB = w[0] + w[1] * 4 + w[2] * 6;
    // With Strip0 = 0.301 this is -0.0756 * 5 = -0.378, so the 0-vec lies on the negative side.
    // The activation grows by 5 on the way to a and reaches about 4.622 there, which is positive.
    EXPECT_NEAR(activationAtB, -(0.2495f * 0.301f + 0.0005f) * 5.0f, 1e-5f);

    // With a single input, both the cell and the output neuron pass it through: -0.5 + 1 = 0.5
    // fires and -0.5 + 0 does not.
    EXPECT_THAT(net.layers[1], ElementsAre(-0.5f, 1.0f));
    EXPECT_THAT(net.layers[2], ElementsAre(-0.5f, 1.0f));
    // The gains are compared with their closed forms. Here g1 is 2.1972 / 1.505 = 1.46, and it is
    // the one whose expected value contains the strip and the distance.
    EXPECT_NEAR(net.g1, 2.0 * std::log(3.0) / (0.301 * 5.0), 1e-4);
    EXPECT_NEAR(net.g2, 8.0 * std::log(7.0), 1e-4);  // 15.567
    EXPECT_NEAR(net.g3, 36.0 * std::sqrt(2.0), 1e-4);  // 50.912
    EXPECT_EQ(net.hours, 0);
    EXPECT_EQ(net.minutes, 0);
    EXPECT_EQ(net.seconds, 0);
    // One dot is written for each first-layer neuron, here one, with no newline after it.
    EXPECT_EQ(output, "\nPlease wait\n.");
}

// The 1-vecs lie on both sides of the 0-vec, so no single hyperplane can separate them, and each
// gets its own cut and its own cell.
TEST(EngineOnSmallProblems, TwoRegionsOnALine) {
    const Problem p{2, {-1, 0, 1, 0}, {0, 0}};
    const auto [net, output] = build(p);
    ASSERT_EQ(net.result, LUMORA_OK);
    expectShapes(net, 2, 2, 2);
    // The activation is -0.0756 - x: 0.9244 at the 1-vec (-1, 0), -0.0756 at the 0-vec and -1.0756
    // at the other 1-vec, which is left to the second cell.
    EXPECT_THAT(row(net, 0, 0), near({-0.0756f, -1, 0}));
    EXPECT_THAT(row(net, 0, 1), near({-0.0756f, 1, 0}));
    EXPECT_THAT(row(net, 1, 0), near({-0.5f, 1, 0}, 1e-6f));
    EXPECT_THAT(row(net, 1, 1), near({-0.5f, 0, 1}, 1e-6f));
    // The output neuron is an OR of the cells scaled by 1 / sqrt(2). One active cell gives 0.70711
    // - 0.35355 > 0, and none leaves -0.35355.
    EXPECT_THAT(net.layers[2], near({-0.35355f, 0.70711f, 0.70711f}));
    EXPECT_EQ(output, "\nPlease wait\n..");
}

// Each 1-vec needs two hyperplanes, one against each 0-vec. This is the smallest case here in
// which a cell is an AND of several neurons.
TEST(EngineOnSmallProblems, XorInTwoDimensions) {
    const Problem p = xorProblem(2);
    const auto [net, output] = build(p);
    ASSERT_EQ(net.result, LUMORA_OK);
    expectShapes(net, 2, 4, 2);
    EXPECT_THAT(row(net, 0, 0), near({-0.0756f, 0, 1}));
    EXPECT_THAT(row(net, 0, 1), near({0.9244f, -1, 0}));
    EXPECT_THAT(row(net, 0, 2), near({-0.0756f, 1, 0}));
    EXPECT_THAT(row(net, 0, 3), near({0.9244f, 0, -1}));
    // The bias is (0.5 - 2) / sqrt(2), so both neurons must fire. At (0, 1) they do, and the sum
    // is 1.41421 - 1.06066 = 0.35355. At (1, 1) only the first does, and 0.70711 - 1.06066 is
    // negative.
    EXPECT_THAT(row(net, 1, 0), near({-1.06066f, 0.70711f, 0.70711f, 0, 0}));
    EXPECT_THAT(row(net, 1, 1), near({-1.06066f, 0, 0, 0.70711f, 0.70711f}));
    EXPECT_THAT(net.layers[2], near({-0.35355f, 0.70711f, 0.70711f}));
    EXPECT_FLOAT_EQ(net.dmin, 1.0f);
    EXPECT_EQ(output, "\nPlease wait\n....");
}

TEST(EngineOnSmallProblems, LaterCellsReuseNeuronsAndReductionDropsOthers) {
    // On this data one first-layer neuron serves two cells and another is used
    // by no cell after reduction: it stays in layer 1 with an all-zero column.
    const Problem p = randomProblem(13, 2, 6, 6);
    const auto [net, output] = build(p);
    ASSERT_EQ(net.result, LUMORA_OK);
    const int H = net.shapes[0].rows;
    const int C = net.shapes[1].rows;
    int shared = 0, unused = 0;
    // Counting starts at 1 because column 0 of a cell row is the bias; h is then the column of
    // first-layer neuron h - 1. The uses of a neuron are the cells whose weight for it is not
    // zero.
    for (int h = 1; h <= H; ++h) {
        int uses = 0;
        for (int c = 0; c < C; ++c) uses += row(net, 1, c)[h] != 0.0f;
        shared += uses > 1;
        unused += uses == 0;
    }
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(unused, 1);
    // The neuron that no cell uses has its dot too, so the dots match the rows of layer 1 and not
    // the number of neurons in use.
    EXPECT_EQ(std::count(output.begin(), output.end(), '.'), H);
}

// The text is compared whole, so each case fixes both which repeat is reported and the exact
// wording, line breaks included.
struct RepeatCase {
    const char* name;
    Problem problem;
    const char* text;
};

const char* const kOneZero =
    "\nPlease wait\n\nInconsistent data file!:\nOutput 1 and output 0 vectors are required to be "
    "different.\nEliminate repeats in the input file and try again.\n";
const char* const kOneOne =
    "\nPlease wait\n\nInconsistent data file!:\nOutput 1 vectors are required to be different.\n"
    "Eliminate repeats in the input file and try again.\n";

// GoogleTest finds this overload through the argument's namespace and prints the case name in its
// messages; without it, it would dump the bytes of the struct.
void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

class RepeatedVectors : public ::testing::TestWithParam<RepeatCase> {};

// This calls the interface directly instead of through build(), because the outputs must hold
// known values before the call to show that a rejected call leaves them as they were.
TEST_P(RepeatedVectors, AreRejectedWithTheirTextAndNoOutput) {
    const Problem& p = GetParam().problem;
    StdoutCapture capture;
    // Nine 16-bit outputs in argument order: columns and rows of the three layers, then hours,
    // minutes and seconds. The four reals are dmin, g1, g2 and g3. No shape or time can be -7, so
    // a surviving -7 means the output was not written.
    int16_t shapes[9];
    float reals[4];
    std::fill(std::begin(shapes), std::end(shapes), int16_t{-7});
    std::fill(std::begin(reals), std::end(reals), -7.0f);
    const int32_t result = engine().calcularRed()(
        p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data(), &shapes[0], &shapes[1],
        &shapes[2], &shapes[3], &shapes[4], &shapes[5], &shapes[6], &shapes[7], &shapes[8], &reals[0], &reals[1],
        &reals[2], &reals[3], nullptr, nullptr, nullptr);
    EXPECT_EQ(result, LUMORA_INCONSISTENT);
    EXPECT_EQ(capture.text(), GetParam().text);
    EXPECT_THAT(shapes, ::testing::Each(int16_t{-7}));
    EXPECT_THAT(reals, ::testing::Each(-7.0f));
    float untouched = -7.0f;
    // One float stands in for all three buffers. That is enough because a call with nothing held
    // copies nothing, which the next line confirms.
    EXPECT_EQ(engine().obtenerCapas()(&untouched, &untouched, &untouched), LUMORA_INCONSISTENT);
    EXPECT_EQ(untouched, -7.0f);
}

// The second case repeats a vector in both sets and expects the 1-vec message, which fixes the
// order of the checks. The last has two repeated 0-vec pairs, (0, 2) and (1, 3), and expects the
// one with the lower first index. Indices in the texts count from 0.
INSTANTIATE_TEST_SUITE_P(
    Engine, RepeatedVectors,
    ::testing::Values(
        RepeatCase{"OneVecEqualsZeroVec", {2, {0, 0, 1, 1}, {5, 5, 1, 1}}, kOneZero},
        RepeatCase{"OneVecsCheckedBeforeZeroVecs", {2, {0, 1, 0, 1}, {3, 3, 3, 3}}, kOneOne},
        RepeatCase{"ZeroVecsAtTwoAndFive",
                   {2, {9, 9}, {0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 2, 0}},
                   "\nPlease wait\n\nError distancia B,B = 0 en j=2 y k = 5\n"},
        RepeatCase{"FirstZeroPairInOrder",
                   {2, {9, 9}, {0, 0, 1, 0, 0, 0, 1, 0}},
                   "\nPlease wait\n\nError distancia B,B = 0 en j=0 y k = 2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineResult, ObtenerCapasCopiesExactlyTheAnnouncedShapes) {
    const Problem p = randomProblem(7, 3, 6, 5);
    StdoutCapture capture;
    int16_t c1, r1, c2, r2, c3, r3, h, m, s;
    float dmin, g1, g2, g3;
    ASSERT_EQ(engine().calcularRed()(p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data(),
                                     &c1, &r1, &c2, &r2, &c3, &r3, &h, &m, &s, &dmin, &g1, &g2, &g3, nullptr,
                                     nullptr, nullptr),
              LUMORA_OK);
    constexpr float sentinel = 12345.0f;
    const auto size = [](int16_t rows, int16_t cols) { return static_cast<size_t>(rows) * cols; };
    // Each buffer is 8 floats longer than its announced layer and filled with the sentinel. A copy
    // that is too short leaves a sentinel inside the layer, and one that is too long overwrites
    // the tail.
    std::vector<float> l1(size(r1, c1) + 8, sentinel), l2(size(r2, c2) + 8, sentinel), l3(size(r3, c3) + 8, sentinel);
    EXPECT_EQ(engine().obtenerCapas()(l1.data(), l2.data(), l3.data()), LUMORA_OK);
    for (auto* layer : {&l1, &l2, &l3}) {
        const auto tail = layer->end() - 8;
        EXPECT_TRUE(std::none_of(layer->begin(), tail, [](float v) { return v == sentinel; }));
        EXPECT_TRUE(std::all_of(tail, layer->end(), [](float v) { return v == sentinel; }));
    }
    // The result was released: a second collection finds nothing.
    EXPECT_EQ(engine().obtenerCapas()(l1.data(), l2.data(), l3.data()), LUMORA_INCONSISTENT);
}

// A missing output pointer is refused before any work: no text, no output
// written, nothing held.
class MissingOutput : public ::testing::TestWithParam<int> {};

// The parameter is the position of the output among the 13 pointers: 0 to 8 select a 16-bit output
// and 9 to 12 a real, so 10 clears r[1], which is g1. The other twelve stay valid and must keep
// their -7.
TEST_P(MissingOutput, IsRefusedBeforeTheBuildAndWritesNothing) {
    const Problem p = xorProblem(3);
    int16_t shapes[9];
    float reals[4];
    std::fill(std::begin(shapes), std::end(shapes), int16_t{-7});
    std::fill(std::begin(reals), std::end(reals), -7.0f);
    int16_t* s[9];
    float* r[4];
    for (int i = 0; i < 9; ++i) s[i] = &shapes[i];
    for (int i = 0; i < 4; ++i) r[i] = &reals[i];
    const int missing = GetParam();
    if (missing < 9) s[missing] = nullptr;
    else r[missing - 9] = nullptr;
    StdoutCapture capture;
    const int32_t result = engine().calcularRed()(p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(),
                                                  p.zeros.data(), s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7],
                                                  s[8], r[0], r[1], r[2], r[3], nullptr, nullptr, nullptr);
    EXPECT_EQ(result, LUMORA_NO_PROGRESS);
    EXPECT_EQ(capture.text(), "");
    EXPECT_THAT(shapes, ::testing::Each(int16_t{-7}));
    EXPECT_THAT(reals, ::testing::Each(-7.0f));
    float untouched = -7.0f;
    EXPECT_EQ(engine().obtenerCapas()(&untouched, &untouched, &untouched), LUMORA_INCONSISTENT);
    EXPECT_EQ(untouched, -7.0f);
}

// The names must follow the argument order of CalcularRed, because the test parameter is used
// directly as the index. They become part of the test names, so they may hold only letters, digits
// and underscores.
std::string outputName(const ::testing::TestParamInfo<int>& info) {
    static const char* const kOutputs[] = {"capa1Cols", "capa1Rows", "capa2Cols", "capa2Rows", "capa3Cols",
                                           "capa3Rows", "hours",     "minutes",   "seconds",   "dmin",
                                           "g1",        "g2",        "g3"};
    return kOutputs[info.param];
}

// The end of Range is excluded, so this runs 0 to 12, one test for each output pointer.
INSTANTIATE_TEST_SUITE_P(Engine, MissingOutput, ::testing::Range(0, 13), outputName);

TEST(EngineResult, ObtenerCapasWithAMissingBufferKeepsTheResult) {
    const Problem p{2, {1, 2}, {4, 6}};
    StdoutCapture capture;
    // One neuron in each layer and n = 2 give layers of 1x3, 1x2 and 1x2, so these buffers fit
    // exactly.
    float l1[3], l2[2], l3[2];
    int16_t sh[9];
    float re[4];
    ASSERT_EQ(engine().calcularRed()(p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data(),
                                     &sh[0], &sh[1], &sh[2], &sh[3], &sh[4], &sh[5], &sh[6], &sh[7], &sh[8], &re[0],
                                     &re[1], &re[2], &re[3], nullptr, nullptr, nullptr),
              LUMORA_OK);
    float* const buffers[3] = {l1, l2, l3};
    for (int missing = 0; missing < 3; ++missing) {
        float* b[3] = {buffers[0], buffers[1], buffers[2]};
        b[missing] = nullptr;
        // When l2 or l3 is the missing one, l1 is still passed. Its first element staying -7 shows
        // that the pointers are checked before the first layer is copied.
        std::fill(std::begin(l1), std::end(l1), -7.0f);
        EXPECT_NE(engine().obtenerCapas()(b[0], b[1], b[2]), LUMORA_OK) << missing;
        EXPECT_EQ(l1[0], -7.0f) << missing;  // nothing copied
    }
    EXPECT_EQ(engine().obtenerCapas()(nullptr, nullptr, nullptr), LUMORA_NO_PROGRESS);
    // The refused calls above must not release the result. This call collects it, and the
    // direction -0.6 shows that it is the network built at the start.
    EXPECT_EQ(engine().obtenerCapas()(l1, l2, l3), LUMORA_OK);  // still held
    EXPECT_NEAR(l1[1], -0.6f, 1e-6f);
}

// The first result is deliberately left uncollected. The two problems differ in n, so their first
// layers have different widths and cannot be mistaken for each other.
TEST(EngineResult, AnUncollectedResultIsReplacedByTheNextBuild) {
    StdoutCapture capture;
    int16_t shapes[9];
    float reals[4];
    auto calcular = [&](const Problem& p) {
        return engine().calcularRed()(p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data(),
                                      &shapes[0], &shapes[1], &shapes[2], &shapes[3], &shapes[4], &shapes[5],
                                      &shapes[6], &shapes[7], &shapes[8], &reals[0], &reals[1], &reals[2],
                                      &reals[3], nullptr, nullptr, nullptr);
    };
    ASSERT_EQ(calcular(xorProblem(3)), LUMORA_OK);
    const Problem second{2, {1, 2}, {4, 6}};
    ASSERT_EQ(calcular(second), LUMORA_OK);
    EXPECT_EQ(shapes[1], 1);  // H of the second build
    // Sized for the second network alone, 1x3, 1x2 and 1x2. A row of the first network's layer 1
    // would already take 4 floats.
    float l1[3], l2[2], l3[2];
    EXPECT_EQ(engine().obtenerCapas()(l1, l2, l3), LUMORA_OK);
    EXPECT_NEAR(l1[1], -0.6f, 1e-6f);
}

TEST(EngineResult, LeavesStandardOutputOpen) {
    const Problem p = xorProblem(2);
    StdoutCapture capture;
    ASSERT_EQ(runEngine(engine(), {p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data()})
                  .result,
              LUMORA_OK);
    // A successful printf may only have filled the stream's buffer, so the flush below is what
    // proves that the descriptor still accepts output. The expected ending also shows that the
    // engine's four dots come first and are not lost.
    EXPECT_GE(std::printf("still here\n"), 0);
    EXPECT_EQ(std::fflush(stdout), 0);
    EXPECT_THAT(capture.text(), ::testing::EndsWith("....still here\n"));
}

struct StopCase {
    const char* name;
    Problem problem;
    int32_t result;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StoppedBuilds : public ::testing::TestWithParam<StopCase> {};

// A build that stops must leave nothing to collect, whatever its code. The lone float buffer also
// shows that no part of an unfinished network is handed out.
TEST_P(StoppedBuilds, ReturnTheirCodeAndHoldNothing) {
    const auto [net, output] = build(GetParam().problem);
    EXPECT_EQ(net.result, GetParam().result);
    float untouched = -7.0f;
    EXPECT_EQ(engine().obtenerCapas()(&untouched, &untouched, &untouched), LUMORA_INCONSISTENT);
    EXPECT_EQ(untouched, -7.0f);
}

Problem withStrips(Problem p, float strip1, float strip0) {
    p.strip1 = strip1;
    p.strip0 = strip0;
    return p;
}

// One 1-vec and one 0-vec of 32767 components, the largest n an int16_t can hold. The first layer
// would need 32768 columns, one more than its shape output can report.
Problem wideVectors() {
    // n + 1 columns would not fit a 16-bit shape.
    Problem p;
    p.n = 32767;
    p.ones.assign(32767, 0.0f);
    p.zeros.assign(32767, 1.0f);
    return p;
}

// A 32-bit float near 2,000,000, the squared length of (1000, 1000), moves in steps of 0.125,
// which is coarse beside squared distances of at most 2 within the unit square.
Problem farFromTheOrigin() {
    // Random labels on vectors within a unit square at (1000, 1000): the
    // 32-bit tables lose the distances between them, so that a cut stops
    // excluding any 0-vec; the build must stop there, not add the same cut
    // up to the largest layer.
    Problem p = randomProblem(7, 2, 20, 20);
    for (float& x : p.ones) x += 1000.0f;
    for (float& x : p.zeros) x += 1000.0f;
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Engine, StoppedBuilds,
    ::testing::Values(StopCase{"NoCutWithNaNStrips", withStrips(xorProblem(3), NAN, NAN), LUMORA_NO_PROGRESS},
                      StopCase{"NoCutWithStripsBeyondOne", withStrips(xorProblem(3), 3.0f, 3.0f),
                               LUMORA_NO_PROGRESS},
                      StopCase{"NoVectors", Problem{2, {}, {}}, LUMORA_NO_PROGRESS},
                      StopCase{"CutsThatKeepEveryZeroVec", farFromTheOrigin(), LUMORA_NO_PROGRESS},
                      StopCase{"ShapeBeyondSixteenBits", wideVectors(), LUMORA_TOO_LARGE}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit is set in a forked child because it would otherwise hold for the tests that follow.
// The child reports through a pipe that replaces its standard output, and the parent checks both
// the text and the exit code.
TEST(EngineResult, AllocationFailureReturnsThreeAndTheHostGoesOn) {
#if defined(LUMORA_SANITIZED)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
    // Run in a child whose address space is too small for the tables.
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipefd[0]);
        dup2(pipefd[1], 1);
        // The library is loaded and the vectors are generated before the limit is set, so the
        // allocation that fails is one made during the build.
        const EngineLibrary& library = engine();
        Problem p = randomProblem(3, 2, 12000, 12000);  // about 2.3 GB of tables
        const rlimit limit{512L << 20, 512L << 20};
        setrlimit(RLIMIT_AS, &limit);
        const BuildOutcome out =
            runEngine(library, {p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data()});
        float nothing = 0;
        const int32_t held = library.obtenerCapas()(&nothing, &nothing, &nothing);
        std::printf("result %d held %d\n", out.result, held);
        // _exit does not flush stdio buffers, so the text has to be pushed into the pipe first.
        // _exit itself keeps the child from running on into the parent's remaining tests and exit
        // handlers.
        std::fflush(stdout);
        _exit(42);
    }
    // The parent's copy of the write end must be closed, or read() would not report the end of the
    // data after the child has gone. Reading to the end before waitpid also means the child cannot
    // block on a full pipe while the parent waits for it.
    close(pipefd[1]);
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(pipefd[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    close(pipefd[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);  // the host process was not ended
    EXPECT_EQ(text, "Memory overflow. 3\nresult 3 held 1\n");
}

// Properties of every successful build, on generated data.
struct RandomCase {
    unsigned seed;
    int16_t n;
    int ones;
    int zeros;
    float strip1;
    float strip0;
};

// The strips are not part of the name, so two cases that differ only in them would clash; the
// distinct seeds keep the names apart. The first case becomes n2_30x30_seed1.
std::string caseName(const RandomCase& c) {
    char name[64];
    std::snprintf(name, sizeof name, "n%d_%dx%d_seed%u", c.n, c.ones, c.zeros, c.seed);
    return name;
}

void PrintTo(const RandomCase& c, std::ostream* os) { *os << caseName(c); }

class BuiltNetworks : public ::testing::TestWithParam<RandomCase> {};

// Checks what must hold for any data: the training vectors are classified correctly, the shapes
// agree with each other, the weights have their closed form, and a repeated build gives the same
// result.
TEST_P(BuiltNetworks, SeparateEverySelectedVectorAndKeepTheirShape) {
    const RandomCase c = GetParam();
    const Problem p = withStrips(randomProblem(c.seed, c.n, c.ones, c.zeros), c.strip1, c.strip0);
    const auto [net, output] = build(p);
    ASSERT_EQ(net.result, LUMORA_OK);
    const int H = net.shapes[0].rows;
    const int C = net.shapes[1].rows;
    expectShapes(net, c.n, H, C);
    EXPECT_EQ(std::count(output.begin(), output.end(), '.'), H);

    for (int i = 0; i < p.numEx(); ++i)
        EXPECT_EQ(heavisideOutput(net, std::span(p.ones).subspan(static_cast<size_t>(i) * c.n, c.n)), 1)
            << "1-vec " << i;
    for (int j = 0; j < p.numXx(); ++j)
        EXPECT_EQ(heavisideOutput(net, std::span(p.zeros).subspan(static_cast<size_t>(j) * c.n, c.n)), 0)
            << "0-vec " << j;

    // Each cell row: weights of +-1/sqrt(K) on its pairs, zero elsewhere (a neuron
    // no cell uses keeps an all-zero column), bias (0.5 - plus pairs) / sqrt(K).
    for (int cell = 0; cell < C; ++cell) {
        const auto r = row(net, 1, cell);
        // K counts the neurons the cell uses and plus those it needs active; the rest must be
        // inactive. With K = 2 and plus = 1 the bias is -0.35355: the plus neuron alone gives
        // 0.35355, and both together give -0.35355.
        const int K = static_cast<int>(std::count_if(r.begin() + 1, r.end(), [](float v) { return v != 0; }));
        const int plus = static_cast<int>(std::count_if(r.begin() + 1, r.end(), [](float v) { return v > 0; }));
        // A cell without any neuron would also make the divisions by sqrt(K) below meaningless, so
        // the test stops here.
        ASSERT_GT(K, 0);
        for (int h = 1; h <= H; ++h) {
            if (r[h] != 0) {
                EXPECT_NEAR(std::fabs(r[h]), 1.0 / std::sqrt(K), 1e-6);
            }
        }
        EXPECT_NEAR(r[0], (0.5 - plus) / std::sqrt(K), 1e-5);
    }
    EXPECT_NEAR(net.layers[2][0], -0.5 / std::sqrt(C), 1e-6);

    // A second build of the same data gives the same network, bit for bit.
    const auto again = build(p).outcome;
    // Exact comparison on purpose: a result that depended on the order in which threads finish
    // could differ in the last bits and would fail here.
    for (int layer = 0; layer < 3; ++layer) EXPECT_EQ(again.layers[layer], net.layers[layer]);
}

// Besides ordinary mixes, the cases take the strips close to both ends of (0, 1) in opposite
// directions, and the last two have a single 1-vec and a single 0-vec.
INSTANTIATE_TEST_SUITE_P(Engine, BuiltNetworks,
                         ::testing::Values(RandomCase{1, 2, 30, 30, 0.311f, 0.301f},
                                           RandomCase{2, 3, 50, 20, 0.311f, 0.301f},
                                           RandomCase{3, 5, 20, 60, 0.5f, 0.5f},
                                           RandomCase{4, 10, 80, 80, 0.001f, 0.999f},
                                           RandomCase{5, 20, 100, 40, 0.999f, 0.001f},
                                           RandomCase{6, 2, 1, 40, 0.311f, 0.301f},
                                           RandomCase{7, 4, 40, 1, 0.311f, 0.301f}),
                         [](const auto& info) { return caseName(info.param); });

// The dimension d is also the vector length, so vector i starts at i * d. The data is not random,
// so a failure is identified by its dimension alone.
TEST(BuiltNetworks, SeparateTheParityProblems) {
    for (int d = 3; d <= 6; ++d) {
        const Problem p = xorProblem(d);
        const auto [net, output] = build(p);
        ASSERT_EQ(net.result, LUMORA_OK) << "dimension " << d;
        for (int i = 0; i < p.numEx(); ++i)
            EXPECT_EQ(heavisideOutput(net, std::span(p.ones).subspan(static_cast<size_t>(i) * d, d)), 1);
        for (int j = 0; j < p.numXx(); ++j)
            EXPECT_EQ(heavisideOutput(net, std::span(p.zeros).subspan(static_cast<size_t>(j) * d, d)), 0);
    }
}

}  // namespace
}  // namespace lumora::testing

namespace lumora::testing {
namespace {

// Sets an environment variable for one scope and puts back what was there.
class ScopedEnv {
public:
    // The old value is copied because setenv may invalidate the pointer that getenv returned. The
    // name is kept as a pointer only, so it must outlive the object; the callers pass string
    // literals.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // An empty saved_ means that the variable did not exist, which is different from existing
        // with an empty value, so it is removed and not set to "".
        if (saved_) setenv(name_, saved_->c_str(), 1);
        else unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after a later scope had changed
    // it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// A build whose progress lines go to a pipe that a second thread drains.
struct ProgressRun {
    Built built;
    std::vector<std::string> lines;
};

// The reader has to run during the build, because a pipe holds a limited amount and lines that do
// not fit are dropped. It touches text until join() returns, so the lines are split only after
// that.
ProgressRun buildWithProgress(const Problem& p) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::string text;
    std::thread reader([&] {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    });
    ProgressRun run;
    {
        // The inner scope takes the descriptor number out of the environment before it is closed,
        // so no later build writes to a number that may by then belong to something else.
        const ScopedEnv fd("LUMORA_PROGRESS_FD", std::to_string(fds[1]));
        run.built = build(p);
    }
    // Closing the write end is what ends the reader's loop; joining before this would wait for
    // ever.
    close(fds[1]);
    reader.join();
    close(fds[0]);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

// Skips the leading word and reads integers until something else follows: "start 60 50 4" gives
// 60, 50, 4. Without a space, find returns npos, and npos + 1 wraps to 0, so the whole line is
// parsed.
std::vector<int> numbersOf(const std::string& line) {
    std::istringstream in(line.substr(line.find(' ') + 1));
    std::vector<int> numbers;
    for (int v = 0; in >> v;) numbers.push_back(v);
    return numbers;
}

TEST(ProgressLines, FollowTheBuildWithoutChangingItsTextOrNetwork) {
    const Problem p = randomProblem(17, 4, 60, 50);
    const Built plain = build(p);
    const ProgressRun run = buildWithProgress(p);
    ASSERT_EQ(run.built.outcome.result, LUMORA_OK);
    EXPECT_EQ(run.built.output, plain.output);  // "Please wait" and the dots, as without the lines
    for (int layer = 0; layer < 3; ++layer) EXPECT_EQ(run.built.outcome.layers[layer], plain.outcome.layers[layer]);

    // A start line, at least one step and an end line. This also guarantees that the loop below
    // runs, so last is filled when it is read afterwards.
    ASSERT_GE(run.lines.size(), 3u);
    EXPECT_THAT(run.lines.front(), ::testing::StartsWith("start 60 50 "));
    EXPECT_EQ(run.lines.back(), "end 0");
    int covered = 0;
    std::vector<int> last;
    for (std::size_t i = 1; i + 1 < run.lines.size(); ++i) {
        ASSERT_THAT(run.lines[i], ::testing::StartsWith("step ")) << i;
        last = numbersOf(run.lines[i]);
        // The six numbers are 1-vecs covered, all 1-vecs, a count of 0-vecs that stays within
        // their total, all 0-vecs, and the neurons of layers 1 and 2 so far.
        ASSERT_EQ(last.size(), 6u) << run.lines[i];
        EXPECT_GE(last[0], covered) << run.lines[i];  // covered 1-vecs never fall back
        covered = last[0];
        EXPECT_EQ(last[1], 60);
        EXPECT_LE(last[2], last[3]);
        EXPECT_EQ(last[3], 50);
    }
    // The last step line is the whole network.
    EXPECT_EQ(last[0], 60);
    EXPECT_EQ(last[4], run.built.outcome.shapes[0].rows);
    EXPECT_EQ(last[5], run.built.outcome.shapes[1].rows);
}

TEST(ProgressLines, ARefusedCallWritesOnlyItsEnd) {
    Problem p = xorProblem(3);
    p.strip1 = 0.0f;
    const ProgressRun run = buildWithProgress(p);
    EXPECT_EQ(run.built.outcome.result, LUMORA_NO_PROGRESS);
    // There is no start line because the strip is refused before the build begins, but a reader
    // still learns that the call has ended and with which result.
    EXPECT_THAT(run.lines, ElementsAre("end 2"));
}

TEST(ProgressLines, AReaderThatHasGoneNeitherStopsTheBuildNorEndsTheHost) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);  // writes now fail with EPIPE, and would raise SIGPIPE
    const ScopedEnv fd("LUMORA_PROGRESS_FD", std::to_string(fds[1]));
    const Built built = build(xorProblem(4));
    close(fds[1]);
    EXPECT_EQ(built.outcome.result, LUMORA_OK);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE that was only blocked during the writes would still be pending here and would
    // strike once unblocked, so surviving the build is not enough.
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST(ProgressLines, APipeNobodyReadsDropsLinesAndNeverStallsTheBuild) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Filled to the brim, then blocking again: a plain write would wait for ever.
    const int flags = fcntl(fds[1], F_GETFL);
    // Non-blocking mode lets the filling loops end with an error once the pipe is full. The
    // original flags are put back afterwards, so the engine is handed an ordinary blocking
    // descriptor.
    fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (write(fds[1], block.data(), block.size()) > 0) {
    }
    // A 4096-byte write to a pipe is all or nothing, so the first loop can stop with a little room
    // left. Single bytes use it up.
    while (write(fds[1], "x", 1) > 0) {
    }
    fcntl(fds[1], F_SETFL, flags);
    const ScopedEnv fd("LUMORA_PROGRESS_FD", std::to_string(fds[1]));
    const Built built = build(randomProblem(5, 3, 40, 40));
    // The read end stays open until the build is over. Closed earlier, writes would fail with
    // EPIPE and the full pipe would not be tested.
    close(fds[1]);
    close(fds[0]);
    EXPECT_EQ(built.outcome.result, LUMORA_OK);
}

// LUMORA_THREADS caps the threads of the build that CalcularRed runs, read
// at every call; the start line says how many it may use.
TEST(ThreadCapThroughCalcularRed, IsTheCountTheBuildRunsWith) {
    cpu_set_t affinity;
    CPU_ZERO(&affinity);
    ASSERT_EQ(sched_getaffinity(0, sizeof affinity, &affinity), 0);
    // Counts the processors this process may run on, which can be fewer than the machine has. With
    // only one, the cap of 2 below still has to give 1.
    const int available = CPU_COUNT(&affinity);
    const Problem p = randomProblem(19, 3, 30, 30);
    auto startThreads = [&] {
        const ProgressRun run = buildWithProgress(p);
        EXPECT_EQ(run.built.outcome.result, LUMORA_OK);
        // The third number of the start line is the thread count. Without any line the result is
        // -1, which no expectation below accepts.
        return run.lines.empty() ? -1 : numbersOf(run.lines.front()).at(2);
    };
    {
        const ScopedEnv cap("LUMORA_THREADS", "1");
        EXPECT_EQ(startThreads(), 1);
    }
    {
        const ScopedEnv cap("LUMORA_THREADS", "2");
        EXPECT_EQ(startThreads(), std::min(2, available));
    }
    int uncapped = 0;
    {
        const ScopedEnv cap("LUMORA_THREADS", "0");  // no cap
        uncapped = startThreads();
    }
    EXPECT_GE(uncapped, 1);
    EXPECT_LE(uncapped, available);
    {
        const ScopedEnv cap("LUMORA_THREADS", "100000");  // a cap, never more than the process may use
        EXPECT_EQ(startThreads(), uncapped);
    }
}

// Strips outside (0, 1) give thresholds that cannot separate anything; such
// a call is refused before any work, like a missing output.
struct StripCase {
    const char* name;
    float strip1;
    float strip0;
};

void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }

class StripsOutsideZeroOne : public ::testing::TestWithParam<StripCase> {};

// The data is a problem that builds with ordinary strips, so the refusal can only come from the
// strip under test. The -7 values show that nothing is written, as for a missing output.
TEST_P(StripsOutsideZeroOne, AreRefusedBeforeTheBuildAndWriteNothing) {
    Problem p = xorProblem(3);
    p.strip1 = GetParam().strip1;
    p.strip0 = GetParam().strip0;
    int16_t shapes[9];
    float reals[4];
    std::fill(std::begin(shapes), std::end(shapes), int16_t{-7});
    std::fill(std::begin(reals), std::end(reals), -7.0f);
    StdoutCapture capture;
    const int32_t result = engine().calcularRed()(
        p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data(), &shapes[0], &shapes[1],
        &shapes[2], &shapes[3], &shapes[4], &shapes[5], &shapes[6], &shapes[7], &shapes[8], &reals[0], &reals[1],
        &reals[2], &reals[3], nullptr, nullptr, nullptr);
    EXPECT_EQ(result, LUMORA_NO_PROGRESS);
    EXPECT_EQ(capture.text(), "");
    EXPECT_THAT(shapes, ::testing::Each(int16_t{-7}));
    EXPECT_THAT(reals, ::testing::Each(-7.0f));
    float untouched = -7.0f;
    EXPECT_EQ(engine().obtenerCapas()(&untouched, &untouched, &untouched), LUMORA_INCONSISTENT);
    EXPECT_EQ(untouched, -7.0f);
}

// Both ends of the interval are excluded. NaN is listed because it compares false with any bound,
// so a check written as "refuse if <= 0 or >= 1" would let it through. Negative zero compares
// equal to zero and is refused with it.
INSTANTIATE_TEST_SUITE_P(
    Engine, StripsOutsideZeroOne,
    ::testing::Values(StripCase{"Strip1Zero", 0.0f, 0.301f}, StripCase{"Strip1Negative", -0.5f, 0.301f},
                      StripCase{"Strip0Zero", 0.311f, 0.0f}, StripCase{"Strip0One", 0.311f, 1.0f},
                      StripCase{"Strip1AboveOne", 1.5f, 0.301f}, StripCase{"Strip0Infinite", 0.311f, INFINITY},
                      StripCase{"Strip1NaN", NAN, 0.301f}, StripCase{"Strip0NegativeZero", 0.311f, -0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// The narrowest and widest strips the window offers still build.
TEST(StripsInsideZeroOne, BuildAtTheirLimits) {
    for (const auto& [strip1, strip0] : {std::pair{0.001f, 0.001f}, std::pair{0.999f, 0.999f}}) {
        Problem p = xorProblem(3);
        p.strip1 = strip1;
        p.strip0 = strip0;
        EXPECT_EQ(build(p).outcome.result, LUMORA_OK) << strip1;
    }
}

}  // namespace
}  // namespace lumora::testing
