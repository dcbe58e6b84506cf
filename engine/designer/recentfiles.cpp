/*
 * Keeps the recent list as string values File1 to File8 under one key of the user's settings
 * store. load reads the slots in order, skipping empty and repeated entries. add and remove read
 * the list, change it and write it all back through store, which fills the first slots, deletes
 * the rest and flushes.
 */
#include "designer/recentfiles.h"

#include "platform/qtext.h"
#include "platform/settings.h"

#include <QFileInfo>

#include <algorithm>

namespace designer {

namespace {

const char* const kRecentKey = "Tabellomatics\\Designer\\Recent";

// Slot index 0 is stored under the name File1.
std::string valueName(int index) { return "File" + std::to_string(index + 1); }

// One spelling per file: "a/../b.ksf" and "b.ksf" are the same entry.
std::string absolute(const std::string& path)
{
    return platform::fromQString(QFileInfo(platform::toQString(path)).absoluteFilePath());
}

} // namespace

std::vector<std::string> RecentFiles::load()
{
    const platform::Settings settings = platform::Settings::userStore();
    std::vector<std::string> paths;
    for (int i = 0; i < kMaxFiles; ++i) {
        std::string path = settings.readString(kRecentKey, valueName(i));
        if (!path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(std::move(path));
    }
    return paths;
}

void RecentFiles::add(const std::string& path)
{
    const std::string entry = absolute(path);
    std::vector<std::string> paths = load();
    paths.erase(std::remove(paths.begin(), paths.end(), entry), paths.end());
    paths.insert(paths.begin(), entry);
    // Truncating after the insert drops the oldest entry: a ninth distinct path pushes out the one
    // that was eighth.
    if (paths.size() > std::size_t(kMaxFiles))
        paths.resize(std::size_t(kMaxFiles));
    store(paths);
}

void RecentFiles::remove(const std::string& path)
{
    std::vector<std::string> paths = load();
    const std::string entry = absolute(path);
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [&](const std::string& p) { return p == path || p == entry; }),
                paths.end());
    store(paths);
}

void RecentFiles::store(const std::vector<std::string>& paths)
{
    platform::Settings settings = platform::Settings::userStore();
    for (int i = 0; i < kMaxFiles; ++i) {
        if (i < int(paths.size()))
            settings.writeString(kRecentKey, valueName(i), paths[std::size_t(i)]);
        else
            settings.deleteValue(kRecentKey, valueName(i));
    }
    settings.flush();
}

} // namespace designer
