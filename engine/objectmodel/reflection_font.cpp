// The published font sub-object: property table and change notification.
#include "objectmodel/reflection_font.h"

namespace objectmodel {

namespace {

// Element order gives the bit of each style in the Style mask: fsBold is bit 0 (1), fsItalic bit 1
// (2), fsUnderline bit 2 (4), fsStrikeOut bit 3 (8), so a mask of 5 means bold and underlined.
const EnumType kFontStyle("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
const EnumType kFontPitch("TFontPitch", {"fpDefault", "fpVariable", "fpFixed"});

} // namespace

const SetType& fontStylesType()
{
    static const SetType type{"TFontStyles", &kFontStyle};
    return type;
}

// Every published setter goes through here, so the owner's onChange runs after each single
// property write. The Color setter names V explicitly as graphics::Color because its lambda
// receives an int, which would otherwise conflict with the setter's parameter type during
// deduction.
template <class V>
void FontObject::change(void (graphics::Font::*setter)(V), V value)
{
    (font_.*setter)(std::move(value));
    if (onChange)
        onChange();
}

const ClassInfo& FontObject::staticClassInfo()
{
    using F = FontObject;
    // A default-constructed font supplies the byDefault values, so a property still equal to a
    // fresh font's value is left out of form text; Size is notStored, so forms carry Height
    // instead.
    static const graphics::Font defaults;
    static const ClassInfo info = ClassInfo::define<F>("TFont", &Persistent::staticClassInfo())
        .prop("Charset", [](const F& f) { return f.font_.charset(); },
              [](F& f, int v) { f.change(&graphics::Font::setCharset, v); }).type("TFontCharset").byDefault(defaults.charset())
        .prop("Color", [](const F& f) { return f.font_.color(); },
              [](F& f, int v) { f.change<graphics::Color>(&graphics::Font::setColor, v); }).type("TColor").byDefault(defaults.color())
        .prop("Height", [](const F& f) { return f.font_.height(); },
              [](F& f, int v) { f.change(&graphics::Font::setHeight, v); }).byDefault(defaults.height())
        .prop("Name", [](const F& f) { return f.font_.name(); },
              [](F& f, std::string v) { f.change(&graphics::Font::setName, std::move(v)); }).type("TFontName").byDefault(defaults.name())
        .enumeration("Pitch", kFontPitch, [](const F& f) { return f.font_.pitch(); },
                     [](F& f, graphics::FontPitch v) { f.change(&graphics::Font::setPitch, v); }).byDefault(0)
        .prop("Size", [](const F& f) { return f.font_.size(); },
              [](F& f, int v) { f.change(&graphics::Font::setSize, v); }).notStored()
        .set("Style", fontStylesType(), [](const F& f) { return f.font_.style(); },
             [](F& f, graphics::FontStyles v) { f.change(&graphics::Font::setStyle, v); }).byDefault(0);
    return info;
}

// Replaces the whole font and notifies once, rather than once per field.
void FontObject::setFont(const graphics::Font& font)
{
    font_ = font;
    if (onChange)
        onChange();
}

void FontObject::assign(const Persistent& source)
{
    // Only another FontObject is accepted; any other source falls through to the base, which
    // raises PropertyError.
    if (const auto* other = dynamic_cast<const FontObject*>(&source)) {
        font_.assign(other->font_);
        if (onChange)
            onChange();
        return;
    }
    Persistent::assign(source);
}

} // namespace objectmodel
