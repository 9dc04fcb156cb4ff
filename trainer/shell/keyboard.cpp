#include "shell/keyboard.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace lumora {
namespace {

// The bars of a grid or the text box belong to it; the view moves them.
bool ownedByScrollArea(const QScrollBar& bar) {
    for (const QWidget* parent = bar.parentWidget(); parent; parent = parent->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(parent)) return true;
    }
    return false;
}

// The keys of a horizontal bar as a desktop's scroll bars take them: Left
// and Up a small step towards the minimum, Page Up a large one, Home to the
// minimum, and the other way for Right, Down, Page Down and End.  (Qt's
// scroll bars step Left and Right the other way round.)
class BarKeys final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto action = actionOf(static_cast<QKeyEvent*>(event)->key());
        if (action == QAbstractSlider::SliderNoAction) return false;
        static_cast<QScrollBar*>(watched)->triggerAction(action);
        return true;
    }

private:
    static QAbstractSlider::SliderAction actionOf(int key) {
        switch (key) {
            case Qt::Key_Left:
            case Qt::Key_Up: return QAbstractSlider::SliderSingleStepSub;
            case Qt::Key_Right:
            case Qt::Key_Down: return QAbstractSlider::SliderSingleStepAdd;
            case Qt::Key_PageUp: return QAbstractSlider::SliderPageStepSub;
            case Qt::Key_PageDown: return QAbstractSlider::SliderPageStepAdd;
            case Qt::Key_Home: return QAbstractSlider::SliderToMinimum;
            case Qt::Key_End: return QAbstractSlider::SliderToMaximum;
            default: return QAbstractSlider::SliderNoAction;
        }
    }
};

// The direct children of `container` in rows, top to bottom, each row from
// left to right.
std::vector<QWidget*> childrenInReadingOrder(const QWidget& container) {
    std::vector<QWidget*> children;
    for (QWidget* child : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow()) children.push_back(child);
    }
    std::stable_sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
        return a->geometry().top() < b->geometry().top();
    });
    std::vector<QWidget*> ordered;
    auto rowStart = children.begin();
    while (rowStart != children.end()) {
        const QRect first = (*rowStart)->geometry();
        const int rowLimit = first.top() + first.height() / 2;
        auto rowEnd = std::find_if(rowStart, children.end(),
                                   [rowLimit](const QWidget* child) { return child->geometry().top() > rowLimit; });
        std::stable_sort(rowStart, rowEnd, [](const QWidget* a, const QWidget* b) {
            return a->geometry().left() < b->geometry().left();
        });
        ordered.insert(ordered.end(), rowStart, rowEnd);
        rowStart = rowEnd;
    }
    return ordered;
}

void collectTabStops(const QWidget& container, std::vector<QWidget*>& stops) {
    for (QWidget* child : childrenInReadingOrder(container)) {
        if (child->focusPolicy() & Qt::TabFocus) {
            stops.push_back(child);
        } else if (!qobject_cast<QAbstractScrollArea*>(child)) {
            collectTabStops(*child, stops);
        }
    }
}

}  // namespace

std::vector<QWidget*> tabStopsInReadingOrder(const QWidget& container) {
    std::vector<QWidget*> stops;
    collectTabStops(container, stops);
    return stops;
}

void chainTabStops(const std::vector<QWidget*>& stops) {
    for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void prepareKeyboardUse(QWidget& window) {
    auto* const keys = new BarKeys(&window);
    for (QScrollBar* bar : window.findChildren<QScrollBar*>()) {
        if (ownedByScrollArea(*bar)) continue;
        // The keys step the bar as its arrows and its trough do (single and
        // large step), so its change handling runs as for a click.
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->installEventFilter(keys);
    }
    // Outside a dialog a button ignores Return unless it is an auto-default
    // one.
    for (QPushButton* button : window.findChildren<QPushButton*>()) button->setAutoDefault(true);
}

}  // namespace lumora
