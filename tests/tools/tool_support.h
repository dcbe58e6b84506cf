// Running the tabellomatics tool from a test: exit status and both outputs.
#pragma once

#include <gtest/gtest.h>

#include "support/process_run.h"

#include <QStringList>

#include <string>

using ToolRun = testrun::ProcessRun;

// configHome, when given, holds the settings the tool writes (its windows').
inline ToolRun tool(const QStringList& arguments, const QString& configHome = {})
{
    testrun::ProcessOptions options;
    if (!configHome.isEmpty())
        options.environment.push_back({QStringLiteral("XDG_CONFIG_HOME"), configHome});
    return testrun::runTool(arguments, options);
}

inline std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
