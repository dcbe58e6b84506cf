// The printing system of runs that write files: no queues, no server asked.
#include "file_output.h"

namespace {

class FileOutputPrintSystem : public print::PrintSystem {
public:
    // An empty list, so the printer list holds only the engine's own entries.
    print::QueueList queues() override { return {}; }
    print::CapabilitiesResult capabilities(std::string_view) override
    {
        print::CapabilitiesResult none;
        // Asking for any queue's capabilities fails with this reason.
        none.error = "files are prepared on the virtual printer";
        return none;
    }
    std::optional<print::QueueStatus> status(std::string_view) override { return std::nullopt; }
    print::JobResult submit(std::string_view, const std::string&, std::string_view,
                               const print::JobOptions&) override
    {
        // Job 0 with an explanation; nothing is sent anywhere.
        return {0, "files are prepared on the virtual printer; nothing is printed"};
    }
};

} // namespace

std::unique_ptr<print::PrintSystem> MakeFileOutputPrintSystem()
{
    return std::make_unique<FileOutputPrintSystem>();
}

void UseVirtualPrinterForFiles()
{
    // Replaces the process-wide printing system, so later reports take their paper from the
    // virtual printer.
    print::setPrintSystem(MakeFileOutputPrintSystem());
}
