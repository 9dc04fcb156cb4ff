// The bash completion offers each command's options exactly as the parser
// declares them, so that neither runs ahead of the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "cli/cli_options.h"

namespace lumora::cli {
namespace {

// Checks that the bash completion script and the command-line parser agree on options. The script
// text is searched by regex for its command list and for each command's option list, and the
// parser's side is read from the text that command prints for --help. Both sides become sets of
// words, so order and repeats don't matter, while an option present on only one side fails the
// test.
std::set<std::string> words(const std::string& text) {
    std::set<std::string> set;
    std::istringstream in(text);
    for (std::string word; in >> word;) set.insert(word);
    return set;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

// The quoted value of the first line of the script that starts (after its
// indentation) with `start`, which ends in the opening quote.
std::optional<std::string> quotedAfter(const std::string& script, std::string_view start) {
    for (const auto& line : lines(script)) {
        const std::string_view text = std::string_view(line).substr(std::min(line.size(), line.find_first_not_of(" \t")));
        if (!text.starts_with(start)) continue;
        const auto end = text.find('"', start.size());
        if (end != std::string_view::npos) return std::string(text.substr(start.size(), end - start.size()));
    }
    return std::nullopt;
}

std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The options a --help text lists, each at the start of an option line
// ("  -q,--quiet ..." lists -q; the -h of "-h,--help" is left out).
std::set<std::string> listedOptions(const std::string& help) {
    std::set<std::string> listed;
    for (const auto& line : lines(help)) {
        if (!line.starts_with("  -")) continue;
        std::string_view option = std::string_view(line).substr(2);
        if (option.starts_with("-h,")) option.remove_prefix(3);
        option = option.substr(0, option.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"));
        const std::size_t dashes = option.starts_with("--") ? 2 : 1;
        if (option.size() > dashes && option[dashes] >= 'a' && option[dashes] <= 'z') listed.insert(std::string(option));
    }
    return listed;
}

TEST(BashCompletion, OffersTheOptionsEachCommandDeclares) {
    std::ifstream file(std::string(LUMORA_SOURCE_DIR) + "/packaging/lumora-cli.bash-completion");
    std::stringstream content;
    content << file.rdbuf();
    const std::string script = content.str();
    const auto input = quotedAfter(script, "local input=\"");
    const auto commands = quotedAfter(script, "local commands=\"");
    ASSERT_TRUE(input && commands);
    for (const auto& command : words(*commands)) {
        SCOPED_TRACE(command);
        const auto options = quotedAfter(script, command + ") options=\"");
        ASSERT_TRUE(options);
        const auto offered = words(replacedAll(*options, "$input", *input));
        const std::vector<std::string> args{command, "--help"};
        auto declared = listedOptions(std::get<ShowHelp>(parseCommandLine(args)).text);
        declared.erase("--help");
        EXPECT_EQ(offered, declared);
    }
}

}  // namespace
}  // namespace lumora::cli
