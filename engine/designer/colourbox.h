// A colour chooser for TColor properties: no colour (clNone), the sixteen
// basic colours as swatches, and any other through the colour dialog.
#pragma once

#include <QComboBox>

namespace designer {

class ColourBox : public QComboBox {
    Q_OBJECT
public:
    explicit ColourBox(QWidget* parent = nullptr);
    // Shows the engine colour (a swatch of its own when it is no basic one).
    void setColour(int colour);
    int colour() const;

Q_SIGNALS:
    void colourChosen(int colour);

private:
    void addColour(int colour);
    void chosen(int index);
};

// Engine colours (red in the low byte) and Qt's; system colours have no Qt value.
QColor toQColor(int colour);
int fromQColor(const QColor& colour);

} // namespace designer
