// The start-up sequence: number format, one instance, first-start actions.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>

#include <fstream>

#include "common/sample_data_names.h"
#include "shell/qt_platform.h"
#include "shell_fixture.h"
#include "support/network_fixtures.h"
#include "support/vpo_text.h"
#include "weights/weight_writer.h"

namespace lumora {
namespace {

using lumora::testing::qpath;
using lumora::testing::ShellTest;

// The tests hand startMainProgram a number format and a set of services, then read what the
// fixture's platform recorded: the messages, the processes, and in `sequence` the two in their
// order. A null window is how a start that ended early is told from one that goes on.
class Startup : public ShellTest {};

TEST_F(Startup, NumberFormatConflictShowsItsMessageAndEndsBeforeAnythingElse) {
    // A format without grouping: "1000.1" gives the digit 0 as grouping symbol.
    const auto window = startMainProgram(classifyProbeText("1000.1"), services());
    // A null result tells the caller that there is nothing to run; the reason has by then been
    // shown in a message box.
    EXPECT_EQ(window, nullptr);
    // ASSERT and not EXPECT, since the lines below read messages[0], which an empty list does not
    // have.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::None);
    const QString text = platform.messages[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Number format conflict. LUMORA VEXIL WILL NOW CLOSE.\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("                      Decimal symbol  =  \".\"     AND     Digit "
                                             "grouping symbol  =  \"0\"\r\n")));
    // The settings are empty here, so a start that got past the format check would run the
    // generator and leave a process in this list.
    EXPECT_TRUE(platform.processes.empty());
    // No setting written, no lock taken.
    EXPECT_FALSE(QFile::exists(settingsFile));
    EXPECT_FALSE(QFile::exists(lockFile));
    // This also catches a window that was built and then left behind hidden, which the null result
    // alone would not show.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(Startup, SecondInstanceShowsItsWarningAndNoWindow) {
    // `running` plays the first instance. It holds the same lock file through a lock object of its
    // own and stays in scope during the start below, so that start finds the file taken.
    SingleInstanceLock running(lockFile);
    ASSERT_TRUE(running.acquire());
    const auto window = startMainProgram(acceptedFormat(), services());
    EXPECT_EQ(window, nullptr);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, QStringLiteral("Lumora Vexil already running"));
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(platform.processes.empty());
    // The lock has to be tried before the first-start actions: a second instance must not write
    // flags into settings that the running one is using.
    EXPECT_FALSE(stored(kControlsRegisteredKey));
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

// With both obstacles in place the order of the checks shows: the format comes first and ends the
// start, so the message about the running instance must not follow it.
TEST_F(Startup, SecondInstanceUnderAConflictingFormatShowsTheFormatMessage) {
    SingleInstanceLock running(lockFile);
    ASSERT_TRUE(running.acquire());
    EXPECT_EQ(startMainProgram(classifyProbeText("1 000,1"), services()), nullptr);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.startsWith(QStringLiteral("Number format conflict.")));
}

TEST_F(Startup, FirstStartRunsTheGeneratorOnceWithTheWindowShownAndDisabled) {
    Form1* during = nullptr;
    // Both flags begin with the opposite of what is expected below, so the test fails if the hook
    // is never called.
    bool shownDuringWait = false;
    bool enabledDuringWait = true;
    // The hook runs inside startMainProgram, before it has returned the window, so the window has
    // to be looked up among the application's top-level widgets. The locals are captured by
    // reference and outlive the call.
    platform.duringWait = [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) during = dynamic_cast<Form1*>(widget);
        shownDuringWait = during != nullptr && during->isVisible();
        enabledDuringWait = during == nullptr || during->isEnabled();
    };
    const auto window = startMainProgram(acceptedFormat(), services());
    ASSERT_NE(window, nullptr);

    const QString generator = qpath(app.path() / "vpoforge");
    // One list for messages and waits proves the order: the notice must be up before the program
    // starts to wait. Two separate lists could not tell that.
    EXPECT_EQ(platform.sequence,
              QStringList({QStringLiteral("message: 10 MB of sample datafiles will be generated."),
                           QStringLiteral("wait: ") + generator}));
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::None);
    ASSERT_EQ(platform.processes.size(), 1u);
    EXPECT_TRUE(platform.processes[0].arguments.isEmpty());
    // The window seen during the wait is the very one that is returned, not a temporary one shown
    // for the generator's sake.
    EXPECT_EQ(during, window.get());
    EXPECT_TRUE(shownDuringWait);
    EXPECT_FALSE(enabledDuringWait);
    // Disabled for the wait only: a start that forgot to enable the window again would leave the
    // user with a dead program.
    EXPECT_TRUE(window->isEnabled());
    // The data flag is written after a wait that ended well; the tests with other wait results
    // below find it missing.
    EXPECT_EQ(stored(kDataFilesGeneratedKey), QStringLiteral("True"));
    EXPECT_EQ(stored(kControlsRegisteredKey), QStringLiteral("True"));
}

// The counterpart of the first start: with both flags stored there is neither a notice nor a
// generator run, and what remains to check is the state the window comes up in.
TEST_F(Startup, BothFlagsSetStartQuietlyWithEverythingInitialised) {
    storeBothFlags();
    const auto window = startMainProgram(acceptedFormat(), services());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.processes.empty());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lumora 2.0 Quillon"));
    for (QCheckBox* box : {windowControl<QCheckBox>(*window, "Check1"), windowControl<QCheckBox>(*window, "Check2"), windowControl<QCheckBox>(*window, "Check3")}) {
        EXPECT_TRUE(box->isVisible() && box->isChecked()) << box->objectName().toStdString();
    }
    EXPECT_TRUE(windowControl<QGroupBox>(*window, "FrameShow")->isVisible());
    EXPECT_TRUE(windowControl<QGroupBox>(*window, "FrameExplain")->isVisible());
    // The cutoffs are floats, and 0.9 and 0.1 have no exact binary form, hence the comparison with
    // a tolerance.
    EXPECT_FLOAT_EQ(window->workbench().cutoff1(), 0.90f);
    EXPECT_FLOAT_EQ(window->workbench().cutoff0(), 0.10f);
    EXPECT_EQ(fixedColour(ColourRole::OneVec), QColor(0, 128, 0));
    EXPECT_EQ(fixedColour(ColourRole::ZeroVec), QColor(0, 0, 192));
    EXPECT_EQ(fixedColour(ColourRole::Failure), QColor(255, 128, 0));
    EXPECT_FALSE(window->windowIcon().isNull());
    // Nothing stored by setting the boxes at start.
    EXPECT_FALSE(stored(kCheck1Key));
    EXPECT_FALSE(stored(kCheck3Key));
}

// The two flags are independent. With only the registration flag stored, the data still counts as
// missing, so the notice and the generator follow.
TEST_F(Startup, RegistrationIsStoredOnceAndTheGeneratorStillRunsWhenDataIsMissing) {
    // A flag written by an earlier start in another form stays as it was.
    settings.write(kControlsRegisteredKey, QStringLiteral("1"));
    const auto window = startMainProgram(acceptedFormat(), services());
    ASSERT_NE(window, nullptr);
    // The presence of the flag counts and not its text: a start that rewrote it would turn "1"
    // into "True".
    EXPECT_EQ(stored(kControlsRegisteredKey), QStringLiteral("1"));
    ASSERT_EQ(platform.processes.size(), 1u);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, QStringLiteral("10 MB of sample datafiles will be generated."));
}

TEST_F(Startup, GeneratorThatCannotStartIsReportedAndTriedAgainNextTime) {
    settings.write(kControlsRegisteredKey, QStringLiteral("True"));
    // The platform hands this result back from the wait, so no real program is needed to play one
    // that is missing.
    platform.waitedResult = WaitedProcess::NotStarted;
    const auto window = startMainProgram(acceptedFormat(), services());
    ASSERT_NE(window, nullptr);
    // messages[0] is the notice shown before the attempt and messages[1] the report of its
    // failure.
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_TRUE(platform.messages[1].text.startsWith(QStringLiteral("Could not start ") +
                                                     qpath(app.path() / "vpoforge")));
    EXPECT_EQ(platform.messages[1].icon, MessageIcon::None);
    // The failure path has to enable the window too, not only the path on which the generator ran.
    EXPECT_TRUE(window->isEnabled());
    // Leaving the flag out is what brings the next start to try again.
    EXPECT_FALSE(stored(kDataFilesGeneratedKey));
}

TEST_F(Startup, AGeneratorRunThatFailsIsNotMarkedDone) {
    settings.write(kControlsRegisteredKey, QStringLiteral("True"));
    // Here the program did start but ended badly. The one process recorded below tells this case
    // from NotStarted only by the result, and the flag must stay out in both.
    platform.waitedResult = WaitedProcess::Failed;
    const auto window = startMainProgram(acceptedFormat(), services());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform.processes.size(), 1u);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(stored(kDataFilesGeneratedKey));
}

// Every file the generator writes, as an earlier run left them.
void writeGeneratedData(const std::filesystem::path& app) {
    // No error if DATA is there already, so this can be called for a prepared folder as well as
    // from inside a faked generator run.
    std::filesystem::create_directories(app / "DATA");
    // Each stream is a temporary that is closed at the end of its statement, so the files are
    // complete on disk when the start looks for them. One short row per file is enough, as the
    // tests below show that such files count as generated data.
    for (const auto& name : sampleDataFileNames()) std::ofstream(app / "DATA" / name, std::ios::binary) << "0 0 0\r\n";
}

// The files themselves decide when the flag is missing: with the full set in place the start runs
// nothing, shows nothing and only adds the flag.
TEST_F(Startup, DataAlreadyGeneratedIsNeverGeneratedAgain) {
    settings.write(kControlsRegisteredKey, QStringLiteral("True"));
    writeGeneratedData(app.path());
    const auto window = startMainProgram(acceptedFormat(), services());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(platform.processes.empty());
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(stored(kDataFilesGeneratedKey), QStringLiteral("True"));

    // One file missing: the generator runs.
    std::filesystem::remove(app.path() / "DATA" / "sonar_train_A.vpo");
    // The check is asked directly, without another start, because the start above has already
    // stored the flag. A single missing name out of the list has to turn the answer to false.
    EXPECT_FALSE(holdsGeneratedData(app.path()));
}

// A store that cannot be written (here its folder is a file) is reported
// once, where and why; the data, once there, is not generated again.
TEST_F(Startup, AStoreThatCannotBeWrittenIsReportedOnceAndDoesNotRegenerate) {
    // A file standing where the folder should be makes the write fail for any user. Taking away
    // write permission would not stop a test that runs as root.
    const auto blocked = scratch.write("blocked", "a file where the settings' folder should be");
    SettingsStore unwritable(qpath(blocked / "LumoraZorv21.ini"));
    const StartupServices services{platform, unwritable, lock, singleFolder(app.path())};
    // The faked generator leaves its files behind during the wait, so the second start finds data
    // although no flag could be saved.
    platform.duringWait = [&] { writeGeneratedData(app.path()); };
    {
        // The inner scope destroys this window before the next start, as the end of the first
        // process would.
        const auto window = startMainProgram(acceptedFormat(), services);
        ASSERT_NE(window, nullptr);
    }
    ASSERT_EQ(platform.messages.size(), 2u);  // the notice, then one settings message for both flags
    const QString report = platform.messages[1].text;
    EXPECT_TRUE(report.startsWith(QStringLiteral("The settings could not be saved in ") + qpath(blocked)));
    EXPECT_TRUE(report.contains(QStringLiteral("cannot be written")));
    EXPECT_EQ(platform.messages[1].icon, MessageIcon::Warning);

    platform.messages.clear();
    platform.processes.clear();
    // Qt keeps unsaved values of one file for the whole process; the next
    // start is a new process, which another unwritable file stands for.
    SettingsStore unwritableAgain(qpath(scratch.write("blocked2", "") / "LumoraZorv21.ini"));
    // The next start gets a lock object and a file of its own, so it does not depend on what the
    // first start's lock still holds.
    SingleInstanceLock nextLock(lockFile + QStringLiteral(".next"));
    const auto next = startMainProgram(acceptedFormat(), {platform, unwritableAgain, nextLock, singleFolder(app.path())});
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(platform.processes.empty());  // the generator's files are there: not regenerated
    // Only the settings report is left, without the notice about sample data. The report is given
    // once per start, not once for good.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.startsWith(QStringLiteral("The settings could not be saved in ")));
}

TEST_F(Startup, ClickedBoxesAreStoredButEveryStartBeginsChecked) {
    {
        const auto window = startQuietly();
        // click() goes the way of a user's click and so stores the value, whereas setting the
        // boxes at start does not.
        windowControl<QCheckBox>(*window, "Check1")->click();
        windowControl<QCheckBox>(*window, "Check3")->click();
        EXPECT_EQ(stored(kCheck1Key), QStringLiteral("0"));
        EXPECT_EQ(stored(kCheck3Key), QStringLiteral("0"));
    }
    // The same settings store is passed on, so the stored "0" values are there to be read; the
    // boxes still have to come up checked.
    SingleInstanceLock nextLock(lockFile + QStringLiteral(".next"));
    const auto next = startMainProgram(acceptedFormat(), {platform, settings, nextLock, singleFolder(app.path())});
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(windowControl<QCheckBox>(*next, "Check1")->isChecked());
    EXPECT_TRUE(windowControl<QCheckBox>(*next, "Check3")->isChecked());
    EXPECT_TRUE(windowControl<QGroupBox>(*next, "FrameShow")->isVisible());
}

TEST_F(Startup, FirstStartWaitsForTheRealVpoforgeUntilItsDataFilesAreWritten) {
    // The start looks for the generator in the application folder and expects DATA beneath it, so
    // the built program is copied in beside the test's other files instead of being run where it
    // was built.
    std::filesystem::copy_file(std::filesystem::path(LUMORA_APP_DIR) / "vpoforge", app.path() / "vpoforge");
    // The generator inherits the offscreen platform, so its own messages go
    // to standard error; the locale is pinned to an accepted format.
    const QByteArray savedLocale = qgetenv("LC_ALL");
    qputenv("LC_ALL", "C.UTF-8");
    // This replaces the canned wait result by a real process run, which makes the test depend on
    // the generator's true exit and not on a recorded one.
    platform.waitWith = [](const QString& program, const QStringList& arguments) {
        return QtPlatform().runAndWait(program, arguments);
    };
    settings.write(kControlsRegisteredKey, QStringLiteral("True"));
    const auto window = startMainProgram(acceptedFormat(), services());
    // Put back before the ASSERT, which could leave the test early with the changed locale. If
    // LC_ALL was not set, it is now empty, which the C library treats like unset.
    qputenv("LC_ALL", savedLocale);
    ASSERT_NE(window, nullptr);
    int written = 0;
    // The iterator throws when DATA does not exist, so a generator that wrote nothing fails the
    // test here.
    for (const auto& entry : std::filesystem::directory_iterator(app.path() / "DATA")) {
        written += entry.path().extension() == ".vpo" ? 1 : 0;
    }
    // A literal count, not the size of sampleDataFileNames(), so a change in the number of files
    // has to be made here on purpose.
    EXPECT_EQ(written, 75);
    EXPECT_TRUE(std::filesystem::exists(app.path() / "DATA" / "sonar_train.vpo"));
    EXPECT_EQ(stored(kDataFilesGeneratedKey), QStringLiteral("True"));
}

struct CommandLineCase {
    // The arguments come without the program's name: an empty list is a plain start.
    std::vector<std::string> arguments;
    std::optional<std::string> file;
    // No value means that the program goes on to its window; a value means that it prints its
    // output and ends.
    std::optional<int> exitCode;
};

TEST(StartCommandLine, TakesAtMostOneFileAndSaysHowOnHelp) {
    for (const auto& [arguments, file, exitCode] :
         {CommandLineCase{{}, std::nullopt, std::nullopt}, CommandLineCase{{"/data/xor.vpo"}, "/data/xor.vpo", std::nullopt},
          CommandLineCase{{"my net.hvs"}, "my net.hvs", std::nullopt}, CommandLineCase{{"--help"}, std::nullopt, 0},
          CommandLineCase{{"a.vpo", "b.vpo"}, std::nullopt, 109}, CommandLineCase{{"--zoom"}, std::nullopt, 109},
          CommandLineCase{{"--version"}, std::nullopt, 0}, CommandLineCase{{"-dash.vpo"}, std::nullopt, 109},
          CommandLineCase{{"--", "-dash.vpo"}, "-dash.vpo", std::nullopt}}) {
        // front() on an empty vector is undefined, hence the separate word for the case without
        // arguments.
        SCOPED_TRACE(arguments.empty() ? std::string("none") : arguments.front());
        const CommandLine line = parseCommandLine(arguments);
        EXPECT_EQ(line.file, file ? std::optional<std::filesystem::path>(*file) : std::nullopt);
        // The presence must match before the value is read: `*line.exitCode` below needs one.
        ASSERT_EQ(line.exitCode.has_value(), exitCode.has_value());
        if (exitCode) {
            // Only zero against nonzero is compared, so 109 in the table stands for any failure
            // and the exact code may change.
            EXPECT_EQ(*line.exitCode != 0, *exitCode != 0);
            // A command line that ends the program must say something, be it help, the version or
            // what was wrong.
            EXPECT_FALSE(line.output.empty());
        }
    }
    EXPECT_NE(parseCommandLine({"--help"}).output.find("FILE"), std::string::npos);
    EXPECT_TRUE(parseCommandLine({"--version"}).output.starts_with("Lumora2 "));
    // A file named like an option: the message says how to give it.
    EXPECT_NE(parseCommandLine({"-dash.vpo"}).output.find("goes after --: Lumora2 -- -dash.vpo\n"), std::string::npos);
}

TEST_F(Startup, AFileOnTheCommandLineOpensAsItsExtensionSays) {
    storeBothFlags();
    std::filesystem::create_directories(app.path() / "DATA");
    const auto training = app.write("DATA/given.vpo", lumora::testing::vpoText(2, 3));
    // A copy of the fixture's services, so the start file is added for this test's starts only;
    // the lock, the settings and the platform are the same in each.
    StartupServices withFile = services();
    withFile.startFile = training;
    auto window = startMainProgram(acceptedFormat(), withFile);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->workbench().trainingSetLoaded());
    EXPECT_EQ(window->workbench().trainingFile(), training.string());
    // A file given by name must not bring up the dialog that the Open command would use.
    EXPECT_TRUE(platform.dialogRequests.empty());
    // The old window goes before the next start, so that two main windows are never open together
    // and the next one cannot show the state of this one.
    window.reset();

    // A network opens to evaluate, with its kind from the extension.
    const NetworkWeights network = lumora::testing::networkOf(lumora::testing::layerOf(1, 3, {1, 1, 1}),
                                                              lumora::testing::layerOf(1, 2, {-0.5f, 1}),
                                                              lumora::testing::layerOf(1, 2, {-0.5f, 1}));
    // The text is the same as that of an .hvs file, so only the extension can tell the program
    // that this network is an SNN.
    withFile.startFile = app.write("DATA/given.sgm", hvsFileText(network, DecimalSymbol::Point));
    window = startMainProgram(acceptedFormat(), withFile);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->workbench().networkKind(), NetworkKind::SNN);
    EXPECT_EQ(window->workbench().networkFile(), withFile.startFile->string());
    window.reset();

    // Another kind of file: a warning, and the window as at any start.
    withFile.startFile = app.write("DATA/notes.txt", "notes");
    window = startMainProgram(acceptedFormat(), withFile);
    ASSERT_NE(window, nullptr);
    // The list was not cleared in between, so a count of one also says that the two starts before
    // this one showed no message.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(platform.messages[0].text.contains(QStringLiteral("notes.txt")));
    EXPECT_FALSE(window->workbench().trainingSetLoaded());
}

}  // namespace
}  // namespace lumora
