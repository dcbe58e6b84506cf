// TrueType faces for PDF embedding: the table directory (of a collection's
// face too), metrics from head/hhea/hmtx/OS2/post, glyph boxes, and subsets
// of glyf-based faces written with fresh glyph numbers.
#include "documents/truetype_font.h"

#include <algorithm>
#include <unordered_map>

namespace documents {
namespace {

// Packs four tag characters big-endian into one word, the form in which the table directory stores
// its tags, so a tag compares as a single integer.
constexpr std::uint32_t tagOf(const char* t)
{
    return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16
           | std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint8_t(t[3]);
}

// Big-endian reads that answer 0 past the end: a damaged table reads as zeros
// instead of beyond its bytes.
std::uint32_t u8(std::string_view b, std::size_t at)
{
    return at < b.size() ? std::uint8_t(b[at]) : 0;
}
std::uint32_t u16(std::string_view b, std::size_t at)
{
    return u8(b, at) << 8 | u8(b, at + 1);
}
int s16(std::string_view b, std::size_t at)
{
    // Reinterprets the 16 bits as signed: 0xFFFF reads as -1.
    return std::int16_t(u16(b, at));
}
std::uint32_t u32(std::string_view b, std::size_t at)
{
    return u16(b, at) << 16 | u16(b, at + 2);
}

void put16(std::string& out, std::uint32_t v)
{
    out += char(v >> 8);
    out += char(v);
}
void put32(std::string& out, std::uint32_t v)
{
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}
// Overwrites in place and silently skips a field whose two bytes lie beyond the string, so a short
// copied table stays short.
void set16(std::string& out, std::size_t at, std::uint32_t v)
{
    if (at + 2 <= out.size()) {
        out[at] = char(v >> 8);
        out[at + 1] = char(v);
    }
}
void set32(std::string& out, std::size_t at, std::uint32_t v)
{
    set16(out, at, v >> 16);
    set16(out, at + 2, v & 0xFFFF);
}

// Sums big-endian 32-bit words with wraparound; a trailing partial word reads its missing bytes as
// zero through u8, as if padded.
std::uint32_t checksum(std::string_view bytes)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        sum += u32(bytes, i);
    return sum;
}

// Composite glyph flags.
constexpr std::uint32_t kArgsAreWords = 0x0001;
constexpr std::uint32_t kHaveScale = 0x0008;
constexpr std::uint32_t kMoreComponents = 0x0020;
constexpr std::uint32_t kHaveXYScale = 0x0040;
constexpr std::uint32_t kHaveTwoByTwo = 0x0080;
constexpr std::uint32_t kHaveInstructions = 0x0100;

// Walks a composite glyph's components: f(offset of the component's glyph
// index); returns the offset behind the last component.
template <class F>
std::size_t eachComponent(std::string_view glyph, F f)
{
    // Components begin after the 10-byte glyph header; flags start with kMoreComponents so the
    // loop enters at least once. Each component is 2 flag bytes, 2 glyph-index bytes, 2 or 4
    // argument bytes, then 0, 2, 4 or 8 scale bytes: with kArgsAreWords and kHaveScale a component
    // takes 4 + 4 + 2 = 10 bytes.
    std::size_t at = 10;
    std::uint32_t flags = kMoreComponents;
    while ((flags & kMoreComponents) && at + 4 <= glyph.size()) {
        flags = u16(glyph, at);
        f(at + 2);
        at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
        if (flags & kHaveScale)
            at += 2;
        else if (flags & kHaveXYScale)
            at += 4;
        else if (flags & kHaveTwoByTwo)
            at += 8;
    }
    return std::min(at, glyph.size());
}

// The glyph without its hinting instructions.
std::string withoutInstructions(std::string_view glyph)
{
    if (glyph.size() < 10)
        return {};
    const int contours = s16(glyph, 0);
    std::string out;
    if (contours >= 0) {
        // A simple glyph stores one 2-byte end point per contour after the header, then the
        // instruction length: with 3 contours it sits at 16.
        const std::size_t lengthAt = 10 + 2 * std::size_t(contours);
        const std::size_t instructions = u16(glyph, lengthAt);
        if (lengthAt + 2 + instructions > glyph.size())
            return std::string(glyph);  // damaged: kept as it is
        out.append(glyph.substr(0, lengthAt));
        put16(out, 0);
        out.append(glyph.substr(lengthAt + 2 + instructions));
    } else {
        // A composite's instructions follow its last component, so cutting at the end drops them;
        // clearing the flag on the last component's flags keeps readers from looking for them.
        std::uint32_t lastFlagsAt = 10;
        const std::size_t end = eachComponent(glyph, [&](std::size_t indexAt) { lastFlagsAt = std::uint32_t(indexAt - 2); });
        out.append(glyph.substr(0, end));
        set16(out, lastFlagsAt, u16(out, lastFlagsAt) & ~kHaveInstructions);
    }
    return out;
}

} // namespace

std::optional<TrueTypeFont> TrueTypeFont::parse(std::string_view file, int faceIndex)
{
    std::size_t directory = 0;
    // A collection header holds the face count at 8 and one directory offset per face from 12; a
    // plain font file has only face 0.
    if (u32(file, 0) == tagOf("ttcf")) {
        const std::uint32_t faces = u32(file, 8);
        if (faceIndex < 0 || std::uint32_t(faceIndex) >= faces)
            return std::nullopt;
        directory = u32(file, 12 + 4 * std::size_t(faceIndex));
    } else if (faceIndex != 0) {
        return std::nullopt;
    }
    const std::uint32_t version = u32(file, directory);
    if (version != 0x00010000 && version != tagOf("true"))
        return std::nullopt;  // CFF outlines ("OTTO") and others are not embedded as TrueType
    TrueTypeFont font;
    font.file_ = file;
    const std::uint32_t count = u16(file, directory + 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t record = directory + 12 + 16 * std::size_t(i);
        const std::uint32_t offset = u32(file, record + 8), length = u32(file, record + 12);
        // Comparing the length with size minus offset keeps offset plus length from overflowing.
        if (record + 16 > file.size() || offset > file.size() || length > file.size() - offset)
            return std::nullopt;
        font.tables_.push_back({u32(file, record), file.substr(offset, length)});
    }
    font.head_ = font.table("head");
    font.hhea_ = font.table("hhea");
    font.maxp_ = font.table("maxp");
    font.hmtx_ = font.table("hmtx");
    font.loca_ = font.table("loca");
    font.glyf_ = font.table("glyf");
    font.post_ = font.table("post");
    // These sizes cover the last field read from each table: loca format at 50 in head, the metric
    // count at 34 in hhea, the glyph count at 4 in maxp.
    if (font.head_.size() < 54 || font.hhea_.size() < 36 || font.maxp_.size() < 6 || font.loca_.empty()
        || font.glyf_.empty() || font.hmtx_.size() < 4)
        return std::nullopt;
    font.unitsPerEm_ = std::max<int>(16, int(u16(font.head_, 18)));
    font.fontBox_ = {s16(font.head_, 36), s16(font.head_, 38), s16(font.head_, 40), s16(font.head_, 42)};
    font.macStyle_ = int(u16(font.head_, 44));
    font.longOffsets_ = s16(font.head_, 50) == 1;
    font.glyphCount_ = int(u16(font.maxp_, 4));
    // At least one long metric and no more than hmtx holds, so hMetrics_ - 1 is never negative in
    // advance() and subset().
    font.hMetrics_ = std::clamp(int(u16(font.hhea_, 34)), 1, int(font.hmtx_.size() / 4));
    font.ascent_ = s16(font.hhea_, 4);
    font.descent_ = s16(font.hhea_, 6);
    // Without a post table these read zeros: proportional, upright.
    font.fixedPitch_ = u32(font.post_, 12) != 0;
    // The angle is 16.16 fixed point; the arithmetic shift keeps the integer part rounded down, so
    // -12.5 becomes -13.
    font.italicAngle_ = int(std::int32_t(u32(font.post_, 4)) >> 16);
    const std::string_view os2 = font.table("OS/2");
    // capHeight exists only from OS/2 version 2, at offset 88; otherwise the ascent stands in.
    font.capHeight_ = u16(os2, 0) >= 2 && os2.size() >= 90 ? s16(os2, 88) : font.ascent_;
    // The loca table must cover every glyph.
    const std::size_t locaEntries = font.loca_.size() / (font.longOffsets_ ? 4 : 2);
    // n glyphs need n + 1 loca entries: 100 bytes of short offsets give 50 entries and at most 49
    // glyphs.
    font.glyphCount_ = int(std::min<std::size_t>(std::size_t(font.glyphCount_), locaEntries ? locaEntries - 1 : 0));
    if (font.glyphCount_ == 0)
        return std::nullopt;
    return font;
}

std::string_view TrueTypeFont::table(const char* tag) const
{
    const std::uint32_t wanted = tagOf(tag);
    for (const Table& t : tables_)
        if (t.tag == wanted)
            return t.bytes;
    return {};
}

std::string_view TrueTypeFont::glyphData(std::uint32_t glyph) const
{
    if (glyph >= std::uint32_t(glyphCount_))
        return {};
    // Short offsets are stored halved, hence the doubling.
    const std::size_t from = longOffsets_ ? u32(loca_, 4 * glyph) : 2 * std::size_t(u16(loca_, 2 * glyph));
    const std::size_t to = longOffsets_ ? u32(loca_, 4 * glyph + 4) : 2 * std::size_t(u16(loca_, 2 * glyph + 2));
    // Equal offsets mark a glyph without outline; the result is then empty, like out-of-range
    // glyphs.
    if (to <= from || to > glyf_.size())
        return {};
    return glyf_.substr(from, to - from);
}

int TrueTypeFont::advance(std::uint32_t glyph) const
{
    // Glyphs past the long metrics share the last advance.
    const std::uint32_t metric = std::min<std::uint32_t>(glyph, std::uint32_t(hMetrics_ - 1));
    return int(u16(hmtx_, 4 * std::size_t(metric)));
}

GlyphBox TrueTypeFont::box(std::uint32_t glyph) const
{
    const std::string_view data = glyphData(glyph);
    if (data.size() < 10)
        return {};
    return {s16(data, 2), s16(data, 4), s16(data, 6), s16(data, 8)};
}

std::string TrueTypeFont::subset(const std::vector<std::uint32_t>& glyphs) const
{
    // New numbers: the glyphs asked for in their order (.notdef first), then
    // the parts their composites use.
    std::vector<std::uint32_t> order(glyphs);
    if (order.empty())
        order.push_back(0);
    // Slot 0 is always .notdef, whatever was asked for there.
    order[0] = 0;
    std::unordered_map<std::uint32_t, std::uint32_t> number;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] >= std::uint32_t(glyphCount_))
            order[i] = 0;
        // emplace keeps the first number of a repeated glyph; the later slot still exists and gets
        // the same outline copied again.
        number.emplace(order[i], std::uint32_t(i));
    }
    // Gives a component its new number, appending it to order when not yet numbered.
    const auto add = [&](std::uint32_t glyph) {
        if (glyph >= std::uint32_t(glyphCount_))
            glyph = 0;
        auto [it, added] = number.emplace(glyph, std::uint32_t(order.size()));
        if (added)
            order.push_back(glyph);
        return it->second;
    };

    std::string glyf, loca, hmtx;
    // order.size() is reread every pass, so parts appended here, and their own parts, are written
    // too.
    for (std::size_t i = 0; i < order.size(); ++i) {  // order grows with composite parts
        put32(loca, std::uint32_t(glyf.size()));
        std::string data = withoutInstructions(glyphData(order[i]));
        if (data.size() >= 10 && s16(data, 0) < 0)
            eachComponent(data, [&](std::size_t indexAt) { set16(data, indexAt, add(u16(data, indexAt))); });
        glyf += data;
        // Each glyph is padded to four bytes, so every loca offset is a multiple of 4.
        glyf.resize((glyf.size() + 3) & ~std::size_t(3));
        // Every new glyph gets a full long metric, which is why hhea's count is set to count
        // below.
        const std::uint32_t metric = std::min<std::uint32_t>(order[i], std::uint32_t(hMetrics_ - 1));
        put16(hmtx, u16(hmtx_, 4 * std::size_t(metric)));
        // A glyph past the long metrics keeps only its side bearing, in the array after them: with
        // 10 long metrics, glyph 12 reads at 40 + 2 × 2 = 44.
        const std::size_t lsbAt = order[i] < std::uint32_t(hMetrics_)
                                      ? 4 * std::size_t(order[i]) + 2
                                      : 4 * std::size_t(hMetrics_) + 2 * (order[i] - std::uint32_t(hMetrics_));
        put16(hmtx, u16(hmtx_, lsbAt));
    }
    // The closing loca entry gives the last glyph's end.
    put32(loca, std::uint32_t(glyf.size()));
    const std::uint32_t count = std::uint32_t(order.size());

    std::string head(head_.substr(0, 54));
    // The adjustment must be zero while the whole file is summed at the end.
    set32(head, 8, 0);   // checkSumAdjustment, set below
    set16(head, 50, 1);  // long loca offsets
    std::string hhea(hhea_.substr(0, 36));
    set16(hhea, 34, count);
    // Only the first 32 bytes are copied, and only as many as the face's maxp holds.
    std::string maxp(maxp_.substr(0, std::min<std::size_t>(maxp_.size(), 32)));
    set16(maxp, 4, count);
    std::string post;
    put32(post, 0x00030000);  // no glyph names
    // Bytes 4 to 31 (italic angle, underline, fixed pitch, memory hints) are kept; otherwise they
    // are zeros.
    post.append(post_.size() >= 32 ? post_.substr(4, 28) : std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 28));
    // An empty character map: PDF text reaches the glyphs by number.
    std::string cmap;
    // cmap header: version 0, one encoding record for platform 3 encoding 1, its subtable at
    // offset 12.
    for (std::uint32_t v : {0u, 1u, 3u, 1u})
        put16(cmap, v);
    put32(cmap, 12);
    // A format 4 subtable of 24 bytes with only the closing segment, so no character maps to any
    // glyph.
    for (std::uint32_t v : {4u, 24u, 0u, 2u, 2u, 0u, 0u, 0xFFFFu, 0u, 0xFFFFu, 1u, 0u})
        put16(cmap, v);

    // The directory lists tables in ascending tag order, as the format requires.
    const std::pair<const char*, const std::string*> tables[] = {
        {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
        {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}, {"post", &post}};
    const std::uint32_t tableCount = std::size(tables);
    std::string out;
    put32(out, 0x00010000);
    put16(out, tableCount);
    // For 8 tables the largest power of two is 8: search range 8 × 16 = 128, selector 3, and range
    // shift 8 × 16 − 128 = 0.
    put16(out, 128);  // search range: 8 tables
    put16(out, 3);
    put16(out, tableCount * 16 - 128);
    // Table data starts after the 12-byte header and the 16-byte records.
    std::size_t offset = 12 + 16 * tableCount;
    std::size_t headAt = 0;
    for (const auto& [tag, bytes] : tables) {
        put32(out, tagOf(tag));
        put32(out, checksum(*bytes));
        put32(out, std::uint32_t(offset));
        put32(out, std::uint32_t(bytes->size()));
        if (std::string_view(tag) == "head")
            headAt = offset;
        offset += (bytes->size() + 3) & ~std::size_t(3);
    }
    for (const auto& [tag, bytes] : tables) {
        out += *bytes;
        out.resize((out.size() + 3) & ~std::size_t(3));
    }
    // The adjustment is that constant minus the checksum of the whole file taken with the field
    // zero, so the finished file sums to the constant.
    set32(out, headAt + 8, 0xB1B0AFBAu - checksum(out));
    return out;
}

} // namespace documents
