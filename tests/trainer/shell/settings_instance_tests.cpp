// The settings store and the single-instance lock, on private files.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileDevice>
#include <QLockFile>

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
    EXPECT_TRUE(lock.checkOffReason().startsWith(QStringLiteral("The check for another running Lumora Vexil is off")));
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
