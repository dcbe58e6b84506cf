// Preview glyphs drawn with simple strokes: pages, arrows, a lens, a folder,
// a disk, a printer... Drawn once and kept for the program's life.
#include "preview/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <array>
#include <functional>

namespace {

void page(QPainter& p, int x, int y, int w, int h)
{
    // The rectangle is filled white, then the brush is cleared so later shapes in the same glyph
    // draw as outlines only.
    p.setBrush(Qt::white);
    p.drawRect(x, y, w, h);
    p.setBrush(Qt::NoBrush);
}

void arrow(QPainter& p, bool left, bool bar)
{
    // The triangle is filled dark blue, and its tip points the way `left` says. With `bar`, a
    // one-pixel-wide bar stands just beyond the tip, at x 2 for a left arrow and x 12 for a right
    // one.
    p.setBrush(QColor(0, 0, 128));
    const QPolygon tri = left ? QPolygon({QPoint(11, 3), QPoint(11, 13), QPoint(5, 8)})
                              : QPolygon({QPoint(5, 3), QPoint(5, 13), QPoint(11, 8)});
    p.drawPolygon(tri);
    if (bar)
        p.drawRect(left ? 2 : 12, 3, 1, 10);
}

void draw(QPainter& p, int index)
{
    // The pen is reset to black for every glyph, because the painter is new each time but cases
    // change pen and brush.
    p.setPen(Qt::black);
    switch (index) {
    case 1:  // one page
        page(p, 4, 1, 8, 13);
        break;
    case 2:  // 100 %
        page(p, 2, 1, 11, 13);
        // The glyph shows a "1" centred over the page outline.
        p.drawText(QRect(2, 2, 12, 12), Qt::AlignCenter, QStringLiteral("1"));
        break;
    case 3:  // page width
        page(p, 1, 3, 14, 10);
        p.drawLine(3, 8, 13, 8);
        break;
    case 4: arrow(p, true, true); break;
    case 5: arrow(p, true, false); break;
    case 6: arrow(p, false, false); break;
    case 7: arrow(p, false, true); break;
    case 8:  // find: a lens
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(2, 2, 8, 8);
        p.drawLine(9, 9, 14, 14);
        break;
    case 9:  // open: a folder
        p.setBrush(QColor(255, 220, 100));
        p.drawRect(1, 5, 13, 9);
        p.drawRect(1, 3, 5, 2);
        break;
    case 10:  // save: a disk
        p.setBrush(QColor(0, 0, 128));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(Qt::white);
        p.drawRect(4, 2, 7, 5);
        break;
    case 11:  // print: a printer
        page(p, 4, 1, 8, 5);
        p.setBrush(Qt::gray);
        p.drawRect(1, 6, 14, 6);
        page(p, 4, 10, 8, 5);
        break;
    case 12:  // page setup: a page with margins
        page(p, 3, 1, 10, 14);
        p.setPen(Qt::DashLine);
        p.drawRect(5, 3, 6, 10);
        break;
    case 13:  // design: a pencil
        p.setPen(QPen(QColor(160, 80, 0), 3));
        p.drawLine(3, 13, 13, 3);
        break;
    case 14:  // exit: a door
        p.setBrush(QColor(160, 80, 0));
        p.drawRect(4, 1, 8, 14);
        p.drawPoint(10, 8);
        break;
    case 15:  // spreadsheet
        page(p, 1, 1, 14, 14);
        // Grid lines are drawn at 4, 8 and 12 in both directions, splitting the page into cells.
        for (int i = 4; i < 15; i += 4) {
            p.drawLine(1, i, 15, i);
            p.drawLine(i, 1, i, 15);
        }
        break;
    case 16:  // page border
        p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
        p.drawRect(2, 2, 11, 11);
        break;
    case 18:  // outline: a tree
        p.drawLine(3, 2, 3, 13);
        p.drawLine(3, 5, 7, 5);
        p.drawLine(3, 11, 7, 11);
        p.setBrush(Qt::yellow);
        p.drawRect(8, 3, 5, 4);
        p.drawRect(8, 9, 5, 4);
        break;
    // Within 0 .. 18, indexes 0 and 17 take this plain page.
    default:  // spare entries of the strip
        page(p, 3, 2, 9, 11);
        break;
    }
}

const std::array<QPixmap, kPreviewGlyphCount>& strip()
{
    // The lambda runs only on the first call; the function-local static keeps the pixmaps for the
    // program's life. Each glyph starts as a transparent 16 x 16 pixmap, so only its strokes show.
    static const std::array<QPixmap, kPreviewGlyphCount> glyphs = [] {
        std::array<QPixmap, kPreviewGlyphCount> all;
        for (int i = 0; i < kPreviewGlyphCount; ++i) {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            draw(painter, i);
            all[static_cast<std::size_t>(i)] = pixmap;
        }
        return all;
    }();
    return glyphs;
}

} // namespace

QPixmap PreviewGlyph(int index)
{
    // Out-of-range indexes get a null pixmap rather than touching the strip, which is then never
    // built for them.
    return index >= 0 && index < kPreviewGlyphCount ? strip()[static_cast<std::size_t>(index)] : QPixmap();
}
