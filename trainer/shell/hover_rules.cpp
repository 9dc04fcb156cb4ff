/*
 * Decides from the kind of control under the pointer which label borders change, and lists the
 * label names in the order that list positions count; it keeps no state and passes a target's
 * position on unchecked.
 */
#include "shell/hover_rules.h"

#include "shell/window_layout.h"

namespace lumora {

HoverOutcome hoverOutcome(const HoverTarget& target) {
    switch (target.kind) {
        case HoverKind::Background:
        case HoverKind::FileName:
            return {true, std::nullopt};
        case HoverKind::ClickableLabel:
        case HoverKind::FileNotepad:
            return {true, target.listPosition};
        case HoverKind::Other:
            break;
    }
    return {false, std::nullopt};
}

std::vector<std::string> hoverLabelNames() {
    std::vector<std::string> names;
    // Positions follow from this order, so a name added in between shifts those after it.
    for (int i = 0; i < kShowLabelCount; ++i) names.push_back(indexedName("LabelSHOW", i));
    for (int i = 0; i < kExplainLabelCount; ++i) names.push_back(indexedName("LabelEXPLAIN", i));
    names.emplace_back("LabelClose");
    names.emplace_back("LabelNotepad");
    for (const auto array : kFileNameLabelArrays) names.push_back(indexedName(array, 1));
    return names;
}

}  // namespace lumora
