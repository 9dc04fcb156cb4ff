/*
 * Small factories for the panels' labels and bars; the parent given to each one owns the control.
 */
#include "shell/panel_layout.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QScrollBar>

#include "shell/click_label.h"

namespace lumora {

void setTextColor(QLabel* label, const QColor& color) {
    // Changes a copy of the label's own palette, so its other colours stay as they are.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel* makeLabel(QWidget* parent, std::string_view name, const QString& caption, const TwipRect& where) {
    auto* label = place(new QLabel(caption, parent), name, where);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

ClickLabel* makeClickLabel(QWidget* parent, std::string_view name, const QString& caption, const TwipRect& where) {
    auto* label = place(new ClickLabel(caption, parent), name, where);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Unlike the labels, the bar gets neither name nor place here; the caller has to set both.
QScrollBar* makeBar(QWidget* parent, int minimum, int maximum, int largeStep) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setRange(minimum, maximum);
    bar->setSingleStep(1);
    bar->setPageStep(largeStep);
    return bar;
}

}  // namespace lumora
