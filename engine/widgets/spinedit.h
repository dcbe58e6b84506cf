// TKSSpinEdit: a number box with up and down buttons for the engine's dialogs:
// whole numbers or decimals, a step, bounds, and an event on every change.
#pragma once

#include <QDoubleSpinBox>

#include <functional>

class TKSSpinEdit : public QDoubleSpinBox {
public:
    enum class ValueType { Integer, Float };

    // Integer: no decimals, step 1. Float: two decimals, step 0.1.
    explicit TKSSpinEdit(ValueType type = ValueType::Integer, QWidget* parent = nullptr);

    ValueType Type() const { return type_; }
    double Value() const { return value(); }
    // Values beyond the bounds are brought inside them.
    void SetValue(double value) { setValue(value); }
    // The value rounded to the nearest whole number.
    int AsInteger() const;
    void SetIncrement(double step) { setSingleStep(step); }
    void SetMinValue(double minimum) { setMinimum(minimum); }
    void SetMaxValue(double maximum) { setMaximum(maximum); }

    // Every change of the value, typed or stepped.
    std::function<void()> OnChange;

private:
    ValueType type_;
};
