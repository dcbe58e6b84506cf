// Bindings of group Windows: message box, virtual key and point / rectangle
// names of the platform API. MessageBox goes to the platform's message box
// instead of a system library.
#include "scriptlib/bind_geometry.h"
#include "scriptlib/bind_util.h"
#include "scriptlib/bindings.h"

#include "platform/dialogs.h"
#include "script/symbols.h"

namespace {

using namespace bind;

// The unit name shared by every constant and the MessageBox routine registered here.
constexpr const char* kUnit = "Windows";

void registerMessageBoxFlags(TKSInterpreterAdapter& r)
{
    using namespace platform;
    // The MB_ values come from the platform namespace. constants() stores each one as an int
    // through unsigned, so any flag with the top bit set reads as a negative integer in scripts.
    constants(r, kUnit,
              {{"MB_OK", MB_OK}, {"MB_OKCANCEL", MB_OKCANCEL}, {"MB_ABORTRETRYIGNORE", MB_ABORTRETRYIGNORE},
               {"MB_YESNOCANCEL", MB_YESNOCANCEL}, {"MB_YESNO", MB_YESNO}, {"MB_RETRYCANCEL", MB_RETRYCANCEL},
               {"MB_ICONHAND", MB_ICONHAND}, {"MB_ICONQUESTION", MB_ICONQUESTION},
               {"MB_ICONEXCLAMATION", MB_ICONEXCLAMATION}, {"MB_ICONASTERISK", MB_ICONASTERISK},
               {"MB_USERICON", MB_USERICON}, {"MB_ICONWARNING", MB_ICONWARNING}, {"MB_ICONERROR", MB_ICONERROR},
               {"MB_ICONINFORMATION", MB_ICONINFORMATION}, {"MB_ICONSTOP", MB_ICONSTOP},
               {"MB_DEFBUTTON1", MB_DEFBUTTON1}, {"MB_DEFBUTTON2", MB_DEFBUTTON2}, {"MB_DEFBUTTON3", MB_DEFBUTTON3},
               {"MB_DEFBUTTON4", MB_DEFBUTTON4}, {"MB_APPLMODAL", MB_APPLMODAL}, {"MB_SYSTEMMODAL", MB_SYSTEMMODAL},
               {"MB_TASKMODAL", MB_TASKMODAL}, {"MB_HELP", MB_HELP}, {"MB_NOFOCUS", MB_NOFOCUS},
               {"MB_SETFOREGROUND", MB_SETFOREGROUND}, {"MB_DEFAULT_DESKTOP_ONLY", MB_DEFAULT_DESKTOP_ONLY},
               {"MB_TOPMOST", MB_TOPMOST}, {"MB_RIGHT", MB_RIGHT}, {"MB_RTLREADING", MB_RTLREADING},
               {"MB_SERVICE_NOTIFICATION", MB_SERVICE_NOTIFICATION},
               {"MB_SERVICE_NOTIFICATION_NT3X", MB_SERVICE_NOTIFICATION_NT3X}, {"MB_TYPEMASK", MB_TYPEMASK},
               {"MB_ICONMASK", MB_ICONMASK}, {"MB_DEFMASK", MB_DEFMASK}, {"MB_MODEMASK", MB_MODEMASK},
               {"MB_MISCMASK", MB_MISCMASK}});
}

void registerVirtualKeys(TKSInterpreterAdapter& r)
{
    // Literal key codes. Some names share a code: VK_KANA and VK_HANGUL are both 0x15, and
    // VK_HANJA and VK_KANJI are both 0x19.
    constants(r, kUnit,
              {{"VK_LBUTTON", 1}, {"VK_RBUTTON", 2}, {"VK_CANCEL", 3}, {"VK_MBUTTON", 4}, {"VK_BACK", 8},
               {"VK_TAB", 9}, {"VK_CLEAR", 12}, {"VK_RETURN", 13}, {"VK_SHIFT", 16}, {"VK_CONTROL", 17},
               {"VK_MENU", 18}, {"VK_PAUSE", 19}, {"VK_CAPITAL", 20}, {"VK_KANA", 0x15}, {"VK_HANGUL", 0x15},
               {"VK_JUNJA", 0x17}, {"VK_FINAL", 0x18}, {"VK_HANJA", 0x19}, {"VK_KANJI", 0x19}, {"VK_CONVERT", 0x1C},
               {"VK_NONCONVERT", 0x1D}, {"VK_ACCEPT", 0x1E}, {"VK_MODECHANGE", 0x1F}, {"VK_ESCAPE", 27},
               {"VK_SPACE", 32}, {"VK_PRIOR", 33}, {"VK_NEXT", 34}, {"VK_END", 35}, {"VK_HOME", 36}, {"VK_LEFT", 37},
               {"VK_UP", 38}, {"VK_RIGHT", 39}, {"VK_DOWN", 40}, {"VK_SELECT", 41}, {"VK_PRINT", 42},
               {"VK_EXECUTE", 43}, {"VK_SNAPSHOT", 44}, {"VK_INSERT", 45}, {"VK_DELETE", 46}, {"VK_HELP", 47},
               {"VK_LWIN", 0x5B}, {"VK_RWIN", 0x5C}, {"VK_APPS", 0x5D}});
    // VK_NUMPAD0 through VK_NUMPAD9 become 0x60 through 0x69.
    for (int i = 0; i <= 9; ++i)
        r.RegisterConstant(kUnit, "VK_NUMPAD" + std::to_string(i), Variant(0x60 + i));
    constants(r, kUnit, {{"VK_MULTIPLY", 0x6A}, {"VK_ADD", 0x6B}, {"VK_SEPARATOR", 0x6C}, {"VK_SUBTRACT", 0x6D},
                         {"VK_DECIMAL", 0x6E}, {"VK_DIVIDE", 0x6F}});
    // VK_F1 is 0x70, and counting up gives VK_F24 as 0x6F + 24 = 0x87.
    for (int i = 1; i <= 24; ++i)
        r.RegisterConstant(kUnit, "VK_F" + std::to_string(i), Variant(0x6F + i));
    constants(r, kUnit,
              {{"VK_NUMLOCK", 0x90}, {"VK_SCROLL", 0x91}, {"VK_LSHIFT", 0xA0}, {"VK_RSHIFT", 0xA1},
               {"VK_LCONTROL", 0xA2}, {"VK_RCONTROL", 0xA3}, {"VK_LMENU", 0xA4}, {"VK_RMENU", 0xA5},
               {"VK_PROCESSKEY", 0xE5}, {"VK_ATTN", 0xF6}, {"VK_CRSEL", 0xF7}, {"VK_EXSEL", 0xF8}, {"VK_EREOF", 0xF9},
               {"VK_PLAY", 0xFA}, {"VK_ZOOM", 0xFB}, {"VK_NONAME", 0xFC}, {"VK_PA1", 0xFD}, {"VK_OEM_CLEAR", 0xFE}});
}

// MessageBox(window, text, caption, flags): the window handle has no meaning
// here and is ignored; the answer is the button code.
void registerMessageBox(TKSInterpreterAdapter& r)
{
    // Arguments 1 to 3 are the text, caption and flags; argument 0, the window handle, is never
    // read. The button code from the platform dialog becomes the result.
    RegisterHostExport("user32.dll", "MessageBoxA", [](TKSInterpreterArgs& a) {
        return Variant(platform::messageBox(text(a, 1), text(a, 2), integer(a, 3)));
    });
    // Describes MessageBox to scripts as an external routine. Its library and export name repeat
    // the pair given to RegisterHostExport above.
    auto routine = std::make_shared<TKSInterpreterFunDesc>();
    routine->unitName = kUnit;
    routine->identifier = "MessageBox";
    // The symbol is interned from the same text as the identifier.
    routine->symbol = internSymbol("MessageBox");
    routine->paramCount = 4;
    // Types and names are in parameter order; each list has four entries, matching paramCount.
    routine->paramTypes = {values::varInteger, values::varString, values::varString, values::varInteger};
    routine->paramNames = {"hWnd", "lpText", "lpCaption", "uType"};
    routine->resultType = values::varInteger;
    routine->external = true;
    routine->library = "user32.dll";
    routine->exportName = "MessageBoxA";
    // The registry takes over the descriptor.
    r.RegisterExternalRoutine(std::move(routine));
}

} // namespace

void registerWindowsBindings(TKSInterpreterAdapter& registry)
{
    // Point and rectangle names come first, then the message box flags, the key codes and
    // MessageBox.
    registerGeometry(registry, kUnit);
    registerMessageBoxFlags(registry);
    registerVirtualKeys(registry);
    registerMessageBox(registry);
}
