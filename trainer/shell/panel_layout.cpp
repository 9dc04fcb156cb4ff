#include "shell/panel_layout.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

namespace lumora {

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace lumora
