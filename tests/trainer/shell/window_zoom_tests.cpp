// The window's zoom: the factor chosen for a screen, the keys that change
// it, and the whole window laid out at the new factor.
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "panel_fixture.h"
#include "support/vpo_text.h"
#include "shell/window_zoom.h"

namespace lumora {
namespace {

using lumora::testing::PanelTest;
using lumora::testing::vpoText;

// One row of the table below: a screen's usable height in pixels and the factor expected for it.
// The factors can be compared with exact equality because quarter steps such as 1.25 and 2.75 have
// exact binary values.
struct ScreenCase {
    int availableHeight;
    double zoom;
};

// The window is 585 pixels tall at factor 1.
TEST(WindowZoomChoice, LargestStepThatFitsEightyPercentOfTheScreen) {
    const int window = twipsToPixels(kWindowPlace.height);
    // The expected factors below are worked out from 585, so a changed window height stops the
    // test here instead of failing row by row.
    ASSERT_EQ(window, 585);
    // 914 and 915 pin the switch to 1.25, which needs 585 * 1.25 = 731.25 pixels: 80 % of 914 is
    // 731.2, of 915 it is 732. At 600 even factor 1 is over the 480 pixels allowed, yet it is the
    // lowest step. At 4000 the 3200 pixels allowed would hold more than 3.0, the highest step.
    for (const auto& [height, zoom] : {ScreenCase{600, 1.0}, ScreenCase{768, 1.0}, ScreenCase{914, 1.0},
                                       ScreenCase{915, 1.25}, ScreenCase{1024, 1.25}, ScreenCase{1050, 1.25},
                                       ScreenCase{1440, 1.75}, ScreenCase{2160, 2.75}, ScreenCase{4000, 3.0}})
        EXPECT_EQ(fittingZoom(window, height), zoom) << height;
}

// The frame is what title bar and borders add to the window's own size. A row with {} gets Qt's
// default QSize, which is -1 x -1 and not 0 x 0; those rows are decided by far more than one
// pixel.
struct WholeScreenCase {
    QSize available;
    QSize frame;
    double zoom;
};

TEST(WindowZoomChoice, LargestStepAtWhichTheWholeWindowFitsTheScreen) {
    const QSize window(785, 585);
    // Both directions must fit, against the full screen and not 80 % of it. On 1920 x 1080 factor
    // 1.75 needs 1023.75 rows and fits, but with 1040 rows and a 30-pixel title bar it needs
    // 1053.75, so 1.5 is left. On 1280 x 1024 the width decides: 1.75 would need 1373.75 columns.
    for (const auto& [available, frame, zoom] :
         {WholeScreenCase{{1920, 1080}, {}, 1.75}, WholeScreenCase{{1920, 1040}, {0, 30}, 1.5},
          WholeScreenCase{{1280, 1024}, {}, 1.5}, WholeScreenCase{{1024, 768}, {}, 1.25},
          WholeScreenCase{{3840, 2160}, {}, 3.0}, WholeScreenCase{{700, 500}, {}, 1.0}}) {
        SCOPED_TRACE(available.width());
        EXPECT_EQ(largestZoomOnScreen(window, frame, available), zoom);
    }
}

TEST(WindowZoomChoice, StepsAndStoredTextsStayOnTheStepsWithinTheRange) {
    // At either end of the range a step stays where it is instead of leaving the range or wrapping
    // round.
    EXPECT_EQ(steppedZoom(1.0, 1), 1.25);
    EXPECT_EQ(steppedZoom(1.0, -1), 1.0);
    EXPECT_EQ(steppedZoom(3.0, 1), 3.0);
    EXPECT_EQ(zoomFromText("1.5"), 1.5);
    // Stored text may carry spaces and a factor between steps: 1.3 goes to the nearest step, 1.25.
    // Numbers outside the range are pulled to its ends, as the next two lines show.
    EXPECT_EQ(zoomFromText(" 1.3 "), 1.25);
    EXPECT_EQ(zoomFromText("0.5"), 1.0);
    EXPECT_EQ(zoomFromText("9"), 3.0);
    // Text that is no number gives no factor at all, so a caller can tell it from a stored 1.0. A
    // decimal comma counts as such text.
    EXPECT_EQ(zoomFromText("1,5"), std::nullopt);
    EXPECT_EQ(zoomFromText("big"), std::nullopt);
    EXPECT_EQ(zoomText(1.25), QStringLiteral("1.25"));
    // A whole factor is written without decimals; the tests below compare the stored setting with
    // exactly this form.
    EXPECT_EQ(zoomText(2.0), QStringLiteral("2"));
}

struct KeepCase {
    QRect frame;
    QRect available;
    QPoint place;
};

// The window's frame, title bar and border included, is moved as little as
// keeps it whole on the screen.
TEST(WindowZoomChoice, AFrameOffTheScreenMovesBackAsLittleAsItNeeds) {
    // In the first row the frame ends at 405 + 1789 = 2194, 34 past 2160, so y becomes 371. In the
    // second it ends at 1290, 210 past 1080; moving up by 210 would give y = 26, above the usable
    // area, so the top edge wins with 40.
    for (const auto& [frame, available, place] :
         {// Factor 3 at its designed place on a 3840 x 2160 screen, with a
          // 30-pixel title bar: its bottom row was under the edge.
          KeepCase{{348, 405, 2363, 1789}, {0, 0, 3840, 2160}, {348, 371}},
          // Factor 1.75 on 1920 x 1080 below a 40-pixel panel.
          KeepCase{{304, 236, 1382, 1054}, {0, 40, 1920, 1040}, {304, 40}},
          // Off the right and the left edge; already on the screen.
          KeepCase{{1500, 100, 800, 600}, {0, 0, 1920, 1080}, {1120, 100}},
          KeepCase{{-50, 100, 800, 600}, {0, 0, 1920, 1080}, {0, 100}},
          KeepCase{{200, 100, 800, 600}, {0, 0, 1920, 1080}, {200, 100}},
          // Too large: its top left corner stays on the screen.
          KeepCase{{100, 100, 2000, 1200}, {0, 0, 1920, 1080}, {0, 0}}}) {
        SCOPED_TRACE(frame.y());
        EXPECT_EQ(keptOnScreen(frame.topLeft(), frame.size(), available), place);
    }
}

// Runs the fixture's real window against a pretended screen area and drives the zoom by key
// presses. A test calls onScreen before the keys or the new window that should be fitted to that
// screen.
class ZoomedWindow : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // Qt fires a window's shortcuts only while that window is active, so a test that replaces
        // the window has to activate the new one again before pressing keys.
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override {
        // The pretended area is not part of the window, so it would outlast this test and change
        // the factors chosen in the next one.
        setAvailableScreenArea(std::nullopt);
        PanelTest::TearDown();
    }

    // The window was laid out on the offscreen 800 x 600 screen; from here
    // on the zoom fits it to this one.
    static void onScreen(int width, int height) { setAvailableScreenArea(QRect(0, 0, width, height)); }

    // Checks the outer frame, not just the client area, so a title bar beyond the edge fails too.
    // Touching the screen's edge is allowed.
    void expectOnScreen(const QWidget& shown, int width, int height) const {
        EXPECT_TRUE(QRect(0, 0, width, height).contains(shown.frameGeometry())) << shown.frameGeometry().x() << "," << shown.frameGeometry().y() << " " << shown.frameGeometry().width() << "x" << shown.frameGeometry().height();
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        // The key goes to a button inside the window, not to the window itself, so the zoom keys
        // must also work while a child control receives the input.
        QTest::keyClick(windowControl<QPushButton>(*window, "CommandOpenData"), static_cast<Qt::Key>(key), modifiers);
    }
};

TEST_F(ZoomedWindow, CtrlPlusScalesEveryPlaceSizeAndFontAndIsStored) {
    // The test screen is 800 x 600: the window starts at factor 1.
    EXPECT_EQ(window->width(), 785);
    onScreen(1920, 1080);
    const int font = windowControl<QPushButton>(*window, "CommandExit")->font().pixelSize();
    press(Qt::Key_Plus);
    EXPECT_EQ(stored(kZoomKey), QStringLiteral("1.25"));
    EXPECT_EQ(window->size(), QSize(zoomedPixels(kWindowPlace.width, 1.25), zoomedPixels(kWindowPlace.height, 1.25)));
    // The rectangles here are the controls' designed places in twips, scaled straight to the
    // factor rather than from the pixels of the previous one.
    EXPECT_EQ(windowControl<QGroupBox>(*window, "FrameBuild")->geometry(), zoomedRect({3960, 1440, 3855, 7335}, 1.25));
    EXPECT_EQ(windowControl<QCheckBox>(*window, "Check3")->geometry(), zoomedRect({5760, 840, 255, 255}, 1.25));
    EXPECT_EQ(windowControl<QPushButton>(*window, "CommandExit")->font().pixelSize(), 12);
    EXPECT_GT(windowControl<QPushButton>(*window, "CommandExit")->font().pixelSize(), font);

    // On many keyboards plus is the shifted equals key, so Ctrl with the unshifted key has to zoom
    // in as well.
    press(Qt::Key_Equal);
    EXPECT_EQ(stored(kZoomKey), QStringLiteral("1.5"));
    // Back to the factor that fits 80 % of the screen's height.
    press(Qt::Key_0);
    // 80 % of 1080 is 864 pixels: 1.25 needs 731.25 and fits, 1.5 needs 877.5 and does not.
    EXPECT_EQ(stored(kZoomKey), QStringLiteral("1.25"));
    press(Qt::Key_Minus);
    EXPECT_EQ(stored(kZoomKey), QStringLiteral("1"));
    // Exactly the starting width again, so zooming in and out leaves no rounding error behind.
    EXPECT_EQ(window->width(), 785);
}

struct ScreenLimit {
    int width;
    int height;
    const char* largest;
};

TEST_F(ZoomedWindow, CtrlPlusStopsAtTheLargestFactorThatFitsTheScreen) {
    for (const auto& [width, height, largest] :
         {ScreenLimit{1920, 1080, "1.75"}, ScreenLimit{1280, 1024, "1.5"}, ScreenLimit{1024, 768, "1.25"}}) {
        SCOPED_TRACE(width);
        onScreen(width, height);
        // Eight steps lead from 1 to 3, so ten presses reach the limit from any starting factor
        // and also press on against it.
        for (int step = 0; step < 10; ++step) press(Qt::Key_Plus);
        EXPECT_EQ(stored(kZoomKey), QString::fromLatin1(largest));
        expectOnScreen(*window, width, height);
        // Goes back to 1.25 before the next, smaller screen. Otherwise 1.75 would carry over to
        // the 1280-pixel screen, where the window would be about 1373 pixels wide.
        press(Qt::Key_0);
    }
}

TEST_F(ZoomedWindow, AStoredFactorTooLargeForTheScreenOpensAtTheLargestThatFits) {
    window.reset();
    settings.write(kZoomKey, QStringLiteral("3"));
    onScreen(1280, 1024);
    // The window is never shown, so its size below proves that the constructor itself reads the
    // stored factor and limits it. The setting and the screen therefore have to be in place before
    // this line.
    const Form1 next(Form1Services{platform, settings, singleFolder(app.path())});
    EXPECT_EQ(next.size(), QSize(zoomedPixels(kWindowPlace.width, 1.5), zoomedPixels(kWindowPlace.height, 1.5)));
    expectOnScreen(next, 1280, 1024);
}

TEST_F(ZoomedWindow, TheWholeWindowStaysOnTheScreenAfterEveryZoom) {
    for (const auto& [width, height, largest] :
         {ScreenLimit{1280, 1024, "1.5"}, ScreenLimit{1920, 1080, "1.75"}, ScreenLimit{3840, 2160, "3"}}) {
        SCOPED_TRACE(width);
        window.reset();
        // The highest factor is stored for each screen anew, because the key presses of the
        // previous round have overwritten it.
        settings.write(kZoomKey, QStringLiteral("3"));
        onScreen(width, height);
        window = std::make_unique<Form1>(Form1Services{platform, settings, singleFolder(app.path())});
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        EXPECT_EQ(windowZoom(*window), QString::fromLatin1(largest).toDouble());
        expectOnScreen(*window, width, height);
        // Put near the bottom right corner, then zoomed in and out.
        window->move(width - window->frameGeometry().width() / 2, height - window->frameGeometry().height() / 2);
        QCoreApplication::processEvents();
        // From the largest factor the keys go two steps down, two up, once against the limit, then
        // to the 80 % factor. On 1280 x 1024 that is 1.25, 1, 1.25, 1.5, 1.5, 1.25. The first
        // press starts with half the frame's width and height off the screen, so it must also
        // bring the window back.
        for (const int key : {Qt::Key_Minus, Qt::Key_Minus, Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Plus, Qt::Key_0}) {
            press(key);
            QCoreApplication::processEvents();
            expectOnScreen(*window, width, height);
        }
    }
}

TEST_F(ZoomedWindow, HelpEntriesKeepRoomAroundTheirCaptionsAtEveryFactor) {
    onScreen(3840, 2160);
    // The factors must rise, since the loop below only zooms in; it passes through steps not
    // listed here, such as 1.75.
    for (const double zoom : {1.0, 1.25, 1.5, 2.0, 2.75}) {
        SCOPED_TRACE(zoom);
        while (windowZoom(*window) < zoom) press(Qt::Key_Plus);
        ASSERT_EQ(windowZoom(*window), zoom);
        for (const char* frame : {"FrameShow", "FrameExplain"}) {
            for (const auto* label : windowControl<QWidget>(*window, frame)->findChildren<ClickLabel*>()) {
                // Tells explicitly hidden labels apart even when the window itself is not on show,
                // where isVisible would be false for all of them.
                if (label->isHidden()) continue;
                SCOPED_TRACE(label->text().toStdString());
                ASSERT_GE(label->textMargin(), 2);
                // Measures with the font actually drawn, which may be smaller than the label's
                // own, and counts the margin on both sides.
                EXPECT_LE(QFontMetrics(label->shownFont()).horizontalAdvance(label->text()) + 2 * label->textMargin(),
                          label->contentsRect().width());
                // Never smaller than most of the window's own text.
                EXPECT_GE(QFontInfo(label->shownFont()).pixelSize(), QFontInfo(label->font()).pixelSize() * 0.8);
            }
        }
    }
}

TEST_F(ZoomedWindow, AStoredFactorIsRestoredAtTheNextStart) {
    onScreen(1920, 1080);
    press(Qt::Key_Plus);
    press(Qt::Key_Plus);
    window.reset();
    // The next start's window, from the same settings store.
    const Form1 next(Form1Services{platform, settings, singleFolder(app.path())});
    // 1.5 differs from the 1.25 that the 80 % rule picks for this screen, so this size can only
    // come from the stored factor.
    EXPECT_EQ(next.size(), QSize(zoomedPixels(kWindowPlace.width, 1.5), zoomedPixels(kWindowPlace.height, 1.5)));
    EXPECT_EQ(windowControl<QLabel>(next, indexed("LabelSHOW", 5))->geometry(), zoomedRect({120, 240, 735, 255}, 1.5));
}

TEST_F(ZoomedWindow, LoadedPanelsStayLaidOutAtEveryFactor) {
    openTraining(dataFile("set.vpo", vpoText(1, 10000, 60)));
    onScreen(3840, 2160);
    // One press per entry, so the list has to name each step after 1 in order; zoom is the
    // expected factor and is not read back from the window.
    for (const double zoom : {1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0}) {
        SCOPED_TRACE(zoom);
        press(Qt::Key_Plus);
        for (QWidget* container : std::initializer_list<QWidget*>{window.get(), windowControl<QGroupBox>(*window, "FrameData"),
                                                                  windowControl<QFrame>(*window, "FrameDataInterno"), windowControl<QGroupBox>(*window, "FrameShow"),
                                                                  windowControl<QGroupBox>(*window, "FrameExplain")})
            testing::expectLaidOut(container);
        // Grid columns widen with the factor, and a number is never cut.
        const GridView& grid = *windowControl<GridView>(*window, "GridInputVectors");
        EXPECT_GE(grid.columnWidth(3), zoomedPixels(850, zoom));
        // The grid holds a second table view whose first column shows the numbers. It must have
        // room for five digits plus 6 pixels, whatever the factor.
        const auto* fixed = grid.findChild<const QTableView*>();
        EXPECT_GE(fixed->columnWidth(0), fixed->fontMetrics().horizontalAdvance(QStringLiteral("10001")) + 6);
    }
}

TEST_F(ZoomedWindow, FramesAlongTheRightEdgeShowTheirBorderAtEveryFactor) {
    onScreen(3840, 2160);
    window->show();
    // The key is pressed at the end of the round, so the pictures are checked at factors 1, 1.25
    // and 1.5.
    for (const int key : {Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Plus}) {
        SCOPED_TRACE(windowZoom(*window));
        const QImage shown = window->grab().toImage();
        for (const char* name : {"FrameExplain", "FrameTest", "FrameShow"}) {
            SCOPED_TRACE(name);
            const auto* frame = windowControl<QGroupBox>(*window, name);
            // The geometry is relative to the frame's parent and serves as a position in the
            // window's picture, so these frames must be direct children of the window.
            const QRect place = frame->geometry();
            // Half-way down, from the frame's outer edge inwards: a line
            // darker than the window's background within a few pixels, and
            // on the right not on the window's last pixel, which a desktop
            // border or a fractional screen scale cuts off.
            const int y = place.center().y();
            // The frame's centre stands for the background, so no dark text or control may lie
            // there.
            const int background = shown.pixelColor(place.center().x(), y).lightness();
            // QRect::right() is the last column inside the rectangle, so width() - 1 is the
            // window's last pixel column. Frames that reach it are scanned from the right, the
            // others from the left.
            const bool right = place.right() >= window->width() - 1;
            const auto dark = [&](int step) {
                const int x = right ? place.right() - step : place.left() + step;
                return shown.pixelColor(x, y).lightness() < background - 20;
            };
            EXPECT_TRUE(dark(0) || dark(1) || dark(2) || dark(3));
            if (right) {
                EXPECT_FALSE(dark(0));
            }
        }
        press(key);
    }
}

// The columns and rows wholly in the grid's view.
struct CellsInView {
    // Indexes into the grid's model; -1 means that no column or row fits wholly into the view.
    int firstColumn = -1, lastColumn = -1, firstRow = -1, lastRow = -1;
};
CellsInView cellsInView(const GridView& grid) {
    CellsInView cells;
    const QRect view = grid.viewport()->rect();
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        const int left = grid.columnViewportPosition(column);
        // A hidden column takes no width and would otherwise count as fitting. A column ending
        // exactly at the view's edge is still whole: in a 300-pixel view one at 220 may be 80
        // wide, but not 81.
        if (grid.isColumnHidden(column) || left < 0 || left + grid.columnWidth(column) > view.width()) continue;
        // The first index is set once and the last one is overwritten by each later match, so
        // together they bound the visible range.
        if (cells.firstColumn < 0) cells.firstColumn = column;
        cells.lastColumn = column;
    }
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        const int top = grid.rowViewportPosition(row);
        if (top < 0 || top + grid.rowHeight(row) > view.height()) continue;
        if (cells.firstRow < 0) cells.firstRow = row;
        cells.lastRow = row;
    }
    return cells;
}

TEST_F(ZoomedWindow, GridsKeepTheirLastColumnAndRowInViewAcrossAZoom) {
    onScreen(3840, 2160);
    openTraining(dataFile("wide.vpo", vpoText(20, 20, 30)));
    const GridView& grid = *windowControl<GridView>(*window, "GridInputVectors");
    const int lastColumn = grid.model()->columnCount() - 1;  // DO
    const int lastRow = grid.model()->rowCount() - 1;
    // It opens at the DO column and the last row.
    ASSERT_EQ(cellsInView(grid).lastColumn, lastColumn);
    ASSERT_EQ(cellsInView(grid).lastRow, lastRow);
    // The factors are 1.25, 1.5, 1.75 and 1.5; then Ctrl+0 jumps up to 2.75, the 80 % choice for
    // 2160 rows, so the view must also survive a change of several steps at once.
    for (const int key : {Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_0}) {
        press(key);
        SCOPED_TRACE(windowZoom(*window));
        const CellsInView shown = cellsInView(grid);
        EXPECT_EQ(shown.lastColumn, lastColumn);
        EXPECT_EQ(shown.lastRow, lastRow);
    }
}

}  // namespace
}  // namespace lumora
