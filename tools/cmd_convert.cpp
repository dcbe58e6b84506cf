// tabellomatics convert: a template stream (.ksf) into its text (.kst) or the
// other way round; the input's content decides the direction.
#include "command.h"
#include "template_input.h"

#include "platform/gbk.h"
#include "streams/savefilestream.h"
#include "templatetext/templatetext.h"
#include "platform/diskpath.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Template streams hold a few megabytes; this only keeps a wrong input (a
// disk image, a video) from being read whole.
constexpr std::size_t kMaxTemplateStream = 256u << 20;

// Compares the path's tail in upper case, so "OUT.KST" matches ".kst"; a path shorter than the
// extension never matches.
bool hasExtension(std::string_view path, std::string_view extension)
{
    if (path.size() < extension.size())
        return false;
    const std::string tail = platform::upperCase(path.substr(path.size() - extension.size()));
    return tail == platform::upperCase(extension);
}

// "-" writes to stdout; otherwise the bytes go to a save stream that is committed only after all
// of them are written.
void writeOutput(const std::string& path, const std::string& bytes)
{
    if (path == "-") {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
        return;
    }
    streams::SaveFileStream out(platform::gbkPathOfDiskName(path));
    out.write(bytes.data(), bytes.size());
    out.commit();
}

// Exactly two arguments are accepted: the input and the output.
int convert(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tabellomatics convert IN OUT   (.ksf <-> .kst; - for standard input/output)\n");
        return 2;
    }
    const std::string input = argv[1], output = argv[2];
    const std::string name = input == "-" ? "stdin" : input;
    const std::string bytes = ReadTemplateBytes(input, kMaxTemplateStream);
    // Only the first 64 bytes decide the direction; output with the input's own kind of extension
    // is refused, so text to .kst is refused while text to .ksf or to an unknown extension is
    // allowed.
    const bool fromText = templatetext::looksLikeTemplateText(bytes.substr(0, 64));
    if (hasExtension(output, fromText ? ".kst" : ".ksf")) {
        std::fprintf(stderr, "tabellomatics convert: %s is already a template %s; %s would be the same kind\n",
                     name.c_str(), fromText ? "text" : "stream", output.c_str());
        return 2;
    }
    std::string converted;
    try {
        if (fromText) {
            converted = templatetext::textToTemplate(bytes);
        } else {
            // An oversized stream is reported as a template text error at 0,0, so it takes the
            // same located message and exit status 2 as a parse error.
            if (bytes.size() > kMaxTemplateStream)
                throw templatetext::TemplateTextError(0, 0, "larger than a template stream may be");
            converted = templatetext::templateToText(bytes);
        }
    } catch (const templatetext::TemplateTextError& error) {
        // The message is located at the input's name, which is "stdin" for "-".
        std::fprintf(stderr, "%s\n", error.located(name).c_str());
        return 2;
    }
    writeOutput(output, converted);
    return 0;
}

// Converting needs no windows.
bool always(int, char**)
{
    return true;
}

const ToolCommandRegistration registration({"convert", "IN OUT",
                                            "convert a template between its stream (.ksf) and its text (.kst)",
                                            &convert, kNoCommonOptions, always});

} // namespace
