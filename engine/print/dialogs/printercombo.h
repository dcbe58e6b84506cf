// The print dialog's printer box: every item drawn by the dialog itself, the
// printer picture before the printer's name.
#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

class QComboBox;

// The stored printer picture (18 x 16), its olive background transparent.
QPixmap PrinterGlyph();
// The collate picture for collated or uncollated copies (encoded bytes).
std::string CollatePicture(bool collated);

// Draws an item: the item rectangle filled, the picture at left + 2, the
// text at left + 24, top + 1.
class TKSPrinterItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Makes the box draw its items so, also the chosen one in the closed box.
void MakeOwnerDrawnPrinterBox(QComboBox& box);
