// The installed template-text reader.
#include "core/template_text_hook.h"

#include "platform/scopeexit.h"

namespace {

struct Installed {
    TemplateTextProbe probe;
    TemplateTextReader reader;
};

Installed& installed()
{
    // A function-local static, so the hook exists on first use; an empty probe means no reader is
    // installed.
    static Installed hook;
    return hook;
}

} // namespace

void SetTemplateTextReader(TemplateTextProbe probe, TemplateTextReader reader)
{
    installed() = {std::move(probe), std::move(reader)};
}

bool IsTemplateTextStream(streams::Stream& s)
{
    if (!installed().probe)
        return false;
    const std::int64_t at = s.position();
    // The stream's position is restored on every exit, including a throwing read or probe.
    platform::ScopeExit back([&] { s.seek(at); });
    // At most 64 bytes are sampled; a stream with fewer left gives the probe a shorter sample.
    std::string start(static_cast<std::size_t>(std::min<std::int64_t>(s.remaining(), 64)), '\0');
    s.readExact(start.data(), start.size());
    return installed().probe(start);
}

std::string ReadTemplateText(streams::Stream& s)
{
    return installed().reader(s);
}
