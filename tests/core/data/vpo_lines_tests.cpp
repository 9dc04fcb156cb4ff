/*
 * Checks the steps for one line of a vpo file. StripComment cleans the line in place, splitFields
 * cuts it into fields, and IsDigitString and IsComponentToken judge a single field by its
 * characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/vpo_lines.h"

namespace lumora {
namespace {

TEST(StripComment, TabsBecomeSpacesAndCommentsAreCut) {
    struct Case {
        const char* line;
        const char* expected;
    };
    // Only the ends are trimmed: the two blanks inside "1\t2  1" stay, since field numbers depend
    // on them. One slash does not start a comment.
    for (const auto& c : {Case{"\t 1\t2  1 \t", "1 2  1"}, Case{"0.5 1// => Mine", "0.5 1"},
                          Case{"  // only a comment", ""}, Case{"1 2 1 // a // b", "1 2 1"},
                          Case{"\t\t\t", ""}, Case{"1/2 1", "1/2 1"}}) {
        std::string line = c.line;
        StripComment(line);
        EXPECT_EQ(line, c.expected) << c.line;
    }
}

TEST(IsDigitString, OnlyAsciiDigits) {
    EXPECT_TRUE(IsDigitString("0"));
    EXPECT_TRUE(IsDigitString("01"));
    EXPECT_FALSE(IsDigitString(""));
    EXPECT_FALSE(IsDigitString("+1"));
    EXPECT_FALSE(IsDigitString("1.0"));
}

TEST(IsComponentToken, FollowsTheDecimalSymbol) {
    struct Case {
        const char* field;
        bool underPoint;  // DecimalSymbol "." with GroupingSymbol ","
        bool underComma;  // DecimalSymbol "," with GroupingSymbol "."
    };
    // The grouping symbol is refused even where it would be well placed, as in 1,000.5. The last
    // case, "-.", passes here because a sign and a decimal symbol are allowed characters; it has
    // no digit, and the training reader rejects the row as a format error.
    for (const auto& c : {Case{"0.5", true, false}, Case{"0,5", false, true}, Case{"-12", true, true},
                          Case{"+.5", true, false}, Case{".", false, false}, Case{",", false, false},
                          Case{"-", false, false}, Case{"+", false, false}, Case{"1-2", false, false},
                          Case{"1.2.3", false, false}, Case{"1,2,3", false, false}, Case{"1e5", false, false},
                          Case{"1,000.5", false, false}, Case{"1/2", false, false}, Case{"", false, false},
                          Case{"-.", true, false}}) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(IsComponentToken(c.field, DecimalSymbol::Point, GroupingSymbol::Comma), c.underPoint);
        EXPECT_EQ(IsComponentToken(c.field, DecimalSymbol::Comma, GroupingSymbol::Point), c.underComma);
    }
}

TEST(SplitFields, EmptyFieldsKeepTheirNumbers) {
    // Each single blank separates, so the three after the 1 enclose two empty fields and x has
    // index 3. Error messages that name a component count the same way.
    const std::vector<std::string_view> expected{"1", "", "", "x", "1"};
    EXPECT_EQ(splitFields("1   x 1"), expected);
}

}  // namespace
}  // namespace lumora
