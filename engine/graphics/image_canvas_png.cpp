// PNG output of an off-screen canvas (the command-line renderer's pictures).
#include "graphics/image_canvas_png.h"

#include "platform/outputfile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileDevice>

namespace graphics {

// Encoded in memory first: a file that fails mid-way is then our write's
// error, not the PNG library's (whose error path leaks in the image writer).
bool writePng(const ImageCanvas& canvas, platform::OutputFile& output)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::WriteOnly) && canvas.image().save(&buffer, "PNG")
           && output.device().write(bytes) == bytes.size() && output.finish();
}

bool savePng(const ImageCanvas& canvas, std::string_view path)
{
    platform::OutputFile output(path);
    return output.open() && writePng(canvas, output) && output.commit();
}

} // namespace graphics
