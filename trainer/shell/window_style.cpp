/*
 * Makes the program's widgets follow a zoom factor by way of an application-wide proxy style and a
 * scaled application font. applyProgramZoom installs the style, stores the factor and sets the
 * font; from then on the style reads that factor whenever Qt asks it for a size or a drawing. The
 * base style does its work first, and the code here then scales its measures or paints thumbs,
 * arrows and focus frames over its result. Scroll bars that stand alone as value selectors also
 * get a thumb geometry of their own, which the drawing shares through subControlRect.
 */
#include "shell/window_style.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <optional>

namespace lumora {
namespace {

// Read by every scaled measure and drawing below; 1.0 until applyProgramZoom sets it.
double zoomNow = 1.0;
// The application font as it was before the first zoom, the base of each later scaling. Being
// optional, it holds no QFont until an application exists.
std::optional<QFont> desktopFont;

// Rounds to the nearest pixel, so a small measure can become 0: one pixel at zoom 0.4 does.
// Callers that need a visible line therefore take at least 1.
int zoomed(int pixels) { return static_cast<int>(std::lround(pixels * zoomNow)); }

// Picks the metrics that pixelMetric multiplies by the zoom; one missing from the list keeps the
// base style's value at every zoom.
bool scalesWithZoom(QStyle::PixelMetric metric) {
    switch (metric) {
        case QStyle::PM_ScrollBarExtent:
        case QStyle::PM_ScrollBarSliderMin:
        case QStyle::PM_IndicatorWidth:
        case QStyle::PM_IndicatorHeight:
        case QStyle::PM_ExclusiveIndicatorWidth:
        case QStyle::PM_ExclusiveIndicatorHeight:
        case QStyle::PM_SmallIconSize:
        case QStyle::PM_ButtonIconSize:
        case QStyle::PM_ListViewIconSize:
        case QStyle::PM_IconViewIconSize:
        case QStyle::PM_ToolBarIconSize:
        case QStyle::PM_MessageBoxIconSize:
            return true;
        default:
            return false;
    }
}

// The frame of a focused control: two pixels of the highlight colour, where
// no style leaves it out.
void drawFocusFrame(QPainter& painter, const QRect& around, const QPalette& palette) {
    painter.save();
    // Without antialiasing the straight edges stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette.color(QPalette::Active, QPalette::Highlight), 2, Qt::SolidLine, Qt::SquareCap,
                        Qt::MiterJoin));
    // A two-pixel pen reaches one pixel to each side of its path, so moving the path in by one
    // keeps the whole frame inside the rectangle. For a width of 20 the path runs from 1 to 19 and
    // the stroke covers 0 to 20.
    painter.drawRect(QRectF(around).adjusted(1, 1, -1, -1));
    painter.restore();
}

// A thumb that reads at a glance on any trough: darker than the trough,
// with a dark border and a grip line across its middle.
void drawThumb(QPainter& painter, const QRect& thumb, const QStyleOptionSlider& bar) {
    if (thumb.isEmpty()) return;
    const QPalette& palette = bar.palette;
    const bool enabled = bar.state & QStyle::State_Enabled;
    // At least one pixel, since zoomed(1) is 0 below a zoom of one half and the border would
    // vanish.
    const int line = std::max(1, zoomed(1));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    // The border is made of two fills: the whole thumb in the text colour, then a smaller
    // rectangle on top that leaves a rim of exactly one line width.
    painter.setBrush(palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawRect(thumb);
    painter.setBrush(palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Dark));
    painter.drawRect(thumb.adjusted(line, line, -line, -line));
    painter.setBrush(palette.color(QPalette::Light));
    // Keeps the grip line clear of the border: at zoom 1 a thumb 16 pixels high has an inset of 3
    // and a grip 10 pixels long.
    const int inset = 3 * line;
    if (bar.orientation == Qt::Horizontal) {
        painter.drawRect(thumb.center().x() - line / 2, thumb.top() + inset, line, thumb.height() - 2 * inset);
    } else {
        painter.drawRect(thumb.left() + inset, thumb.center().y() - line / 2, thumb.width() - 2 * inset, line);
    }
    painter.restore();
}

// An arrow button of a scroll bar, its arrow a share of the button's size
// at every zoom (the styles draw a glyph of fixed size).
void drawArrowButton(QPainter& painter, const QRect& button, Qt::ArrowType arrow, const QStyleOptionSlider& bar) {
    // Also covers a style that gives the bar no arrow buttons, whose rectangles are empty.
    if (button.width() < 4 || button.height() < 4) return;
    const QPalette& palette = bar.palette;
    const bool enabled = bar.state & QStyle::State_Enabled;
    const int line = std::max(1, zoomed(1));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(palette.color(QPalette::Mid), line));
    painter.setBrush(palette.color(QPalette::Button));
    // Half a line inwards on each side, so that the outline is not cut off at the button's edge.
    painter.drawRect(QRectF(button).adjusted(line / 2.0, line / 2.0, -line / 2.0, -line / 2.0));
    // For a button of 20 by 20 pixels this is 4.4: the tip lies 4.4 from the centre, the base 2.64
    // behind it, and the arrow is 8.8 across.
    const double half = std::min(button.width(), button.height()) * 0.22;
    // Taken from a QRectF because QRect::center() drops the half pixel of an even size, which
    // would put the arrow off centre.
    const QPointF c = QRectF(button).center();
    QPolygonF shape;
    switch (arrow) {
        case Qt::LeftArrow:
            shape << QPointF(c.x() - half, c.y()) << QPointF(c.x() + half * 0.6, c.y() - half)
                  << QPointF(c.x() + half * 0.6, c.y() + half);
            break;
        case Qt::RightArrow:
            shape << QPointF(c.x() + half, c.y()) << QPointF(c.x() - half * 0.6, c.y() - half)
                  << QPointF(c.x() - half * 0.6, c.y() + half);
            break;
        case Qt::UpArrow:
            shape << QPointF(c.x(), c.y() - half) << QPointF(c.x() - half, c.y() + half * 0.6)
                  << QPointF(c.x() + half, c.y() + half * 0.6);
            break;
        // Stands for the down arrow, the one other direction that drawComplexControl passes.
        default:
            shape << QPointF(c.x(), c.y() + half) << QPointF(c.x() - half, c.y() - half * 0.6)
                  << QPointF(c.x() + half, c.y() - half * 0.6);
            break;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawPolygon(shape);
    painter.restore();
}

}  // namespace

// The proxy takes ownership of the base; with a null base QProxyStyle falls back on the default
// style.
WindowStyle::WindowStyle(QStyle* base) : QProxyStyle(base) {}

// Tells a scroll bar that selects a value from one that scrolls a view by looking for a scroll
// area among all its ancestors, as Qt may put a container between the two. A null widget gives
// false.
bool isValueBar(const QWidget* widget) {
    if (qobject_cast<const QScrollBar*>(widget) == nullptr) return false;
    for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(up) != nullptr) return false;
    }
    return true;
}

int WindowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    const int pixels = QProxyStyle::pixelMetric(metric, option, widget);
    return scalesWithZoom(metric) ? zoomed(pixels) : pixels;
}

QRect WindowStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                  const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // The thumb and the two page areas are replaced together, because they must share the same
    // edges to fill the groove without gap or overlap.
    const bool ownThumb = control == CC_ScrollBar && bar != nullptr && isValueBar(widget) &&
                          (part == SC_ScrollBarSlider || part == SC_ScrollBarAddPage || part == SC_ScrollBarSubPage);
    if (!ownThumb) return QProxyStyle::subControlRect(control, option, part, widget);

    // The page step sizes a scroll bar's thumb after the share of a view it
    // shows; a value bar's is about twice as long as the bar is thick.
    const QRect groove = QProxyStyle::subControlRect(control, option, SC_ScrollBarGroove, widget);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? groove.width() : groove.height();
    const int thickness = horizontal ? groove.height() : groove.width();
    // A groove of 200 by 16 pixels with a smaller minimum gets a thumb of 32. In a groove shorter
    // than that the thumb fills it and has no travel left.
    const int thumb = std::min(length, std::max(2 * thickness, pixelMetric(PM_ScrollBarSliderMin, option, widget)));
    // Uses sliderPosition, which follows a drag even while the value has yet to change. With 168
    // pixels of travel, position 50 of 0 to 100 gives offset 84: the thumb covers 84 to 116 and
    // the page areas take 0 to 84 and 116 to 200.
    const int offset = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb,
                                               bar->upsideDown);
    const int start = (horizontal ? groove.left() : groove.top()) + offset;
    const int end = start + thumb;  // one past the thumb
    // Builds a rectangle from one position up to, but not including, another along the bar, across
    // its full thickness.
    const auto span = [&](int from, int to) {
        return horizontal ? QRect(from, groove.top(), std::max(0, to - from), thickness)
                          : QRect(groove.left(), from, thickness, std::max(0, to - from));
    };
    switch (part) {
        case SC_ScrollBarSlider:
            return span(start, end);
        case SC_ScrollBarSubPage:
            return span(horizontal ? groove.left() : groove.top(), start);
        default:
            // QRect's right() and bottom() name the last pixel inside, so one is added to get the
            // end that span expects.
            return span(end, horizontal ? groove.right() + 1 : groove.bottom() + 1);
    }
}

void WindowStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const {
    // The base paints the whole bar first; the parts below go over it, so this order must stay.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr) return;
    // Every scroll bar, the grids' too, gets a thumb that stands out from
    // its trough and arrows that grow with the zoom.
    drawThumb(*painter, subControlRect(control, option, SC_ScrollBarSlider, widget), *bar);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    drawArrowButton(*painter, subControlRect(control, option, SC_ScrollBarSubLine, widget),
                    horizontal ? Qt::LeftArrow : Qt::UpArrow, *bar);
    drawArrowButton(*painter, subControlRect(control, option, SC_ScrollBarAddLine, widget),
                    horizontal ? Qt::RightArrow : Qt::DownArrow, *bar);
    // Last, so that neither thumb nor arrows cover the frame. Bars of scroll areas get none.
    if (isValueBar(widget) && (option->state & State_HasFocus))
        drawFocusFrame(*painter, option->rect, option->palette);
}

void WindowStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    // A check box without a caption has nowhere for the style's own focus
    // mark, which goes around the caption.
    const auto* box = qstyleoption_cast<const QStyleOptionButton*>(option);
    // The test of box also guards option->state, as the cast gives null for a null option.
    if (element == CE_CheckBox && box != nullptr && box->text.isEmpty() && (option->state & State_HasFocus))
        drawFocusFrame(*painter, option->rect, option->palette);
}

// Can be called again at each change of zoom. Without a QApplication, as in a console program, it
// does nothing and programZoom keeps its value.
void applyProgramZoom(double zoom) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    // Installed on the first call only; QApplication then owns the style.
    if (dynamic_cast<WindowStyle*>(QApplication::style()) == nullptr) QApplication::setStyle(new WindowStyle);
    // Remembered once, so that zooms do not multiply: a 10-point font goes to 15 at 1.5 and then
    // to 20 at 2.0, not to 30.
    if (!desktopFont) desktopFont = QApplication::font();
    // Set before the font, so that widgets that measure themselves again on the font change
    // already get the new factor.
    zoomNow = zoom;
    QFont font = *desktopFont;
    // A font sized in points reports a pixel size of -1, so each font is scaled in the unit it was
    // given in. Pixel sizes are whole and must stay above zero.
    if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * zoom))));
    } else {
        font.setPointSizeF(font.pointSizeF() * zoom);
    }
    QApplication::setFont(font);
}

double programZoom() { return zoomNow; }

}  // namespace lumora
