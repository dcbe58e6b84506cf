// PNG output of an off-screen canvas (the command-line renderer's pictures).
#include "graphics/image_canvas.h"

#include "platform/diskpath.h"

#include <QString>

namespace platform {

bool savePng(const ImageCanvas& canvas, std::string_view path)
{
    return canvas.image().save(QString::fromStdString(diskPathText(path)), "PNG");
}

} // namespace platform
