// The names of the 75 sample vpo files that vpoforge writes into DATA/:
// the sonar sets and the XOR problem in dimensions 2 to 13, each
// unperturbed and in four perturbed cases.  The window checks for them
// without linking the generator.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

inline constexpr int kFirstXorDimension = 2;
inline constexpr int kLastXorDimension = 13;
inline constexpr int kPerturbationCases = 5;  // case 1 unperturbed, 2 to 5 perturbed
inline constexpr int kDataFileCount = 75;

// Case 1 to 5: the suffix its file names carry.
inline constexpr std::array<std::string_view, kPerturbationCases> kPerturbationSuffixes{"", "_A", "_B", "_C", "_D"};
// The sonar sets in writing order: all vectors, training, test.
inline constexpr std::array<std::string_view, 3> kSonarSetSuffixes{"", "_train", "_test"};

std::string xorDataFileName(int dimension, int caseNumber);
std::string sonarDataFileName(std::string_view setSuffix, int caseNumber);
// The 75 names in writing order: the sonar sets first, then XOR by dimension.
std::vector<std::string> sampleDataFileNames();

}  // namespace lumora
