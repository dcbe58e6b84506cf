// Reflective sub-objects kept in step with the plain fields they stand for.
#include "objects/published.h"

// Builds the list on first use and then reuses it. onChange is cleared before setLines, so loading
// the field's lines does not write straight back into the same field. It is then re-armed, so each
// later change to the list copies its lines into the field.
objectmodel::Strings* TKSLinesMirror::get(std::vector<std::string>& field)
{
    if (!object_)
        object_ = std::make_unique<objectmodel::StringList>();
    object_->onChange = nullptr;
    object_->setLines(field);
    objectmodel::StringList* list = object_.get();
    object_->onChange = [&field, list] { field = list->lines(); };
    return object_.get();
}

void TKSLinesMirror::set(std::vector<std::string>& field, const objectmodel::Strings* source)
{
    // A null source empties the field. The list object is left as it is, and the next get
    // refreshes it from the field.
    field = source ? source->lines() : std::vector<std::string>{};
}

objectmodel::FontObject* TKSFontMirror::get(graphics::Font& field)
{
    if (!object_)
        object_ = std::make_unique<objectmodel::FontObject>();
    object_->onChange = nullptr;
    object_->setFont(field);
    objectmodel::FontObject* font = object_.get();
    object_->onChange = [&field, font] { field = font->font(); };
    return object_.get();
}

void TKSFontMirror::set(graphics::Font& field, const objectmodel::FontObject* source)
{
    // A null source leaves the font unchanged.
    if (source)
        field.assign(source->font());
}
