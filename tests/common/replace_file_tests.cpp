#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/replace_file.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

// Files of `folder` other than `keep`: a temporary file left behind shows here.
std::vector<std::string> otherFiles(const std::filesystem::path& folder, const std::string& keep) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
    return names;
}

TEST(ReplaceFileContents, ReplacesAnExistingFileWhole) {
    const testing::TempFolder folder;
    const auto path = folder.write("net.hvs", "an older and longer text");
    ASSERT_TRUE(replaceFileContents(path, "new\r\n"));
    EXPECT_EQ(testing::readFile(path), "new\r\n");
    EXPECT_TRUE(otherFiles(folder.path(), "net.hvs").empty());
}

TEST(ReplaceFileContents, ANameNearTheLengthLimitStillWorks) {
    const testing::TempFolder folder;
    const std::string name = std::string(250, 'n') + ".hvs";
    ASSERT_TRUE(replaceFileContents(folder.path() / name, "text"));
    EXPECT_EQ(testing::readFile(folder.path() / name), "text");
}

TEST(ReplaceFileContents, FailuresNameTheReasonAndLeaveNothingBehind) {
    const testing::TempFolder folder;
    std::filesystem::create_directory(folder.path() / "taken");
    const auto intoFolder = replaceFileContents(folder.path() / "taken", "text");
    EXPECT_FALSE(intoFolder);
    EXPECT_FALSE(intoFolder.reason.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "taken"));
    EXPECT_TRUE(otherFiles(folder.path(), "taken").empty());

    const auto missingFolder = replaceFileContents(folder.path() / "missing" / "net.hvs", "text");
    EXPECT_FALSE(missingFolder);
    EXPECT_FALSE(missingFolder.reason.empty());
}

// A write that fails half-way (here: the file-size limit of the process,
// as a full disk would) must keep the old file and leave no partial one.
TEST(ReplaceFileContents, AWriteThatFailsHalfWayKeepsTheOldFile) {
    const testing::TempFolder folder;
    const auto path = folder.write("net.hvs", "old network");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const auto outcome = replaceFileContents(path, std::string(1 << 20, 'x'));
        _exit(outcome.written ? 1 : outcome.reason.empty() ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testing::readFile(path), "old network");
    EXPECT_TRUE(otherFiles(folder.path(), "net.hvs").empty());
}

}  // namespace
}  // namespace lumora
