/*
 * Emits clicked() for a left release inside the label's bounds and leaves other releases to
 * QLabel.
 */
#include "shell/click_label.h"

#include <QMouseEvent>
#include <QPointer>

namespace lumora {

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace lumora
