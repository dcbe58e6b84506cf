// TKSColorPickerButton: the drop-down of basic colours, the colour dialog for
// any other, and the button picture with the current colour under it.
#include "widgets/colorpicker.h"

#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace {

// The drop-down offers the colours in this order.
constexpr std::array<graphics::Color, 16> kBasicColors = {
    graphics::clBlack, graphics::clMaroon, graphics::clGreen, graphics::clOlive,
    graphics::clNavy, graphics::clPurple, graphics::clTeal, graphics::clGray,
    graphics::clSilver, graphics::clRed, graphics::clLime, graphics::clYellow,
    graphics::clBlue, graphics::clFuchsia, graphics::clAqua, graphics::clWhite};

// The 16 by 16 square is filled with the colour. The 15 by 15 frame rectangle lands on the
// outermost pixels, so each swatch shows a black border.
QPixmap swatch(graphics::Color color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(graphics::toQColor(color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 15, 15);
    return pixmap;
}

} // namespace

// type_ is set in the initializer list before updateIcon reads it. The first picture shows the
// default colour, black.
TKSColorPickerButton::TKSColorPickerButton(TKSColorPickerType type, QWidget* parent)
    : QToolButton(parent), type_(type)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    // A click opens the drop-down at once instead of acting as a plain button press.
    setPopupMode(QToolButton::InstantPopup);
    setIconSize({16, 16});
    buildMenu();
    updateIcon();
}

void TKSColorPickerButton::SetColor(graphics::Color color)
{
    color_ = color;
    updateIcon();
}

void TKSColorPickerButton::PickColor(graphics::Color color)
{
    SetColor(color);
    if (OnColorChange)
        OnColorChange();
}

// The menu is parented to the button, so it lives and dies with it. Each action captures its own
// colour by value.
void TKSColorPickerButton::buildMenu()
{
    auto* menu = new QMenu(this);
    for (graphics::Color color : kBasicColors) {
        QAction* action = menu->addAction(QIcon(swatch(color)), QString());
        connect(action, &QAction::triggered, this, [this, color] { PickColor(color); });
    }
    menu->addSeparator();
    QAction* other = menu->addAction(QStringLiteral("..."));
    connect(other, &QAction::triggered, this, [this] {
        const QColor chosen = QColorDialog::getColor(graphics::toQColor(color_), this);
        // A cancelled dialog gives an invalid colour, which leaves the colour unchanged and raises
        // no OnColorChange.
        if (chosen.isValid())
            PickColor(graphics::fromQColor(chosen));
    });
    setMenu(menu);
}

// Rebuilt on every colour change. It draws the outline picture for the type in the upper twelve
// rows, then the current colour as a bar in rows 12 to 15.
void TKSColorPickerButton::updateIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    switch (type_) {
    case ksptLine:
        painter.drawLine(2, 3, 13, 10);
        break;
    case ksptFill:
        painter.drawRect(3, 2, 9, 8);
        break;
    case ksptFont:
        painter.drawText(QRect(0, 0, 16, 12), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    painter.fillRect(1, 12, 14, 4, graphics::toQColor(color_));
    // Painting must end before the pixmap is handed to the icon.
    painter.end();
    setIcon(QIcon(pixmap));
}
