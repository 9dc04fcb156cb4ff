// The window in use without a mouse, and the pointer leaving it: the
// keyboard reaches every control that acts, and borders do not stay behind.
#include <gmock/gmock.h>

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <thread>

#include "panel_fixture.h"
#include "binding/engine_binding.h"
#include "data/vpo_reader.h"
#include "shell/build_runner.h"
#include "shell/click_label.h"
#include "shell/grid_view.h"
#include "shell/work_aside.h"
#include "support/vpo_text.h"

namespace lumora {
namespace {

using lumora::testing::PanelTest;
using lumora::testing::vpoText;

class WindowInUse : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // The base class makes the window first. It has to be active, or setFocus() in the tests
        // would not give its controls the focus.
        QApplication::setActiveWindow(window.get());
    }

    // Finds a control by its object name, index in brackets included, as in "LabelSHOW(5)". The
    // result is null if the name is not there or belongs to another class than `Control`.
    template <typename Control = QWidget>
    Control* control(const char* name) const {
        return window->findChild<Control*>(QString::fromLatin1(name));
    }

    // The event is sent straight to the widget, so no real pointer is involved and Qt adds no
    // leave events of its own. A test decides with pointerLeaves() when the pointer goes.
    void movePointerOver(QWidget* widget) const {
        const QPointF at(2, 2);
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    static void pointerLeaves(QWidget* widget) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
    static bool bordered(const QLabel* label) { return label->frameShape() != QFrame::NoFrame; }
};

TEST_F(WindowInUse, LeavingALabelTakesItsBorderAway) {
    auto* license = control<QLabel>("LabelSHOW(5)");
    movePointerOver(license);
    ASSERT_TRUE(bordered(license));
    // Onto the Exit button, or out of the window: no move over the window
    // clears it, leaving the label does.
    pointerLeaves(license);
    EXPECT_FALSE(bordered(license));

    auto* notepad = control<QLabel>("LabelInputFilename(1)");
    // Shown by hand, since this test opens no file.
    notepad->show();
    movePointerOver(notepad);
    ASSERT_TRUE(bordered(notepad));
    pointerLeaves(notepad);
    EXPECT_FALSE(bordered(notepad));
}

TEST_F(WindowInUse, AGridIsOneTabStopAndTheArrowsMoveInsideIt) {
    openTraining(dataFile("set.vpo", vpoText(30, 30, 20)));
    auto* grid = control<GridView>("GridInputVectors");
    grid->setFocus();
    ASSERT_TRUE(grid->hasFocus());
    // The keys start from the cells in view.
    const int top = grid->topRow();
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(grid->topRow(), top - 1);
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    // The rows that scroll begin at 1, so this is the very top.
    EXPECT_EQ(grid->topRow(), 1);
    QTest::keyClick(grid, Qt::Key_PageDown);
    EXPECT_GT(grid->topRow(), 1);
    // One press is enough to leave: the cells are no Tab stops of their own, or a large grid would
    // hold the keyboard user inside.
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_FALSE(grid->hasFocus());
}

TEST_F(WindowInUse, KeysOnACountBarChangeTheSelectionAsAClickWould) {
    const auto file = dataFile("set.vpo", vpoText(40, 60, 3));
    openTraining(file);
    auto* bar = control<QScrollBar>("HScrollNumEx");
    auto* count = control<QLabel>("LabelNumEx");
    bar->setFocus();
    ASSERT_TRUE(bar->hasFocus());
    const int start = bar->value();
    // Each move starts where the one before ended, so the values add up: Left gives start - 1,
    // Page Up goes 10 further to start - 11, Page Down comes back to start - 1, and Right ends at
    // start again.
    struct KeyMove {
        Qt::Key key;
        int value;
    };
    // As the bar's arrows and trough step it: Page Up a large step to the
    // left, Page Down one to the right.
    for (const auto& [key, value] : {KeyMove{Qt::Key_Left, start - 1}, KeyMove{Qt::Key_PageUp, start - 11},
                                     KeyMove{Qt::Key_PageDown, start - 1}, KeyMove{Qt::Key_Right, start},
                                     KeyMove{Qt::Key_Home, bar->minimum()}, KeyMove{Qt::Key_End, bar->maximum()}}) {
        QTest::keyClick(bar, key);
        EXPECT_EQ(bar->value(), value) << key;
        EXPECT_EQ(count->text(), QString::number(value)) << key;
        // The first `value` 1-vecs are marked in the grid, as after a click.
        const VectorSet set = *readTrainingSet(file, DecimalSymbol::Point, GroupingSymbol::Comma).set;
        const int designated = designatedOutputColumn(set.dimension);
        EXPECT_EQ(dataGrid().ink(oneVecRow(set, value), designated), ColourRole::OneVec) << key;
        // When all 1-vecs are selected, as after End, there is no next one whose ink could be
        // checked.
        if (value < set.numEx) {
            EXPECT_EQ(dataGrid().ink(oneVecRow(set, value + 1), designated), ColourRole::Normal) << key;
        }
    }
    EXPECT_TRUE(control("CommandBuild")->isVisible());
}

TEST_F(WindowInUse, EveryPanelBarIsATabStopAndReturnPressesTheFocusedButton) {
    for (const char* name : {"HScrollNumEx", "HScrollNumXx", "HScrollZona1", "HScrollZona0", "FlatScrollBarAdjust",
                             "FlatScrollBar1", "FlatScrollBar0"})
        EXPECT_EQ(control(name)->focusPolicy(), Qt::StrongFocus) << name;
    // The dialog is answered with Cancel, as the test only asks whether Return brings it up.
    answerDialog(FileDialogOutcome::Cancelled);
    auto* open = control<QPushButton>("CommandOpenData");
    open->setFocus();
    // By itself a QPushButton reacts to Return only if it is an autoDefault button, as in a
    // dialog. In this window the program has to see to it, and this keeps that working.
    QTest::keyClick(open, Qt::Key_Return);
    EXPECT_EQ(platform.dialogRequests.size(), 1u);
}

TEST_F(WindowInUse, ClickableLabelsAreTabStopsThatActOnSpaceAndEnterWithAFocusMark) {
    app.write("SHOW_01.txt", "LIMITATIONS\r\nAt most 10001 rows.\r\n");
    auto* limitations = control<ClickLabel>("LabelSHOW(1)");
    // Tab reaches the label from the window's first control.
    control("CommandOpenData")->setFocus();
    // The limit of 60 presses keeps the loop finite when the label is no Tab stop; the ASSERT
    // below then reports it.
    for (int press = 0; press < 60 && !limitations->hasFocus(); ++press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(limitations->hasFocus());
    const QImage focused = limitations->grab().toImage();
    control("CommandOpenData")->setFocus();
    // Compares two pictures of the label, so any visible mark will do, whatever its form.
    EXPECT_NE(limitations->grab().toImage(), focused);

    limitations->setFocus();
    // Space is tried on this label and Return on LabelClose, so both keys are covered in one round
    // of opening and closing.
    QTest::keyClick(limitations, Qt::Key_Space);
    EXPECT_TRUE(control("Text1")->isVisible());
    auto* close = control<ClickLabel>("LabelClose");
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Return);
    EXPECT_FALSE(control("Text1")->isVisible());
    // The file's name does nothing and is no Tab stop; its Notepad label is.
    EXPECT_EQ(control("LabelInputFilename(0)")->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(control("LabelInputFilename(1)")->focusPolicy(), Qt::StrongFocus);
}

TEST_F(WindowInUse, ALongPathShowsAnEllipsisAndItsWholeTextAsToolTip) {
    // 120 letters make the path wider than the label, which forces it to be shortened.
    const std::string folder = "DATA/" + std::string(120, 'x');
    std::filesystem::create_directories(app.path() / folder);
    const auto file = app.write(folder + "/set.vpo", vpoText(3, 3, 2));
    openTraining(file);
    auto* name = control<ClickLabel>("LabelInputFilename(0)");
    // The label keeps the full path with a space behind it; only shownText() is shortened.
    ASSERT_EQ(name->text(), testing::qpath(file) + u' ');
    EXPECT_TRUE(name->shownText().startsWith(QChar(0x2026)));
    // The cut is made on the left, so the file's own name, the part that matters, stays readable.
    EXPECT_TRUE(name->shownText().endsWith(QStringLiteral("x/set.vpo ")));
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->shownText()), name->contentsRect().width());
    EXPECT_EQ(name->pathToolTip(), name->text());
    // None while tool tips are switched off, and none for a path that fits.
    control<QCheckBox>("Check3")->click();
    EXPECT_EQ(name->pathToolTip(), QString());
    control<QCheckBox>("Check3")->click();
    EXPECT_EQ(name->pathToolTip(), name->text());

    // A label outside the window, wide enough for its short text: even with shortening switched on
    // the text stays whole and needs no tool tip.
    ClickLabel fits(QStringLiteral("DATA/set.vpo"));
    fits.setElidedAtLeft(true);
    fits.resize(400, 20);
    EXPECT_EQ(fits.shownText(), fits.text());
    EXPECT_EQ(fits.pathToolTip(), QString());
}

TEST_F(WindowInUse, TheSmallCheckBoxesSayWhatTheySwitch) {
    // The boxes have no caption, so without these names a screen reader would have nothing to tell
    // them apart by.
    EXPECT_EQ(control("Check1")->accessibleName(), QStringLiteral("Show frame"));
    EXPECT_EQ(control("Check3")->accessibleName(), QStringLiteral("Tool tips"));
    EXPECT_EQ(control("Check2")->accessibleName(), QStringLiteral("Explain frame"));
}

// The controls Tab stops at, in the order Tab goes through them, from the
// first one after `from` round to `from` itself (shown or not).
QStringList tabChainFrom(QWidget* from) {
    QStringList names;
    // The focus chain is a ring through the window's widgets, whether or not they take the focus.
    // The loop therefore ends on coming back to `from`, which is itself looked at last.
    QWidget* at = from;
    do {
        at = at->nextInFocusChain();
        // Leaves out what Tab does not stop at, the window itself, and widgets without a name,
        // which the caller could not list.
        if ((at->focusPolicy() & Qt::TabFocus) && !at->objectName().isEmpty() && !at->isWindow())
            names << at->objectName();
    } while (at != from);
    return names;
}

TEST_F(WindowInUse, TabGoesThroughTheControlsAsTheyStandLeftToRightAndTopToBottom) {
    const QStringList expected{
        // The Show entries, row by row; Exit and the three boxes as they
        // stand (Show, tool tips, Explain); the Explain entries.
        "LabelSHOW(5)", "LabelSHOW(1)", "LabelSHOW(3)", "LabelSHOW(4)", "LabelSHOW(0)", "LabelSHOW(6)",
        "LabelSHOW(7)", "CommandExit", "Check1", "Check3", "Check2", "LabelEXPLAIN(0)", "LabelEXPLAIN(9)",
        "LabelEXPLAIN(1)", "LabelEXPLAIN(2)", "LabelEXPLAIN(3)", "LabelEXPLAIN(7)", "LabelEXPLAIN(5)",
        "LabelEXPLAIN(8)", "LabelEXPLAIN(6)", "LabelEXPLAIN(4)", "LabelClose", "LabelNotepad", "Text1",
        // The data panel.
        "CommandOpenData", "LabelInputFilename(1)", "GridInputVectors", "HScrollNumEx", "HScrollNumXx",
        "HScrollZona1", "HScrollZona0",
        // The build panel: Build right of the network's "Open with Notepad".
        "CommandOpenWeights", "CommandOpenSgm", "LabelNetworkFilename(1)", "CommandBuild", "GridNN(1)", "GridNN(2)",
        "GridNN(3)", "CommandSaveHvs", "CommandPicture", "FlatScrollBarAdjust", "CommandSaveSgm",
        // The test panel: the two evaluate commands share one place.
        "CommandOpenTest", "LabelTestFilename(1)", "GridTestVectors", "CommandEvaluatePNN", "CommandEvaluateSNN",
        "FlatScrollBar1", "FlatScrollBar0", "CommandSaveEval", "CommandOutputsPicture"};
    // Starting from the last control makes the list begin with the first one, so the ring can be
    // compared as a plain list.
    auto* last = control("CommandOutputsPicture");
    // The whole list is compared, so a new control that takes the focus has to be entered above at
    // its place.
    EXPECT_EQ(tabChainFrom(last), expected);
}

TEST_F(WindowInUse, EveryTabStopHasANameOfItsOwnForScreenReaders) {
    // Keyed by the spoken name: two controls under one key would sound the same.
    std::map<QString, QStringList> controlsByName;
    for (const QString& name : tabChainFrom(control("CommandExit"))) {
        // Asks Qt's accessibility layer, as a screen reader does, and so also finds names that
        // come from a caption and not from accessibleName().
        QAccessibleInterface* const accessible = QAccessible::queryAccessibleInterface(control(qPrintable(name)));
        ASSERT_NE(accessible, nullptr) << name.toStdString();
        controlsByName[accessible->text(QAccessible::Name)] << name;
    }
    // An empty name means a control that would be announced without saying what it is.
    EXPECT_EQ(controlsByName.count(QString()), 0u) << controlsByName[QString()].join(' ').toStdString();
    for (const auto& [spoken, controls] : controlsByName)
        EXPECT_EQ(controls.size(), 1) << spoken.toStdString() << ": " << controls.join(' ').toStdString();
    // A bar without a name of its own would be read out as its frame.
    for (const QGroupBox* frame : window->findChildren<QGroupBox*>())
        EXPECT_EQ(controlsByName.count(frame->title()), 0u) << frame->title().toStdString();
}

TEST_F(WindowInUse, WhatTheHelpTextCoversTakesNeitherTheFocusNorKeys) {
    placeEngine();
    openTraining(dataFile("set.vpo", vpoText(60, 60, 2)));
    control<QPushButton>("CommandBuild")->click();
    ASSERT_TRUE(control("FrameBuildInterno")->isVisible());
    auto* ones = control<QScrollBar>("HScrollNumEx");
    // Remembered so that a key which still reaches the covered bar is noticed.
    const int selected = ones->value();

    app.write("SHOW_01.txt", "LIMITATIONS\r\nAt most 10001 rows.\r\n");
    auto* limitations = control<ClickLabel>("LabelSHOW(1)");
    limitations->setFocus();
    QTest::keyClick(limitations, Qt::Key_Space);
    ASSERT_TRUE(control("Text1")->isVisible());
    EXPECT_TRUE(control("Text1")->hasFocus());
    QStringList reached;
    // Walks on with Tab while the text is open and sends Left to each control on the way. Stops
    // inside a covered panel are collected by name, and the selection shows whether a key got
    // through to the bar.
    for (int press = 0; press < 40; ++press) {
        QWidget* const focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        for (const char* panel : {"FrameData", "FrameBuild", "FrameTest"}) {
            if (control(panel)->isAncestorOf(focused)) reached << focused->objectName();
        }
        QTest::keyClick(focused, Qt::Key_Left);
        // The focus is asked for again, since the Left key may have moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_TRUE(reached.isEmpty()) << reached.join(' ').toStdString();
    EXPECT_EQ(ones->value(), selected);
    EXPECT_TRUE(control("FrameBuildInterno")->isVisible());

    // Closed, the text gives the panels back, and the focus to the entry
    // that opened it.
    auto* close = control<ClickLabel>("LabelClose");
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Return);
    // Back to the label that opened the text, so a keyboard user goes on from there and not from
    // the window's first control.
    EXPECT_EQ(QApplication::focusWidget(), limitations);
    ones->setFocus();
    EXPECT_TRUE(ones->hasFocus());
    QTest::keyClick(ones, Qt::Key_Left);
    // The panels are alive again: the same key that had no effect above now moves the bar.
    EXPECT_EQ(ones->value(), selected - 1);
}

TEST_F(WindowInUse, ReturnOnBuildOrEvaluateLeavesTheFocusOnTheNextStep) {
    placeEngine();
    const auto file = dataFile("set.vpo", vpoText(20, 20, 2));
    openTraining(file);
    auto* build = control<QPushButton>("CommandBuild");
    build->setFocus();
    QTest::keyClick(build, Qt::Key_Return);
    ASSERT_FALSE(build->isVisible());
    // The pressed button has just been hidden. The focus must be put somewhere useful, or Qt would
    // pass it on along its own chain.
    EXPECT_EQ(QApplication::focusWidget(), control("CommandSaveHvs"));

    // The answer is given before the command that opens the dialog, since click() runs the whole
    // load before it returns.
    answerDialog(file);
    control<QPushButton>("CommandOpenTest")->click();
    auto* evaluate = control<QPushButton>("CommandEvaluatePNN");
    ASSERT_TRUE(evaluate->isVisible());
    evaluate->setFocus();
    QTest::keyClick(evaluate, Qt::Key_Return);
    ASSERT_FALSE(evaluate->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), control("CommandSaveEval"));

    // An SNN run the same way.
    answerDialog(dataFile("set.sgm", hvsFileText(window->workbench().network(), DecimalSymbol::Point)));
    control<QPushButton>("CommandOpenSgm")->click();
    auto* snn = control<QPushButton>("CommandEvaluateSNN");
    ASSERT_TRUE(snn->isVisible());
    snn->setFocus();
    QTest::keyClick(snn, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), control("CommandSaveEval"));

    // A build that fails leaves Save hidden: the selection is the next step.
    openTraining(dataFile("clash.vpo", "0 0 1\r\n1 1 1\r\n1 1 0\r\n2 0 0\r\n"));
    build->setFocus();
    QTest::keyClick(build, Qt::Key_Return);
    // The vector `1 1` stands in the file once with 1 and once with 0. The build cannot part the
    // two and ends with a single message.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), control("HScrollNumEx"));
}

TEST_F(WindowInUse, AfterALoadTheFocusIsOnTheNextStepOfThePanelJustFilled) {
    const auto training = dataFile("set.vpo", vpoText(20, 20, 2));
    const NetworkWeights pnn = lumora::testing::networkOf(lumora::testing::layerOf(1, 3, {1, 1, 1}),
                                                          lumora::testing::layerOf(1, 2, {-0.5f, 1}),
                                                          lumora::testing::layerOf(1, 2, {-0.5f, 1}));
    const auto hvs = dataFile("set.hvs", hvsFileText(pnn, DecimalSymbol::Point));
    const auto sgm = dataFile("set.sgm", hvsFileText(pnn, DecimalSymbol::Point));
    // A control that none of the cases expects to end on, so a load that does not move the focus
    // is noticed.
    const auto notepad = control("LabelInputFilename(1)");
    struct LoadCase {
        const char* what;
        std::function<void()> load;
        const char* focused;
    };
    // Returns an action to be run later. The file and the command are captured by value because
    // the parameters are gone by then.
    const auto clickWith = [this](const std::filesystem::path& file, const char* command) {
        return [this, file, command] {
            answerDialog(file);
            control<QPushButton>(command)->click();
        };
    };
    // The order matters, as the cases share one window and each builds on what is loaded: the
    // first hvs network finds no test set, the case after it brings one, and from then on each
    // network can be evaluated at once.
    const std::vector<LoadCase> cases{
        {"Open to Build", clickWith(training, "CommandOpenData"), "CommandBuild"},
        {"a training file named at start", [&] { window->openStartFile(training); }, "CommandBuild"},
        {"an hvs network without a test set", clickWith(hvs, "CommandOpenWeights"), "CommandOpenTest"},
        {"Open to test after an hvs network", clickWith(training, "CommandOpenTest"), "CommandEvaluatePNN"},
        {"an sgm network with a test set", clickWith(sgm, "CommandOpenSgm"), "CommandEvaluateSNN"},
        {"Open to test after an sgm network", clickWith(training, "CommandOpenTest"), "CommandEvaluateSNN"},
        {"an hvs network named at start", [&] { window->openStartFile(hvs); }, "CommandEvaluatePNN"},
    };
    for (const auto& [what, load, focused] : cases) {
        SCOPED_TRACE(what);
        // Put back before each load, or the focus left by one case could pass for the result of
        // the next.
        notepad->setFocus();
        load();
        ASSERT_TRUE(platform.messages.empty()) << platform.messages.front().text.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), control(focused));
    }

    // A refused file leaves the focus where it was.
    auto* open = control<QPushButton>("CommandOpenData");
    open->setFocus();
    answerDialog(dataFile("bad.vpo", "not a vector\r\n"));
    open->click();
    ASSERT_FALSE(platform.messages.empty());
    EXPECT_EQ(QApplication::focusWidget(), open);
}

// Builds with an engine that waits until the test lets it go on.
class SlowBuild : public WindowInUse {
protected:
    void SetUp() override {
        WindowInUse::SetUp();
        // The slow engine takes the file name that the program loads. placeEngine() is not called
        // as well, since copy_file fails when the target exists.
        std::filesystem::copy_file(SLOW_ENGINE_PATH, engineFile());
        openTraining(dataFile("set.vpo", vpoText(3, 3, 2)));
    }

    std::filesystem::path engineFile() const { return app.path() / engineLibraryFileName(); }

    // Lets the engine that the window loaded end its build.
    void releaseEngine() const {
        // RTLD_NOLOAD gives a handle only to a library that is already loaded, so the call reaches
        // the very engine the window is using. It is null if the window has loaded none.
        void* engine = dlopen(engineFile().c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(engine, nullptr);
        reinterpret_cast<void (*)()>(dlsym(engine, "SlowEngineRelease"))();
        // Gives back the reference taken by dlopen above; the window's own keeps the engine
        // loaded.
        dlclose(engine);
    }
    // Runs `step` in the window's event loop while the build runs.
    static void during(int milliseconds, std::function<void()> step) {
        QTimer::singleShot(std::chrono::milliseconds(milliseconds), std::move(step));
    }
    // Blocks until the build has ended, so a step planned with during() has to release the engine.
    void build() { control<QPushButton>("CommandBuild")->click(); }
};

// Counts the paint events of a control.
class PaintCount final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // False lets the event go on to the control, which still paints itself.
        return false;
    }
};

TEST_F(SlowBuild, TheWindowPaintsAndTheElapsedTimeCountsWhileTheEngineWorks) {
    auto* elapsed = control<QLabel>("LabelElapsed");
    auto* wait = control<QLabel>("LabelWait");
    PaintCount paints;
    elapsed->installEventFilter(&paints);
    QStringList seen;
    bool waiting = false;
    // The two looks are a second apart, so the clock must have moved on by the second one, for
    // instance from 0:01 to 0:02. The first also checks that the window is locked while its time
    // and notice are in view.
    during(1600, [&] {
        seen << elapsed->text();
        waiting = !window->isEnabled() && wait->isVisible() && elapsed->isVisible();
    });
    during(2600, [&] {
        seen << elapsed->text();
        releaseEngine();
    });
    build();
    // Both steps have to have run inside build(); with fewer entries the lines below would read
    // past the list.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_THAT(seen[0].toStdString(), ::testing::MatchesRegex("0:0[0-9]"));
    EXPECT_THAT(seen[1].toStdString(), ::testing::MatchesRegex("0:0[0-9]"));
    // Comparing the texts works because both have the form checked above, so only the last digit
    // can differ.
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_GE(paints.paints, 2);
    EXPECT_TRUE(waiting);
    // Greyed with the disabled window it would be hard to read.
    EXPECT_EQ(wait->palette().color(QPalette::Disabled, QPalette::WindowText),
              wait->palette().color(QPalette::Active, QPalette::WindowText));

    // Everything after the build as after any build.
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(elapsed->isVisible());
    EXPECT_FALSE(wait->isVisible());
    EXPECT_EQ(window->workbench().network().layer(1).rows, 2);
    EXPECT_EQ(windowControl<GridView>(*window, indexed("GridNN", 1))->grid().rows(), 3);
    EXPECT_TRUE(platform.questions.isEmpty());
}

TEST_F(SlowBuild, ClosingDuringABuildAsksAndEndsTheProgramOnceTheBuildIsDone) {
    // The refusal comes first, since the window has to stay open for the second round.
    for (const bool end : {false, true}) {
        SCOPED_TRACE(end);
        platform.questions.clear();
        bool shownAfterClose = false;
        during(300, [&] {
            // close() returns while the build is still running and the question is open, so the
            // window must still be there on the next line.
            window->close();
            shownAfterClose = window->isVisible();
            // Answered before the engine is let go: the answer is kept and acted on only when the
            // build has ended.
            platform.answerQuestion(end);
            releaseEngine();
        });
        // 2 in the first round and 3 in the second: setting a value the bar already has would
        // signal no change.
        control<QScrollBar>("HScrollNumEx")->setValue(2 + (end ? 1 : 0));  // offers Build again
        build();
        EXPECT_EQ(platform.questions.size(), 1);
        EXPECT_TRUE(shownAfterClose);
        EXPECT_EQ(window->isVisible(), !end);
        EXPECT_EQ(control("FrameBuildInterno")->isVisible(), !end);
    }
}

// The question asked during a build says so while the build runs; once the
// build is done it asks about ending now, and the window shows the network
// and its time meanwhile.
TEST_F(SlowBuild, AQuestionLeftOpenAsksAnewOnceTheBuildIsDone) {
    for (const bool end : {false, true}) {
        SCOPED_TRACE(end);
        platform.questions.clear();
        platform.questionUpdates.clear();
        QString elapsedAtEnd;
        during(300, [&] {
            window->close();
            // The engine ends without an answer having been given, which is what tells this test
            // from the one before.
            releaseEngine();
        });
        control<QScrollBar>("HScrollNumEx")->setValue(2 + (end ? 1 : 0));
        build();
        // build() has returned with the question still open: it does not hold up the end of the
        // build.
        ASSERT_TRUE(platform.questionOpen());
        EXPECT_EQ(platform.questions, QStringList{QString::fromLatin1(kEndAfterBuildQuestion)});
        // The open question is reworded, not asked a second time, so `questions` still has its
        // single entry.
        EXPECT_EQ(platform.questionUpdates, QStringList{QString::fromLatin1(kEndNowQuestion)});
        // No clock runs behind the question.
        EXPECT_FALSE(control("LabelElapsed")->isVisible());
        EXPECT_FALSE(control("LabelWait")->isVisible());
        EXPECT_TRUE(control("FrameBuildInterno")->isVisible());
        EXPECT_TRUE(window->isEnabled());

        // Nothing is running any more, so the answer takes effect at once.
        platform.answerQuestion(end);
        EXPECT_EQ(window->isVisible(), !end);
        if (!end) {
            // A close after a build ends the program at once.
            EXPECT_FALSE(platform.questionOpen());
        }
    }
}

TEST(WorkAside, TheCallingThreadHandlesItsEventsUntilTheWorkHasEnded) {
    // Atomic, because the working thread writes it while the ticks read it on the calling thread.
    // `ticks` needs no such care, as only the calling thread touches it.
    std::atomic<bool> done{false};
    int ticks = 0;
    bool doneAtATick = false;
    // Returns only when the work has ended, so the lambdas may refer to the test's locals.
    runAsideWhileEventsRun(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(350));
            done = true;
        },
        std::chrono::milliseconds(50), [&] {
            ++ticks;
            doneAtATick = doneAtATick || done;
        });
    EXPECT_TRUE(done);
    // 350 ms of work at a tick every 50 ms leave room for about seven; two are asked for, so a
    // busy machine does not fail the test.
    EXPECT_GE(ticks, 2);
    // Quick work ends the wait too, and a failure reaches the caller.
    runAsideWhileEventsRun([] {}, std::chrono::milliseconds(50), {});
    // The exception is thrown on the other thread, where it would end the program if it were not
    // caught there and passed on to the caller.
    EXPECT_THROW(runAsideWhileEventsRun([] { throw std::bad_alloc(); }, std::chrono::milliseconds(50), {}),
                 std::bad_alloc);
}

TEST(WorkAside, ElapsedTimeReadsMinutesAndSeconds) {
    using std::chrono::seconds;
    // The leading part is not padded and the parts after it have two digits: 725 s is 12 * 60 + 5,
    // so 12:05. Hours appear only when needed: 3723 s is 3600 + 2 * 60 + 3, so 1:02:03.
    for (const auto& [elapsed, text] : {std::pair{seconds(0), "0:00"}, std::pair{seconds(42), "0:42"},
                                        std::pair{seconds(725), "12:05"}, std::pair{seconds(3723), "1:02:03"}})
        EXPECT_EQ(elapsedText(elapsed), QString::fromLatin1(text)) << elapsed.count();
}

}  // namespace
}  // namespace lumora
