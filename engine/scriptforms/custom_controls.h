// Controls and components a script may build on without a look of their own:
// the base controls, a plain graphic control, a plain windowed control and a
// data module.
#pragma once

#include <vector>

#include "hostui/controls_base.h"

// Instances of the base classes themselves ("TControl", "TWinControl"): an
// empty area, the second one taking the focus. They describe themselves as
// their base class.
class TKSPlainControl : public hostui::Control {
public:
    explicit TKSPlainControl(objectmodel::Component* owner = nullptr);
};

class TKSPlainWinControl : public hostui::WinControl {
public:
    explicit TKSPlainWinControl(objectmodel::Component* owner = nullptr);
};

// An empty area on its parent ("TGraphicControl"); takes no focus.
class TKSGraphicControl : public hostui::Control {
public:
    TK_CLASS_INFO
    explicit TKSGraphicControl(objectmodel::Component* owner = nullptr);
};

// An empty windowed control ("TCustomControl"); Paint repaints its window.
class TKSCustomControl : public hostui::WinControl {
public:
    TK_CLASS_INFO
    explicit TKSCustomControl(objectmodel::Component* owner = nullptr);
    void paint();
};

// A non-visual container of components ("TDataModule").
// Every live one is listed, in creation order (Screen.DataModules).
class TKSDataModule : public objectmodel::Component {
public:
    TK_CLASS_INFO
    explicit TKSDataModule(objectmodel::Component* owner = nullptr);
    ~TKSDataModule() override;
    static const std::vector<TKSDataModule*>& all();
};
