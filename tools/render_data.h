// The data sources of "tabellomatics render": --data NAME=FILE.csv or
// NAME=sqlite:FILE.db?query=SELECT ... bound as report datasets before preparing.
#pragma once

#include "core/report.h"
#include "objectmodel/component.h"

#include <string>
#include <vector>

struct DataOption {
    std::string name;  // the dataset name the template's bands use (UTF-8)
    std::string spec;  // what follows the "=" (UTF-8)
};

// "NAME=SPEC"; false for text of another form.
bool ParseDataOption(const std::string& text, DataOption& option);

// Whether the source is a database (read through Qt SQL) rather than a file.
bool IsSqlDataSpec(const std::string& spec);

// Creates, under `host`, one report dataset per option over a CSV file
//   FILE.csv[?encoding=auto|utf-8|gbk][&delimiter=;]
// or an SQL query
//   sqlite:FILE.db?query=SELECT ...   (also FILE.db, postgresql://..., mysql://..., odbc:...)
//   ...?master=NAME&query=SELECT ... WHERE id = :id   (parameters from NAME's current row)
//   ...?table=T                                        (SELECT * FROM T)
// std::runtime_error naming the option for a text of no known form.
void BindDataSources(objectmodel::Component& host, const std::vector<DataOption>& options);

// The datasets the template's bands read that no component of `host`
// supplies, each with the band that names it ("Orders (band MasterData1)").
std::vector<std::string> MissingDataSources(TKSReport& report, objectmodel::Component& host);
