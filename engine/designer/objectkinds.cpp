/*
 * Keeps the palette's list of object kinds, each with a caption id and a built-in UTF-8 caption
 * for when the string table has none, and maps each kind to the engine view that CreateView
 * builds. The bar code is an add-in view, requested by its class name.
 */
#include "designer/objectkinds.h"

#include "designer/texts.h"
#include "objects/viewfactory.h"

namespace designer {

const std::vector<ObjectKindInfo>& objectKinds()
{
    static const std::vector<ObjectKindInfo> kinds = {
        {ObjectKind::Memo, text::KindMemo, "文本"},
        {ObjectKind::CalcMemo, text::KindCalcMemo, "计算文本"},
        {ObjectKind::Picture, text::KindPicture, "图片"},
        {ObjectKind::Shape, text::KindShape, "图形"},
        {ObjectKind::BarCode, text::KindBarCode, "条码"},
        {ObjectKind::SubReport, text::KindSubReport, "子报表"},
    };
    return kinds;
}

std::unique_ptr<TKSView> createObject(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Memo: return CreateView(ksgtMemo);
    case ObjectKind::CalcMemo: return CreateView(ksgtCalcMemo);
    case ObjectKind::Picture: return CreateView(ksgtPicture);
    case ObjectKind::Shape: return CreateView(gtShape);
    case ObjectKind::BarCode: return CreateView(ksgtAddIn, "TKSBarCodeView");
    case ObjectKind::SubReport: return CreateView(ksgtSubReport);
    }
    // Reached only for a value outside the enumeration.
    return nullptr;
}

} // namespace designer
