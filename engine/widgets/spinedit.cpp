// TKSSpinEdit: QDoubleSpinBox with the engine's number types; the C locale
// keeps the decimal point a point whatever the user's language.
#include "widgets/spinedit.h"

#include <QLocale>

#include <cmath>
#include <limits>

TKSSpinEdit::TKSSpinEdit(ValueType type, QWidget* parent) : QDoubleSpinBox(parent), type_(type)
{
    setLocale(QLocale::c());
    setDecimals(type == ValueType::Integer ? 0 : 2);
    setSingleStep(type == ValueType::Integer ? 1 : 0.1);
    setRange(std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max());
    setKeyboardTracking(true);
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] {
        if (OnChange)
            OnChange();
    });
}

int TKSSpinEdit::AsInteger() const
{
    return static_cast<int>(std::lround(value()));
}
