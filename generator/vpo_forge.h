// The benchmark vpo files: the XOR problem in dimensions 2 to 13 and the
// sonar problem, each unperturbed and in four perturbed cases, 75 files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/number_format.h"
#include "common/sample_data_names.h"
#include "generator/xor_table.h"

namespace lumora {

// Case 1 to 5: its file-name suffix, the half-width w of its perturbation
// and the header texts that describe it.
struct PerturbationCase {
    std::string_view suffix;
    float xorHalfWidth;
    std::string_view xorRange;
    std::string_view xorSize;
    std::string_view xorResult;
    float sonarHalfWidth;
    std::string_view sonarRange;
    std::string_view sonarSize;
    std::string_view sonarResult;
};
const PerturbationCase& perturbationCase(int caseNumber);

enum class SonarSet { All, Train, Test };

// Uniform numbers in [0, 1), seeded once per run: seeding again for every
// row would repeat the same perturbations for all rows of one clock tick.
class UniformSource {
public:
    explicit UniformSource(std::uint64_t seed) : engine_(seed) {}
    float next();

private:
    std::mt19937_64 engine_;
};

// A seed from the system clock.
std::uint64_t clockSeed();

// v = (2 r w) + x - w in 32-bit floats, with a fresh r; x itself when w is 0.
float perturb(float x, float halfWidth, UniformSource& random);

std::string xorFileName(int dimension, int caseNumber);
std::string sonarFileName(SonarSet set, int caseNumber);
// The 75 names in writing order: the sonar sets first, then XOR by dimension.
std::vector<std::string> dataFileNames();

// Whole file texts, lines ended by CR LF, components written with `decimal`.
std::string xorFileText(const XorTable& table, int caseNumber, DecimalSymbol decimal, UniformSource& random);
std::string sonarFileText(SonarSet set, int caseNumber, DecimalSymbol decimal, UniformSource& random);

struct FileFailure {
    std::string name;
    std::string reason;
};

struct ForgeReport {
    std::vector<std::string> written;
    std::vector<FileFailure> failed;
};

// Writes the 75 files into `dataFolder`, creating it when missing.  Each file
// goes to a temporary name first and is renamed into place, so an
// interrupted run leaves no half-written file; a file that cannot be written
// is reported and the run goes on.
ForgeReport writeDataFiles(const std::filesystem::path& dataFolder, DecimalSymbol decimal, std::uint64_t seed);

// The closing message: where the files are, or which of them failed (the
// first few by name, so that the message fits on the screen).
std::string finalMessage(const std::filesystem::path& dataFolder, const ForgeReport& report);

}  // namespace lumora
