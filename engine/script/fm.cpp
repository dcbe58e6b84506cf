// The report's interpreter: unit source lookup (the hook first, then files),
// window description lookup, and name lookup inside script windows.
#include "script/fm.h"

#include "objectmodel/component.h"
#include "platform/diskpath.h"
#include "platform/gbk.h"
#include "script/adapter.h"
#include "script/error.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Turns a disk path into the engine's string form: generic separators, re-encoded from UTF-8 to
// GBK.
std::string enginePathOf(const std::filesystem::path& path) { return platform::utf8ToGbk(path.generic_string()); }

// A function-local static holds the one installed window layer. Returning a reference lets
// SetScriptWindows write the same slot that ScriptWindows reads; it stays null until something is
// installed.
TKSScriptWindows*& windowsSlot()
{
    static TKSScriptWindows* windows = nullptr;
    return windows;
}

// Reads a text file as lines joined by CR LF, the line breaks the interpreter
// counts when it reports error lines.
bool readLines(const std::filesystem::path& file, std::string& text)
{
    // The file is opened in binary mode, so a '\r' before each '\n' survives getline and is
    // stripped below; LF and CR LF files read alike. For example, "a\r\nb\n" becomes "a\r\nb": the
    // final break is dropped, and an empty file gives empty text and true.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    text.clear();
    bool first = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        text += (first ? "" : "\r\n") + line;
        first = false;
    }
    return true;
}

// The folders of a ';' list, then the folder of `fileName` when given.
std::vector<std::string> searchFolders(const std::string& list, const std::string& fileName)
{
    std::vector<std::string> folders;
    std::stringstream in(list);
    std::string folder;
    // Empty entries are skipped, so "a;;b;" yields the folders a and b.
    while (std::getline(in, folder, ';'))
        if (!folder.empty())
            folders.push_back(folder);
    if (!fileName.empty())
        folders.push_back(enginePathOf(platform::diskPath(fileName).parent_path()));
    return folders;
}

bool findInFolders(const std::vector<std::string>& folders, const std::filesystem::path& file,
                   std::filesystem::path& found)
{
    std::error_code error;
    // The path as given, whether absolute or relative to the working directory, wins over every
    // folder. The error_code overloads turn filesystem failures into "not found" instead of
    // exceptions.
    if (std::filesystem::is_regular_file(file, error)) {
        found = file;
        return true;
    }
    for (const std::string& folder : folders) {
        const std::filesystem::path candidate = platform::diskPath(folder) / file;
        if (std::filesystem::is_regular_file(candidate, error)) {
            found = candidate;
            return true;
        }
    }
    return false;
}

} // namespace

void SetScriptWindows(TKSScriptWindows* windows) { windowsSlot() = windows; }

TKSScriptWindows* ScriptWindows() { return windowsSlot(); }

TKSInterpreterFm::~TKSInterpreterFm()
{
    // Each window bound to this interpreter is told before it goes away, so no handler keeps
    // pointing at it.
    if (TKSScriptWindows* windows = ScriptWindows())
        windows->interpreterGone(*this);
}

bool TKSInterpreterFm::unitSource(const std::string& name, std::string& source)
{
    // In section mode 1 without InterfaceUses, every used unit is an empty unit and nothing is
    // read. For example, "Foo" gives "unit Foo; end.".
    if (sectionMode_ == 1 && !InterfaceUses) {
        source = "unit " + name + "; end.";
        return true;
    }
    // The base lookup is tried first; files are searched only when it declines.
    if (TKSInterpreterUnit::unitSource(name, source))
        return true;
    std::filesystem::path file = platform::diskPath(name);
    // "Tools" becomes "Tools.pas", while "Tools.inc" keeps its extension.
    if (!file.has_extension())
        file += ".pas";
    std::filesystem::path found;
    return findInFolders(searchFolders(SearchPath, FileName), file, found) && readLines(found, source);
}

std::string TKSInterpreterFm::windowDescription(const std::string& unitName, std::string& fileName)
{
    // The same flag is shared by both hooks. If the text hook sets it, its text is returned with a
    // made-up name, and the file-name hook never runs.
    bool done = false;
    std::string text;
    if (OnCreateDfmStream) {
        OnCreateDfmStream(*this, unitName, done, text);
        if (done) {
            fileName = unitName + ".dfm";
            return text;
        }
    }
    std::filesystem::path file;
    if (OnGetDfmFileName) {
        std::string name;
        OnGetDfmFileName(*this, unitName, done, name);
        if (done)
            file = platform::diskPath(name);
    }
    // This also covers a file-name hook that left done false; its name is then overwritten with
    // the default.
    if (!done) {
        file = platform::diskPath(unitName);
        // replace_extension maps both "Main" and "Main.pas" to "Main.dfm".
        file.replace_extension(".dfm");
    }
    std::filesystem::path found;
    if (!findInFolders(searchFolders(SearchPath, FileName), file, found)) {
        throw EKSInterpreterError(kserr::DfmNotFound, -1, unitName);
    }
    std::ifstream in(found, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A found file that cannot be opened is reported as a missing description too.
    if (!in)
        throw EKSInterpreterError(kserr::DfmNotFound, -1, unitName);
    fileName = enginePathOf(found);
    return bytes.str();
}

bool TKSInterpreterFm::runsForWindow() const
{
    TKSScriptWindows* windows = ScriptWindows();
    // A window routine is running only when the current instance is set and the window layer still
    // recognises it as a live window.
    return windows && currentInstance_ && windows->isWindow(currentInstance_);
}

Variant TKSInterpreterFm::callRoutine(objectmodel::Object* instance, const std::string& unitName,
                                     const std::string& name, TKSInterpreterArgs* args,
                                     const std::vector<Variant>& values)
{
    TKSScriptWindows* windows = ScriptWindows();
    const bool saved = namesBeforeLocals_;
    // The flag is set just for this call. The Restore destructor puts back the caller's value even
    // when the call throws, so nested calls unwind correctly.
    namesBeforeLocals_ = windows && instance && windows->isWindow(instance);
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{namesBeforeLocals_, saved};
    return TKSInterpreterUnit::callRoutine(instance, unitName, name, args, values);
}

bool TKSInterpreterFm::fastCall(bool statementLevel, Variant& value)
{
    // While a window routine runs, the fast path is refused, so names go through GetValue, where
    // the window is looked up first.
    return !namesBeforeLocals_ && TKSInterpreterUnit::fastCall(statementLevel, value);
}

// Inside a window: Self, the window's components, the routine's variables,
// then the window's own members.
bool TKSInterpreterFm::getInWindow(objectmodel::Object* window, int symbol, const std::string& identifier,
                                   Variant& value, TKSInterpreterArgs& args, bool plainName)
{
    if (platform::sameName(identifier, "Self")) {
        value = makeObjectValue(window);
        return true;
    }
    // Only a window that is a Component has named children to search.
    if (auto* owner = dynamic_cast<objectmodel::Component*>(window)) {
        if (objectmodel::Component* component = owner->findComponent(identifier)) {
            value = makeObjectValue(component);
            return true;
        }
    }
    // Only names not qualified by an object reach the routine frame's variables.
    if (plainName && frameDepth_ > 0) {
        if (TKSInterpreterVar* var = frame()->vars.find(symbol)) {
            value = var->value;
            return true;
        }
    }
    const Variant savedObject = args.object;
    const int savedKind = args.objectKind;
    // The window is made the object of the base lookup, so the identifier resolves as one of its
    // members. On success, args keeps the window as its object; the old values are restored only
    // on failure.
    args.object = makeObjectValue(window);
    args.objectKind = int(args.object.type());
    if (TKSInterpreterProgram::GetValue(symbol, identifier, value, args))
        return true;
    args.object = savedObject;
    args.objectKind = savedKind;
    return false;
}

bool TKSInterpreterFm::GetValue(int symbol, const std::string& identifier, Variant& value, TKSInterpreterArgs& args)
{
    TKSScriptWindows* windows = ScriptWindows();
    if (windows) {
        // An unqualified name in a window routine tries the window first and falls through to the
        // usual lookup otherwise.
        if (!args.hasObject() && runsForWindow() &&
            getInWindow(currentInstance_, symbol, identifier, value, args, true))
            return true;
        // A freed window is refused (or its Free ignored) like any freed object.
        objectmodel::Object* object = isFreedObject(args.object) ? nullptr : objectOf(args.object);
        if (args.hasObject() && object && windows->isWindow(object)) {
            if (platform::sameName(identifier, "Create")) {
                // Create on a window object loads its description and binds its handlers; the
                // loaded window is the value.
                value = makeObjectValue(windows->load(*this, object));
                return true;
            }
            if (platform::sameName(identifier, "Free")) {
                // After Free, the argument object is cleared and the value is null, so nothing
                // further is applied to the released window.
                windows->release(object);
                args.object = Variant();
                args.objectKind = 0;
                value = Variant::null();
                return true;
            }
            if (getInWindow(object, symbol, identifier, value, args, false))
                return true;
        }
    }
    if (TKSInterpreterProgram::GetValue(symbol, identifier, value, args))
        return true;
    std::string unitName;
    // An unknown unqualified name that either adapter knows as a form class yields a new empty
    // window of that class. This happens only when a window layer is installed, and unitName
    // receives the declaring unit.
    if (windows && !args.hasObject() &&
        (adapter().findFormClass(identifier, &unitName) || globalAdapter().findFormClass(identifier, &unitName))) {
        value = makeObjectValue(windows->newWindow(*this, identifier, unitName));
        return true;
    }
    return false;
}

bool TKSInterpreterFm::SetValue(int symbol, const std::string& identifier, const Variant& value,
                                TKSInterpreterArgs& args)
{
    if (!args.hasObject() && runsForWindow()) {
        // Routine variables take precedence over window members when assigning.
        if (storeLocal(symbol, value))
            return true;
        const Variant savedObject = args.object;
        const int savedKind = args.objectKind;
        args.object = makeObjectValue(currentInstance_);
        args.objectKind = int(args.object.type());
        // On success, args keeps the window as its object, as in getInWindow.
        if (TKSInterpreterProgram::SetValue(symbol, identifier, value, args))
            return true;
        args.object = savedObject;
        args.objectKind = savedKind;
    }
    // If the window store failed, args has been restored, so this is the ordinary store.
    return TKSInterpreterProgram::SetValue(symbol, identifier, value, args);
}
