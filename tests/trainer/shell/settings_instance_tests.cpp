// The settings store and the single-instance lock, on private files.
#include <gtest/gtest.h>

#include <ostream>

#include <QDateTime>
#include <QFile>
#include <QFileDevice>
#include <QLockFile>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <string>
#include <vector>
#include <unistd.h>

#include "shell/instance_lock.h"
#include "shell/qt_platform.h"
#include "shell/settings_store.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

QString inFolder(const lumora::testing::TempFolder& folder, const char* name) {
    return QString::fromStdString((folder.path() / name).string());
}

TEST(SettingsStore, WritesTextValuesInTheStartupSectionAndReadsThemBack) {
    const lumora::testing::TempFolder folder;
    const QString file = inFolder(folder, "LumoraZorv21.ini");
    {
        SettingsStore store(file);
        EXPECT_FALSE(store.read(kCheck1Key));
        store.write(kCheck1Key, checkValueText(false));
        store.write(kDataFilesGeneratedKey, QString::fromLatin1(kTrueText));
    }
    // Written through at once, in section STARTUP.
    const std::string text = lumora::testing::readFile(folder.path() / "LumoraZorv21.ini");
    EXPECT_NE(text.find("[STARTUP]"), std::string::npos) << text;
    EXPECT_NE(text.find("Check1Value=0"), std::string::npos) << text;
    EXPECT_NE(text.find("DataFilesGenerated2_G=True"), std::string::npos) << text;

    const SettingsStore again(file);
    EXPECT_EQ(again.read(kCheck1Key), QStringLiteral("0"));
    const FirstRunFlags flags = readFirstRunFlags(again);
    EXPECT_TRUE(flags.dataFilesGenerated);
    EXPECT_FALSE(flags.controlsRegistered);
}

TEST(SettingsStore, StoredTextsReadAsBooleans) {
    struct Case {
        std::optional<QString> text;
        bool expected;
    };
    const Case cases[] = {
        {std::nullopt, false},         {QStringLiteral("True"), true},  {QStringLiteral("true"), true},
        {QStringLiteral("-1"), true},  {QStringLiteral("1"), true},     {QStringLiteral("False"), false},
        {QStringLiteral("0"), false},  {QStringLiteral(""), false},     {QStringLiteral("yes please"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(readsAsTrue(c.text), c.expected) << c.text.value_or("(missing)").toStdString();
}

TEST(SingleInstanceLock, SecondLockFailsWhileTheFirstIsHeldAndSucceedsAfter) {
    const lumora::testing::TempFolder folder;
    const QString file = inFolder(folder, "Lumora2.lock");
    {
        SingleInstanceLock first(file);
        ASSERT_TRUE(first.acquire());
        SingleInstanceLock second(file);
        EXPECT_FALSE(second.acquire());
    }
    SingleInstanceLock later(file);
    EXPECT_TRUE(later.acquire());
}

TEST(SingleInstanceLock, LockOfACrashedRunIsTakenOver) {
    const lumora::testing::TempFolder folder;
    const QString file = inFolder(folder, "Lumora2.lock");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(file);
        // Ends without unlocking, as a crash does.
        _exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(file));

    SingleInstanceLock next(file);
    EXPECT_TRUE(next.acquire());
}

TEST(SingleInstanceLock, LongRunningInstanceKeepsItsLock) {
    const lumora::testing::TempFolder folder;
    const QString file = inFolder(folder, "Lumora2.lock");
    SingleInstanceLock running(file);
    ASSERT_TRUE(running.acquire());
    // A lock file a day old, of a process that still runs.
    QFile lockFile(file);
    ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lockFile.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    lockFile.close();

    SingleInstanceLock second(file);
    EXPECT_FALSE(second.acquire());
}

TEST(SingleInstanceLock, UnusableRuntimeFolderDoesNotStopTheProgramAndSaysWhy) {
    const lumora::testing::TempFolder folder;
    SingleInstanceLock lock(inFolder(folder, "missing/Lumora2.lock"));
    EXPECT_TRUE(lock.acquire());
    EXPECT_TRUE(lock.checkOffReason().startsWith(QStringLiteral("The check for another running Lumora2 is off")));
    EXPECT_TRUE(lock.checkOffReason().contains(inFolder(folder, "missing/Lumora2.lock") +
                                               QStringLiteral(": No such file or directory")));
}

// A runtime folder that cannot hold the lock: the fallback does, for both
// instances, so the second still sees the first.
TEST(SingleInstanceLock, UnusableRuntimeFolderFallsBackToOneThatWorks) {
    const lumora::testing::TempFolder folder;
    const QString unusable = inFolder(folder, "missing/Lumora2.lock");
    const QString fallback = inFolder(folder, "Lumora2-fallback.lock");
    SingleInstanceLock first(unusable, fallback);
    ASSERT_TRUE(first.acquire());
    EXPECT_EQ(first.fileName(), fallback);
    EXPECT_TRUE(first.checkOffReason().isEmpty());
    SingleInstanceLock second(unusable, fallback);
    EXPECT_FALSE(second.acquire());
}

// Only a running instance's lock counts: whatever else lies at the lock's
// name is taken over.
TEST(SingleInstanceLock, EmptyGarbageAndFolderLockFilesAreTakenOver) {
    const lumora::testing::TempFolder folder;
    const QString file = inFolder(folder, "Lumora2.lock");
    const auto path = folder.path() / "Lumora2.lock";
    const std::vector<std::function<void()>> leftovers = {
        [&] { folder.write("Lumora2.lock", ""); },
        [&] { folder.write("Lumora2.lock", std::string("\x01\xff garbage\n\n\n", 14)); },
        [&] { folder.write("Lumora2.lock", "4194304\nLumora2\nsomehost\n"); },  // no such process
        [&] { std::filesystem::create_directory(path); },
    };
    for (std::size_t i = 0; i < leftovers.size(); ++i) {
        SCOPED_TRACE(i);
        std::filesystem::remove_all(path);
        leftovers[i]();
        SingleInstanceLock lock(file);
        EXPECT_TRUE(lock.acquire());
        EXPECT_TRUE(lock.checkOffReason().isEmpty()) << lock.checkOffReason().toStdString();
        SingleInstanceLock second(file);
        EXPECT_FALSE(second.acquire());  // and the lock taken is a real one
    }
}

// A lock of another user, open and held by that user's process (here: a
// descriptor of this test).
struct ForeignLock {
    int fd = -1;
    ForeignLock(const std::filesystem::path& file, uid_t owner) {
        fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0666);
        if (fd >= 0) {
            [[maybe_unused]] const int owned = ::fchown(fd, owner, owner);
            [[maybe_unused]] const auto written = ::write(fd, "4242 theirs\n", 12);
            ::flock(fd, LOCK_EX | LOCK_NB);
        }
    }
    ~ForeignLock() {
        if (fd >= 0) ::close(fd);
    }
};

uid_t anotherUser() {
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr ? nobody->pw_uid : 65534;
}

struct LockFolderCase {
    const char* name;
    unsigned mode;
    bool ownedByAnotherUser;  // only root can set that up
};

// The case by its name, so that the test is named alike in every build.
void PrintTo(const LockFolderCase& c, std::ostream* out) { *out << c.name; }

class LockFolder : public ::testing::TestWithParam<LockFolderCase> {};

// A folder others may write (the temporary folder itself) or one of another
// user: a lock there, held or not, neither blocks the start nor is written;
// the user's own fallback is used.
TEST_P(LockFolder, AFolderOthersControlIsNotUsed) {
    const auto& c = GetParam();
    if (c.ownedByAnotherUser && ::geteuid() != 0) GTEST_SKIP() << "needs a folder of another user";
    const lumora::testing::TempFolder folder;
    const auto shared = folder.path() / "shared";
    std::filesystem::create_directory(shared);
    const ForeignLock theirs(shared / "Lumora2.lock", anotherUser());
    std::filesystem::permissions(shared, std::filesystem::perms(c.mode));
    if (c.ownedByAnotherUser) {
        ASSERT_EQ(::chown(shared.c_str(), anotherUser(), anotherUser()), 0);
    }
    const QString fallback = inFolder(folder, "own/Lumora2.lock");

    SingleInstanceLock lock(QString::fromStdString((shared / "Lumora2.lock").string()), fallback);
    EXPECT_TRUE(lock.acquire());
    EXPECT_EQ(lock.fileName(), fallback);
    EXPECT_EQ(lumora::testing::readFile(shared / "Lumora2.lock"), "4242 theirs\n");
    // The fallback's folder was made for this user alone.
    EXPECT_EQ(std::filesystem::status(folder.path() / "own").permissions(), std::filesystem::perms(0700));
    SingleInstanceLock second(QString::fromStdString((shared / "Lumora2.lock").string()), fallback);
    EXPECT_FALSE(second.acquire());

    // With no fallback the check is off, and says why; the program starts.
    SingleInstanceLock alone(QString::fromStdString((shared / "Lumora2.lock").string()));
    EXPECT_TRUE(alone.acquire());
    EXPECT_TRUE(alone.checkOffReason().contains(QStringLiteral("other user"))) << alone.checkOffReason().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locks, LockFolder,
                         ::testing::Values(LockFolderCase{"WritableByAll", 01777, false},
                                           LockFolderCase{"WritableByTheGroup", 0770, false},
                                           LockFolderCase{"OfAnotherUser", 0755, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// In the user's own folder a lock file of another user (held or not) is
// replaced by one of this user.
TEST(SingleInstanceLock, ALockFileOfAnotherUserInTheOwnFolderIsReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
    const lumora::testing::TempFolder folder;
    const auto path = folder.path() / "Lumora2.lock";
    const ForeignLock theirs(path, anotherUser());
    SingleInstanceLock lock(inFolder(folder, "Lumora2.lock"));
    EXPECT_TRUE(lock.acquire());
    EXPECT_TRUE(lock.checkOffReason().isEmpty()) << lock.checkOffReason().toStdString();
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_EQ(lumora::testing::readFile(path), std::to_string(::getpid()) + " Lumora2\n");
    char theirText[16] = {};
    EXPECT_EQ(::pread(theirs.fd, theirText, sizeof theirText - 1, 0), 12);  // their file is untouched
    EXPECT_STREQ(theirText, "4242 theirs\n");
}

// The desktop's opener is xdg-open; a stand-in on PATH ends as the real one
// does with no application for the type (status 3) or after handing the
// file on (status 0).
TEST(QtPlatformOpener, AnOpenerThatFailsIsReportedAsFailure) {
    const lumora::testing::TempFolder folder;
    const auto document = folder.write("Glossary.pdf", "%PDF");
    const QString path = QString::fromStdString(document.string());
    const QByteArray savedPath = qgetenv("PATH");
    for (const auto& [status, opened] : {std::pair{3, false}, std::pair{4, false}, std::pair{0, true}}) {
        SCOPED_TRACE(status);
        const auto opener = folder.write("xdg-open", "#!/bin/sh\nexit " + std::to_string(status) + "\n");
        std::filesystem::permissions(opener, std::filesystem::perms(0755));
        qputenv("PATH", QByteArray::fromStdString(folder.path().string()) + ":/usr/bin:/bin");
        QtPlatform platform;
        EXPECT_EQ(platform.openDocument(path), opened);
        EXPECT_EQ(platform.openInTextEditor(path), opened);
        EXPECT_FALSE(platform.openDocument(path + QStringLiteral(".missing")));
    }
    qputenv("PATH", savedPath);
}

}  // namespace
}  // namespace lumora
