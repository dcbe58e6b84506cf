// Spreadsheet workbooks (.xlsx) over libxlsxwriter: sheets of text and number
// cells with fonts, alignment, column widths and row heights.
#pragma once

#include "graphics/colors.h"
#include "platform/error.h"

#include <memory>
#include <string>
#include <string_view>

namespace documents {

class XlsxError : public platform::Error {
public:
    using platform::Error::Error;
};

enum class XlsxHAlign : unsigned char { Left, Center, Right };
enum class XlsxVAlign : unsigned char { Top, Center, Bottom };

struct XlsxCellStyle {
    std::string fontName;  // GBK; empty: the workbook's default font
    double fontSize = 11;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    graphics::Color color = graphics::clBlack;
    XlsxHAlign hAlign = XlsxHAlign::Left;
    XlsxVAlign vAlign = XlsxVAlign::Top;
    bool wrap = false;
    std::string numberFormat;  // Excel's format code; empty: General
    bool operator==(const XlsxCellStyle&) const = default;
};

// The workbook is assembled in a temporary file and only put under its name by
// save(): nothing half-written appears there. Texts are GBK. Every call but
// the constructor throws XlsxError when the library refuses.
class XlsxBook {
public:
    // Excel's own limits of one sheet.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;

    XlsxBook();
    ~XlsxBook();
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    void setTitle(std::string_view gbkTitle);
    // Appends a sheet; the name is made acceptable to Excel (no []:*?/\, at
    // most 31 characters, unique) and empty names get the library's default.
    // Returns the sheet's index.
    int addSheet(std::string_view gbkName);
    // The text reads back as given; one over the format's limit is cut with
    // a mark (SpreadsheetCellText).
    void writeText(int sheet, int row, int column, std::string_view gbk, const XlsxCellStyle& style);
    void writeNumber(int sheet, int row, int column, double value, const XlsxCellStyle& style);
    void setColumnWidth(int sheet, int column, double pixels);  // at 96 pixels per inch
    void setRowHeight(int sheet, int row, double points);
    // Completes the workbook and puts it under path (GBK), replacing a file there.
    void save(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace documents
