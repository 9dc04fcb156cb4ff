// A label that reports a left click released over it, as a button does.
#pragma once

#include <QLabel>

namespace lumora {

class ClickLabel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace lumora
