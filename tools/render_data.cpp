// Binding --data options: CSV files and SQL queries as TKSDBDataset
// components, and the check that every dataset the template reads is there.
#include "render_data.h"

#include "core/dbdataset.h"
#include "core/reportpage.h"
#include "data/csvdataset.h"
#include "data/sqlconnection.h"
#include "data/sqlquery.h"
#include "data/sqlstatement.h"
#include "objects/band.h"
#include "platform/gbk.h"
#include "platform/diskpath.h"

#include <map>
#include <stdexcept>

namespace {

// Messages are made of the UTF-8 command line; the tool prints engine (GBK) text.
[[noreturn]] void fail(const std::string& utf8) { throw std::runtime_error(platform::utf8ToGbk(utf8)); }

std::string lower(std::string text)
{
    // Lowercases ASCII letters only; every other byte, including multibyte GBK or UTF-8 text,
    // stays as it is.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // Only the text's tail is lowercased, so suffix must already be lowercase: "DATA.CSV" ends
    // with ".csv".
    return text.size() >= suffix.size() && lower(text.substr(text.size() - suffix.size())) == suffix;
}

// "key=value&key=value"; a "query=" takes the rest of the text, "&" included.
std::map<std::string, std::string> parseOptions(const std::string& text, const std::string& dataName)
{
    std::map<std::string, std::string> options;
    std::size_t at = 0;
    // Keys are lowercased and values kept verbatim, and a repeated key keeps its last value.
    // "encoding=gbk&delimiter=;" gives encoding "gbk" and delimiter ";".
    while (at < text.size()) {
        const std::size_t equals = text.find('=', at);
        // A segment without "=" is refused, such as "b" in "a=1&b". A trailing "&" simply ends the
        // loop.
        if (equals == std::string::npos)
            fail("--data " + dataName + ": \"" + text.substr(at) + "\" is not KEY=VALUE");
        const std::string key = lower(text.substr(at, equals - at));
        // A query may contain "&", so "master=M&query=SELECT * FROM t WHERE a=1&b" keeps the whole
        // SELECT. Any option written after query= becomes part of the query.
        if (key == "query") {
            options[key] = text.substr(equals + 1);
            break;
        }
        const std::size_t amp = text.find('&', equals + 1);
        options[key] = text.substr(equals + 1, amp == std::string::npos ? std::string::npos : amp - equals - 1);
        at = amp == std::string::npos ? text.size() : amp + 1;
    }
    return options;
}

bool isSqlSource(const std::string& location)
{
    const std::string l = lower(location);
    return l.rfind("sqlite:", 0) == 0 || l.rfind("odbc:", 0) == 0 || l.find("://") != std::string::npos ||
           endsWith(l, ".db") || endsWith(l, ".sqlite") || endsWith(l, ".sqlite3");
}

void takeOnly(const std::map<std::string, std::string>& options, std::initializer_list<const char*> known,
              const std::string& dataName)
{
    // Every key must be among known. The map is sorted, so the alphabetically first unknown key is
    // the one reported.
    for (const auto& [key, value] : options) {
        bool ok = false;
        for (const char* k : known)
            ok = ok || key == k;
        if (!ok)
            fail("--data " + dataName + ": unknown option \"" + key + "\"");
    }
}

data::DataSet* csvSource(const std::string& location, const std::map<std::string, std::string>& options,
                             const std::string& dataName)
{
    // Checked before allocating, so an unknown option leaves nothing behind. The caller takes
    // ownership of the returned source.
    takeOnly(options, {"encoding", "delimiter"}, dataName);
    auto* csv = new data::CsvDataSet;
    csv->FileName = platform::gbkPathOfDiskName(location);
    if (auto it = options.find("encoding"); it != options.end())
        csv->Encoding = it->second;
    if (auto it = options.find("delimiter"); it != options.end())
        csv->Delimiter = it->second == "tab" ? std::string("\t") : it->second;
    return csv;
}

data::DataSet* sqlSource(objectmodel::Component& host, const std::string& location,
                             const std::map<std::string, std::string>& options, const std::string& dataName)
{
    takeOnly(options, {"query", "table", "master"}, dataName);
    auto query = options.find("query");
    auto table = options.find("table");
    // When both are given, query is used and table is ignored.
    if (query == options.end() && table == options.end())
        fail("--data " + dataName + ": an SQL source needs ?query=SELECT ... or ?table=NAME");
    auto* sql = new data::SqlQuery;
    // The whole location, prefix included, is the connection text.
    sql->Database = platform::utf8ToGbk(location);
    if (query != options.end()) {
        sql->SQL = platform::utf8ToGbk(query->second);
    } else {
        std::string driver;
        // selectAllFrom forms the statement for the parsed driver. If the text does not parse,
        // driver stays empty and the error shows when the connection opens.
        try {
            driver = data::parseConnectionText(sql->Database).driver;
        } catch (const data::SqlError&) {
            // the connection reports it when it opens
        }
        sql->SQL = data::selectAllFrom(driver, platform::utf8ToGbk(table->second));
    }
    if (auto master = options.find("master"); master != options.end()) {
        // The master must already be a dataset under host with its source set. Options bind in
        // order, so that holds only for a --data option given earlier.
        auto* dataset = dynamic_cast<TKSDBDataset*>(host.findComponent(platform::utf8ToGbk(master->second)));
        if (!dataset || !dataset->DataSet()) {
            // fail throws, and nothing else owns sql yet.
            delete sql;
            fail("--data " + dataName + ": the master " + master->second +
                                     " is not a data source given before it");
        }
        sql->SetMasterSource(dataset->DataSet());
    }
    return sql;
}

} // namespace

bool IsSqlDataSpec(const std::string& spec)
{
    // Only the part before "?" is examined, so "orders.csv?delimiter=;" is a file, not SQL.
    return isSqlSource(spec.substr(0, spec.find('?')));
}

bool ParseDataOption(const std::string& text, DataOption& option)
{
    // Splits at the first "=", so "a=b=c" gives name "a" and spec "b=c". An empty name or spec, as
    // in "=x" or "a=", gives false.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 >= text.size())
        return false;
    option = {text.substr(0, equals), text.substr(equals + 1)};
    return true;
}

void BindDataSources(objectmodel::Component& host, const std::vector<DataOption>& options)
{
    // A throw partway through leaves the datasets of earlier options under host.
    for (const DataOption& option : options) {
        const std::size_t question = option.spec.find('?');
        const std::string location = option.spec.substr(0, question);
        const auto settings = question == std::string::npos ? std::map<std::string, std::string>()
                                                            : parseOptions(option.spec.substr(question + 1), option.name);
        const std::string name = platform::utf8ToGbk(option.name);
        // Any component already carrying the name counts, not only a dataset from an earlier
        // option.
        if (host.findComponent(name))
            fail("--data " + option.name + " is given twice");
        // SQL forms are tried first, then .csv or .txt. So "x.db?query=..." is SQL whatever its
        // options say.
        data::DataSet* source = isSqlSource(location) ? sqlSource(host, location, settings, option.name)
                                    : endsWith(location, ".csv") || endsWith(location, ".txt")
                                        ? csvSource(location, settings, option.name)
                                        : nullptr;
        if (!source)
            fail("--data " + option.name + ": \"" + location +
                                     "\" is neither a .csv file nor a database (sqlite:FILE.db, postgresql://...)");
        // The dataset owns its source, which carries the same name into messages.
        auto* dataset = new TKSDBDataset(&host);
        dataset->setName(name);
        dataset->insertComponent(source);
        source->setName(name);
        dataset->SetDataSet(source);
    }
}

std::vector<std::string> MissingDataSources(TKSReport& report, objectmodel::Component& host)
{
    std::vector<std::string> missing;
    // Each band on each template page can add two entries, one for its dataset and one for its
    // cross dataset. A name missing for several bands is listed once per band.
    for (int i = 0; i < report.Pages.Count(); ++i)
        for (TKSView* view : report.Pages.Page(i)->Objects()) {
            auto* band = dynamic_cast<TKSCustomBandView*>(view);
            if (!band)
                continue;
            const std::pair<const std::string*, bool> names[] = {{&band->DataSetName(), band->DataSetIsCount},
                                                                  {&band->CrossDataSetName(), band->CrossDataSetIsCount}};
            for (const auto& [nameRef, isCount] : names) {
                // The band's name goes through TranslateAlias before the lookup, and names marked
                // as counts are never reported.
                const std::string name = report.TranslateAlias(*nameRef);
                // Dotted names reach open windows, which a command line has none of.
                if (isCount || name.empty() || host.findComponent(name))
                    continue;
                // Both parts are converted from GBK, giving for example "Orders (band
                // MasterData1)".
                missing.push_back(platform::gbkToUtf8(name) + " (band " + platform::gbkToUtf8(band->Name()) + ")");
            }
        }
    return missing;
}
