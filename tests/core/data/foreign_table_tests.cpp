/*
 * Checks the way from a foreign text table to rows a build can use. Literal text goes through an
 * in-memory stream into readForeignTable, and the tests look at what becomes of it: rows, skipped
 * lines with a reason, or an error that fails the whole read. Some tests carry the table on
 * through binaryLabels, which turns text labels into ones and zeros, and findDuplicates, which
 * needs those classes to tell a repeat from a conflict. The tests of vpo text and of scaling start
 * from rows built by hand and check that what is written reads back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

#include "data/foreign_table.h"
#include "data/min_max_scaling.h"
#include "data/row_vectors.h"
#include "common/number_text.h"

namespace lumora {
namespace {

// Owns the text and a read-only stream over it. fmemopen works on the caller's buffer without
// copying it, so text_ has to outlive file_: the destructor closes the stream before the members
// go.
struct MemoryFile {
    explicit MemoryFile(const std::string& text) : text_(text) {
        // The explicit size lets NUL bytes inside the text reach the reader, which the test of
        // labels with a NUL byte depends on.
        file_ = fmemopen(text_.data(), text_.size(), "rb");
    }
    ~MemoryFile() {
        if (file_) std::fclose(file_);
    }
    std::FILE* get() const { return file_; }

private:
    std::string text_;
    std::FILE* file_ = nullptr;
};

ForeignTable read(const std::string& text, TableReadOptions options = {}) {
    const MemoryFile file(text);
    return readForeignTable(file.get(), options);
}

std::vector<std::string> labels(const ForeignTable& table) {
    std::vector<std::string> result;
    for (const auto& row : table.rows) result.push_back(row.label.value_or("(none)"));
    return result;
}

TEST(ForeignTable, CsvWithHeaderQuotesMissingValuesAndTextClasses) {
    const auto table = read("\"x, first\",y,class\r\n"
                            "1.5,-2e-1,\"M\"\r\n"
                            "3,,R\r\n"          // missing value
                            "4,5\r\n"           // wrong field count
                            "NA,1,R\r\n"        // missing value
                            "+6,7.25E+2,\"R\"\"x\"\n"
                            "\n"
                            "8,nine,M\n");      // not a number
    ASSERT_TRUE(table.ok()) << table.error;
    EXPECT_TRUE(table.hadHeader);
    EXPECT_EQ(table.dimension, 2);
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].values, (std::vector<float>{1.5f, -0.2f}));
    EXPECT_EQ(table.rows[1].values, (std::vector<float>{6.0f, 725.0f}));
    EXPECT_EQ(labels(table), (std::vector<std::string>{"M", "R\"x"}));
    EXPECT_EQ(table.rows[1].line, 6);
    ASSERT_EQ(table.skipped.size(), 4u);
    EXPECT_EQ(table.skipped[0].line, 3);
    EXPECT_EQ(table.skipped[0].reason, "missing value in field 2");
    EXPECT_EQ(table.skipped[1].reason, "2 fields where the header has 3");
    EXPECT_EQ(table.skipped[2].reason, "missing value in field 1");
    EXPECT_EQ(table.skipped[3].reason, "not a number in field 2");
}

TEST(ForeignTable, HeaderNamesTheComponentsAndAByteOrderMarkIsNoData) {
    // The label column is given as 2, counted from 1, so width and height remain as components;
    // the three bytes of the mark must not stick to the first name.
    const auto table = read("\xEF\xBB\xBFwidth,class,height\n1,A,2\n3,B,4\n5,A,6\n",
                            {TableFormat::Csv, 2, false, std::nullopt, {}});
    ASSERT_TRUE(table.ok()) << table.error;
    EXPECT_TRUE(table.hadHeader);
    EXPECT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.featureNames, (std::vector<std::string>{"width", "height"}));
    // Rows that may go without a label: the header names the components with or without the label's name.
    for (const std::string header : {"width,height\n", "width,height,class\n"}) {
        TableReadOptions unlabelled;
        // With this set to 2, a row of two fields has no label and a row of three has one, so the
        // reader accepts a header of either length and leaves out the third name.
        unlabelled.unlabelledDimension = 2;
        const auto rows = read(header + "1,2\n3,4,A\n", unlabelled);
        ASSERT_TRUE(rows.ok()) << rows.error;
        EXPECT_EQ(rows.featureNames, (std::vector<std::string>{"width", "height"})) << header;
    }
    // Without a header the mark must not make the first data row one.
    const auto numbers = read("\xEF\xBB\xBF" "1,2,0\n3,4,1\n5,6,0\n");
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows, and the 1 would become part of it.
    ASSERT_TRUE(numbers.ok()) << numbers.error;
    EXPECT_FALSE(numbers.hadHeader);
    EXPECT_EQ(numbers.rows.size(), 3u);
    EXPECT_TRUE(numbers.featureNames.empty());
}

TEST(ForeignTable, ARaggedFirstRowDoesNotSetTheFieldCount) {
    // The count most rows share wins: three rows have 3 fields, so the dimension is 2 and the
    // first row, with 4, is skipped.
    const auto table = read("1,2,3,0\n3,4,1\n5,6,0\n7,8,1\n");
    ASSERT_TRUE(table.ok()) << table.error;
    EXPECT_EQ(table.dimension, 2);
    EXPECT_EQ(table.rows.size(), 3u);
    ASSERT_EQ(table.skipped.size(), 1u);
    EXPECT_EQ(table.skipped[0].line, 1);
    EXPECT_EQ(table.skipped[0].reason, "4 fields where most rows have 3");
}

// An out-of-range value ends the read with an error, unlike text such as "nine", which only skips
// its row.
TEST(ForeignTable, ValuesBeyondSinglePrecisionFailTheReadNamingLineAndField) {
    struct Case {
        std::string text;
        std::string error;  // empty: read
    };
    const Case cases[] = {
        {"1,2,0\n1e400,2,1\n", "line 2: field 1 '1e400' lies beyond the range of single precision (about 3.4e38)"},
        {"1,-1e400,0\n", "line 1: field 2 '-1e400' lies beyond the range of single precision (about 3.4e38)"},
        {"1,2,0\n3,4,1e400\n", ""},  // a label is text: "1e400" is a class, not a number read as 0
        {"3.4028235e38,-3.4028235e38,0\n", ""},
        {"3.5e38,1,0\n", "line 1: field 1 '3.5e38' lies beyond the range of single precision (about 3.4e38)"},
        {"1 2:1e400\n", "line 1: field 2 '1e400' lies beyond the range of single precision (about 3.4e38)"},
    };
    for (const auto& c : cases) {
        const auto format = c.text.find(':') != std::string::npos ? TableFormat::Libsvm : TableFormat::Csv;
        // The fourth option, false, rules out a header, so the first line is treated as data and
        // not as names.
        const auto table = read(c.text, {format, std::nullopt, false, false, {}});
        EXPECT_EQ(table.error, c.error) << c.text;
    }
    const auto largest = read("3.4028235e38,-3.4028235e38,0\n");
    ASSERT_EQ(largest.rows.size(), 1u);
    EXPECT_EQ(largest.rows[0].values,
              (std::vector<float>{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()}));
    EXPECT_EQ(parseForeignNumber("1e-400"), 0.0f);
}

TEST(ForeignTable, AnOverlongLineOrTooManyComponentsFailTheRead) {
    std::string longLine(kMaxForeignLineLength + 10, '1');
    const auto overlong = read("1,2,0\n" + longLine + ",0\n3,4,1\n");
    EXPECT_EQ(overlong.error, "line 2 is longer than 16 MiB, longer than any row can be");

    std::string wide;
    // This makes kMostForeignComponents + 1 components before the label 0, one too many. In the
    // sparse row below a single pair is enough, since its index alone sets the dimension.
    for (int i = 0; i < kMostForeignComponents + 1; ++i) wide += "1,";
    const auto tooWide = read(wide + "0\n");
    EXPECT_EQ(tooWide.error, "line 1: a row of 32768 components; at most 32767 are possible");
    const auto sparse = read("1 32768:1\n", {TableFormat::Libsvm, std::nullopt, false, std::nullopt, {}});
    EXPECT_EQ(sparse.error, "line 1: field 2: index 32768; at most 32767 components are possible");
}

// lumora-cli and lumora_table_read name the file in a failed read alike.
TEST(ForeignTable, AFailedReadNamesItsFileBeforeTheLineOrSaysItCouldNotRead) {
    ForeignTable atLine;
    atLine.error = "line 3: field 2 'x' is no number";
    EXPECT_EQ(tableReadFailure("a.csv", atLine), "a.csv, line 3: field 2 'x' is no number");
    ForeignTable unreadable;
    unreadable.error = "Is a directory";
    EXPECT_EQ(tableReadFailure("a.csv", unreadable), "Could not read a.csv: Is a directory");
}

// A label is printed on a line of its own: one holding a NUL byte (a line
// end already ends the row) fails the read, in every format, with its line.
TEST(ForeignTable, ALabelWithANulByteFailsTheRead) {
    const std::string nul(1, '\0');
    const std::pair<std::string, TableFormat> cases[] = {
        {"1,2,a\n3,4,b" + nul + "c\n", TableFormat::Csv},
        {"1,2,a\n3,4,\"b" + nul + "\"\n", TableFormat::Csv},
        {"a 1:2\nb" + nul + " 1:3\n", TableFormat::Libsvm},
        {"1 2 a\n3 4 " + nul + "\n", TableFormat::Table},
    };
    for (const auto& [text, format] : cases) {
        const auto table = read(text, {format, std::nullopt, false, false, {}});
        EXPECT_EQ(table.error, "line 2: its label holds a line end or a NUL byte, which no label may") << text;
    }
    EXPECT_TRUE(read("1,2,a\r\n3,4,b\r\n").ok());
}

TEST(ForeignTable, SeparatorsLabelColumnsAndHeaderChoice) {
    // The third option takes the label from the first column instead of the last. No option names
    // the separator; it is found from the text.
    const auto semicolons = read("0;1.0;2\n1;3;4\n", {TableFormat::Csv, std::nullopt, true, std::nullopt, {}});
    EXPECT_FALSE(semicolons.hadHeader);
    EXPECT_EQ(labels(semicolons), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(semicolons.rows[1].values, (std::vector<float>{3, 4}));

    const auto tabs = read("1\t2\t1\t3\n", {TableFormat::Csv, 3, false, std::nullopt, {}});
    EXPECT_EQ(labels(tabs), (std::vector<std::string>{"1"}));
    EXPECT_EQ(tabs.rows[0].values, (std::vector<float>{1, 2, 3}));

    // An all-number first row is data unless --header says otherwise.
    EXPECT_EQ(read("1,2,1\n3,4,0\n").rows.size(), 2u);
    EXPECT_EQ(read("1,2,1\n3,4,0\n", {TableFormat::Csv, std::nullopt, false, true, {}}).rows.size(), 1u);
}

TEST(ForeignTable, SparseAndWhitespaceTables) {
    const auto sparse = read("+1 1:0.5 3:-1e0 # comment\n-1 2:2\n1\n", {TableFormat::Libsvm, {}, false, {}, {}});
    ASSERT_TRUE(sparse.ok());
    // The highest index in the table sets the dimension, here 3 from the first row. Indices a row
    // leaves out are 0, so a line with just a label is a vector of zeros.
    EXPECT_EQ(sparse.dimension, 3);
    EXPECT_EQ(sparse.rows[0].values, (std::vector<float>{0.5f, 0, -1}));
    EXPECT_EQ(sparse.rows[1].values, (std::vector<float>{0, 2, 0}));
    EXPECT_EQ(sparse.rows[2].values, (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(labels(sparse), (std::vector<std::string>{"+1", "-1", "1"}));
    const auto badIndex = read("1 2:1 1:3\n", {TableFormat::Libsvm, {}, false, {}, {}});
    ASSERT_EQ(badIndex.skipped.size(), 1u);
    EXPECT_EQ(badIndex.skipped[0].reason, "field 3: indices must rise from 1");

    const auto table = read("# numpy.savetxt\n 1.0e+00   2  1.0\n3\t4 0.0 // vpo-like comment\n",
                            {TableFormat::Table, {}, false, {}, {}});
    EXPECT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(labels(table), (std::vector<std::string>{"1.0", "0.0"}));
}

TEST(ForeignTable, RowsWithAndWithoutALabelOfAKnownDimension) {
    // The last option is the known dimension: two fields are a bare vector, three carry a label,
    // and the row with four fits neither and is skipped.
    TableReadOptions options{TableFormat::Csv, {}, false, false, 2};
    const auto table = read("1,2\n3,4,1\n5,6,7,8\n", options);
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_FALSE(table.rows[0].label);
    EXPECT_EQ(table.rows[1].label, "1");
    EXPECT_EQ(table.skipped.size(), 1u);
}

// The extensions .csv, in capitals too, and .svm decide even against the content. For the other
// names the sample line does: index:value pairs mean Libsvm, semicolons Csv, plain spaces Table.
TEST(ForeignTable, FormatGuesses) {
    EXPECT_EQ(guessTableFormat("a.CSV", "1 2 3"), TableFormat::Csv);
    EXPECT_EQ(guessTableFormat("a.svm", "1,2"), TableFormat::Libsvm);
    EXPECT_EQ(guessTableFormat("a.txt", "1 1:0.5 2:3"), TableFormat::Libsvm);
    EXPECT_EQ(guessTableFormat("a.txt", "1;2;0"), TableFormat::Csv);
    EXPECT_EQ(guessTableFormat("a.dat", "1 2 0"), TableFormat::Table);
}

TEST(ForeignNumbers, DotExponentsAndNothingElse) {
    EXPECT_EQ(parseForeignNumber("1.0e+00"), 1.0f);
    EXPECT_EQ(parseForeignNumber("-.5"), -0.5f);
    EXPECT_EQ(parseForeignNumber("+2"), 2.0f);
    // Underflow gives 0, but overflow such as 1e39 is refused like text that is no number.
    EXPECT_EQ(parseForeignNumber("1e-60"), 0.0f);
    for (const char* bad : {"", "1,5", "inf", "nan", "0x10", "1e39", "--1", "++1", "1.2.3", "e5", "1 2"})
        EXPECT_EQ(parseForeignNumber(bad), std::nullopt) << bad;
}

TEST(BinaryLabels, WhichLabelBecomesOne) {
    struct Case {
        std::string labels;  // one label per row
        std::optional<std::string> positive;
        std::string expected;  // the positive label, or the error
    };
    const std::vector<Case> cases = {
        {"1.0 0 1", std::nullopt, "1.0"},     // "1.0" and "1" are one class
        {"-1 +1 -1", std::nullopt, "+1"},
        {"0 7 0", std::nullopt, "7"},          // the only label other than 0 and -1
        {"M R M", "R", "R"},
        {"M R M", std::nullopt, "give --positive to name the label that becomes 1; the labels are: M, R"},
        {"a b c", std::nullopt, "give --positive to name the label that becomes 1; the labels are: a, b, c"},
        {"a b c", "c", "c"},                   // one against the rest
        {"a b", "z", "no row has the label 'z'; the labels are: a, b"},
        {"0 1 2", std::nullopt, "give --positive to name the label that becomes 1; the labels are: 0, 1, 2"},
    };
    for (const auto& c : cases) {
        // Each label becomes a CSV row with its index as first component, so that the vectors all
        // differ: "1.0 0 1" becomes 0,0,1.0 then 1,0,0 then 2,0,1.
        std::string text;
        int i = 0;
        for (std::size_t at = 0; at < c.labels.size();) {
            // After the last label find returns npos, which min cuts to the length; at then passes
            // the end and the loop stops.
            const auto end = std::min(c.labels.find(' ', at), c.labels.size());
            text += std::to_string(i++) + ",0," + c.labels.substr(at, end - at) + "\n";
            at = end + 1;
        }
        const auto binary = binaryLabels(read(text), c.positive);
        EXPECT_EQ(binary.error.empty() ? binary.positive : binary.error, c.expected) << c.labels;
    }
    const auto binary = binaryLabels(read("1,1,M\n2,2,R\n3,3,M\n"), std::string("M"));
    EXPECT_EQ(binary.ones, (std::vector<bool>{true, false, true}));
}

TEST(BinaryLabels, DuplicatesAreDroppedOrListed) {
    // Counted from 0, row 2 repeats row 0, since 1.0 and 1 are one class, and is dropped. Row 4
    // has the vector of row 1 but the other class, and row 5 that of row 3, because -0 equals 0.
    // The conflicts name lines, counted from 1: 2 and 5, 4 and 6.
    const auto table = read("1,2,1\n3,4,0\n1,2,1.0\n-0,4,0\n3,4,1\n0,4,1\n");
    const auto report = findDuplicates(binaryLabels(table, std::nullopt));
    EXPECT_EQ(report.kept, (std::vector<std::size_t>{0, 1, 3}));
    EXPECT_EQ(report.dropped, 1);
    EXPECT_EQ(report.conflicts, (std::vector<std::pair<int, int>>{{2, 5}, {4, 6}}));
}

TEST(VpoText, EveryValueReadsBackExactly) {
    std::mt19937 random(3);
    std::uniform_int_distribution<std::uint32_t> bits;
    std::vector<float> values = {0.1f, -0.0f, 1e-30f, 3.4e38f, -123456.789f, 1.0f / 3, std::numeric_limits<float>::min()};
    while (values.size() < 2000) {
        const std::uint32_t b = bits(random);
        float v;
        std::memcpy(&v, &b, sizeof v);
        // A random bit pattern may be an infinity, a NaN or a subnormal; these stay out of the
        // round trip.
        if (std::isfinite(v) && std::fpclassify(v) != FP_SUBNORMAL) values.push_back(v);
    }
    for (const auto decimal : {DecimalSymbol::Point, DecimalSymbol::Comma}) {
        for (const float v : values) {
            const auto text = exactComponentText(v, decimal);
            ASSERT_EQ(parseComponent(text, decimal), v == 0 ? 0.0f : v) << text;
        }
    }
    EXPECT_EQ(exactComponentText(0.1f, DecimalSymbol::Comma), "0,1");
    EXPECT_EQ(exactComponentText(-0.0f, DecimalSymbol::Point), "0");
    RowVectors rows;
    rows.dimension = 2;
    rows.add(std::vector<float>{0.5f, -2}, 1);
    rows.add(std::vector<float>{0.25f, 3}, std::nullopt);
    EXPECT_EQ(vpoFileText(rows, DecimalSymbol::Point), "0.5 -2 1\r\n0.25 3\r\n");
}

TEST(MinMaxScaling, RangesConstantComponentsAndTheParameterFile) {
    RowVectors rows;
    rows.dimension = 3;
    rows.add(std::vector<float>{1, 5, -2}, 1);
    rows.add(std::vector<float>{3, 5, 2}, 0);
    rows.add(std::vector<float>{2, 5, 0}, 0);
    const auto parameters = fitScaling(rows, -1, 1);
    RowVectors scaled = rows;
    EXPECT_FALSE(applyScaling(scaled, parameters));
    // The first component runs from 1 to 3, so its 2 maps to 0, the middle of -1 to 1. The second
    // is 5 throughout, a range of zero width, and goes to the lower bound.
    EXPECT_EQ(scaled.values, (std::vector<float>{-1, -1, -1, 1, -1, 1, 0, -1, 0}));

    std::string error;
    const auto restored = parseScalingFile(scalingFileText(parameters), error);
    ASSERT_TRUE(restored) << error;
    EXPECT_EQ(restored->minimum, parameters.minimum);
    EXPECT_EQ(restored->maximum, parameters.maximum);
    EXPECT_EQ(restored->low, -1.0f);
    // Among the refused texts are one without the title line, one with no component line and one
    // whose minimum 3 lies above its maximum 2.
    for (const char* bad : {"", "range 0 1\n1 2\n", "lumora-cli scale parameters\nrange 0 1\n", 
                            "lumora-cli scale parameters\nrange 0 1\n3 2\n"})
        EXPECT_FALSE(parseScalingFile(bad, error)) << bad;
}

}  // namespace
}  // namespace lumora
