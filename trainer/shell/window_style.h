// The program's style, over whichever style the desktop gives: a focus
// frame that shows on the value bars and on the caption-less check boxes
// (most styles draw none there), a bar thumb of its own size with a border,
// and the sizes the text cannot scale by itself (scroll bars, check marks,
// icons) times the window's zoom, in the window and in every dialog.
#pragma once

#include <QProxyStyle>

class QWidget;

namespace lumora {

class WindowStyle final : public QProxyStyle {
public:
    // Over `base`, or over the application's style when none is given.
    explicit WindowStyle(QStyle* base = nullptr);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

// A bar that chooses a value, as against the scroll bar of a grid or text:
// its thumb has a fixed length, since its page step says nothing of a view.
bool isValueBar(const QWidget* widget);

// Puts the style under the whole program once (a second call does nothing)
// and sets the zoom of every dialog, message box and picture window: the
// desktop's font and the sizes above times `zoom`.
void applyProgramZoom(double zoom);
double programZoom();

}  // namespace lumora
