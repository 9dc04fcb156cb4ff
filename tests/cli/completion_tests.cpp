// The bash completion offers each command's options exactly as the parser
// declares them, so that neither runs ahead of the other.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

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

TEST(BashCompletion, OffersTheOptionsEachCommandDeclares) {
    std::ifstream file(std::string(LUMORA_SOURCE_DIR) + "/packaging/lumora-cli.bash-completion");
    std::stringstream content;
    content << file.rdbuf();
    const std::string script = content.str();
    std::smatch input;
    ASSERT_TRUE(std::regex_search(script, input, std::regex("local input=\"([^\"]*)\"")));
    std::smatch commands;
    ASSERT_TRUE(std::regex_search(script, commands, std::regex("local commands=\"([^\"]*)\"")));
    for (const auto& command : words(commands[1])) {
        SCOPED_TRACE(command);
        std::smatch line;
        ASSERT_TRUE(std::regex_search(script, line, std::regex("\n\\s*" + command + "\\) options=\"([^\"]*)\"")));
        // The script's option lists may refer to $input; the shared list is substituted first,
        // since the parser's help spells every option out.
        auto offered = words(std::regex_replace(line[1].str(), std::regex("\\$input"), input[1].str()));
        const std::vector<std::string> args{command, "--help"};
        const auto help = std::get<ShowHelp>(parseCommandLine(args)).text;
        std::set<std::string> declared;
        // Matches only at a line start with exactly two spaces of indent, so options mentioned
        // inside descriptions are not counted. For "-h,--help" the group captures --help, which is
        // then skipped.
        const std::regex option("\n  (?:-h,)?(--?[a-z][a-z0-9-]*)");
        for (auto at = std::sregex_iterator(help.begin(), help.end(), option); at != std::sregex_iterator(); ++at)
            if ((*at)[1] != "--help") declared.insert((*at)[1]);
        EXPECT_EQ(offered, declared);
    }
}

}  // namespace
}  // namespace lumora::cli
