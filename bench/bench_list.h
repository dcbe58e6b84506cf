// The list report reporting engines are judged by: page header, a data band
// of five fields (id, name, city, amount, date) from a dataset "Orders", a
// footer with the SUM of amount, a page footer with the page number, 42 rows
// a page; and its data as CSV. Shared by the in-process benchmark, the tool
// runs of bench_export and the side-by-side comparison with ReportLab.
#pragma once

#include "bench_report.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace bench {

constexpr int kListRowsPerPage = 42;

// Row i of the data: the same values in the CSV file and in a table.
struct ListRow {
    std::string id, name, city, amount, date;
};

inline ListRow listRow(int row)
{
    static const char* cities[] = {"北京", "上海", "Guangzhou", "深圳", "Chengdu", "杭州", "Wuhan"};
    const long long i = row;  // i * 7919 leaves int beyond 271 000 rows
    char amount[32], date[16];
    std::snprintf(amount, sizeof amount, "%lld.%02lld", (i * 37) % 10000, (i * 13) % 100);
    std::snprintf(date, sizeof date, "2024-%02lld-%02lld", 1 + i % 12, 1 + i % 28);
    return {std::to_string(i + 1), "Customer " + std::to_string(i * 7919 % 100000), cities[i % 7], amount, date};
}

// The CSV file of `rows` rows (UTF-8, header line id,name,city,amount,date).
inline void writeListCsv(const std::string& path, int rows)
{
    std::ofstream out(path);
    out << "id,name,city,amount,date\n";
    for (int i = 0; i < rows; ++i) {
        const ListRow r = listRow(i);
        out << r.id << ',' << r.name << ',' << r.city << ',' << r.amount << ',' << r.date << '\n';
    }
}

inline void listReport(TKSReport& report)
{
    TKSReportPage& p = addPage(report);
    addBand(p, ksbtPageHeader, 0, 10000);
    const char* captions[] = {"Id", "Name", "City", "Amount", "Date"};
    for (int i = 0; i < 5; ++i)
        addMemo(p, captions[i], i * 36000, 0);
    TKSBand& rows = addBand(p, ksbtMasterData, 20000, 5000);
    rows.SetName("Rows");
    rows.SetDataSetName("Orders");
    rows.LinesPerPage = kListRowsPerPage;
    const char* fields[] = {"[Orders.id]", "[Orders.name]", "[Orders.city]", "[Orders.amount #N0.00]",
                            "[Orders.date #Dyyyy-mm-dd]"};
    for (int i = 0; i < 5; ++i)
        addMemo(p, fields[i], i * 36000, 20000);
    addBand(p, ksbtFooter, 30000, 6000).SetDataBandName(rows.Name());
    addMemo(p, "Total [SUM([Orders.amount]) #N0.00]", 108000, 30000);
    addBand(p, ksbtPageFooter, 250000, 6000);
    addMemo(p, "Page [_KS_Page]", 0, 250000);
}

} // namespace bench
