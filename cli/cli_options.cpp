#include "cli/cli_options.h"

#include <charconv>
#include <functional>
#include <map>
#include <vector>

namespace lumora::cli {
namespace {

bool isDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<std::int16_t> parseCount(std::string_view text) {
    if (!isDigits(text)) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > INT16_MAX)
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

std::optional<std::int16_t> parseUnitsIn(std::string_view text, int decimals, int least, int most) {
    const auto units = parseFixedUnits(text, decimals);
    if (!units || *units < least || *units > most) return std::nullopt;
    return static_cast<std::int16_t>(*units);
}

UsageError badValue(std::string_view option, std::string_view value, std::string_view expected) {
    return {std::string(option) + " takes " + std::string(expected) + ", not '" + std::string(value) + "'"};
}

// Walks the arguments of one command: options with or without a value
// ("--ones 5" or "--ones=5") and positional arguments.
class ArgumentWalker {
public:
    using ValueHandler = std::function<std::optional<UsageError>(std::string_view)>;
    using FlagHandler = std::function<void()>;

    void flag(std::string name, FlagHandler handler) { flags_[std::move(name)] = std::move(handler); }
    void valued(std::string name, ValueHandler handler) { valued_[std::move(name)] = std::move(handler); }

    // Positional arguments in order, or the first usage error.
    std::variant<std::vector<std::string>, UsageError> walk(std::span<const std::string> args) const {
        std::vector<std::string> positional;
        bool optionsEnded = false;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& arg = args[i];
            if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
                positional.push_back(arg);
                continue;
            }
            if (arg == "--") {
                optionsEnded = true;
                continue;
            }
            const auto equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            if (const auto f = flags_.find(name); f != flags_.end() && equals == std::string::npos) {
                f->second();
                continue;
            }
            const auto v = valued_.find(name);
            if (v == valued_.end()) return UsageError{"unknown option '" + arg + "'"};
            std::string value;
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return UsageError{name + " needs a value"};
            }
            if (auto error = v->second(value)) return *error;
        }
        return positional;
    }

private:
    std::map<std::string, FlagHandler> flags_;
    std::map<std::string, ValueHandler> valued_;
};

ArgumentWalker::ValueHandler pathInto(std::optional<std::filesystem::path>& target) {
    return [&target](std::string_view value) -> std::optional<UsageError> {
        if (value.empty()) return UsageError{"a file name must not be empty"};
        target = std::filesystem::path(std::string(value));
        return std::nullopt;
    };
}

ArgumentWalker::ValueHandler countInto(std::string option, std::optional<std::int16_t>& target) {
    return [option = std::move(option), &target](std::string_view value) -> std::optional<UsageError> {
        target = parseCount(value);
        if (!target) return badValue(option, value, "a whole number from 1 on");
        return std::nullopt;
    };
}

template <typename Target>
ArgumentWalker::ValueHandler unitsInto(std::string option, int decimals, int least, int most, std::string expected,
                                       Target& target) {
    return [=, &target](std::string_view value) -> std::optional<UsageError> {
        const auto units = parseUnitsIn(value, decimals, least, most);
        if (!units) return badValue(option, value, expected);
        target = *units;
        return std::nullopt;
    };
}

ParsedCommandLine parseBuild(std::span<const std::string> args) {
    BuildOptions options;
    ArgumentWalker walker;
    walker.flag("--all", [&] { options.all = true; });
    walker.flag("--json", [&] { options.json = true; });
    walker.valued("--ones", countInto("--ones", options.ones));
    walker.valued("--zeros", countInto("--zeros", options.zeros));
    const std::string stripRange = "a width from 0.001 to 0.999 in steps of 0.001";
    walker.valued("--strip1", unitsInto("--strip1", 3, 1, 999, stripRange, options.strip1));
    walker.valued("--strip0", unitsInto("--strip0", 3, 1, 999, stripRange, options.strip0));
    walker.valued("-o", pathInto(options.hvs));
    walker.valued("--sgm", pathInto(options.sgm));
    walker.valued("--error", unitsInto("--error", 2, 1, 49, "an error from 0.01 to 0.49 in steps of 0.01",
                                       options.error));
    auto walked = walker.walk(args);
    if (auto* error = std::get_if<UsageError>(&walked)) return *error;
    const auto& positional = std::get<std::vector<std::string>>(walked);
    if (positional.size() != 1) return UsageError{"build takes one training file (TRAIN.vpo)"};
    options.training = std::filesystem::path(positional[0]);
    return options;
}

ParsedCommandLine parseEvaluate(std::span<const std::string> args) {
    EvaluateOptions options;
    int kindFlags = 0;
    ArgumentWalker walker;
    walker.flag("--pnn", [&] {
        options.kind = KindChoice::Pnn;
        ++kindFlags;
    });
    walker.flag("--snn", [&] {
        options.kind = KindChoice::Snn;
        ++kindFlags;
    });
    walker.flag("--json", [&] { options.json = true; });
    walker.valued("--cutoff1", unitsInto("--cutoff1", 2, 50, 99, "a cutoff from 0.50 to 0.99 in steps of 0.01",
                                         options.cutoff1));
    walker.valued("--cutoff0", unitsInto("--cutoff0", 2, 1, 49, "a cutoff from 0.01 to 0.49 in steps of 0.01",
                                         options.cutoff0));
    walker.valued("-o", pathInto(options.eva));
    auto walked = walker.walk(args);
    if (auto* error = std::get_if<UsageError>(&walked)) return *error;
    const auto& positional = std::get<std::vector<std::string>>(walked);
    if (positional.size() != 2) return UsageError{"evaluate takes a network file and a test file (NET TEST.vpo)"};
    if (kindFlags > 1) return UsageError{"give at most one of --pnn and --snn"};
    options.network = std::filesystem::path(positional[0]);
    options.test = std::filesystem::path(positional[1]);
    return options;
}

bool asksForHelp(std::span<const std::string> args) {
    for (const auto& arg : args) {
        if (arg == "--") return false;
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

}  // namespace

std::optional<int> parseFixedUnits(std::string_view text, int decimals) {
    const auto separator = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, separator);
    const std::string_view fraction =
        separator == std::string_view::npos ? std::string_view() : text.substr(separator + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (!whole.empty() && !isDigits(whole)) return std::nullopt;
    if (separator != std::string_view::npos && !isDigits(fraction)) return std::nullopt;
    // Digits beyond the last unit must be zeros: 0.3115 is no whole number of thousandths.
    const auto kept = fraction.substr(0, std::min<std::size_t>(fraction.size(), static_cast<std::size_t>(decimals)));
    if (fraction.substr(kept.size()).find_first_not_of('0') != std::string_view::npos) return std::nullopt;
    if (whole.find_first_not_of('0') != std::string_view::npos && whole.size() > 6) return std::nullopt;

    long long units = 0;
    for (const char c : whole) units = units * 10 + (c - '0');
    for (int i = 0; i < decimals; ++i)
        units = units * 10 + (static_cast<std::size_t>(i) < kept.size() ? kept[static_cast<std::size_t>(i)] - '0' : 0);
    if (units > INT32_MAX) return std::nullopt;
    return static_cast<int>(units);
}

ParsedCommandLine parseCommandLine(std::span<const std::string> args) {
    if (args.empty()) return UsageError{"no command given"};
    const std::string& command = args[0];
    const auto rest = args.subspan(1);
    if (command == "--help" || command == "-h" || command == "help") return ShowHelp{};
    if (command == "--version") return ShowVersion{};
    if (command == "build" || command == "evaluate") {
        if (asksForHelp(rest)) return ShowHelp{};
        return command == "build" ? parseBuild(rest) : parseEvaluate(rest);
    }
    return UsageError{"unknown command '" + command + "'"};
}

}  // namespace lumora::cli
