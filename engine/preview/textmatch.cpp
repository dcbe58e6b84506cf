// The search text against one recorded text output: boundary-aware
// occurrences, case folding of single-byte letters and whole words.
#include "preview/textmatch.h"

#include "platform/gbk.h"

#include <vector>

namespace {

constexpr char kWordBreaks[] = {'\r', ' ', '-'};

bool isWordEnd(unsigned char c)
{
    for (char brk : kWordBreaks)
        if (c == static_cast<unsigned char>(brk))
            return true;
    return platform::isLeadByte(c);
}

// Where characters start: every byte of a text without lead bytes, else
// marked once by one walk, so that testing a candidate costs nothing.
class CharStarts {
public:
    explicit CharStarts(std::string_view text)
    {
        for (unsigned char c : text)
            if (platform::isLeadByte(c)) {
                starts_.assign(text.size() + 1, false);
                for (std::size_t pos = 0; pos < text.size(); pos += platform::charLength(text, pos))
                    starts_[pos] = true;
                starts_[text.size()] = true;
                return;
            }
    }
    bool at(std::size_t pos) const { return starts_.empty() || starts_[pos]; }

private:
    std::vector<bool> starts_;
};

// The first occurrence of key at or after `from` that starts and ends on
// character boundaries; npos when none. The byte search does the scanning,
// so a long text costs about its length, not its length times the key's.
std::size_t findOccurrence(std::string_view text, std::string_view key, std::size_t from, const CharStarts& starts)
{
    if (key.empty() || key.size() > text.size())
        return std::string_view::npos;
    for (std::size_t pos = text.find(key, from); pos != std::string_view::npos; pos = text.find(key, pos + 1))
        if (starts.at(pos) && starts.at(pos + key.size()))
            return pos;
    return std::string_view::npos;
}

bool containsWholeWord(std::string_view text, std::string_view key)
{
    const CharStarts starts(text);
    for (std::size_t at = findOccurrence(text, key, 0, starts); at != std::string_view::npos;
         at = findOccurrence(text, key, at + key.size(), starts)) {
        const std::size_t after = at + key.size();
        if (after >= text.size() || isWordEnd(static_cast<unsigned char>(text[after])))
            return true;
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
                      : findOccurrence(folded, key, 0, CharStarts(folded)) != std::string_view::npos;
}
