// Window fonts and captions named by the string resources; unreadable numbers
// keep the font's own values, empty texts the built-in caption.
#include "widgets/localise.h"

#include "hostui/controls_base.h"
#include "platform/qtext.h"
#include "platform/uitexts.h"

#include <charconv>
#include <string>

namespace {

bool readNumber(const std::string& text, int& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

} // namespace

void LocaliseFont(hostui::Control& control)
{
    graphics::Font font = control.font()->font();
    const std::string face = platform::loadText(47444);
    if (!face.empty())
        font.setName(face);
    int number = 0;
    if (readNumber(platform::loadText(47445), number) && number > 0)
        font.setSize(number);
    if (readNumber(platform::loadText(47337), number))
        font.setCharset(number);
    control.font()->setFont(font);
}

QString UiText(int id, const char* builtIn)
{
    const std::string loaded = platform::loadText(id);
    return loaded.empty() ? QString::fromUtf8(builtIn) : platform::toQString(loaded);
}
