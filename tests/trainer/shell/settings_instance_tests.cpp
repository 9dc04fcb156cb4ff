// The settings store and the single-instance lock, on private files.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileDevice>
#include <QLockFile>

#include <sys/wait.h>
#include <unistd.h>

#include "shell/instance_lock.h"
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

TEST(SingleInstanceLock, UnusableRuntimeFolderDoesNotStopTheProgram) {
    const lumora::testing::TempFolder folder;
    SingleInstanceLock lock(inFolder(folder, "missing/Lumora2.lock"));
    EXPECT_TRUE(lock.acquire());
}

}  // namespace
}  // namespace lumora
