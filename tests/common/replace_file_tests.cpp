#include <gtest/gtest.h>

#include <ostream>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <thread>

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

// A FIFO or a device is no file to replace: by default it is refused, and stays.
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

    // The next save of the same target clears it away.
    ASSERT_TRUE(replaceFileContents(path, "new network"));
    EXPECT_EQ(testing::readFile(path), "new network");
    EXPECT_TRUE(otherFiles(folder.path(), "net.hvs").empty());
}

// The id of a process that has ended.
pid_t endedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Only what a save of this very target by a process that no longer runs
// left is taken away: not a running save's file, not another target's.
TEST(ReplaceFileContents, RemovesOnlyTheStaleTemporaryFilesOfItsTarget) {
    const testing::TempFolder folder;
    const auto path = folder.write("net.hvs", "old");
    const std::string ended = std::to_string(endedProcess());
    const std::string running = std::to_string(getppid());
    for (const auto& name : {".net.hvs.tmp-" + ended, ".net.hvs.tmp-" + ended + "-3"})
        folder.write(name, "partial");
    const std::vector<std::string> kept{".net.hvs.tmp-" + running,     // a save in progress
                                        ".other.hvs.tmp-" + ended,     // another target
                                        ".net.hvs.tmp-" + ended + "x",  // not a name a save writes
                                        ".net.hvs.tmp-",
                                        "net.hvs.tmp-" + ended};
    for (const auto& name : kept) folder.write(name, "keep");
    std::filesystem::create_directory(folder.path() / (".net.hvs.tmp-" + ended + "-4"));  // no file

    ASSERT_TRUE(replaceFileContents(path, "new"));
    auto left = otherFiles(folder.path(), "net.hvs");
    std::sort(left.begin(), left.end());
    auto expected = kept;
    expected.push_back(".net.hvs.tmp-" + ended + "-4");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

// Outputs named on a command line may be pipes and devices, as for a
// shell's ">": they take the bytes directly and stay what they are.
TEST(ReplaceFileContents, WritesStreamsDirectlyWhenAllowed) {
    const testing::TempFolder folder;
    const auto fifo = folder.path() / "out.vpo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = testing::readFile(fifo); });
    const auto outcome = replaceFileContents(fifo, "1 2 1\r\n", StreamTargets::WriteDirectly);
    reader.join();
    EXPECT_TRUE(outcome) << outcome.reason;
    EXPECT_EQ(received, "1 2 1\r\n");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    // A link to a device, as /dev/stdout is a link to whatever it is.
    const auto link = folder.path() / "null";
    std::filesystem::create_symlink("/dev/null", link);
    EXPECT_TRUE(replaceFileContents(link, "text", StreamTargets::WriteDirectly));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

    const auto full = replaceFileContents("/dev/full", "text", StreamTargets::WriteDirectly);
    EXPECT_FALSE(full);
    EXPECT_EQ(full.reason, std::generic_category().message(ENOSPC));
    EXPECT_TRUE(otherFiles(folder.path(), "out.vpo") == std::vector<std::string>{"null"});
}

// An ordinary user to run as: this one, or "nobody" when this process is
// root (for whom every file is writable).  Empty when there is none.
struct Account {
    uid_t uid;
    gid_t gid;
};
std::optional<Account> ordinaryUser() {
    if (::geteuid() != 0) return Account{::geteuid(), ::getegid()};
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return std::nullopt;
    return Account{nobody->pw_uid, nobody->pw_gid};
}

// The exit status of `check` run as `user`: in a child that drops to it when
// this process is root, else right here; -1 when the drop failed.
int runAs(const Account& user, const std::function<int()>& check) {
    if (::geteuid() != 0) return check();
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) _exit(125);
        _exit(check());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 125) return -1;
    return WEXITSTATUS(status);
}

struct ProtectedCase {
    const char* name;
    bool ownedByTheUser;  // otherwise by root, which only root can set up
    unsigned mode;
    bool replaced;
};

// The case by its name, so that the test is named alike in every build.
void PrintTo(const ProtectedCase& c, std::ostream* out) { *out << c.name; }

class WriteProtection : public ::testing::TestWithParam<ProtectedCase> {};

// A file the user may not write stays, even in a folder that would let the
// rename replace it: a shell's ">" says "Permission denied", and so does a save.
TEST_P(WriteProtection, OnlyAFileTheUserMayWriteIsReplaced) {
    const auto& c = GetParam();
    if (!c.ownedByTheUser && ::geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
    const auto user = ordinaryUser();
    if (!user) GTEST_SKIP() << "no ordinary user to run as";
    const testing::TempFolder folder;
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0777));
    const auto path = folder.write("keep.hvs", "old");
    std::filesystem::permissions(path, std::filesystem::perms(c.mode));
    const uid_t owner = c.ownedByTheUser ? user->uid : 0;
    ASSERT_EQ(::chown(path.c_str(), owner, c.ownedByTheUser ? user->gid : 0), 0);

    const int result = runAs(*user, [&] {
        const auto outcome = replaceFileContents(path, "new");
        if (outcome.written) return 1;
        return outcome.reason == std::generic_category().message(EACCES) ? 0 : 2;
    });
    if (result < 0) GTEST_SKIP() << "could not run as an ordinary user";
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    if (c.replaced) {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(testing::readFile(path), "new");
    } else {
        EXPECT_EQ(result, 0) << "1: replaced, 2: refused with another reason";
        EXPECT_EQ(testing::readFile(path), "old");
    }
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_EQ(status.st_mode & 07777, c.mode);
    EXPECT_TRUE(otherFiles(folder.path(), "keep.hvs").empty());
}

INSTANTIATE_TEST_SUITE_P(Saves, WriteProtection,
                         ::testing::Values(ProtectedCase{"OwnWritable", true, 0644, true},
                                           ProtectedCase{"OwnReadOnly", true, 0444, false},
                                           ProtectedCase{"AnotherUsersFileInAnOpenFolder", false, 0644, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumora
