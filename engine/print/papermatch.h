// Paper codes for a queue's papers: a paper its driver names as a standard one
// takes that table code, one of a standard size the nearest free code of that size.
#pragma once

#include "print/papertable.h"
#include "print/printsystem.h"

#include <string_view>
#include <vector>

// Codes of a queue's papers that no table record matches: 1024 + position.
inline constexpr int kFirstPrinterPaperCode = 1024;
// How far (tenths of a millimetre, each direction) a driver's size may lie
// from the table's and still be that paper: descriptions give sizes in points,
// often rounded to whole points (a third of a millimetre) or worse.
inline constexpr int kPaperMatchTolerance = 10;

// The table code a driver's paper keyword names, whatever size it gives: a
// PPD standard keyword ("A5", "Env10", "B5" is JIS B5), a PWG self-describing
// name ("iso_a5_148x210mm") or an older IPP name ("iso-a5"); a variant such as
// "A4.Borderless" names its base paper. 0 when it names none.
int StandardPaperCode(std::string_view keyword);

// One code per paper, in order. The driver's custom entry (the first one) is
// 256. Then a paper named as a standard one whose size agrees takes that
// code; then a paper not so named takes the free table code of the nearest
// size within the tolerance (in table order on a tie); every other paper a
// code of its own (kFirstPrinterPaperCode + position). Each table code goes to
// one paper only; a second paper of the same standard name is a variant of
// the first and keeps a code of its own.
std::vector<int> MatchPaperCodes(const std::vector<print::PrintMedia>& media);

// How far (tenths of a millimetre) a page's size may lie from a printer's
// paper of the code the page asks for and still be printed on that paper: a
// table paper is that paper within the match tolerance, as it was matched;
// any other paper within a tenth of a millimetre.
int PaperSizeTolerance(int code);

// The paper of a printer's list (upright sizes) that a page of that code and
// upright size goes on when it moves to that printer: the paper of the same
// code within PaperSizeTolerance, else the first paper within a tenth of a
// millimetre; -1 when none.
int SamePaperIndex(const std::vector<TPaperInfo>& papers, int code, int width, int height);
