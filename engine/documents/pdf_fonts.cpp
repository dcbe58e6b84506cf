// PdfFonts and PdfFace: faces found by their font files through fontconfig,
// glyphs numbered in order of first use, and at the end of the document one
// embedded font per face: a TrueType subset (CID-keyed, Identity-H) or Type 3
// outlines, each with its widths and a ToUnicode map.
#include "documents/pdf_fonts.h"

#include "documents/pdf_file.h"

#include <QPainterPath>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace documents {
namespace {

// Outline faces use one-byte codes, so each Type 3 font holds 256 glyphs: glyph index 600 lives in
// font 600 / 256 = 2 at byte 600 % 256 = 88.
constexpr std::size_t kType3Glyphs = 256;
// glyph() stops numbering new codes once glyphs_ reaches this size; later glyphs fall back to
// .notdef.
constexpr std::size_t kMaxTwoByteGlyphs = 65535;
// toUnicode() splits its entries into blocks of at most this many: 250 mapped codes give blocks of
// 100, 100 and 50.
constexpr std::size_t kUnicodeBlock = 100;  // entries per bfchar block, as the format allows

// A font file and the face index inside it, as fontconfig reports them.
struct FontFile {
    std::string path;
    int index = 0;
};

// The files fontconfig knows for the face, best matches first.
std::vector<FontFile> fontFilesOf(const QString& family, const QString& style)
{
    std::vector<FontFile> files;
    // The first pass asks for family and style, and the second asks for the family alone; the
    // second runs only when the first found no file (the break below).
    for (const bool withStyle : {true, false}) {
        FcPattern* pattern = FcPatternCreate();
        const QByteArray familyBytes = family.toUtf8();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyBytes.constData()));
        const QByteArray styleBytes = style.toUtf8();
        if (withStyle)
            FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(styleBytes.constData()));
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            // When the pattern has no FC_INDEX, index stays 0.
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            // Only the low 16 bits of the reported index are kept; they are what
            // TrueTypeFont::parse receives as the face index.
            files.push_back({reinterpret_cast<const char*>(file), index & 0xFFFF});
        }
        // Each pass destroys its set, object set and pattern before the possible break, so nothing
        // leaks on either exit.
        if (set)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        if (!files.empty())
            break;
    }
    return files;
}

// Letters for names: PDF names of fonts hold no blanks or delimiters.
std::string nameLetters(const QString& text)
{
    // Keeps ASCII letters and digits only, so "DejaVu Sans" gives "DejaVuSans" and a wholly
    // non-ASCII name gives "", which callers replace with "Font".
    std::string out;
    for (QChar c : text)
        if (c.unicode() < 128 && c.isLetterOrNumber())
            out += char(c.unicode());
    return out;
}

// Four uppercase hex digits of the low 16 bits, most significant first: 0x41 gives "0041".
void hex4(std::string& out, unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(value >> shift) & 15];
}

// Two uppercase hex digits of the low byte: 200 gives "C8".
void hex2(std::string& out, unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[(value >> 4) & 15];
    out += digits[value & 15];
}

// Font units to thousandths of the em, kept to hundredths: 1229 units at 2048 per em gives
// round(60009.77) / 100 = 600.1.
double thousandths(double fontUnits, int unitsPerEm)
{
    return std::round(fontUnits * 100000.0 / unitsPerEm) / 100.0;
}

} // namespace

PdfFace::PdfFace(PdfFile& file, const QRawFont& font, std::string key)
    : file_(file), key_(std::move(key)), family_(font.familyName()), style_(font.styleName())
{
    // Qt's own header table identifies the face; only its first 54 bytes are compared below.
    const QByteArray head = font.fontTable("head");
    for (const FontFile& candidate : fontFilesOf(family_, style_)) {
        // On a match the QFile moves into fontFile_, so its mapping outlives the loop; a rejected
        // candidate is closed when `mapped` is destroyed.
        auto mapped = std::make_unique<QFile>(QString::fromLocal8Bit(candidate.path.c_str()));
        if (!mapped->open(QIODevice::ReadOnly))
            continue;
        // A file that cannot be mapped is skipped like one that cannot be opened.
        const uchar* bytes = mapped->map(0, mapped->size());
        if (!bytes)
            continue;
        std::optional<TrueTypeFont> parsed =
            TrueTypeFont::parse(std::string_view(reinterpret_cast<const char*>(bytes), std::size_t(mapped->size())),
                                candidate.index);
        // The file's face must be the very face Qt draws with.
        if (parsed && head.size() >= 54 && parsed->headTable() == std::string_view(head.constData(), 54)) {
            // When Qt's header is shorter than 54 bytes, no candidate can match, and the face
            // falls back to outlines.
            truetype_ = std::move(parsed);
            fontFile_ = std::move(mapped);
            break;
        }
    }
    // A matched file supplies the metrics and style flags; Qt is not asked for them.
    if (truetype_) {
        unitsPerEm_ = truetype_->unitsPerEm();
        bold_ = truetype_->bold();
        italic_ = truetype_->italic();
    } else {
        // Outline faces keep at least 16 units per em, and design_ is set to one pixel per unit,
        // so Qt's paths and advances come out in font units (2048 per em gives pixel size 2048).
        unitsPerEm_ = std::max(16, int(std::lround(font.unitsPerEm())));
        design_ = font;
        design_.setPixelSize(unitsPerEm_);
        // Outlines are drawn as Qt gives them: nothing is slanted or emboldened.
        bold_ = italic_ = true;
    }
    // The first font holds code 0, .notdef; further Type 3 fonts are
    // numbered as their first glyph arrives.
    objects_.push_back(file_.reserve());
    // Index 0 is always glyph 0 with no text, so code 0 (CID 0, or byte 0 of the first Type 3
    // font) is .notdef.
    glyphs_.push_back({0, QString(), advanceOf(0)});
}

PdfFace::~PdfFace() = default;

// Each code shows one text: a glyph drawn for different texts (the missing
// glyph of several characters, a glyph shared by clusters) gets a code per
// text, so that every drawn character maps back to itself.
const PdfFace::GlyphInfo& PdfFace::glyph(std::uint32_t glyph, const QString* text)
{
    // A null text and an empty text therefore share one code.
    static const QString kNoText;
    const QString& shown = text ? *text : kNoText;
    // Glyph numbers below 512 have a one-entry cache of the last info_ entry used; the pointers
    // stay valid because unordered_multimap insertions never move elements.
    GlyphInfo** low = glyph < lowGlyphs_.size() ? &lowGlyphs_[glyph] : nullptr;
    if (low && *low && (*low)->text == shown)
        return **low;
    // Scans every code already made for this glyph for one showing the same text; a hit refreshes
    // the cache.
    for (auto [it, end] = info_.equal_range(glyph); it != end; ++it) {
        if (it->second.text == shown) {
            if (low)
                *low = &it->second;
            return it->second;
        }
    }
    GlyphInfo info;
    info.text = shown;
    if (glyphs_.size() < kMaxTwoByteGlyphs) {  // beyond every code: drawn as .notdef
        const std::size_t index = glyphs_.size();
        // A new Type 3 font number is reserved whenever the index reaches a multiple of 256 (256,
        // 512, ...); index 0's font was reserved by the constructor.
        if (!truetype_ && index % kType3Glyphs == 0)
            objects_.push_back(file_.reserve());
        glyphs_.push_back({glyph, shown, advanceOf(glyph)});
        // Index 300 becomes CID 300 in a TrueType face, or font 1, byte 44 in an outline face.
        info.code = truetype_ ? Code{0, std::uint16_t(index)}
                              : Code{int(index / kType3Glyphs), std::uint16_t(index % kType3Glyphs)};
        info.width = glyphs_.back().width;
    } else {
        // Such a glyph takes .notdef's width and the default code {0, 0}, and nothing is added to
        // glyphs_; its info_ entry still spares later calls the lookup.
        info.width = glyphs_.front().width;
    }
    // The box is computed once for each new (glyph, text) entry.
    info.box = boxOf(glyph);
    GlyphInfo& made = info_.emplace(glyph, info)->second;
    if (low)
        *low = &made;
    return made;
}

double PdfFace::advanceOf(std::uint32_t glyph) const
{
    if (truetype_)
        return thousandths(truetype_->advance(glyph), unitsPerEm_);
    // When Qt returns no advance, the width is 0.
    const QList<QPointF> advances = design_.advancesForGlyphIndexes(QList<quint32>{glyph});
    return thousandths(advances.isEmpty() ? 0 : advances.front().x(), unitsPerEm_);
}

GlyphBox PdfFace::boxOf(std::uint32_t glyph) const
{
    GlyphBox box;
    if (truetype_) {
        box = truetype_->box(glyph);
    } else {
        // Qt paths run y-down, so the bottom is negated into yMin and the top into yMax; floor and
        // ceil widen the box to whole units.
        const QRectF r = design_.pathForGlyph(glyph).boundingRect();
        box = {int(std::floor(r.left())), int(std::floor(-r.bottom())), int(std::ceil(r.right())),
               int(std::ceil(-r.top()))};
    }
    // Font units to thousandths: xMax 1200 at 2048 per em gives lround(585.9) = 586.
    const auto scale = [this](int v) { return int(std::lround(v * 1000.0 / unitsPerEm_)); };
    return {scale(box.xMin), scale(box.yMin), scale(box.xMax), scale(box.yMax)};
}

std::string PdfFace::baseName() const
{
    std::string name = nameLetters(family_);
    const std::string style = nameLetters(style_);
    // A "Regular" style adds nothing, so the name is just the family letters.
    if (!style.empty() && style != "Regular")
        name += "-" + style;
    if (name.empty())
        name = "Font";
    // A subset is tagged with six letters of its own; the same glyphs give the same tag.
    std::size_t hash = std::hash<std::string>()(key_);
    // The hash covers the key and every glyph number in code order, so adding or reordering glyphs
    // changes the tag.
    for (const Glyph& g : glyphs_)
        hash = hash * 1000003u ^ g.glyph;
    std::string tag;
    // Six base-26 digits of the hash, least significant first, as the letters A to Z.
    for (int i = 0; i < 6; ++i, hash /= 26)
        tag += char('A' + hash % 26);
    return tag + "+" + name;
}

std::string PdfFace::toUnicode(std::size_t first, std::size_t count, bool twoBytes) const
{
    std::string map = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                      "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n";
    map += twoBytes ? "<0000><FFFF>\n" : "<00><FF>\n";
    map += "endcodespacerange\n";
    // Glyphs that continue a cluster whose first glyph carries its text map
    // to nothing, so that readers add nothing for them.
    std::vector<std::size_t> mapped;
    // The loop starts at index 1 at the lowest, so .notdef never maps to text; it also stops at
    // the end of glyphs_.
    for (std::size_t i = std::max<std::size_t>(first, 1); i < first + count && i < glyphs_.size(); ++i)
        mapped.push_back(i);
    for (std::size_t block = 0; block < mapped.size(); block += kUnicodeBlock) {
        const std::size_t n = std::min(kUnicodeBlock, mapped.size() - block);
        pdf::integer(map, static_cast<long long>(n));
        map += " beginbfchar\n";
        for (std::size_t k = block; k < block + n; ++k) {
            const std::size_t index = mapped[k];
            map += '<';
            // Two-byte codes are the absolute index (the CID); one-byte codes are relative to the
            // chunk, so index 300 in the chunk starting at 256 is written "<2C>".
            if (twoBytes)
                hex4(map, unsigned(index));
            else
                hex2(map, unsigned(index - first));
            map += "><";
            // The destination is the text's UTF-16 units, so a surrogate pair gives eight digits
            // and an empty text gives "<>".
            for (QChar unit : glyphs_[index].text)
                hex4(map, unit.unicode());
            map += ">\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
    return map;
}

void PdfFace::write()
{
    if (truetype_)
        writeTrueType();
    else
        writeOutlines();
}

void PdfFace::writeTrueType()
{
    const TrueTypeFont& font = *truetype_;
    std::vector<std::uint32_t> order;
    order.reserve(glyphs_.size());
    for (const Glyph& g : glyphs_)
        order.push_back(g.glyph);
    // CIDToGIDMap/Identity below relies on the subset placing order[i] at glyph number i, so that
    // code i draws glyphs_[i].glyph.
    const std::string program = font.subset(order);
    const std::string name = baseName();
    const auto units = [&](int v) { return static_cast<long long>(std::lround(v * 1000.0 / unitsPerEm_)); };

    // The font file, descriptor, CID font and ToUnicode get fresh numbers; the Type 0 font goes
    // last, under the number reserved first, which pages already name as /F plus that number.
    const int fontFile = file_.reserve();
    std::string entries = "/Length1 ";
    pdf::integer(entries, static_cast<long long>(program.size()));
    file_.stream(fontFile, entries, program);

    const int descriptor = file_.reserve();
    std::string d = "<</Type/FontDescriptor/FontName/" + name + "/Flags ";
    // PDF descriptor flags: 1 for fixed pitch, 4 for symbolic, 64 for italic, so a proportional
    // italic face gives 68.
    pdf::integer(d, (font.fixedPitch() ? 1 : 0) | 4 | (font.italic() ? 64 : 0));
    d += "/FontBBox[";
    const GlyphBox b = font.fontBox();
    for (int v : {b.xMin, b.yMin, b.xMax, b.yMax}) {
        pdf::integer(d, units(v));
        d += ' ';
    }
    // Overwrites the trailing space after the fourth value.
    d.back() = ']';
    d += "/ItalicAngle ";
    pdf::integer(d, font.italicAngle());
    d += "/Ascent ";
    pdf::integer(d, units(font.ascent()));
    d += "/Descent ";
    pdf::integer(d, units(font.descent()));
    d += "/CapHeight ";
    pdf::integer(d, units(font.capHeight()));
    d += "/StemV 80/FontFile2 ";
    pdf::integer(d, fontFile);
    d += " 0 R>>";
    file_.object(descriptor, d);

    const int cidFont = file_.reserve();
    std::string c = "<</Type/Font/Subtype/CIDFontType2/BaseFont/" + name
                    + "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor ";
    pdf::integer(c, descriptor);
    // "0[w0 w1 ...]" gives one width per consecutive CID from 0, one for each entry of glyphs_.
    c += " 0 R/CIDToGIDMap/Identity/W[0[";
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
        if (i)
            c += ' ';
        pdf::real(c, glyphs_[i].width, 2);
    }
    c += "]]>>";
    file_.object(cidFont, c);

    const int unicode = file_.reserve();
    file_.stream(unicode, {}, toUnicode(0, glyphs_.size(), true));

    std::string t = "<</Type/Font/Subtype/Type0/BaseFont/" + name + "/Encoding/Identity-H/DescendantFonts[";
    pdf::integer(t, cidFont);
    t += " 0 R]/ToUnicode ";
    pdf::integer(t, unicode);
    t += " 0 R>>";
    file_.object(objects_.front(), t);
}

// Outlines at one unit per font unit, turned y-up, in thousandths of the em.
void PdfFace::writeOutlines()
{
    const double scale = 1000.0 / unitsPerEm_;
    const std::string name = nameLetters(family_).empty() ? std::string("Font") : nameLetters(family_);
    // Each reserved object is one Type 3 font; 600 glyphs make chunks of 256, 256 and 88. Every
    // chunk holds at least one glyph, because its object is reserved only as its first glyph is
    // added.
    for (std::size_t chunk = 0; chunk < objects_.size(); ++chunk) {
        const std::size_t first = chunk * kType3Glyphs;
        const std::size_t count = std::min(kType3Glyphs, glyphs_.size() - first);
        std::string procs = "<<";
        std::string widths = "[";
        std::string differences = "[0";
        // The font box starts at zero, so it always includes the origin.
        GlyphBox all{0, 0, 0, 0};
        for (std::size_t i = 0; i < count; ++i) {
            const Glyph& g = glyphs_[first + i];
            const GlyphBox b = boxOf(g.glyph);
            all = {std::min(all.xMin, b.xMin), std::min(all.yMin, b.yMin), std::max(all.xMax, b.xMax),
                   std::max(all.yMax, b.yMax)};
            std::string proc;
            // d1 takes the advance, a zero vertical advance and the glyph box in thousandths.
            pdf::real(proc, g.width, 2);
            proc += " 0 ";
            for (int v : {b.xMin, b.yMin, b.xMax, b.yMax}) {
                pdf::integer(proc, v);
                proc += ' ';
            }
            proc += "d1\n";
            const QPainterPath path = design_.pathForGlyph(g.glyph);
            for (int e = 0; e < path.elementCount(); ++e) {
                const QPainterPath::Element el = path.elementAt(e);
                const auto point = [&](const QPainterPath::Element& p) {
                    // Font units scaled to thousandths with y negated: (1024, -1434) at 2048 per
                    // em gives 500 717; FontMatrix 0.001 then maps these to text space.
                    pdf::real(proc, p.x * scale, 1);
                    proc += ' ';
                    pdf::real(proc, -p.y * scale, 1);
                    proc += ' ';
                };
                if (el.isMoveTo()) {
                    point(el);
                    proc += "m\n";
                } else if (el.isLineTo()) {
                    point(el);
                    proc += "l\n";
                } else if (el.isCurveTo() && e + 2 < path.elementCount()) {
                    point(el);
                    point(path.elementAt(e + 1));
                    point(path.elementAt(e + 2));
                    proc += "c\n";
                    e += 2;
                }
            }
            proc += path.fillRule() == Qt::OddEvenFill ? "f*" : "f";
            const int glyphProc = file_.reserve();
            file_.stream(glyphProc, {}, proc);
            // Byte i of the chunk is named /gi, and "[0/g0/g1 ...]" assigns the names to bytes 0
            // upward.
            const std::string glyphName = "/g" + std::to_string(i);
            procs += glyphName + " ";
            pdf::integer(procs, glyphProc);
            procs += " 0 R";
            differences += glyphName;
            if (i)
                widths += ' ';
            pdf::real(widths, g.width, 2);
        }
        procs += ">>";
        widths += "]";
        differences += "]";
        const int unicode = file_.reserve();
        file_.stream(unicode, {}, toUnicode(first, count, false));
        std::string f = "<</Type/Font/Subtype/Type3/Name/" + name + "/FontBBox[";
        for (int v : {all.xMin, all.yMin, all.xMax, all.yMax}) {
            pdf::integer(f, v);
            f += ' ';
        }
        f.back() = ']';
        f += "/FontMatrix[0.001 0 0 0.001 0 0]/Resources<<>>/CharProcs" + procs
             + "/Encoding<</Type/Encoding/Differences" + differences + ">>/FirstChar 0/LastChar ";
        // With FirstChar 0, Widths holds exactly count entries.
        pdf::integer(f, static_cast<long long>(count - 1));
        f += "/Widths" + widths + "/ToUnicode ";
        pdf::integer(f, unicode);
        f += " 0 R>>";
        file_.object(objects_[chunk], f);
    }
}

PdfFonts::~PdfFonts() = default;

namespace {

FaceKind kindOf(const QRawFont& font)
{
    if (!font.isValid())
        return FaceKind::StandIn;
    if (font.fontTable("head").isEmpty() && font.fontTable("cmap").isEmpty()) {
        // Not an OpenType face: a Type 1 face has names and outlines, Qt's
        // box has neither and claims a glyph even for a noncharacter.
        const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("\uFFFF"));
        // Only a face that maps U+FFFF to glyph 0 counts as a real Type 1 face; an empty result or
        // any other glyph means Qt's box.
        return glyphs.isEmpty() || glyphs.front() != 0 ? FaceKind::StandIn : FaceKind::Outlines;
    }
    const bool bitmaps = !font.fontTable("CBLC").isEmpty() || !font.fontTable("sbix").isEmpty();
    // Colour bitmap tables with neither TrueType nor CFF outlines mean pictures; every other
    // OpenType face gets outlines.
    return bitmaps && font.fontTable("loca").isEmpty() && font.fontTable("CFF ").isEmpty() ? FaceKind::Bitmaps
                                                                                          : FaceKind::Outlines;
}

} // namespace

PdfFace* PdfFonts::face(const QRawFont& font, FaceKind& kind)
{
    // The cache is keyed by QRawFont equality, so each size of a face has its own entry even
    // though they share one PdfFace.
    for (const Known& known : recent_) {
        if (known.font == font) {
            kind = known.kind;
            return known.face;
        }
    }
    kind = kindOf(font);
    if (kind != FaceKind::Outlines) {
        // Non-outline kinds are cached with a null face, so kindOf() runs once per font.
        recent_.push_back({font, kind, nullptr});
        return nullptr;
    }
    // Sizes of one face share the PDF font: the face is known by its names
    // and its header table (dates and checksum).
    const QByteArray head = font.fontTable("head");
    std::string key = font.familyName().toStdString() + '\n' + font.styleName().toStdString() + '\n'
                      + head.toStdString();
    PdfFace* found = nullptr;
    // Keys are unique, because a face is added only when no face has its key.
    for (const auto& face : faces_)
        if (face->key() == key)
            found = face.get();
    if (!found) {
        faces_.push_back(std::make_unique<PdfFace>(file_, font, key));
        found = faces_.back().get();
    }
    recent_.push_back({font, kind, found});
    return found;
}

std::string PdfFonts::resourceEntries() const
{
    std::string entries;
    for (const auto& face : faces_) {
        // Lists only the numbers reserved so far: an outline face that later passes another 256
        // glyphs adds a font that a string taken earlier lacks.
        for (int number : face->objectNumbers()) {
            entries += "/F";
            pdf::integer(entries, number);
            entries += ' ';
            pdf::integer(entries, number);
            entries += " 0 R";
        }
    }
    return entries;
}

void PdfFonts::write()
{
    // Glyphs requested after this call are not written.
    for (const auto& face : faces_)
        face->write();
}

} // namespace documents
