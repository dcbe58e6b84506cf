// The Qt edge of engine text: engine (GB 18030) byte strings to and from QString.
// Everything inside the engine stays engine text; only windows and Qt calls see QString.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace platform {

// Bytes that are no character become U+FFFD.
QString toQString(std::string_view gbk);
// Every character converts; an unpaired surrogate (no character at all) becomes '?'.
std::string fromQString(const QString& text);

// Why fromQString would substitute: "the unpaired surrogate U+D83D is no
// character"; empty when the whole text converts.
std::string qStringProblem(const QString& text);

} // namespace platform
