// Running lumora-cli in-process for the tests of models and cross-validation.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace lumora::cli::testing_run {

// Runs the command line inside the test process with a fixed number format, decimal point and
// comma grouping, and gathers the exit status and both streams into one value, whose status is -1
// until runCli returns.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

inline Result run(std::vector<std::string> args, bool terminal = false) {
    NumberFormatProbeResult format;
    format.accepted = true;
    format.decimalSymbol = DecimalSymbol::Point;
    format.groupingSymbol = GroupingSymbol::Comma;
    std::ostringstream out;
    std::ostringstream err;
    Result result;
    result.status = runCli(args, out, err, {format, LUMORA_APP_DIR, terminal, {}});
    result.out = out.str();
    result.err = err.str();
    return result;
}

}  // namespace lumora::cli::testing_run
