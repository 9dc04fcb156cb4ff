// Which clickable label shows a border while the pointer moves over the
// window: plain rules on the kind of control under the pointer.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

enum class HoverKind {
    // The window's background, a frame of the top band or the work area,
    // an inner frame or the text box: all borders off.
    Background,
    // An entry label, "Close text box" or "Open with Notepad": all off,
    // then that label on.
    ClickableLabel,
    // Index 0 of a file-name label pair (the name): all off.
    FileName,
    // Index 1 of a file-name label pair ("Open with Notepad"): all off,
    // then that label on.
    FileNotepad,
    // Anything else (grids, buttons, the panels' own frames): no change.
    Other,
};

struct HoverTarget {
    HoverKind kind = HoverKind::Other;
    // Position of the label in the hover list, for the two kinds that
    // border a label.
    std::size_t listPosition = 0;
};

struct HoverOutcome {
    bool clearAll = false;
    std::optional<std::size_t> bordered;
};

HoverOutcome hoverOutcome(const HoverTarget& target);

// The three file-name label pairs, each index 0 the file's path and index
// 1 "Open with Notepad".
inline constexpr std::array<std::string_view, 3> kFileNameLabelArrays{
    "LabelInputFilename", "LabelNetworkFilename", "LabelTestFilename"};

// The object names of the hover list, in its order: LabelSHOW 0 to 7,
// LabelEXPLAIN 0 to 9, LabelClose, LabelNotepad, then index 1 of each
// file-name label pair (23 names).
std::vector<std::string> hoverLabelNames();

}  // namespace lumora
