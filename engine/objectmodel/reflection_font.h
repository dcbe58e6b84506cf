// The published font sub-object ("TFont") around graphics::Font, so that a
// font is reached by name (Font.Name, Font.Style) in scripts and form text.
#pragma once

#include "graphics/font.h"
#include "objectmodel/reflection.h"

#include <functional>

namespace objectmodel {

// Font styles as a set type (bit n = fsBold, fsItalic, fsUnderline, fsStrikeOut).
const SetType& fontStylesType();

class FontObject : public Persistent {
public:
    TK_CLASS_INFO

    FontObject() = default;
    explicit FontObject(graphics::Font font) : font_(std::move(font)) {}

    const graphics::Font& font() const { return font_; }
    void setFont(const graphics::Font& font);
    void assign(const Persistent& source) override;

    // Called after every change (the owner re-applies the font).
    std::function<void()> onChange;

private:
    template <class V> void change(void (graphics::Font::*setter)(V), V value);

    graphics::Font font_;
};

} // namespace objectmodel
