// TSheetPicture: paints its image centred in a grey frame, kept in the
// sheet's proportions whatever its bounds.
#include "sheetpicture.h"

#include <QPainter>
#include <QWidget>

using objectmodel::ClassInfo;

class TSheetPicture::Surface : public QWidget {
public:
    // The control owns this widget, so it outlives every paint.
    explicit Surface(TSheetPicture* picture) : picture_(picture) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        const QImage& image = picture_->image_;
        if (image.isNull())
            return;
        // The image is scaled into the widget less two pixels, keeping room for the frame: a 300 x
        // 212 control and a 2100 x 2970 image give 148 x 210, placed at 76, 1.
        const QSize size = image.size().scaled(width() - 2, height() - 2, Qt::KeepAspectRatio);
        const QRect place(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place, image);
        painter.setPen(QColor(128, 128, 128));
        // The frame starts one pixel above and left of the image, in the margin the scaling left.
        painter.drawRect(place.adjusted(-1, -1, 0, 0));
        // Counted only once the image is drawn; a null image returns above without counting.
        ++picture_->paintsOfImage_;
        if (picture_->onPainted)
            picture_->onPainted();
    }

private:
    TSheetPicture* picture_;
};

const ClassInfo& TSheetPicture::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<TSheetPicture>("TSheetPicture", &Control::staticClassInfo());
    return info;
}

TSheetPicture::TSheetPicture(objectmodel::Component* owner) : Control(owner, new Surface(this), graphics::clBtnFace)
{
    setBounds(0, 0, 300, 212);
}

void TSheetPicture::setImage(QImage image)
{
    image_ = std::move(image);
    // Reset so that the count covers only repaints of the new image.
    paintsOfImage_ = 0;
    // widget() may be null, and then there is nothing to repaint.
    if (widget())
        widget()->update();
}
