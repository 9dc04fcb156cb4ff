#include "cli/cli.h"

#include <cerrno>
#include <new>
#include <system_error>
#include <string>

#include "cli/cli_options.h"
#include "cli/command_support.h"

#ifndef LUMORA_VERSION
#define LUMORA_VERSION "unknown"
#endif

namespace lumora::cli {
namespace {

Symbols symbolsOf(DecimalSymbol d) {
    return Symbols{d, d == DecimalSymbol::Point ? GroupingSymbol::Comma : GroupingSymbol::Point};
}

// --decimal over the locale; without it the locale's decimal symbol.  The
// window refuses a format whose grouping is not the other of "." and ","
// (French groups with a no-break space); the CLI groups nothing it reads or
// writes, so only a decimal symbol other than the two is a conflict.
std::optional<Symbols> chosenSymbols(const CommonOptions& common, const CliContext& context, std::ostream& err) {
    if (common.decimal) return symbolsOf(*common.decimal);
    if (context.numberFormat.accepted)
        return Symbols{context.numberFormat.decimalSymbol, context.numberFormat.groupingSymbol};
    if (const auto decimal = decimalSymbolOf(context.numberFormat.detected)) return symbolsOf(*decimal);
    printMessage(err, mainConflictMessage(context.numberFormat.detected));
    return std::nullopt;
}

int runChosen(const ChosenCommand& chosen, std::ostream& out, std::ostream& err, const CliContext& context) {
    const auto symbols = chosenSymbols(*chosen.options, context, err);
    if (!symbols) return kFailure;
    const CommandRun run{out, err, context, *symbols, chosen.options->quiet, chosen.name};
    try {
        return chosen.run(run);
    } catch (const std::bad_alloc&) {
        // Every file is replaced whole or not at all, and results are printed
        // only at the end: nothing was half written.
        return failure(err, kOutOfMemory);
    }
}

int dispatch(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err, const CliContext& context) {
    if (const auto* help = std::get_if<ShowHelp>(&parsed)) {
        out << help->text;
        return kSuccess;
    }
    if (std::holds_alternative<ShowVersion>(parsed)) {
        out << kProgram << " " << LUMORA_VERSION << "\n";
        return kSuccess;
    }
    if (const auto* chosen = std::get_if<ChosenCommand>(&parsed)) return runChosen(*chosen, out, err, context);
    const auto& error = std::get<UsageError>(parsed);
    return usageError(err, error.message, error.command);
}

}  // namespace

int runCli(std::span<const std::string> args, std::ostream& out, std::ostream& err, const CliContext& context) {
    int status = kFailure;
    try {
        status = dispatch(parseCommandLine(args), out, err, context);
    } catch (const std::bad_alloc&) {
        return failure(err, kOutOfMemory);
    }
    // A result that never reached its reader is no success.
    errno = 0;
    out.flush();
    if (!out && status == kSuccess) {
        const int error = errno;
        err << kProgram << ": could not write to standard output"
            << (error != 0 ? ": " + std::generic_category().message(error) : std::string()) << "\n";
        return kFailure;
    }
    return status;
}

}  // namespace lumora::cli
