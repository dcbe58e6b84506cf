// Reading template inputs: texts converted, streams passed through.
#include "template_input.h"

#include "platform/gbk.h"
#include "templatetext/templatetext.h"
#include "platform/diskpath.h"

#include <algorithm>
#include <cstdio>

namespace {

// How many leading bytes are read to decide whether an input is a template text.
constexpr std::size_t kProbeBytes = 64;

std::string readUpTo(streams::Stream& s, std::size_t limit)
{
    // remaining() is 64-bit, so it is clamped to the limit before becoming a size; a shorter
    // stream yields all its bytes.
    std::string bytes(static_cast<std::size_t>(std::min<std::int64_t>(s.remaining(), std::int64_t(limit))), '\0');
    s.readExact(bytes.data(), bytes.size());
    return bytes;
}

// Appends standard input until it ends or `bytes` holds `limit` bytes.
void readStandardInput(std::string& bytes, std::size_t limit)
{
    char buffer[65536];
    while (bytes.size() < limit) {
        const std::size_t got = std::fread(buffer, 1, std::min(sizeof buffer, limit - bytes.size()), stdin);
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
}

std::size_t limitFor(std::string_view start, std::size_t streamLimit)
{
    // One byte beyond the largest allowed input, so an overlong one is detectable: for a non-text
    // with streamLimit 1000 this gives 1001.
    return (templatetext::looksLikeTemplateText(start) ? templatetext::kMaxTemplateText : streamLimit) + 1;
}

} // namespace

std::string ReadTemplateBytes(const std::string& path, std::size_t streamLimit)
{
    std::string bytes;
    if (path == "-") {
        // Standard input cannot be rewound, so the probe stays in `bytes` and the second call
        // appends the rest up to the chosen limit.
        readStandardInput(bytes, kProbeBytes);
        readStandardInput(bytes, limitFor(bytes, streamLimit));
        return bytes;
    }
    streams::FileStream file(platform::gbkPathOfDiskName(path), streams::FileStream::Mode::Read);
    const std::size_t limit = limitFor(readUpTo(file, kProbeBytes), streamLimit);
    // Rewinds so the probed bytes are read again as part of the result.
    file.seek(0);
    return readUpTo(file, limit);
}

std::unique_ptr<streams::Stream> OpenTemplateInput(const std::string& path)
{
    auto file = std::make_unique<streams::FileStream>(platform::gbkPathOfDiskName(path), streams::FileStream::Mode::Read);
    const std::string start = readUpTo(*file, kProbeBytes);
    file->seek(0);
    if (!templatetext::looksLikeTemplateText(start))
        return file;
    // Reads one byte past the largest text so textToTemplate refuses a longer one with its place.
    const std::string text = readUpTo(*file, templatetext::kMaxTemplateText + 1);
    try {
        return std::make_unique<streams::MemoryStream>(templatetext::textToTemplate(text));
    } catch (const templatetext::TemplateTextError& error) {
        // The error is re-raised with the file's path, giving the "FILE:LINE:COLUMN" form.
        throw TemplateInputError(error.located(path));
    }
}
