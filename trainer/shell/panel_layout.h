// What the work panels share: the rows-and-dimension line at the top of the
// data and test panels' inner frames, the vpo file filter, labels in a
// colour of their own, and the helpers that make a control at its place
// under its designed name.
#pragma once

#include <QString>

#include <functional>
#include <string_view>

#include "shell/hover_rules.h"
#include "shell/window_layout.h"
#include "shell/window_zoom.h"

class QColor;
class QFrame;
class QGroupBox;
class QLabel;
class QScrollBar;
class QWidget;

namespace lumora {

class ClickLabel;

// In FrameDataInterno and FrameTestInterno.
inline constexpr TwipRect kRowsCaptionPlace{60, 0, 480, 240};
inline constexpr TwipRect kRowsPlace{540, 0, 660, 240};
inline constexpr TwipRect kDimensionCaptionPlace{1260, 0, 780, 240};
inline constexpr TwipRect kDimensionPlace{2040, 0, 480, 240};

inline constexpr char kVpoFilter[] = "Vector Precedes Output .vpo vector datafiles|*.vpo";

inline QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void setTextColor(QLabel* label, const QColor& color);

// How a panel has the window watch the pointer over one of its controls.
using HoverRegistration = std::function<void(QWidget*, HoverKind)>;

// A control at its designed place, under its designed name.
template <typename Control>
Control* place(Control* control, std::string_view name, const TwipRect& where) {
    control->setObjectName(qtext(name));
    placeInTwips(*control, where);
    return control;
}

// A centred label.
QLabel* makeLabel(QWidget* parent, std::string_view name, const QString& caption, const TwipRect& where);
// A centred label that acts on a click, Space or Enter.
ClickLabel* makeClickLabel(QWidget* parent, std::string_view name, const QString& caption, const TwipRect& where);
// A horizontal bar with its range and steps, keys as its arrows.
QScrollBar* makeBar(QWidget* parent, int minimum, int maximum, int largeStep);

}  // namespace lumora
