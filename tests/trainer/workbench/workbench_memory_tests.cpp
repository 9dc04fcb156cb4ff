// Running out of memory in the steps that allocate by the input's size: a
// message, the shown state whole, and the next step works.  Any single
// allocation above a limit fails while a test holds the limit.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "support/network_fixtures.h"
#include "support/temp_folder.h"
#include "support/vpo_text.h"
#include "weights/weight_writer.h"
#include "workbench/workbench.h"

namespace {

// Read by the replaced operator new below and set only through AllocationLimit.
std::size_t allocationLimit = 0;  // 0: no limit

// Every allocation of this program above the limit fails while one holds.
class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t bytes) { allocationLimit = bytes; }
    ~AllocationLimit() { allocationLimit = 0; }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};

}  // namespace

// Replaces the program's global operator new. The limit applies to each request by itself, not to
// their sum, so small strings and messages still get their memory. A size of 0 asks for one byte,
// because malloc(0) may return null and operator new must not.
void* operator new(std::size_t size) {
    if (allocationLimit != 0 && size > allocationLimit) throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
// Memory from malloc has to go back through free, so both forms of delete are replaced along with
// new.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace lumora {
namespace {

using lumora::testing::TempFolder;
using lumora::testing::vpoText;
using lumora::testing::xorNetwork;

// 16384 bytes. One float for each of 10001 vectors already takes 40004.
constexpr std::size_t kLimit = 16 * 1024;  // far below what thousands of rows take

class WorkbenchMemory : public ::testing::Test {
protected:
    // Files, network and test set of 5001 + 5000 vectors are all in place before any limit holds.
    // If the set did not load, the assertion keeps the test body from running.
    void SetUp() override {
        const auto sgm = folder.write("xor.sgm", hvsFileText(xorNetwork(), DecimalSymbol::Point));
        test = folder.write("large.vpo", vpoText(5001, 5000));
        bench.openNetwork(sgm, NetworkKind::SNN);
        bench.openTest(test);
        ASSERT_TRUE(bench.testSetLoaded());
    }

    TempFolder folder;
    std::filesystem::path test;
    Workbench bench{DecimalSymbol::Point, GroupingSymbol::Comma};
};

TEST_F(WorkbenchMemory, AnEvaluationWithoutMemorySaysSoAndKeepsTheLastRun) {
    bench.evaluateSnn();
    ASSERT_TRUE(bench.evaluation().has_value());
    const CounterLabels before = bench.view().test.counters;
    {
        // The braces end the limit before the checks, which may allocate themselves.
        const AllocationLimit limit(kLimit);
        bench.evaluateSnn();
    }
    ASSERT_EQ(bench.view().notices.size(), 1u);
    EXPECT_EQ(bench.view().notices[0].text, "Not enough memory to evaluate the network.");
    ASSERT_TRUE(bench.evaluation().has_value());
    // One cell per vector, 10001 in all: the earlier run is still complete, not cut short where
    // memory ran out.
    EXPECT_EQ(bench.evaluation()->cells.size(), 10001u);
    EXPECT_EQ(bench.view().test.counters.label1a1, before.label1a1);
    EXPECT_FALSE(bench.view().grids.showActualOutputs);
    // The same call succeeds once the limit is gone, and its success also clears the notice.
    bench.evaluateSnn();
    EXPECT_TRUE(bench.view().notices.empty());
}

TEST_F(WorkbenchMemory, ACutoffMoveWithoutMemoryLeavesTheRunAsShown) {
    bench.evaluateSnn();
    const float cutoff = bench.cutoff1();
    const std::string caption = bench.view().test.cutoff1Labels.successCaption;
    {
        const AllocationLimit limit(kLimit);
        bench.moveCutoff1(60);
    }
    ASSERT_EQ(bench.view().notices.size(), 1u);
    EXPECT_FLOAT_EQ(bench.cutoff1(), cutoff);
    // The bar was asked to go to 60 but stands at its initial place again, in step with the cutoff
    // and the caption.
    EXPECT_EQ(bench.view().test.cutoff1Bar, kInitialCutoff1);
    EXPECT_EQ(bench.view().test.cutoff1Labels.successCaption, caption);
    EXPECT_EQ(bench.evaluation()->cells.size(), 10001u);
    bench.moveCutoff1(60);
    EXPECT_TRUE(bench.view().notices.empty());
    // The bar counts in hundredths: 60 gives a cutoff of 0.60.
    EXPECT_FLOAT_EQ(bench.cutoff1(), 0.60f);
}

TEST_F(WorkbenchMemory, ATestSetWithoutMemoryKeepsThePreviousOne) {
    // 6000 vectors against the 10001 already loaded, so the total at the end tells which set is
    // held. The file is written before the limit starts.
    const auto other = folder.write("other.vpo", vpoText(3000, 3000));
    {
        const AllocationLimit limit(kLimit);
        bench.openTest(other);
    }
    ASSERT_FALSE(bench.view().notices.empty());
    EXPECT_EQ(bench.testFile(), test.string());
    EXPECT_EQ(bench.testSet().numEx + bench.testSet().numXx, 10001);
}

}  // namespace
}  // namespace lumora
