// Paper and bin lists as a printer reports them, made uniform: its own papers,
// the engine papers and one custom size last; the default bin first.
#pragma once

#include "print/papertable.h"

#include <string>
#include <vector>

// A printer's lists as reported; they may differ in length (sizes in tenths
// of a millimetre, names GBK).
struct TKSPaperLists {
    std::vector<std::string> Names;
    std::vector<int> Codes;
    std::vector<int> Widths, Heights;
};

struct TKSBinInfo {
    int Code = 0;
    std::string Name;
    bool operator==(const TKSBinInfo&) const = default;
};

struct TKSBinLists {
    std::vector<std::string> Names;
    std::vector<int> Codes;
};

struct TKSNormalizedPapers {
    std::vector<TPaperInfo> Papers;
    // Index of the first engine paper: from there on the five engine papers,
    // then the custom size (always the last entry).
    int FirstEnginePaper = 0;
};

TKSNormalizedPapers NormalizePapers(TKSPaperLists lists);
std::vector<TKSBinInfo> NormalizeBins(TKSBinLists lists);
