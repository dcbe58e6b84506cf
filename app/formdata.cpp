// Stored form data of the program's windows, read from the embedded resources.
#include "formdata.h"

#include <QFile>
#include <QString>

#include <algorithm>

std::string FormObjectText(std::string_view formText, std::string_view objectName)
{
    const std::string header = "object " + std::string(objectName) + ":";
    // A nested object ends at the "end" indented as its "object" line: what
    // lies between (properties, data, deeper objects) is indented further.
    std::size_t indent = std::string_view::npos;
    std::size_t begin = 0;
    for (std::size_t start = 0; start < formText.size();) {
        const std::size_t next = std::min(formText.find('\n', start), formText.size());
        std::string_view line = formText.substr(start, next - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const std::size_t text = line.find_first_not_of(' ');
        if (text != std::string_view::npos) {
            const std::string_view content = line.substr(text);
            if (indent == std::string_view::npos && content.starts_with(header)) {
                indent = text;
                begin = start;
            } else if (indent != std::string_view::npos && text == indent && content == "end") {
                return std::string(formText.substr(begin, start + line.size() - begin));
            }
        }
        start = next + 1;
    }
    throw objectmodel::FormTextError(0, "The stored form has no complete object " + std::string(objectName));
}

std::string EmbeddedFormText(std::string_view name)
{
    QFile file(QStringLiteral(":/app/") + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}
