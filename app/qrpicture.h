// A shop's existing QR code (a payment or messaging code) read from a
// picture of it, so that the sheet can draw it again crisp at its own module
// size. Decoded by libzbar.
#pragma once

#include <QImage>

#include <string>

struct QrPictureReading {
    std::string text;   // the code's text, in the engine's encoding
    std::string error;  // why nothing was read (engine encoding); empty when read
    bool ok() const { return error.empty(); }
};

// The one QR code the picture shows. Refused with a message: no picture, a
// picture too large to be a photo or screenshot of a code, no code, more
// than one code, or a code holding bytes that are no text.
QrPictureReading ReadQrPicture(const QImage& picture);
QrPictureReading ReadQrPictureFile(const QString& fileName);
