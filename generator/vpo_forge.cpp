/*
 * Builds the sample vector data files, sonar and XOR, as text in memory and writes them to a data
 * folder. writeDataFiles walks the sonar sets first and then the XOR dimensions, each through the
 * perturbation cases; for each file a name and a text are made, the text being a "//" header
 * followed by one line per vector. writeFile then sorts the name into the written or the failed
 * list of a ForgeReport, which finalMessage turns into the sentence for the user. One
 * UniformSource runs through the whole pass, so the numbers in a file depend on the seed and on
 * the perturbed files built before it.
 */
#include "generator/vpo_forge.h"

#include <array>
#include <chrono>
#include <span>
#include <system_error>

#include "common/number_text.h"
#include "common/replace_file.h"
#include "generator/sonar_table.h"

namespace lumora {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// Entry i belongs to case i + 1 and carries suffix i, so the order here must match
// kPerturbationSuffixes. The half widths steer the arithmetic while the range texts are merely
// printed: change 0.3f and "-0.3 < P < 0.3" together. Sonar half widths are half the XOR ones,
// e.g. 0.15 against 0.3. The XOR result texts end in "dimension " because the number is appended
// later. The first entry has no texts, as the headers of case 1 leave out the perturbation note.
constexpr std::array<PerturbationCase, kPerturbationCases> kCases{{
    {kPerturbationSuffixes[0], 0.0f, "", "", "", 0.0f, "", "", ""},
    {kPerturbationSuffixes[1], 0.1f, "-0.1 < P < 0.1", "//relatively small uniformly distributed random perturbation P in the range",
     "//Resulting problem almost identical to original binary XOR problem in dimension ", 0.05f, "-0.05 < P < 0.05",
     "//relatively small, uniformly distributed random perturbation P in the range",
     "//Resulting problem almost identical to original sonar problem."},
    {kPerturbationSuffixes[2], 0.3f, "-0.3 < P < 0.3",
     "//relatively medium sized uniformly distributed random perturbation P in the range",
     "//Resulting problem differs not much from original binary XOR problem in dimension ", 0.15f,
     "-0.15 < P < 0.15", "//relatively medium sized, uniformly distributed random perturbation P in the range",
     "//Resulting problem differs not much from original sonar problem."},
    {kPerturbationSuffixes[3], 1.0f, "-1 < P < 1", "//relatively large uniformly distributed random perturbation P in the range",
     "//Resulting problem differs substantially from original binary XOR problem in dimension ", 0.5f,
     "-0.50 < P < 0.5", "//relatively large, uniformly distributed random perturbation P in the range",
     "//Resulting problem differs substantially from original sonar problem."},
    {kPerturbationSuffixes[4], 2.0f, "-2 < P < 2", "//very large uniformly distributed random perturbation P in the range",
     "//Resulting problem an almost unrecognizable version of original binary XOR problem in dimension ", 1.0f,
     "-1 < P < 1", "//very large, uniformly distributed random perturbation P in the range",
     "//Resulting problem an almost unrecognizable version of original sonar problem."},
}};

constexpr std::string_view kNoteLine =
    "//NOTE: Random values assigned by vpoforge.exe at run time. Will differ if vpoforge.exe is run again";
constexpr std::string_view kSelectedAtRuntime =
    "//Actual number of vectors used to build NN will be selected by user at runtime.";

// Ties a sonar set to its file name suffix, its header line and the parts it draws rows from. The
// views point at string literals, so copies of this struct may outlive the call that made them.
struct SonarSetInfo {
    std::string_view suffix;
    std::string_view setLine;
    bool training;
    bool test;
};

// SonarSet::All leaves the switch and takes the final return, which also catches a value outside
// the enumeration.
SonarSetInfo sonarSetInfo(SonarSet set) {
    switch (set) {
        case SonarSet::Train:
            return {"_train",
                    "//This file contains ONLY TRAIN vectors for the sonar Mines vs Rocks benchmark problem.", true,
                    false};
        case SonarSet::Test:
            return {"_test", "//This file contains ONLY TEST vectors for the sonar Mines vs Rocks benchmark problem.",
                    false, true};
        case SonarSet::All:
            break;
    }
    return {"", "//This file contains TRAIN AND TEST vectors for the sonar Mines vs Rocks benchmark problem.", true,
            true};
}

// This is the order in which the files are built, and so the order in which they take random
// numbers: reordering it changes the perturbed data that a given seed yields.
constexpr std::array<SonarSet, 3> kSonarSets{SonarSet::All, SonarSet::Train, SonarSet::Test};

void appendLine(std::string& out, std::string_view text) {
    out += text;
    out += kCrLf;
}

void appendLine(std::string& out, std::string_view text, long long number) {
    out += text;
    out += std::to_string(number);
    out += kCrLf;
}

void appendCommonHeader(std::string& out, std::string_view fileName) {
    out += "//Filename: ";
    appendLine(out, fileName);
    appendLine(out, "//Plain text file with .vpo (=Vector Precedes Output) data.");
    appendLine(out, "//Double division // (as with C and C++) used for comments.");
    appendLine(out,
               "//For each vector, coordinate values and DO (=Designated Output) placed in single line, output at "
               "line end.");
    appendLine(out, "//All values separated by spaces and/or tabs.");
    appendLine(out, "//");
}

// The 0-vecs are derived as the remainder, so the three counts always add up; oneVecs must not
// exceed vectors.
void appendCounts(std::string& out, long long vectors, long long oneVecs) {
    appendLine(out, "//Number of vectors: ", vectors);
    appendLine(out, "//Number of 1-vecs: ", oneVecs);
    appendLine(out, "//Number of 0-vecs: ", vectors - oneVecs);
}

// One blank before a value that is not negative, the value, one blank.  The
// value decides, not its text: a negative value that rounds to zero is
// written "-0.0000" without the blank.
void appendComponent(std::string& out, float value, DecimalSymbol decimal) {
    // With the blank standing where a minus sign would, columns line up: 0.5 becomes " 0.5000 "
    // and -0.5 becomes "-0.5000 ". Negative zero is not below 0, so it gets the blank as well.
    if (!(value < 0)) out += ' ';
    appendFixed4(out, value, decimal);
    out += ' ';
}

// The header lines of a perturbed case: what was added to the coordinates,
// over which range, and what comes of it.
void appendPerturbationNote(std::string& out, std::string_view suffix, std::string_view coordinates,
                            std::string_view size, std::string_view range, std::string_view result) {
    appendLine(out, "//");
    appendLine(out, "//Data perturbation for this file:");
    out += "//Case ";
    out += suffix;
    out += ": Original ";
    out += coordinates;
    appendLine(out, " coordinates perturbed by addition of");
    appendLine(out, size);
    out += "//";
    appendLine(out, range);
    appendLine(out, "//");
    appendLine(out, result);
    appendLine(out, kNoteLine);
}

// Takes no random numbers, so changes to the header leave the perturbed values as they are.
void appendXorHeader(std::string& out, const XorTable& table, int caseNumber) {
    const int dimension = table.dimension();
    const auto& info = perturbationCase(caseNumber);
    // Summing the parities counts the 1-vecs, which holds as long as parity gives 0 or 1.
    long long oneVecs = 0;
    for (int row = 0; row < table.rows(); ++row) oneVecs += table.parity(row);

    appendCommonHeader(out, xorFileName(dimension, caseNumber));
    appendLine(out, "//Generated by vpoforge.exe");
    appendLine(out, "//Dimension: ", dimension);
    appendCounts(out, table.rows(), oneVecs);
    if (caseNumber == 1) {
        appendLine(out, "//This file contains all binary vectors for XOR problem in dimension ", dimension);
        appendLine(out, kSelectedAtRuntime);
    } else {
        // kSelectedAtRuntime brings its own slashes, so in a perturbed file this line opens with
        // four of them, against two in case 1.
        out += "//";
        appendLine(out, kSelectedAtRuntime);
        appendPerturbationNote(out, info.suffix, "binary", info.xorSize, info.xorRange,
                               std::string(info.xorResult) + std::to_string(dimension));
    }
    appendLine(out, "//");
}

void appendSonarHeader(std::string& out, SonarSet set, int caseNumber, long long vectors, long long mines) {
    const auto& info = perturbationCase(caseNumber);
    appendCommonHeader(out, sonarFileName(set, caseNumber));
    appendLine(out, "//Generated as .vpo file by vpoforge.exe");
    appendLine(out, "//Dimension: ", kSonarDimension);
    appendCounts(out, vectors, mines);
    appendLine(out, "//");
    appendLine(out, "//Data origin DITTO:");
    appendLine(out, "//Sonar Benchmark ;");
    appendLine(out, "//Contributed by: Terry Sejnowski ;");
    appendLine(out, "//Maintainer:");
    appendLine(out, "//neural-bench@cs.cmu.edu $SETUP PROTOCOL: IO;");
    appendLine(out, "//OFFSET: 0;");
    appendLine(out, "//INPUTS: 60;");
    appendLine(out, "//OUTPUTS: 1;");
    appendLine(out, "//OUT [1]: ENUM {Rock, Mine};");
    appendLine(out, "//");
    appendLine(out, sonarSetInfo(set).setLine);
    // The unperturbed files end their header here; the other cases go on to say what was added to
    // the coordinates.
    if (caseNumber == 1) return;
    appendPerturbationNote(out, info.suffix, "sonar benchmark problem", info.sonarSize, info.sonarRange,
                           info.sonarResult);
}

// Takes the random numbers row by row and, within a row, coordinate by coordinate. With a half
// width of 0 it takes none.
void appendSonarSection(std::string& out, std::string_view marker, std::span<const SonarRow> rows,
                        float halfWidth, DecimalSymbol decimal, UniformSource& random) {
    appendLine(out, "//");
    out += "//";
    appendLine(out, marker);
    appendLine(out, "//");
    for (const auto& row : rows) {
        for (const float x : row.values) appendComponent(out, perturb(x, halfWidth, random), decimal);
        // The designated output is the leading digit; from "//" on the line is a comment for human
        // readers. The blank that appendComponent leaves after the last coordinate keeps the digit
        // apart from it.
        appendLine(out, row.mine ? "1// => Mine" : "0// => Rock");
    }
}

long long countMines(std::span<const SonarRow> rows) {
    long long mines = 0;
    for (const auto& row : rows) mines += row.mine ? 1 : 0;
    return mines;
}

// Gives the path as UTF-8 bytes with forward slashes. Copying through iterators works whether the
// library returns a string of char or of char8_t.
std::string pathText(const std::filesystem::path& path) {
    const auto utf8 = path.generic_u8string();
    return std::string(utf8.begin(), utf8.end());
}

void writeFile(const std::filesystem::path& dataFolder, const std::string& name, std::string_view text,
               ForgeReport& report) {
    // The error is dropped on purpose of the call's form: the folder may exist already, and
    // whether the file itself could be replaced decides what is reported.
    std::error_code ignored;
    std::filesystem::create_directories(dataFolder, ignored);
    if (auto outcome = replaceFileContents(dataFolder / name, text)) {
        report.written.push_back(name);
    } else {
        // The outcome declared in the if is still in scope here, so its reason can be moved into
        // the report.
        report.failed.push_back({name, std::move(outcome.reason)});
    }
}

}  // namespace

// Case numbers start at 1. A number out of range, 0 included (it wraps to a huge index), makes
// at() throw std::out_of_range.
const PerturbationCase& perturbationCase(int caseNumber) { return kCases.at(caseNumber - 1); }

float UniformSource::next() {
    // 24 random bits give every float step in [0, 1) and never 1.
    constexpr float kStep = 1.0f / (1 << 24);
    // Shifting a 64-bit draw right by 40 leaves its top 24 bits, which a float holds exactly; with
    // more bits the cast could round up and the result reach 1.
    return static_cast<float>(engine_() >> 40) * kStep;
}

// The tick length of the system clock varies by platform, so the value serves as a seed and not as
// a time.
std::uint64_t clockSeed() {
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

// Maps r from [0, 1) onto an offset from -halfWidth up to about +halfWidth. For x = 1, halfWidth =
// 0.3 and r = 0.25 the sum is 0.15 + 1 - 0.3 = 0.85.
float perturb(float x, float halfWidth, UniformSource& random) {
    // Returns before drawing, so unperturbed files do not advance the random source and keep their
    // values exactly.
    if (halfWidth == 0.0f) return x;
    const float r = random.next();
    return (2.0f * r * halfWidth) + x - halfWidth;
}

std::string xorFileName(int dimension, int caseNumber) { return xorDataFileName(dimension, caseNumber); }

std::string sonarFileName(SonarSet set, int caseNumber) {
    return sonarDataFileName(sonarSetInfo(set).suffix, caseNumber);
}

std::vector<std::string> dataFileNames() { return sampleDataFileNames(); }

std::string xorFileText(const XorTable& table, int caseNumber, DecimalSymbol decimal, UniformSource& random) {
    const float halfWidth = perturbationCase(caseNumber).xorHalfWidth;
    std::string out;
    // A coordinate below 10 in size takes 8 characters and the row's tail 5, so 9 and 6 leave some
    // slack; 2048 is for the header. It is an estimate that saves reallocation, not a limit.
    out.reserve(static_cast<std::size_t>(table.rows()) * (table.dimension() * 9 + 6) + 2048);
    appendXorHeader(out, table, caseNumber);
    for (int row = 0; row < table.rows(); ++row) {
        for (const auto digit : table.digits(row))
            appendComponent(out, perturb(static_cast<float>(digit), halfWidth, random), decimal);
        out += ' ';
        // The output is the parity of the original binary row, so a perturbation moves the
        // coordinates but never the label.
        out += static_cast<char>('0' + table.parity(row));
        out += ' ';
        out += kCrLf;
    }
    return out;
}

std::string sonarFileText(SonarSet set, int caseNumber, DecimalSymbol decimal, UniformSource& random) {
    const auto info = sonarSetInfo(set);
    const float halfWidth = perturbationCase(caseNumber).sonarHalfWidth;
    // A part the set leaves out becomes an empty span, which adds nothing to the counts or the
    // size estimate below.
    const auto training = info.training ? sonarTrainingRows() : std::span<const SonarRow>();
    const auto test = info.test ? sonarTestRows() : std::span<const SonarRow>();
    std::string out;
    // The label "1// => Mine" with its line end takes 13 characters, within the 16 allowed per
    // row.
    out.reserve((training.size() + test.size()) * (kSonarDimension * 9 + 16) + 4096);
    appendSonarHeader(out, set, caseNumber, static_cast<long long>(training.size() + test.size()),
                      countMines(training) + countMines(test));
    if (info.training) appendSonarSection(out, "Train$", training, halfWidth, decimal, random);
    if (info.test) appendSonarSection(out, "Test$", test, halfWidth, decimal, random);
    return out;
}

// Each text is complete before its write is tried, so a failed write neither stops the pass nor
// shifts the random numbers of later files. The same seed and loop order give the same values.
ForgeReport writeDataFiles(const std::filesystem::path& dataFolder, DecimalSymbol decimal, std::uint64_t seed) {
    UniformSource random(seed);
    ForgeReport report;
    for (const auto set : kSonarSets)
        for (int c = 1; c <= kPerturbationCases; ++c)
            writeFile(dataFolder, sonarFileName(set, c), sonarFileText(set, c, decimal, random), report);
    for (int d = kFirstXorDimension; d <= kLastXorDimension; ++d) {
        // One table serves all cases of a dimension.
        const XorTable table(d);
        for (int c = 1; c <= kPerturbationCases; ++c)
            writeFile(dataFolder, xorFileName(d, c), xorFileText(table, c, decimal, random), report);
    }
    return report;
}

// Names at most five failures with their reasons and sums up the rest: with 7 failures, five are
// listed and the last line reads "and 2 more". Lines are parted by CR LF, with none at the end.
std::string finalMessage(const std::filesystem::path& dataFolder, const ForgeReport& report) {
    constexpr std::size_t kNamedFailures = 5;
    const std::string folder = pathText(dataFolder) + " folder";
    if (report.failed.empty()) return "Vector datafiles were generated and placed in " + folder;
    std::string text = std::to_string(report.failed.size()) + " of " +
                       std::to_string(report.written.size() + report.failed.size()) +
                       " vector datafiles could not be written in " + folder + ":";
    for (std::size_t i = 0; i < report.failed.size() && i < kNamedFailures; ++i) {
        text += kCrLf;
        text += report.failed[i].name + " (" + report.failed[i].reason + ")";
    }
    if (report.failed.size() > kNamedFailures) {
        text += kCrLf;
        text += "and " + std::to_string(report.failed.size() - kNamedFailures) + " more";
    }
    return text;
}

}  // namespace lumora
