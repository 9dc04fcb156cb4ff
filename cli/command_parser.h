// The one CLI11 parser every command registers on.  A command's setup adds
// its subcommand, declares its options next to the runner that reads them,
// and names that runner; the parse then yields the command the line chose,
// and nothing else.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "data/repeated_rows.h"
#include "model/model.h"
#include "vocabulary/limits.h"

namespace lumora::cli {

// Collects the first problem that an option's own check finds; CLI11's own
// errors come in as exceptions.
class Problems {
public:
    void note(std::string message) {
        if (!first_) first_ = std::move(message);
    }
    const std::optional<std::string>& first() const { return first_; }

private:
    std::optional<std::string> first_;
};

// What a command's setup works with: its subcommand, its options (filled in
// as the line is parsed) and where the problems go.
template <typename Options>
struct DeclaredCommand {
    CLI::App& command;
    Options& options;
    Problems& problems;
};

class CommandParser {
public:
    CommandParser(CLI::App& app, Problems& problems) : app_(app), problems_(problems) {}

    // Adds the command `name`: its options start at their defaults and
    // `runner` runs them once the line is parsed.
    template <typename Options>
    DeclaredCommand<Options> add(const std::string& name, const std::string& description,
                                 int (*runner)(const Options&, const CommandRun&)) {
        auto options = std::make_shared<Options>();
        CLI::App* command = app_.add_subcommand(name, description);
        commands_.push_back({command, [options, runner, name](const CommonOptions& common) {
                                 auto chosen = std::make_shared<Options>(*options);
                                 static_cast<CommonOptions&>(*chosen) = common;
                                 return ChosenCommand{name, chosen, &typeid(Options),
                                                      [chosen, runner](const CommandRun& run) {
                                                          return runner(*chosen, run);
                                                      }};
                             }});
        return {*command, *options, problems_};
    }

    // The command the parsed line names, with the common options given;
    // empty when it names none of the added ones.
    std::optional<ChosenCommand> chosen(const CommonOptions& common) const;

private:
    struct Added {
        const CLI::App* command;
        std::function<ChosenCommand(const CommonOptions&)> choose;
    };
    CLI::App& app_;
    Problems& problems_;
    std::vector<Added> commands_;
};

// ---- Option declarations and checks the commands share ----

// Checks and stores an option's value; returns the problem, if any.
using Check = std::function<std::optional<std::string>(const std::string&)>;

// "--ones takes a whole number from 1 to 32767, not '0'".
std::string badValue(std::string_view option, std::string_view value, std::string_view expected);

bool isDigits(std::string_view text);
// Digits only, at most nine of them.
std::optional<long> parseWhole(std::string_view text);

// An option with one value, checked and stored by `check`.
CLI::Option* valued(CLI::App& app, Problems& problems, const std::string& names, const std::string& description,
                    Check check);

Check countInto(std::string option, int least, int most, std::optional<std::int16_t>& target);
Check intInto(std::string option, int least, int most, std::optional<int>& target);
// A seed: a whole number from 0 to 2^32 - 1.
Check seedInto(std::string option, std::uint32_t& target);
// A fixed-point value (cutoffs, E) in units of 10^-decimals.
Check unitsInto(std::string option, int decimals, int least, int most, std::string expected,
                std::optional<std::int16_t>& target);
Check pathInto(std::filesystem::path& target);
Check optionalPathInto(std::optional<std::filesystem::path>& target);
Check stripInto(std::string option, float& target);

// A default as the help states it: "0.311" for a strip in thousandths,
// "0.90" for a cutoff in hundredths.
std::string defaultStripText(std::int16_t thousandths);
std::string defaultCutoffText(std::int16_t hundredths);
// The --scale text of a model's default scaling, for the help.
std::string defaultModelScaleText();

// --scale 0:1, -1:1 or none.
Check scaleChoiceInto(ScaleChoice& target);

// --multi-class ovo or ovr.
void addMultiClass(CLI::App& command, Problems& problems, MultiClass& target);

// --pnn and --snn.
void addKindFlags(CLI::App& command, KindChoice& kind);
// A required positional argument.
void addPositional(CLI::App& command, const std::string& name, std::filesystem::path& target,
                   const std::string& description);
// --format, --label-column, --positive, --header and --no-header.
void addInputChoice(CLI::App& command, Problems& problems, InputChoice& choice);

// --on-conflict error|drop|majority: what a vector with more than one label becomes.
void addConflictRule(CLI::App& command, Problems& problems, ConflictRule& rule);
void addTolerance(CLI::App& command, Problems& problems, BuildTolerance& tolerance);
// --directions one|both, --bags K and --bag-rows R: an ensemble per pair.
void addEnsemble(CLI::App& command, Problems& problems, BuildEnsemble& ensemble);

}  // namespace lumora::cli
