// The one way tests run a program and read what it printed: the tool, pdfinfo,
// pdftotext and the like, with extra environment, a folder and a time limit.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace testrun {

// status: the exit code; -1 when the program crashed or could not start,
// -2 when it ran past the time limit (it is killed).
struct ProcessRun {
    int status = -1;
    std::string out, err;
};

struct ProcessOptions {
    std::vector<std::pair<QString, QString>> environment;  // set on top of this process's
    QString workingDirectory;
    int timeoutMs = 120000;
    std::vector<QString> unset;  // environment variables removed
};

inline ProcessRun runProcess(const QString& program, const QStringList& arguments, const ProcessOptions& options = {})
{
    QProcess process;
    if (!options.environment.empty() || !options.unset.empty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : options.environment)
            environment.insert(name, value);
        for (const QString& name : options.unset)
            environment.remove(name);
        process.setProcessEnvironment(environment);
    }
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);
    process.start(program, arguments);
    ProcessRun run;
    if (!process.waitForFinished(options.timeoutMs)) {
        const bool started = process.state() != QProcess::NotRunning;
        process.kill();
        process.waitForFinished();
        run.status = started ? -2 : -1;
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

#ifdef TK_BINARY_DIR
// The command-line tool of this build.
inline ProcessRun runTool(const QStringList& arguments, const ProcessOptions& options = {})
{
    return runProcess(QStringLiteral(TK_BINARY_DIR "/bin/tabellomatics"), arguments, options);
}

// The program of this build.
inline ProcessRun runProgram(const QStringList& arguments, const ProcessOptions& options = {})
{
    return runProcess(QStringLiteral(TK_BINARY_DIR "/bin/tearvello"), arguments, options);
}
#endif

} // namespace testrun
