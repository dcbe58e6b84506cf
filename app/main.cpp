// Tearvello start-up: application object, engine and windows, message loop.
#include "mainform.h"
#include "runtimefolder.h"
#include "startup.h"

#include "platform/displayguard.h"

#include <QApplication>

#include <optional>

int main(int argc, char** argv)
{
    EnsurePrivateRuntimeFolder();
    // Qt needs its application object before any window, including the
    // engine's hidden dialog parent, so it comes first.
    std::optional<QApplication> app;
    {
        platform::DisplayGuard guard("Tearvello 无法启动：找不到图形显示（" + platform::namedDisplay("未设置 DISPLAY")
                                     + "）。请在图形桌面中运行本程序。");
        app.emplace(argc, argv);
    }
    TearvelloWindows windows = StartTearvello();
    windows.Form1->show();
    return app->exec();
}
