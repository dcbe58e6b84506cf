// The search text against one recorded text output: boundary-aware
// occurrences, case folding of single-byte letters and whole words.
#include "preview/textmatch.h"

#include "platform/gbk.h"

namespace {

constexpr char kWordBreaks[] = {'\r', ' ', '-'};

bool isWordEnd(unsigned char c)
{
    for (char brk : kWordBreaks)
        if (c == static_cast<unsigned char>(brk))
            return true;
    return platform::isLeadByte(c);
}

// The first occurrence of key at or after `from` (a character boundary)
// that starts and ends on character boundaries; npos when none.
std::size_t findOccurrence(std::string_view text, std::string_view key, std::size_t from)
{
    if (key.empty() || key.size() > text.size())
        return std::string_view::npos;
    for (std::size_t pos = from; pos + key.size() <= text.size(); pos += platform::charLength(text, pos)) {
        if (text.compare(pos, key.size(), key) != 0)
            continue;
        std::size_t end = pos;
        while (end < pos + key.size())
            end += platform::charLength(text, end);
        if (end == pos + key.size())
            return pos;
    }
    return std::string_view::npos;
}

bool containsWholeWord(std::string_view text, std::string_view key)
{
    for (std::size_t at = findOccurrence(text, key, 0); at != std::string_view::npos;
         at = findOccurrence(text, key, 0)) {
        const std::size_t after = at + key.size();
        if (after >= text.size() || isWordEnd(static_cast<unsigned char>(text[after])))
            return true;
        text.remove_prefix(after);
    }
    return false;
}

} // namespace

std::string SearchKey(std::string_view text, bool caseSensitive)
{
    return caseSensitive ? std::string(text) : platform::upperCase(text);
}

bool TextOutputMatches(std::string_view recorded, std::string_view key, bool caseSensitive, bool wholeWords)
{
    if (key.empty())
        return false;
    const std::string folded = caseSensitive ? std::string(recorded) : platform::upperCase(recorded);
    return wholeWords ? containsWholeWord(folded, key)
                      : findOccurrence(folded, key, 0) != std::string_view::npos;
}
