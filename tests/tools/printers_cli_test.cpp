// tabellomatics printers as a user runs it: the printer list and one printer's
// papers and bins from the test print server, and the list without a server.
#include <gtest/gtest.h>

#include "support/process_run.h"

#include <cstdlib>
#include <string>

namespace {

using ToolRun = testrun::ProcessRun;

// Runs the tool's printers command as a child process and checks its printer list and its paper
// and bin lists, either against the test print server named by CUPS_SERVER or against a local
// address where no server answers. Every test goes through printers(), which puts the printers
// subcommand before the arguments, allows 60 seconds and sets CUPS_SERVER in the child only when a
// server is passed; otherwise the child inherits the test's own environment. Tests that need the
// real server skip through testServer() when that variable is unset or empty.
ToolRun printers(const QStringList& arguments, const QString& server = {})
{
    testrun::ProcessOptions options;
    options.timeoutMs = 60000;
    if (!server.isEmpty())
        options.environment.push_back({"CUPS_SERVER", server});
    return testrun::runTool(QStringList{"printers"} + arguments, options);
}

bool testServer()
{
    const char* server = std::getenv("CUPS_SERVER");
    // An unset variable (null) and an empty value both count as no server.
    return server && *server;
}

TEST(PrintersCommand, ListsTheEngineEntriesAndTheQueues)
{
    if (!testServer())
        GTEST_SKIP() << "CUPS_SERVER is not set (./test.sh starts the test print server)";
    const ToolRun run = printers({});
    ASSERT_EQ(run.status, 0) << run.err;
    // The default printer's entry says which queue it stands for; only that queue is marked default.
    const std::string first = "printer index=0 name=\"默认打印机\" stands-for=";
    // rfind with position 0 returns 0 only when the output begins with this prefix, so the default
    // printer's entry must be the very first line.
    ASSERT_EQ(run.out.rfind(first, 0), 0u) << run.out;
    // atoi reads the digits right after stands-for= and stops at the following space, giving the
    // index that the tk-pdf line below must carry.
    const int standsFor = std::atoi(run.out.c_str() + first.size());
    EXPECT_EQ(run.out.substr(run.out.find('\n') + 1).rfind(
                  "printer index=1 name=\"虚拟打印机\" default=0 usable=1 status=\"空闲\"\n", 0),
              0u)
        << run.out;
    EXPECT_NE(run.out.find("printer index=" + std::to_string(standsFor)
                           + " name=\"tk-pdf\" default=1 usable=1 status=\"空闲\"\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(" name=\"tk-odd\" default=0 usable=1 status="), std::string::npos) << run.out;
    // With exactly one " default=1 " the first and last matches fall at the same position; two
    // default entries would give different positions.
    EXPECT_EQ(run.out.find(" default=1 "), run.out.rfind(" default=1 ")) << run.out;
}

TEST(PrintersCommand, PapersAndBinsOfOnePrinter)
{
    if (!testServer())
        GTEST_SKIP() << "CUPS_SERVER is not set (./test.sh starts the test print server)";
    const ToolRun run = printers({"--papers", "tk-odd"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string lists = "paper code=1 width=2159 height=2794 name=\"Letter, 8 1/2 x 11\\\"\"\n"
                              "paper code=9 width=2099 height=2971 name=\"A4 210 x 297 mm\"\n"
                              "paper code=1028 width=1016 height=1524 name=\"Photo 4 x 6\"\n"
                              "paper code=27 width=1100 height=2200 name=\"DL Envelope, 110 x 220 mm\"\n"
                              "paper code=800 width=1840 height=2600 name=\"16开(18.4 x 26 厘米)\"\n"
                              "paper code=801 width=1300 height=1840 name=\"32开(13 x 18.4 厘米)\"\n"
                              "paper code=802 width=1400 height=2030 name=\"大32开(14 x 20.3 厘米)\"\n"
                              "paper code=803 width=3778 height=2794 name=\"宽行连续纸\"\n"
                              "paper code=804 width=2159 height=2794 name=\"窄行连续纸\"\n"
                              "paper code=1027 width=1000 height=1500 name=\"自定义大小\"\n"
                              "bin code=65535 name=\"缺省\"\n"
                              "bin code=1 name=\"Tray 1\"\n"
                              "bin code=2 name=\"Tray 2\"\n"
                              "bin code=4 name=\"Manual Feed\"\n";
    const std::size_t line = run.out.find(" name=\"tk-odd\" ");
    ASSERT_NE(line, std::string::npos) << run.out;
    // The lists must start right after the newline that ends tk-odd's printer line, with every
    // paper and bin in exactly this order.
    EXPECT_EQ(run.out.find(lists), run.out.find('\n', line) + 1) << run.out;
    // The first "paper code=" anywhere in the output is the start of these lists, so no other
    // printer's papers are printed before them.
    EXPECT_EQ(run.out.find("paper code="), run.out.find(lists)) << "only the named printer's lists";

    const ToolRun virtualPrinter = printers({"--papers", "虚拟打印机"});
    ASSERT_EQ(virtualPrinter.status, 0);
    EXPECT_NE(virtualPrinter.out.find("paper code=68 width=3220 height=4450 name=\"A3 Extra Transverse 322 x 445 mm\"\n"
                                      "paper code=800 "),
              std::string::npos);
}

TEST(PrintersCommand, UnknownPrinterAndBadArguments)
{
    // Nothing answers on port 9 here, so the name is looked up among the engine entries alone and
    // fails with status 1.
    const ToolRun unknown = printers({"--papers", "no such printer"}, "127.0.0.1:9");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("no printer named \"no such printer\""), std::string::npos) << unknown.err;
    // An unknown option exits with 2, kept apart from the 1 for an unknown printer.
    EXPECT_EQ(printers({"--bogus"}).status, 2);
}

TEST(PrintersCommand, WithoutServerOnlyTheEngineEntries)
{
    const ToolRun run = printers({}, "127.0.0.1:9");
    ASSERT_EQ(run.status, 0) << run.err;
    // Without queues, stands-for=1 points at the virtual printer, which is then the only entry
    // marked default.
    EXPECT_EQ(run.out, "printer index=0 name=\"默认打印机\" stands-for=1 usable=1 status=\"空闲\"\n"
                       "printer index=1 name=\"虚拟打印机\" default=1 usable=1 status=\"空闲\"\n");
}

} // namespace
