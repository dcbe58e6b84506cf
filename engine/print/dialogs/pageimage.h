// TKSPageImage: the page setup dialog's small picture of the sheet with its
// printable area, drawn into a bitmap of the control's size.
#pragma once

#include <QImage>
#include <QWidget>

#include <array>
#include <optional>

// Where the picture puts the sheet, in the control's pixels. The sheet keeps
// the paper's aspect; the printable area lies inside by the margins.
struct TKSPageImageLayout {
    int Width = 0, Height = 0;           // the sheet, shadow included
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // its left, top, right and bottom
    std::array<int, 4> Margins{};        // left, top, right, bottom in picture pixels
};

// Nothing for a paper without height or width, or a control too small to
// hold any sheet. Margins are in centimetres (left, top, right, bottom);
// paper sizes in tenths of a millimetre.
std::optional<TKSPageImageLayout> PageImageLayout(int controlWidth, int controlHeight, int pageWidth, int pageHeight,
                                                  const std::array<double, 4>& marginsCm);

class TKSPageImage : public QWidget {
public:
    explicit TKSPageImage(QWidget* parent = nullptr);

    // Draws the picture again for this paper and these margins.
    void Redraw(int pageWidth, int pageHeight, const std::array<double, 4>& marginsCm);
    // The picture as last drawn (the control's size).
    const QImage& Bitmap() const { return bitmap_; }
    const std::optional<TKSPageImageLayout>& Layout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage bitmap_;
    std::optional<TKSPageImageLayout> layout_;
    int pageWidth_ = 0, pageHeight_ = 0;
    std::array<double, 4> marginsCm_{};
};
