/*
 * Decides from the text's width what the label paints and what its tool tip says, and turns keys
 * and mouse releases into clicked(). cut() is the shared test behind shownText(), pathToolTip()
 * and paintEvent(), so a path tool tip appears only where the text is shortened. Labels that keep
 * a margin shrink their font instead, worked out afresh at each paint.
 */
#include "shell/click_label.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace lumora {

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setFocusPolicy(Qt::StrongFocus);
}

bool ClickLabel::cut() const {
    return elidedAtLeft_ && fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

int ClickLabel::textMargin() const { return keepsMargin_ ? std::max(2, fontMetrics().height() / 4) : 0; }

QFont ClickLabel::shownFont() const {
    QFont shown = font();
    if (!keepsMargin_ || text().isEmpty()) return shown;
    const int room = contentsRect().width() - 2 * textMargin();
    // A font set in points reports a pixel size of -1, so the start size comes from QFontInfo. The
    // loop takes off one pixel at a time and stops at 6, even if the text is still too wide.
    int pixels = QFontInfo(shown).pixelSize();
    while (pixels > 6 && QFontMetrics(shown).horizontalAdvance(text()) > room) shown.setPixelSize(--pixels);
    return shown;
}

QString ClickLabel::shownText() const {
    return cut() ? fontMetrics().elidedText(text(), Qt::ElideLeft, contentsRect().width()) : text();
}

QString ClickLabel::pathToolTip() const { return pathToolTips_ && cut() ? text() : QString(); }

bool ClickLabel::event(QEvent* event) {
    // A tool tip set on the label itself is left to QLabel. The path's tip is worked out when
    // asked for, so it follows the present width.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString tip = pathToolTip();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
        }
        return true;
    }
    return QLabel::event(event);
}

void ClickLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Enter on the number pad carries KeypadModifier and must pass here; with Ctrl, Alt or Shift
    // the key goes on to QLabel.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            emit clicked();
            return;
        }
    }
    QLabel::keyPressEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged off the label and released outside it does not click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void ClickLabel::paintEvent(QPaintEvent* event) {
    const QFont shown = shownFont();
    if (cut()) {
        QPainter painter(this);
        drawFrame(&painter);
        painter.drawText(contentsRect(), static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), shownText());
    } else if (shown != font()) {
        QPainter painter(this);
        drawFrame(&painter);
        painter.setFont(shown);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(contentsRect(), static_cast<int>(alignment()), text());
    } else {
        QLabel::paintEvent(event);
    }
    if (hasFocus()) {
        // The painters above end with their blocks, as a widget takes one active painter at a
        // time. drawRect reaches one pixel beyond its width, so a label 100 wide gets its frame on
        // columns 1 to 98.
        QPainter painter(this);
        QPen pen(palette().color(QPalette::WindowText));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

}  // namespace lumora
