// The designer's recent files: the templates last opened or saved, newest
// first, at most eight, kept in the user's settings store.
#pragma once

#include <string>
#include <vector>

namespace designer {

class RecentFiles {
public:
    static constexpr int kMaxFiles = 8;

    // The list as stored (GBK paths, newest first).
    static std::vector<std::string> load();
    // Puts a path at the front (once; the oldest beyond the limit go).
    static void add(const std::string& path);
    static void remove(const std::string& path);

private:
    static void store(const std::vector<std::string>& paths);
};

} // namespace designer
