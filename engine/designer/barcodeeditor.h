// The barcode's editor (its ShowEditor in the designer): the data, the
// symbology, the QR error-correction level, the quiet zone and the
// human-readable line, with the symbol drawn as they are chosen. Data that
// the symbology cannot carry is refused with the encoder's reason; data
// holding bracketed expressions is known only when printing.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;
class TKSBarCodeView;

namespace designer {

class BarCodeEditor : public QDialog {
    Q_OBJECT
public:
    explicit BarCodeEditor(TKSBarCodeView& view, QWidget* parent = nullptr);

    QComboBox* symbologyBox() const { return symbology_; }
    QComboBox* levelBox() const { return level_; }
    QSpinBox* quietZoneBox() const { return quietZone_; }
    QCheckBox* showTextBox() const { return showText_; }
    QPlainTextEdit* dataEdit() const { return data_; }
    QLabel* symbolLabel() const { return symbol_; }
    QLabel* statusLabel() const { return status_; }
    // Encodes the data with the options chosen and draws the symbol; false
    // (with the reason in the status line) when the data does not fit.
    bool encode();
    void accept() override;

Q_SIGNALS:
    void applied();

private:
    TKSBarCodeView& view_;
    QComboBox* symbology_;
    QComboBox* level_;
    QSpinBox* quietZone_;
    QCheckBox* showText_;
    QPlainTextEdit* data_;
    QLabel* symbol_;
    QLabel* status_;
};

} // namespace designer
