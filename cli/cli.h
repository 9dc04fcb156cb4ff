// lumora-cli: builds networks from vpo files and evaluates them, for scripts
// and CI.  It runs the main program's own code (readers, engine binding,
// writers, evaluation), so its files are the files the window writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "common/number_format.h"

namespace lumora::cli {

enum ExitStatus { kSuccess = 0, kFailure = 1, kUsageError = 2 };

struct CliContext {
    NumberFormatProbeResult numberFormat;  // the user's, probed once at start
    std::filesystem::path applicationFolder;  // where the engine library is looked for first
    // Standard error is a terminal: a build shows its elapsed time there
    // (and not the engine's own progress text).
    bool terminal = false;
    // Memory the process can still get, in bytes (empty: unknown).
    std::function<std::optional<std::uint64_t>()> availableMemory;
};

// Runs one command line (without the program name): results to `out`,
// messages to `err`.  Returns the exit status.
// A failed write to `out` makes the status 1, with a message on `err`.
int runCli(std::span<const std::string> args, std::ostream& out, std::ostream& err, const CliContext& context);

}  // namespace lumora::cli
