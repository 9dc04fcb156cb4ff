// A label that acts as a button does: on a left click released over it, and
// on Space or Enter while it has the focus, which Tab gives it and a dotted
// frame shows.  A path label shows a text too long for it with an ellipsis
// at the left, where a path is least telling, and the whole text as tool tip.
#pragma once

#include <QLabel>

namespace lumora {

class ClickLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

    // For file paths: an ellipsis at the left when the text does not fit.
    void setElidedAtLeft(bool elided) { elidedAtLeft_ = elided; }
    // Whether the whole text shows as tool tip when it does not fit (the
    // window's tool-tip switch).
    void setPathToolTips(bool on) { pathToolTips_ = on; }

    // For captions in a box of their own (the help entries): room of a
    // quarter of the text's height on either side, the text a little smaller
    // where the box has not that room.
    void setKeepsMargin(bool keeps) { keepsMargin_ = keeps; }
    int textMargin() const;
    QFont shownFont() const;

    // What the label shows, and its tool tip for the whole path (empty when
    // the text fits or path tool tips are off).
    QString shownText() const;
    QString pathToolTip() const;

signals:
    void clicked();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool cut() const;

    bool elidedAtLeft_ = false;
    bool pathToolTips_ = true;
    bool keepsMargin_ = false;
};

}  // namespace lumora
