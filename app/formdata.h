// Stored form data of the program's windows, embedded as resources.
#pragma once

#include "objectmodel/formtext.h"

#include <string>
#include <string_view>

// The text of an embedded form (":/app/<name>"); empty when missing.
std::string EmbeddedFormText(std::string_view name);

// The description of the component of that name nested in a form text, from
// its "object" line to its "end"; FormTextError when the text has none.
std::string FormObjectText(std::string_view formText, std::string_view objectName);

// A component of `root` of that name and class; FormTextError when the stored
// form does not provide it.
template <class T>
T* RequireComponent(objectmodel::Component& root, std::string_view name)
{
    auto* component = dynamic_cast<T*>(root.findComponent(name));
    if (!component)
        throw objectmodel::FormTextError(0, "Stored form of " + root.name() + " lacks " + std::string(name));
    return component;
}
