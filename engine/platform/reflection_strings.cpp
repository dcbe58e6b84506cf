// A published list of texts: editing, text form and its form-text data.
#include "platform/reflection_strings.h"

#include "platform/heldtext.h"

namespace platform {

const ClassInfo& Strings::staticClassInfo()
{
    // Built once on first use, with TStrings derived from Persistent and one published list
    // property "Strings" read through lines() and written through setLines(), so loading form text
    // goes through recount() and onChange.
    static const ClassInfo info = ClassInfo::define<Strings>("TStrings", &Persistent::staticClassInfo())
        .list("Strings", &Strings::lines, &Strings::setLines);
    return info;
}

const ClassInfo& StringList::staticClassInfo()
{
    // StringList publishes no property of its own and inherits the "Strings" list from Strings.
    static const ClassInfo info = ClassInfo::define<StringList>("TStringList", &Strings::staticClassInfo());
    return info;
}

// heldBytes_ starts at zero here, so recount() adds the whole copy to the held-text count; the
// copy starts with no onChange handler.
Strings::Strings(const Strings& other) : Persistent(other), lines_(other.lines_) { recount(); }

Strings& Strings::operator=(const Strings& other)
{
    if (this != &other) {
        lines_ = other.lines_;
        recount();
    }
    return *this;
}

Strings::~Strings() { changeHeldTextBytes(-heldBytes_); }

// Counts capacity rather than size, plus the string object itself, so reserved but unused bytes
// are counted too.
std::int64_t Strings::bytesOf(const std::string& line)
{
    return static_cast<std::int64_t>(line.capacity() + sizeof(std::string));
}

void Strings::recount()
{
    std::int64_t bytes = 0;
    for (const std::string& line : lines_)
        bytes += bytesOf(line);
    // Only the difference goes to the global count, which keeps it right whether the list grew,
    // shrank or was emptied.
    changeHeldTextBytes(bytes - heldBytes_);
    heldBytes_ = bytes;
}

void Strings::changed()
{
    if (onChange)
        onChange();
}

void Strings::setLines(std::vector<std::string> lines)
{
    lines_ = std::move(lines);
    recount();
    changed();
}

std::string Strings::line(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return lines_[static_cast<std::size_t>(index)];
}

void Strings::add(std::string line)
{
    const std::int64_t bytes = bytesOf(line);
    lines_.push_back(std::move(line));
    // Adds only the new line's bytes instead of walking every line again in recount().
    heldBytes_ += bytes;
    changeHeldTextBytes(bytes);
    changed();
}

void Strings::clear()
{
    lines_.clear();
    recount();
    changed();
}

std::string Strings::text() const
{
    std::string out;
    for (const std::string& line : lines_) {
        out += line;
        out += "\r\n";
    }
    return out;
}

void Strings::setText(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Example: "a\r\nb\n\nc" gives "a", "b", "", "c"; a CR directly followed by LF ends one line,
    // not two.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A text ending in a line break adds no empty last line, so text() followed by setText() gives
    // back the same lines.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    setLines(std::move(lines));
}

void Strings::assign(const Persistent& source)
{
    // Only another Strings (or StringList) is copied here; any other source goes to the base class
    // assign.
    if (const auto* other = dynamic_cast<const Strings*>(&source)) {
        setLines(other->lines_);
        return;
    }
    Persistent::assign(source);
}

} // namespace platform
