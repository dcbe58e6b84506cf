// The printing system of runs that write files: no queues, no server asked.
#include "file_output.h"

namespace {

class FileOutputPrintSystem : public platform::PrintSystem {
public:
    platform::QueueList queues() override { return {}; }
    platform::CapabilitiesResult capabilities(std::string_view) override
    {
        platform::CapabilitiesResult none;
        none.error = "files are prepared on the virtual printer";
        return none;
    }
    std::optional<platform::QueueStatus> status(std::string_view) override { return std::nullopt; }
    platform::JobResult submit(std::string_view, const std::string&, std::string_view,
                               const platform::JobOptions&) override
    {
        return {0, "files are prepared on the virtual printer; nothing is printed"};
    }
};

} // namespace

std::unique_ptr<platform::PrintSystem> MakeFileOutputPrintSystem()
{
    return std::make_unique<FileOutputPrintSystem>();
}

void UseVirtualPrinterForFiles()
{
    platform::setPrintSystem(MakeFileOutputPrintSystem());
}
