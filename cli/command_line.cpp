// The parse of a whole command line: the options every command takes, the
// commands of cli/commands.h, and the checks their options share.
#include "cli/command_parser.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "cli/commands.h"
#include "common/number_text.h"
#include "data/training_selection.h"
#include "fit/fit.h"
#include "model/model.h"
#include "vocabulary/limits.h"

namespace lumora::cli {
namespace {

constexpr std::string_view kProgramName = "lumora-cli";

}  // namespace

// Empty text counts as no digits, so callers need no separate check for it. Signs and spaces fail
// too, which leaves every parser built on this to unsigned decimal text.
bool isDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Nine digits at most: 999999999 fits even a 32-bit long, so the conversion cannot overflow and
// its result needs no check. Leading zeros count towards the nine, so 0000000001 is refused
// although its value is 1.
std::optional<long> parseWhole(std::string_view text) {
    if (!isDigits(text) || text.size() > 9) return std::nullopt;
    long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string badValue(std::string_view option, std::string_view value, std::string_view expected) {
    return optionValueRefusal(option, value, expected);
}

// An option with one value, checked and stored by `check` (which returns
// the problem, if any).
CLI::Option* valued(CLI::App& app, Problems& problems, const std::string& names, const std::string& description,
                    Check check) {
    // The value is taken as plain text so that the check, not CLI11, decides what is valid and
    // words the refusal. The callback runs during the parse, after this function has returned: it
    // owns its check but only refers to `problems`, which must outlive the parse.
    return app.add_option_function<std::string>(
        names,
        [&problems, check = std::move(check)](const std::string& value) {
            // A refused value is noted and does not stop CLI11, so a parse can end normally with
            // problems waiting. parseCommandLine has to look at them before it uses any option.
            if (auto problem = check(value)) problems.note(std::move(*problem));
        },
        description);
}

// The name and the bounds are copied into the check, but the target is held by reference and must
// still exist when the line is parsed. An option that is absent or refused leaves the target as it
// was, so an empty target means that no count was given.
Check countInto(std::string option, int least, int most, std::optional<std::int16_t>& target) {
    return [=, &target](const std::string& value) -> std::optional<std::string> {
        const auto whole = parseWhole(value);
        if (!whole || *whole < least || *whole > most)
            return badValue(option, value, "a whole number from " + std::to_string(least) + " to " + std::to_string(most));
        // Narrowing is sound only while `least` and `most` lie within 16 bits; the range test
        // above is all that guards it.
        target = static_cast<std::int16_t>(*whole);
        return std::nullopt;
    };
}

// The counterpart of countInto for targets of type int, with the same rules: inclusive bounds, and
// a target written only once the value has passed.
Check intInto(std::string option, int least, int most, std::optional<int>& target) {
    return [=, &target](const std::string& value) -> std::optional<std::string> {
        const auto whole = parseWhole(value);
        if (!whole || *whole < least || *whole > most)
            return badValue(option, value, "a whole number from " + std::to_string(least) + " to " + std::to_string(most));
        target = static_cast<int>(*whole);
        return std::nullopt;
    };
}

Check seedInto(std::string option, std::uint32_t& target) {
    return [=, &target](const std::string& value) -> std::optional<std::string> {
        // parseWhole stops at nine digits and the largest seed has ten, so seeds are read here.
        // The length test comes first and keeps std::stoull from throwing: ten digits give at most
        // 9999999999, which fits an unsigned long long.
        const auto whole = isDigits(value) && value.size() <= 10 ? std::optional<unsigned long long>(std::stoull(value))
                                                                 : std::nullopt;
        // Ten digits can still exceed 32 bits: 4294967295 passes, 4294967296 is refused instead of
        // wrapping round to 0.
        if (!whole || *whole > UINT32_MAX) return badValue(option, value, "a whole number from 0 to 4294967295");
        target = static_cast<std::uint32_t>(*whole);
        return std::nullopt;
    };
}

// The bounds count units of the last decimal, not the value as typed: with 2 decimals, a `most` of
// 100 stands for 1.00. The caller words the range in `expected`, so that text and the bounds have
// to be changed together.
Check unitsInto(std::string option, int decimals, int least, int most, std::string expected,
                std::optional<std::int16_t>& target) {
    return [=, &target](const std::string& value) -> std::optional<std::string> {
        const auto units = parseFixedUnits(value, decimals);
        if (!units || *units < least || *units > most) return badValue(option, value, expected);
        // As in countInto, the bounds given by the caller must fit 16 bits for this cast to keep
        // the value.
        target = static_cast<std::int16_t>(*units);
        return std::nullopt;
    };
}

Check pathInto(std::filesystem::path& target) {
    return [&target](const std::string& value) -> std::optional<std::string> {
        // An empty argument, as a script passes for an unset variable in quotes, is refused here
        // with its own message and never becomes an empty path. Other text, "-" included, is
        // stored as it stands.
        if (value.empty()) return "a file name must not be empty";
        target = std::filesystem::path(value);
        return std::nullopt;
    };
}

// Like pathInto, but the target stays empty when the option is absent, so a command can tell "not
// given" from a file name.
Check optionalPathInto(std::optional<std::filesystem::path>& target) {
    return [&target](const std::string& value) -> std::optional<std::string> {
        if (value.empty()) return "a file name must not be empty";
        target = std::filesystem::path(value);
        return std::nullopt;
    };
}

Check stripInto(std::string option, float& target) {
    return [=, &target](const std::string& value) -> std::optional<std::string> {
        const auto width = parseStripWidth(value);
        // The range is tested inside parseStripWidth, so bad text and a width out of range get the
        // same message.
        if (!width) return badValue(option, value, kStripRangeText);
        target = *width;
        return std::nullopt;
    };
}

// Written with a point whatever the locale or --decimal says, because no decimal symbol is passed
// in.
std::string defaultStripText(std::int16_t thousandths) {
    return formatStripWidth(stripWidth(thousandths), DecimalSymbol::Point);
}

// Dividing by 100.0 and not by 100 keeps the fraction: 95 becomes 0.95, where integer division
// would give 0.
std::string defaultCutoffText(std::int16_t hundredths) { return formatFixed(hundredths / 100.0, 2, DecimalSymbol::Point); }

Check scaleChoiceInto(ScaleChoice& target) {
    return [&target](const std::string& value) -> std::optional<std::string> {
        // The texts must match exactly: "0:1.0" or "None" is refused. ByDefault has no word of its
        // own; it is what the target holds while --scale is absent, provided the caller starts it
        // there.
        if (value == "0:1") target = ScaleChoice::ZeroToOne;
        else if (value == "-1:1") target = ScaleChoice::MinusOneToOne;
        else if (value == "none") target = ScaleChoice::None;
        else return badValue("--scale", value, "0:1, -1:1 or none");
        return std::nullopt;
    };
}

std::optional<float> scaleLowerBound(ScaleChoice choice, bool scaledByDefault) {
    // The three explicit choices are answered in the switch whatever `scaledByDefault` says. Only
    // ByDefault leaves it and lets the kind of output decide.
    switch (choice) {
    case ScaleChoice::ZeroToOne: return 0.0f;
    case ScaleChoice::MinusOneToOne: return -1.0f;
    case ScaleChoice::None: return std::nullopt;
    case ScaleChoice::ByDefault: break;
    }
    // The qualified name picks the core's function, which takes the model's scale; this one has
    // the same name but takes the command line's choice. With `scaledByDefault` false the result
    // is empty, which means no scaling.
    return scaledByDefault ? lumora::scaleLowerBound(kDefaultModelScale) : std::nullopt;
}

std::string defaultModelScaleText() { return std::string(scaleText(kDefaultModelScale)); }

void addMultiClass(CLI::App& command, Problems& problems, MultiClass& target) {
    valued(command, problems, "--multi-class",
           "more than two classes: ovo, one network per pair of classes (the default), or ovr, one per class "
           "against the rest",
           [&target](const std::string& value) -> std::optional<std::string> {
               if (value == "ovo") target = MultiClass::OneVsOne;
               else if (value == "ovr") target = MultiClass::OneVsRest;
               else return badValue("--multi-class", value, "ovo or ovr");
               return std::nullopt;
           });
}

void addKindFlags(CLI::App& command, KindChoice& kind) {
    auto* pnn = command.add_flag_callback("--pnn", [&kind] { kind = KindChoice::Pnn; }, "Heaviside transfers (PNN)");
    auto* snn = command.add_flag_callback("--snn", [&kind] { kind = KindChoice::Snn; }, "sigmoid transfers (SNN)");
    // CLI11 applies the exclusion both ways and refuses a line with both flags, so their order
    // never decides the kind. With neither flag, `kind` keeps the value the caller gave it.
    pnn->excludes(snn);
}

void addPositional(CLI::App& command, const std::string& name, std::filesystem::path& target,
                   const std::string& description) {
    // Bound straight to the path, without a Check; CLI11 itself reports a missing one as a parse
    // error. Positionals are filled in the order they are declared, so the order of calls to this
    // function is part of a command's syntax.
    command.add_option(name, target, description)->required();
}

namespace {

Check formatInto(InputFormat& target) {
    return [&target](const std::string& value) -> std::optional<std::string> {
        // Guess is not among the accepted words: it is the state an absent --format leaves behind,
        // and the message lists only what can be typed.
        if (value == "vpo") target = InputFormat::Vpo;
        else if (value == "csv") target = InputFormat::Csv;
        else if (value == "libsvm") target = InputFormat::Libsvm;
        else if (value == "table") target = InputFormat::Table;
        else return badValue("--format", value, "vpo, csv, libsvm or table");
        return std::nullopt;
    };
}

Check labelColumnInto(InputChoice& choice) {
    return [&choice](const std::string& value) -> std::optional<std::string> {
        if (value == "first") {
            // Each accepted value writes both fields, so `labelFirst` and a column number are
            // never set together. For "first" the number is cleared; for "7" the flag is cleared
            // and the column becomes 7, counted from 1.
            choice.labelFirst = true;
            choice.labelColumn.reset();
        } else if (value == "last") {
            choice.labelFirst = false;
            choice.labelColumn.reset();
        } else if (const auto whole = parseWhole(value); whole && *whole >= 1 && *whole <= 32768) {
            choice.labelFirst = false;
            choice.labelColumn = static_cast<int>(*whole);
        } else {
            // Column 0, numbers above 32768 and any other word end here, with both fields
            // untouched.
            return badValue("--label-column", value, "a column number from 1 on, first or last");
        }
        return std::nullopt;
    };
}

}  // namespace

void addInputChoice(CLI::App& c, Problems& problems, InputChoice& choice) {
    valued(c, problems, "--format", "vpo, csv, libsvm or table (default: from the extension and the first line; vpo for -)",
           formatInto(choice.format));
    valued(c, problems, "--label-column", "N (from 1), first or last (default last; libsvm: first)",
           labelColumnInto(choice));
    valued(c, problems, "--positive", "the label that becomes 1 (default 1, or the only label not 0 or -1)",
           [&choice](const std::string& value) -> std::optional<std::string> {
               // Any text is accepted, since a label need not be a number and whether it occurs
               // can only be known once the file is read.
               choice.positive = value;
               return std::nullopt;
           });
    // Two flags for three states: `header` is true, false, or empty when neither is given, which
    // leaves the first row to be guessed from. The exclusion below keeps the two from overwriting
    // each other.
    auto* header = c.add_flag_callback("--header", [&choice] { choice.header = true; }, "the first row names the columns");
    auto* noHeader = c.add_flag_callback("--no-header", [&choice] { choice.header = false; }, "the first row is data");
    header->excludes(noHeader);
}

void addConflictRule(CLI::App& c, Problems& problems, ConflictRule& rule) {
    valued(c, problems, "--on-conflict",
           "a vector with more than one label: error (the default), drop its rows, or majority (kept once with "
           "the label most of its rows carry; dropped on a tie)",
           [&rule](const std::string& value) -> std::optional<std::string> {
               // The words are known to conflictRuleFromText alone. A new rule there is accepted
               // here at once, but the help text and the refusal name the rules themselves and
               // must be extended by hand.
               const auto chosen = conflictRuleFromText(value);
               if (!chosen) return badValue("--on-conflict", value, "error, drop or majority");
               rule = *chosen;
               return std::nullopt;
           });
}

void addTolerance(CLI::App& c, Problems& problems, BuildTolerance& tolerance) {
    // This helper is gone when the parse runs, so the inner check must not refer to its parameters
    // as such: it copies the `option` pointer, which points at a string literal, and refers to the
    // tolerance's own field through `target`.
    const auto share = [&problems, &c](const char* option, const char* description, double& target) {
        valued(c, problems, option, description, [option, &target](const std::string& value) -> std::optional<std::string> {
            const auto units = parseFixedUnits(value, 3);
            // Counted in thousandths: "0.05" is 50 and is stored as 0.05. The limit of 999 keeps
            // the share below 1, and 0.0005 is refused because it is no whole thousandth.
            if (!units || *units < 0 || *units > 999) return badValue(option, value, "a share from 0 to 0.999");
            target = static_cast<double>(*units) / 1000.0;
            return std::nullopt;
        });
    };
    share("--zeros-inside",
          "noise tolerance: a region may end with 0-vecs left inside up to this share of its 1-vecs (default 0, "
          "the exact build; kept in the model file)",
          tolerance.zerosInside);
    share("--ones-uncovered",
          "noise tolerance: the covering may end with up to this share of the 1-vecs left out (default 0)",
          tolerance.onesUncovered);
    valued(c, problems, "--candidates",
           "the candidate search for tables too large for the exact one: each step cuts off the 0-vec nearest to "
           "the cell's seed, trying its K nearest 1-vecs as the hyperplane's other end; 0 is the exact search; "
           "auto (the default) the exact search up to 4,000,000 pairs of a 1-vec and a 0-vec in a network and "
           "K = 1 beyond (kept in the model file; hvs and sgm files are always built by the exact search)",
           [&tolerance](const std::string& value) -> std::optional<std::string> {
               // The word is tested before the number, as parseWhole would refuse it. Automatic
               // choice is a value of its own, distinct from 0, which asks for the exact search.
               if (value == "auto") {
                   tolerance.candidates = kAutomaticCandidates;
                   return std::nullopt;
               }
               const auto whole = parseWhole(value);
               if (!whole || *whole < 0 || *whole > kMostCandidates)
                   return badValue("--candidates", value,
                                   "auto or a whole number from 0 to " + std::to_string(kMostCandidates));
               tolerance.candidates = static_cast<int>(*whole);
               return std::nullopt;
           });
    // The checks below capture this reference by reference, which binds them to the field inside
    // `tolerance` and not to a local. They stay valid after the return as long as the caller's
    // `tolerance` does.
    Generalisation& g = tolerance.generalisation;
    valued(c, problems, "--edit-neighbours",
           "leave out, before the builds, every row its K nearest other rows outvote (default 0: none; kept in the "
           "model file)",
           [&g](const std::string& value) -> std::optional<std::string> {
               const auto whole = parseWhole(value);
               if (!whole || *whole < 0 || *whole > kMostEditNeighbours)
                   return badValue("--edit-neighbours", value,
                                   "a whole number from 0 to " + std::to_string(kMostEditNeighbours));
               g.editNeighbours = static_cast<int>(*whole);
               return std::nullopt;
           });
    valued(c, problems, "--prototypes",
           "build each network exactly on ceil(F sqrt(n)) k-means centroids of each class's n rows (default 0: on "
           "the rows; kept in the model file)",
           [&g](const std::string& value) -> std::optional<std::string> {
               const auto units = parseFixedUnits(value, 3);
               // The factor is read in thousandths, so the limit is scaled by 1000 to match: "2.5"
               // is 2500 and is stored as 2.5. The message spells out 100 by itself and must
               // follow if kMostPrototypeFactor changes.
               if (!units || *units < 0 || *units > static_cast<int>(kMostPrototypeFactor) * 1000)
                   return badValue("--prototypes", value, "a factor from 0 to 100");
               g.prototypes = static_cast<double>(*units) / 1000.0;
               return std::nullopt;
           });
    c.add_flag_callback("--centre-thresholds", [&g] { g.centreThresholds = true; },
                        "move each first-layer threshold to the middle of the gap between the built rows on its two "
                        "sides (kept in the model file)");
}

void addEnsemble(CLI::App& c, Problems& problems, BuildEnsemble& ensemble) {
    valued(c, problems, "--directions",
           "one (the default) or both: also build each pair the other way round, and give a row to the class "
           "whose cells hold it more deeply (kept in the model file)",
           [&ensemble](const std::string& value) -> std::optional<std::string> {
               // Anything but the two words is refused first, so the comparison below can take
               // everything that is not "both" as "one".
               if (value != "one" && value != "both") return badValue("--directions", value, "one or both");
               ensemble.bothDirections = value == "both";
               return std::nullopt;
           });
    valued(c, problems, "--bags",
           "build K networks per pair and direction, each on a random share of each class's rows, and sum their "
           "cell margins (default 0: one network on every row; kept in the model file)",
           [&ensemble](const std::string& value) -> std::optional<std::string> {
               std::optional<int> bags;
               // The check made by intInto is called at once and dropped, so its reference to the
               // local `bags` never outlives it. No problem returned means that `bags` was filled,
               // which makes the dereference below valid.
               if (auto problem = intInto("--bags", 0, kMostEnsembleBags, bags)(value)) return problem;
               ensemble.bags = *bags;
               return std::nullopt;
           });
    valued(c, problems, "--bag-rows", "the share of each class's rows a bag is built on, 0.001 to 1 (default 0.5)",
           [&ensemble](const std::string& value) -> std::optional<std::string> {
               const auto units = parseFixedUnits(value, 3);
               // The lower bound is one thousandth and not 0, so a bag always has a share of the
               // rows. 1000 units, the whole of them, is allowed.
               if (!units || *units < 1 || *units > 1000) return badValue("--bag-rows", value, "a share from 0.001 to 1");
               ensemble.bagRows = static_cast<double>(*units) / 1000.0;
               return std::nullopt;
           });
}

// Meaningful only after the parse: without arguments, get_subcommands returns the commands seen on
// the line, not those declared. The match is by the address of the CLI11 command, and `common` is
// passed on so that the chosen options carry the shared ones.
std::optional<ChosenCommand> CommandParser::chosen(const CommonOptions& common) const {
    const auto selected = app_.get_subcommands();
    if (selected.empty()) return std::nullopt;
    for (const auto& added : commands_)
        if (added.command == selected.front()) return added.choose(common);
    return std::nullopt;
}

namespace {

void addCommonOptions(CLI::App& app, Problems& problems, CommonOptions& common) {
    app.add_flag("-q,--quiet", common.quiet, "only errors on standard error, and no build report");
    valued(app, problems, "--decimal", "decimal symbol of vpo files read and written, . or , (default: the locale's)",
           [&common](const std::string& value) -> std::optional<std::string> {
               if (value == ".") common.decimal = DecimalSymbol::Point;
               else if (value == ",") common.decimal = DecimalSymbol::Comma;
               else return badValue("--decimal", value, ". or ,");
               return std::nullopt;
           });
}

// Every command's options, bound to one CLI11 application.
struct CommandLine {
    // The members' order matters: the parser is built from `app` and `problems`, which must exist
    // before it. The option callbacks refer to these members too, so the object has to stay at one
    // address until the parse is over.
    CLI::App app{"lumora-cli: builds, evaluates and applies networks of threshold neurons", std::string(kProgramName)};
    Problems problems;
    CommonOptions common;
    CommandParser parser{app, problems};

    explicit CommandLine(std::span<const CommandSetup> commands) {
        // Exactly one command: CLI11 raises a parse error for a line that names none.
        app.require_subcommand(1);
        app.fallthrough();  // -q and --decimal also after the command
        app.footer("Every command also takes -q/--quiet and --decimal .|, (see lumora-cli --help); - names standard\n"
                   "input or output.  Exit status: 0 success, 1 an input was rejected or a build or save failed,\n"
                   "2 a usage error.\n"
                   "lumora-cli COMMAND --help shows the options of one command, man lumora-cli-COMMAND its manual\n"
                   "page with examples.  The environment: LUMORA_THREADS caps a build's threads, and\n"
                   "LUMORA_PROGRESS_FD=N writes every build's progress lines to descriptor N (man lumora-cli).");
        addCommonOptions(app, problems, common);
        // The callback does nothing because parseCommandLine answers --version before CLI11 sees
        // the line. The flag is declared so that the help lists it.
        app.add_flag_callback("--version", [] {}, "print the version and exit (also after a command)");
        for (const CommandSetup setup : commands) setup(parser);
        // Has to follow the setups: it renames the options that exist at this moment, and one
        // declared later would keep CLI11's own placeholder.
        nameValues(app);
        // The empty filter makes CLI11 return every declared command; the call without arguments
        // would return only parsed ones, of which there are none yet.
        for (auto* command : app.get_subcommands({})) nameValues(*command);
    }

    // The help's placeholders for option values (CLI11 says TEXT).
    static void nameValues(CLI::App& command) {
        // Looked up by option name alone, so an option shared by several commands shows the same
        // placeholder in each. The keys carry their dashes, while CLI11 returns names without
        // them; the lookups below put them back.
        static const std::map<std::string, std::string> names = {
            {"--ones", "N"}, {"--model", "MODEL.json"}, {"--scale", "0:1|-1:1|none"}, {"--multi-class", "ovo|ovr"}, {"--scaled-with", "PARAMS"}, {"--zeros", "N"}, {"--strip1", "S"}, {"--strip0", "S"}, {"-o", "FILE"},
            {"--sgm", "NET.sgm"}, {"--error", "E"}, {"--candidates", "K|auto"}, {"--threads", "N"}, {"--cutoff1", "A"}, {"--cutoff0", "A"},
            {"--format", "vpo|csv|libsvm|table"}, {"--label-column", "N|first|last"}, {"--positive", "VALUE"},
            {"--range", "0:1|-1:1"}, {"--save", "PARAMS"}, {"--restore", "PARAMS"}, {"--folds", "K"},
            {"--seed", "S"}, {"--strips", "S1:S0,..."}, {"--jobs", "N"}, {"--network", "N"}, {"--size", "WxH"}, {"--scaling", "PARAMS"}, {"--decimal", ".|,"}};
        for (auto* option : command.get_options()) {
            for (const auto& name : option->get_lnames())
                if (const auto at = names.find("--" + name); at != names.end()) option->type_name(at->second);
            for (const auto& name : option->get_snames())
                if (const auto at = names.find("-" + name); at != names.end()) option->type_name(at->second);
            // A positional already shows its own name in the help, so its type text is emptied.
            if (option->get_positional()) option->type_name("");
        }
    }

    // The command the parsed line names; empty before one is seen.
    std::string chosenName() const {
        // Also used after a failed parse, when it gives the command CLI11 had reached before the
        // error, so that the usage error can name it.
        const auto selected = app.get_subcommands();
        return selected.empty() ? std::string() : selected.front()->get_name();
    }

    // The first argument that is no option, when it names no command.
    std::optional<std::string> unknownCommand(std::span<const std::string> args) const {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& arg = args[i];
            // Of the common options only --decimal takes a value as a separate argument. Without
            // this skip, "--decimal , NAME" would report "," as an unknown command. A new common
            // option with a value needs the same treatment; the form "--decimal=," is one argument
            // and is passed over below.
            if (arg == "--decimal") {
                ++i;  // its value
                continue;
            }
            if (arg.starts_with("-")) continue;
            // Only the first word that is no option is judged. Once it names a command, what
            // follows belongs to that command and is left to CLI11.
            for (const auto* command : app.get_subcommands({}))
                if (arg == command->get_name()) return std::nullopt;
            return arg;
        }
        return std::nullopt;
    }
};

bool asksForVersion(std::span<const std::string> args) {
    for (const auto& arg : args) {
        // After "--" everything is an operand, so a file called "--version" can still be named
        // there.
        if (arg == "--") return false;
        if (arg == "--version") return true;
    }
    return false;
}

// CLI11's texts start with the error's kind; the first line is what counts.
std::string cliErrorText(const CLI::ParseError& error) {
    std::string text = error.what();
    if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
    return text;
}

}  // namespace

// Works on digits and never through a floating-point number, so the result is exact: the text is
// split at the first "." or ",", both parts are checked, and the digits are then gathered into one
// integer.
std::optional<int> parseFixedUnits(std::string_view text, int decimals) {
    const auto separator = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, separator);
    const std::string_view fraction =
        separator == std::string_view::npos ? std::string_view() : text.substr(separator + 1);
    // Refuses empty text and a lone separator. One part may be missing, but only the whole one:
    // ".5" passes, while "5." fails two lines below because its fraction has no digits. A second
    // separator fails there as well, as part of the fraction.
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (!whole.empty() && !isDigits(whole)) return std::nullopt;
    if (separator != std::string_view::npos && !isDigits(fraction)) return std::nullopt;
    // Digits beyond the last unit must be zeros: 0.3115 is no whole number of thousandths.
    const auto kept = fraction.substr(0, std::min<std::size_t>(fraction.size(), static_cast<std::size_t>(decimals)));
    // With 3 decimals, "0.3110" keeps 311 and drops a zero, so it passes; "0.3115" would drop a 5
    // and is refused, not rounded.
    if (fraction.substr(kept.size()).find_first_not_of('0') != std::string_view::npos) return std::nullopt;
    // Bounds the sum before it is computed. A whole part of nothing but zeros may be of any
    // length, since it adds nothing.
    if (whole.find_first_not_of('0') != std::string_view::npos && whole.size() > 6) return std::nullopt;

    long long units = 0;
    for (const char c : whole) units = units * 10 + (c - '0');
    // Runs over the decimals asked for, not those typed, and pads with zeros: ".5" with 2 decimals
    // goes from 0 to 5 to 50, and "1" with 3 becomes 1000.
    for (int i = 0; i < decimals; ++i)
        units = units * 10 + (static_cast<std::size_t>(i) < kept.size() ? kept[static_cast<std::size_t>(i)] - '0' : 0);
    // Six whole digits and 3 decimals reach at most 999999999, which fits. With 4 decimals the sum
    // can pass the range of int, so it is gathered in a long long and tested here.
    if (units > INT32_MAX) return std::nullopt;
    return static_cast<int>(units);
}

std::optional<float> parseStripWidth(std::string_view text) {
    // Digits with at most one "." or ",": no sign, exponent or "inf".
    if (text.empty() || text.find_first_not_of("0123456789.,") != std::string_view::npos) return std::nullopt;
    // A copy, because std::from_chars knows only the point, whatever the locale, and a comma has
    // to be replaced first.
    std::string plain(text);
    const auto separator = plain.find_first_of(".,");
    if (separator != std::string::npos) {
        // A second separator is refused, so "1.234,5" is not taken for a number with grouping.
        if (plain.find_first_of(".,", separator + 1) != std::string::npos) return std::nullopt;
        plain[separator] = '.';
    }
    if (plain == ".") return std::nullopt;
    float width = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), width);
    // std::from_chars may stop early and still succeed, so the end must be reached too. A value
    // too small for a float is reported as an error and refused here.
    if (error != std::errc{} || end != plain.data() + plain.size()) return std::nullopt;
    // As a 32-bit float, what the engine receives, still inside its range.
    if (!stripInRange(width)) return std::nullopt;
    return width;
}

std::string stripText(float width, DecimalSymbol decimal) {
    // Rounds to the nearest thousandth, then checks below whether that thousandth gives back the
    // very same float. 0.311 gives 311 and matches; 0.3115 is nearest to a neighbour with a
    // different float and goes on to the longer form. The width must be one parseStripWidth
    // accepts, so that the count fits 16 bits.
    const auto thousandths = std::lround(static_cast<double>(width) * 1000.0);
    if (stripWidth(static_cast<std::int16_t>(thousandths)) == width) return formatStripWidth(width, decimal);
    char text[32];
    // Without a precision, std::to_chars writes the shortest digits that read back as the same
    // float. The fixed format rules out an exponent, which parseStripWidth would not read.
    const auto [end, error] = std::to_chars(text, text + sizeof text, width, std::chars_format::fixed);
    std::string result(text, end);
    if (decimal == DecimalSymbol::Comma)
        for (auto& c : result)
            if (c == '.') c = ',';
    return result;
}

ParsedCommandLine parseCommandLine(std::span<const std::string> args) { return parseCommandLine(args, kCommands); }

ParsedCommandLine parseCommandLine(std::span<const std::string> args, std::span<const CommandSetup> commands) {
    // Comes before every other check, so --version answers even on a line that would otherwise be
    // a usage error.
    if (asksForVersion(args)) return ShowVersion{};
    if (args.empty()) return UsageError{"no command given", {}};
    const auto line = std::make_unique<CommandLine>(commands);
    // Tested before CLI11 parses, so that the message names the mistyped word and not a missing
    // command.
    if (const auto unknown = line->unknownCommand(args)) return UsageError{"unknown command '" + *unknown + "'", {}};
    // CLI11 takes the arguments in reverse order.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // CLI11's CallForHelp is itself a ParseError, so its handler has to stand first; the other way
    // round, --help would end as a usage error.
    try {
        line->app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // Help asked for after a command is that command's own. The program's name is passed in
        // because a command's usage line would otherwise start with the command alone.
        const auto selected = line->app.get_subcommands();
        return ShowHelp{selected.empty() ? line->app.help() : selected.front()->help(std::string(kProgramName))};
    } catch (const CLI::ParseError& error) {
        // A problem noted by one of the checks goes before CLI11's text, as it names the option,
        // the value and what was expected.
        return UsageError{line->problems.first().value_or(cliErrorText(error)), line->chosenName()};
    }
    // The parse can succeed with refused values, as the checks do not throw. Without this test the
    // command would run with its defaults in place of the value that was refused.
    if (line->problems.first()) return UsageError{*line->problems.first(), line->chosenName()};
    // No command stands in for another: a line parses to the command it names.
    if (auto chosen = line->parser.chosen(line->common)) return std::move(*chosen);
    return UsageError{"no command given", {}};
}

}  // namespace lumora::cli
