// Bindings of group SysUtils for files: names and paths, file and folder
// operations, file dates, and the FindFirst / FindNext search over TSearchRec.
#include "scriptlib/bind_util.h"
#include "scriptlib/file_info.h"
#include "scriptlib/bindings.h"

#include "platform/diskpath.h"
#include "platform/gbk.h"
#include "script/error.h"
#include "script/record.h"
#include "values/variant_date.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

namespace {

using namespace bind;
namespace fs = std::filesystem;

constexpr const char* kUnit = "SysUtils";
constexpr std::size_t kMaxOpenSearches = 256;

using platform::diskPath;
using namespace fileinfo;

// Gives a path back to scripts: generic_string writes '/' separators, and the UTF-8 text is
// converted to GBK.
std::string enginePath(const fs::path& path) { return platform::utf8ToGbk(path.generic_string()); }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Offset just after the last path delimiter (separator or drive colon); 0 when none.
std::size_t nameStart(std::string_view path)
{
    std::size_t start = 0;
    // Steps a whole character at a time, so a trailing byte of a GBK character that equals '\' is
    // never taken for a separator. For example "C:\dir\a.txt" gives 7, "C:" gives 2 and "name"
    // gives 0.
    for (std::size_t i = 0; i < path.size(); i += platform::charLength(path, i))
        if (isSeparator(path[i]) || path[i] == ':')
            start = i + 1;
    return start;
}

std::string extractFileExt(std::string_view path)
{
    const std::size_t name = nameStart(path);
    // The last dot at or after the name start wins and is kept in the result. "a.tar.gz" gives
    // ".gz", while "dir.x\file" gives "" because that dot lies in the folder part.
    std::size_t dot = std::string_view::npos;
    for (std::size_t i = name; i < path.size(); i += platform::charLength(path, i))
        if (path[i] == '.')
            dot = i;
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string extractFileDir(std::string_view path)
{
    std::size_t end = nameStart(path);
    // Drops one trailing separator unless it follows a drive colon or is the first character.
    // "C:\dir\a.txt" gives "C:\dir", "C:\a.txt" gives "C:\", and "\a" gives "\".
    if (end > 1 && isSeparator(path[end - 1]) && path[end - 2] != ':')
        --end;
    return std::string(path.substr(0, end));
}

std::string extractFileDrive(std::string_view path)
{
    // Only the "X:" drive form is recognised; any other path yields an empty string.
    if (path.size() >= 2 && path[1] == ':')
        return std::string(path.substr(0, 2));
    return {};
}

std::string changeFileExt(std::string_view path, std::string_view ext)
{
    const std::string old = extractFileExt(path);
    // Cuts the old extension and appends the new one: "a.txt" with ".bak" gives "a.bak", and "a"
    // with ".bak" gives "a.bak".
    return std::string(path.substr(0, path.size() - old.size())) + std::string(ext);
}

// A path relative to a base folder (the base's file name part is ignored).
std::string extractRelativePath(std::string_view base, std::string_view dest)
{
    // Only the folder part of the base is kept, so "C:\x\y.txt" is taken as "C:\x\". When
    // lexically_relative finds no relative form it returns an empty path, and dest comes back
    // unchanged.
    const fs::path from = diskPath(base.substr(0, nameStart(base)));
    const fs::path to = diskPath(dest);
    const fs::path relative = to.lexically_relative(from);
    return relative.empty() ? std::string(dest) : enginePath(relative);
}

// "*" and "?" wildcards; "*.*" matches every name, as on the original platform.
bool matchesMask(std::string_view name, std::string_view mask)
{
    // This shortcut also accepts names that have no dot at all.
    if (mask == "*.*" || mask == "*")
        return true;
    // Greedy matching with backtracking. starM is the last '*' seen in the mask, and starN is how
    // far that star has absorbed the name. On a mismatch the star takes one more name byte and
    // matching resumes just after it. Bytes are compared one at a time, ignoring case, so
    // "data.TXT" matches "*.txt".
    std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || platform::compareTextIgnoreCase(name.substr(n, 1), mask.substr(m, 1)) == 0)) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (starM != std::string_view::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars may match nothing, so "a" matches "a*".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

// --- FindFirst / FindNext -----------------------------------------------------------

struct FoundFile {
    // The entry name converted to GBK, as scripts see it.
    std::string name;
    int attr = 0;
    long long size = 0;
    int time = 0;
};

struct Search {
    // A snapshot of the folder taken once by findFirst. FindNext walks it using next and never
    // reads the disk again.
    std::vector<FoundFile> files;
    std::size_t next = 0;
};

std::map<int, Search>& searches()
{
    // Open searches by handle, shared by every caller of these bindings. An entry leaves only
    // through FindClose, so a finished search still counts toward kMaxOpenSearches.
    static std::map<int, Search> open;
    return open;
}

// Field indexes in the order registerSearch lists the TSearchRec fields.
enum SearchRecField { fTime, fSize, fAttr, fName, fExcludeAttr, fFindHandle };
constexpr int kNoMoreFiles = 18, kFileNotFound = 2;

TKSInterpreterRecHolder& searchRec(const Variant& v)
{
    TKSInterpreterRecHolder* record = recordOf(v);
    // Anything other than a record whose type is named TSearchRec raises a host error.
    if (!record || !platform::sameName(record->type().name, "TSearchRec"))
        throw EKSHostError("TSearchRec expected");
    return *record;
}

// Fills the record from the search's next entry; the result code of the call.
int deliverNext(int handle, TKSInterpreterRecHolder& record)
{
    auto it = searches().find(handle);
    // An unknown handle, such as the 0 that FindClose leaves in the record, reads as no more
    // files.
    if (it == searches().end())
        return kNoMoreFiles;
    Search& search = it->second;
    if (search.next >= search.files.size())
        return kNoMoreFiles;
    // The post-increment advances the cursor. After the last entry the search stays in the map and
    // keeps answering kNoMoreFiles.
    const FoundFile& f = search.files[search.next++];
    record.setField(fTime, Variant(f.time));
    // The Size field is an int, so a 5 GB file reports 2147483647.
    record.setField(fSize, Variant(int(std::min<long long>(f.size, INT32_MAX))));
    record.setField(fAttr, Variant(f.attr));
    record.setField(fName, Variant(f.name));
    // Written on every delivery so that FindNext and FindClose can locate the search from the
    // record alone.
    record.setField(fFindHandle, Variant(handle));
    return 0;
}

int findFirst(const std::string& pattern, int attr, TKSInterpreterRecHolder& record)
{
    if (searches().size() >= kMaxOpenSearches)
        throw EKSHostError("Too many open file searches");
    // "C:\docs\*.txt" splits into the folder "C:\docs\" and the mask "*.txt". A bare "*.txt" lists
    // the current folder.
    const std::size_t split = nameStart(pattern);
    const std::string mask = pattern.substr(split);
    const fs::path folder = split ? diskPath(pattern.substr(0, split)) : fs::path(".");
    Search search;
    std::error_code error;
    // A folder that cannot be opened, or an error while advancing, ends the listing quietly. The
    // entries gathered so far are kept, and an empty list becomes kFileNotFound.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        FoundFile f;
        f.name = platform::utf8ToGbk(it->path().filename().string());
        // A negative value means the attributes could not be read, and such entries are skipped.
        f.attr = fileAttributes(it->path(), &*it);
        if (f.attr < 0 || !matchesMask(f.name, mask))
            continue;
        // Plain files always match; directories and hidden files only when asked for.
        if ((f.attr & (faDirectory | faHidden)) & ~attr)
            continue;
        std::error_code sizeError;
        f.size = (f.attr & faDirectory) ? 0 : (long long)it->file_size(sizeError);
        // An unknown modification time is converted as 0.
        f.time = toFileDate(modificationTime(it->path()).value_or(0));
        search.files.push_back(std::move(f));
    }
    // With no match, no handle is allocated and the record is left as it was.
    if (search.files.empty())
        return kFileNotFound;
    // One more than the largest open handle, starting at 1, so a live search never has handle 0.
    // With handles 1 and 3 open, the next is 4.
    const int handle = searches().empty() ? 1 : searches().rbegin()->first + 1;
    searches().emplace(handle, std::move(search));
    // Records which of hidden and directory were not requested: asking only for faDirectory stores
    // faHidden.
    record.setField(fExcludeAttr, Variant(~attr & (faHidden | faDirectory)));
    // The first match is delivered at once, so a successful FindFirst returns 0 with the record
    // already filled.
    return deliverNext(handle, record);
}

void registerSearch(TKSInterpreterAdapter& r)
{
    // Both callbacks clear the record's whole storage.
    r.RegisterRecord(kUnit, "TSearchRec",
                     {{"Time", -1, 0, 3, nullptr}, {"Size", -1, 4, 3, nullptr}, {"Attr", -1, 8, 3, nullptr},
                      {"Name", -1, 12, 256, nullptr}, {"ExcludeAttr", -1, 16, 3, nullptr},
                      {"FindHandle", -1, 20, 3, nullptr}},
                     344, [](void* memory) { std::memset(memory, 0, 344); },
                     [](void* memory) { std::memset(memory, 0, 344); });
    // The third argument is a var parameter, so the record that gets filled is the script's own
    // variable.
    function(r, kUnit, "FindFirst", 3, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(findFirst(text(a, 0), integer(a, 1), searchRec(a.arg(2))));
    }, {256, 3, kstype::VarParam});
    function(r, kUnit, "FindNext", 1, [](Variant& v, TKSInterpreterArgs& a) {
        TKSInterpreterRecHolder& record = searchRec(a.arg(0));
        v = Variant(deliverNext(record.field(fFindHandle).toInteger(), record));
    }, {kstype::VarParam});
    function(r, kUnit, "FindClose", 1, [](Variant&, TKSInterpreterArgs& a) {
        TKSInterpreterRecHolder& record = searchRec(a.arg(0));
        // Erasing a handle that is not open does nothing. Resetting FindHandle to 0 makes a later
        // FindNext report no more files.
        searches().erase(record.field(fFindHandle).toInteger());
        record.setField(fFindHandle, Variant(0));
    }, {kstype::VarParam});
}

// --- Names, files and folders ---------------------------------------------------------

void registerFiles(TKSInterpreterAdapter& r)
{
    // Wraps a one-string function as a one-argument script function. r is captured by reference,
    // which is enough because registration finishes inside registerFiles.
    auto pathFunction = [&r](const char* name, std::string (*f)(std::string_view)) {
        function(r, kUnit, name, 1, [f](Variant& v, TKSInterpreterArgs& a) { v = Variant(f(text(a, 0))); });
    };
    // Unlike ExtractFileDir, this keeps the trailing separator: "C:\dir\a.txt" gives "C:\dir\".
    pathFunction("ExtractFilePath", [](std::string_view p) { return std::string(p.substr(0, nameStart(p))); });
    pathFunction("ExtractFileName", [](std::string_view p) { return std::string(p.substr(nameStart(p))); });
    pathFunction("ExtractFileExt", extractFileExt);
    pathFunction("ExtractFileDir", extractFileDir);
    pathFunction("ExtractFileDrive", extractFileDrive);
    // Makes the path absolute against the current folder, and lexically_normal folds "." and "..".
    // On error the input is returned unchanged.
    auto expand = [](std::string_view p) {
        std::error_code error;
        const fs::path absolute = fs::absolute(diskPath(p), error);
        return error ? std::string(p) : enginePath(absolute.lexically_normal());
    };
    pathFunction("ExpandFileName", expand);
    pathFunction("ExpandUNCFileName", expand);
    function(r, kUnit, "ChangeFileExt", 2, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(changeFileExt(text(a, 0), text(a, 1)));
    });
    function(r, kUnit, "ExtractRelativePath", 2, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(extractRelativePath(text(a, 0), text(a, 1)));
    });
    function(r, kUnit, "FileSearch", 2, [](Variant& v, TKSInterpreterArgs& a) {
        const std::string name = text(a, 0), list = text(a, 1);
        std::string found;
        std::error_code error;
        // The name is tried first as given, which is relative to the current folder. Only when
        // that fails is the list searched.
        if (fs::is_regular_file(diskPath(name), error)) {
            found = name;
        } else {
            // The list is split at ';' and searched until the first hit. When no ';' remains, find
            // gives npos, which the min turns into list.size(). start then passes the end and the
            // loop stops. "C:\a;D:\b" tries "C:\a\name" and then "D:\b\name", and empty entries
            // are skipped.
            for (std::size_t start = 0; start <= list.size() && found.empty();) {
                const std::size_t end = std::min(list.find(';', start), list.size());
                std::string folder = list.substr(start, end - start);
                if (!folder.empty() && !isSeparator(folder.back()))
                    folder += '\\';
                if (!folder.empty() && fs::is_regular_file(diskPath(folder + name), error))
                    found = folder + name;
                start = end + 1;
            }
        }
        // Empty when the file is found nowhere.
        v = Variant(found);
    });
    auto predicate = [&r](const char* name, bool (*f)(const fs::path&, std::error_code&), std::intptr_t data = 0) {
        function(
            r, kUnit, name, 1,
            [f](Variant& v, TKSInterpreterArgs& a) {
                std::error_code error;
                // True only when the test succeeds and leaves no error.
                v = Variant(f(diskPath(text(a, 0)), error) && !error);
            },
            {}, data);
    };
    predicate("FileExists", [](const fs::path& p, std::error_code& e) { return fs::is_regular_file(p, e); });
    // Routines that change the file system (or where relative paths lead)
    // are refused to untrusted scripts.
    predicate("DeleteFile", [](const fs::path& p, std::error_code& e) { return fs::is_regular_file(p, e) && fs::remove(p, e); },
              kHostCallChangesFiles);
    // False when the folder already exists.
    predicate("CreateDir", [](const fs::path& p, std::error_code& e) { return fs::create_directory(p, e); },
              kHostCallChangesFiles);
    predicate("RemoveDir", [](const fs::path& p, std::error_code& e) { return fs::is_directory(p, e) && fs::remove(p, e); },
              kHostCallChangesFiles);
    predicate(
        "SetCurrentDir",
        [](const fs::path& p, std::error_code& e) {
            // Changes the process-wide current folder. That moves every relative path used here,
            // including FindFirst, ExpandFileName, FileSearch and DiskFree.
            fs::current_path(p, e);
            return !e;
        },
        kHostCallChangesFiles);
    function(
        r, kUnit, "RenameFile", 2,
        [](Variant& v, TKSInterpreterArgs& a) {
            std::error_code error;
            const fs::path to = diskPath(text(a, 1));
            // Fails when the target already exists. Otherwise the comma expression runs the
            // rename, and the result is whether it left no error.
            v = Variant(!fs::exists(to, error) && (fs::rename(diskPath(text(a, 0)), to, error), !error));
        },
        {}, kHostCallChangesFiles);
    function(r, kUnit, "GetCurrentDir", 0, [](Variant& v, TKSInterpreterArgs&) {
        std::error_code error;
        // When the current folder cannot be read, current_path gives an empty path and the result
        // is an empty string.
        v = Variant(enginePath(fs::current_path(error)));
    });
    // The fileAttributes value is passed on as it is, including a negative one for an unreadable
    // path.
    function(r, kUnit, "FileGetAttr", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(fileAttributes(diskPath(text(a, 0)))); });
    function(r, kUnit, "FileAge", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const std::optional<double> time = modificationTime(diskPath(text(a, 0)));
        // -1 when the modification time cannot be read.
        v = Variant(time ? toFileDate(*time) : -1);
    });
    function(r, kUnit, "FileDateToDateTime", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant::fromDate(fromFileDate(integer(a, 0)));
    });
    function(r, kUnit, "DateTimeToFileDate", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(toFileDate(a.arg(0).toDate())); });
    // Registers two functions; free is captured by value, so each keeps its own choice.
    for (const bool free : {true, false})
        function(r, kUnit, free ? "DiskFree" : "DiskSize", 1, [free](Variant& v, TKSInterpreterArgs& a) {
            std::error_code error;
            const fs::space_info space = fs::space(fs::current_path(error), error);
            // Only drive 0, the current folder's volume, is measured. Any other drive number, or
            // an error, gives -1. DiskFree reports the space available to the process and DiskSize
            // the total capacity.
            v = integer(a, 0) != 0 || error ? Variant(-1LL) : Variant((long long)(free ? space.available : space.capacity));
        });
}

} // namespace

void registerSysUtilsFileBindings(TKSInterpreterAdapter& registry)
{
    registerSearch(registry);
    registerFiles(registry);
}
