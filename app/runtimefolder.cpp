// The private runtime folder: made 0700 and checked before it is used, since
// the temporary folder is shared with every other user.
#include "runtimefolder.h"

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool ownPrivateFolder(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid()
           && (info.st_mode & 0777) == 0700;
}

std::string temporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp == '/' ? tmp : "/tmp";
}

} // namespace

void EnsurePrivateRuntimeFolder()
{
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set)
        return;
    const std::string base = temporaryFolder() + "/tabellomatics-runtime-" + std::to_string(geteuid());
    // mkdir honours the umask, which may only take bits away from 0700.
    if (mkdir(base.c_str(), 0700) == 0 || ownPrivateFolder(base)) {
        if (ownPrivateFolder(base)) {
            setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
            return;
        }
    }
    std::string unique = base + "-XXXXXX";
    if (mkdtemp(unique.data()))
        setenv("XDG_RUNTIME_DIR", unique.c_str(), 1);
}
