// The tool tips that the window's controls are made with, and the check boxes'
// switching texts.
#pragma once

#include <span>
#include <string_view>

namespace lumora {

struct ControlToolTip {
    std::string_view control;  // object name; array elements as "GridNN(1)"
    std::string_view text;
};

// Every control of the window that has a tool tip, with its text.  The
// window gives each control found by name its text when it is made; the
// tool-tip registry is then taken from the controls themselves.
std::span<const ControlToolTip> controlToolTips();

// The tool tip one control is made with; empty when it has none.
std::string_view controlToolTip(std::string_view control);

// Check1 and Check2 say what a click would do.
std::string_view showFrameSwitchTip(bool checked);
std::string_view explainFrameSwitchTip(bool checked);
std::string_view toolTipSwitchTip(bool checked);

}  // namespace lumora
