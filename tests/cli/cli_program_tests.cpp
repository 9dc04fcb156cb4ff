// Runs the real lumora-cli program, as scripts and CI do, on the files the
// generator writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <nlohmann/json.hpp>

#include "generator/vpo_forge.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// LUMORA_CLI_PATH has to be defined by the build as a string literal. The path is put inside
// single quotes in shell commands, so it must contain no single quote itself.
const std::filesystem::path kProgram = LUMORA_CLI_PATH;

// What one run left behind, copied into memory, because the next run reuses the same two capture
// files.
struct CliRun {
    // Stays -1 unless the shell ended normally, so it can't be mistaken for a status a program
    // returns.
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// The tests share one folder, the generated data in it, and the stdout.txt and stderr.txt that the
// run helpers overwrite, so runs must follow one another and not overlap. Each test that needs a
// network builds its own first, so a test can also be run alone through a filter.
class CliProgram : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The files are written with decimal points,
    // which suits the C.UTF-8 locale that the run helpers use by default.
    static void SetUpTestSuite() {
        folder_ = new testing::TempFolder;
        ASSERT_TRUE(writeDataFiles(data(), DecimalSymbol::Point, 7).failed.empty());
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    // Tests that add a file with folder_->write("DATA/...") put it here, so that file() finds it
    // like the generated ones.
    static std::filesystem::path data() { return folder_->path() / "DATA"; }
    static std::string file(const std::string& name) { return (data() / name).string(); }

    // Runs the program with `arguments` (already quoted) under `environment`.
    static CliRun runProgram(const std::string& arguments, const std::string& environment = "LANG=C.UTF-8") {
        const auto out = folder_->path() / "stdout.txt";
        const auto err = folder_->path() / "stderr.txt";
        // The inherited locale variables are dropped first, because LC_ALL or LC_NUMERIC from the
        // caller would override a LANG set here. Input comes from /dev/null, so a program that
        // unexpectedly reads standard input gets end of file instead of waiting. The output paths
        // are quoted here, but the arguments must arrive with their own quotes.
        const std::string command = "env -u LC_ALL -u LC_NUMERIC -u LANG " + environment + " '" + kProgram.string() +
                                    "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code: on Linux, exit code 2 arrives as
        // 512, and WEXITSTATUS turns it back into 2. A run ended by a signal gives -1 or, if the
        // shell reports it, a number above 128, so it matches none of the expected statuses.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing::readFile(out), testing::readFile(err)};
    }

    // Runs the program with `arguments` and the shell redirections in
    // `streams`, which replace the usual ones; output of a stream that is
    // not redirected there is lost.
    static CliRun runWithStreams(const std::string& arguments, const std::string& streams,
                                 const std::string& before = "") {
        const auto out = folder_->path() / "stdout.txt";
        const auto err = folder_->path() / "stderr.txt";
        // Streams may send nothing to these files. Without the removal, the text of an earlier run
        // would then be read as the result of this one.
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        // The text in before runs in the same shell ahead of the program, so that a ulimit set
        // there is inherited by it. It must bring its own separator, such as "; ".
        const std::string command = before + "env LANG=C.UTF-8 '" + kProgram.string() + "' " + arguments + " " +
                                    [&] {
                                        std::string s = streams;
                                        // Puts the quoted capture paths in place of the words OUT
                                        // and ERR: ">OUT 2>ERR" becomes >'.../stdout.txt'
                                        // 2>'.../stderr.txt'. Every occurrence is replaced, so
                                        // neither the folder's path nor an input file named in
                                        // streams may contain OUT or ERR in capitals.
                                        for (const auto& [from, to] : {std::pair{std::string("OUT"), out.string()},
                                                                       std::pair{std::string("ERR"), err.string()}})
                                            for (auto at = s.find(from); at != std::string::npos; at = s.find(from))
                                                s.replace(at, from.size(), "'" + to + "'");
                                        return s;
                                    }();
        const int status = std::system(command.c_str());
        // A stream that was closed or sent to a device leaves no capture file, which counts as
        // empty text here.
        const auto text = [](const std::filesystem::path& p) {
            return std::filesystem::exists(p) ? testing::readFile(p) : std::string();
        };
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(out), text(err)};
    }

    // Static because GoogleTest makes a new fixture object for each test, while the folder has to
    // outlive them all.
    static testing::TempFolder* folder_;
};

testing::TempFolder* CliProgram::folder_ = nullptr;

TEST_F(CliProgram, BuildsOnTheSonarTrainingFileAndEvaluatesBothKinds) {
    const auto build = runProgram("build '" + file("sonar_train.vpo") + "' -o '" + file("sonar_train.hvs") +
                                  "' --sgm '" + file("sonar_train.sgm") + "' --json");
    // Stops the test on failure, since the evaluations below read the hvs and sgm files that this
    // build saves.
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    // The engine's progress text goes to standard error; standard output is one JSON object.
    EXPECT_THAT(build.out, StartsWith("{\"training\":"));
    // The first line break is also the last character, so the output is exactly one line. For
    // empty output both sides would wrap to the same huge value, so the StartsWith check is what
    // rules that out.
    EXPECT_EQ(build.out.find('\n'), build.out.size() - 1);
    // Its dots end their line, so that what follows starts on a line of its own.
    EXPECT_THAT(build.err, ContainsRegex("Please wait\n\\.+\n"));
    // A model alone goes without the engine's text off a terminal: logs get no dots.
    const auto model = runProgram("build '" + file("sonar_train.vpo") + "' --model '" + file("sonar_train.json") + "'");
    ASSERT_EQ(model.exitStatus, 0) << model.err;
    EXPECT_EQ(model.err, "");
    EXPECT_THAT(model.out, StartsWith("Network built from "));
    EXPECT_THAT(testing::readFile(file("sonar_train.hvs")), StartsWith("// Start layer 1\r\n"));
    EXPECT_THAT(testing::readFile(file("sonar_train.sgm")), StartsWith("// Start layer 1\r\n"));

    const auto pnn = runProgram("evaluate '" + file("sonar_train.hvs") + "' '" + file("sonar_test.vpo") + "' -o '" +
                                file("sonar_test_pnn.eva") + "'");
    // No option names the kind of network. The hvs file is reported as PNN here and the sgm file
    // as SNN below, so the program works it out from its input.
    ASSERT_EQ(pnn.exitStatus, 0) << pnn.err;
    EXPECT_THAT(pnn.out, StartsWith("Evaluated PNN "));
    EXPECT_THAT(pnn.out, HasSubstr("\n   1 --> 1 "));
    EXPECT_THAT(testing::readFile(file("sonar_test_pnn.eva")), HasSubstr("|    AO| \r\n"));

    const auto snn = runProgram("evaluate '" + file("sonar_train.sgm") + "' '" + file("sonar_test.vpo") + "' --json");
    ASSERT_EQ(snn.exitStatus, 0) << snn.err;
    EXPECT_THAT(snn.out, StartsWith("{\"kind\":\"SNN\""));
    EXPECT_EQ(snn.err, "");
}

TEST_F(CliProgram, ABuildOnATerminalShowsHowFarItIsAndNothingOfItElsewhere) {
    // The pseudo-terminal comes from the script utility, so without it this behaviour can't be
    // tested and the test is skipped, not failed.
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "script (bsdutils) is not installed";
    std::string classes = "x,y,label\n";
    // Six points per class on a small grid, with the classes 4 apart in x: i = 4 gives a at (1,1),
    // b at (5,1) and c at (9,1). Three classes make three pairs, and whichever class of a pair is
    // the 1 side has 6 vectors, which the progress texts below rely on.
    for (int i = 0; i < 6; ++i)
        for (const auto& [cx, name] : {std::pair{0, "a"}, std::pair{4, "b"}, std::pair{8, "c"}})
            classes += std::to_string(cx + i % 3) + "," + std::to_string(i / 3) + "," + name + "\n";
    folder_->write("DATA/three.csv", classes);
    // Under script, standard error is a terminal; what it shows lands in typescript.
    const auto onTerminal = [&](const std::string& arguments) {
        const auto typescript = folder_->path() / "typescript.txt";
        // Option -e makes script return the program's own status, so that the check on the next
        // line is about the build. The typescript proper goes to /dev/null; what the terminal
        // shows is taken from script's standard output. Double quotes surround the whole command,
        // so the arguments may use only single quotes.
        const std::string command = "script -qec \"env LANG=C.UTF-8 '" + kProgram.string() + "' " + arguments +
                                    "\" /dev/null >'" + typescript.string() + "' </dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << arguments;
        return testing::readFile(typescript);
    };
    const std::string xor3 = "build '" + file("xor_dim_03.vpo") + "' -o '" + file("xor3.hvs") + "'";
    const std::string pairs = "build '" + file("three.csv") + "' --model '" + file("three.json") + "'";

    const std::string single = onTerminal(xor3);
    // A carriage return followed by the "erase to end of line" sequence redraws the progress in
    // place, so a shorter text leaves no remains of a longer one.
    EXPECT_THAT(single, HasSubstr("\r\033[KBuilding: 4 1-vecs and 4 0-vecs, "));
    EXPECT_THAT(single, HasSubstr(" of 4 1-vecs covered, "));
    EXPECT_THAT(single, Not(HasSubstr("Please wait")));  // the line replaces the engine's dots
    const std::string multi = onTerminal(pairs);
    EXPECT_THAT(multi, HasSubstr("Building pair 1 of 3 (b against a): "));
    EXPECT_THAT(multi, HasSubstr("Building pair 3 of 3 (c against b): "));
    EXPECT_THAT(multi, HasSubstr(" of 6 1-vecs covered, "));
    EXPECT_THAT(onTerminal(xor3 + " -q"), Not(HasSubstr("Building")));

    // The same builds again with standard error going to a file. The check for a carriage return
    // also catches a progress line whose wording has changed.
    for (const auto& arguments : {xor3, xor3 + " --json", pairs}) {
        const auto plain = runProgram(arguments);
        ASSERT_EQ(plain.exitStatus, 0) << plain.err;
        EXPECT_THAT(plain.err, Not(HasSubstr("Building"))) << arguments;
        EXPECT_THAT(plain.err, Not(HasSubstr("\r"))) << arguments;
    }
}

TEST_F(CliProgram, SpanishLocaleReadsAndWritesCommas) {
    UniformSource random(3);
    // The training text itself is written with decimal commas, so the build succeeds only if
    // reading follows the locale as well as writing.
    const auto training = folder_->write("sonar_train_es.vpo", sonarFileText(SonarSet::Train, 1, DecimalSymbol::Comma, random));
    const auto hvs = folder_->path() / "sonar_train_es.hvs";
    const auto build = runProgram("build '" + training.string() + "' -o '" + hvs.string() + "'", "LC_ALL=es_ES.UTF-8");
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_THAT(build.out, HasSubstr("Strip1:       0,311\n"));
    const auto text = testing::readFile(hvs);
    // Both checks are needed: the first shows that there are decimal commas at all, the second
    // that not a single number slipped through with a point.
    EXPECT_NE(text.find(','), std::string::npos);
    EXPECT_EQ(text.find('.'), std::string::npos);
}

// A model from CSV, predictions and a vpo file, in locales that group with a
// no-break space, with "." or with nothing: CSV and JSON keep ".", the vpo
// file takes the locale's decimal symbol.
TEST_F(CliProgram, CsvModelAndVpoInFrenchGermanAndCLocales) {
    // Two groups far apart, a near (0.15, 0.2) and b near (0.85, 0.9). The new rows (0.12, 0.22)
    // and (0.88, 0.9) each lie close to one group, so the expected labels a and b are not in
    // doubt.
    const auto csv = folder_->write("two_moons.csv", "x,y,kind\n0.1,0.2,a\n0.2,0.1,a\n0.15,0.25,a\n0.9,0.8,b\n"
                                                     "0.8,0.9,b\n0.85,0.95,b\n");
    const auto rows = folder_->write("new_rows.csv", "x,y\n0.12,0.22\n0.88,0.9\n");
    const auto model = folder_->path() / "moons.json";
    for (const auto& [environment, comma] : {std::pair{std::string("LC_ALL=fr_FR.UTF-8"), true},
                                             std::pair{std::string("LC_ALL=de_DE.UTF-8"), true},
                                             std::pair{std::string("LC_ALL=C.UTF-8"), false}}) {
        SCOPED_TRACE(environment);
        const auto build = runProgram("build '" + csv.string() + "' --model '" + model.string() + "' --json", environment);
        ASSERT_EQ(build.exitStatus, 0) << build.err;
        // A comma here would make the JSON invalid, since it separates members.
        EXPECT_THAT(build.out, HasSubstr("\"strip1\":0.311"));
        const auto predicted = runProgram("predict '" + model.string() + "' '" + rows.string() + "'", environment);
        ASSERT_EQ(predicted.exitStatus, 0) << predicted.err;
        EXPECT_EQ(predicted.out, "a\nb\n");
        // Probabilities are read by scripts: ".", whatever the locale; a report for people takes its symbol.
        const auto proba = runProgram("predict '" + model.string() + "' '" + rows.string() + "' --proba", environment);
        ASSERT_EQ(proba.exitStatus, 0) << proba.err;
        // MatchesRegex has to match the whole text, so this also fixes the number of rows and the
        // class order in the heading. The brackets and counts need GoogleTest's POSIX regular
        // expressions.
        EXPECT_THAT(proba.out, ::testing::MatchesRegex("label a b\na 0\\.[0-9]{4} 0\\.[0-9]{4}\nb 0\\.[0-9]{4} 0\\.[0-9]{4}\n"));
        // So are an sgm network's outputs.
        const auto sgm = folder_->path() / "moons.sgm";
        const auto exported = runProgram("export '" + model.string() + "' --sgm '" + sgm.string() + "' -q", environment);
        ASSERT_EQ(exported.exitStatus, 0) << exported.err;
        const auto outputs = runProgram("predict '" + sgm.string() + "' '" + rows.string() + "'", environment);
        ASSERT_EQ(outputs.exitStatus, 0) << outputs.err;
        // A network exported to sgm gives one number per row and no label. The leading digit may
        // be 1, so that an output rounded to 1.0000 passes too.
        EXPECT_THAT(outputs.out, ::testing::MatchesRegex("[01]\\.[0-9]{4}\n[01]\\.[0-9]{4}\n"));
        const auto report = runProgram("evaluate '" + model.string() + "' '" + csv.string() + "'", environment);
        ASSERT_EQ(report.exitStatus, 0) << report.err;
        // The model is evaluated on its own six training rows and has to get them all right.
        EXPECT_THAT(report.out, HasSubstr(comma ? "100,00%" : "100.00%"));
        const auto vpo = runProgram("convert '" + csv.string() + "' --positive b", environment);
        ASSERT_EQ(vpo.exitStatus, 0) << vpo.err;
        EXPECT_THAT(vpo.out, HasSubstr(comma ? "0,1" : "0.1"));
    }
}

TEST_F(CliProgram, ExitStatusAndMessagesOfFailures) {
    // A mistake in the command line ends with status 2, while a failure over the content of a
    // file, as further down, ends with status 1. Scripts can tell the two apart by this.
    const auto badOption = runProgram("build '" + file("sonar_train.vpo") + "' --strips 0.3");
    EXPECT_EQ(badOption.exitStatus, 2);
    EXPECT_EQ(badOption.out, "");
    EXPECT_THAT(badOption.err, StartsWith("lumora-cli: "));
    EXPECT_THAT(badOption.err, HasSubstr("--strips"));

    const auto broken = folder_->write("broken.vpo", "0.1 0.2 1\r\n0.3 0.4 2\r\n");
    const auto badFile = runProgram("build '" + broken.string() + "' --json");
    EXPECT_EQ(badFile.exitStatus, 1);
    EXPECT_EQ(badFile.out, "");
    EXPECT_EQ(badFile.err, broken.string() + ", line 2: field 3 '2' is no output; expected 1 or 0 as the last field\n");

    const auto help = runProgram("--help");
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_THAT(help.out, HasSubstr("Usage: lumora-cli"));
    // No arguments at all counts as a wrong command line, although asking for help succeeds.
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
        // Every write to /dev/full fails for lack of space, while ">&-" leaves the program without
        // a standard output. The system's reasons differ, so only the start of the message is
        // compared.
        const auto run = runWithStreams(evaluate, streams);
        EXPECT_EQ(run.exitStatus, 1) << streams;
        EXPECT_THAT(run.err, StartsWith("lumora-cli: could not write to standard output: ")) << streams;
        // One line break means the failure is reported once, not again by a later flush or at
        // exit.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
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
        // Without this, the file from the round before could pass for one saved in this round.
        std::filesystem::remove(net);
        const auto json = runWithStreams("build " + train + " --json", ">OUT " + streams);
        EXPECT_EQ(json.exitStatus, 0) << streams;
        EXPECT_THAT(json.out, StartsWith("{\"training\":")) << streams;
        EXPECT_EQ(json.out.find('\n'), json.out.size() - 1) << streams;

        const auto saved = runWithStreams("build " + train + " -o '" + net.string() + "'", ">OUT " + streams);
        EXPECT_EQ(saved.exitStatus, 0) << streams;
        // When descriptor 2 is closed, the next file the program opens can be given that number,
        // and text meant for standard error would land in it. A network file that begins as usual
        // shows that no such text came first.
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
        // A dash as the output name sends the network to standard output, for -o and --sgm alike,
        // which is why the JSON has to move to the other stream.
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
    // At four decimals, 0.0000000001 and 0.0000000002 both become 0.0000, so the row with output 1
    // can no longer be told from the two rows with output 0.
    const auto close = folder_->write("close.vpo",
                                      "0.0000000001 0.0000000001 1\r\n0.0000000002 0.0000000001 0\r\n"
                                      "0.0000000001 0.0000000002 0\r\n");
    const auto hvs = (folder_->path() / "close.hvs").string();
    const auto sgm = (folder_->path() / "close.sgm").string();
    const std::string warning = "Warning: The network was saved to " + hvs + ", but the file keeps only four decimals";
    // The second round shows that -q does not silence the warning. The option carries its own
    // leading space because it is appended straight to the command.
    for (const std::string quiet : {"", " -q"}) {
        const auto run = runProgram("build '" + close.string() + "' -o '" + hvs + "' --sgm '" + sgm + "'" + quiet);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_THAT(run.err, HasSubstr(warning)) << quiet;
        // Only the hvs file loses precision, so a warning that named the sgm file would be wrong.
        EXPECT_THAT(run.err, Not(HasSubstr("saved to " + sgm))) << quiet;
        EXPECT_THAT(testing::readFile(hvs), StartsWith("// Start layer 1\r\n"));
    }
    // With JSON asked for, the warning becomes an entry in the object, because a separate line of
    // text would stop standard error from parsing. The file is named by the dash it was given as.
    const auto json = runWithStreams("build '" + close.string() + "' --json -o -", ">OUT 2>ERR");
    EXPECT_THAT(json.err, HasSubstr("\"warnings\":[\"The network was saved to -, but the file keeps only four"));
    EXPECT_EQ(json.err.find('\n'), json.err.size() - 1) << json.err;

    // An ordinary training set saved to the same two paths gives no warning, so it depends on the
    // data and not on the format.
    const auto usual = runProgram("build '" + file("sonar_train.vpo") + "' -o '" + hvs + "' --sgm '" + sgm + "'");
    EXPECT_THAT(usual.err, Not(HasSubstr("Warning")));
}

// Outputs that are devices or pipes are written as a shell's ">" writes them.
TEST_F(CliProgram, OutputsMayBeDevices) {
    const std::string train = "'" + file("sonar_train.vpo") + "'";
    const auto run = runWithStreams("build " + train + " -q -o /dev/null --sgm /dev/null", ">OUT 2>ERR");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Saving by writing a temporary file and renaming it would replace the device with a regular
    // file if the user has the rights to do so.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    const auto full = runWithStreams("build " + train + " -q -o /dev/full", ">OUT 2>ERR");
    EXPECT_EQ(full.exitStatus, 1);
    EXPECT_EQ(full.err, "Could not write /dev/full: No space left on device\n");
}

#if !defined(LUMORA_SANITIZED)  // the sanitizers reserve more address space than any limit below
TEST_F(CliProgram, RunningOutOfMemoryIsAMessageAndNothingHalfWritten) {
    // 10001 test rows: their grid texts and the eva text take tens of MB.
    std::string rows;
    // Each row has 60 inputs, to fit the sonar network. The remainder plus 1000 lies between 1000
    // and 9999, so each value has exactly four decimals: i = 1, k = 2 gives 0.1095. At 423 bytes a
    // row the file is about 4.2 MB.
    for (int i = 0; i < 10001; ++i) {
        for (int k = 0; k < 60; ++k) rows += "0." + std::to_string(1000 + (i * 61 + k * 17) % 9000) + " ";
        rows += i % 2 ? "1\r\n" : "0\r\n";
    }
    const auto big = folder_->write("big.vpo", rows);
    const auto net = folder_->path() / "memory.hvs";
    // Built without a limit, so that the loop below tests the evaluation alone.
    ASSERT_EQ(runProgram("build '" + file("sonar_train.vpo") + "' -o '" + net.string() + "'").exitStatus, 0);
    const auto eva = folder_->path() / "memory.eva";
    bool saidMemory = false;
    // Under each limit the program either starts and ends with 0 or 1, or
    // cannot even be loaded (127); it never aborts.
    for (int megabytes = 40; megabytes <= 200; megabytes += 8) {
        std::filesystem::remove(eva);
        // The shell's ulimit -v counts in units of 1024 bytes, so 40 MB is passed as 40960. The
        // limits rise in steps of 8 MB because the point at which memory runs out depends on the
        // system and the build.
        const auto run = runWithStreams("evaluate '" + net.string() + "' '" + big.string() + "' -o '" + eva.string() + "'",
                                        ">OUT 2>ERR", "ulimit -v " + std::to_string(megabytes * 1024) + "; ");
        EXPECT_TRUE(run.exitStatus == 0 || run.exitStatus == 1 || run.exitStatus == 127)
            << megabytes << " MB: " << run.exitStatus << " " << run.err;
        if (run.exitStatus == 1) {
            // A failed run may leave neither a partial eva file nor the start of a report.
            EXPECT_FALSE(std::filesystem::exists(eva)) << megabytes << " MB";
            EXPECT_EQ(run.out, "") << megabytes << " MB";
            // Leaves out the first letter so that both "Memory" and "memory" match.
            saidMemory = saidMemory || run.err.find("emory") != std::string::npos;
        }
    }
    // The loop would also pass if every run either succeeded or could not be loaded. This makes
    // sure that at least one limit led to the message.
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

    // The network, and scale's parameters, from standard input too.
    const auto byFile = runProgram("evaluate " + net + " '" + file("sonar_test.vpo") + "' --json");
    const auto netFromInput =
        runWithStreams("evaluate - '" + file("sonar_test.vpo") + "' --pnn --json", "<" + net + " >OUT 2>ERR");
    EXPECT_EQ(netFromInput.exitStatus, 0) << netFromInput.err;
    // Only the confusion tables are compared, since the rest of the JSON can differ, for instance
    // in the name given for an input.
    EXPECT_EQ(nlohmann::json::parse(netFromInput.out)["confusion"], nlohmann::json::parse(byFile.out)["confusion"]);
    // Standard input can be read through only once, so two dashes are refused as a wrong command
    // line.
    const auto both = runWithStreams("evaluate - - --pnn", "<" + net + " >OUT 2>ERR");
    EXPECT_EQ(both.exitStatus, 2);
    EXPECT_THAT(both.err, HasSubstr("only one input can be standard input (-)"));

    // CSV rows on standard input: the failure says how to read them.
    const auto csv = folder_->write("dash.csv", "a,b,label\n0.1,0.2,x\n0.3,0.4,y\n");
    const auto asVpo = runWithStreams("convert -", "<'" + csv.string() + "' >OUT 2>ERR");
    EXPECT_NE(asVpo.exitStatus, 0);
    EXPECT_THAT(asVpo.err, HasSubstr("Standard input is read as a vpo file; give --format csv"));
    const auto asCsv = runWithStreams("convert - --format csv --positive y", "<'" + csv.string() + "' >OUT 2>ERR");
    EXPECT_EQ(asCsv.exitStatus, 0) << asCsv.err;

    const std::string params = "'" + (folder_->path() / "dash.txt").string() + "'";
    // The scaled data goes to a file here, which leaves standard output to the parameters alone,
    // so they can be saved below just as they were printed.
    const auto saved = runWithStreams("scale '" + file("sonar_train.vpo") + "' -o '" +
                                          (folder_->path() / "s.vpo").string() + "' --save -",
                                      ">OUT 2>ERR");
    EXPECT_EQ(saved.exitStatus, 0) << saved.err;
    EXPECT_THAT(saved.out, StartsWith("lumora-cli scale parameters\n"));
    // The program inherits this process's current folder, so a dash wrongly taken as a file name
    // would show up there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "-"));
    folder_->write("dash.txt", saved.out);
    const auto restoredFromFile = runProgram("scale '" + file("sonar_test.vpo") + "' --restore " + params);
    const auto restored = runWithStreams("scale '" + file("sonar_test.vpo") + "' --restore -", "<" + params + " >OUT 2>ERR");
    EXPECT_EQ(restored.exitStatus, 0) << restored.err;
    EXPECT_EQ(restored.out, restoredFromFile.out);
}

TEST_F(CliProgram, AFullStandardOutputGivesTheSystemsReason) {
    const auto converted = runWithStreams("convert '" + file("sonar_test.vpo") + "'", ">/dev/full 2>ERR");
    EXPECT_EQ(converted.exitStatus, 1);
    // The whole of standard error is compared, so the reason must be given once and with nothing
    // around it.
    EXPECT_EQ(converted.err, "Could not write standard output: No space left on device\n");
}

TEST_F(CliProgram, ALineBeyondTheLimitIsAnErrorNamingIt) {
    const std::string net = "'" + (folder_->path() / "long.hvs").string() + "'";
    ASSERT_EQ(runProgram("build '" + file("sonar_train.vpo") + "' -o " + net).exitStatus, 0);
    // /dev/zero never ends and holds no line break, so only the limit on line length can stop this
    // read.
    const auto endless = runWithStreams("predict " + net + " -", "</dev/zero >OUT 2>ERR");
    EXPECT_EQ(endless.exitStatus, 1);
    EXPECT_EQ(endless.out, "");
    EXPECT_THAT(endless.err, HasSubstr("standard input, line 1: the line is longer than 16 MiB"));

    std::string rows;
    for (int i = 0; i < 100; ++i) rows += "1,2,0\n3,4,1\n";
    const auto cut = folder_->write("long.csv", rows + std::string(18 << 20, '5') + ",1\n" + rows);
    const auto converted = runProgram("convert '" + cut.string() + "'");
    EXPECT_EQ(converted.exitStatus, 1);
    // The 200 good rows before the long line must not be printed: a failed conversion gives no
    // partial result.
    EXPECT_EQ(converted.out, "");
    EXPECT_THAT(converted.err, HasSubstr("line 201 is longer than 16 MiB, longer than any row can be"));
}

}  // namespace
}  // namespace lumora
