// The command line of lumora-cli, parsed into plain values.  Nothing here
// reads a file: ranges that depend on a file are checked by the commands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace lumora::cli {

struct BuildOptions {
    std::filesystem::path training;
    std::optional<std::int16_t> ones;
    std::optional<std::int16_t> zeros;
    std::int16_t strip1 = 311;  // thousandths
    std::int16_t strip0 = 301;
    bool all = false;
    std::optional<std::filesystem::path> hvs;
    std::optional<std::filesystem::path> sgm;
    std::optional<std::int16_t> error;  // hundredths, the E control's value
    bool json = false;
};

enum class KindChoice { FromExtension, Pnn, Snn };

struct EvaluateOptions {
    std::filesystem::path network;
    std::filesystem::path test;
    KindChoice kind = KindChoice::FromExtension;
    std::optional<std::int16_t> cutoff1;  // hundredths
    std::optional<std::int16_t> cutoff0;
    std::optional<std::filesystem::path> eva;
    bool json = false;
};

struct ShowHelp {};
struct ShowVersion {};

// A command line that cannot be run, and why.
struct UsageError {
    std::string message;
};

using ParsedCommandLine = std::variant<ShowHelp, ShowVersion, BuildOptions, EvaluateOptions, UsageError>;

// `args` without the program name.
ParsedCommandLine parseCommandLine(std::span<const std::string> args);

// A decimal text with "." or "," as the multiple of 10^-decimals it names
// exactly ("0.311" with 3 decimals is 311; ".5" with 2 is 50); empty for
// anything else.
std::optional<int> parseFixedUnits(std::string_view text, int decimals);

}  // namespace lumora::cli
