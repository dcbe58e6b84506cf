// The script vocabulary of the global registry: one registration routine per
// binding group, and the routine that runs them all once at start-up.
#pragma once

#include "script/args.h"
#include "script/host_exports.h"

#include <functional>
#include <string>
#include <vector>

class TKSInterpreterAdapter;

// Fills TKSInterpreterAdapter::global() with the language's own binding
// groups, in order (the report engine adds its classes on top). Later calls
// do nothing.
void RegisterScriptBindings();

void registerSystemBindings(TKSInterpreterAdapter& registry);
void registerSysUtilsBindings(TKSInterpreterAdapter& registry);
// The file routines and TSearchRec of group SysUtils (run by the above).
void registerSysUtilsFileBindings(TKSInterpreterAdapter& registry);
// FileOpen, FileRead, ... on handles owned by the calling interpreter.
void registerSysUtilsHandleBindings(TKSInterpreterAdapter& registry);
// GetLocaleStr and GetLocaleChar from Qt's locale data.
void registerSysUtilsLocaleBindings(TKSInterpreterAdapter& registry);
void registerClassesBindings(TKSInterpreterAdapter& registry);
void registerDialogsBindings(TKSInterpreterAdapter& registry);
// Group Db: the platform's data sources, read-only.
void registerDbBindings(TKSInterpreterAdapter& registry);

// Graphics (pens, brushes, fonts, canvases, bitmaps, pictures), the
// Windows group's platform-independent part and the point / rectangle types.
void registerWindowsBindings(TKSInterpreterAdapter& registry);
void registerGraphicsBindings(TKSInterpreterAdapter& registry);
void registerTypesBindings(TKSInterpreterAdapter& registry);

// Binding groups that live above this library (window controls, forms, the
// report engine) add themselves here before RegisterScriptBindings runs; the
// slot fixes their place in the registration order.
enum class BindingSlot { Controls, StdCtrls, Forms, Engine };
void AddBindingGroup(BindingSlot slot, void (*group)(TKSInterpreterAdapter&));

// Names registered only to be refused (they have no meaning on this
// platform): the name and the reason its error gives.
struct TKSStandIn {
    std::string name;
    std::string behaviour;
};
void NoteStandIn(std::string name, std::string behaviour);
const std::vector<TKSStandIn>& StandIns();

// The command-line arguments scripts see through ParamStr / ParamCount;
// element 0 is the program (or script) itself. Set by the host at start-up.
void SetScriptParams(std::vector<std::string> params);
const std::vector<std::string>& ScriptParams();
