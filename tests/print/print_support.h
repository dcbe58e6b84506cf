// What the printer tests share: a fixed-data printing system installed for a
// test (the printer list rebuilt on it), queue data builders, the test print
// server's address, its tools, queues and output (PDF files: pdf_tools.h).
#pragma once

#include "pdf_tools.h"
#include "platform/gbk.h"
#include "print/printerlist.h"
#include "support/gui_app.h"
#include "support/printsystem_fixed.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

// Papers in failure messages as code, size and name (GBK shown as UTF-8).
inline void PrintTo(const TPaperInfo& paper, std::ostream* os)
{
    *os << "{" << paper.Code << ", \"" << platform::gbkToUtf8(paper.Name) << "\", " << paper.Width << " x "
        << paper.Height << "}";
}

namespace printtest {

inline print::PrintMedia media(std::string keyword, std::string name, int width, int height, int margin = 0)
{
    print::PrintMedia m;
    m.keyword = std::move(keyword);
    m.name = std::move(name);
    m.width = width;
    m.height = height;
    m.marginLeft = m.marginTop = m.marginRight = m.marginBottom = margin;
    return m;
}

inline print::PrintMedia customMedia()
{
    print::PrintMedia m = media("Custom", "Custom", 0, 0);
    m.custom = true;
    return m;
}

inline print::InputSlot slot(std::string keyword, std::string name, std::optional<int> code)
{
    return {std::move(keyword), std::move(name), code};
}

// A queue with the given papers, 600 dpi, colour, A4 by default when it has one.
inline print::FixedPrintSystem::Queue queue(std::string id, std::vector<print::PrintMedia> papers,
                                               std::vector<print::InputSlot> slots = {})
{
    print::FixedPrintSystem::Queue q;
    q.id = std::move(id);
    q.capabilities.media = std::move(papers);
    q.capabilities.slots = std::move(slots);
    q.capabilities.dpiX = q.capabilities.dpiY = 600;
    for (const print::PrintMedia& m : q.capabilities.media)
        if (m.keyword == "A4")
            q.capabilities.defaultMedia = "A4";
    return q;
}

// Installs a fixed system for the lifetime of the object; the printer list is
// rebuilt on it, and on the previous system afterwards.
class FixedSystem {
public:
    explicit FixedSystem(std::vector<print::FixedPrintSystem::Queue> queues, std::string defaultId = {})
    {
        ensureGuiApp();
        auto owned = std::make_unique<print::FixedPrintSystem>(std::move(queues), std::move(defaultId));
        system_ = owned.get();
        previous_ = print::setPrintSystem(std::move(owned));
        PrinterList().Refresh();
    }
    ~FixedSystem()
    {
        print::setPrintSystem(std::move(previous_));
        PrinterList().Refresh();
    }
    FixedSystem(const FixedSystem&) = delete;
    FixedSystem& operator=(const FixedSystem&) = delete;

    print::FixedPrintSystem* operator->() { return system_; }
    print::FixedPrintSystem& operator*() { return *system_; }

private:
    print::FixedPrintSystem* system_;
    std::unique_ptr<print::PrintSystem> previous_;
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

// --- The test print server's own tools and output

// The backend writes each job's PDF into build/cups/pdf/QUEUE/.
const std::string kPdfFolder = TK_SOURCE_DIR "/build/cups/pdf/";
const QString kPdfFixture = TK_SOURCE_DIR "/tests/print/fixtures/tk-pdf.ppd";

inline ProcessRun cupsTool(const char* tool, QStringList arguments)
{
    arguments.prepend(QString::fromStdString(testServer()));
    arguments.prepend("-h");
    return run(tool, arguments);
}

// A queue of the test server for one test (a PDF printer like tk-pdf),
// removed afterwards.
class TemporaryQueue {
public:
    // device: lpadmin's device and driver arguments; none: a PDF printer like tk-pdf.
    explicit TemporaryQueue(const char* what, QStringList device = {})
        : name_("tk-test-" + std::to_string(getpid()) + "-" + what)
    {
        if (device.isEmpty())
            device = {"-v", QString::fromStdString("tkpdf:/" + name_), "-P", kPdfFixture};
        const ProcessRun made = cupsTool("lpadmin", QStringList{"-p", QString::fromStdString(name_), "-E"} + device);
        EXPECT_EQ(made.status, 0) << made.err;
    }
    ~TemporaryQueue() { remove(); }
    TemporaryQueue(const TemporaryQueue&) = delete;
    TemporaryQueue& operator=(const TemporaryQueue&) = delete;
    const std::string& name() const { return name_; }
    void remove() { cupsTool("lpadmin", {"-x", QString::fromStdString(name_)}); }

private:
    std::string name_;
};

// The path of a job's output file once the backend wrote it (the path even
// when it did not within ten seconds).
inline std::string waitForJobFile(const std::string& queue, int job, const char* extension)
{
    const std::string path = kPdfFolder + queue + "/job-" + std::to_string(job) + extension;
    for (int i = 0; i < 200 && !QFile::exists(QString::fromStdString(path)); ++i)
        QThread::msleep(50);
    return path;
}

inline std::string readFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// --- The test print server's driverless printer (scripts/ipp-printer.sh) and
// its queue tk-ipp

const std::string kDriverlessFolder = TK_SOURCE_DIR "/build/cups/ipp/";

// Why the driverless printer cannot run here; empty when it can.
inline std::string driverlessToolsMissing()
{
    for (const char* tool : {"ippeveprinter", "dbus-daemon"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return std::string(tool) + " is not installed (scripts/deps.sh installs cups-ipp-utils and dbus-daemon)";
    return {};
}

#define TK_REQUIRE_DRIVERLESS_PRINTER()                                                                            \
    do {                                                                                                           \
        TK_REQUIRE_TEST_SERVER();                                                                                  \
        if (const std::string missing = printtest::driverlessToolsMissing(); !missing.empty())                     \
            GTEST_SKIP() << "no driverless test printer: " << missing;                                             \
    } while (0)

// lpadmin's arguments for a queue like tk-ipp: the driverless printer with the
// description CUPS made for tk-ipp. (A queue made with "-m everywhere" gets its
// description after lpadmin returns, and cupsd then marks it available, undoing
// a stop that came meanwhile.)
inline QStringList driverlessDevice()
{
    const std::string port = readFile(kDriverlessFolder + "port");
    return {"-v", QString::fromStdString("ipp://localhost:" + port.substr(0, port.find('\n')) + "/ipp/print"), "-P",
            TK_SOURCE_DIR "/build/cups/etc/ppd/tk-ipp.ppd"};
}

// The document the driverless printer received for the job of that title
// (lower-case letters, digits and dashes, as the printer keeps them in file
// names), once its attributes are written beside it; empty when it did not
// arrive within twenty seconds.
inline std::string waitForPrinterDocument(const std::string& title)
{
    const QDir spool(QString::fromStdString(kDriverlessFolder + "spool"));
    for (int i = 0; i < 400; ++i) {
        for (const QString& name : spool.entryList({QString::fromStdString("*-" + title + ".pdf.attributes")}))
            return spool.filePath(name.chopped(int(std::strlen(".attributes")))).toStdString();
        QThread::msleep(50);
    }
    return {};
}

} // namespace printtest
