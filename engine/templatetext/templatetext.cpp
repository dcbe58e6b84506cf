// The two conversions, the error type, and the report component's hook.
#include "templatetext/templatetext.h"

#include "templatetext/stream_io.h"
#include "templatetext/text_io.h"

#include "core/template_text_hook.h"
#include "platform/gbk.h"
#include "streams/stream.h"

namespace templatetext {

namespace {

std::string placed(int line, int column, const std::string& message)
{
    return line > 0 ? std::to_string(line) + ":" + std::to_string(column) + ": " + message : message;
}

} // namespace

TemplateTextError::TemplateTextError(int line, int column, const std::string& message)
    : platform::Error(placed(line, column, message)), line_(line), column_(column), message_(message)
{
}

std::string TemplateTextError::located(std::string_view name) const
{
    return std::string(name) + ":" + what();
}

std::string templateToText(std::string_view stream)
{
    return writeTemplateText(readTemplateStream(stream));
}

std::string textToTemplate(std::string_view text)
{
    return writeTemplateStream(readTemplateText(text));
}

bool looksLikeTemplateText(std::string_view start)
{
    if (start.substr(0, 3) == "\xEF\xBB\xBF")
        start.remove_prefix(3);
    std::size_t i = 0;
    while (i < start.size() && (start[i] == ' ' || start[i] == '\t' || start[i] == '\r' || start[i] == '\n'))
        ++i;
    start.remove_prefix(i);
    if (start.size() < 7)
        return false;
    for (std::size_t k = 0; k < 6; ++k)
        if ((start[k] | 0x20) != "object"[k])
            return false;
    return start[6] == ' ' || start[6] == '\t';
}

namespace {

// Reads no more of the stream than a text may hold, so that a huge input is
// refused without being held.
std::string readText(streams::Stream& s)
{
    const std::int64_t left = s.remaining();
    const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(left, kMaxTemplateText + 1));
    std::string text(count, '\0');
    s.readExact(text.data(), count);
    return text;
}

} // namespace

void InstallTemplateText()
{
    SetTemplateTextReader(looksLikeTemplateText, [](streams::Stream& s) {
        try {
            return textToTemplate(readText(s));
        } catch (const TemplateTextError& error) {
            // The report's error text is engine text.
            throw platform::Error(platform::utf8ToGbk(error.what()));
        }
    });
}

} // namespace templatetext
