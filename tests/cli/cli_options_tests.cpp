#include <gtest/gtest.h>

#include <vector>

#include "cli/cli_options.h"

namespace lumora::cli {
namespace {

ParsedCommandLine parse(std::vector<std::string> args) { return parseCommandLine(args); }

std::string usageMessage(std::vector<std::string> args) {
    const auto parsed = parse(std::move(args));
    const auto* error = std::get_if<UsageError>(&parsed);
    return error != nullptr ? error->message : "(no usage error)";
}

TEST(FixedUnits, ExactMultiplesOnly) {
    EXPECT_EQ(parseFixedUnits("0.311", 3), 311);
    EXPECT_EQ(parseFixedUnits("0,311", 3), 311);
    EXPECT_EQ(parseFixedUnits(".5", 2), 50);
    EXPECT_EQ(parseFixedUnits("0.3", 3), 300);
    EXPECT_EQ(parseFixedUnits("0.3110", 3), 311);
    EXPECT_EQ(parseFixedUnits("1", 3), 1000);
    EXPECT_EQ(parseFixedUnits("0.3115", 3), std::nullopt);
    for (const char* bad : {"", ".", "-0.3", "+0.3", "0.3.1", "0.3x", "1e-3", " 0.3", "0,3,1", "99999999999"})
        EXPECT_EQ(parseFixedUnits(bad, 3), std::nullopt) << bad;
}

TEST(CommandLine, BuildOptionsInAnyOrderAndBothValueForms) {
    const auto parsed = parse({"build", "--ones=20", "train.vpo", "--zeros", "30", "--strip1", "0.5", "--strip0=0,25",
                               "-o", "net.hvs", "--sgm", "net.sgm", "--error", "0.05", "--json", "--all"});
    const auto* build = std::get_if<BuildOptions>(&parsed);
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->training, "train.vpo");
    EXPECT_EQ(build->ones, 20);
    EXPECT_EQ(build->zeros, 30);
    EXPECT_EQ(build->strip1, 500);
    EXPECT_EQ(build->strip0, 250);
    EXPECT_EQ(build->hvs, std::filesystem::path("net.hvs"));
    EXPECT_EQ(build->sgm, std::filesystem::path("net.sgm"));
    EXPECT_EQ(build->error, 5);
    EXPECT_TRUE(build->json);
    EXPECT_TRUE(build->all);
}

TEST(CommandLine, BuildDefaults) {
    const auto parsed = parse({"build", "train.vpo"});
    const auto* build = std::get_if<BuildOptions>(&parsed);
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->strip1, 311);
    EXPECT_EQ(build->strip0, 301);
    EXPECT_FALSE(build->ones || build->zeros || build->hvs || build->sgm || build->error || build->all);
}

TEST(CommandLine, EvaluateOptions) {
    const auto parsed = parse({"evaluate", "net.x", "test.vpo", "--snn", "--cutoff1", "0.75", "--cutoff0", "0.2",
                               "-o", "out.eva"});
    const auto* evaluate = std::get_if<EvaluateOptions>(&parsed);
    ASSERT_NE(evaluate, nullptr);
    EXPECT_EQ(evaluate->network, "net.x");
    EXPECT_EQ(evaluate->test, "test.vpo");
    EXPECT_EQ(evaluate->kind, KindChoice::Snn);
    EXPECT_EQ(evaluate->cutoff1, 75);
    EXPECT_EQ(evaluate->cutoff0, 20);
    EXPECT_EQ(evaluate->eva, std::filesystem::path("out.eva"));
}

TEST(CommandLine, HelpAndVersion) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"build", "--help"},
                                                                   {"evaluate", "x", "-h"}})
        EXPECT_TRUE(std::holds_alternative<ShowHelp>(parse(args))) << args.front();
    EXPECT_TRUE(std::holds_alternative<ShowVersion>(parse({"--version"})));
}

TEST(CommandLine, UsageErrors) {
    EXPECT_EQ(usageMessage({}), "no command given");
    EXPECT_EQ(usageMessage({"train"}), "unknown command 'train'");
    EXPECT_EQ(usageMessage({"build", "a.vpo", "--bogus"}), "unknown option '--bogus'");
    EXPECT_EQ(usageMessage({"build", "a.vpo", "--ones"}), "--ones needs a value");
    EXPECT_EQ(usageMessage({"build", "a.vpo", "--ones", "0"}), "--ones takes a whole number from 1 on, not '0'");
    EXPECT_EQ(usageMessage({"build", "a.vpo", "--strip1", "1.0"}),
              "--strip1 takes a width from 0.001 to 0.999 in steps of 0.001, not '1.0'");
    EXPECT_EQ(usageMessage({"build", "a.vpo", "--error", "0.5"}),
              "--error takes an error from 0.01 to 0.49 in steps of 0.01, not '0.5'");
    EXPECT_EQ(usageMessage({"build"}), "build takes one training file (TRAIN.vpo)");
    EXPECT_EQ(usageMessage({"build", "a.vpo", "b.vpo"}), "build takes one training file (TRAIN.vpo)");
    EXPECT_EQ(usageMessage({"evaluate", "net.hvs"}), "evaluate takes a network file and a test file (NET TEST.vpo)");
    EXPECT_EQ(usageMessage({"evaluate", "n", "t", "--pnn", "--snn"}), "give at most one of --pnn and --snn");
    EXPECT_EQ(usageMessage({"evaluate", "n", "t", "--cutoff1", "0.49"}),
              "--cutoff1 takes a cutoff from 0.50 to 0.99 in steps of 0.01, not '0.49'");
    EXPECT_EQ(usageMessage({"evaluate", "n", "t", "--cutoff0", "0.50"}),
              "--cutoff0 takes a cutoff from 0.01 to 0.49 in steps of 0.01, not '0.50'");
}

}  // namespace
}  // namespace lumora::cli
