// Controls and components a script may build on without a look of their own:
// the base controls, a plain graphic control, a plain windowed control and a
// data module.
#pragma once

#include <vector>

#include "hostui/controls_base.h"

// Instances of the base classes themselves ("TControl", "TWinControl"): an
// empty area, the second one taking the focus. They describe themselves as
// their base class.
class TKSPlainControl : public platform::Control {
public:
    explicit TKSPlainControl(platform::Component* owner = nullptr);
};

class TKSPlainWinControl : public platform::WinControl {
public:
    explicit TKSPlainWinControl(platform::Component* owner = nullptr);
};

// An empty area on its parent ("TGraphicControl"); takes no focus.
class TKSGraphicControl : public platform::Control {
public:
    TK_CLASS_INFO
    explicit TKSGraphicControl(platform::Component* owner = nullptr);
};

// An empty windowed control ("TCustomControl"); Paint repaints its window.
class TKSCustomControl : public platform::WinControl {
public:
    TK_CLASS_INFO
    explicit TKSCustomControl(platform::Component* owner = nullptr);
    void paint();
};

// A non-visual container of components ("TDataModule").
// Every live one is listed, in creation order (Screen.DataModules).
class TKSDataModule : public platform::Component {
public:
    TK_CLASS_INFO
    explicit TKSDataModule(platform::Component* owner = nullptr);
    ~TKSDataModule() override;
    static const std::vector<TKSDataModule*>& all();
};
