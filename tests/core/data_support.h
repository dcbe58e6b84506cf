// Report data for the core tests: CSV files and SQLite databases made in a
// temporary folder, bound as named report datasets of the report's owner.
#pragma once

#include "core/dbdataset.h"
#include "data/csvdataset.h"
#include "data/sqlquery.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace data_test {

class DataFiles {
public:
    std::string csv(const std::string& name, const std::string& text)
    {
        const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A SQLite file written through a connection of its own.
    std::string sqlite(const std::string& name, const std::vector<std::string>& statements)
    {
        const QString path = dir_.filePath(QString::fromStdString(name));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "core-test-writer");
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            for (const std::string& statement : statements)
                EXPECT_TRUE(q.exec(QString::fromStdString(statement))) << statement;
            db.close();
        }
        QSqlDatabase::removeDatabase("core-test-writer");
        return path.toStdString();
    }
    std::string path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }

private:
    QTemporaryDir dir_;
};

// A report dataset `name` of `host` over a data source of the same name that
// it owns (so that messages about the source name the report's dataset).
inline TKSDBDataset& bindSource(objectmodel::Component& host, const std::string& name, data::DataSet* source)
{
    auto* dataset = new TKSDBDataset(&host);
    dataset->setName(name);
    dataset->insertComponent(source);
    source->setName(name);
    dataset->SetDataSet(source);
    return *dataset;
}

inline TKSDBDataset& addCsv(objectmodel::Component& host, const std::string& name, const std::string& path)
{
    auto* source = new data::CsvDataSet;
    source->FileName = path;
    return bindSource(host, name, source);
}

inline TKSDBDataset& addQuery(objectmodel::Component& host, const std::string& name, const std::string& database,
                              const std::string& sql, data::DataSet* master = nullptr)
{
    auto* source = new data::SqlQuery;
    source->Database = database;
    source->SQL = sql;
    source->SetMasterSource(master);
    return bindSource(host, name, source);
}

} // namespace data_test
