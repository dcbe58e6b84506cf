// The sticker program in benchmarks: its windows started in the offscreen
// application, the main form filled in as a shop would before printing.
#pragma once

#include "bench_support.h"

#include "mainform.h"
#include "startup.h"

#include "platform/gbk.h"

namespace bench {

inline TearvelloWindows startFilledStickerForm()
{
    ensureWidgetApp();
    TearvelloWindows windows = StartTearvello();
    TForm1& form = *windows.Form1;
    form.Edit1->setText(platform::utf8ToGbk("开业大酬宾"));
    form.Edit2->setText(platform::utf8ToGbk("人民路88号"));
    form.Edit3->setText("13912345678");
    return windows;
}

} // namespace bench
