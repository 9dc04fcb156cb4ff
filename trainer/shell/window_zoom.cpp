#include "shell/window_zoom.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QRect>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "shell/grid_view.h"
#include "shell/settings_store.h"
#include "shell/window_style.h"

namespace lumora {
namespace {

// Dynamic properties: a control's designed place in twips, and the factor
// its window is laid out at.
constexpr char kTwipPlaceProperty[] = "lumoraTwipPlace";
constexpr char kZoomProperty[] = "lumoraZoom";

// Whole steps above the smallest factor, so that repeated steps do not
// drift from 1.25, 1.5, ...
int stepsOf(double zoom) { return static_cast<int>(std::lround((zoom - kSmallestZoom) / kZoomStep)); }
double zoomOfSteps(int steps) { return kSmallestZoom + kZoomStep * steps; }
const int kLargestSteps = stepsOf(kLargestZoom);

std::optional<QRect> screenAreaOverride;

// A font size at a factor.  Text does not grow quite in proportion (hinting
// rounds each glyph), so the size stays half a pixel short of the exact one:
// no caption outgrows the label it was designed to fill.
int fontPixels(int pixels, double zoom) {
    return std::max(pixels, static_cast<int>(std::floor(pixels * zoom - 0.5)));
}

// The desktop's border and title bar around the window, once it is shown.
QSize frameExtent(const QWidget& window) {
    if (!window.isVisible()) return {0, 0};
    return (window.frameGeometry().size() - window.geometry().size()).expandedTo(QSize(0, 0));
}

// Before the window is first shown its frame is not known: room is kept for
// a usual border and title bar, so that a stored factor does not open the
// window with its bottom row under the screen's edge.
QSize frameOrAllowance(const QWidget& window) {
    constexpr QSize kUsualFrame{8, 40};
    return window.isVisible() ? frameExtent(window) : kUsualFrame;
}

}  // namespace

QPoint keptOnScreen(QPoint place, QSize size, const QRect& available) {
    const int left = std::max(available.left(), std::min(place.x(), available.right() + 1 - size.width()));
    const int top = std::max(available.top(), std::min(place.y(), available.bottom() + 1 - size.height()));
    return {left, top};
}

double fittingZoom(int windowHeight, int availableHeight) {
    int steps = 0;
    while (steps < kLargestSteps && zoomOfSteps(steps + 1) * windowHeight <= kScreenShare * availableHeight)
        ++steps;
    return zoomOfSteps(steps);
}

double largestZoomOnScreen(QSize window, QSize frame, QSize available) {
    const auto fits = [&](double zoom) {
        return std::lround(window.width() * zoom) + frame.width() <= available.width() &&
               std::lround(window.height() * zoom) + frame.height() <= available.height();
    };
    int steps = 0;
    while (steps < kLargestSteps && fits(zoomOfSteps(steps + 1))) ++steps;
    return zoomOfSteps(steps);
}

void setAvailableScreenArea(std::optional<QRect> area) { screenAreaOverride = area; }

QRect availableScreenArea(const QWidget& window) {
    if (screenAreaOverride) return *screenAreaOverride;
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

double steppedZoom(double zoom, int steps) {
    return zoomOfSteps(std::clamp(stepsOf(zoom) + steps, 0, kLargestSteps));
}

std::optional<double> zoomFromText(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);  // always "." as decimal symbol
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return steppedZoom(value, 0);
}

QString zoomText(double zoom) { return QString::number(zoom, 'g', 4); }

QString windowStyleSheet(double zoom) {
    // A narrow face at the size the designed captions fill their labels
    // with, help texts in a fixed-width face (their columns line up),
    // frames with their caption set into the top border line, and check
    // boxes that grow with the window.  The fonts
    // belong in the style sheet: a style sheet stops fonts set in code
    // reaching the children.
    return QStringLiteral(
               "* { font-family: 'DejaVu Sans Condensed', sans-serif; font-size: %1px; }"
               "QPlainTextEdit { font-family: 'DejaVu Sans Mono', monospace; font-size: %2px; }"
               "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: %3px; }"
               "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: %4px; "
               "padding: 0 2px; }"
               "QCheckBox::indicator { width: %5px; height: %5px; }"
               // The frames along the window's right edge end where it
               // ends: their border is drawn just inside, so that it shows.
               "#FrameExplain, #FrameTest { margin-right: %7px; }"
               // The check boxes have no caption for a focus mark to go
               // round: their focus is a frame in the room around the box.
               "QCheckBox { border: %6px solid transparent; }"
               "QCheckBox:focus { border-color: palette(highlight); }")
        .arg(fontPixels(10, zoom))
        .arg(fontPixels(12, zoom))
        .arg(std::lround(6 * zoom))
        .arg(std::lround(7 * zoom))
        .arg(std::lround(13 * zoom))
        .arg(std::max(1L, std::lround(2 * zoom)))
        .arg(std::max(1L, std::lround(zoom)));
}

QRect zoomedRect(const TwipRect& where, double zoom) {
    return {zoomedPixels(where.left, zoom), zoomedPixels(where.top, zoom), zoomedPixels(where.width, zoom),
            zoomedPixels(where.height, zoom)};
}

double windowZoom(const QWidget& control) {
    const QVariant zoom = control.window()->property(kZoomProperty);
    return zoom.isValid() ? zoom.toDouble() : 1.0;
}

bool isZoomChange(const QEvent& event) {
    return event.type() == QEvent::DynamicPropertyChange &&
           static_cast<const QDynamicPropertyChangeEvent&>(event).propertyName() == kZoomProperty;
}

void placeInTwips(QWidget& control, const TwipRect& where) {
    control.setProperty(kTwipPlaceProperty, QRect(where.left, where.top, where.width, where.height));
    control.setGeometry(zoomedRect(where, windowZoom(control)));
}

WindowZoom::WindowZoom(QWidget& window, SettingsStore& settings, std::function<void()> laidOut)
    : QObject(&window), window_(window), settings_(settings), laidOut_(std::move(laidOut)) {
    const auto stored = settings_.read(kZoomKey);
    const auto chosen = stored ? zoomFromText(*stored) : std::nullopt;
    layOut(chosen ? std::min(*chosen, largestOnScreen()) : screenFit());

    const auto keys = [this](QKeySequence sequence, void (WindowZoom::*action)()) {
        auto* shortcut = new QShortcut(sequence, &window_);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    keys(QKeySequence::ZoomIn, &WindowZoom::zoomIn);
    // The key beside "-" on keyboards where "+" needs Shift.
    keys(QKeySequence(Qt::CTRL | Qt::Key_Equal), &WindowZoom::zoomIn);
    keys(QKeySequence::ZoomOut, &WindowZoom::zoomOut);
    keys(QKeySequence(Qt::CTRL | Qt::Key_0), &WindowZoom::fitToScreen);
    window_.installEventFilter(this);
}

double WindowZoom::screenFit() const {
    const QRect available = availableScreenArea(window_);
    if (available.isEmpty()) return kSmallestZoom;
    return std::min(fittingZoom(twipsToPixels(kWindowPlace.height), available.height()), largestOnScreen());
}

double WindowZoom::largestOnScreen() const {
    const QRect available = availableScreenArea(window_);
    if (available.isEmpty()) return kLargestZoom;
    return largestZoomOnScreen({twipsToPixels(kWindowPlace.width), twipsToPixels(kWindowPlace.height)},
                               frameOrAllowance(window_), available.size());
}

void WindowZoom::zoomIn() {
    // A window already larger (moved from a larger screen) is not grown.
    setFactor(std::min(steppedZoom(factor_, 1), std::max(factor_, largestOnScreen())));
}

void WindowZoom::setFactor(double zoom) {
    layOut(steppedZoom(zoom, 0));
    settings_.write(kZoomKey, zoomText(factor_));
}

void WindowZoom::fitToScreen() { setFactor(screenFit()); }

void WindowZoom::layOut(double zoom) {
    const bool first = !window_.property(kZoomProperty).isValid();
    factor_ = zoom;
    // First the dialogs' font and the style's sizes, which the style sheet
    // and the grids below measure with.
    applyProgramZoom(zoom);
    // The grids declare no meta-object of their own, so they are told from
    // other tables by their C++ type.
    std::vector<std::pair<GridView*, GridView::ViewPlace>> grids;
    for (QTableView* table : window_.findChildren<QTableView*>()) {
        if (auto* grid = dynamic_cast<GridView*>(table)) grids.emplace_back(grid, grid->viewPlace());
    }
    window_.setProperty(kZoomProperty, zoom);
    window_.setStyleSheet(windowStyleSheet(zoom));
    for (QWidget* control : window_.findChildren<QWidget*>()) {
        const QVariant place = control->property(kTwipPlaceProperty);
        if (!place.isValid()) continue;
        const QRect twips = place.toRect();
        control->setGeometry(zoomedRect({twips.x(), twips.y(), twips.width(), twips.height()}, zoom));
    }
    for (const auto& [grid, place] : grids) {
        grid->setZoom(zoom);
        grid->keepViewPlace(place);
    }

    const QSize size(zoomedPixels(kWindowPlace.width, zoom), zoomedPixels(kWindowPlace.height, zoom));
    window_.setFixedSize(size);
    // At start the designed place; later the window stays where the user
    // put it, as long as it stays on the screen.
    const QPoint place = first ? QPoint(zoomedPixels(kWindowPlace.left, zoom), zoomedPixels(kWindowPlace.top, zoom))
                               : window_.pos();
    // move() places the frame, which is known once the window is shown;
    // before, room is kept for a usual one.
    const QRect available = availableScreenArea(window_);
    window_.move(available.isEmpty() ? place : keptOnScreen(place, size + frameOrAllowance(window_), available));
    if (laidOut_) laidOut_();
    // The desktop may report the frame, or place the window, only later.
    watchUntil_ = std::chrono::steady_clock::now() + kWatchAfterLayout;
    QTimer::singleShot(0, this, [this] { keepWholeOnScreen(); });
}

bool WindowZoom::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show) {
            watchUntil_ = std::chrono::steady_clock::now() + kWatchAfterLayout;
            QTimer::singleShot(0, this, [this] { keepWholeOnScreen(); });
        } else if ((type == QEvent::Move || type == QEvent::Resize) &&
                   std::chrono::steady_clock::now() < watchUntil_) {
            QTimer::singleShot(0, this, [this] { keepWholeOnScreen(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowZoom::keepWholeOnScreen() {
    if (keeping_ || !window_.isVisible()) return;
    const QRect available = availableScreenArea(window_);
    const QRect frame = window_.frameGeometry();
    if (available.isEmpty() || available.contains(frame)) return;
    keeping_ = true;
    if (frame.width() > available.width() || frame.height() > available.height()) {
        // Larger than the screen with the frame it really has: the largest
        // factor that fits, which lays out (and places) again.
        const double fits = largestOnScreen();
        if (fits < factor_) {
            setFactor(fits);
            keeping_ = false;
            return;
        }
    }
    window_.move(keptOnScreen(window_.pos(), frame.size(), available));
    keeping_ = false;
}

}  // namespace lumora
