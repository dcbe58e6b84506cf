// PdfPaintEngine's text: a run of glyphs as one PDF text show of its face's
// codes, placed by a text matrix from the painter's transform, the font's
// own advances corrected where they drift from the canvas's positions.
#include "documents/pdf_file.h"
#include "documents/pdf_fonts.h"
#include "documents/pdf_paint_engine.h"
#include "graphics/synthetic_bold.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace documents {
namespace {

// FreeType's slant, which Qt uses for faces that lack the italic the font
// asks for. (Bold such faces lack is stroked as on every canvas.)
constexpr double kObliqueSkew = 0.2126;
using graphics::kEmboldenPerEm;
// Drift between a glyph's place by the font's advances and the canvas's
// place that is left uncorrected: half a device pixel, or a 600th of an inch
// on finer devices (where the canvas's whole-pixel advances and the
// spreading of a line's difference move glyphs by a pixel here and there).
constexpr double kDriftPixels = 0.5;
constexpr double kDriftInches = 1.0 / 600;
// A font drawn within this of the stretch asked for is taken as asked:
// advances rounded by the font engine differ by less.
constexpr double kStretchTolerance = 0.02;
constexpr double kRoundingPixels = 0.5;

} // namespace

void PdfPaintEngine::beginActualText(const QString& text, const QRectF& bounds)
{
    endActualText();
    clipFor(bounds);  // set before the span opens: a new clip inside would end it
    endText();
    content_ += "/Span<</ActualText";
    pdf::textString(content_, std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
    content_ += ">>BDC\n";
    inActualText_ = true;
}

void PdfPaintEngine::endActualText()
{
    if (!inActualText_)
        return;
    endText();
    content_ += "EMC\n";
    inActualText_ = false;
}

// Glyphs that stand for no character of their own (the second half of a
// split vowel, a part of a decomposed letter) are drawn as outlines: as text
// they would read as a character no one typed. The glyph before them, which
// carries the cluster's last characters, is drawn as outlines too, its text
// invisible and stretched over the whole group, so that readers see no gap
// (and no blank) where the bare glyphs are.
void PdfPaintEngine::drawWithoutBareGlyphs(const Glyphs& run)
{
    const QRawFont font = *run.font;
    const QList<QPointF> advances =
        font.advancesForGlyphIndexes(QList<quint32>(run.glyphs, run.glyphs + run.count));
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions;
    std::vector<const QString*> texts;
    std::vector<int> carriers;  // of glyphs: shown invisibly, stretched
    std::vector<double> stretches;
    const auto outline = [&](int i) {
        const QPainterPath path = QTransform::fromScale(run.stretch, 1)
                                      .translate(run.positions[i].x() / run.stretch, run.positions[i].y())
                                      .map(font.pathForGlyph(run.glyphs[i]));
        if (path.isEmpty())
            return;
        const QPainterPath device = transform_.map(path);
        clipFor(device.controlPointRect());
        endText();
        fillColor(pen_.color());
        pathOps(device);
        content_ += device.fillRule() == Qt::OddEvenFill ? "f*\n" : "f\n";
    };
    for (int i = 0; i < run.count;) {
        int end = i + 1;
        while (end < run.count && !run.texts[end])
            ++end;
        if (!run.texts[i] || end == i + 1) {
            for (int k = i; k < end; ++k)
                if (run.texts[k]) {
                    glyphs.push_back(run.glyphs[k]);
                    positions.push_back(run.positions[k]);
                    texts.push_back(run.texts[k]);
                    stretches.push_back(run.stretch);
                } else {
                    outline(k);
                }
            i = end;
            continue;
        }
        double reach = run.positions[i].x();
        for (int k = i; k < end; ++k) {
            outline(k);
            reach = std::max(reach, run.positions[k].x() + (k < advances.size() ? advances[k].x() : 0) * run.stretch);
        }
        const double own = i < advances.size() ? advances[i].x() : 0;
        carriers.push_back(int(glyphs.size()));
        glyphs.push_back(run.glyphs[i]);
        positions.push_back(run.positions[i]);
        texts.push_back(run.texts[i]);
        stretches.push_back(own > 0 ? (reach - run.positions[i].x()) / own : run.stretch);
        i = end;
    }
    // The rest in runs of equal stretch and visibility.
    for (std::size_t from = 0; from < glyphs.size();) {
        const bool invisible = std::find(carriers.begin(), carriers.end(), int(from)) != carriers.end();
        std::size_t to = from + 1;
        while (!invisible && to < glyphs.size() && stretches[to] == stretches[from]
               && std::find(carriers.begin(), carriers.end(), int(to)) == carriers.end())
            ++to;
        Glyphs part = run;
        part.font = &font;
        part.glyphs = glyphs.data() + from;
        part.positions = positions.data() + from;
        part.texts = texts.data() + from;
        part.count = int(to - from);
        part.stretch = stretches[from];
        part.invisible = invisible;
        showGlyphs(part);
        from = to;
    }
}

// Text that reaches the engine through QPainter (not through PdfCanvas)
// has no glyph numbers to show: it is drawn as outlines.
void PdfPaintEngine::drawTextItem(const QPointF& p, const QTextItem& item)
{
    QPaintEngine::drawTextItem(p, item);
}

// Qt may draw a fallback face wider or narrower than its design (it gives
// the fallback the proportions of the font asked for): the glyphs are
// embedded at the width they were drawn, or their text would drift apart
// from its places and readers would see blanks that are not there.
void PdfPaintEngine::drawGlyphs(const Glyphs& run)
{
    if (!run.font || run.count <= 0)
        return;
    if (!lastKnown_ || !(*run.font == lastFont_)) {
        lastFont_ = *run.font;
        lastFace_ = fonts_.face(lastFont_, lastKind_);
        lastKnown_ = true;
        lastStretch_ = 0;
    }
    if (lastKind_ != FaceKind::Outlines || !lastFace_) {
        showGlyphs(run);
        return;
    }
    if (lastStretch_ == 0)
        lastStretch_ = drawnStretch(run, *lastFace_);
    Glyphs drawn = run;
    if (lastStretch_ > 0)
        drawn.stretch = lastStretch_;
    showGlyphs(drawn);
}

// The glyphs' advances as Qt draws them against their design at the
// stretch asked for; a difference that whole pixels could explain (a font
// engine rounding its advances) is none.
double PdfPaintEngine::drawnStretch(const Glyphs& run, PdfFace& face) const
{
    const double size = run.font->pixelSize();
    if (size <= 0)
        return 0;
    const QList<QPointF> advances =
        run.font->advancesForGlyphIndexes(QList<quint32>(run.glyphs, run.glyphs + run.count));
    double drawn = 0, design = 0;
    int counted = 0;
    for (int i = 0; i < run.count && i < advances.size(); ++i) {
        const double own = face.designAdvance(run.glyphs[i]) * size / 1000;
        if (own <= 0 || advances[i].x() <= 0)
            continue;
        drawn += advances[i].x();
        design += own;
        ++counted;
    }
    if (counted == 0)
        return 0;
    const double asked = design * run.stretch;
    const double rounding = std::max(kStretchTolerance * asked, kRoundingPixels * counted);
    return std::abs(drawn - asked) > rounding ? drawn / design : -1;
}

void PdfPaintEngine::showGlyphs(const Glyphs& run)
{
    if (!run.font || run.count <= 0)
        return;
    if (!lastKnown_ || !(*run.font == lastFont_)) {
        lastFont_ = *run.font;
        lastFace_ = fonts_.face(lastFont_, lastKind_);
        lastKnown_ = true;
        lastStretch_ = 0;
    }
    if (lastKind_ == FaceKind::StandIn) {
        drawMissing(run);
        return;
    }
    if (lastKind_ == FaceKind::Bitmaps) {
        drawBitmaps(run);
        return;
    }
    if (run.texts && !run.invisible && std::find(run.texts, run.texts + run.count, nullptr) != run.texts + run.count) {
        drawWithoutBareGlyphs(run);
        return;
    }
    PdfFace& face = *lastFace_;
    const double size = run.font->pixelSize();
    if (size <= 0)
        return;
    const double stretch = run.stretch;
    const bool bold = run.font->weight() >= QFont::Bold && !face.bold();
    const double skew = run.font->style() != QFont::StyleNormal && !face.italic() ? kObliqueSkew : 0;

    // The ink, in painter coordinates, from the glyphs' boxes (slanted
    // glyphs lean by up to the skew of their height).
    infos_.resize(std::size_t(run.count));
    const double k = size / 1000;
    double left = 0, right = 0, top = 0, bottom = 0;
    bool inked = false;
    for (int i = 0; i < run.count; ++i) {
        const PdfFace::GlyphInfo& info = face.glyph(run.glyphs[i], run.texts ? run.texts[i] : nullptr);
        infos_[std::size_t(i)] = &info;
        const GlyphBox& b = info.box;
        if (b.xMax <= b.xMin || b.yMax <= b.yMin)
            continue;
        const QPointF at = run.positions[i];
        const double lean = skew * std::max(std::abs(b.yMin), std::abs(b.yMax)) * k;
        const double l = at.x() + b.xMin * k * stretch - lean, r = at.x() + b.xMax * k * stretch + lean;
        const double t = at.y() - b.yMax * k, d = at.y() - b.yMin * k;
        if (!inked) {
            left = l, right = r, top = t, bottom = d;
            inked = true;
        } else {
            left = std::min(left, l), right = std::max(right, r), top = std::min(top, t), bottom = std::max(bottom, d);
        }
    }
    // Blanks and invisible text leave no ink that a clip would cut, but
    // their text belongs to the text layer all the same.
    if (inked && !run.invisible) {
        const double reach = bold ? size * kEmboldenPerEm : 0;
        clipFor(transform_.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom)))
                    .adjusted(-reach, -reach, reach, reach));
    }

    fillColor(pen_.color());
    if (!inText_) {
        content_ += "BT\n";
        inText_ = true;
        lineSet_ = false;
    }
    if (bold && !run.invisible) {
        strokeColor(pen_.color());
        const double width = size * kEmboldenPerEm * std::sqrt(std::fabs(transform_.determinant()));
        if (width != lineWidth_) {
            lineWidth_ = width;
            pdf::real(content_, width, 3);
            content_ += " w\n";
        }
    }
    if (const int mode = run.invisible ? 3 : bold ? 2 : 0; mode != renderMode_) {
        renderMode_ = mode;
        pdf::integer(content_, mode);
        content_ += " Tr\n";
    }

    // Text space to painter coordinates: stretched, y up, slanted for a
    // synthesised italic.
    // Unturned text moves from line to line by offsets.
    const bool plain = transform_.type() <= QTransform::TxTranslate && stretch == 1 && skew == 0;
    const auto place = [&](QPointF at) {
        const QPointF device = at + QPointF(transform_.dx(), transform_.dy());
        if (plain && lineSet_) {
            // Offsets as written, so that the line start does not drift.
            const double dx = std::round((device.x() - line_.x()) * 100) / 100;
            const double dy = std::round((device.y() - line_.y()) * 100) / 100;
            number(dx);
            number(-dy);
            content_ += "Td\n";
            line_ += QPointF(dx, dy);
            return;
        }
        lineSet_ = plain;
        line_ = device;
        if (plain) {
            content_ += "1 0 0 -1 ";
            number(device.x());
            number(device.y());
        } else {
            const QTransform m = QTransform(stretch, 0, skew, -1, at.x(), at.y()) * transform_;
            for (double v : {m.m11(), m.m12(), m.m21(), m.m22()}) {
                pdf::real(content_, v, 4);
                content_ += ' ';
            }
            number(m.dx());
            number(m.dy());
        }
        content_ += "Tm\n";
    };
    const auto selectFont = [&](int fontIndex) {
        const int object = face.objectNumbers()[std::size_t(fontIndex)];
        if (object == textFont_ && size == textSize_)
            return;
        textFont_ = object;
        textSize_ = size;
        content_ += "/F";
        pdf::integer(content_, object);
        content_ += ' ';
        pdf::real(content_, size, 3);
        content_ += " Tf\n";
    };

    // One text show per font: literal strings of codes, with displacements
    // between them where the canvas's positions differ from the font's advances.
    const bool twoBytes = face.twoByteCodes();
    shown_.clear();
    bool open = false, adjusted = false;
    const auto endString = [&] {
        if (open)
            shown_ += ')';
        open = false;
    };
    const auto show = [&] {
        endString();
        if (shown_.empty())
            return;
        if (adjusted)
            content_ += '[';
        content_ += shown_;
        content_ += adjusted ? "]TJ\n" : "Tj\n";
        shown_.clear();
        adjusted = false;
    };
    const auto code = [&](char byte) {
        // Line ends inside literal strings are read as one newline: escaped.
        if (byte == '(' || byte == ')' || byte == '\\')
            shown_ += '\\';
        if (byte == '\r') {
            shown_ += "\\r";
            return;
        }
        shown_ += byte;
    };
    double penX = 0;  // where the font's advances put the next glyph, along the baseline
    double baseline = 0;
    int currentFont = -1;
    const double advanceScale = k * stretch;
    const double tolerance = std::max(kDriftPixels, dpi_ * kDriftInches);
    // Glyphs of one baseline and font, from `from`.
    const auto segmentEnd = [&](int from) {
        int end = from + 1;
        while (end < run.count && run.positions[end].y() == run.positions[from].y()
               && infos_[std::size_t(end)]->code.font == infos_[std::size_t(from)]->code.font)
            ++end;
        return end;
    };
    // Displacements the glyphs from..to need with a character spacing of
    // `spacing` device pixels.
    const auto displacements = [&](int from, int to, double spacing) {
        double pen = run.positions[from].x();
        int count = 0;
        for (int j = from + 1; j < to; ++j) {
            pen += infos_[std::size_t(j - 1)]->width * advanceScale + spacing;
            if (const double drift = run.positions[j].x() - pen; drift >= tolerance || drift <= -tolerance) {
                ++count;
                pen = run.positions[j].x();
            }
        }
        return count;
    };
    // Lines fitted to their width move every glyph by about the same amount:
    // one character spacing for the segment instead of a number per glyph.
    const auto chooseSpacing = [&](int from, int to) {
        if (to - from < 3)
            return;
        double fonts = 0;
        for (int j = from; j < to - 1; ++j)
            fonts += infos_[std::size_t(j)]->width * advanceScale;
        const double even = (run.positions[to - 1].x() - run.positions[from].x() - fonts) / (to - 1 - from);
        const double spacing = std::round(even / stretch * 100) / 100;  // text space units
        if (spacing == charSpacing_
            || displacements(from, to, spacing * stretch) + 1 >= displacements(from, to, charSpacing_ * stretch))
            return;
        show();
        charSpacing_ = spacing;
        pdf::real(content_, spacing, 2);
        content_ += " Tc\n";
    };
    for (int i = 0; i < run.count; ++i) {
        const PdfFace::GlyphInfo& info = *infos_[std::size_t(i)];
        const QPointF at = run.positions[i];
        const bool newSegment = i == 0 || at.y() != baseline || info.code.font != currentFont;
        if (newSegment)
            chooseSpacing(i, segmentEnd(i));
        if (i == 0 || at.y() != baseline) {
            show();
            place(at);
            penX = at.x();
            baseline = at.y();
        } else if (const double drift = at.x() - penX; drift >= tolerance || drift <= -tolerance) {
            // Thousandths of the text size, against the writing direction.
            endString();
            pdf::integer(shown_, std::lround(-drift / advanceScale));
            adjusted = true;
            penX = at.x();
        }
        if (info.code.font != currentFont) {
            show();
            selectFont(info.code.font);
            currentFont = info.code.font;
        }
        if (!open) {
            shown_ += '(';
            open = true;
        }
        if (twoBytes)
            code(char(info.code.code >> 8));
        code(char(info.code.code & 0xFF));
        penX += info.width * advanceScale + charSpacing_ * stretch;
    }
    show();
}

} // namespace documents
