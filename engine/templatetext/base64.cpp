// Base64 through Qt's codec, strict on reading.
#include "templatetext/base64.h"

#include <QByteArray>

namespace templatetext {

std::string toBase64(std::string_view bytes)
{
    // fromRawData wraps the view without copying, so the bytes must stay alive until toBase64 has
    // built its own array.
    const QByteArray encoded =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
    return std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}

std::optional<std::string> fromBase64(std::string_view text)
{
    // With AbortOnBase64DecodingErrors a stray character or bad length fails the whole decode
    // instead of being skipped.
    const auto result = QByteArray::fromBase64Encoding(
        QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::string(result.decoded.constData(), static_cast<std::size_t>(result.decoded.size()));
}

} // namespace templatetext
