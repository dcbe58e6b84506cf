// The script vocabulary of windows and controls (groups Controls, StdCtrls,
// Forms) and script windows, installed into the language at start-up.
#pragma once

class TKSInterpreterAdapter;

// Adds the three binding groups to the start-up registration and lets the
// report's interpreter create script windows. Call before or after
// InitTabellomatics; repeated calls do nothing.
void InstallScriptWindows();

// The number of script windows alive (they are bounded).
int ScriptWindowCount();
// Most script windows alive at once; creating more raises an error.
inline constexpr int kMaxScriptWindows = 1000;

void registerControlsBindings(TKSInterpreterAdapter& registry);
void registerStdCtrlsBindings(TKSInterpreterAdapter& registry);
void registerFormsBindings(TKSInterpreterAdapter& registry);
