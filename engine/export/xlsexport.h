// The spreadsheet export filter: the text objects of the prepared pages placed
// into cells by their positions, numbers written as numbers, one sheet for all
// pages or one sheet per page.
#pragma once

#include "core/exportfilter.h"
#include "documents/xlsxbook.h"
#include "export/sheetlayout.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A cell text that reads as a number: its value and the Excel format that
// shows it as it was written (empty: General).
struct TKSSheetNumber {
    double Value = 0;
    std::string Format;
};
// Plain decimal numbers, optionally negative, grouped by thousands with ","
// and ending in "%". Texts that a number would change stay texts: leading
// zeros ("007", codes and postcodes), a "+" sign, blanks around it and more
// than 15 significant digits - except a plain decimal of 16 that is the
// shortest text of its double (a number read from data and shown whole),
// which the cell carries digit for digit.
std::optional<TKSSheetNumber> SheetNumber(std::string_view text);

class TKSXLSExportFilter : public TKSExportFilter {
public:
    // One sheet per prepared page ("第1页", ...) instead of one for all pages.
    bool SheetPerPage = false;

    std::string Description() const override;
    std::string ExtensionMask() const override { return "*.xlsx"; }
    bool IsSpreadsheetExporter() const override { return true; }

    void BeginDoc() override;
    void BeginPage(TKSEndPages& pages, int index, TKSReportPage& page) override;
    void ExportObject(TKSView& view) override;
    void EndPage() override;
    void EndDoc() override;
    void Abandon() override;

private:
    struct Cell {
        std::size_t box;
        std::string text;  // GBK, lines separated by "\n"
        documents::XlsxCellStyle style;
    };

    void writeSheet(const std::string& name);
    void writeCell(int sheet, int row, int column, const std::string& text, documents::XlsxCellStyle style);

    std::unique_ptr<documents::XlsxBook> book_;
    TKSSheetLayout layout_;
    std::vector<Cell> cells_;
    int page_ = -1;
};
