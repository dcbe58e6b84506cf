// What an object's Restrictions allow the designer to do with it.
#pragma once

#include "objects/view.h"

namespace designer {

inline bool mayModify(const TKSView& view) { return (view.Restrictions & ksrtDontModify) == 0; }
inline bool mayMove(const TKSView& view) { return (view.Restrictions & (ksrtDontModify | ksrtDontMove)) == 0; }
inline bool maySize(const TKSView& view) { return (view.Restrictions & (ksrtDontModify | ksrtDontSize)) == 0; }
inline bool mayDelete(const TKSView& view) { return (view.Restrictions & ksrtDontDelete) == 0; }
inline bool mayEditText(const TKSView& view)
{
    return (view.Restrictions & (ksrtDontModify | ksrtDontEditMemo)) == 0;
}

} // namespace designer
