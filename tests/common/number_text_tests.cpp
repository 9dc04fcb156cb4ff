#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "common/number_text.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

constexpr auto kPoint = DecimalSymbol::Point;
constexpr auto kComma = DecimalSymbol::Comma;

TEST(FormatFixed4, RoundsToFourDecimalsWithTheDecimalSymbol) {
    struct Case {
        double value;
        const char* point;
        const char* comma;
    };
    for (const auto& c : {Case{0.5, "0.5000", "0,5000"}, Case{1.23456, "1.2346", "1,2346"},
                          Case{2, "2.0000", "2,0000"}, Case{0, "0.0000", "0,0000"},
                          Case{-0.0491, "-0.0491", "-0,0491"}, Case{-0.00001, "-0.0000", "-0,0000"},
                          Case{-0.0, "0.0000", "0,0000"},
                          Case{1234.5, "1234.5000", "1234,5000"}, Case{0.00005, "0.0001", "0,0001"}}) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(formatFixed4(c.value, kPoint), c.point);
        EXPECT_EQ(formatFixed4(c.value, kComma), c.comma);
    }
}

TEST(FormatGrouped4, GroupsThousandsWithTheOtherSymbol) {
    EXPECT_EQ(formatGrouped4(1234567.891, kPoint, GroupingSymbol::Comma), "1,234,567.8910");
    EXPECT_EQ(formatGrouped4(1234567.891, kComma, GroupingSymbol::Point), "1.234.567,8910");
    EXPECT_EQ(formatGrouped4(-1234.5, kPoint, GroupingSymbol::Comma), "-1,234.5000");
    EXPECT_EQ(formatGrouped4(-0.35355339, kComma, GroupingSymbol::Point), "-0,3536");
    EXPECT_EQ(formatGrouped4(999.99999, kPoint, GroupingSymbol::Comma), "1,000.0000");
}

// Exact halves round away from zero, as the desktop's formatting does;
// to_chars alone would round them to even.  Values just beside a half are
// decided by their exact binary value.
TEST(FormatFixed, ExactHalvesRoundAwayFromZero) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    for (const auto& c : {Case{0.03125, 4, "0.0313"}, Case{-0.03125, 4, "-0.0313"}, Case{0.28125, 4, "0.2813"},
                          Case{0.00015, 4, "0.0001"},  // the double lies below the half
                          Case{0.00005, 4, "0.0001"},  // and this one above it
                          Case{-0.00005, 4, "-0.0001"}, Case{0.5, 4, "0.5000"}, Case{12.125, 2, "12.13"},
                          Case{12.375, 2, "12.38"}, Case{-2.5, 0, "-3"}, Case{0.125, 2, "0.13"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatFixed(c.value, c.decimals, kPoint), c.text);
    }
    EXPECT_EQ(formatFixed4(0.03125f, kComma), "0,0313");
    // The tie test scales by a power of two; near the top of the range that
    // overflows, and must not turn a whole number into a half.
    EXPECT_TRUE(formatFixed4(std::numeric_limits<double>::max(), kPoint).ends_with("8.0000"));
}

TEST(FormatFewerDecimals, PercentagesAndStripWidths) {
    EXPECT_EQ(formatPercentage(200.0 / 3.0, kPoint), "66.67");
    EXPECT_EQ(formatPercentage(0, kComma), "0,00");
    EXPECT_EQ(formatPercentage(12.125f, kComma), "12,13");
    EXPECT_EQ(formatStripWidth(0.311, kPoint), "0.311");
    EXPECT_EQ(formatStripWidth(0.301f, kComma), "0,301");
}

TEST(ParseComponent, ReadsSignedDecimalsWithTheGivenSymbol) {
    struct Case {
        const char* text;
        DecimalSymbol decimal;
        std::optional<float> value;
    };
    const std::string tiny = "0." + std::string(60, '0') + "1";
    const std::string huge = "34028236692093846346337460743176821145600";  // 100 times FLT_MAX
    for (const auto& c : {Case{"0.5", kPoint, 0.5f}, Case{"0,5", kComma, 0.5f}, Case{"+1.25", kPoint, 1.25f},
                          Case{"-.5", kPoint, -0.5f}, Case{"5.", kPoint, 5.0f}, Case{"007", kComma, 7.0f},
                          Case{"340282346638528859811704183484516925440", kPoint, 3.4028234664e38f},
                          Case{tiny.c_str(), kPoint, 0.0f}, Case{"0,5", kPoint, std::nullopt},
                          Case{"0.5", kComma, std::nullopt}, Case{"-.", kPoint, std::nullopt},
                          Case{"+", kPoint, std::nullopt}, Case{"1e5", kPoint, std::nullopt},
                          Case{"1.2.3", kPoint, std::nullopt}, Case{huge.c_str(), kPoint, std::nullopt},
                          Case{"", kPoint, std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseComponent(c.text, c.decimal), c.value);
    }
}

// Qt sets the C library's locale from the environment at start; the number
// texts must not follow it.  Compiles a Spanish locale into a private folder
// (LOCPATH) so the test needs no system-wide locale.
TEST(NumberTextLocale, IgnoresTheCLibraryLocale) {
    const testing::TempFolder folder;
    const auto compiled = folder.path() / "es_ES.UTF-8";
    const std::string command = "localedef -i es_ES -f UTF-8 '" + compiled.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(compiled))
        GTEST_SKIP() << "localedef or the es_ES locale source is not available";
    ::setenv("LOCPATH", folder.path().c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "es_ES.UTF-8"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    EXPECT_EQ(formatFixed4(0.5, kPoint), "0.5000");
    EXPECT_EQ(parseComponent("0.5", kPoint), 0.5f);
    EXPECT_EQ(parseComponent("1,5", kComma), 1.5f);
    EXPECT_EQ(parseComponent("1,5", kPoint), std::nullopt);
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace lumora
