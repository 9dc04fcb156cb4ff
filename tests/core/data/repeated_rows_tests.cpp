#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/repeated_rows.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Rows of two components: vector (v, v) of class c for each {v, c}.
struct Rows {
    std::vector<float> values;
    std::vector<int> classOf;
};

Rows rowsOf(std::initializer_list<std::pair<float, int>> rows) {
    Rows r;
    for (const auto& [v, c] : rows) {
        r.values.insert(r.values.end(), {v, v});
        r.classOf.push_back(c);
    }
    return r;
}

struct RuleCase {
    const char* name;
    ConflictRule rule;
    std::vector<std::size_t> kept;
    std::vector<std::optional<int>> keptClasses;  // per conflict
    std::size_t duplicates;
    std::size_t conflictRowsDropped;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class ConflictRules : public ::testing::TestWithParam<RuleCase> {};

// Vector 1 has labels 0, 1, 1 (rows 1, 3, 5) and a plain repeat in between;
// vector 2 is one row; vector 3 has labels 0 and 1 once each (a tie);
// vector 4 repeats with one label (rows 7, 8).
TEST_P(ConflictRules, KeepDropOrGiveToTheMajority) {
    const Rows r = rowsOf({{2, 0}, {1, 0}, {3, 1}, {1, 1}, {3, 0}, {1, 1}, {-0.0f, 1}, {4, 0}, {4, 0}, {0.0f, 1}});
    const RuleCase& c = GetParam();
    const RepeatedRows result = resolveRepeatedRows(r.values, 2, r.classOf, c.rule);
    EXPECT_THAT(result.kept, ElementsAreArray(c.kept));
    ASSERT_EQ(result.conflicts.size(), 2u);
    EXPECT_THAT(result.conflicts[0].rows, ElementsAre(1, 3, 5));
    EXPECT_THAT(result.conflicts[1].rows, ElementsAre(2, 4));
    EXPECT_EQ(result.conflicts[0].keptClass, c.keptClasses[0]);
    EXPECT_EQ(result.conflicts[1].keptClass, c.keptClasses[1]);
    EXPECT_EQ(result.duplicates, c.duplicates);
    EXPECT_EQ(result.conflictRowsDropped, c.conflictRowsDropped);
    EXPECT_EQ(result.refused(c.rule), c.rule == ConflictRule::Error);
}

INSTANTIATE_TEST_SUITE_P(
    RepeatedRows, ConflictRules,
    ::testing::Values(
        // -0 and 0 (rows 6 and 9) are one vector of one label: a plain repeat.
        RuleCase{"Error", ConflictRule::Error, {0, 6, 7}, {std::nullopt, std::nullopt}, 2, 5},
        RuleCase{"Drop", ConflictRule::Drop, {0, 6, 7}, {std::nullopt, std::nullopt}, 2, 5},
        // Vector 1 goes to label 1 (two rows against one), its first such row 3
        // kept and row 5 a repeat; the tie of vector 3 drops it.
        RuleCase{"Majority", ConflictRule::Majority, {0, 3, 6, 7}, {1, std::nullopt}, 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RepeatedRows, DistinctRowsAreAllKept) {
    const Rows r = rowsOf({{1, 0}, {2, 1}, {3, 0}});
    const RepeatedRows result = resolveRepeatedRows(r.values, 2, r.classOf, ConflictRule::Error);
    EXPECT_THAT(result.kept, ElementsAre(0, 1, 2));
    EXPECT_TRUE(result.conflicts.empty());
    EXPECT_FALSE(result.refused(ConflictRule::Error));
}

TEST(RepeatedRows, RuleNames) {
    EXPECT_EQ(conflictRuleFromText("error"), ConflictRule::Error);
    EXPECT_EQ(conflictRuleFromText("drop"), ConflictRule::Drop);
    EXPECT_EQ(conflictRuleFromText("majority"), ConflictRule::Majority);
    EXPECT_EQ(conflictRuleFromText("Drop"), std::nullopt);
    EXPECT_EQ(conflictRuleFromText(""), std::nullopt);
}

}  // namespace
}  // namespace lumora
