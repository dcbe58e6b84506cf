// TSheetPicture: the small picture of the sheet beside the main window's
// fields; it shows the image it is given, scaled into its bounds.
#pragma once

#include "hostui/controls_base.h"

#include <QImage>

#include <functional>

class TSheetPicture : public hostui::Control {
public:
    TK_CLASS_INFO
    explicit TSheetPicture(objectmodel::Component* owner = nullptr);

    const QImage& image() const { return image_; }
    // Shows the image at the next repaint.
    void setImage(QImage image);

    // Repaints that showed the current image since it was set (0 until the
    // window system has painted it).
    int paintsOfImage() const { return paintsOfImage_; }
    // Called after each repaint that showed an image.
    std::function<void()> onPainted;

private:
    class Surface;
    friend class Surface;
    QImage image_;
    int paintsOfImage_ = 0;
};
