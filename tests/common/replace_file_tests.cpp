#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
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

// Saving over a symbolic link replaces the file it leads to, in that file's
// own folder; the link stays a link.
TEST(ReplaceFileContents, WritesThroughSymbolicLinks) {
    const testing::TempFolder folder;
    std::filesystem::create_directory(folder.path() / "store");
    const auto target = folder.write("store/net.hvs", "old");
    std::filesystem::create_directory(folder.path() / "links");
    const auto link = folder.path() / "links" / "net.hvs";
    std::filesystem::create_symlink("../store/net.hvs", link);
    const auto second = folder.path() / "links" / "again.hvs";  // a link to the link
    std::filesystem::create_symlink("net.hvs", second);

    ASSERT_TRUE(replaceFileContents(second, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_symlink(second));
    EXPECT_EQ(testing::readFile(target), "new");
    EXPECT_TRUE(otherFiles(folder.path() / "store", "net.hvs").empty());

    // A link whose file is gone: the file is created where the link points.
    std::filesystem::remove(target);
    ASSERT_TRUE(replaceFileContents(link, "created"));
    EXPECT_EQ(testing::readFile(target), "created");
}

TEST(ReplaceFileContents, KeepsThePermissionBitsOfTheFileItReplaces) {
    const testing::TempFolder folder;
    for (const auto mode : {std::filesystem::perms(0600), std::filesystem::perms(0640), std::filesystem::perms(0755)}) {
        const auto path = folder.write("net.hvs", "old");
        std::filesystem::permissions(path, mode);
        ASSERT_TRUE(replaceFileContents(path, "new"));
        EXPECT_EQ(std::filesystem::status(path).permissions(), mode);
    }
}

// A FIFO or a device is no file to replace: it is refused, and stays.
TEST(ReplaceFileContents, RefusesATargetThatIsNoRegularFile) {
    const testing::TempFolder folder;
    const auto fifo = folder.path() / "net.hvs";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto outcome = replaceFileContents(fifo, "text");
    EXPECT_FALSE(outcome);
    EXPECT_EQ(outcome.reason, "not a regular file");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(otherFiles(folder.path(), "net.hvs").empty());
}

// A save killed half-way leaves its temporary file, named after its target
// and the process, and the target as it was.
TEST(ReplaceFileContents, ATemporaryFileLeftByAKilledSaveIsNamedAfterItsTarget) {
    const testing::TempFolder folder;
    const auto path = folder.write("net.hvs", "old network");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);  // SIGXFSZ ends the process in the write
        replaceFileContents(path, std::string(1 << 20, 'x'));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(testing::readFile(path), "old network");
    EXPECT_EQ(otherFiles(folder.path(), "net.hvs"), std::vector<std::string>{".net.hvs.tmp-" + std::to_string(child)});
}

}  // namespace
}  // namespace lumora
