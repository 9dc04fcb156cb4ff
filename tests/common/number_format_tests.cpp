/*
 * Checks how the number format in use is detected and how a conflict is reported. Detection works
 * on a probe number, one thousand and one tenth: the text is built from a pair of symbols or from
 * a locale, then classified by the position of its characters. The pairs point with comma and
 * comma with point are accepted, while the other pairs tested are refused but still reported as
 * detected. Those detected symbols are what the two conflict messages quote, and both messages are
 * compared byte for byte.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include <string>
#include <vector>

#include "common/number_format.h"
#include "common/number_format_probe.h"

namespace lumora {
namespace {

// Ends every line with CRLF, the last one included, so an expected message must finish with a line
// break too.
std::string crlfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// The symbols are strings because one symbol can take several bytes: U+202F is three in UTF-8.
struct ProbeCase {
    const char* name;
    std::string text;
    bool accepted;
    std::string decimal;
    std::string grouping;
};

class ProbeTextTest : public ::testing::TestWithParam<ProbeCase> {};

// In "1,000.1" the second character is the comma and the second to last is the point. The detected
// symbols are checked for refused texts as well, because the conflict messages need them.
TEST_P(ProbeTextTest, TakesSecondToLastAsDecimalAndSecondAsGrouping) {
    const auto& c = GetParam();
    const auto result = classifyProbeText(c.text);
    EXPECT_EQ(result.accepted, c.accepted);
    EXPECT_EQ(result.detected.decimal, c.decimal);
    EXPECT_EQ(result.detected.grouping, c.grouping);
}

// A case shows as its name in test listings, not as a dump of its bytes.
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

// Without grouping the second character is a digit: "1000.1" gives "0" as its grouping symbol and
// is refused for that. "1.000.1" is refused although a point is valid in either role, as the two
// symbols must differ. The cases with U+202F, U+2019 and the Arabic symbols show that positions
// count whole characters, since counting bytes would cut these symbols apart.
INSTANTIATE_TEST_SUITE_P(
    Formats, ProbeTextTest,
    ::testing::Values(ProbeCase{"English", "1,000.1", true, ".", ","},
                      ProbeCase{"Spanish", "1.000,1", true, ",", "."},
                      ProbeCase{"BlankGrouping", "1 000,1", false, ",", " "},
                      ProbeCase{"NarrowNoBreakSpace", "1\u202F000,1", false, ",", "\u202F"},
                      ProbeCase{"NoGrouping", "1000.1", false, ".", "0"},
                      ProbeCase{"ApostropheGrouping", "1\u2019000.1", false, ".", "\u2019"},
                      ProbeCase{"BothPoints", "1.000.1", false, ".", "."},
                      ProbeCase{"ArabicSymbols", "1\u066C000\u066B1", false, "\u066B", "\u066C"}),
    [](const auto& info) { return std::string(info.param.name); });

// The decimal symbol is the first argument and the grouping symbol the second. Feeding the built
// text back into the classifier shows that both agree on the layout, and that an accepted result
// also carries the matching enum values.
TEST(ProbeText, BuildsTheNumberFromBothSymbols) {
    EXPECT_EQ(probeText(",", "."), "1.000,1");
    EXPECT_EQ(probeText(".", ""), "1000.1");
    const auto spanish = classifyProbeText(probeText(",", "."));
    EXPECT_EQ(spanish.decimalSymbol, DecimalSymbol::Comma);
    EXPECT_EQ(spanish.groupingSymbol, GroupingSymbol::Point);
    const auto english = classifyProbeText(probeText(".", ","));
    EXPECT_EQ(english.decimalSymbol, DecimalSymbol::Point);
    EXPECT_EQ(english.groupingSymbol, GroupingSymbol::Comma);
}

struct LocaleCase {
    const char* locale;
    bool accepted;
    std::string decimal;
    std::string grouping;
};

class ProbeLocaleTest : public ::testing::TestWithParam<LocaleCase> {};

// Takes the symbols from a QLocale built by name, so the result does not depend on the locale of
// the machine running the test.
TEST_P(ProbeLocaleTest, UsesTheLocaleSymbols) {
    const auto& c = GetParam();
    const auto result = probeLocale(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(result.accepted, c.accepted);
    EXPECT_EQ(result.detected.decimal, c.decimal);
    EXPECT_EQ(result.detected.grouping, c.grouping);
}

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.locale; }

// es_ES is the case Qt's own formatting gets wrong: it leaves 1000,1 ungrouped.
INSTANTIATE_TEST_SUITE_P(Locales, ProbeLocaleTest,
                         ::testing::Values(LocaleCase{"C", true, ".", ","}, LocaleCase{"en_US", true, ".", ","},
                                           LocaleCase{"es_ES", true, ",", "."}, LocaleCase{"de_DE", true, ",", "."},
                                           LocaleCase{"fr_FR", false, ",", "\u202F"},
                                           LocaleCase{"de_CH", false, ".", "\u2019"}),
                         [](const auto& info) { return std::string(info.param.locale); });

// The runs of spaces inside these lines are part of the expected text, the trailing ones after
// "Customize... |" too, so reformatting them makes the comparison fail.
TEST(ConflictMessages, MainProgramMessageNamesTheDetectedSymbols) {
    const std::string expected = crlfLines({
        "Number format conflict. LUMORA VEXIL WILL NOW CLOSE.",
        "",
        "TO SOLVE CONFLICT:",
        "",
        "In    Control Panel | Regional and Language Options | Regional Options | Customize... |      ",
        "make one of the following number format selections",
        "",
        "Selection 1:   Decimal symbol  =  \".\"     AND     Digit grouping symbol  =  \",\"",
        "",
        "Selection 2:   Decimal symbol  =  \",\"     AND     Digit grouping symbol  =  \".\"",
        "",
        "Lumora Vexil works only under above number formats.",
        "",
        "Also, changing number format while Lumora Vexil is running will have unpredictable consequences.",
        "",
        "Presently your conflicting number format seems to be",
        "",
        "                      Decimal symbol  =  \",\"     AND     Digit grouping symbol  =  \" \"",
    });
    // This message quotes the grouping symbol as it is, so a space appears between the quotes; the
    // generator's message words the same pair differently.
    EXPECT_EQ(mainConflictMessage({",", " "}), expected);
}

// Only the last line varies with the detected symbols, so the tests pass in that line and share
// the rest.
std::string generatorMessage(const std::string& lastLine) {
    return crlfLines({
        "NUMBER FORMAT CONFLICT.",
        "vpoforge.exe will now close.",
        "",
        "TO SOLVE CONFLICT:",
        "In    Control Panel | Regional and Language Options | Regional Options | Customize... |      ",
        "make ONE of the following number format selections",
        "",
        "Selection 1:   Decimal symbol  =  \".\"     AND     Digit grouping symbol  =  \",\"",
        "Selection 2:   Decimal symbol  =  \",\"     AND     Digit grouping symbol  =  \".\"",
        "",
        "Due to file parsing, vpoforge.exe and Lumora Vexil work only under above number formats.",
        "Use always same number format to execute Lumora Vexil.",
        "",
        "Presently your conflicting number format seems to be the following:",
        lastLine,
    });
}

// A plain space and U+202F both read as None/Space, without quotes, because a blank between quotes
// would tell the user little. The "0" detected in an ungrouped number such as "1000.1" is not
// blank and is quoted like other symbols.
TEST(ConflictMessages, GeneratorMessageSaysNoneOrSpaceForBlankGrouping) {
    const std::string prefix = "                    Decimal symbol  =  \",\"   AND   Digit grouping symbol  =  ";
    EXPECT_EQ(generatorConflictMessage({",", " "}), generatorMessage(prefix + "None/Space"));
    EXPECT_EQ(generatorConflictMessage({",", "\u202F"}), generatorMessage(prefix + "None/Space"));
    EXPECT_EQ(generatorConflictMessage({",", "0"}), generatorMessage(prefix + "\"0\""));
}

}  // namespace
}  // namespace lumora
