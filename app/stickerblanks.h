// What would print by mistake: a field that still holds the hint text the
// window puts into it on a first start, a text of blanks only (it prints as
// nothing), or no phone number at all (the 28 tear-off strips would be blank). The main window asks before printing such
// a sheet; the command-line tool refuses it unless told otherwise.
#pragma once

#include "stickerfit.h"

#include <string>
#include <vector>

// The hint text a field holds until the user types over it (GBK); empty for
// the QR code's field, which has none.
std::string StickerHintText(StickerField field);

struct StickerBlanks {
    std::vector<StickerField> hints;   // fields still holding their hint text
    std::vector<StickerField> blanks;  // advertisement or address typed as blanks only
    bool noPhone = false;              // the phone field is empty or blank

    bool Any() const { return noPhone || !hints.empty() || !blanks.empty(); }
    // The first field concerned: the phone when it is missing, else the
    // first one holding a hint, else the first one of blanks.
    StickerField FirstField() const;
    // Why the sheet would print wrong (GBK), e.g. "联系电话还是提示文字".
    std::string Reason() const;
    // The main window's question (GBK): the reason and "，仍要打印吗？".
    std::string Question() const;
};

StickerBlanks FindStickerBlanks(const StickerTexts& typed);
