// The program's style: a focus frame on every focusable control, a value
// bar's thumb that can be read, and sizes that follow the zoom.
#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

#include <memory>

#include "generator/vpo_forge.h"
#include "panel_fixture.h"
#include "shell/qt_platform.h"
#include "shell/window_style.h"
#include "support/temp_folder.h"
#include "shell/window_zoom.h"

namespace lumora {
namespace {

using lumora::testing::PanelTest;

// A value bar of 1..2 (the smallest range a count bar has) painted by
// `style`, with or without the focus.
QImage paintedBar(QStyle& style, int value, bool focused, QRect* thumb = nullptr) {
    // The bar is never shown. Its style option is filled by hand because QScrollBar's own
    // initStyleOption is protected, and filling it here also lets the caller choose the focus
    // state freely.
    QScrollBar bar(Qt::Horizontal);
    bar.setStyle(&style);
    bar.setRange(1, 2);
    // The page step is far larger than the range of 1. A thumb in proportion would take 10 / (1 +
    // 10), about nine tenths of its trough, and hardly move between the two values; that is the
    // case the style has to treat differently.
    bar.setPageStep(10);
    bar.setValue(value);
    bar.resize(240, 17);
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = Qt::Horizontal;
    option.state |= QStyle::State_Horizontal | QStyle::State_Enabled;
    // Both states are set because some styles draw a focus mark only when the focus came by
    // keyboard.
    if (focused) option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = option.sliderValue = bar.value();
    option.pageStep = bar.pageStep();
    option.singleStep = 1;
    option.subControls = QStyle::SC_All;
    QImage image(bar.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels. Without the fill, two paintings could differ in places
    // that the style did not draw at all.
    image.fill(Qt::white);
    QPainter painter(&image);
    style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, &bar);
    // Taken from the same option that was painted, so the rectangle belongs to the thumb in the
    // returned image.
    if (thumb) *thumb = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    return image;
}

int differingPixels(const QImage& a, const QImage& b) {
    // Both images must have the same size, since `b` is read at the coordinates of `a`.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// The parameter is the name of the Qt style that WindowStyle is laid over; the rules must hold
// whichever of them draws the rest.
class EveryStyle : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryStyle, ValueBarsShowTheirFocusAndAThumbOfItsOwnSize) {
    WindowStyle style(QStyleFactory::create(QString::fromLatin1(GetParam())));
    QRect low, high;
    const QImage plain = paintedBar(style, 1, false, &low);
    // Same value as in `plain`, so the focus is the only thing that can make the two images
    // differ.
    const QImage focused = paintedBar(style, 1, true);
    // A frame all round the bar: at least its perimeter changes.
    EXPECT_GT(differingPixels(plain, focused), 2 * (240 + 17));

    // The thumb is short and moves from one end to the other.
    paintedBar(style, 2, false, &high);
    // At most 60 of the 240 pixels. Together with the next check this makes the two values
    // readable: the thumb at 1 ends before the thumb at 2 begins.
    EXPECT_LE(low.width(), 240 / 4);
    EXPECT_LT(low.right(), high.left());
    // And it stands out from the trough beside it.
    const QColor inThumb = plain.pixelColor(low.left() + 3, low.center().y());
    // The sample is taken from the image for value 1 at the place where the thumb stands for value
    // 2, so it is sure to hit bare trough.
    const QColor trough = plain.pixelColor(high.center().x(), high.center().y());
    EXPECT_GT(std::abs(inThumb.lightness() - trough.lightness()), 40);
}

// Both styles are built into Qt Widgets, so the test does not depend on the desktop it runs on.
INSTANTIATE_TEST_SUITE_P(Styles, EveryStyle, ::testing::Values("Fusion", "Windows"));

TEST(ProgramStyle, GridScrollBarsKeepTheirThumbAndCheckBoxesWithoutCaptionShowFocus) {
    WindowStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    QScrollArea area;
    QScrollBar* scrolling = area.horizontalScrollBar();
    // The two bars are of the same class; belonging to a scroll area is what sets the first apart.
    // Its thumb has to stay in proportion, as it shows how much of the content is in view.
    EXPECT_FALSE(isValueBar(scrolling));
    EXPECT_TRUE(isValueBar(std::make_unique<QScrollBar>(Qt::Horizontal).get()));

    QCheckBox box;
    box.setStyle(&style);
    // Just the size of the box, with no text beside it that a focus frame could be drawn around.
    box.resize(17, 17);
    QStyleOptionButton option;
    option.initFrom(&box);
    option.state |= QStyle::State_Enabled;
    const auto paint = [&](bool focused) {
        // Works on a copy, so the focus state does not carry over into the next painting.
        QStyleOptionButton shown = option;
        if (focused) shown.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        QImage image(box.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        style.drawControl(QStyle::CE_CheckBox, &shown, &painter, &box);
        return image;
    };
    // 17 * 4 = 68 pixels, about once round the box.
    EXPECT_GT(differingPixels(paint(false), paint(true)), 17 * 4);
}

// The mean grey of `image` inside `area`.
double meanGrey(const QImage& image, const QRect& area) {
    // An average over the area, so that a gradient or a single line in it does not decide the
    // result. QRect's bottom() and right() are the last pixels inside, hence the `<=` in the
    // loops.
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++count) sum += qGray(image.pixel(x, y));
    // An empty area gives 0 instead of a division by zero, so callers have to rule it out before
    // they compare.
    return count > 0 ? sum / count : 0;
}

TEST(ProgramStyle, GridScrollBarsShowAThumbAndArrowsThatReadAtEveryZoom) {
    for (const double zoom : {1.0, 2.75}) {
        SCOPED_TRACE(zoom);
        // The zoom belongs to the whole program, so it is set before the style is made and asked
        // for its sizes, and put back to 1 after the loop for the tests that follow.
        applyProgramZoom(zoom);
        WindowStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        QScrollArea area;
        QScrollBar& bar = *area.horizontalScrollBar();
        bar.setStyle(&style);
        bar.setRange(0, 100);
        bar.setPageStep(20);
        bar.setValue(40);
        // The thickness is asked of the style and not fixed, so the bar grows with the zoom; its
        // length of twenty times that leaves room for two buttons, the thumb and the trough.
        const int extent = style.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &bar);
        bar.resize(20 * extent, extent);
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Horizontal;
        option.state |= QStyle::State_Horizontal | QStyle::State_Enabled;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = option.sliderValue = bar.value();
        option.pageStep = bar.pageStep();
        option.singleStep = 1;
        option.subControls = QStyle::SC_All;
        QImage image(bar.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The painter lives in a block of its own because it must have finished before the
            // image's pixels are read.
            QPainter painter(&image);
            style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, &bar);
        }
        const auto part = [&](QStyle::SubControl control) {
            return style.subControlRect(QStyle::CC_ScrollBar, &option, control, &bar);
        };
        // The thumb stands out from its trough.
        const QRect thumb = part(QStyle::SC_ScrollBarSlider).adjusted(2, 2, -2, -2);
        // The page area after the thumb stands for the trough. Both rectangles are drawn in by 2
        // pixels to keep borders out of the averages.
        const QRect trough = part(QStyle::SC_ScrollBarAddPage).adjusted(2, 2, -2, -2);
        // An empty rectangle would average to 0 and pass for a strong contrast below.
        ASSERT_FALSE(thumb.isEmpty() || trough.isEmpty());
        EXPECT_GT(std::abs(meanGrey(image, thumb) - meanGrey(image, trough)), 60);
        // The arrow fills a share of its button, as large at 4K as at 1.
        for (const auto control : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
            const QRect button = part(control);
            int dark = 0;
            for (int y = button.top(); y <= button.bottom(); ++y)
                for (int x = button.left(); x <= button.right(); ++x) dark += qGray(image.pixel(x, y)) < 100;
            // More than a twentieth of the button has to be dark: for a button of 17 by 17 that is
            // more than 14 of 289 pixels. As a share it asks for a larger arrow at the larger
            // zoom.
            EXPECT_GT(dark, button.width() * button.height() / 20) << control;
        }
    }
    applyProgramZoom(1.0);
}

TEST(FileDialogs, SizeTypeAndDateColumnsShowTheirWholeTextAtEveryZoom) {
    lumora::testing::TempFolder folder;
    // The long name competes with the other columns for the width, and the 100 KiB give the size
    // column a longer text.
    folder.write("sonar_train_perturbed_with_a_long_name.vpo", std::string(102400, '0'));
    folder.write("xor_dim_02.vpo", "0 0 0\r\n");
    folder.write("network.hvs", std::string(2048, '1'));
    // Files whose type has a long name.
    folder.write("notes.c", "int main(void) { return 0; }\n");
    folder.write("readme.html", "<html><body>Lumora</body></html>\n");
    // Qt keeps the list's columns from the last dialog: each zoom starts
    // from a dialog that was last shown at factor 1, as after a start.
    const auto forgetDialogs = [] { QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove("FileDialog"); };
    forgetDialogs();
    for (const double zoom : {1.0, 1.25, 2.75}) {
        SCOPED_TRACE(zoom);
        applyProgramZoom(zoom);
        QFileDialog dialog(nullptr, QStringLiteral("Open"), lumora::testing::qpath(folder.path()));
        // A native dialog has no Qt widgets inside, so the list could not be found and measured.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        prepareFileDialog(dialog, zoom);
        dialog.show();
        auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        const QAbstractItemModel& model = *list->model();
        // The file system model reads the folder in the background, so the test waits for the five
        // files written above.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount(list->rootIndex()) == 5; }, 5000));
        // Gives events that are still queued after the last row a chance to run before the widths
        // are read.
        QTest::qWait(50);
        const int rows = model.rowCount(list->rootIndex());
        // Column 0, the name, is left out here: it may be cut short and is judged only by the
        // width it fills.
        for (int column = 1; column < model.columnCount(list->rootIndex()); ++column) {
            const QString header = model.headerData(column, Qt::Horizontal).toString();
            EXPECT_LE(list->header()->fontMetrics().horizontalAdvance(header), list->columnWidth(column))
                << header.toStdString();
            for (int row = 0; row < rows; ++row) {
                const QString text = model.index(row, column, list->rootIndex()).data().toString();
                EXPECT_LE(list->fontMetrics().horizontalAdvance(text), list->columnWidth(column)) << text.toStdString();
            }
        }
        // The name takes the rest of the list's width.
        int columns = 0;
        for (int column = 0; column < model.columnCount(list->rootIndex()); ++column) columns += list->columnWidth(column);
        // Two pixels of tolerance; a larger gap would mean that the columns leave part of the list
        // unused.
        EXPECT_GE(columns, list->viewport()->width() - 2);
    }
    // Clears what this test's dialogs left in the user's Qt settings, so that later dialogs do not
    // start with its column widths.
    forgetDialogs();
    applyProgramZoom(1.0);
}

class StyledWindow : public PanelTest {
protected:
    void TearDown() override {
        // The pretended screen would outlast the test, as it is not part of the window;
        // std::nullopt takes it away again.
        setAvailableScreenArea(std::nullopt);
        PanelTest::TearDown();
    }
};

TEST_F(StyledWindow, EveryFocusableControlInViewDrawsItsFocus) {
    placeEngine();
    // A fixed seed, so the training set is the same in each run.
    UniformSource random(3);
    openTraining(dataFile("xor.vpo", xorFileText(XorTable(2), 1, DecimalSymbol::Point, random)));
    // The build brings more controls into view; without it fewer of them would be drawn and
    // checked.
    windowControl<QPushButton>(*window, "CommandBuild")->click();
    window->show();
    // Qt gives a widget the focus only in the active window, so hasFocus() below would otherwise
    // stay false.
    QApplication::setActiveWindow(window.get());

    int checked = 0;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // TabFocus is a single bit that StrongFocus contains too, hence the mask and not a
        // comparison.
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisible() || !control->isEnabled()) continue;
        // A control with a proxy passes the focus on, so the mark is drawn by the other widget.
        if (control->focusProxy() != nullptr) continue;
        SCOPED_TRACE(control->objectName().toStdString());
        // Moves the focus off the control for the first picture; Tab as the reason below makes it
        // count as keyboard focus.
        window->setFocus(Qt::OtherFocusReason);
        const QImage plain = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        const QImage focused = control->grab().toImage();
        // A dotted frame changes half its pixels: at least two heights of them.
        EXPECT_GT(differingPixels(plain, focused), 2 * control->height()) << "no visible focus";
        ++checked;
    }
    // The bars, the buttons, the grids, the check boxes and the entries.
    EXPECT_GT(checked, 20);
}

TEST_F(StyledWindow, DialogsAndScrollBarsFollowTheZoom) {
    // Font and thickness are taken before any zoom, as the measure for everything below.
    const QFont desktop = QApplication::font();
    const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // A large pretended screen, so that the size of the test machine's own screen does not limit
    // the zoom.
    setAvailableScreenArea(QRect(0, 0, 3840, 2160));
    QApplication::setActiveWindow(window.get());
    // The keys go to a button and not to the window, which shows that the zoom works from the
    // control that has the focus.
    const auto zoomKey = [this](Qt::Key key) {
        QTest::keyClick(windowControl<QPushButton>(*window, "CommandOpenData"), key, Qt::ControlModifier);
    };
    zoomKey(Qt::Key_Plus);
    zoomKey(Qt::Key_Plus);
    ASSERT_EQ(programZoom(), 1.5);
    // A message box or file dialog takes the application's font.
    const QFont dialogs = QApplication::font();
    // A QFont is sized either in pixels or in points, and pixelSize() is -1 for the latter, so the
    // comparison follows the kind the desktop uses.
    if (desktop.pixelSize() > 0) {
        EXPECT_EQ(dialogs.pixelSize(), std::lround(desktop.pixelSize() * 1.5));
    } else {
        EXPECT_DOUBLE_EQ(dialogs.pointSizeF(), desktop.pointSizeF() * 1.5);
    }
    EXPECT_EQ(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent), std::lround(extent * 1.5));
    const auto* grid = windowControl<GridView>(*window, "GridInputVectors");
    EXPECT_EQ(grid->horizontalScrollBar()->sizeHint().height(), std::lround(extent * 1.5));

    zoomKey(Qt::Key_Minus);
    zoomKey(Qt::Key_Minus);
    // Exact equality needs the font to be scaled from the desktop's own and not from the current
    // one. A 13 pixel font at 1.5 is rounded to 20, and 20 / 1.5 would not lead back to 13
    // exactly.
    EXPECT_EQ(QApplication::font(), desktop);
}

}  // namespace
}  // namespace lumora
