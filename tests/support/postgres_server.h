// The tests' private PostgreSQL server (scripts/postgres.sh): a cluster in a
// folder of the build tree on a port of its own, started for a test suite
// and stopped after it; never the system's service.
#pragma once

#include "support/process_run.h"

#include <QFile>
#include <QString>

#include <string>

namespace testpg {

class Server {
public:
    // `name` picks the cluster's folder under the build tree, one per test
    // program, so that programs running side by side do not share one.
    explicit Server(const std::string& name)
        : dir_(QStringLiteral(TK_BINARY_DIR "/pg/") + QString::fromStdString(name))
    {
    }
    ~Server() { stop(); }

    // Empty when it runs, else why not (no server binaries, no Qt driver...).
    std::string start()
    {
        const testrun::ProcessRun run = script({"start", dir_}, 120000);
        if (run.status != 0)
            return "the test PostgreSQL server did not start: " + run.err;
        port_ = std::stoi(run.out);
        QFile password(dir_ + "/password");
        if (!password.open(QIODevice::ReadOnly))
            return "no password file in " + dir_.toStdString();
        password_ = password.readAll().trimmed().toStdString();
        running_ = true;
        return {};
    }
    void stop()
    {
        if (running_)
            script({"stop", dir_}, 60000);
        running_ = false;
    }

    int port() const { return port_; }
    const std::string& password() const { return password_; }
    // postgresql://tk:PASSWORD@localhost:PORT/DATABASE
    std::string url(const std::string& database, const std::string& password = {}) const
    {
        return "postgresql://tk:" + (password.empty() ? password_ : password) + "@localhost:" + std::to_string(port_)
             + "/" + database;
    }

private:
    static testrun::ProcessRun script(const QStringList& arguments, int timeoutMs)
    {
        testrun::ProcessOptions options;
        options.timeoutMs = timeoutMs;
        return testrun::runProcess(QStringLiteral(TK_SOURCE_DIR "/scripts/postgres.sh"), arguments, options);
    }

    QString dir_;
    int port_ = 0;
    std::string password_;
    bool running_ = false;
};

} // namespace testpg
