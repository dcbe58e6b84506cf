// PdfPaintEngine's text: a run of glyphs as one PDF text show of its face's
// codes, placed by a text matrix from the painter's transform, the font's
// own advances corrected where they drift from the canvas's positions.
#include "documents/pdf_file.h"
#include "documents/pdf_fonts.h"
#include "documents/pdf_paint_engine.h"

#include <cmath>

namespace documents {
namespace {

// FreeType's slant and emboldening, which Qt uses for faces that lack the
// italic or bold the font asks for.
constexpr double kObliqueSkew = 0.2126;
constexpr double kEmboldenPerEm = 1.0 / 24.0;
// Drift between a glyph's place by the font's advances and the canvas's
// place that is left uncorrected, in device pixels.
constexpr double kDriftPixels = 0.5;

} // namespace

// Text that reaches the engine through QPainter (not through PdfCanvas)
// has no glyph numbers to show: it is drawn as outlines.
void PdfPaintEngine::drawTextItem(const QPointF& p, const QTextItem& item)
{
    QPaintEngine::drawTextItem(p, item);
}

void PdfPaintEngine::drawGlyphs(const Glyphs& run)
{
    if (!run.font || run.count <= 0)
        return;
    if (!lastFace_ || !(*run.font == lastFont_)) {
        lastFont_ = *run.font;
        lastFace_ = &fonts_.face(lastFont_);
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
    if (!inked)
        return;  // blanks only
    const double reach = bold ? size * kEmboldenPerEm : 0;
    clipFor(transform_.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom)))
                .adjusted(-reach, -reach, reach, reach));

    fillColor(pen_.color());
    if (!inText_) {
        content_ += "BT\n";
        inText_ = true;
        lineSet_ = false;
    }
    if (bold) {
        strokeColor(pen_.color());
        const double width = size * kEmboldenPerEm * std::sqrt(std::fabs(transform_.determinant()));
        if (width != lineWidth_) {
            lineWidth_ = width;
            pdf::real(content_, width, 3);
            content_ += " w\n";
        }
    }
    if (const int mode = bold ? 2 : 0; mode != renderMode_) {
        renderMode_ = mode;
        content_ += mode ? "2 Tr\n" : "0 Tr\n";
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
    for (int i = 0; i < run.count; ++i) {
        const PdfFace::GlyphInfo& info = *infos_[std::size_t(i)];
        const QPointF at = run.positions[i];
        if (i == 0 || at.y() != baseline) {
            show();
            place(at);
            penX = at.x();
            baseline = at.y();
        } else if (const double drift = at.x() - penX; drift >= kDriftPixels || drift <= -kDriftPixels) {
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
        penX += info.width * advanceScale;
    }
    show();
}

} // namespace documents
