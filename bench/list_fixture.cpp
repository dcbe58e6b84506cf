// Writes the list report as a template file and its data as CSV, for runs of
// the command-line tool: list_fixture DIR ROWS makes DIR/list.ksf and
// DIR/orders.csv (render with --data Orders=DIR/orders.csv).
#include "bench_list.h"

#include "streams/stream.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 3 || std::atoi(argv[2]) < 1) {
        std::fprintf(stderr, "usage: list_fixture DIR ROWS\n");
        return 2;
    }
    const std::string dir = argv[1];
    objectmodel::Component host;
    TKSReport& report = bench::startReport(host);
    bench::listReport(report);
    streams::MemoryStream stored;
    report.SaveToStream(stored);
    std::ofstream(dir + "/list.ksf", std::ios::binary) << stored.toString();
    bench::writeListCsv(dir + "/orders.csv", std::atoi(argv[2]));
    return 0;
}
