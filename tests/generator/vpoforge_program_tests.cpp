// Runs the real vpoforge program headless, as scripts and CI do.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "generator/vpo_forge.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

const std::filesystem::path kProgram = VPOFORGE_PATH;

struct Run {
    // Stays at -1 unless the command exited normally, so it can't be mistaken for one of the exit
    // codes the tests expect (0, 1 and 3).
    int exitStatus = -1;
    std::string standardError;
};

// Runs `program` with the given environment settings and no display.
Run runProgram(const std::filesystem::path& program, const std::string& environment,
               const testing::TempFolder& scratch, const std::string& arguments = {}) {
    const auto errors = scratch.path() / "stderr.txt";
    // The settings in `environment` come after the `-u` options, so a test can set again what was
    // just removed, such as LC_ALL. LANG isn't removed and is inherited unless given. `arguments`
    // goes in unquoted: the shell splits it at spaces, and a caller must quote a path that
    // contains one.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LC_ALL -u LC_NUMERIC " +
                                environment + " '" + program.string() + "' " + arguments + " 2>'" +
                                errors.string() + "' >/dev/null </dev/null";
    const int status = std::system(command.c_str());
    // The shell truncates stderr.txt on each run, so several runs may share one scratch folder and
    // each result holds only its own messages.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing::readFile(errors)};
}

// A copy of the program in a folder of its own, so that its DATA folder is
// private to the test.
std::filesystem::path copyProgram(const testing::TempFolder& folder) {
    const auto copy = folder.path() / "app" / "vpoforge";
    // copy_file doesn't create folders, so this comes first. It also throws if the target exists,
    // so a test can call this once per folder.
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(kProgram, copy);
    return copy;
}

TEST(VpoforgeProgram, RunsHeadlessFromTheApplicationFolder) {
    const testing::TempFolder scratch;
    // The path is resolved to an absolute one without symbolic links, because the message is
    // compared with it as text.
    const auto folder = std::filesystem::canonical(kProgram).parent_path();
    // The two seconds of slack allow for file times coarser than the clock. The DATA folder here
    // is shared between runs, so existence alone wouldn't show that this run wrote the files.
    const auto started = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);
    const auto run = runProgram(kProgram, "QT_QPA_PLATFORM=offscreen LANG=C.UTF-8", scratch);
    EXPECT_EQ(run.exitStatus, 0);
    // Qt may add notes of its own (XDG_RUNTIME_DIR) before the message.
    EXPECT_TRUE(run.standardError.ends_with("Vector datafiles were generated and placed in " +
                                            folder.generic_string() + "/DATA folder\n"))
        << run.standardError;
    for (const auto& name : dataFileNames()) {
        const auto file = folder / "DATA" / name;
        // Must stop the test on failure, since last_write_time throws for a missing file.
        ASSERT_TRUE(std::filesystem::exists(file)) << name;
        EXPECT_GE(std::filesystem::last_write_time(file), started) << name;
    }
}

TEST(VpoforgeProgram, TargetFolderArgumentTakesTheDataFolderAndUsageErrorsWriteNothing) {
    const testing::TempFolder scratch;
    const auto program = copyProgram(scratch);
    // Nothing here creates this folder, so the program has to. The space in its name checks that
    // the path arrives as one argument.
    const auto target = scratch.path() / "target folder";
    std::string quoted = "'";
    quoted.append(target.string()).append("'");
    const auto run = runProgram(program, "LANG=C.UTF-8", scratch, quoted);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_TRUE(run.standardError.ends_with("placed in " + target.generic_string() + "/DATA folder\n"))
        << run.standardError;
    // Counts every entry in the folder, so an extra file fails as well as a missing one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target / "DATA"), {}), kDataFileCount);
    EXPECT_FALSE(std::filesystem::exists(program.parent_path() / "DATA"));

    // An unknown option and a second argument both have to give exit status 3, distinct from the 1
    // of a number format conflict.
    for (const std::string arguments : {"--quiet", "one two"}) {
        EXPECT_EQ(runProgram(program, "LANG=C.UTF-8", scratch, arguments).exitStatus, 3) << arguments;
    }
    EXPECT_FALSE(std::filesystem::exists(program.parent_path() / "DATA"));
    EXPECT_FALSE(std::filesystem::exists(program.parent_path() / "one"));
}

TEST(VpoforgeProgram, SpanishFormatWritesCommas) {
    const testing::TempFolder scratch;
    const auto program = copyProgram(scratch);
    const auto run = runProgram(program, "LC_ALL=es_ES.UTF-8", scratch);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    // The decimals must have commas and the line must end in CR LF, even though the program runs
    // on a POSIX system here.
    EXPECT_NE(testing::readFile(program.parent_path() / "DATA" / "xor_dim_02.vpo").find(" 1,0000  1,0000  0 \r\n"),
              std::string::npos);
}

// Relies on runProgram removing LC_ALL, which would otherwise override LC_NUMERIC and hide the
// conflict.
TEST(VpoforgeProgram, ConflictingFormatWritesNothingAndSaysWhy) {
    const testing::TempFolder scratch;
    const auto program = copyProgram(scratch);
    // French groups with a narrow no-break space; LC_NUMERIC decides over LANG.
    const auto run = runProgram(program, "LANG=en_US.UTF-8 LC_NUMERIC=fr_FR.UTF-8", scratch);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_FALSE(std::filesystem::exists(program.parent_path() / "DATA"));
    EXPECT_TRUE(run.standardError.starts_with("NUMBER FORMAT CONFLICT.\nvpoforge.exe will now close.\n"))
        << run.standardError;
    EXPECT_TRUE(run.standardError.ends_with(
        "\n                    Decimal symbol  =  \",\"   AND   Digit grouping symbol  =  None/Space\n"))
        << run.standardError;
}

}  // namespace
}  // namespace lumora
