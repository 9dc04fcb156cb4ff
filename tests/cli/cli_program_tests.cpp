// Runs the real lumora-cli program, as scripts and CI do, on the files the
// generator writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "generator/vpo_forge.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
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
    EXPECT_EQ(badOption.err, "lumora-cli: unknown option '--strips'\nTry 'lumora-cli --help'.\n");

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
    EXPECT_THAT(help.out, StartsWith("Usage: lumora-cli"));
    const auto nothing = runProgram("");
    EXPECT_EQ(nothing.exitStatus, 2);
}

}  // namespace
}  // namespace lumora
