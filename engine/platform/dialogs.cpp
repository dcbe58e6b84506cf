// Message box and input box: dispatch to Qt dialogs (the widget services),
// the console or a test hook.
#include "platform/dialogs.h"

#include "platform/application.h"
#include "platform/gbk.h"
#include "platform/version.h"
#include "platform/widgetservices.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct DialogState {
    std::mutex mutex;
    DialogMode mode = DialogMode::Qt;
    DialogHook hook;
    std::string title = kProductName;  // until the program sets its own
};

// Built on first call and shared by every function here; each reader and writer takes its mutex,
// and none holds it while a box is shown.
DialogState& state()
{
    static DialogState s;
    return s;
}

} // namespace

std::vector<int> messageBoxButtons(int flags)
{
    // Only the low nibble picks the buttons: MB_YESNO | MB_ICONQUESTION is 0x24, masked to 0x4,
    // giving {IDYES, IDNO}. Type values 6 to 15 fall to the default and show OK alone.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

namespace {

// The mode in effect for one box, with the hook copied out of the lock so that a
// hook may itself show boxes.
DialogMode currentMode(DialogHook& hook)
{
    DialogState& s = state();
    std::lock_guard lock(s.mutex);
    hook = s.hook;
    // The stored mode stays Qt; only this box goes to the console. A widget application made later
    // brings Qt dialogs back without another setDialogMode.
    if (s.mode == DialogMode::Qt && (!widgetApplicationExists() || !widgetServices()))
        return DialogMode::Console;
    return s.mode;
}

void writeConsole(std::string_view caption, std::string_view text)
{
    // Texts arrive as GBK and go out as UTF-8; an empty caption drops the "caption: " prefix.
    std::string line = caption.empty() ? std::string() : gbkToUtf8(caption) + ": ";
    line += gbkToUtf8(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

DialogAnswer askInput(std::string_view caption, std::string_view prompt, std::string_view defaultText)
{
    DialogHook hook;
    switch (currentMode(hook)) {
    // Hook mode with an empty hook is reached through setDialogMode(DialogMode::Hook) alone, and
    // it falls to the console.
    case DialogMode::Hook:
        if (hook) {
            DialogRequest request{DialogRequest::Kind::Input, std::string(caption), std::string(prompt),
                                  MB_OKCANCEL, std::string(defaultText)};
            return hook(request);
        }
        [[fallthrough]];
    case DialogMode::Console:
        writeConsole(caption, prompt);
        // The console answers OK with the default text, so inputBox returns it and inputQuery
        // leaves its value as it was.
        return {IDOK, std::string(defaultText)};
    case DialogMode::Qt:
        break;
    }
    return widgetServices()->inputBox(caption, prompt, defaultText);
}

} // namespace

void setDialogMode(DialogMode mode)
{
    std::lock_guard lock(state().mutex);
    state().mode = mode;
}

DialogMode dialogMode()
{
    std::lock_guard lock(state().mutex);
    return state().mode;
}

void setDialogHook(DialogHook hook)
{
    std::lock_guard lock(state().mutex);
    // The mode is chosen before the hook is moved, because the move leaves `hook` empty.
    state().mode = hook ? DialogMode::Hook : DialogMode::Qt;
    state().hook = std::move(hook);
}

ScopedDialogHook::ScopedDialogHook(DialogHook hook)
{
    std::lock_guard lock(state().mutex);
    savedMode_ = state().mode;
    // The previous hook is moved out and put back by the destructor, so nested guards unwind in
    // reverse order.
    savedHook_ = std::move(state().hook);
    state().hook = std::move(hook);
    state().mode = DialogMode::Hook;
}

ScopedDialogHook::~ScopedDialogHook()
{
    std::lock_guard lock(state().mutex);
    state().mode = savedMode_;
    state().hook = std::move(savedHook_);
}

int defaultButton(int flags)
{
    std::vector<int> codes = messageBoxButtons(flags);
    // Bits 8 to 11 give a zero-based index: MB_YESNOCANCEL | MB_DEFBUTTON3 (0x203) gives index 2,
    // IDCANCEL; MB_YESNO | MB_DEFBUTTON3 has only two buttons, so it gives IDYES. The list is
    // never empty.
    std::size_t index = static_cast<std::size_t>((flags & MB_DEFMASK) >> 8);
    return index < codes.size() ? codes[index] : codes.front();
}

int messageBox(std::string_view text, std::string_view caption, int flags)
{
    DialogHook hook;
    switch (currentMode(hook)) {
    case DialogMode::Hook:
        if (hook)
            return hook(DialogRequest{DialogRequest::Kind::Message, std::string(caption), std::string(text), flags, {}}).button;
        [[fallthrough]];
    case DialogMode::Console:
        writeConsole(caption, text);
        return defaultButton(flags);
    case DialogMode::Qt:
        break;
    }
    return widgetServices()->messageBox(text, caption, flags);
}

void showMessage(std::string_view text)
{
    // The title is read, and the lock released, before messageBox locks again.
    messageBox(text, applicationTitle(), MB_OK);
}

std::string inputBox(std::string_view caption, std::string_view prompt, std::string_view defaultText)
{
    DialogAnswer answer = askInput(caption, prompt, defaultText);
    // Any answer other than IDOK, such as a hook's IDCANCEL, gives back the default text.
    return answer.button == IDOK ? answer.text : std::string(defaultText);
}

bool inputQuery(std::string_view caption, std::string_view prompt, std::string& value)
{
    DialogAnswer answer = askInput(caption, prompt, value);
    if (answer.button != IDOK)
        return false;
    value = answer.text;
    return true;
}

void setApplicationTitle(std::string_view title)
{
    std::lock_guard lock(state().mutex);
    state().title = title;
}

std::string applicationTitle()
{
    std::lock_guard lock(state().mutex);
    return state().title;
}

} // namespace platform
