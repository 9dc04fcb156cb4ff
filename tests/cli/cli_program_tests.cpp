// Runs the real lumora-cli program, as scripts and CI do, on the files the
// generator writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <utility>

#include "generator/vpo_forge.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const std::filesystem::path kProgram = LUMORA_CLI_PATH;

struct CliRun {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

class CliProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testing::TempFolder;
        ASSERT_TRUE(writeDataFiles(data(), DecimalSymbol::Point, 7).failed.empty());
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static std::filesystem::path data() { return folder_->path() / "DATA"; }
    static std::string file(const std::string& name) { return (data() / name).string(); }

    // Runs the program with `arguments` (already quoted) under `environment`.
    static CliRun runProgram(const std::string& arguments, const std::string& environment = "LANG=C.UTF-8") {
        const auto out = folder_->path() / "stdout.txt";
        const auto err = folder_->path() / "stderr.txt";
        const std::string command = "env -u LC_ALL -u LC_NUMERIC -u LANG " + environment + " '" + kProgram.string() +
                                    "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing::readFile(out), testing::readFile(err)};
    }

    // Runs the program with `arguments` and the shell redirections in
    // `streams`, which replace the usual ones; output of a stream that is
    // not redirected there is lost.
    static CliRun runWithStreams(const std::string& arguments, const std::string& streams,
                                 const std::string& before = "") {
        const auto out = folder_->path() / "stdout.txt";
        const auto err = folder_->path() / "stderr.txt";
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        const std::string command = before + "env LANG=C.UTF-8 '" + kProgram.string() + "' " + arguments + " " +
                                    [&] {
                                        std::string s = streams;
                                        for (const auto& [from, to] : {std::pair{std::string("OUT"), out.string()},
                                                                       std::pair{std::string("ERR"), err.string()}})
                                            for (auto at = s.find(from); at != std::string::npos; at = s.find(from))
                                                s.replace(at, from.size(), "'" + to + "'");
                                        return s;
                                    }();
        const int status = std::system(command.c_str());
        const auto text = [](const std::filesystem::path& p) {
            return std::filesystem::exists(p) ? testing::readFile(p) : std::string();
        };
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(out), text(err)};
    }

    static testing::TempFolder* folder_;
};

testing::TempFolder* CliProgram::folder_ = nullptr;

TEST_F(CliProgram, BuildsOnTheSonarTrainingFileAndEvaluatesBothKinds) {
    const auto build = runProgram("build '" + file("sonar_train.vpo") + "' -o '" + file("sonar_train.hvs") +
                                  "' --sgm '" + file("sonar_train.sgm") + "' --json");
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    // The engine's progress text goes to standard error; standard output is one JSON object.
    EXPECT_THAT(build.out, StartsWith("{\"training\":"));
    EXPECT_EQ(build.out.find('\n'), build.out.size() - 1);
    EXPECT_THAT(build.err, HasSubstr("Please wait"));
    EXPECT_THAT(testing::readFile(file("sonar_train.hvs")), StartsWith("// Start layer 1\r\n"));
    EXPECT_THAT(testing::readFile(file("sonar_train.sgm")), StartsWith("// Start layer 1\r\n"));

    const auto pnn = runProgram("evaluate '" + file("sonar_train.hvs") + "' '" + file("sonar_test.vpo") + "' -o '" +
                                file("sonar_test_pnn.eva") + "'");
    ASSERT_EQ(pnn.exitStatus, 0) << pnn.err;
    EXPECT_THAT(pnn.out, StartsWith("Evaluated PNN "));
    EXPECT_THAT(pnn.out, HasSubstr("\n   1 --> 1 "));
    EXPECT_THAT(testing::readFile(file("sonar_test_pnn.eva")), HasSubstr("|    AO| \r\n"));

    const auto snn = runProgram("evaluate '" + file("sonar_train.sgm") + "' '" + file("sonar_test.vpo") + "' --json");
    ASSERT_EQ(snn.exitStatus, 0) << snn.err;
    EXPECT_THAT(snn.out, StartsWith("{\"kind\":\"SNN\""));
    EXPECT_EQ(snn.err, "");
}

TEST_F(CliProgram, SpanishLocaleReadsAndWritesCommas) {
    UniformSource random(3);
    const auto training = folder_->write("sonar_train_es.vpo", sonarFileText(SonarSet::Train, 1, DecimalSymbol::Comma, random));
    const auto hvs = folder_->path() / "sonar_train_es.hvs";
    const auto build = runProgram("build '" + training.string() + "' -o '" + hvs.string() + "'", "LC_ALL=es_ES.UTF-8");
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_THAT(build.out, HasSubstr("Strip1:       0,311\n"));
    const auto text = testing::readFile(hvs);
    EXPECT_NE(text.find(','), std::string::npos);
    EXPECT_EQ(text.find('.'), std::string::npos);
}

TEST_F(CliProgram, ExitStatusAndMessagesOfFailures) {
    const auto badOption = runProgram("build '" + file("sonar_train.vpo") + "' --strips 0.3");
    EXPECT_EQ(badOption.exitStatus, 2);
    EXPECT_EQ(badOption.out, "");
    EXPECT_THAT(badOption.err, StartsWith("lumora-cli: "));
    EXPECT_THAT(badOption.err, HasSubstr("--strips"));

    const auto broken = folder_->write("broken.vpo", "0.1 0.2 1\r\n0.3 0.4 2\r\n");
    const auto badFile = runProgram("build '" + broken.string() + "' --json");
    EXPECT_EQ(badFile.exitStatus, 1);
    EXPECT_EQ(badFile.out, "");
    EXPECT_EQ(badFile.err, "Error in vpo datafile. Check file. Check format.\n");

    const auto conflict = runProgram("build '" + file("sonar_train.vpo") + "'", "LANG=en_US.UTF-8 LC_NUMERIC=fr_FR.UTF-8");
    EXPECT_EQ(conflict.exitStatus, 1);
    EXPECT_THAT(conflict.err, HasSubstr("Number format conflict."));

    const auto help = runProgram("--help");
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_THAT(help.out, HasSubstr("Usage: lumora-cli"));
    const auto nothing = runProgram("");
    EXPECT_EQ(nothing.exitStatus, 2);
}

TEST_F(CliProgram, StandardStreamsThatFailOrAreClosed) {
    const std::string train = "'" + file("sonar_train.vpo") + "'";
    const std::string net = "'" + (folder_->path() / "streams.hvs").string() + "'";
    ASSERT_EQ(runProgram("build " + train + " -o " + net).exitStatus, 0);
    const std::string evaluate = "evaluate " + net + " '" + file("sonar_test.vpo") + "' --json";

    // A result that could not be written is a failure, said on standard error.
    for (const std::string streams : {">/dev/full 2>ERR", ">&- 2>ERR"}) {
        const auto run = runWithStreams(evaluate, streams);
        EXPECT_EQ(run.exitStatus, 1) << streams;
        EXPECT_EQ(run.err, "lumora-cli: could not write to standard output\n") << streams;
    }
    // With standard error closed the engine's text still stays off standard output.
    const auto noErrors = runWithStreams("build " + train + " --json", ">OUT 2>&-");
    EXPECT_EQ(noErrors.exitStatus, 0);
    EXPECT_THAT(noErrors.out, StartsWith("{\"training\":"));
    EXPECT_EQ(noErrors.out.find('\n'), noErrors.out.size() - 1) << noErrors.out;
}

// The engine's progress goes to standard error; that it cannot be written
// there is no failure of a build that saved and printed everything.
TEST_F(CliProgram, ABuildSucceedsWhenStandardErrorIsFullOrClosed) {
    const std::string train = "'" + file("sonar_train.vpo") + "'";
    const auto net = folder_->path() / "quiet-errors.hvs";
    for (const std::string streams : {"2>/dev/full", "2>&-"}) {
        std::filesystem::remove(net);
        const auto json = runWithStreams("build " + train + " --json", ">OUT " + streams);
        EXPECT_EQ(json.exitStatus, 0) << streams;
        EXPECT_THAT(json.out, StartsWith("{\"training\":")) << streams;
        EXPECT_EQ(json.out.find('\n'), json.out.size() - 1) << streams;

        const auto saved = runWithStreams("build " + train + " -o '" + net.string() + "'", ">OUT " + streams);
        EXPECT_EQ(saved.exitStatus, 0) << streams;
        EXPECT_THAT(testing::readFile(net), StartsWith("// Start layer 1\r\n")) << streams;
    }
}

// With the network on standard output, JSON that was asked for is all that
// standard error holds, -q or not, so that it parses.
TEST_F(CliProgram, AskedForJsonStandsAloneOnStandardErrorBesideANetworkOnStandardOutput) {
    const std::string train = "'" + file("sonar_train.vpo") + "'";
    for (const std::string options : {"--json -o -", "--json -q -o -", "--json --sgm -"}) {
        const auto run = runWithStreams("build " + train + " " + options, ">OUT 2>ERR");
        EXPECT_EQ(run.exitStatus, 0) << options;
        EXPECT_THAT(run.out, StartsWith("// Start layer 1\r\n")) << options;
        EXPECT_THAT(run.err, StartsWith("{\"training\":")) << options;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << options << ": " << run.err;
    }
    // Asked for and not delivered is a failure.
    EXPECT_EQ(runWithStreams("build " + train + " --json -o -", ">OUT 2>/dev/full").exitStatus, 1);
}

// Three vectors 1e-10 apart: the hvs file's four decimals lose one of them,
// the sgm file's scaled values do not.  The files are written all the same.
TEST_F(CliProgram, ASaveWhoseFourDecimalsChangeAnswersIsWarnedAbout) {
    const auto close = folder_->write("close.vpo",
                                      "0.0000000001 0.0000000001 1\r\n0.0000000002 0.0000000001 0\r\n"
                                      "0.0000000001 0.0000000002 0\r\n");
    const auto hvs = (folder_->path() / "close.hvs").string();
    const auto sgm = (folder_->path() / "close.sgm").string();
    const std::string warning = "Warning: The network was saved to " + hvs + ", but the file keeps only four decimals";
    for (const std::string quiet : {"", " -q"}) {
        const auto run = runProgram("build '" + close.string() + "' -o '" + hvs + "' --sgm '" + sgm + "'" + quiet);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_THAT(run.err, HasSubstr(warning)) << quiet;
        EXPECT_THAT(run.err, Not(HasSubstr("saved to " + sgm))) << quiet;
        EXPECT_THAT(testing::readFile(hvs), StartsWith("// Start layer 1\r\n"));
    }
    const auto json = runWithStreams("build '" + close.string() + "' --json -o -", ">OUT 2>ERR");
    EXPECT_THAT(json.err, HasSubstr("\"warnings\":[\"The network was saved to -, but the file keeps only four"));
    EXPECT_EQ(json.err.find('\n'), json.err.size() - 1) << json.err;

    const auto usual = runProgram("build '" + file("sonar_train.vpo") + "' -o '" + hvs + "' --sgm '" + sgm + "'");
    EXPECT_THAT(usual.err, Not(HasSubstr("Warning")));
}

// Outputs that are devices or pipes are written as a shell's ">" writes them.
TEST_F(CliProgram, OutputsMayBeDevices) {
    const std::string train = "'" + file("sonar_train.vpo") + "'";
    const auto run = runWithStreams("build " + train + " -q -o /dev/null --sgm /dev/null", ">OUT 2>ERR");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    const auto full = runWithStreams("build " + train + " -q -o /dev/full", ">OUT 2>ERR");
    EXPECT_EQ(full.exitStatus, 1);
    EXPECT_EQ(full.err, "Could not write /dev/full: No space left on device\n");
}

#if !defined(LUMORA_SANITIZED)  // the sanitizers reserve more address space than any limit below
TEST_F(CliProgram, RunningOutOfMemoryIsAMessageAndNothingHalfWritten) {
    // 10001 test rows: their grid texts and the eva text take tens of MB.
    std::string rows;
    for (int i = 0; i < 10001; ++i) {
        for (int k = 0; k < 60; ++k) rows += "0." + std::to_string(1000 + (i * 61 + k * 17) % 9000) + " ";
        rows += i % 2 ? "1\r\n" : "0\r\n";
    }
    const auto big = folder_->write("big.vpo", rows);
    const auto net = folder_->path() / "memory.hvs";
    ASSERT_EQ(runProgram("build '" + file("sonar_train.vpo") + "' -o '" + net.string() + "'").exitStatus, 0);
    const auto eva = folder_->path() / "memory.eva";
    bool saidMemory = false;
    // Under each limit the program either starts and ends with 0 or 1, or
    // cannot even be loaded (127); it never aborts.
    for (int megabytes = 40; megabytes <= 200; megabytes += 8) {
        std::filesystem::remove(eva);
        const auto run = runWithStreams("evaluate '" + net.string() + "' '" + big.string() + "' -o '" + eva.string() + "'",
                                        ">OUT 2>ERR", "ulimit -v " + std::to_string(megabytes * 1024) + "; ");
        EXPECT_TRUE(run.exitStatus == 0 || run.exitStatus == 1 || run.exitStatus == 127)
            << megabytes << " MB: " << run.exitStatus << " " << run.err;
        if (run.exitStatus == 1) {
            EXPECT_FALSE(std::filesystem::exists(eva)) << megabytes << " MB";
            EXPECT_EQ(run.out, "") << megabytes << " MB";
            saidMemory = saidMemory || run.err.find("emory") != std::string::npos;
        }
    }
    EXPECT_TRUE(saidMemory);
}
#endif

TEST_F(CliProgram, DashReadsStandardInput) {
    const auto built = runWithStreams("build - --json", "<'" + file("sonar_train.vpo") + "' >OUT 2>ERR");
    EXPECT_EQ(built.exitStatus, 0) << built.err;
    EXPECT_THAT(built.out, StartsWith("{\"training\":\"-\""));
    const std::string net = "'" + (folder_->path() / "dash.hvs").string() + "'";
    ASSERT_EQ(runProgram("build '" + file("sonar_train.vpo") + "' -o " + net).exitStatus, 0);
    const auto evaluated = runWithStreams("evaluate " + net + " - --json", "<'" + file("sonar_test.vpo") + "' >OUT 2>ERR");
    EXPECT_EQ(evaluated.exitStatus, 0) << evaluated.err;
    EXPECT_THAT(evaluated.out, HasSubstr("\"test\":\"-\""));
}

}  // namespace
}  // namespace lumora
