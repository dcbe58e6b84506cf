// The printer box's pictures (from the embedded resources) and its item drawing.
#include "print/dialogs/printercombo.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPainter>

#include <string>

namespace {

// kTextLeft does two jobs. It shifts the text right in paint, and sizeHint adds it to the width,
// so the text measured by the base delegate still fits after the shift.
constexpr int kGlyphLeft = 2;
constexpr int kTextLeft = 24;
constexpr int kTextTop = 1;

// Returns the resource's whole contents as raw bytes, or an empty string when it cannot be opened;
// callers get no other sign of failure.
std::string resourceBytes(const char* path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

QPixmap PrinterGlyph()
{
    // Built once, on the first call, by the function-local static; every later call returns that
    // same pixmap.
    static const QPixmap glyph = [] {
        QPixmap pixmap(QStringLiteral(":/print/printer.xpm"));
        // Only pixels of exactly RGB (128, 128, 0) become transparent; a missing resource gives a
        // null pixmap, which is left unmasked.
        if (!pixmap.isNull())
            pixmap.setMask(pixmap.createMaskFromColor(QColor(0x80, 0x80, 0x00), Qt::MaskInColor));
        return pixmap;
    }();
    return glyph;
}

std::string CollatePicture(bool collated)
{
    return resourceBytes(collated ? ":/print/collate.xpm" : ":/print/nocollate.xpm");
}

void TKSPrinterItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    painter->save();
    painter->fillRect(r, selected ? palette.highlight() : palette.base());
    painter->drawPixmap(r.left() + kGlyphLeft, r.top(), PrinterGlyph());
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    painter->setFont(option.font);
    // The width is clamped at 0, so an item narrower than kTextLeft gets an empty text area
    // instead of a negative width.
    const QRect textArea(r.left() + kTextLeft, r.top() + kTextTop, std::max(0, r.width() - kTextLeft),
                         r.height() - kTextTop);
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize TKSPrinterItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize text = QStyledItemDelegate::sizeHint(option, index);
    // The height is at least the glyph's plus 2, so a small font cannot clip the picture: text 14
    // high with a glyph 16 high gives 18.
    return {text.width() + kTextLeft, std::max(text.height(), PrinterGlyph().height() + 2)};
}

void MakeOwnerDrawnPrinterBox(QComboBox& box)
{
    // The delegate is parented to the box, so Qt deletes it with the box; the per-item icons are
    // what the closed box shows for the chosen item.
    box.setItemDelegate(new TKSPrinterItemDelegate(&box));
    box.setIconSize(PrinterGlyph().size());
    const QIcon icon(PrinterGlyph());
    // Only the items already in the box get the icon, so the box must be filled before this is
    // called.
    for (int i = 0; i < box.count(); ++i)
        box.setItemIcon(i, icon);
}
