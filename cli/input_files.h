// The vpo inputs of lumora-cli: files or, for "-", standard input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_support.h"
#include "data/vpo_reader.h"

namespace lumora::cli {

VectorSetLoad readTrainingInput(const std::filesystem::path& path, Symbols symbols);
VectorSetLoad readTestInput(const std::filesystem::path& path, Symbols symbols, std::int16_t inputDimension);

// Whether the reader left data rows after the first kMaxDataRows unread.
inline bool rowsNotRead(const VectorSetLoad& load) { return load.rowsNotRead; }

std::string rowsNotReadText(const std::filesystem::path& path);

// The 1-based file line of each data row of a vpo file, in order; empty for
// standard input or a file that cannot be read again.
std::vector<int> dataRowLineNumbers(const std::filesystem::path& path);

}  // namespace lumora::cli
