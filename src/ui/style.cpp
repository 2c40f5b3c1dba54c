/*
 * Maps the design's faces to font families and sets widget colours through the palette. Each
 * setter first compares the wanted colour with the palette and returns on a match, so it can be
 * called on every tick; each getter reads the same role that its setter compares.
 */
#include "ui/style.h"

#include <QPalette>

namespace quorvel {

QFont DesignFont(Face face, int pixelSize, bool bold) {
    QFont font;
    switch (face) {
    case Face::CourierNew:
        // Qt takes the first installed family in the list, so the order is the order of
        // preference.
        font.setFamilies({"Liberation Mono", "Courier New", "DejaVu Sans Mono"});
        break;
    case Face::Arial:
        font.setFamilies({"Liberation Sans", "Arial", "DejaVu Sans"});
        break;
    case Face::TimesNewRoman:
        font.setFamilies({"Liberation Serif", "Times New Roman", "DejaVu Serif"});
        break;
    case Face::SansSerif:
        font.setFamilies({"DejaVu Sans", "Tahoma"});
        break;
    }
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Both setters leave a widget alone when it already has the colour: the monitor timer sets colours
// every tick, and a palette change repaints.
void SetBackground(QWidget* widget, const QColor& colour) {
    // Only the Window role is compared, so a Base or Button colour changed elsewhere stays as it
    // is when Window already matches.
    if (widget->autoFillBackground() && widget->palette().color(QPalette::Window) == colour) return;
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

void SetForeground(QWidget* widget, const QColor& colour) {
    if (widget->palette().color(QPalette::WindowText) == colour) return;
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    p.setColor(QPalette::ButtonText, colour);
    widget->setPalette(p);
}

QColor Foreground(const QWidget* widget) {
    return widget->palette().color(QPalette::WindowText);
}
QColor Background(const QWidget* widget) {
    return widget->palette().color(QPalette::Window);
}

} // namespace quorvel
