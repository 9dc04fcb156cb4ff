// The window's uniform zoom: every designed place, size and font of the
// fixed layout times one factor, chosen at start to suit the screen and
// changed with Ctrl++, Ctrl+- and Ctrl+0.  High-dpi screens scale on top of
// this as Qt does.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include "shell/window_layout.h"

class QEvent;
class QWidget;

namespace lumora {

class SettingsStore;

// The user's factor, in the settings section beside the check boxes.
inline constexpr char kZoomKey[] = "Zoom";

inline constexpr double kZoomStep = 0.25;
inline constexpr double kSmallestZoom = 1.0;
inline constexpr double kLargestZoom = 3.0;
// The share of the available screen height the window may take at start.
inline constexpr double kScreenShare = 0.8;

// The largest of 1, 1.25, 1.5, ... at which a window `windowHeight` pixels
// tall (at factor 1) fits in kScreenShare of `availableHeight`; 1 when even
// that does not fit.
double fittingZoom(int windowHeight, int availableHeight);

// The largest step at which a window `window` pixels large at factor 1,
// plus `frame` (the desktop's border and title bar), fits whole in
// `available`; 1 when even that does not fit.
double largestZoomOnScreen(QSize window, QSize frame, QSize available);

// `place` (of a frame of `size`) moved as little as keeps the frame whole
// inside `available`; its top left corner inside when it is too large.
QPoint keptOnScreen(QPoint place, QSize size, const QRect& available);

// `zoom` moved by `steps` steps, within the smallest and largest factor.
double steppedZoom(double zoom, int steps);

// A stored factor: a number written with "." ("1.25"), whatever the
// regional format, set to the nearest step within the range.  Nothing for
// a text that is no number.
std::optional<double> zoomFromText(const QString& text);
QString zoomText(double zoom);

// The window's style sheet at a factor: its fonts and the frames' insets.
QString windowStyleSheet(double zoom);

// Gives `control` its designed place, remembered so that a later zoom lays
// it out again, at the zoom of its window.
void placeInTwips(QWidget& control, const TwipRect& where);
double windowZoom(const QWidget& control);
// Whether `event`, sent to a window, is the change of its zoom.
bool isZoomChange(const QEvent& event);
QRect zoomedRect(const TwipRect& where, double zoom);

// The available area of the screen the zoom fits windows to, in place of
// the real screen's while set: the tests and screenshots choose a screen
// size that the offscreen platform cannot.
void setAvailableScreenArea(std::optional<QRect> area);
QRect availableScreenArea(const QWidget& window);

// The zoom of one window: lays it out, answers the keys, stores the factor.
class WindowZoom final : public QObject {
public:
    // Lays `window` out at the stored factor, or at the factor that fits
    // its screen when none is stored; a stored factor too large for the
    // screen (another screen than last time) gives way to the largest that
    // fits.  `laidOut` runs after every layout (pictures drawn for a size).
    WindowZoom(QWidget& window, SettingsStore& settings, std::function<void()> laidOut);

    double factor() const { return factor_; }
    // Lays the window out at `zoom` and stores it.
    void setFactor(double zoom);
    // Up one step, but never past the screen.
    void zoomIn();
    void zoomOut() { setFactor(steppedZoom(factor_, -1)); }
    // Back to the factor that fits the screen.
    void fitToScreen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How long after a layout or a show the window's place is watched: the
    // desktop may add its frame, or place the window, a moment later.
    static constexpr std::chrono::milliseconds kWatchAfterLayout{1500};

    void layOut(double zoom);
    // Moves the window, frame and all, inside the screen, and lowers the
    // factor when even that does not fit.
    void keepWholeOnScreen();
    double screenFit() const;
    double largestOnScreen() const;

    QWidget& window_;
    SettingsStore& settings_;
    std::function<void()> laidOut_;
    double factor_ = 1.0;
    std::chrono::steady_clock::time_point watchUntil_{};
    bool keeping_ = false;
};

}  // namespace lumora
