// Form1: pointer movement and label clicks.  Moving over a clickable label
// borders it; moving over the background, a frame or the text box clears
// every border; other controls leave the borders as they are, but leaving a
// label takes its own border away.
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
            if (!overChild) pointerMovedOver(target->second);
        }
    } else if (event->type() == QEvent::Leave) {
        // Leaving a bordered label for a button, another window or the
        // desktop takes its border away; no move over the window says so.
        const auto target = hoverTargets_.find(watched);
        if (target != hoverTargets_.end() &&
            (target->second.kind == HoverKind::ClickableLabel || target->second.kind == HoverKind::FileNotepad))
            setLabelBorder(static_cast<QLabel*>(watched), false);
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::pointerMovedOver(const HoverTarget& target) {
    const HoverOutcome outcome = hoverOutcome(target);
    if (outcome.clearAll) {
        for (QLabel* label : HoverLabels) setLabelBorder(label, false);
    }
    if (outcome.bordered && *outcome.bordered < HoverLabels.size()) {
        setLabelBorder(HoverLabels[*outcome.bordered], true);
    }
}

void Form1::setLabelBorder(QLabel* label, bool bordered) {
    label->setFrameStyle(bordered ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    label->setLineWidth(1);
}

}  // namespace lumora
