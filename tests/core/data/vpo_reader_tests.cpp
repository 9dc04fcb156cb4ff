/*
 * Pins how the two vpo readers turn a data file into vector sets, and which messages come back
 * when they cannot. Most tests write a file into a temporary folder, read it by path and compare
 * the vectors split by output, the index each had among the data rows, or the ordered message
 * texts. The training reader and the test reader apply different rules to the same text, so each
 * has its own table of failures. The later tests cover what the system can do to a read: odd file
 * types, read errors, endless lines, changing files and too little memory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "data/line_source.h"
#include "data/training_selection.h"
#include "data/vpo_reader.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr auto kPoint = DecimalSymbol::Point;
constexpr auto kComma = DecimalSymbol::Comma;

// Messages are compared as exact text, so a changed word in a reader fails these tables. This one
// is the training reader's answer to faults of a row or of the whole set.
const std::string kRowFormat = "Error in vpo datafile. Check file. Check format.";
const std::string kTestError = "Error reading datafile for test. Check data. Check file format.";
const std::string kCouldNotOpen = "Could not open file.";
// Stands for the file's path in an expected message, as the temporary folder is only known once
// the test runs; withPath puts the path in.
const std::string kPathMark = "{path}";

// The grouping symbol is the other one of the pair, so a reader is not given the same character
// for both roles.
GroupingSymbol groupingFor(DecimalSymbol decimal) {
    return decimal == kPoint ? GroupingSymbol::Comma : GroupingSymbol::Point;
}

VectorSetLoad readTraining(const std::filesystem::path& path, DecimalSymbol decimal = kPoint) {
    return readTrainingSet(path, decimal, groupingFor(decimal));
}

VectorSetLoad readTest(const std::filesystem::path& path, std::int16_t inputDimension,
                       DecimalSymbol decimal = kPoint) {
    return readTestSet(path, decimal, groupingFor(decimal), inputDimension);
}

// Also checks that each message is marked as a warning, so a test that only compares texts covers
// the flag as well.
std::vector<std::string> texts(const VectorSetLoad& load) {
    std::vector<std::string> result;
    for (const auto& message : load.messages) {
        EXPECT_TRUE(message.warning) << message.text;
        result.push_back(message.text);
    }
    return result;
}

std::string withPath(std::string text, const std::filesystem::path& path) {
    if (const auto at = text.find(kPathMark); at != std::string::npos) text.replace(at, kPathMark.size(), path.string());
    return text;
}

std::string formatError(std::size_t component, int row) {
    return "FORMAT ERROR ON DATA FILE\r\n\r\n"
           "Only numeric characters and decimal separators allowed outside comments.\r\n"
           "Do not use thousands separator.\r\n"
           "Decimal separator depends on Windows language and should be . (period) for English , (comma) for "
           "Spanish.\r\n\r\n"
           "Check file {path}\r\n"
           "at component " +
           std::to_string(component) + " of vector line " + std::to_string(row);
}

std::string rows(int count, const std::string& row) {
    std::string text;
    for (int i = 0; i < count; ++i) text += row;
    return text;
}

// --- Training-set reader: failures -----------------------------------------

struct FailureCase {
    // Becomes part of the generated test's name, so it has to be unique within its table and made
    // of letters, digits or underscores.
    const char* name;
    std::string content;
    DecimalSymbol decimal;
    std::vector<std::string> messages;
};

class TrainingFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TrainingFailureTest, ReturnsTheMessagesInOrder) {
    const auto& c = GetParam();
    const testing::TempFolder folder;
    const auto path = folder.write("case.vpo", c.content);
    const auto load = readTraining(path, c.decimal);
    EXPECT_FALSE(load.loaded());
    std::vector<std::string> expected;
    for (const auto& message : c.messages) expected.push_back(withPath(message, path));
    EXPECT_THAT(texts(load), ElementsAreArray(expected));
}

// A case shows as its name in test listings, not as a dump of its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The cases also fix the order of the checks within a row. The output comes first: "x y 2" gives
// the row message, not one about x. Components come next: "1 x 3 0" after a row of two names
// component 1, though the dimension is wrong too. Fields are cut at each space, so in "1   x 0"
// the x is component 3. A set also fails when it has only ones or only zeros.
INSTANTIATE_TEST_SUITE_P(
    FailureTable, TrainingFailureTest,
    ::testing::Values(
        FailureCase{"InvalidComponent", "0.1 0.2 1\r\n0.3 x 0\r\n", kPoint, {formatError(1, 2)}},
        FailureCase{"CommaUnderPoint", "1 0,5 1\r\n", kPoint, {formatError(1, 1)}},
        FailureCase{"PointUnderComma", "1 0.5 0\r\n", kComma, {formatError(1, 1)}},
        FailureCase{"LonePointUnderComma", "1 . 1\r\n", kComma, {formatError(1, 1)}},
        FailureCase{"LoneCommaUnderPoint", "1 , 1\r\n", kPoint, {formatError(1, 1)}},
        FailureCase{"LoneMinus", "- 1 1\r\n", kPoint, {formatError(0, 1)}},
        FailureCase{"LonePlus", "1 + 0\r\n", kComma, {formatError(1, 1)}},
        FailureCase{"MinusInside", "1-2 1 1\r\n", kPoint, {formatError(0, 1)}},
        FailureCase{"TwoDecimalSymbols", "1,2,3 1 1\r\n", kComma, {formatError(0, 1)}},
        FailureCase{"Exponent", "1 1e5 1\r\n", kPoint, {formatError(1, 1)}},
        FailureCase{"GroupingSymbol", "1,000.5 1 1\r\n", kPoint, {formatError(0, 1)}},
        FailureCase{"SingleSlash", "1/2 1 1\r\n", kPoint, {formatError(0, 1)}},
        FailureCase{"SignThenDecimalOnly", "1 -. 1\r\n", kPoint, {formatError(1, 1)}},
        FailureCase{"EmptyFieldsAreCounted", "1 2 1\r\n1   x 0\r\n", kPoint, {formatError(3, 2)}},
        FailureCase{"BeyondFloatRange", "1 1" + std::string(40, '0') + " 1\r\n", kPoint, {formatError(1, 1)}},
        FailureCase{"RowWithOnlyTheOutput", "1 2 1\r\n1\r\n", kPoint,
                    {"Dimension should be >1. Check file {path}", kRowFormat}},
        FailureCase{"LastFieldNotDigits", "1 2 x\r\n", kPoint, {kRowFormat}},
        FailureCase{"SignedOutput", "1 2 +1\r\n", kPoint, {kRowFormat}},
        FailureCase{"OutputTwo", "1 2 1\r\n1 2 2\r\n", kPoint, {kRowFormat}},
        FailureCase{"OutputCheckedBeforeComponents", "x y 2\r\n", kPoint, {kRowFormat}},
        FailureCase{"DimensionChanges", "1 2 1\r\n1 2 3 0\r\n", kPoint, {kRowFormat}},
        FailureCase{"ComponentsCheckedBeforeDimension", "1 2 1\r\n1 x 3 0\r\n", kPoint, {formatError(1, 2)}},
        FailureCase{"DimensionOne", "1 1\r\n2 0\r\n", kPoint, {kRowFormat}},
        FailureCase{"OnlyCommentsAndBlanks", "// header\r\n\r\n  \t \r\n//\r\n", kPoint, {kRowFormat}},
        FailureCase{"EmptyFile", "", kPoint, {kRowFormat}},
        FailureCase{"OnlyOneVecs", "1 2 1\r\n3 4 01\r\n", kPoint, {kRowFormat}},
        FailureCase{"OnlyZeroVecs", "1 2 0\r\n3 4 00\r\n", kComma, {kRowFormat}},
        // The dimension is a 16-bit count: 40000 components cannot be held.
        FailureCase{"DimensionBeyond16Bits", rows(2, rows(40000, "1 ") + "1\r\n"), kPoint, {kRowFormat}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrainingReader, FormatErrorIsOneMessageOfEightLines) {
    const testing::TempFolder folder;
    const auto path = folder.write("bad.vpo", "0.5 0,5 1\r\n");
    EXPECT_THAT(texts(readTraining(path)),
                ElementsAre("FORMAT ERROR ON DATA FILE\r\n"
                            "\r\n"
                            "Only numeric characters and decimal separators allowed outside comments.\r\n"
                            "Do not use thousands separator.\r\n"
                            "Decimal separator depends on Windows language and should be . (period) for English , "
                            "(comma) for Spanish.\r\n"
                            "\r\n"
                            "Check file " + path.string() + "\r\n"
                            "at component 1 of vector line 1"));
}

TEST(TrainingReader, UnreadableFilesGiveTheOpenFailureWithTheSystemReason) {
    const testing::TempFolder folder;
    const std::string prefix = "Could not open vpo datafile or Dim inconsisten or Dim=1: ";
    EXPECT_THAT(texts(readTraining(folder.path() / "missing.vpo")), ElementsAre(prefix + "No such file or directory"));
    EXPECT_THAT(texts(readTraining(folder.path())), ElementsAre(prefix + "Is a directory"));
}

TEST(TrainingReader, BinaryFileIsRejected) {
    std::string binary;
    // 7919 is odd, so the sequence runs through all 256 byte values before it repeats, line ends
    // and NUL among them. The largest product, about 554 million, still fits an int.
    for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) % 256);
    const testing::TempFolder folder;
    const auto load = readTraining(folder.write("binary.vpo", binary));
    EXPECT_FALSE(load.loaded());
    EXPECT_FALSE(load.messages.empty());
}

// --- Training-set reader: what loads ----------------------------------------

TEST(TrainingReader, KeepsFileOrderAndRowIndicesOfBothKinds) {
    const testing::TempFolder folder;
    const auto path = folder.write("mixed.vpo",
                                   "//Filename: mixed.vpo\r\n"
                                   "0.5 -1.25 1\r\n"
                                   "\r\n"
                                   "+2 3. 0\r\n"
                                   ".5 4 001 // leading zeros\r\n");
    // There are three data rows, numbered 0 to 2; the comment and the blank line take no number.
    // The output 001 has the value 1, so rows 0 and 2 are ones and row 1 is a zero.
    const auto load = readTraining(path);
    ASSERT_TRUE(load.loaded());
    const auto& set = *load.set;
    EXPECT_EQ(set.dimension, 2);
    EXPECT_EQ(set.numEx, 2);
    EXPECT_EQ(set.numXx, 1);
    // The vectors lie one after the other in a flat array, dimension values each; exRows gives the
    // row each came from.
    EXPECT_THAT(set.ex, ElementsAre(0.5f, -1.25f, 0.5f, 4.0f));
    EXPECT_THAT(set.exRows, ElementsAre(0, 2));
    EXPECT_THAT(set.xx, ElementsAre(2.0f, 3.0f));
    EXPECT_THAT(set.xxRows, ElementsAre(1));
}

TEST(TrainingReader, ReadsCommaDecimalsUnderTheCommaSymbol) {
    const testing::TempFolder folder;
    // The leading space and the double space add no component, and the comment may follow the
    // output without a gap.
    const auto load = readTraining(folder.write("comma.vpo", " 0,0491  1,0000 1// => Mine\r\n-0,5 2 0\r\n"), kComma);
    ASSERT_TRUE(load.loaded());
    EXPECT_THAT(load.set->ex, ElementsAre(0.0491f, 1.0f));
    EXPECT_THAT(load.set->xx, ElementsAre(-0.5f, 2.0f));
}

struct LoadCase {
    const char* name;
    std::string content;
    int dimension;
    int numEx;
    int numXx;
};

class TrainingLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(TrainingLoadTest, LoadsWithTheseCounts) {
    const auto& c = GetParam();
    const testing::TempFolder folder;
    const auto load = readTraining(folder.write("case.vpo", c.content));
    ASSERT_TRUE(load.loaded()) << (load.messages.empty() ? "" : load.messages.front().text);
    EXPECT_EQ(load.set->dimension, c.dimension);
    EXPECT_EQ(load.set->numEx, c.numEx);
    EXPECT_EQ(load.set->numXx, c.numXx);
    EXPECT_EQ(load.set->ex.size(), static_cast<std::size_t>(c.numEx * c.dimension));
    EXPECT_EQ(load.set->xx.size(), static_cast<std::size_t>(c.numXx * c.dimension));
}

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// EveryLineEnd ends its rows with a line feed, a carriage return, both, and nothing.
// RowLimitIgnoresTheRest puts 10000 zeros and a one in front of a line that would be a format
// error, so it loads only if reading stops at 10001 rows. LargestDimension uses 32767, the most a
// signed 16-bit count can hold, in two zeros and a one.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, TrainingLoadTest,
    ::testing::Values(
        LoadCase{"LeadingZeroOutputIsOneVec", "1 2 01\r\n3 4 0\r\n", 2, 1, 1},
        LoadCase{"ThreeSpacesBetweenComponents", "1   2 1\r\n3 4 0\r\n", 2, 1, 1},
        LoadCase{"TabsAndTabOnlyLines", "\t\t\r\n\t1\t2\t1\t\r\n3\t 4 0\r\n", 2, 1, 1},
        LoadCase{"CommentDirectlyAfterOutput", "0.5 0.25 1//Mine\r\n0.5 0.5 0// => Rock\r\n", 2, 1, 1},
        LoadCase{"EveryLineEnd", "1 2 1\n3 4 0\r5 6 1\r\n7 8 0", 2, 2, 2},
        LoadCase{"LongOutputField", "1 2 " + std::string(30, '0') + "1\r\n3 4 0\r\n", 2, 1, 1},
        LoadCase{"RowLimitIgnoresTheRest", rows(10000, "1 2 0\r\n") + "3 4 1\r\n" + "not read\r\n", 2, 1, 10000},
        LoadCase{"LongCommentLine", "//" + std::string(100000, 'c') + "\r\n1 2 1\r\n3 4 0\r\n", 2, 1, 1},
        LoadCase{"TenMegabytesOfCommentsFirst", rows(100000, "//" + std::string(98, 'x') + "\r\n") + "1 2 1\r\n3 4 0",
                 2, 1, 1},
        LoadCase{"LargestDimension", rows(2, rows(32767, "1 ") + "0\r\n") + rows(32767, "2 ") + "1\r\n", 32767, 1,
                 2}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Test-set reader ---------------------------------------------------------

struct TestFailureCase {
    const char* name;
    std::string content;
    // The dimension the caller demands; the first data row is checked against it.
    std::int16_t inputDimension;
    std::vector<std::string> messages;
};

class TestReaderFailureTest : public ::testing::TestWithParam<TestFailureCase> {};

TEST_P(TestReaderFailureTest, ReturnsTheMessage) {
    const auto& c = GetParam();
    const testing::TempFolder folder;
    const auto load = readTest(folder.write("case.vpo", c.content), c.inputDimension);
    EXPECT_FALSE(load.loaded());
    EXPECT_THAT(texts(load), ElementsAreArray(c.messages));
}

void PrintTo(const TestFailureCase& c, std::ostream* os) { *os << c.name; }

// The rules differ from the training reader's. An output has to be written as plain 0 or 1, so 01
// is refused. The first row's dimension is compared with the required one before its components
// are looked at, as "x y z 1" shows, and has its own message; a later row of another length gives
// the general one. A component beyond the float range is reported as a file that could not be
// opened.
INSTANTIATE_TEST_SUITE_P(
    FailureTable, TestReaderFailureTest,
    ::testing::Values(
        TestFailureCase{"SingleField", "1 2 1\r\n1\r\n", 2, {kTestError}},
        TestFailureCase{"LeadingZeroOutput", "1 2 01\r\n", 2, {kTestError}},
        TestFailureCase{"OutputTwo", "1 2 2\r\n", 2, {kTestError}},
        TestFailureCase{"OutputNotDigits", "1 2 x\r\n", 2, {kTestError}},
        TestFailureCase{"FirstRowDimension", "1 2 3 1\r\n", 2, {"Dimension of test vectors in selected file must be 2"}},
        TestFailureCase{"SonarRowForXorNetwork", rows(60, " 0.0491 ") + "1// => Mine\r\n", 2,
                        {"Dimension of test vectors in selected file must be 2"}},
        TestFailureCase{"DimensionCheckedBeforeComponents", "x y z 1\r\n", 2,
                        {"Dimension of test vectors in selected file must be 2"}},
        TestFailureCase{"SecondRowShorter", "1 2 3 1\r\n1 2 0\r\n", 3, {kTestError}},
        TestFailureCase{"InvalidComponent", "1 2 1\r\n1 2,5 0\r\n", 2, {kTestError}},
        TestFailureCase{"BeyondFloatRange", "1 1" + std::string(40, '0') + " 1\r\n", 2, {kCouldNotOpen}},
        TestFailureCase{"NoDataRow", "//Filename: empty.vpo\r\n\r\n", 2, {kTestError}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TestReader, MissingFileCouldNotBeOpenedWithTheSystemReason) {
    const testing::TempFolder folder;
    EXPECT_THAT(texts(readTest(folder.path() / "missing.vpo", 2)),
                ElementsAre(kCouldNotOpen + " No such file or directory"));
}

TEST(TestReader, LoadsOnlyZeroVecsWithCommaDecimals) {
    const testing::TempFolder folder;
    // A test set may hold a single kind of vector, which the training reader refuses. Tabs,
    // repeated spaces and a bare line feed are accepted here too.
    const auto load = readTest(folder.write("zeros.vpo", "0,25 1 0\r\n\t-1,5   2 0\n"), 2, kComma);
    ASSERT_TRUE(load.loaded());
    EXPECT_EQ(load.set->dimension, 2);
    EXPECT_EQ(load.set->numEx, 0);
    EXPECT_EQ(load.set->numXx, 2);
    EXPECT_THAT(load.set->xx, ElementsAre(0.25f, 1.0f, -1.5f, 2.0f));
    EXPECT_THAT(load.set->xxRows, ElementsAre(0, 1));
}

TEST(TestReader, ReadsAtMost10001Rows) {
    const testing::TempFolder folder;
    // Rows 0 to 10000 are read and reading stops there: the zero that follows is not counted and
    // "bad" causes no error, but rowsNotRead tells the caller that something was left.
    const auto load = readTest(folder.write("many.vpo", rows(10001, "1 2 1\r\n") + "3 4 0\r\nbad\r\n"), 2);
    ASSERT_TRUE(load.loaded());
    EXPECT_EQ(load.set->numEx, 10001);
    EXPECT_EQ(load.set->numXx, 0);
    EXPECT_EQ(load.set->exRows.back(), 10000);
    EXPECT_TRUE(load.rowsNotRead);
}

// --- Both readers: what the file system and the machine can do --------------

TEST(Readers, TellWhetherRowsPast10001WereLeftOut) {
    struct Case {
        const char* name;
        std::string text;
        bool rowsNotRead;
    };
    // 5001 and 5000 rows make exactly the limit, with both kinds present so that the training
    // reader accepts the set.
    const std::string full = rows(5001, "1 2 1\r\n") + rows(5000, "2 1 0\r\n");
    // Being at the limit is not enough to set the flag: the reader has to look past it for another
    // data row, skipping comments and blanks on the way.
    for (const auto& c : {Case{"exactly 10001 rows", full, false},
                          Case{"then only comments and blanks", full + "// end\r\n\t\r\n   // more\r\n", false},
                          Case{"one more row", full + "3 4 0\r\n", true},
                          Case{"more after a comment", full + "// the rest\r\n5 6 1\r\n", true},
                          Case{"fewer rows", rows(3, "1 2 1\r\n") + "1 1 0\r\n", false}}) {
        SCOPED_TRACE(c.name);
        const testing::TempFolder folder;
        const auto path = folder.write("set.vpo", c.text);
        const auto training = readTraining(path);
        ASSERT_TRUE(training.loaded());
        EXPECT_EQ(training.rowsNotRead, c.rowsNotRead);
        const auto test = readTest(path, 2);
        ASSERT_TRUE(test.loaded());
        EXPECT_EQ(test.rowsNotRead, c.rowsNotRead);
    }
}

// A FIFO without a writer would block the open forever; a directory or a
// device is no data file.
TEST(Readers, OpenOnlyRegularFiles) {
    const testing::TempFolder folder;
    const auto fifo = folder.path() / "fifo.vpo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string training = "Could not open vpo datafile or Dim inconsisten or Dim=1: ";
    // The training reader puts the reason behind a colon, the test reader behind a full stop.
    EXPECT_THAT(texts(readTraining(fifo)), ElementsAre(training + "not a regular file (a pipe)"));
    EXPECT_THAT(texts(readTest(fifo, 2)), ElementsAre(kCouldNotOpen + " not a regular file (a pipe)"));
    EXPECT_THAT(texts(readTest(folder.path(), 2)), ElementsAre(kCouldNotOpen + " Is a directory"));
    EXPECT_THAT(texts(readTraining("/dev/null")), ElementsAre(training + "not a regular file (a device)"));
}

// A read error is no format error: a FILE* on a directory opens but every
// read fails (EISDIR), as a failing disk does with EIO.
TEST(Readers, AReadErrorGivesTheReadFailureWithTheSystemReason) {
    const testing::TempFolder folder;
    // Each reader gets a stream of its own, since a failed read leaves the error flag set on the
    // stream it used.
    const auto open = [&] { return FileHandle(std::fopen(folder.path().c_str(), "rb")); };
    const auto forTraining = open();
    ASSERT_TRUE(forTraining);
    EXPECT_THAT(texts(readTrainingSet(forTraining.get(), "set.vpo", kPoint, GroupingSymbol::Comma)),
                ElementsAre("Could not open vpo datafile or Dim inconsisten or Dim=1: Is a directory"));
    const auto forTest = open();
    EXPECT_THAT(texts(readTestSet(forTest.get(), kPoint, GroupingSymbol::Comma, 2)),
                ElementsAre(kCouldNotOpen + " Is a directory"));
}

// Standard input may be /dev/zero: one endless line.  It is a format error
// once the line passes the limit, not a growing buffer.
TEST(Readers, AnEndlessLineIsAFormatErrorAtTheLimit) {
    // The device delivers NUL bytes without end and without a line feed, so only the length limit
    // stops the read.
    const FileHandle zero(std::fopen("/dev/zero", "rb"));
    ASSERT_TRUE(zero);
    EXPECT_THAT(texts(readTrainingSet(zero.get(), "-", kPoint, GroupingSymbol::Comma)), ElementsAre(kRowFormat));
    const FileHandle again(std::fopen("/dev/zero", "rb"));
    EXPECT_THAT(texts(readTestSet(again.get(), kPoint, GroupingSymbol::Comma, 2)), ElementsAre(kTestError));

    // A line of blanks just past the limit, in a regular file.
    const testing::TempFolder folder;
    const auto blanks = folder.write("blanks.vpo", "1 2 1\r\n" + std::string(kMaxLineLength + 1, ' ') + "\r\n");
    EXPECT_THAT(texts(readTraining(blanks)), ElementsAre(kRowFormat));
}

TEST(LineSource, HoldsNoMoreThanItsLimitForOneLine) {
    const testing::TempFolder folder;
    const FileHandle file(std::fopen(folder.write("lines.txt", "12345\r\n123456\r\n").c_str(), "rb"));
    LineSource lines(file.get());
    // The limit counts the characters before the line end: 12345 with its two end characters
    // passes, 123456 does not.
    lines.setMaxLineLength(5);
    std::string line;
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line, "12345");
    // next returns false for the end of the file, for a read error and for a line too long, so a
    // caller has to ask lineTooLong and failed to tell them apart.
    EXPECT_FALSE(lines.next(line));
    EXPECT_TRUE(lines.lineTooLong());
    EXPECT_FALSE(lines.failed());
    EXPECT_TRUE(line.empty());
}

// The size at the start is what must be read: a file cut (or grown) while
// it is read is reported, not taken as a shorter set.
TEST(LineSource, ReportsAFileThatChangesWhileItIsRead) {
    for (const bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "cut" : "grown");
        const testing::TempFolder folder;
        const auto path = folder.write("set.vpo", rows(20000, "1 2 1\r\n"));  // 140000 bytes, three buffers
        std::string error;
        const auto file = openForReading(path, error);
        ASSERT_TRUE(file) << error;
        LineSource lines(file.get());
        std::string line;
        // One line is read first, so the read is under way and the file changes with most of it
        // still to come.
        ASSERT_TRUE(lines.next(line));
        if (cut) {
            std::filesystem::resize_file(path, 100000);
        } else {
            // The appended row is well formed, so only the size gives the change away.
            std::ofstream(path, std::ios::binary | std::ios::app) << "3 4 0\r\n";
        }
        // The lines themselves are of no interest; failed() is asked once next has returned false.
        while (lines.next(line)) {
        }
        EXPECT_TRUE(lines.failed());
        EXPECT_EQ(lines.errorDescription(), kFileChangedWhileRead);
    }
}

// Out of memory while reading is a memory failure the caller can name,
// not a missing file.  Run in a child under an address-space limit.
TEST(Readers, OutOfMemoryIsAMemoryFailure) {
#if defined(LUMORA_SANITIZED)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
    const testing::TempFolder folder;
    // 10001 rows of 3000 components: about 120 MB of floats, far beyond the limit.
    std::string row;
    // A row is 3000 components of two characters each and an output, so the file takes about 60 MB
    // on disk, half of what its floats need in memory.
    for (int i = 0; i < 3000; ++i) row += "1 ";
    const auto path = folder.write("wide.vpo", rows(10001, row + "1\r\n"));
    // EXPECT_EXIT runs this in a child process, so the limit, which an ordinary process cannot
    // raise again once the hard value is lowered, does not reach the other tests.
    const auto readUnderLimit = [&] {
        // 96 MiB as both the soft and the hard limit. It counts everything the process has mapped,
        // not just the reader's buffers.
        const rlimit limit{96u << 20, 96u << 20};
        ::setrlimit(RLIMIT_AS, &limit);
        const auto training = readTraining(path);
        const auto test = readTest(path, 3000);
        const bool ok = !training.loaded() && training.outOfMemory &&
                        training.messages.at(0).text == kNotEnoughMemoryToRead && !test.loaded() && test.outOfMemory &&
                        test.messages.at(0).text == kNotEnoughMemoryToRead;
        // The child hands back its result through the exit code alone. _Exit ends it without
        // running exit handlers or static destructors, which would otherwise still have to work
        // under the limit.
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(readUnderLimit(), ::testing::ExitedWithCode(0), "");
}

// The example that gives a build long enough to watch: read alike under
// either decimal symbol, and used whole by the window's default selection.
TEST(TrainingReader, TheLongBuildExampleIsAWholeSelectionUnderEitherDecimalSymbol) {
    const std::filesystem::path file = std::filesystem::path(LUMORA_SOURCE_DIR) / "examples/data/checkerboard.vpo";
    for (const DecimalSymbol decimal : {DecimalSymbol::Point, DecimalSymbol::Comma}) {
        // A component with a point fails under the comma symbol and the reverse, so the file can
        // load both times only if its components are written without either.
        const VectorSetLoad load = readTraining(file, decimal);
        ASSERT_TRUE(load.loaded());
        EXPECT_EQ(load.set->dimension, 2);
        EXPECT_EQ(load.set->numEx, 150);
        EXPECT_EQ(load.set->numXx, 150);
        // The default selection takes all 150 ones and all 150 zeros, so no vector of the example
        // is left out.
        const Selection selection = ComputeDefaultSelection(load.set->numEx, load.set->numXx);
        EXPECT_EQ(selection.ones, 150);
        EXPECT_EQ(selection.zeros, 150);
    }
}

}  // namespace
}  // namespace lumora
