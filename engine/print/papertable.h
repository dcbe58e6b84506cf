// The paper table (the platform's standard paper codes with their names and
// sizes) and the engine's own papers offered by every printer.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Sizes in tenths of a millimetre, upright; the name is GBK.
struct TPaperInfo {
    int Code = 0;
    std::string Name;
    int Width = 0, Height = 0;
    bool operator==(const TPaperInfo&) const = default;
};

// The 67 standard papers in table order; the name of record k is UI text 47008 + k.
std::vector<TPaperInfo> PaperTable();
// The record of that code; nothing for a code the table lacks.
std::optional<TPaperInfo> FindPaper(int code);
// Loads the names again (after the UI texts changed).
void RefreshPaperNames();

inline constexpr int kPaperTableSize = 67;
inline constexpr int kEnginePaperRoom = 11;
inline constexpr int kFirstEnginePaperCode = 800;

// The engine's own papers (16开, 32开, ...), codes 800 on; a record without a
// name takes UI text 47490 + its index.
std::vector<TPaperInfo> EnginePapers();
bool IsEnginePaper(int code);
