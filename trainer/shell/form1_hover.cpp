// Form1: pointer movement and label clicks.  Moving over a clickable label
// borders it; moving over the background, a frame or the text box clears
// every border; other controls leave the borders as they are.
#include <QLabel>
#include <QMouseEvent>

#include "shell/form1.h"

namespace lumora {

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        const auto target = hoverTargets_.find(watched);
        if (target != hoverTargets_.end()) {
            auto* const widget = static_cast<QWidget*>(watched);
            const auto* const move = static_cast<QMouseEvent*>(event);
            // A frame also sees the moves its children pass on; only its
            // own background counts.
            const bool overChild = target->second.kind == HoverKind::Background &&
                                   widget->childAt(move->position().toPoint()) != nullptr;
            if (!overChild) PointerMovedOver(target->second);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::PointerMovedOver(const HoverTarget& target) {
    const HoverOutcome outcome = hoverOutcome(target);
    if (outcome.clearAll) {
        for (QLabel* label : HoverLabels) SetLabelBorder(label, false);
    }
    if (outcome.bordered && *outcome.bordered < HoverLabels.size()) {
        SetLabelBorder(HoverLabels[*outcome.bordered], true);
    }
}

void Form1::SetLabelBorder(QLabel* label, bool bordered) {
    label->setFrameStyle(bordered ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    label->setLineWidth(1);
}

}  // namespace lumora
