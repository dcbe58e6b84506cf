// The question before a sheet that looks unfinished is printed.
#pragma once

#include <string>

// Asks the question (GBK) with the buttons 打印 and 返回修改, the latter the
// default and the answer of Escape; true for 打印. Boxes routed away from the
// screen (the console, a test's hook) get it as OK and Cancel.
bool AskPrintAnyway(const std::string& question);
