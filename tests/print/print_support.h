// What the printer tests share: a fixed-data printing system installed for a
// test (the printer list rebuilt on it), queue data builders, the test print
// server's address, and reading PDF files with poppler's tools.
#pragma once

#include "platform/printsystem_fixed.h"
#include "print/printerlist.h"
#include "support/gui_app.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <string>

namespace printtest {

inline platform::PrintMedia media(std::string keyword, std::string name, int width, int height, int margin = 0)
{
    platform::PrintMedia m;
    m.keyword = std::move(keyword);
    m.name = std::move(name);
    m.width = width;
    m.height = height;
    m.marginLeft = m.marginTop = m.marginRight = m.marginBottom = margin;
    return m;
}

inline platform::PrintMedia customMedia()
{
    platform::PrintMedia m = media("Custom", "Custom", 0, 0);
    m.custom = true;
    return m;
}

inline platform::InputSlot slot(std::string keyword, std::string name, std::optional<int> code)
{
    return {std::move(keyword), std::move(name), code};
}

// A queue with the given papers, 600 dpi, colour, A4 by default when it has one.
inline platform::FixedPrintSystem::Queue queue(std::string id, std::vector<platform::PrintMedia> papers,
                                               std::vector<platform::InputSlot> slots = {})
{
    platform::FixedPrintSystem::Queue q;
    q.id = std::move(id);
    q.capabilities.media = std::move(papers);
    q.capabilities.slots = std::move(slots);
    q.capabilities.dpiX = q.capabilities.dpiY = 600;
    for (const platform::PrintMedia& m : q.capabilities.media)
        if (m.keyword == "A4")
            q.capabilities.defaultMedia = "A4";
    return q;
}

// Installs a fixed system for the lifetime of the object; the printer list is
// rebuilt on it, and on the previous system afterwards.
class FixedSystem {
public:
    explicit FixedSystem(std::vector<platform::FixedPrintSystem::Queue> queues, std::string defaultId = {})
    {
        ensureGuiApp();
        auto owned = std::make_unique<platform::FixedPrintSystem>(std::move(queues), std::move(defaultId));
        system_ = owned.get();
        previous_ = platform::setPrintSystem(std::move(owned));
        PrinterList().Refresh();
    }
    ~FixedSystem()
    {
        platform::setPrintSystem(std::move(previous_));
        PrinterList().Refresh();
    }
    FixedSystem(const FixedSystem&) = delete;
    FixedSystem& operator=(const FixedSystem&) = delete;

    platform::FixedPrintSystem* operator->() { return system_; }
    platform::FixedPrintSystem& operator*() { return *system_; }

private:
    platform::FixedPrintSystem* system_;
    std::unique_ptr<platform::PrintSystem> previous_;
};

// The test print server (scripts/cups.sh), or the reason to skip.
inline std::string testServer()
{
    const char* server = std::getenv("CUPS_SERVER");
    return server ? server : "";
}

#define TK_REQUIRE_TEST_SERVER()                                                                                   \
    do {                                                                                                           \
        if (printtest::testServer().empty())                                                                       \
            GTEST_SKIP() << "CUPS_SERVER is not set: start the test print server with scripts/cups.sh and set "   \
                            "CUPS_SERVER=localhost:$(cat build/cups/port) (./test.sh does both)";                  \
    } while (0)

struct ProcessRun {
    int status = -1;
    std::string out, err;
};

inline ProcessRun run(const QString& program, const QStringList& arguments, int timeoutMs = 30000)
{
    QProcess process;
    process.start(program, arguments);
    ProcessRun result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

// The size of every page as pdfinfo gives it, e.g. "842 x 595 pts (A4)".
inline std::vector<std::string> pdfPageSizes(const std::string& path)
{
    ProcessRun info = run("pdfinfo", {"-f", "1", "-l", "999", QString::fromStdString(path)});
    std::vector<std::string> sizes;
    std::size_t start = 0;
    while (start < info.out.size()) {
        std::size_t end = info.out.find('\n', start);
        if (end == std::string::npos)
            end = info.out.size();
        const std::string line = info.out.substr(start, end - start);
        const std::size_t at = line.find(" size:");
        if (line.rfind("Page", 0) == 0 && at != std::string::npos)
            sizes.push_back(line.substr(line.find_first_not_of(' ', at + 6)));
        start = end + 1;
    }
    return sizes;
}

} // namespace printtest
