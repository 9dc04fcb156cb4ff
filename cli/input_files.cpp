/*
 * Sends each vpo input to the reader for a file or for standard input, passing on the decimal and
 * grouping symbols. It also finds the file lines of the data rows by a second pass over the file,
 * which standard input does not allow.
 */
#include "cli/input_files.h"

#include "data/line_source.h"
#include "data/vpo_lines.h"

namespace lumora::cli {

VectorSetLoad readTrainingInput(const std::filesystem::path& path, Symbols symbols) {
    if (isStandardStream(path)) return readTrainingSet(stdin, "-", symbols.decimal, symbols.grouping);
    return readTrainingSet(path, symbols.decimal, symbols.grouping);
}

VectorSetLoad readTestInput(const std::filesystem::path& path, Symbols symbols, std::int16_t inputDimension) {
    if (isStandardStream(path)) return readTestSet(stdin, symbols.decimal, symbols.grouping, inputDimension);
    return readTestSet(path, symbols.decimal, symbols.grouping, inputDimension);
}

std::string rowsNotReadText(const std::filesystem::path& path) {
    return "Only the first " + std::to_string(kMaxDataRows) + " data rows of " + pathText(path) +
           " were read; the rest of the file was not.";
}

std::vector<int> dataRowLineNumbers(const std::filesystem::path& path) {
    std::vector<int> lines;
    if (isStandardStream(path)) return lines;
    std::string error;
    const FileHandle file = openForReading(path, error);
    if (!file) return lines;
    LineSource source(file.get());
    std::string line;
    for (int number = 1; source.next(line) && lines.size() < static_cast<std::size_t>(kMaxDataRows); ++number) {
        StripComment(line);
        if (!line.empty()) lines.push_back(number);
    }
    return lines;
}

}  // namespace lumora::cli
