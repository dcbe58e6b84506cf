/*
 * A combo box of engine colours, plus conversions between the engine's integer colour and QColor.
 * Each item carries its engine value as data. The last item carries kOther and opens the colour
 * dialog, and colours added later are inserted just before it. Choosing an item emits colourChosen
 * with its value; a colour picked in the dialog is first added as its own swatch.
 */
#include "designer/colourbox.h"

#include "designer/texts.h"
#include "graphics/colors.h"

#include <QColorDialog>
#include <QPixmap>

namespace designer {

namespace {

constexpr int kOther = -1;  // the item that opens the colour dialog

} // namespace

QColor toQColor(int colour)
{
    // Red sits in the low byte, so 0x0000FF gives pure red and 0xFF0000 pure blue; the byte above
    // blue is ignored.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int fromQColor(const QColor& colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

ColourBox::ColourBox(QWidget* parent) : QComboBox(parent)
{
    addItem(uiText(text::ColourNone, "无"), int(graphics::clNone));
    for (int colour : {graphics::clBlack, graphics::clWhite, graphics::clRed, graphics::clLime, graphics::clBlue,
                       graphics::clYellow, graphics::clFuchsia, graphics::clAqua, graphics::clMaroon,
                       graphics::clGreen, graphics::clNavy, graphics::clOlive, graphics::clPurple, graphics::clTeal,
                       graphics::clGray, graphics::clSilver})
        addColour(colour);
    addItem(uiText(text::ColourOther, "其他…"), kOther);
    // The box starts with nothing selected until setColour is called.
    setCurrentIndex(-1);
    // activated fires on user choices, not on setCurrentIndex, so setColour itself emits nothing.
    connect(this, &QComboBox::activated, this, &ColourBox::chosen);
}

void ColourBox::addColour(int colour)
{
    QPixmap swatch(14, 14);
    swatch.fill(toQColor(colour));
    // A new colour goes before the Other item when that item is last, which keeps Other at the
    // end.
    insertItem(count() > 0 && itemData(count() - 1).toInt() == kOther ? count() - 1 : count(), QIcon(swatch),
               toQColor(colour).name(), colour);
}

void ColourBox::setColour(int colour)
{
    // A colour not yet in the list gets a swatch of its own, so any value can be shown.
    int index = findData(colour);
    if (index < 0) {
        addColour(colour);
        index = findData(colour);
    }
    setCurrentIndex(index);
}

int ColourBox::colour() const
{
    return currentData().toInt();
}

void ColourBox::chosen(int index)
{
    int colour = itemData(index).toInt();
    if (colour == kOther) {
        const QColor picked = QColorDialog::getColor(Qt::white, this);
        // A cancelled dialog emits nothing and leaves the combo on the Other item.
        if (!picked.isValid())
            return;
        colour = fromQColor(picked);
        setColour(colour);
    }
    Q_EMIT colourChosen(colour);
}

} // namespace designer
