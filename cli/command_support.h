// What every command of lumora-cli shares: the streams, the number format,
// messages and exit statuses, "-" for the standard streams, and the check
// that an output is not one of the inputs.
#pragma once

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_options.h"
#include "common/number_format.h"
#include "common/path_text.h"
#include "common/replace_file.h"

namespace lumora {
struct WeightFileLoad;
}

namespace lumora::cli {

inline constexpr std::string_view kProgram = "lumora-cli";

struct Symbols {
    DecimalSymbol decimal = DecimalSymbol::Point;
    GroupingSymbol grouping = GroupingSymbol::Comma;
};

// One command's run: where results and messages go, and the number format.
struct CommandRun {
    std::ostream& out;
    std::ostream& err;
    const CliContext& context;
    Symbols symbols;
    bool quiet = false;
    std::string_view command;  // its name, for the help a usage error points to

    // A message that -q silences.
    void note(std::string_view text) const;
    // A usage error of this command (status 2), pointing to its help.
    int usageError(std::string_view message) const;
};

// The system's messages end their lines with CR LF; a terminal wants LF.
void printMessage(std::ostream& err, std::string_view text);

// The message and where to look: the command's help when `command` is
// known, else the program's.
int usageError(std::ostream& err, std::string_view message, std::string_view command = {});
int failure(std::ostream& err, std::string_view message);

// "-" names the standard input or output.
bool isStandardStream(const std::filesystem::path& path);

// The message when some output names the same file (device and inode, not
// the name) as an input or as another output; empty when none does.  A
// character device (/dev/null) holds nothing and may take several outputs.
std::string sameFileProblem(const std::vector<std::filesystem::path>& inputs,
                            const std::vector<std::filesystem::path>& outputs);

// Writes `content` to the file (replaced whole, as every save), to a pipe or
// device named as the output (as a shell's ">" would), or, for "-", to `out`.
WriteOutcome writeOutput(const std::filesystem::path& path, std::string_view content, std::ostream& out);

std::string saveFailure(const std::filesystem::path& path, const WriteOutcome& outcome);

// Why the network file at `path` did not load: the reader's own warning, or
// the system's reason it could not be opened.
std::string networkLoadFailure(const std::filesystem::path& path, const WeightFileLoad& load);

// The message when the network of `path` cannot be run on its inputs.
std::string networkNotEvaluable(const std::filesystem::path& path);

// The message when an allocation by the input's size failed.
inline constexpr std::string_view kOutOfMemory = "Not enough memory for this input.";

}  // namespace lumora::cli
