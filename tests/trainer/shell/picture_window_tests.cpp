// The picture windows: "Picture" after a build of a 2-D problem and
// "Outputs picture" after an SNN run open one window each, which follows
// the window's steps and saves through the platform's save dialog.
#include <gmock/gmock.h>

#include <functional>

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "generator/vpo_forge.h"
#include "panel_fixture.h"
#include "pictures/network_picture.h"
#include "pictures/outputs_picture.h"
#include "pictures/picture_layout.h"
#include "shell/picture_window.h"
#include "shell/window_zoom.h"
#include "support/network_fixtures.h"
#include "support/vpo_text.h"
#include "weights/weight_writer.h"

namespace lumora {
namespace {

using lumora::testing::layerOf;
using lumora::testing::networkOf;
using lumora::testing::PanelTest;
using lumora::testing::qpath;
using lumora::testing::vpoText;

// Presses the main window's buttons to load data, build or evaluate, opens the picture windows and
// checks what they show, where they stand and what they save. Network pictures are compared with
// an image the test draws itself from the workbench's current subject, and the outputs picture by
// counting dark pixels in one column. File dialogs take their answers from a queue, so an answer
// has to be queued before the click that uses it. Some tests replace the available screen area,
// which TearDown puts back.
class PictureWindows : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // copy_file refuses to overwrite by default, so a second call for the same folder would
        // throw. A test that starts the window again can rely on the copy already there.
        placeEngine();
    }
    void TearDown() override {
        // The screen area is set through a free function and not through the fixture, so without
        // this it would carry over to the next test in the process.
        setAvailableScreenArea(std::nullopt);
        PanelTest::TearDown();
    }

    // The same seed gives the same file, and the redraw test uses the seeds 1 and 7 to get two
    // different training sets. The table has two inputs because the network picture exists only
    // for input dimension 2.
    std::filesystem::path xorFile(const std::string& name, std::uint32_t seed) const {
        UniformSource random(seed);
        return dataFile(name, xorFileText(XorTable(2), 1, DecimalSymbol::Point, random));
    }

    // Reaches the main window's buttons; those of a picture window are looked up in that window.
    void click(const char* name) { windowControl<QPushButton>(*window, name)->click(); }

    // Null until the picture has been opened for the first time. The picture windows are children
    // of the main window and are destroyed with it.
    PictureWindow* pictureWindow(const char* name) const { return window->findChild<PictureWindow*>(name); }

    // The network picture of the window's current network and training
    // set, as lumora-cli draws it.
    QImage expectedNetworkPicture(QSize size) const {
        const auto subject = window->workbench().networkPictureSubject();
        // ASSERT_TRUE is not possible here, as it returns without a value and this method returns
        // an image.
        EXPECT_TRUE(subject && subject->vectors);
        const NetworkPictureInput input{*subject->network, *subject->vectors, subject->build, DecimalSymbol::Point,
                                        "Network " + subject->networkName + " over " + subject->vectorsName};
        QImage image(size, QImage::Format_RGB32);
        // A new QImage has undefined pixels, and the comparison with the shown image is exact, so
        // the background has to be filled first.
        image.fill(Qt::white);
        QPainter painter(&image);
        paintNetworkPicture(painter, size, input);
        return image;
    }
};

TEST_F(PictureWindows, NetworkPictureOpensOnceAndFollowsTheBuilds) {
    openTraining(xorFile("first.vpo", 1));
    click("CommandBuild");
    ASSERT_TRUE(windowControl<QPushButton>(*window, "CommandPicture")->isVisible());
    click("CommandPicture");
    PictureWindow* picture = pictureWindow("NetworkPictureWindow");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    // Not modal, so the main window can still be used while the picture is open; the following
    // steps depend on that.
    EXPECT_FALSE(picture->isModal());
    ASSERT_TRUE(picture->showsPicture());
    const QImage first = picture->shownImage();
    // Drawn at the size of the shown image, because pictures of different sizes are never equal.
    EXPECT_EQ(first, expectedNetworkPicture(first.size()));

    // A moved bar puts the network out of date: the window says so.
    windowControl<QScrollBar>(*window, "HScrollNumEx")->setValue(1);
    EXPECT_FALSE(picture->showsPicture());
    EXPECT_THAT(picture->note().toStdString(), ::testing::HasSubstr("out of date"));
    EXPECT_THAT(picture->note().toStdString(), ::testing::HasSubstr("Build again"));
    EXPECT_FALSE(windowControl<QPushButton>(*picture, "CommandSavePicture")->isEnabled());

    // Another training set and a new build: the open window redraws.
    openTraining(xorFile("second.vpo", 7));
    click("CommandBuild");
    ASSERT_TRUE(picture->showsPicture());
    const QImage second = picture->shownImage();
    // Without this, a window that kept its old picture could only be caught by the comparison with
    // the expected drawing.
    EXPECT_NE(second, first);
    EXPECT_EQ(second, expectedNetworkPicture(second.size()));

    // A second click raises the same window.
    click("CommandPicture");
    EXPECT_EQ(window->findChildren<PictureWindow*>().size(), 1);

    // A network of three inputs has no picture, and is not out of date.
    const NetworkWeights three = networkOf(layerOf(1, 4, {-1, 1, 1, 1}), layerOf(1, 2, {-0.5f, 1}),
                                           layerOf(1, 2, {-0.5f, 1}));
    answerDialog(dataFile("three.hvs", hvsFileText(three, DecimalSymbol::Point)));
    click("CommandOpenWeights");
    // The button disappears, but the window that is already open stays and explains itself in its
    // note.
    EXPECT_FALSE(windowControl<QPushButton>(*window, "CommandPicture")->isVisible());
    EXPECT_FALSE(picture->showsPicture());
    EXPECT_THAT(picture->note().toStdString(), ::testing::HasSubstr("no network of input dimension 2"));
}

TEST_F(PictureWindows, EscapeCtrlWAndTheCloseButtonCloseAPictureWindow) {
    openTraining(xorFile("xor.vpo", 1));
    click("CommandBuild");
    struct CloseCase {
        const char* how;
        std::function<void(PictureWindow&)> close;
    };
    const std::vector<CloseCase> cases{
        {"Escape", [](PictureWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"Ctrl+W", [](PictureWindow& w) { QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier); }},
        {"Close", [](PictureWindow& w) { windowControl<QPushButton>(w, "CommandClosePicture")->click(); }},
    };
    for (const auto& [how, close] : cases) {
        SCOPED_TRACE(how);
        // Opens the picture again in each round, so a window closed in one way also has to come
        // back for the next. It is looked up afresh, since the old pointer need not be valid.
        click("CommandPicture");
        PictureWindow* picture = pictureWindow("NetworkPictureWindow");
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(picture->isVisible());
        // Qt matches shortcuts only in the active window, so the picture window has to be active
        // for the keys to reach it.
        QApplication::setActiveWindow(picture);
        close(*picture);
        EXPECT_FALSE(picture->isVisible());
        // The keys may close the picture window only, not the main window behind it.
        EXPECT_TRUE(window->isVisible());
    }
}

struct PlaceCase {
    const char* what;
    // The main window's rectangle. The picture's window is placed in relation to it.
    QRect owner;
    // Rectangles the picture should not cover, such as a panel in use or the other picture window.
    std::vector<QRect> keepClear;
    QRect available;
    QRect place;
};

TEST(PictureWindowPlace, BesideWhereThereIsRoomElseOverWhatIsNotInUse) {
    // A picture of 700 x 500 (at least 240 x 160) with 20 x 60 around it.
    const PictureWindowParts parts{{700, 500}, {240, 160}, {20, 60}};
    const QRect screen(0, 0, 1920, 1080);
    // In "left, smaller" the 400 pixels leave 380 for the picture; 500 * 380 / 700 is about 271,
    // and 60 more make 331. In "below the other" 1080 - 660 leaves 420, so the picture is 360 high
    // and 504 wide, and the window 524.
    for (const auto& [what, owner, keepClear, available, place] : std::vector<PlaceCase>{
             {"right, whole", {100, 100, 800, 600}, {}, screen, {900, 100, 720, 560}},
             {"left, whole", {1000, 200, 800, 600}, {}, screen, {280, 200, 720, 560}},
             // 400 pixels left, 320 right: the larger side, the picture scaled.
             {"left, smaller", {400, 0, 1200, 900}, {}, screen, {0, 0, 400, 331}},
             // Right of the main window, below the other picture window.
             {"below the other", {100, 100, 800, 600}, {{900, 100, 720, 560}}, screen, {900, 660, 524, 420}},
             // No room beside: over the main window, clear of the panel in use.
             {"over, clear", {145, 169, 981, 761}, {{805, 289, 321, 600}}, {0, 0, 1280, 1024}, {85, 169, 720, 560}},
             {"nowhere", {0, 0, 400, 300}, {{0, 0, 400, 300}}, {0, 0, 400, 300}, {140, 0, 260, 220}},
         }) {
        SCOPED_TRACE(what);
        // In "over, clear" the left edge is 805 - 720 = 85, so the window ends where the panel
        // begins. In "nowhere" nothing is free, and the smallest size goes to the top right
        // corner, at 400 - 260 = 140.
        const QRect chosen = pictureWindowPlace({available, owner, keepClear}, parts);
        EXPECT_EQ(chosen, place);
    }
}

// Both picture windows at the screen sizes people use: on the screen, not
// over each other, clear of the panels they illustrate, and beside the main
// window where the screen has room for them.
struct ScreenCase {
    QSize screen;
    // Checked in both directions: where this is false, the picture has to overlap the main window.
    bool besideMainWindow;
};

TEST_F(PictureWindows, BothPicturesLeaveTheirPanelsAndEachOtherInViewAtEveryScreenSize) {
    for (const auto& [screenSize, beside] : {ScreenCase{{1280, 1024}, false}, ScreenCase{{1920, 1080}, true},
                                             ScreenCase{{3840, 2160}, true}}) {
        SCOPED_TRACE(screenSize.width());
        const QRect screen(QPoint(0, 0), screenSize);
        // The old window goes first and the new one starts only after the area is set, so that it
        // meets the screen of this round from the beginning.
        window.reset();
        setAvailableScreenArea(screen);
        start(acceptedFormat());
        openTraining(xorFile("xor.vpo", 1));
        click("CommandBuild");
        click("CommandPicture");
        const NetworkWeights half = networkOf(layerOf(1, 3, {0, 1, 1}), layerOf(1, 2, {0, 1}), layerOf(1, 2, {0, 0}));
        answerDialog(dataFile("half.sgm", hvsFileText(half, DecimalSymbol::Point)));
        click("CommandOpenSgm");
        answerDialog(dataFile("test.vpo", vpoText(3, 3)));
        click("CommandOpenTest");
        click("CommandEvaluateSNN");
        click("CommandOutputsPicture");
        const PictureWindow* network = pictureWindow("NetworkPictureWindow");
        const PictureWindow* outputs = pictureWindow("OutputsPictureWindow");
        ASSERT_TRUE(network && outputs);
        ASSERT_TRUE(network->isVisible() && outputs->isVisible());
        // A panel's own geometry is relative to its parent, so it is converted to screen
        // coordinates before it is compared with a picture window's frame.
        const auto onScreen = [](const char* name, const Form1& form) {
            const auto* widget = windowControl<QWidget>(form, name);
            return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        };
        // Pairs each picture with the panels it belongs to. The network picture may cover the test
        // panel, and the outputs picture the data and build panels.
        for (const auto& [picture, panels] :
             {std::pair{network, std::vector<const char*>{"FrameData", "FrameBuild"}},
              std::pair{outputs, std::vector<const char*>{"FrameTest"}}}) {
            SCOPED_TRACE(picture->objectName().toStdString());
            const QRect frame = picture->frameGeometry();
            EXPECT_TRUE(screen.contains(frame));
            for (const char* panel : panels) EXPECT_FALSE(frame.intersects(onScreen(panel, *window))) << panel;
            EXPECT_EQ(!frame.intersects(window->frameGeometry()), beside);
            // Smaller than drawn, perhaps, but never less than legible.
            EXPECT_GE(picture->shownImage().width(), 240 * windowZoom(*window));
        }
        EXPECT_FALSE(network->frameGeometry().intersects(outputs->frameGeometry()));
    }
}

TEST_F(PictureWindows, WithoutRoomBesideThePictureKeepsClearOfOpenToBuild) {
    // The main window is already up, so the new area counts from the placing of the picture window
    // on.
    setAvailableScreenArea(QRect(0, 0, 1024, 768));
    openTraining(xorFile("xor.vpo", 1));
    click("CommandBuild");
    click("CommandPicture");
    const PictureWindow* picture = pictureWindow("NetworkPictureWindow");
    ASSERT_NE(picture, nullptr);
    const auto* open = windowControl<QPushButton>(*window, "CommandOpenData");
    // Asks for less than the test above: only this button has to stay free, not the whole data
    // panel.
    EXPECT_FALSE(picture->frameGeometry().intersects(QRect(open->mapToGlobal(QPoint(0, 0)), open->size())));
    EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(picture->frameGeometry()));
}

TEST_F(PictureWindows, PictureWindowsOpenBesideTheMainWindowAndFollowItsZoom) {
    setAvailableScreenArea(QRect(0, 0, 3840, 2160));
    openTraining(xorFile("xor.vpo", 1));
    click("CommandBuild");
    click("CommandPicture");
    PictureWindow* picture = pictureWindow("NetworkPictureWindow");
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->frameGeometry().intersects(window->frameGeometry()));
    EXPECT_TRUE(QRect(0, 0, 3840, 2160).contains(picture->frameGeometry()));

    const auto* save = windowControl<QPushButton>(*picture, "CommandSavePicture");
    // Font and picture size are noted before the zoom, to be compared with the enlarged ones.
    const int font = save->fontInfo().pixelSize();
    const QSize canvas = picture->shownImage().size();
    // The zoom keys are meant for the main window, and the picture window opened last.
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(windowControl<QPushButton>(*window, "CommandOpenData"), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(windowControl<QPushButton>(*window, "CommandOpenData"), Qt::Key_Plus, Qt::ControlModifier);
    ASSERT_EQ(windowZoom(*window), 1.5);
    // Less than the full 1.5, because font sizes are rounded to whole pixels: 13 * 1.5 is 19.5,
    // and 19 still passes.
    EXPECT_GE(save->fontInfo().pixelSize(), font * 1.4);
    const QImage zoomed = picture->shownImage();
    EXPECT_NEAR(zoomed.width(), canvas.width() * 1.5, 12);
    // The picture drawn for its size at factor 1, scaled: its text grows
    // with the window's.
    const QImage atOne = expectedNetworkPicture(QSize(std::lround(zoomed.width() / 1.5),
                                                      std::lround(zoomed.height() / 1.5)));
    const QImage scaled = atOne.scaled(zoomed.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int far = 0;
    // Looks at every third pixel in both directions, about one in nine, and counts those whose
    // grey value differs by more than 90. Smooth scaling blurs edges, so fewer than one sample in
    // 50 may differ: for 1050 x 750 pixels the limit is 1750.
    for (int y = 0; y < zoomed.height(); y += 3)
        for (int x = 0; x < zoomed.width(); x += 3)
            far += std::abs(qGray(zoomed.pixel(x, y)) - qGray(scaled.pixel(x, y))) > 90;
    EXPECT_LT(far, zoomed.width() * zoomed.height() / 9 / 50);
}

TEST_F(PictureWindows, NetworkPictureSavesPngOrSvgByTheChosenName) {
    openTraining(xorFile("xor.vpo", 1));
    click("CommandBuild");
    click("CommandPicture");
    PictureWindow* picture = pictureWindow("NetworkPictureWindow");
    ASSERT_NE(picture, nullptr);
    const QSize shown = picture->shownImage().size();
    // Queues the answer first, because the save dialog takes it during the click.
    const auto save = [&](const std::filesystem::path& file) {
        answerDialog(file);
        windowControl<QPushButton>(*picture, "CommandSavePicture")->click();
    };

    save(app.path() / "DATA" / "net.png");
    // The name offered comes from the training set, xor.vpo, and not from the name the user then
    // chooses.
    EXPECT_EQ(platform.dialogRequests.back().fileName, qpath(app.path() / "DATA" / "xor.png"));
    EXPECT_EQ(platform.dialogRequests.back().mode, FileDialogMode::Save);
    const QImage png(qpath(app.path() / "DATA" / "net.png"));
    // An unreadable file would give an empty image of size 0 x 0, so this also shows that the PNG
    // was written properly.
    EXPECT_EQ(png.size(), shown);

    save(app.path() / "DATA" / "net.svg");
    EXPECT_THAT(lumora::testing::readFile(app.path() / "DATA" / "net.svg"), ::testing::HasSubstr("<svg"));

    // A name without an extension is saved as PNG; another extension is refused.
    save(app.path() / "DATA" / "plain");
    EXPECT_FALSE(QImage(qpath(app.path() / "DATA" / "plain.png")).isNull());
    // No message so far, so the single one counted below belongs to the refused .bmp name.
    EXPECT_TRUE(platform.messages.empty());
    save(app.path() / "DATA" / "net.bmp");
    EXPECT_FALSE(std::filesystem::exists(app.path() / "DATA" / "net.bmp"));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Warning);
}

// The dark pixels down the histogram at an SNN output, below the rows of
// the cutoffs' labels.
int darkPixelsAt(const QImage& image, double output) {
    const QSize size = image.size();
    // The frame is worked out from an empty histogram, so this relies on the plot's place
    // depending on the image size and not on the counts.
    const HistogramFrame frame = outputsHistogramFrame(size, outputHistogram({}, {}));
    // Outputs run from 0 at the left edge of the plot to 1 at the right: with the edge at 50 and a
    // width of 600, an output of 0.9 is column 590.
    const int x = static_cast<int>(frame.plot.left() + output * frame.plot.width());
    int dark = 0;
    // Stops short of the bottom edge, so that the axis line is not counted as part of a cutoff.
    for (int y = static_cast<int>(frame.plot.top() + 3.5 * pictureEm(size)); y < frame.plot.bottom() - 1; ++y) {
        const QColor color = image.pixelColor(x, y);
        // All three channels have to be dark, so pale or strongly coloured pixels don't count.
        dark += color.red() < 120 && color.green() < 120 && color.blue() < 120 ? 1 : 0;
    }
    return dark;
}

TEST_F(PictureWindows, OutputsPictureCutoffFollowsTheBar) {
    // Every output is 0.5, so nothing but a cutoff line is drawn at 0.7 or 0.9.
    const NetworkWeights half = networkOf(layerOf(1, 3, {0, 1, 1}), layerOf(1, 2, {0, 1}), layerOf(1, 2, {0, 0}));
    answerDialog(dataFile("half.sgm", hvsFileText(half, DecimalSymbol::Point)));
    click("CommandOpenSgm");
    answerDialog(dataFile("test.vpo", vpoText(3, 3)));
    click("CommandOpenTest");
    // A loaded network and test set are not enough; the button appears only after the evaluation.
    EXPECT_FALSE(windowControl<QPushButton>(*window, "CommandOutputsPicture")->isVisible());
    click("CommandEvaluateSNN");
    ASSERT_TRUE(windowControl<QPushButton>(*window, "CommandOutputsPicture")->isVisible());
    click("CommandOutputsPicture");
    PictureWindow* picture = pictureWindow("OutputsPictureWindow");
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->showsPicture());

    const QImage before = picture->shownImage();
    const int lineLength = darkPixelsAt(before, 0.9);
    // Makes sure that a real line was found at 0.9, as its length is the measure for the moved
    // line.
    EXPECT_GT(lineLength, 20);
    EXPECT_EQ(darkPixelsAt(before, 0.7), 0);
    // The bar counts in hundredths, so 70 puts the cutoff at 0.70.
    windowControl<QScrollBar>(*window, "FlatScrollBar1")->setValue(70);
    const QImage after = picture->shownImage();
    EXPECT_EQ(darkPixelsAt(after, 0.9), 0);
    // Two pixels of tolerance, since the line need not cover exactly the same rows in both places.
    EXPECT_GE(darkPixelsAt(after, 0.7), lineLength - 2);

    // A new test set ends the run the picture showed.
    answerDialog(dataFile("test.vpo", vpoText(3, 3)));
    click("CommandOpenTest");
    EXPECT_FALSE(picture->showsPicture());
    EXPECT_FALSE(windowControl<QPushButton>(*window, "CommandOutputsPicture")->isVisible());
}

}  // namespace
}  // namespace lumora
