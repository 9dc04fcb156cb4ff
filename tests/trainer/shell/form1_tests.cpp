// The main window: layout, check boxes, tool tips, hover borders and the
// help entries with their text viewer.
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <set>
#include <utility>
#include <vector>

#include "shell/tool_tips.h"
#include "shell_fixture.h"

namespace lumora {
namespace {

using lumora::testing::qpath;
using lumora::testing::readFile;
using lumora::testing::ShellTest;

// Drives a started main window inside the test process and reads its widgets back. SetUp starts
// the window, the helpers send it mouse events or look up its controls, and the tests compare
// texts, places, visibility and stored flags with what they expect. Messages, opened documents,
// text editor starts and file dialogs end up in lists of the inherited platform object.
// HelpEntries puts two help documents in place before the same start. Events go through sendEvent,
// which returns only after the widget has handled them, so a check can follow at once without an
// event loop.
class Window : public ShellTest {
protected:
    void SetUp() override {
        window = startQuietly();
        // A fatal failure in SetUp makes googletest skip the test body, so the tests and helpers
        // can use window without a null check.
        ASSERT_NE(window, nullptr);
    }

    // Searches the whole widget tree and gives null for a name this window lacks. The layout test
    // asserts on that, while the tool tip test uses it to pass over table entries without a
    // control.
    QWidget* control(const QString& name) const { return window->findChild<QWidget*>(name); }
    QLabel* label(const char* name) const { return window->findChild<QLabel*>(QString::fromLatin1(name)); }

    // The point is in the widget's own coordinates; the default lies just inside its top left
    // corner. The event goes straight to the given widget with no hit test, so a caller aiming at
    // a frame or the background has to pick a point that no child covers. With no button held, Qt
    // hands a move only to widgets that track the mouse and to application event filters.
    void movePointerOver(QWidget* widget, QPoint at = {2, 2}) const {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    // Sends the press and the release to the middle of the widget, so a control may act on either
    // one. The release has NoButton as its button state because that argument describes the state
    // after the event. A hidden widget gets the events too, so visibility needs a check of its
    // own.
    void clickOn(QWidget* widget) const {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }

    // The labels that take a border under the pointer, as this window has them.
    std::vector<QLabel*> hoverLabels() const {
        std::vector<QLabel*> labels;
        for (const auto& name : hoverLabelNames()) {
            // A name without a label in this window is passed over, so the result can be shorter
            // than the list of names. The hover test pins the count at 23 so that a lost label
            // doesn't go unnoticed.
            if (auto* hover = window->findChild<QLabel*>(QString::fromStdString(name))) labels.push_back(hover);
        }
        return labels;
    }

    // Object names of the hover labels that have a border now.
    QStringList borderedLabels() const {
        QStringList names;
        for (QLabel* hover : hoverLabels()) {
            // Only hover labels are looked at, so an empty result says nothing about frames on
            // other widgets. The names keep the order of hoverLabelNames.
            if (hover->frameShape() != QFrame::NoFrame) names << hover->objectName();
        }
        return names;
    }

    // The controls that had a tool tip once the window was ready, with it.
    std::vector<std::pair<QWidget*, QString>> startingToolTips() const {
        std::vector<std::pair<QWidget*, QString>> tips;
        // The search covers nested children as well, so controls inside the frames are included.
        // The texts are copies and stay as they were when later clicks change the tips; the
        // pointers hold only as long as the window does.
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->toolTip().isEmpty()) tips.emplace_back(widget, widget->toolTip());
        }
        return tips;
    }

    // Opens the shown topic in the text editor and returns the file it went to.
    QString topicFileOpened() {
        // Emptied first, so that a path found afterwards comes from this click and not an earlier
        // one. An empty result means no editor was started. A successful click also closes the
        // text box, so a caller who needs it afterwards has to open an entry again.
        platform.editedFiles.clear();
        clickOn(windowControl<QLabel>(*window, "LabelNotepad"));
        return platform.editedFiles.isEmpty() ? QString() : platform.editedFiles.back();
    }

    bool textBoxShown() const {
        // True only if all three controls are on screen. False can mean that just one is missing,
        // which is why the closing test checks them one by one. isVisible also needs the window
        // itself to be shown.
        return windowControl<QPlainTextEdit>(*window, "Text1")->isVisible() && windowControl<QLabel>(*window, "LabelClose")->isVisible() && windowControl<QLabel>(*window, "LabelNotepad")->isVisible();
    }

    // As a member of the derived fixture, the window is destroyed before whatever ShellTest itself
    // holds.
    std::unique_ptr<Form1> window;
};

TEST_F(Window, ControlsSitAtTheirFixedPlaces) {
    EXPECT_EQ(window->size(), QSize(785, 585));
    // The tables give places in their own units, and pixelRect turns them into the pixels that
    // geometry reports, relative to the control's parent.
    for (const auto& placed : kTopBand) {
        QWidget* const widget = control(qtext(placed.name));
        ASSERT_NE(widget, nullptr) << placed.name;
        EXPECT_EQ(widget->geometry(), pixelRect(placed.place)) << placed.name;
    }
    for (const auto& work : kWorkFrames) {
        auto* const frame = window->findChild<QGroupBox*>(qtext(work.name));
        ASSERT_NE(frame, nullptr) << work.name;
        EXPECT_EQ(frame->geometry(), pixelRect(work.place));
        EXPECT_EQ(frame->title(), qtext(work.caption));
        EXPECT_TRUE(frame->isVisible());
        // Searched from the frame and not from the window, so an inner frame that sits in the
        // wrong work frame is not found.
        auto* const inner = frame->findChild<QFrame*>(qtext(work.innerName));
        ASSERT_NE(inner, nullptr) << work.innerName;
        // isHidden looks at the widget's own state, while isVisible would also be false because of
        // a hidden parent.
        EXPECT_TRUE(inner->isHidden());
    }
    for (const auto& entry : kShowEntries) {
        QLabel* const shown = windowControl<QLabel>(*window, indexed("LabelSHOW", static_cast<std::size_t>(entry.index)));
        // The object name carries the index in round brackets, as in LabelSHOW(5). The hover test
        // compares with names of this form.
        EXPECT_EQ(shown->objectName(), QString::fromStdString(indexedName("LabelSHOW", entry.index)));
        EXPECT_EQ(shown->text(), qtext(entry.caption));
        EXPECT_EQ(shown->geometry(), pixelRect(entry.place));
    }
    EXPECT_TRUE(windowControl<QLabel>(*window, indexed("LabelSHOW", 2))->isHidden());
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelEXPLAIN", 9))->text(), QStringLiteral("build"));
    EXPECT_EQ(windowControl<QPushButton>(*window, "CommandExit")->text(), QStringLiteral("Exit"));
    EXPECT_FALSE(windowControl<QLabel>(*window, "ImageLogo")->pixmap().isNull());
    // The casts give the braced list one element type; with both QPlainTextEdit and QLabel
    // pointers in it, the loop would not compile.
    for (QWidget* hidden : {static_cast<QWidget*>(windowControl<QPlainTextEdit>(*window, "Text1")), static_cast<QWidget*>(windowControl<QLabel>(*window, "LabelClose")),
                            static_cast<QWidget*>(windowControl<QLabel>(*window, "LabelNotepad")),
                            static_cast<QWidget*>(windowControl<QLabel>(*window, indexed("LabelInputFilename", 1)))}) {
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    }
}

struct FrameSwitch {
    const char* box;
    const char* frame;
    // The settings key that holds "1" while the frame is shown and "0" while it is not.
    const char* key;
    // Both tips name what the next click will do, so the tip for a checked box speaks of
    // unchecking.
    const char* checkedTip;
    const char* uncheckedTip;
};

TEST_F(Window, FrameBoxesSwitchTheirFramesStoreTheirKeysAndSayWhatTheyDo) {
    const FrameSwitch switches[] = {
        {"Check1", "FrameShow", kCheck1Key, "Uncheck to hide Show frame", "Check to see Show frame"},
        {"Check2", "FrameExplain", kCheck2Key, "Uncheck to hide Explain frame",
         "Check to see Explain frame"},
    };
    for (const auto& s : switches) {
        QCheckBox* const box = windowControl<QCheckBox>(*window, s.box);
        QGroupBox* const frame = windowControl<QGroupBox>(*window, s.frame);
        // The first click has to hide the frame, so the test relies on both boxes being checked at
        // the start. The second click brings box, frame and key back to that state before the next
        // pair is tried.
        box->click();
        EXPECT_FALSE(frame->isVisible()) << s.key;
        EXPECT_EQ(stored(s.key), QStringLiteral("0"));
        EXPECT_EQ(box->toolTip(), QString::fromLatin1(s.uncheckedTip));
        box->click();
        EXPECT_TRUE(frame->isVisible()) << s.key;
        EXPECT_EQ(stored(s.key), QStringLiteral("1"));
        EXPECT_EQ(box->toolTip(), QString::fromLatin1(s.checkedTip));
    }
    // A label inside FrameShow has to come back with its frame after the frame was hidden.
    EXPECT_TRUE(windowControl<QLabel>(*window, indexed("LabelSHOW", 5))->isVisible());
}

TEST_F(Window, ToolTipsOffThenOnRestoreEachControlsTip) {
    // Taken before the first click, since the checks further down compare with these starting
    // texts.
    const auto registry = startingToolTips();
    ASSERT_FALSE(registry.empty());
    std::set<QString> registered;
    // Inside this loop the name control means the bound widget and hides the fixture's control()
    // method; the loop over the design table calls the method again.
    for (const auto& [control, text] : registry) {
        registered.insert(control->objectName());
        EXPECT_EQ(text, qtext(controlToolTip(control->objectName().toStdString())))
            << control->objectName().toStdString();
    }
    // Every control of the design table that this window has is registered.
    for (const auto& tip : controlToolTips()) {
        if (control(qtext(tip.control)) != nullptr) {
            EXPECT_TRUE(registered.count(qtext(tip.control))) << tip.control;
        }
    }

    windowControl<QCheckBox>(*window, "Check3")->click();
    EXPECT_EQ(stored(kCheck3Key), QStringLiteral("0"));
    for (const auto& [control, text] : registry) {
        // Check3 is left out because its own tip stays while the others are empty, and then says
        // how to bring them back.
        if (control != windowControl<QCheckBox>(*window, "Check3")) {
            EXPECT_TRUE(control->toolTip().isEmpty());
        }
    }
    EXPECT_EQ(windowControl<QCheckBox>(*window, "Check3")->toolTip(), QStringLiteral("Check to enable tool tips"));

    windowControl<QCheckBox>(*window, "Check1")->click();  // a frame box's own tip follows its clicks even now
    EXPECT_EQ(windowControl<QCheckBox>(*window, "Check1")->toolTip(), QStringLiteral("Check to see Show frame"));
    // A second click puts Check1 and its frame back as they were before the tips are switched on
    // again.
    windowControl<QCheckBox>(*window, "Check1")->click();

    windowControl<QCheckBox>(*window, "Check3")->click();
    EXPECT_EQ(stored(kCheck3Key), QStringLiteral("1"));
    for (const auto& [control, text] : registry) {
        if (control != windowControl<QCheckBox>(*window, "Check3")) {
            // Compared with the snapshot from before the clicks, so a text that Check1's own
            // clicks set in between must not survive here.
            EXPECT_EQ(control->toolTip(), text);
        }
    }
    EXPECT_EQ(windowControl<QCheckBox>(*window, "Check3")->toolTip(), QStringLiteral("Uncheck to disable tool tips"));
    EXPECT_EQ(windowControl<QCheckBox>(*window, "Check1")->toolTip(), QStringLiteral("Check to see Show frame"));
}

TEST_F(Window, HoverBorderMovesBetweenLabelsAndLeavesOnFramesAndTheBackground) {
    ASSERT_EQ(hoverLabels().size(), 23u);
    movePointerOver(windowControl<QLabel>(*window, indexed("LabelSHOW", 5)));
    EXPECT_EQ(borderedLabels(), QStringList{QStringLiteral("LabelSHOW(5)")});
    // The pointer goes straight from label to label and no leave event is sent, so the move over
    // the second label has to take the border off the first.
    movePointerOver(windowControl<QLabel>(*window, indexed("LabelEXPLAIN", 7)));
    EXPECT_EQ(borderedLabels(), QStringList{QStringLiteral("LabelEXPLAIN(7)")});
    // The Exit button changes nothing.
    movePointerOver(windowControl<QPushButton>(*window, "CommandExit"));
    EXPECT_EQ(borderedLabels(), QStringList{QStringLiteral("LabelEXPLAIN(7)")});
    // Onto the Explain frame, beside its labels.
    movePointerOver(windowControl<QGroupBox>(*window, "FrameExplain"), {5, windowControl<QGroupBox>(*window, "FrameExplain")->height() - 4});
    EXPECT_TRUE(borderedLabels().isEmpty());

    // Gives a label its border again, so that the next move has something to remove.
    movePointerOver(windowControl<QLabel>(*window, indexed("LabelSHOW", 0)));
    movePointerOver(window.get(), {300, 5});  // the background between FrameShow and the logo
    EXPECT_TRUE(borderedLabels().isEmpty());

    // Shown by the panels once their files are loaded.
    windowControl<QLabel>(*window, indexed("LabelTestFilename", 1))->show();
    windowControl<QLabel>(*window, indexed("LabelInputFilename", 0))->show();
    movePointerOver(windowControl<QLabel>(*window, indexed("LabelTestFilename", 1)));
    EXPECT_EQ(borderedLabels(), QStringList{QStringLiteral("LabelTestFilename(1)")});
    // This label takes the border off LabelTestFilename(1) without one of its own appearing in the
    // list.
    movePointerOver(windowControl<QLabel>(*window, indexed("LabelInputFilename", 0)));
    EXPECT_TRUE(borderedLabels().isEmpty());

    movePointerOver(windowControl<QLabel>(*window, indexed("LabelSHOW", 1)));
    clickOn(windowControl<QLabel>(*window, indexed("LabelSHOW", 1)));
    // A text edit gets its mouse events through its viewport, a child widget, so the move has to
    // go there and not to Text1 itself.
    movePointerOver(windowControl<QPlainTextEdit>(*window, "Text1")->viewport());
    EXPECT_TRUE(borderedLabels().isEmpty());
}

// Has documents for two entries only: SHOW_01.txt belongs to LabelSHOW(1) and EXPL_07.txt to
// LabelEXPLAIN(7). They are written before Window::SetUp, so they are there whether they are read
// at the start or on a click.
class HelpEntries : public Window {
protected:
    void SetUp() override {
        app.write("SHOW_01.txt", "LIMITATIONS\r\nAt most 10001 rows.\r\n");
        app.write("EXPL_07.txt", "STRIPS\r\nStrip1 and Strip0.\r\n");
        Window::SetUp();
    }
};

TEST_F(HelpEntries, ShowAndExplainEntriesFillTheTextBox) {
    clickOn(windowControl<QLabel>(*window, indexed("LabelSHOW", 1)));
    EXPECT_TRUE(textBoxShown());
    // The file has \r\n line ends, while the box holds plain \n.
    EXPECT_EQ(windowControl<QPlainTextEdit>(*window, "Text1")->toPlainText(), QStringLiteral("LIMITATIONS\nAt most 10001 rows.\n"));
    EXPECT_EQ(windowControl<QPlainTextEdit>(*window, "Text1")->geometry(), pixelRect(kTextBoxPlace));
    EXPECT_TRUE(windowControl<QPlainTextEdit>(*window, "Text1")->isReadOnly());
    // The topic names the file the text editor opens.
    EXPECT_EQ(topicFileOpened(), qpath(app.path() / "LIMITATIONS.txt"));

    // The editor click just before has closed the text box, so this click has to open it again as
    // well as change its text.
    clickOn(windowControl<QLabel>(*window, indexed("LabelEXPLAIN", 7)));
    EXPECT_TRUE(windowControl<QPlainTextEdit>(*window, "Text1")->toPlainText().startsWith(QStringLiteral("STRIPS\nStrip1")));

    clickOn(windowControl<QLabel>(*window, "LabelClose"));
    EXPECT_FALSE(windowControl<QPlainTextEdit>(*window, "Text1")->isVisible());
    EXPECT_FALSE(windowControl<QLabel>(*window, "LabelClose")->isVisible());
    EXPECT_FALSE(windowControl<QLabel>(*window, "LabelNotepad")->isVisible());

    // No document there: an empty box, no message.
    clickOn(windowControl<QLabel>(*window, indexed("LabelEXPLAIN", 2)));
    EXPECT_TRUE(textBoxShown());
    EXPECT_TRUE(windowControl<QPlainTextEdit>(*window, "Text1")->toPlainText().isEmpty());
    EXPECT_TRUE(platform.messages.empty());
    // The fixture writes no document for this entry, yet the editor still gets a file name, so the
    // topic comes from the entry and not from the document's first line.
    EXPECT_EQ(topicFileOpened(), qpath(app.path() / "sgm FILES.txt"));
}

TEST_F(HelpEntries, PdfEntriesGoToTheViewerAndSayWhenItFails) {
    // Opens a text first, so that the end of the test can tell whether the PDF entries left it
    // alone.
    clickOn(windowControl<QLabel>(*window, indexed("LabelSHOW", 1)));
    clickOn(windowControl<QLabel>(*window, indexed("LabelSHOW", 7)));
    EXPECT_EQ(platform.documents, QStringList{qpath(app.path() / "PNN Primer.pdf")});
    EXPECT_TRUE(platform.messages.empty());

    // From here on the platform object refuses to open documents. The same refusal leads to two
    // different messages, depending on whether the file exists.
    platform.documentsOpen = false;
    clickOn(windowControl<QLabel>(*window, indexed("LabelSHOW", 6)));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, QStringLiteral("Glossary.pdf not found or Adobe Acrobat not available"));
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::None);
    // The document is there, but nothing opens it: the message says why.
    app.write("Glossary.pdf", "%PDF-1.4\n");
    clickOn(windowControl<QLabel>(*window, indexed("LabelSHOW", 6)));
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_TRUE(platform.messages[1].text.startsWith(QStringLiteral("No program to open PDF files is installed")));
    EXPECT_FALSE(platform.messages[1].text.contains(QStringLiteral("not found")));
    // The shown text stays.
    EXPECT_TRUE(textBoxShown());
    // Three PDF clicks later the topic is still the one of LabelSHOW(1), so they changed neither
    // the text nor the file name behind it.
    EXPECT_EQ(topicFileOpened(), qpath(app.path() / "LIMITATIONS.txt"));
}

TEST_F(HelpEntries, OpenWithNotepadWritesTheTopicFileOnceAndStartsTheEditor) {
    clickOn(windowControl<QLabel>(*window, indexed("LabelEXPLAIN", 7)));
    clickOn(windowControl<QLabel>(*window, "LabelNotepad"));
    const auto topicFile = app.path() / "STRIPS.txt";
    // The box text goes back to \r\n line ends and gets one more line end, hence the two at the
    // end.
    EXPECT_EQ(readFile(topicFile), "STRIPS\r\nStrip1 and Strip0.\r\n\r\n");
    EXPECT_EQ(platform.editedFiles, QStringList{qpath(topicFile)});
    EXPECT_FALSE(textBoxShown());

    // Edited in the editor, then opened again: the edit is what opens.
    app.write("STRIPS.txt", "my notes\r\n");
    clickOn(windowControl<QLabel>(*window, indexed("LabelEXPLAIN", 7)));
    clickOn(windowControl<QLabel>(*window, "LabelNotepad"));
    // A topic file that already exists is opened as it is and not written again; otherwise the
    // help text would replace the user's notes.
    EXPECT_EQ(readFile(topicFile), "my notes\r\n");
    EXPECT_EQ(platform.editedFiles.size(), 2);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(HelpEntries, WithAWorkFolderOfTheirOwnTopicFilesAndDialogsGoThere) {
    // The installed layout: documents read from one folder, the topic file
    // and the data dialogs in the user's folder, created on first use.
    const ProgramFolders folders{app.path(), app.path(), scratch.path() / "user" / "LumoraZorv21"};
    const auto installed = std::make_unique<Form1>(
        Form1Services{platform, settings, folders, DecimalSymbol::Point, GroupingSymbol::Comma});
    // This window is built directly and not through startQuietly, so the test has to call
    // prepareWindowLists itself before it uses the entries.
    installed->prepareWindowLists();
    clickOn(windowControl<QLabel>(*installed, indexed("LabelEXPLAIN", 7)));
    EXPECT_EQ(windowControl<QPlainTextEdit>(*installed, "Text1")->toPlainText(), QStringLiteral("STRIPS\nStrip1 and Strip0.\n"));
    clickOn(windowControl<QLabel>(*installed, "LabelNotepad"));
    EXPECT_EQ(readFile(folders.work / "STRIPS.txt"), "STRIPS\r\nStrip1 and Strip0.\r\n\r\n");
    EXPECT_FALSE(std::filesystem::exists(app.path() / "STRIPS.txt"));
    EXPECT_EQ(platform.editedFiles, QStringList{qpath(folders.work / "STRIPS.txt")});

    // The answer has to be queued before the click that asks for it. Cancelling loads nothing, but
    // the request is still recorded, and that is what the test looks at.
    platform.dialogAnswers.push_back({FileDialogOutcome::Cancelled, {}});
    windowControl<QPushButton>(*installed, "CommandOpenData")->click();
    ASSERT_EQ(platform.dialogRequests.size(), 1u);
    EXPECT_EQ(platform.dialogRequests[0].fileName, qpath(folders.work / "DATA" / "*.vpo"));
}

TEST_F(HelpEntries, TopicFileThatCannotBeWrittenIsReportedAndNoEditorStarts) {
    // A work folder below a plain file can be neither created nor written.
    app.write("plain", "");
    ProgramFolders folders = singleFolder(app.path());
    // A folder can't be made below a regular file whatever rights the user has, so the failure
    // doesn't depend on permissions.
    folders.work = app.path() / "plain" / "work";
    const auto moved = std::make_unique<Form1>(
        Form1Services{platform, settings, folders, DecimalSymbol::Point, GroupingSymbol::Comma});
    moved->prepareWindowLists();
    clickOn(windowControl<QLabel>(*moved, indexed("LabelSHOW", 3)));
    clickOn(windowControl<QLabel>(*moved, "LabelNotepad"));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text,
              QStringLiteral("Could not write ") + qpath(folders.work / "PURPOSE.txt"));
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::None);
    EXPECT_TRUE(platform.editedFiles.isEmpty());
    // The text stays on screen.
    EXPECT_FALSE(windowControl<QPlainTextEdit>(*moved, "Text1")->isHidden());
}

TEST_F(Window, ExitClosesTheWindow) {
    windowControl<QPushButton>(*window, "CommandExit")->click();
    // Closing only hides the window here. The fixture still owns the object, so it can be asked
    // afterwards.
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace lumora
