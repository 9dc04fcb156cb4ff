// Internal operations of the construction, tested below the C interface.
#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pair_kernels.h"
#include "regions.h"
#include "state.h"
#include "support/problems.h"
#include "support/stdout_capture.h"
#include "workers.h"

namespace lumora::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::Pointwise;

// Index and sign share a position: neuron indices[i] is taken on the side signos[i], so both lists
// need the same length.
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
    // With C cells the bias is -0.5/sqrt(C) and each weight 1/sqrt(C): -0.25 and 0.5 for four
    // cells, exact in binary, so no tolerance is needed.
    for (int c = 0; c < 4; ++c) s.celdas.push_back(cellWithPairs({0}, {+1}));
    armar_capa3(s);
    EXPECT_THAT(s.capa3, ElementsAre(-0.25f, 0.5f, 0.5f, 0.5f, 0.5f));
    // Called again on the same state, armar_capa3 has to replace the row; appending would leave
    // seven values instead of two.
    s.celdas.resize(1);
    armar_capa3(s);
    EXPECT_THAT(s.capa3, ElementsAre(-0.5f, 1.0f));
}

TEST(Thresholds, FollowFromDminAndTheStrips) {
    Construccion s;
    s.dmin = 1.0f;
    s.strip1 = s.strip0 = 0.5f;
    calcular_zonas(s);
    // 0.12475 is 0.2495 x 0.5 x dmin. The gap below equals T1 + T0 + eps = 0.12475 + 0.12475 +
    // 0.001 = 0.2505, which stays within half the smallest distance.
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
    // Becomes the last part of the test's name, where gtest accepts only letters, digits and
    // underscores and wants no duplicates.
    const char* name;
    testing::Problem problem;
};

// gtest finds this by argument type when it prints the parameter; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class FastSearch : public ::testing::TestWithParam<SearchCase> {};

// Builds the same data twice, on states that differ only in busqueda_exhaustiva, and compares the
// layers with exact float equality, so that no tolerance can hide a different choice of cut.
TEST_P(FastSearch, BuildsTheNetworkOfTheExhaustiveSearch) {
    const testing::Problem& p = GetParam().problem;
    Construccion fast;
    Construccion exhaustive;
    exhaustive.busqueda_exhaustiva = true;
    testing::StdoutCapture quiet;
    ASSERT_EQ(construir_red(fast, p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data()),
              LUMORA_OK);
    ASSERT_EQ(construir_red(exhaustive, p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(),
                            p.zeros.data()),
              LUMORA_OK);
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
    // Both sets get the same map, so labels and relative positions stay as they were, up to
    // rounding. With factor 1e6 and offset -3e6 a component of 0.5 becomes -2500000.
    for (auto* set : {&p.ones, &p.zeros})
        for (float& v : *set) v = v * factor + offset;
    return p;
}

// Points of an integer lattice labelled by the parity of their coordinates'
// sum: many pairs share their direction and distance, so counts tie often
// and the search's order settles the step.
testing::Problem latticeParity(int side, int dimension) {
    testing::Problem p;
    p.n = static_cast<int16_t>(dimension);
    int points = 1;
    for (int k = 0; k < dimension; ++k) points *= side;
    // Each index is one point, its coordinates the digits of the index in base side, lowest first.
    // With side 4 and dimension 3, index 27 gives 3, 2, 1; the sum 6 is even, so the point goes to
    // the 0-vecs.
    for (int index = 0; index < points; ++index) {
        std::vector<float> v;
        int sum = 0;
        for (int k = 0, rest = index; k < dimension; ++k, rest /= side) {
            v.push_back(static_cast<float>(rest % side));
            sum += rest % side;
        }
        auto& set = sum % 2 == 1 ? p.ones : p.zeros;
        set.insert(set.end(), v.begin(), v.end());
    }
    return p;
}

// Each 0-vec is the mirror image of a 1-vec across the plane x0 = 0, so
// every cut has a twin of the same counts.
testing::Problem mirrored(unsigned seed, int16_t n, int count) {
    testing::Problem p = testing::randomProblem(seed, n, count, 0);
    p.zeros = p.ones;
    // Vectors lie one after another, so i * n is component 0 of vector i. A 1-vec with a zero
    // there would equal its own image, and the engine rejects equal 1-vecs and 0-vecs as
    // inconsistent.
    for (int i = 0; i < count; ++i) p.zeros[static_cast<std::size_t>(i) * n] *= -1.0f;
    return p;
}

// 1-vecs on a small lattice at the centre, 0-vecs on a coarse lattice all
// round it: most steps keep every 1-vec and cut off 0-vecs, and the 0-vecs
// lie in symmetric sets, so that several of them share each pair's lowest
// and highest projection and leave the cell one after the other.
testing::Problem centreAndShell(int dimension) {
    testing::Problem p;
    p.n = static_cast<int16_t>(dimension);
    const float inner[] = {0.4375f, 0.5f, 0.5625f};
    const float outer[] = {0.0f, 0.5f, 1.0f};
    int points = 1;
    for (int k = 0; k < dimension; ++k) points *= 3;
    for (int index = 0; index < points; ++index) {
        bool centre = true;
        for (int k = 0, rest = index; k < dimension; ++k, rest /= 3) {
            p.ones.push_back(inner[rest % 3]);
            p.zeros.push_back(outer[rest % 3]);
            centre = centre && rest % 3 == 1;
        }
        if (centre) p.zeros.resize(p.zeros.size() - static_cast<std::size_t>(dimension));
    }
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
                      SearchCase{"Sonar", testing::sonarProblem()},
                      SearchCase{"LatticeParity4x4x4", latticeParity(4, 3)},
                      SearchCase{"LatticeParity7x7WideStrips", withStrips(latticeParity(7, 2), 0.9f, 0.9f)},
                      SearchCase{"MirroredPairs", mirrored(26, 5, 60)},
                      // Dimension high enough that most steps keep every 1-vec.
                      SearchCase{"Random40dKeepsAllOnes", testing::randomProblem(27, 40, 70, 70)},
                      SearchCase{"CentreAndShell3d", centreAndShell(3)},
                      SearchCase{"CentreAndShell4dWideStrips", withStrips(centreAndShell(4), 0.95f, 0.9f)},
                      // Many regions, each first keeping every 1-vec, then losing some.
                      SearchCase{"Random6dManyRegions", testing::randomProblem(28, 6, 150, 150)},
                      // A pair that cannot keep every 1-vec of a cell and exclude a 0-vec
                      // can do so once a step has dropped some of the 1-vecs.
                      SearchCase{"PairRevivedWhenOnesLeave",
                                 withStrips(testing::randomProblem(243, 5, 29, 47), 0.05f + 0.9f * 91 / 100.0f,
                                            0.05f + 0.9f * 79 / 100.0f)}),
    [](const auto& info) { return std::string(info.param.name); });

// The networks are identical, bit for bit, for any number of threads: each
// thread keeps its own best and ties go to the earlier candidate.
class ThreadCounts : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ThreadCounts, GiveTheSameNetwork) {
    const testing::Problem& p = GetParam().problem;
    testing::StdoutCapture quiet;
    std::vector<float> expected[3];
    // One thread has to come first: its layers become the reference for the other counts.
    for (const int threads : {1, 2, 3, 8}) {
        Construccion s;
        s.threads = threads;
        s.work_per_thread = 0;  // every step on every thread, however small
        ASSERT_EQ(construir_red(s, p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data()),
                  LUMORA_OK);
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
                      SearchCase{"LatticeParity5x5x5", latticeParity(5, 3)},
                      SearchCase{"CentreAndShell4d", centreAndShell(4)},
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
        s.threads = threads;
        s.work_per_thread = 0;
        std::string text;
        s.progress = ProgressLines({}, [&](std::string_view t) { text += t; });
        calcular_tablas(s, p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data());
        EXPECT_EQ(verificar_datos(s), 1);
        EXPECT_EQ(text, "\nPlease wait\n\nError distancia B,B = 0 en j=3 y k = 40\n") << threads;
    }
    const testing::Problem clean = testing::randomProblem(42, 4, 70, 80);
    float dmin[2];
    for (const int threads : {1, 4}) {
        Construccion s;
        s.threads = threads;
        s.work_per_thread = 0;
        testing::StdoutCapture quiet;
        calcular_tablas(s, clean.n, clean.numEx(), clean.numXx(), 0.3f, 0.3f, clean.ones.data(), clean.zeros.data());
        EXPECT_EQ(verificar_datos(s), 0);
        dmin[threads == 1 ? 0 : 1] = s.dmin;
    }
    EXPECT_EQ(dmin[0], dmin[1]);
}

}  // namespace
}  // namespace lumora::engine

namespace lumora::engine {
namespace {

// The one-word rank orders candidates exactly as supera does, at the extremes
// of every field too.
TEST(CandidateRank, OrdersAsSupera) {
    // The smallest orden used here is -H, so adding H gives a position from 0 that an unsigned
    // field can hold.
    const int32_t H = 5;
    auto candidate = [&](int32_t ones, int32_t zeros, int64_t orden) {
        Candidato c;
        c.num_ejemplos = ones;
        c.num_xjemplos = zeros;
        c.orden = orden;
        return c;
    };
    // 1073676288, the last number when 32767 x 32767 pairs are counted from 0. With H added it
    // still fits in 30 bits, and each count up to 32767 in 15, so the three fields fit into one
    // 64-bit word.
    const int64_t lastPair = int64_t{32767} * 32767 - 1;
    const std::vector<Candidato> cases = {
        candidate(1, 0, -H),          candidate(1, 0, 0),       candidate(1, 1, -H),
        candidate(2, 32767, lastPair), candidate(32767, 0, -H), candidate(32767, 0, lastPair),
        candidate(32767, 32767, -H),  candidate(0, 32767, lastPair), candidate(0, 0, 3),
        candidate(7, 3, 12),          candidate(7, 3, 11),      candidate(7, 2, 900)};
    for (const Candidato& a : cases) {
        const uint64_t ra = rango(a.num_ejemplos, a.num_xjemplos, a.orden + H);
        // Unpacking must give back each field; an overflow into a neighbour would show here even
        // where the order happens to come out right.
        EXPECT_EQ(unos_del_rango(ra), a.num_ejemplos);
        EXPECT_EQ(ceros_del_rango(ra), a.num_xjemplos);
        EXPECT_EQ(posicion_del_rango(ra), a.orden + H);
        for (const Candidato& b : cases) {
            const uint64_t rb = rango(b.num_ejemplos, b.num_xjemplos, b.orden + H);
            // Includes a compared with itself, where both sides must be false: the order is
            // strict. The candidates 7/3/12 and 7/3/11 differ in orden alone, so only that field
            // can separate them.
            EXPECT_EQ(ra > rb, supera(a, b)) << a.num_ejemplos << "/" << a.num_xjemplos << "/" << a.orden << " vs "
                                             << b.num_ejemplos << "/" << b.num_xjemplos << "/" << b.orden;
        }
    }
}

// A job ends once every task that started has returned; a helper that comes
// after the caller's task has returned skips the job, and never runs a job
// that was not posted to it.  Thread counts change from job to job, so that
// late helpers meet jobs for fewer threads.
TEST(HelperThreads, AJobEndsWithEveryTaskThatStartedAndNoOther) {
    WorkerPool pool(4);
    ASSERT_EQ(pool.total(), 4);
    std::atomic<int> running{0};
    std::array<std::atomic<int>, 4> runs{};
    for (int job = 0; job < 20000; ++job) {
        const int threads = 1 + job * 7 % 4;
        for (auto& r : runs) r.store(0);
        pool.run(threads, [&](int i) {
            running.fetch_add(1);
            runs[static_cast<std::size_t>(i)].fetch_add(1);
            if (job % 3 == 0) std::this_thread::yield();
            running.fetch_sub(1);
        });
        ASSERT_EQ(running.load(), 0) << "job " << job;
        ASSERT_EQ(runs[0].load(), 1) << "job " << job;
        for (int i = 1; i < 4; ++i) ASSERT_LE(runs[static_cast<std::size_t>(i)].load(), i < threads ? 1 : 0) << "job " << job;
    }
}

TEST(HelperThreads, SharedOutWorkIsDoneOnceAndAnErrorReachesTheCaller) {
    WorkerPool pool(4);
    std::vector<int> done(5000, 0);
    share_out(&pool, 4, static_cast<int>(done.size()), [&](int i) { ++done[static_cast<std::size_t>(i)]; });
    EXPECT_EQ(std::count(done.begin(), done.end(), 1), static_cast<long>(done.size()));
    EXPECT_THROW(share_out(&pool, 4, 5000,
                           [](int i) {
                               if (i == 2500) throw std::runtime_error("task failed");
                           }),
                 std::runtime_error);
}

struct CapCase {
    const char* name;
    const char* text;
    int cap;
};

void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }

class ThreadCap : public ::testing::TestWithParam<CapCase> {};

// The whole text must be a number: no sign, space, fraction or trailing letter is skipped.
// Anything else gives 0, no cap, where a lenient parser such as atoi would read "4x" as 4.
TEST_P(ThreadCap, IsAWholeNumberFromOneOrNothing) {
    EXPECT_EQ(thread_cap(GetParam().text), GetParam().cap);
}

// BeyondInt exceeds even 64 bits; it must give 0, not a wrapped or clamped number.
INSTANTIATE_TEST_SUITE_P(
    Engine, ThreadCap,
    ::testing::Values(CapCase{"One", "1", 1}, CapCase{"Four", "4", 4}, CapCase{"SixtyFour", "64", 64},
                      CapCase{"Unset", nullptr, 0}, CapCase{"Empty", "", 0}, CapCase{"Zero", "0", 0},
                      CapCase{"Negative", "-2", 0}, CapCase{"Letters", "abc", 0}, CapCase{"TrailingLetter", "4x", 0},
                      CapCase{"LeadingSpace", " 4", 0}, CapCase{"TrailingSpace", "4 ", 0},
                      CapCase{"PlusSign", "+4", 0}, CapCase{"Fraction", "2.5", 0},
                      CapCase{"BeyondInt", "99999999999999999999", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Here -1 means none, because 0 is a valid descriptor; for the thread cap 0 has that role.
struct FdCase {
    const char* name;
    const char* text;
    int fd;
};

void PrintTo(const FdCase& c, std::ostream* os) { *os << c.name; }

class ProgressFd : public ::testing::TestWithParam<FdCase> {};

TEST_P(ProgressFd, IsAWholeNumberFromZeroOrNone) {
    EXPECT_EQ(progress_fd(GetParam().text), GetParam().fd);
}

INSTANTIATE_TEST_SUITE_P(Engine, ProgressFd,
                         ::testing::Values(FdCase{"Zero", "0", 0}, FdCase{"Nine", "9", 9}, FdCase{"Unset", nullptr, -1},
                                           FdCase{"Empty", "", -1}, FdCase{"Negative", "-1", -1},
                                           FdCase{"TrailingLetter", "3x", -1}, FdCase{"LeadingSpace", " 3", -1},
                                           FdCase{"BeyondInt", "99999999999999999999", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumora::engine

namespace lumora::engine {
namespace {

// Two clusters side by side on a 2-d lattice, 1-vecs left (x < 0.5) and
// 0-vecs right, with one mislabelled vector planted inside each: a 0-vec at
// the centre of the 1-vecs and a 1-vec at the centre of the 0-vecs.
testing::Problem clustersWithOneMislabelledEach() {
    testing::Problem p;
    p.n = 2;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const float x = 0.1f * static_cast<float>(i) - 0.05f * static_cast<float>(j % 2);
            const float y = 0.1f * static_cast<float>(j);
            const bool centre = i == 2 && j == 2;
            // The planted vectors sit at the clusters' centres, slightly apart from the lattice.
            auto& left = centre ? p.zeros : p.ones;
            left.insert(left.end(), {x + (centre ? 0.01f : 0.0f), y});
            auto& right = centre ? p.ones : p.zeros;
            right.insert(right.end(), {x + 0.7f + (centre ? 0.01f : 0.0f), y});
        }
    return p;
}

struct Built {
    int H = 0;
    int C = 0;
    std::vector<float> capa1, capa2, capa3;
};

Built buildWith(const testing::Problem& p, Tolerancia tolerancia) {
    Construccion s;
    s.tolerancia = tolerancia;
    testing::StdoutCapture quiet;
    EXPECT_EQ(construir_red(s, p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data()),
              LUMORA_OK);
    return {s.H, s.C(), s.capa1, s.capa2, s.capa3};
}

// The Heaviside output of a built network, as the evaluation forms it.
int outputOf(const Built& b, int n, std::span<const float> v) {
    std::vector<float> y1(static_cast<std::size_t>(b.H));
    for (int h = 0; h < b.H; ++h) {
        float sum = b.capa1[static_cast<std::size_t>(h) * (n + 1)];
        for (int k = 0; k < n; ++k) sum += b.capa1[static_cast<std::size_t>(h) * (n + 1) + 1 + k] * v[k];
        y1[h] = sum >= 0 ? 1.0f : 0.0f;
    }
    float out = b.capa3[0];
    for (int c = 0; c < b.C; ++c) {
        float sum = b.capa2[static_cast<std::size_t>(c) * (b.H + 1)];
        for (int h = 0; h < b.H; ++h) sum += b.capa2[static_cast<std::size_t>(c) * (b.H + 1) + 1 + h] * y1[h];
        out += b.capa3[1 + c] * (sum >= 0 ? 1.0f : 0.0f);
    }
    return out >= 0 ? 1 : 0;
}

std::span<const float> vectorAt(const std::vector<float>& set, int n, int i) {
    return std::span(set).subspan(static_cast<std::size_t>(i) * n, static_cast<std::size_t>(n));
}

TEST(Tolerance, NoneBuildsTheExactNetwork) {
    const testing::Problem p = clustersWithOneMislabelledEach();
    const Built exact = buildWith(p, {});
    for (int i = 0; i < p.numEx(); ++i) EXPECT_EQ(outputOf(exact, p.n, vectorAt(p.ones, p.n, i)), 1) << i;
    for (int j = 0; j < p.numXx(); ++j) EXPECT_EQ(outputOf(exact, p.n, vectorAt(p.zeros, p.n, j)), 0) << j;
    EXPECT_GE(exact.C, 2);  // the planted 1-vec needs a cell of its own
}

TEST(Tolerance, ARegionMayKeepAFewZeroVecsAndTheCoveringMayLeaveAFewOneVecs) {
    const testing::Problem p = clustersWithOneMislabelledEach();
    const Built exact = buildWith(p, {});
    const int planted0 = 12;  // both planted vectors come 13th of their kind, with the lattice's centre
    const int planted1 = 12;
    ASSERT_NEAR(p.zeros[planted0 * 2], 0.21f, 1e-6f);
    ASSERT_NEAR(p.ones[planted1 * 2], 0.91f, 1e-6f);

    // One 0-vec inside 24 1-vecs is a share of 1/24.
    const Built zerosInside = buildWith(p, {0.05f, 0.0f});
    EXPECT_EQ(outputOf(zerosInside, p.n, vectorAt(p.zeros, p.n, planted0)), 1);
    EXPECT_LT(zerosInside.H, exact.H);
    // One 1-vec of 25 is 4 %: its cell is not built.
    const Built onesLeft = buildWith(p, {0.05f, 0.05f});
    EXPECT_EQ(outputOf(onesLeft, p.n, vectorAt(p.ones, p.n, planted1)), 0);
    EXPECT_EQ(onesLeft.C, 1);
    for (int i = 0; i < p.numEx(); ++i) {
        if (i != planted1) {
            EXPECT_EQ(outputOf(onesLeft, p.n, vectorAt(p.ones, p.n, i)), 1) << i;
        }
    }
    for (int j = 0; j < p.numXx(); ++j) {
        if (j != planted0) {
            EXPECT_EQ(outputOf(onesLeft, p.n, vectorAt(p.zeros, p.n, j)), 0) << j;
        }
    }
}

TEST(Tolerance, EveryNetworkKeepsOneCutAndOneCell) {
    // Shares so large that the first cell could end before any cut, and the
    // covering before any cell.
    const testing::Problem p = clustersWithOneMislabelledEach();
    const Built b = buildWith(p, {100.0f, 0.99f});
    EXPECT_GE(b.H, 1);
    EXPECT_EQ(b.C, 1);
    EXPECT_THAT(b.capa2, ::testing::Contains(::testing::Ne(0.0f)));
}

}  // namespace
}  // namespace lumora::engine
