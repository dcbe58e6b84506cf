// Controls and components a script may build on without a look of their own:
// a plain graphic control, a plain windowed control and a data module.
#pragma once

#include "platform/controls_base.h"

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
class TKSDataModule : public platform::Component {
public:
    TK_CLASS_INFO
    using Component::Component;
};
