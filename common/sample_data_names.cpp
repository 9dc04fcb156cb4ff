/*
 * Builds each sample file name from a stem, the set or dimension, and the suffix of the case, then
 * lists them with the cases innermost.
 */
#include "common/sample_data_names.h"

namespace lumora {

std::string xorDataFileName(int dimension, int caseNumber) {
    std::string name = "xor_dim_";
    // Pads to two digits: dimension 3 with case 2 gives "xor_dim_03_A.vpo".
    if (dimension < 10) name += '0';
    name += std::to_string(dimension);
    // Cases count from 1; 0 or 6 makes at() throw std::out_of_range.
    name += kPerturbationSuffixes.at(static_cast<std::size_t>(caseNumber - 1));
    return name + ".vpo";
}

std::string sonarDataFileName(std::string_view setSuffix, int caseNumber) {
    std::string name = "sonar";
    name += setSuffix;
    name += kPerturbationSuffixes.at(static_cast<std::size_t>(caseNumber - 1));
    return name + ".vpo";
}

std::vector<std::string> sampleDataFileNames() {
    std::vector<std::string> names;
    for (const auto set : kSonarSetSuffixes)
        for (int c = 1; c <= kPerturbationCases; ++c) names.push_back(sonarDataFileName(set, c));
    for (int d = kFirstXorDimension; d <= kLastXorDimension; ++d)
        for (int c = 1; c <= kPerturbationCases; ++c) names.push_back(xorDataFileName(d, c));
    return names;
}

}  // namespace lumora
