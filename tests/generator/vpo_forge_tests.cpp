/*
 * Generates the complete set of .vpo data files in two temporary folders, one with a decimal point
 * and one with a decimal comma, and checks what was written. The fixture generates once and its
 * tests then only read. File bytes are split into lines, and data lines become rows of whole units
 * of 0.0001, so coordinates are compared as exact integers. Tests outside the fixture call the
 * text builders directly, or run the writer against folders that block some or all files and check
 * the report and the final message made from it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/vpo_lines.h"
#include "data/vpo_reader.h"
#include "generator/vpo_forge.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

using ::testing::ElementsAreArray;
using ::testing::StartsWith;

// Splits at CR LF; a CR or LF anywhere else is a fault of the writer.
std::vector<std::string> crlfLines(const std::string& text) {
    // Lines come back without their CR LF, and empty lines are kept: "a\r\n\r\n" gives "a" and "".
    // Empty text gives no lines and no failure.
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const auto end = text.find("\r\n", from);
        // EXPECT records the failure but goes on, so the break below is needed: npos + 2 wraps
        // round to 1, and the loop would start again near the beginning of the text. ASSERT can't
        // be used in a function that returns a value.
        EXPECT_NE(end, std::string::npos) << "last line without CR LF";
        if (end == std::string::npos) break;
        lines.push_back(text.substr(from, end - from));
        // The search above stops only at the pair, so a lone CR or LF ends up inside the line. For
        // example, "a\nb\r\n" yields the single line "a\nb", which fails here.
        EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << lines.back();
        from = end + 2;
    }
    return lines;
}

// Counts up to the first line that doesn't start with "//". A section marker directly after the
// header is therefore included, while one between data rows is not. If every line is a comment,
// the result is the number of lines.
int leadingCommentLines(const std::vector<std::string>& lines) {
    const auto firstRow = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return !l.starts_with("//"); });
    return static_cast<int>(firstRow - lines.begin());
}

// The first line that starts with the label decides. The label must include everything before the
// number, as in "//Dimension: ", because stol throws if it meets other text first.
long headerNumber(const std::vector<std::string>& lines, const std::string& label) {
    for (const auto& line : lines)
        if (line.starts_with(label)) return std::stol(line.substr(label.size()));
    // The failure is recorded without ending the caller, which then goes on with -1, a value no
    // count can equal.
    ADD_FAILURE() << "no header line " << label;
    return -1;
}

// A data row as whole units of 0.0001 (the texts are exact to four decimals)
// and its output digit.
struct UnitRow {
    // Coordinates in file order, without the output: 0.0491 is held as 491 and -0.3000 as -3000.
    std::vector<long> units;
    // Starts outside the two outputs 0 and 1, so a row that was never filled in can't pass for a
    // real one.
    int output = -1;
};

// Works on the digits alone, without floating point: "-0.3000" loses its sign, becomes "03000"
// when the symbol is dropped, is read as 3000 and returned as -3000. stol reads base 10 here, so
// the leading zero doesn't matter.
long toUnits(std::string_view text, char decimal) {
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    const auto point = text.find(decimal);
    EXPECT_NE(point, std::string_view::npos) << text;
    // Five characters are the decimal symbol and exactly four digits. With any other number of
    // decimals, the joined digits would no longer count units of 0.0001.
    EXPECT_EQ(text.size() - point, 5u) << text;
    std::string digits(text.substr(0, point));
    digits += text.substr(point + 1);
    const long units = std::stol(digits);
    return negative ? -units : units;
}

// Turns " 0.0000  1.0000  1 " into units {0, 10000} and output 1. The caller passes the decimal
// symbol the file was written with, or toUnits reports failures.
std::vector<UnitRow> dataRows(const std::vector<std::string>& lines, char decimal) {
    std::vector<UnitRow> rows;
    // Each line is copied because StripComment changes the string it is given, and the caller's
    // lines are const.
    for (auto line : lines) {
        StripComment(line);
        // Header lines, "//" separators and "//Test$" have nothing left once the comment is gone.
        // They must be skipped, since fields.back() below needs at least one field.
        if (line.empty()) continue;
        auto fields = splitFields(line);
        // Values are separated by two spaces and rows begin with one, so splitting can give empty
        // fields. One left at the end would be taken for the output.
        std::erase(fields, std::string_view());
        UnitRow row;
        // The output is the last field of a row. It is read and removed first, so that the loop
        // below sees coordinates only.
        row.output = std::stoi(std::string(fields.back()));
        fields.pop_back();
        for (const auto field : fields) row.units.push_back(toUnits(field, decimal));
        rows.push_back(row);
    }
    return rows;
}

// Holds one generated set per decimal symbol for the whole suite. Its tests must not change the
// files, because later tests read the same ones.
class GeneratedFiles : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the suite, so all 150 files are
    // generated a single time and not anew for each test.
    static void SetUpTestSuite() {
        pointFolder_ = std::make_unique<testing::TempFolder>();
        commaFolder_ = std::make_unique<testing::TempFolder>();
        // The last argument differs between the two runs, so tests compare one folder with the
        // other only through unperturbed files.
        pointReport_ = writeDataFiles(pointFolder_->path(), DecimalSymbol::Point, 1);
        commaReport_ = writeDataFiles(commaFolder_->path(), DecimalSymbol::Comma, 2);
    }
    // Destroys both folder objects when the suite ends, and doesn't leave them to static
    // destruction at program exit.
    static void TearDownTestSuite() {
        pointFolder_.reset();
        commaFolder_.reset();
    }

    // The symbol selects the folder to read from. The text itself is not converted.
    static std::vector<std::string> lines(const std::string& name, DecimalSymbol decimal = DecimalSymbol::Point) {
        return crlfLines(testing::readFile(folder(decimal) / name));
    }
    // One argument picks both the folder and the symbol used for parsing, so the two can't
    // disagree.
    static std::vector<UnitRow> rows(const std::string& name, DecimalSymbol decimal = DecimalSymbol::Point) {
        return dataRows(lines(name, decimal), symbolChar(decimal));
    }
    static const std::filesystem::path& folder(DecimalSymbol decimal) {
        return decimal == DecimalSymbol::Point ? pointFolder_->path() : commaFolder_->path();
    }

    // Static because GoogleTest builds a new fixture object for each test, while the folders and
    // reports have to outlast them all. The pointers stay null until SetUpTestSuite has run.
    static inline std::unique_ptr<testing::TempFolder> pointFolder_;
    static inline std::unique_ptr<testing::TempFolder> commaFolder_;
    static inline ForgeReport pointReport_;
    static inline ForgeReport commaReport_;
};

// The 75 names are 15 for sonar (whole, train and test, five variants each) and 60 for XOR
// (dimensions 2 to 13, five variants each). Variant v, from 0, of dimension d is at 15 + 5 * (d -
// 2) + v, so xor_dim_09_D is at 15 + 35 + 4 = 54.
TEST_F(GeneratedFiles, WritesThe75FilesInOrderAndNothingElse) {
    const auto names = dataFileNames();
    // Must stop the test on failure, because the checks below index up to 74.
    ASSERT_EQ(names.size(), 75u);
    // A set drops duplicates, so 75 entries means no name occurs twice. A repeated name would make
    // one file overwrite another.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 75u);
    EXPECT_EQ(names[0], "sonar.vpo");
    EXPECT_EQ(names[4], "sonar_D.vpo");
    EXPECT_EQ(names[5], "sonar_train.vpo");
    EXPECT_EQ(names[14], "sonar_test_D.vpo");
    EXPECT_EQ(names[15], "xor_dim_02.vpo");
    EXPECT_EQ(names[16], "xor_dim_02_A.vpo");
    EXPECT_EQ(names[54], "xor_dim_09_D.vpo");
    EXPECT_EQ(names[55], "xor_dim_10.vpo");
    EXPECT_EQ(names[74], "xor_dim_13_D.vpo");

    EXPECT_THAT(pointReport_.written, ElementsAreArray(names));
    EXPECT_TRUE(pointReport_.failed.empty());
    // A directory iterator gives entries in no specified order, so both lists are sorted before
    // they are compared. A leftover temporary file would show up here as an extra name.
    std::vector<std::string> onDisk;
    for (const auto& entry : std::filesystem::directory_iterator(pointFolder_->path()))
        onDisk.push_back(entry.path().filename().string());
    std::sort(onDisk.begin(), onDisk.end());
    auto sortedNames = names;
    std::sort(sortedNames.begin(), sortedNames.end());
    EXPECT_EQ(onDisk, sortedNames);
}

TEST_F(GeneratedFiles, UnperturbedXorDimension2IsExact) {
    // Compares the file byte for byte, including the space after each output and the CR LF after
    // the last row. The rows count upwards in binary with the first coordinate as the highest
    // digit, and the output is 1 where the two coordinates differ.
    EXPECT_EQ(testing::readFile(pointFolder_->path() / "xor_dim_02.vpo"),
              "//Filename: xor_dim_02.vpo\r\n"
              "//Plain text file with .vpo (=Vector Precedes Output) data.\r\n"
              "//Double division // (as with C and C++) used for comments.\r\n"
              "//For each vector, coordinate values and DO (=Designated Output) placed in single line, output at "
              "line end.\r\n"
              "//All values separated by spaces and/or tabs.\r\n"
              "//\r\n"
              "//Generated by vpoforge.exe\r\n"
              "//Dimension: 2\r\n"
              "//Number of vectors: 4\r\n"
              "//Number of 1-vecs: 2\r\n"
              "//Number of 0-vecs: 2\r\n"
              "//This file contains all binary vectors for XOR problem in dimension 2\r\n"
              "//Actual number of vectors used to build NN will be selected by user at runtime.\r\n"
              "//\r\n"
              " 0.0000  0.0000  0 \r\n"
              " 0.0000  1.0000  1 \r\n"
              " 1.0000  0.0000  1 \r\n"
              " 1.0000  1.0000  0 \r\n");
}

TEST_F(GeneratedFiles, PerturbedXorHeader) {
    // The slice starts at 6 because the first six lines are common to the files, apart from the
    // file name. It ends at 21, where the header of a perturbed XOR file ends.
    const auto header = lines("xor_dim_05_B.vpo");
    // Guards the iterators below: begin() + 21 on a shorter vector would be undefined behaviour.
    ASSERT_GE(header.size(), 21u);
    EXPECT_THAT(std::vector(header.begin() + 6, header.begin() + 21),
                ElementsAreArray({
                    "//Generated by vpoforge.exe",
                    "//Dimension: 5",
                    "//Number of vectors: 32",
                    "//Number of 1-vecs: 16",
                    "//Number of 0-vecs: 16",
                    "////Actual number of vectors used to build NN will be selected by user at runtime.",
                    "//",
                    "//Data perturbation for this file:",
                    "//Case _B: Original binary coordinates perturbed by addition of",
                    "//relatively medium sized uniformly distributed random perturbation P in the range",
                    "//-0.3 < P < 0.3",
                    "//",
                    "//Resulting problem differs not much from original binary XOR problem in dimension 5",
                    "//NOTE: Random values assigned by vpoforge.exe at run time. Will differ if vpoforge.exe is run "
                    "again",
                    "//",
                }));
    EXPECT_EQ(header[0], "//Filename: xor_dim_05_B.vpo");
}

TEST_F(GeneratedFiles, PerturbedSonarTestHeader) {
    const auto header = lines("sonar_test_D.vpo");
    // The 34 lines are 31 of header and three for the section marker, so the slice below ends just
    // before the first data row.
    ASSERT_GE(header.size(), 34u);
    EXPECT_EQ(header[0], "//Filename: sonar_test_D.vpo");
    EXPECT_THAT(std::vector(header.begin() + 6, header.begin() + 34),
                ElementsAreArray({
                    "//Generated as .vpo file by vpoforge.exe",
                    "//Dimension: 60",
                    "//Number of vectors: 104",
                    "//Number of 1-vecs: 62",
                    "//Number of 0-vecs: 42",
                    "//",
                    "//Data origin DITTO:",
                    "//Sonar Benchmark ;",
                    "//Contributed by: Terry Sejnowski ;",
                    "//Maintainer:",
                    "//neural-bench@cs.cmu.edu $SETUP PROTOCOL: IO;",
                    "//OFFSET: 0;",
                    "//INPUTS: 60;",
                    "//OUTPUTS: 1;",
                    "//OUT [1]: ENUM {Rock, Mine};",
                    "//",
                    "//This file contains ONLY TEST vectors for the sonar Mines vs Rocks benchmark problem.",
                    "//",
                    "//Data perturbation for this file:",
                    "//Case _D: Original sonar benchmark problem coordinates perturbed by addition of",
                    "//very large, uniformly distributed random perturbation P in the range",
                    "//-1 < P < 1",
                    "//",
                    "//Resulting problem an almost unrecognizable version of original sonar problem.",
                    "//NOTE: Random values assigned by vpoforge.exe at run time. Will differ if vpoforge.exe is run "
                    "again",
                    "//",
                    "//Test$",
                    "//",
                }));
}

TEST_F(GeneratedFiles, HeaderLineCounts) {
    // Sonar files: the header, then "//", the section marker and "//".
    const std::map<std::string, int> expected{{"xor_dim_02.vpo", 14},      {"xor_dim_13_D.vpo", 21},
                                              {"sonar.vpo", 23 + 3},       {"sonar_test_D.vpo", 31 + 3},
                                              {"sonar_train_C.vpo", 31 + 3}, {"xor_dim_09.vpo", 14}};
    // An unperturbed XOR header has 14 lines. The perturbed one leaves out the line about
    // containing all binary vectors and adds eight on the perturbation: 14 - 1 + 8 = 21. Sonar
    // headers grow by the same eight, from 23 to 31.
    for (const auto& [name, count] : expected) EXPECT_EQ(leadingCommentLines(lines(name)), count) << name;
    const auto all = lines("sonar.vpo");
    // The first 26 lines are comments, so the 104 training rows have indexes 26 to 129. The block
    // that opens the test section therefore starts at 130, with its marker at 131.
    EXPECT_EQ(all[23 + 3 + 104], "//");
    EXPECT_EQ(all[23 + 3 + 104 + 1], "//Test$");
}

TEST_F(GeneratedFiles, EveryFileLoadsWithTheCountsItsHeaderStates) {
    for (const auto decimal : {DecimalSymbol::Point, DecimalSymbol::Comma}) {
        // The grouping symbol has to be the other one of the pair. If it equalled the decimal
        // symbol, a number such as 0,0491 would be ambiguous.
        const auto grouping = decimal == DecimalSymbol::Point ? GroupingSymbol::Comma : GroupingSymbol::Point;
        for (const auto& name : dataFileNames()) {
            // The same checks run for 150 files, and without this trace a failure wouldn't say
            // which file and symbol it belongs to.
            SCOPED_TRACE(name + " with " + symbolChar(decimal));
            const auto text = lines(name, decimal);
            const auto load = readTrainingSet(folder(decimal) / name, decimal, grouping);
            // Must stop the test on failure, because load.set is dereferenced below.
            ASSERT_TRUE(load.loaded());
            EXPECT_EQ(load.set->dimension, headerNumber(text, "//Dimension: "));
            // The header's total is checked against the sum of both classes, and each class is
            // then checked by itself, so vectors counted in the wrong class are noticed even when
            // the total is right.
            EXPECT_EQ(load.set->numEx + load.set->numXx, headerNumber(text, "//Number of vectors: "));
            EXPECT_EQ(load.set->numEx, headerNumber(text, "//Number of 1-vecs: "));
            EXPECT_EQ(load.set->numXx, headerNumber(text, "//Number of 0-vecs: "));
        }
    }
}

TEST_F(GeneratedFiles, SonarRowsKeepTheirClassesAndAnchors) {
    const auto all = lines("sonar.vpo");
    // The two classes add up to 111 + 97 = 208 rows, twice 104. With 62 and 42 of them in the test
    // set, 49 and 55 remain for training.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& l) { return l.ends_with(" 1// => Mine"); }), 111);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& l) { return l.ends_with(" 0// => Rock"); }), 97);

    const auto train = lines("sonar_train.vpo");
    // Index 26 is the first data row, after 23 header lines and three marker lines. Checking the
    // first and last rows of each set pins the row order, which the sums in UnperturbedSonarSums
    // can't see.
    EXPECT_EQ(train[26],
              " 0.0491  0.0279  0.0592  0.1270  0.1772  0.1908  0.2217  0.0768  0.1246  0.2028  0.0947  0.2497  "
              "0.2209  0.3195  0.3340  0.3323  0.2780  0.2975  0.2948  0.1729  0.3264  0.3834  0.3523  0.5410  "
              "0.5228  0.4475  0.5340  0.5323  0.3907  0.3456  0.4091  0.4639  0.5580  0.5727  0.6355  0.7563  "
              "0.6903  0.6176  0.5379  0.5622  0.6508  0.4797  0.3736  0.2804  0.1982  0.2438  0.1789  0.1706  "
              "0.0762  0.0238  0.0268  0.0081  0.0129  0.0161  0.0063  0.0119  0.0194  0.0140  0.0332  0.0439 "
              "1// => Mine");
    EXPECT_THAT(train[27], StartsWith(" 0.0200  0.0371  0.0428  0.0207  0.0954 "));
    EXPECT_THAT(train[27], ::testing::EndsWith(" 0.0084  0.0090  0.0032 0// => Rock"));
    EXPECT_THAT(train.back(), StartsWith(" 0.0291  0.0400  0.0771 "));
    const auto test = lines("sonar_test.vpo");
    EXPECT_THAT(test[26], StartsWith(" 0.0201  0.0423  0.0554 "));
    EXPECT_THAT(test.back(), StartsWith(" 0.0260  0.0363  0.0136  0.0272 "));
    EXPECT_THAT(test.back(), ::testing::EndsWith(" 0.0040  0.0036  0.0061  0.0115 1// => Mine"));
}

// Adds integers, so the result is exact and can be compared with ==. The largest sum expected
// here, about 35 million, fits even a 32-bit long.
long unitSum(const std::vector<UnitRow>& rows) {
    long sum = 0;
    for (const auto& row : rows)
        for (const long units : row.units) sum += units;
    return sum;
}

TEST_F(GeneratedFiles, UnperturbedSonarSums) {
    // Serves as a checksum of the table: one digit changed in any coordinate changes the sum.
    // 17306513 units stand for 1730.6513.
    EXPECT_EQ(unitSum(rows("sonar_train.vpo")), 17306513);
    EXPECT_EQ(unitSum(rows("sonar_test.vpo")), 17802384);
    // The whole file must hold exactly what the two parts hold together.
    EXPECT_EQ(unitSum(rows("sonar.vpo")), 17306513 + 17802384);
    EXPECT_EQ(unitSum(rows("sonar_test.vpo", DecimalSymbol::Comma)), 17802384);
}

// A perturbed value x + P with P in [-w, w) reads, after rounding to four
// decimals, within [x - w, x + w].
void expectPerturbedWithin(const std::vector<UnitRow>& original, const std::vector<UnitRow>& perturbed,
                           long halfWidthUnits) {
    // A fatal failure in here leaves only this function, so the caller's loop goes on to its next
    // pair of files.
    ASSERT_EQ(original.size(), perturbed.size());
    // Both start at the opposite end of the range, so the first difference within bounds replaces
    // them. If there were no rows they would stay there, and the spread checks at the end would
    // fail.
    long lowest = halfWidthUnits;
    long highest = -halfWidthUnits;
    for (std::size_t r = 0; r < original.size(); ++r) {
        ASSERT_EQ(perturbed[r].output, original[r].output) << "row " << r;
        ASSERT_EQ(perturbed[r].units.size(), original[r].units.size());
        for (std::size_t i = 0; i < original[r].units.size(); ++i) {
            // Recovers the perturbation in units: 1.0000 written as 0.7431 gives 7431 - 10000 =
            // -2569, which is allowed for a half width of 3000.
            const long p = perturbed[r].units[i] - original[r].units[i];
            ASSERT_GE(p, -halfWidthUnits) << "row " << r;
            ASSERT_LE(p, halfWidthUnits) << "row " << r;
            lowest = std::min(lowest, p);
            highest = std::max(highest, p);
        }
    }
    // Spread over the whole range, not a part of it.
    EXPECT_LT(lowest, -halfWidthUnits * 9 / 10);
    // For a half width of 500 the extremes must pass -450 and 450, so perturbations that are too
    // small or one-sided fail although they are within bounds. Even sonar_test_D has 104 * 60 =
    // 6240 values, so missing an outer tenth by chance is practically impossible.
    EXPECT_GT(highest, halfWidthUnits * 9 / 10);
}

TEST_F(GeneratedFiles, PerturbationsStayWithinTheHalfWidthAndKeepOutputs) {
    struct Case {
        const char* original;
        const char* perturbed;
        long halfWidthUnits;
    };
    // Half widths are in units of 0.0001: 3000 for xor _B is the 0.3 its header states, and 10000
    // for sonar _D is 1. Each sonar case has half the width of the XOR case with the same letter.
    for (const auto& c : {Case{"xor_dim_13.vpo", "xor_dim_13_A.vpo", 1000}, Case{"xor_dim_13.vpo", "xor_dim_13_B.vpo", 3000},
                          Case{"xor_dim_13.vpo", "xor_dim_13_C.vpo", 10000}, Case{"xor_dim_13.vpo", "xor_dim_13_D.vpo", 20000},
                          Case{"sonar.vpo", "sonar_A.vpo", 500}, Case{"sonar.vpo", "sonar_B.vpo", 1500},
                          Case{"sonar.vpo", "sonar_C.vpo", 5000}, Case{"sonar_test.vpo", "sonar_test_D.vpo", 10000}}) {
        SCOPED_TRACE(c.perturbed);
        expectPerturbedWithin(rows(c.original), rows(c.perturbed), c.halfWidthUnits);
    }
    // Covers perturbed values written with a comma. There is no comparison with the original here,
    // only that rows parse into 60 coordinates each.
    EXPECT_TRUE(std::ranges::all_of(rows("sonar_train_D.vpo", DecimalSymbol::Comma),
                                    [](const auto& row) { return row.units.size() == 60; }));
}

TEST_F(GeneratedFiles, RowsDoNotRepeatEachOthersPerturbations) {
    const auto original = rows("xor_dim_13.vpo");
    const auto perturbed = rows("xor_dim_13_A.vpo");
    ASSERT_EQ(original.size(), perturbed.size());
    // Empty at first, so row 0, which has coordinates, can't count as a repeat.
    std::vector<long> previous;
    int repeats = 0;
    for (std::size_t r = 0; r < original.size(); ++r) {
        std::vector<long> p;
        for (std::size_t i = 0; i < original[r].units.size(); ++i) p.push_back(perturbed[r].units[i] - original[r].units[i]);
        // Compares the complete list of differences with that of the row just before. Single equal
        // values are expected by chance and don't count.
        repeats += p == previous ? 1 : 0;
        previous = p;
    }
    EXPECT_EQ(repeats, 0);
}

TEST_F(GeneratedFiles, CommaVariantDiffersOnlyInTheDecimalSymbol) {
    // Only unperturbed files can be compared this way, because random values would differ between
    // the two runs.
    for (const char* name : {"xor_dim_07.vpo", "sonar.vpo"}) {
        SCOPED_TRACE(name);
        const auto point = lines(name);
        auto comma = lines(name, DecimalSymbol::Comma);
        ASSERT_EQ(point.size(), comma.size());
        for (std::size_t i = 0; i < point.size(); ++i) {
            // Header lines must be identical as they stand: their full stops, as in ".vpo", are
            // text and not decimal symbols.
            if (point[i].starts_with("//")) {
                EXPECT_EQ(comma[i], point[i]);
            } else {
                // Has to come before the replacement, after which a point wrongly left in the
                // comma file could no longer be told from a converted comma.
                EXPECT_EQ(comma[i].find('.'), std::string::npos) << comma[i];
                std::replace(comma[i].begin(), comma[i].end(), ',', '.');
                EXPECT_EQ(comma[i], point[i]);
            }
        }
    }
    // Index 17 is the fourth and last row, after the 14 header lines.
    EXPECT_EQ(lines("xor_dim_02.vpo", DecimalSymbol::Comma)[17], " 1,0000  1,0000  0 ");
}

TEST(FileTexts, SeedChangesOnlyThePerturbedFiles) {
    // Both sources go through the same calls in the same order, so they differ only by the values
    // 7 and 8 they were built from. Variant 1 must ignore them, while variants 2 and 3 must show
    // the difference in their text.
    const XorTable table(3);
    UniformSource first(7);
    UniformSource second(8);
    EXPECT_EQ(xorFileText(table, 1, DecimalSymbol::Point, first), xorFileText(table, 1, DecimalSymbol::Point, second));
    EXPECT_EQ(sonarFileText(SonarSet::Test, 1, DecimalSymbol::Point, first),
              sonarFileText(SonarSet::Test, 1, DecimalSymbol::Point, second));
    EXPECT_NE(xorFileText(table, 3, DecimalSymbol::Point, first), xorFileText(table, 3, DecimalSymbol::Point, second));
    EXPECT_NE(sonarFileText(SonarSet::Train, 2, DecimalSymbol::Point, first),
              sonarFileText(SonarSet::Train, 2, DecimalSymbol::Point, second));
}

TEST(WriteDataFiles, AFileThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
    const testing::TempFolder folder;
    const auto data = folder.path() / "DATA";
    // Also creates DATA itself, which the stale file below is written into.
    std::filesystem::create_directories(data / "xor_dim_03.vpo");  // a folder where a file must go
    // An existing file of the same name must be replaced and not treated as an error. The check on
    // its first line further down confirms this.
    const auto stale = folder.write("DATA/sonar.vpo", "stale");

    const auto report = writeDataFiles(data, DecimalSymbol::Point, 3);
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_EQ(report.failed[0].name, "xor_dim_03.vpo");
    EXPECT_EQ(report.written.size(), 74u);
    // Covers the failed file too: giving up on it must not leave a temporary file behind.
    for (const auto& entry : std::filesystem::directory_iterator(data))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    EXPECT_THAT(testing::readFile(stale), StartsWith("//Filename: sonar.vpo\r\n"));
    // The folder shown is just the text passed in, not the folder that was written to. The reason
    // is taken from the report, because its wording can depend on the system.
    EXPECT_EQ(finalMessage("/opt/lumora/DATA", report), "1 of 75 vector datafiles could not be written in /opt/lumora/DATA "
                                                   "folder:\r\nxor_dim_03.vpo (" + report.failed[0].reason + ")");
}

TEST(WriteDataFiles, MissingDataFolderIsCreatedAndAnUncreatableOneFailsEveryFile) {
    const testing::TempFolder folder;
    // Neither app nor DATA exists yet, so this needs both levels to be created.
    EXPECT_TRUE(writeDataFiles(folder.path() / "app" / "DATA", DecimalSymbol::Comma, 4).failed.empty());
    // A regular file in place of the parent folder makes creating DATA impossible whatever rights
    // the test runs with.
    const auto blocker = folder.write("plain-file", "");
    const auto report = writeDataFiles(blocker / "DATA", DecimalSymbol::Point, 5);
    EXPECT_TRUE(report.written.empty());
    // Each file gets its own entry even though they all fail for the same cause.
    EXPECT_EQ(report.failed.size(), 75u);
    // Five named, the rest counted: the message stays a few lines high.
    const std::string reason = report.failed[0].reason;
    // The first entry's reason is used for all five names, so the test also requires those five
    // reasons to be equal.
    std::string expected = "75 of 75 vector datafiles could not be written in /app/DATA folder:";
    for (const char* name : {"sonar.vpo", "sonar_A.vpo", "sonar_B.vpo", "sonar_C.vpo", "sonar_D.vpo"})
        expected += "\r\n" + std::string(name) + " (" + reason + ")";
    // 75 failures less the five named leaves 70.
    EXPECT_EQ(finalMessage("/app/DATA", report), expected + "\r\nand 70 more");
}

TEST(WriteDataFiles, SuccessMessageNamesTheDataFolder) {
    // With an empty list of failures the message gives no counts and names only the folder.
    EXPECT_EQ(finalMessage("/home/user/lumora/DATA", ForgeReport{dataFileNames(), {}}),
              "Vector datafiles were generated and placed in /home/user/lumora/DATA folder");
}

}  // namespace
}  // namespace lumora
