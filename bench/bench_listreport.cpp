// The list report reporting engines are judged by, over real data: page
// header, a data band of five fields (id, name, city, amount, date) read
// from a CSV file or a SQLite table, a footer with the SUM of amount, a page
// footer with the page number, 42 rows a page. 10 000 rows, and 100 000 for
// linearity. Reports wall time, rows per second, pages and peak memory; run
// one case per process (--benchmark_filter) for a peak of that case alone.
#include "bench_list.h"

#include "core/dbdataset.h"
#include "data/csvdataset.h"
#include "data/sqlquery.h"

#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <map>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::string csvFile(int rows)
{
    static std::map<int, std::string> made;
    if (auto it = made.find(rows); it != made.end())
        return it->second;
    const std::string path = folder().filePath(QString("orders-%1.csv").arg(rows)).toStdString();
    bench::writeListCsv(path, rows);
    return made[rows] = path;
}

std::string sqliteFile(int rows)
{
    static std::map<int, std::string> made;
    if (auto it = made.find(rows); it != made.end())
        return it->second;
    const QString path = folder().filePath(QString("orders-%1.db").arg(rows));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-writer");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec("CREATE TABLE orders (id INTEGER, name TEXT, city TEXT, amount REAL, date TEXT)");
        db.transaction();
        q.prepare("INSERT INTO orders VALUES (?, ?, ?, ?, ?)");
        for (int i = 0; i < rows; ++i) {
            const bench::ListRow r = bench::listRow(i);
            q.addBindValue(std::stoi(r.id));
            q.addBindValue(QString::fromStdString(r.name));
            q.addBindValue(QString::fromUtf8(r.city.c_str()));
            q.addBindValue(std::stod(r.amount));
            q.addBindValue(QString::fromStdString(r.date));
            q.exec();
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase("bench-writer");
    return made[rows] = path.toStdString();
}

template <class MakeSource>
void prepareList(benchmark::State& state, MakeSource makeSource)
{
    const int records = static_cast<int>(state.range(0));
    // The data file is made first, before timing and before the engine starts.
    data::DataSet* source = makeSource(records);
    const long peakOfData = bench::peakResidentKiB();
    objectmodel::Component host;
    TKSReport& report = bench::startReport(host);
    auto* orders = new TKSDBDataset(&host);
    orders->setName("Orders");
    orders->insertComponent(source);
    orders->SetDataSet(source);
    bench::listReport(report);
    const long peakBefore = bench::peakResidentKiB();
    bench::prepareEachIteration(state, report, records);
    state.counters["peak_MiB"] = double(bench::peakResidentKiB()) / 1024.0;
    state.counters["peak_growth_MiB"] = double(bench::peakResidentKiB() - peakBefore) / 1024.0;
    state.counters["engine_started_MiB"] = double(peakBefore) / 1024.0;
    state.counters["data_made_MiB"] = double(peakOfData) / 1024.0;
}

void BM_ListReportCsv(benchmark::State& state)
{
    prepareList(state, [](int rows) {
        auto* csv = new data::CsvDataSet;
        csv->FileName = csvFile(rows);
        return csv;
    });
}

void BM_ListReportSqlite(benchmark::State& state)
{
    prepareList(state, [](int rows) {
        auto* sql = new data::SqlQuery;
        sql->Database = "sqlite:" + sqliteFile(rows);
        sql->SQL = "SELECT id, name, city, amount, date FROM orders ORDER BY id";
        return sql;
    });
}

} // namespace

BENCHMARK(BM_ListReportCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ListReportSqlite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
