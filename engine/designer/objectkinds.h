// The report objects the designer's palette draws, with their captions.
#pragma once

#include <memory>
#include <vector>

class TKSView;

namespace designer {

enum class ObjectKind { Memo, CalcMemo, Picture, Shape, BarCode, SubReport };

struct ObjectKindInfo {
    ObjectKind kind;
    int textId;           // caption in the string table
    const char* builtIn;  // its text when the table has none (UTF-8)
};

// In palette order.
const std::vector<ObjectKindInfo>& objectKinds();

// A new object of the kind with the engine's defaults (not yet on a page).
std::unique_ptr<TKSView> createObject(ObjectKind kind);

} // namespace designer
