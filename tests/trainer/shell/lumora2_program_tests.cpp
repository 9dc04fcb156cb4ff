// The real Lumora2 program on the offscreen platform: the two starts that
// end by themselves, with private settings and runtime folders.
#include <gtest/gtest.h>

#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>

#include "support/temp_folder.h"

namespace lumora {
namespace {

// Starts the built program as a child process and judges it by its exit code and its two output
// streams. The start method of the fixture sets up an environment with a chosen number locale,
// private settings and runtime folders and, if wanted, no display, then returns a ProgramRun. The
// tests cover runs that end by themselves, and they check that the settings folder is still empty
// afterwards.
struct ProgramRun {
    // False when the program did not end in time. The exit code means nothing then, so the tests
    // assert on this first.
    bool finished = false;
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

class Lumora2Program : public ::testing::Test {
protected:
    Lumora2Program() {
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(runtime);
        // The XDG rules want the runtime folder open to its owner only, and Qt complains about
        // other permissions on standard error, which the tests read.
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    }

    enum class Platform { Offscreen, NoDisplay };

    ProgramRun start(const QString& numericLocale, const QStringList& arguments = {},
                     Platform platform = Platform::Offscreen) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LC_ALL would override the LC_NUMERIC set below. The display variables go so that the
        // developer's own desktop can't change the outcome.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LANG", "QT_QPA_PLATFORM"})
            environment.remove(name);
        if (platform == Platform::Offscreen)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LC_NUMERIC"), numericLocale);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.string()));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(LUMORA2_PATH), arguments);
        ProgramRun run;
        // Waits up to 30 seconds. A program that stays open is killed, so it can't hold up the
        // remaining tests.
        run.finished = process.waitForFinished(30000);
        if (!run.finished) process.kill();
        run.exitCode = process.exitCode();
        run.standardOutput = QString::fromUtf8(process.readAllStandardOutput());
        run.standardError = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // Has to stay above config and runtime: members are initialized in the order of declaration,
    // and both paths are built from it.
    lumora::testing::TempFolder scratch;
    const std::filesystem::path config = scratch.path() / "config";
    const std::filesystem::path runtime = scratch.path() / "runtime";
};

TEST_F(Lumora2Program, ConflictingNumberFormatSaysSoAndEndsWithoutSettings) {
    // French groups digits with a narrow no-break space.
    const ProgramRun run = start(QStringLiteral("fr_FR.UTF-8"));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("Number format conflict. LUMORA VEXIL WILL NOW CLOSE.\n")))
        << run.standardError.toStdString();
    EXPECT_TRUE(std::filesystem::is_empty(config));
}

TEST_F(Lumora2Program, SecondInstanceSaysSoAndEnds) {
    QLockFile running(QString::fromStdString((runtime / "Lumora2.lock").string()));
    // The test process itself plays the first instance. The lock is held until the end of the
    // test, so the started program finds it taken; 0 means not to wait for it.
    ASSERT_TRUE(running.tryLock(0));
    const ProgramRun run = start(QStringLiteral("en_US.UTF-8"));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.endsWith(QStringLiteral("Lumora Vexil already running\n")))
        << run.standardError.toStdString();
    EXPECT_TRUE(std::filesystem::is_empty(config));
}

TEST_F(Lumora2Program, HelpNamesTheFileItOpensAndTwoFilesAreRefused) {
    const ProgramRun help = start(QStringLiteral("en_US.UTF-8"), {QStringLiteral("--help")});
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.standardOutput.contains(QStringLiteral("FILE"))) << help.standardOutput.toStdString();
    const ProgramRun two = start(QStringLiteral("en_US.UTF-8"), {QStringLiteral("a.vpo"), QStringLiteral("b.vpo")});
    ASSERT_TRUE(two.finished);
    // Only failure is required here, not a particular exit code.
    EXPECT_NE(two.exitCode, 0);
    EXPECT_FALSE(two.standardError.isEmpty());
    EXPECT_TRUE(std::filesystem::is_empty(config));
}

TEST_F(Lumora2Program, HelpAndVersionNeedNoDisplay) {
    struct Case {
        QStringList arguments;
        int exitCode;
        QString output;
    };
    // Help and version have to be answered before the program needs a display; without arguments
    // the same environment ends it with 1.
    for (const auto& [arguments, exitCode, output] :
         {Case{{QStringLiteral("--help")}, 0, QStringLiteral("FILE")},
          Case{{QStringLiteral("--version")}, 0, QStringLiteral("Lumora2 0.")},
          Case{{}, 1, QStringLiteral("Lumora2 needs a desktop display, and none was found.\n")}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProgramRun run = start(QStringLiteral("en_US.UTF-8"), arguments, Platform::NoDisplay);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, exitCode);
        // Both streams are joined, because the cases don't say which of them carries the text.
        EXPECT_TRUE((run.standardOutput + run.standardError).contains(output))
            << run.standardOutput.toStdString() << run.standardError.toStdString();
    }
    EXPECT_TRUE(std::filesystem::is_empty(config));
}

}  // namespace
}  // namespace lumora
