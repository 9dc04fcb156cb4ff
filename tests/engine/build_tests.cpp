// The in-process build: parameters in, network out, nothing through the
// process's descriptors or environment, and builds side by side.
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "build.h"
#include "lumora.h"
#include "support/problems.h"
#include "support/stdout_capture.h"

namespace lumora::engine {
namespace {

using lumora::testing::Problem;
using lumora::testing::randomProblem;
using lumora::testing::StdoutCapture;
using lumora::testing::xorProblem;

// Tests a build that takes its whole request as parameters and hands the network back by value.
// requestOf turns a Problem into a request, and buildReporting runs it with callbacks that gather
// steps and text into a Reports for the assertions. The request carries raw pointers into the
// Problem's vectors, so the Problem must stay alive and unchanged until the build returns. The
// tests compare the result with the C interface, with builds run at the same time, and with
// requests that must yield no network.
PeticionDeRed requestOf(const Problem& p, int threads = 0) {
    return {p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data(), threads, {}};
}

struct Reports {
    std::vector<Avance> avances;
    std::string text;
};

// Both callbacks hold the caller's Reports by reference and append to it, so a fresh Reports is
// needed for each build whose first and last entries are checked.
RedConstruida buildReporting(const Problem& p, Reports& reports, int threads = 0) {
    return calcular_red_en_proceso(requestOf(p, threads),
                                   ProgressLines([&](const Avance& a) { reports.avances.push_back(a); },
                                                 [&](std::string_view t) { reports.text += t; }));
}

// Set for the test's lifetime: the in-process build must not read them.
struct ScopedVariable {
    // Only the pointer to the name is kept for the destructor, so the name must outlive the
    // object; the string literals passed below do.
    ScopedVariable(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
    ~ScopedVariable() { ::unsetenv(name_); }
    const char* name_;
};

TEST(InProcessBuild, HandsTextAndProgressToTheCallerAndNothingToItsDescriptors) {
    const Problem p = randomProblem(17, 4, 40, 30);
    // Both values are chosen to show up if read: 1 thread contradicts the 2 passed as a parameter,
    // and descriptor 1 is standard output, which the capture watches.
    const ScopedVariable threads("LUMORA_THREADS", "1");
    const ScopedVariable fd("LUMORA_PROGRESS_FD", "1");
    Reports reports;
    StdoutCapture captured;
    const RedConstruida red = buildReporting(p, reports, 2);
    EXPECT_EQ(captured.text(), "");
    ASSERT_EQ(red.resultado, LUMORA_OK);
    // One dot is expected per first-layer neuron: with H = 3 the text ends in "...".
    EXPECT_EQ(reports.text, "\nPlease wait\n" + std::string(static_cast<std::size_t>(red.H), '.'));
    // Stops the test here if reports are missing, since front(), back() and the index size() - 2
    // below need them.
    ASSERT_GE(reports.avances.size(), 3u);
    EXPECT_EQ(reports.avances.front().tipo, Avance::Tipo::Inicio);
    EXPECT_EQ(reports.avances.front().threads, std::min(2, hilos_para(0)));  // the parameter, not LUMORA_THREADS
    EXPECT_EQ(reports.avances.back().tipo, Avance::Tipo::Fin);
    EXPECT_EQ(reports.avances.back().resultado, LUMORA_OK);
    // The end report comes last, so the one before it holds the final state of the construction:
    // all 40 1-vecs covered and the sizes of the returned network.
    const Avance& last = reports.avances[reports.avances.size() - 2];
    EXPECT_EQ(last.cubiertos, 40);
    EXPECT_EQ(last.H, red.H);
    EXPECT_EQ(last.C, red.C);
    // Each row holds a threshold and one weight per input, hence 4 + 1 = 5 columns. With H = 3 and
    // C = 2 the three layers would hold 15, 8 and 3 floats.
    EXPECT_EQ(red.capa1.size(), static_cast<std::size_t>(red.H) * 5);
    EXPECT_EQ(red.capa2.size(), static_cast<std::size_t>(red.C) * static_cast<std::size_t>(red.H + 1));
    EXPECT_EQ(red.capa3.size(), static_cast<std::size_t>(red.C) + 1);
}

TEST(InProcessBuild, IsTheNetworkCalcularRedHolds) {
    const Problem p = xorProblem(4);
    const RedConstruida red = calcular_red_en_proceso(requestOf(p), {});
    int16_t shapes[9] = {};
    float floats[4] = {};
    int32_t result = 0;
    {
        // The capture lasts just for this block, so the assertions after it print normally.
        StdoutCapture quiet;
        result = CalcularRed(p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data(), &shapes[0],
                             &shapes[1], &shapes[2], &shapes[3], &shapes[4], &shapes[5], &shapes[6], &shapes[7],
                             &shapes[8], &floats[0], &floats[1], &floats[2], &floats[3], nullptr, nullptr, nullptr);
    }
    ASSERT_EQ(result, LUMORA_OK);
    std::vector<float> capas[3];
    // Rows and columns of layer k stand at shapes[2k] and shapes[2k + 1], so layer 1 takes entries
    // 2 and 3. The buffers must have their full size before ObtenerCapas writes through their
    // pointers.
    for (int k = 0; k < 3; ++k) capas[k].resize(static_cast<std::size_t>(shapes[2 * k]) * shapes[2 * k + 1]);
    ASSERT_EQ(ObtenerCapas(capas[0].data(), capas[1].data(), capas[2].data()), LUMORA_OK);
    // Vector equality compares the floats exactly, so even a rounding difference between the two
    // entries fails.
    EXPECT_EQ(red.capa1, capas[0]);
    EXPECT_EQ(red.capa2, capas[1]);
    EXPECT_EQ(red.capa3, capas[2]);
    EXPECT_EQ(red.dmin, floats[0]);
    EXPECT_EQ(red.g1, floats[1]);
    EXPECT_EQ(red.g3, floats[3]);
}

TEST(InProcessBuild, TwoBuildsSideBySideGiveWhatEachGivesAlone) {
    const Problem a = randomProblem(3, 5, 70, 60);
    const Problem b = xorProblem(5);
    // The references are built one after the other, before any thread starts, so that they cannot
    // be disturbed by a neighbour.
    const RedConstruida aloneA = calcular_red_en_proceso(requestOf(a, 2), {});
    const RedConstruida aloneB = calcular_red_en_proceso(requestOf(b, 2), {});
    for (int round = 0; round < 3; ++round) {
        RedConstruida togetherA;
        RedConstruida togetherB;
        // Each thread writes to its own result and only reads the shared Problem; both joins must
        // come before the results are read.
        std::thread first([&] { togetherA = calcular_red_en_proceso(requestOf(a, 2), {}); });
        std::thread second([&] { togetherB = calcular_red_en_proceso(requestOf(b, 2), {}); });
        first.join();
        second.join();
        ASSERT_EQ(togetherA.resultado, LUMORA_OK);
        ASSERT_EQ(togetherB.resultado, LUMORA_OK);
        EXPECT_EQ(togetherA.capa1, aloneA.capa1);
        EXPECT_EQ(togetherA.capa2, aloneA.capa2);
        EXPECT_EQ(togetherB.capa1, aloneB.capa1);
        EXPECT_EQ(togetherB.capa3, aloneB.capa3);
    }
}

TEST(InProcessBuild, ARefusedOrInconsistentRequestReportsItsEndAndReturnsNoNetwork) {
    struct Case {
        const char* name;
        Problem problem;
        int32_t result;
    };
    Problem noStrip = xorProblem(3);
    noStrip.strip0 = 1.0f;
    // The 1-vecs are (0, 0) and (1, 1) and the single 0-vec is (0, 0), so the first 1-vec is also
    // a 0-vec.
    Problem repeat{2, {0, 0, 1, 1}, {0, 0}};
    Problem noOnes = xorProblem(3);
    noOnes.ones.clear();
    for (const Case& c : {Case{"strip of 1", noStrip, LUMORA_NO_PROGRESS},
                          Case{"a 1-vec is a 0-vec", repeat, LUMORA_INCONSISTENT},
                          Case{"no 1-vecs", noOnes, LUMORA_NO_PROGRESS}}) {
        Reports reports;
        const RedConstruida red = buildReporting(c.problem, reports);
        EXPECT_EQ(red.resultado, c.result) << c.name;
        EXPECT_TRUE(red.capa1.empty()) << c.name;
        // Guards the back() calls below; a failure here leaves the whole test, so later cases do
        // not run.
        ASSERT_FALSE(reports.avances.empty()) << c.name;
        EXPECT_EQ(reports.avances.back().tipo, Avance::Tipo::Fin) << c.name;
        EXPECT_EQ(reports.avances.back().resultado, c.result) << c.name;
    }
}

}  // namespace
}  // namespace lumora::engine
