// TKSColorPickerButton: a toolbar button showing a colour; its drop-down
// offers the sixteen basic colours and the platform's colour dialog.
#pragma once

#include "graphics/colors.h"

#include <QToolButton>

#include <functional>

// What the colour is for; it decides the button's picture.
enum TKSColorPickerType { ksptFont, ksptLine, ksptFill };

class TKSColorPickerButton : public QToolButton {
public:
    explicit TKSColorPickerButton(TKSColorPickerType type = ksptLine, QWidget* parent = nullptr);

    TKSColorPickerType PickerType() const { return type_; }
    graphics::Color Color() const { return color_; }
    // Shows the colour without raising OnColorChange.
    void SetColor(graphics::Color color);
    // What choosing a colour in the drop-down does: shows it, then OnColorChange.
    void PickColor(graphics::Color color);

    std::function<void()> OnColorChange;

private:
    void buildMenu();
    void updateIcon();

    TKSColorPickerType type_;
    graphics::Color color_ = graphics::clBlack;
};
