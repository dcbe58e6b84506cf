// TKSXLSExportFilter: text objects collected page by page with their boxes and
// looks, laid out on a grid (TKSSheetLayout) and written through XlsxBook.
#include "export/xlsexport.h"

#include "core/report.h"
#include "objects/memo.h"
#include "platform/qtext.h"
#include "platform/uitext_ids.h"
#include "platform/uitexts.h"
#include "values/variant_format.h"

#include <algorithm>
#include <charconv>
#include <cctype>

namespace {

// Micrometres per pixel at 96 to the inch: a 25400 µm column becomes 96 pixels wide.
constexpr double kMicrometresPerPixel = 25400.0 / 96.0;
// Micrometres per point at 72 to the inch: a 25400 µm row becomes 72 points high.
constexpr double kMicrometresPerPoint = 25400.0 / 72.0;
constexpr int kMaxSignificantDigits = 15;  // what a double keeps of any decimal text
constexpr int kMaxExactDigits = 16;        // the most a number cell of the book carries

// Bytes are cast to unsigned char because GBK bytes from 0x80 up may be negative as char, which
// std::isspace does not accept.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The integer part: plain digits, or groups of three after a first group of
// one to three, separated by ","; appends the digits to `digits`.
bool readIntegerPart(std::string_view& text, std::string& digits, bool& grouped)
{
    std::size_t pos = 0;
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    if (pos == 0)
        return false;
    digits.append(text.substr(0, pos));
    const std::size_t firstGroup = pos;
    grouped = false;
    // A comma needs exactly three digits after it and no fourth, and the first group may hold at
    // most three: "1,234,567" yields "1234567", while "1234,567", "1,23" and "1,2345" make the
    // whole text stay text.
    while (pos < text.size() && text[pos] == ',') {
        if (firstGroup > 3 || pos + 4 > text.size() || !std::all_of(text.begin() + long(pos) + 1,
                                                                      text.begin() + long(pos) + 4, isDigit)
            || (pos + 4 < text.size() && isDigit(text[pos + 4])))
            return false;
        digits.append(text.substr(pos + 1, 3));
        pos += 4;
        grouped = true;
    }
    text.remove_prefix(pos);
    return true;
}

documents::XlsxHAlign horizontal(TKSHAlign align)
{
    switch (align) {
    case kshCenter: return documents::XlsxHAlign::Center;
    case kshRight: return documents::XlsxHAlign::Right;
    default: return documents::XlsxHAlign::Left;
    }
}

documents::XlsxVAlign vertical(TKSVAlign align)
{
    switch (align) {
    case ksvCenter: return documents::XlsxVAlign::Center;
    case ksvBottom: return documents::XlsxVAlign::Bottom;
    default: return documents::XlsxVAlign::Top;
    }
}

// Trailing empty lines add nothing to the cell, while inner ones stay: {"a", "", "b", ""} becomes
// "a\n\nb".
std::string joinedLines(const std::vector<std::string>& lines)
{
    std::size_t count = lines.size();
    while (count > 0 && lines[count - 1].empty())
        --count;
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    return text;
}

// XML 1.0 carries no C0 control but tab, line feed and carriage return, and
// neither U+FFFE nor U+FFFF: a workbook holding one does not open. They are
// shown for what they are instead: a control as its picture ("␇", U+2400 +
// its code), a noncharacter as the replacement character.
std::string xmlCarried(std::string_view gbk)
{
    // When every byte lies from 0x20 to 0x7F or is a tab, line feed or carriage return, nothing
    // can need replacing and the text skips decoding.
    const bool plain = std::all_of(gbk.begin(), gbk.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 0x20 && u < 0x80) || c == '\t' || c == '\n' || c == '\r';
    });
    if (plain)
        return std::string(gbk);
    QString text = platform::toQString(gbk);
    bool changed = false;
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        // Example: BEL (0x07) becomes U+2407.
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            c = QChar(char16_t(0x2400 + u));
        else if (u == 0xFFFE || u == 0xFFFF)
            c = QChar(char16_t(0xFFFD));
        else
            continue;
        changed = true;
    }
    return changed ? platform::fromQString(text) : std::string(gbk);
}

// Library and file errors reach ExportTo's caller as the export's own error.
template <class Step>
void guarded(Step step)
{
    // An EKSExportError is rethrown unwrapped, a platform::Error becomes one with its message, and
    // other exceptions pass unchanged.
    try {
        step();
    } catch (const EKSExportError&) {
        throw;
    } catch (const platform::Error& error) {
        throw EKSExportError(error.what());
    }
}

} // namespace

std::optional<TKSSheetNumber> SheetNumber(std::string_view text)
{
    // A sign or blanks the cell could not show as a number keep it text.
    std::string number;
    // Only "-" is taken as a sign; a "+" or a blank in front fails readIntegerPart as a non-digit.
    if (!text.empty() && text.front() == '-') {
        number += '-';
        text.remove_prefix(1);
    }
    std::string digits;
    bool grouped = false;
    if (!readIntegerPart(text, digits, grouped))
        return std::nullopt;
    // Checked before the decimals join digits: "0" and "0.5" are numbers, while "007" and "0,123"
    // are not.
    if (digits.size() > 1 && digits.front() == '0')
        return std::nullopt;
    number += digits;
    std::size_t decimals = 0;
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        while (decimals < text.size() && isDigit(text[decimals]))
            ++decimals;
        if (decimals == 0)
            return std::nullopt;
        number += '.';
        number.append(text.substr(0, decimals));
        digits.append(text.substr(0, decimals));
        text.remove_prefix(decimals);
    }
    const bool percent = !text.empty() && text.front() == '%';
    if (percent)
        text.remove_prefix(1);
    if (!text.empty())
        return std::nullopt;
    // The min covers all-zero digits, where find_first_not_of gives npos: "0.00" has 0 significant
    // digits and "0.0012" has 2.
    const std::size_t leadingZeros = std::min(digits.find_first_not_of('0'), digits.size());
    const int significant = int(digits.size() - leadingZeros);
    // Over 16 significant digits is always text; 16 passes only for an ungrouped decimal with a
    // fraction and no "%", such as "123456789012345.6", which must then pass the check below.
    if (significant > kMaxExactDigits || (significant > kMaxSignificantDigits && (decimals == 0 || grouped || percent)))
        return std::nullopt;

    TKSSheetNumber result;
    std::from_chars(number.data(), number.data() + number.size(), result.Value);
    // Beyond 15 digits only a decimal the cell keeps digit for digit: the
    // shortest text of its double (a number read from data, shown whole).
    if (significant > kMaxSignificantDigits) {
        values::FormatSettings plain;
        plain.DecimalSeparator = '.';
        // The value is kept only when formatting it back with "." gives the very same text, so
        // digits the double lost keep the cell a text.
        if (values::formatExact(result.Value, plain) != number)
            return std::nullopt;
    }
    // Examples: "1,234.50" gets "#,##0.00"; "12.5%" gets "0.0%" and the value 0.125; "42" gets an
    // empty format, General.
    std::string format = grouped ? "#,##0" : (decimals > 0 || percent ? "0" : "");
    if (decimals > 0)
        format.append(1, '.').append(std::size_t(decimals), '0');
    if (percent) {
        format += "%";
        result.Value /= 100;
    }
    result.Format = format;
    return result;
}

std::string TKSXLSExportFilter::Description() const
{
    return platform::loadText(uitext::ExcelFiles) + " (*.xlsx)";
}

void TKSXLSExportFilter::BeginDoc()
{
    // Drops what a previous export left; page_ starts at -1 so the first BeginPage makes it 0.
    layout_ = TKSSheetLayout();
    cells_.clear();
    page_ = -1;
    // Inside guarded so that a library failure reaches the caller as EKSExportError.
    guarded([this] {
        book_ = std::make_unique<documents::XlsxBook>();
        if (Report)
            book_->setTitle(xmlCarried(Report->ReportInfo.ReportTitle));
    });
}

void TKSXLSExportFilter::BeginPage(TKSEndPages&, int, TKSReportPage&)
{
    // Numbers pages from 0 in arrival order; the index argument is not used.
    ++page_;
}

void TKSXLSExportFilter::ExportObject(TKSView& view)
{
    // Only memo views become cells; other objects are skipped, as is everything while no book
    // exists.
    auto* memo = dynamic_cast<TKSCustomMemoView*>(&view);
    if (!memo || !book_)
        return;
    std::string text = joinedLines(memo->Memo);
    if (trimmed(text).empty())
        return;
    documents::XlsxCellStyle style;
    const graphics::Font& font = memo->Font;
    style.fontName = font.name();
    style.fontSize = font.size();
    style.bold = font.style() & graphics::fsBold;
    style.italic = font.style() & graphics::fsItalic;
    style.underline = font.style() & graphics::fsUnderline;
    style.color = font.color();
    style.hAlign = horizontal(memo->HAlign);
    style.vAlign = vertical(memo->VAlign);
    // Wrapping is on when the memo wraps words or has several lines, so its line breaks show.
    style.wrap = memo->Flag(ksf::WordWrap) || text.find('\n') != std::string::npos;
    // Negative sizes count as zero, so no box ends before it starts; the returned index links the
    // cell to its row and column after Arrange.
    const std::size_t box = layout_.Add({page_, view.umLeft, view.umTop, view.umLeft + std::max(view.umWidth, 0),
                                         view.umTop + std::max(view.umHeight, 0)});
    cells_.push_back({box, std::move(text), std::move(style)});
}

void TKSXLSExportFilter::EndPage()
{
    // With one sheet for all pages the cells accumulate and are written at EndDoc, each page's
    // rows below the previous page's.
    if (!SheetPerPage || !book_)
        return;
    std::string name = platform::loadText(uitext::SheetOfPage);
    const std::size_t mark = name.find("%d");
    // The one-based page number replaces "%d"; a name without it is used as loaded.
    if (mark != std::string::npos)
        name.replace(mark, 2, std::to_string(page_ + 1));
    writeSheet(name);
    // A fresh layout and cell list start the next page's sheet at its own first row and column.
    layout_ = TKSSheetLayout();
    cells_.clear();
}

void TKSXLSExportFilter::EndDoc()
{
    if (!book_)
        return;
    // The single sheet is named after the report title, or gets an empty name without a report.
    if (!SheetPerPage)
        writeSheet(Report ? Report->ReportInfo.ReportTitle : std::string());
    // The file is saved only here; book_ is released after a successful save, so a later EndDoc
    // does nothing.
    guarded([this] { book_->save(FileName); });
    book_.reset();
}

void TKSXLSExportFilter::Abandon()
{
    book_.reset();
    cells_.clear();
}

void TKSXLSExportFilter::writeSheet(const std::string& name)
{
    layout_.Arrange();
    // Checked before the sheet is added, so an oversized grid adds nothing to the book.
    if (layout_.RowCount() > documents::XlsxBook::kMaxRows || layout_.ColumnCount() > documents::XlsxBook::kMaxColumns)
        throw EKSExportError("The pages need " + std::to_string(layout_.RowCount()) + " rows and "
                             + std::to_string(layout_.ColumnCount())
                             + " columns: more than one spreadsheet sheet holds; export one sheet per page");
    // Objects that fall into one cell share it, in stream order.
    std::stable_sort(cells_.begin(), cells_.end(), [this](const Cell& a, const Cell& b) {
        // Row first, then column; the sort is stable, so objects sharing a cell keep their export
        // order.
        return std::pair(layout_.Row(a.box), layout_.Column(a.box)) < std::pair(layout_.Row(b.box), layout_.Column(b.box));
    });
    guarded([&] {
        const int sheet = book_->addSheet(xmlCarried(name));
        for (int c = 0; c < layout_.ColumnCount(); ++c)
            book_->setColumnWidth(sheet, c, layout_.ColumnWidth(c) / kMicrometresPerPixel);
        for (int r = 0; r < layout_.RowCount(); ++r)
            book_->setRowHeight(sheet, r, layout_.RowHeight(r) / kMicrometresPerPoint);
        for (std::size_t i = 0; i < cells_.size();) {
            const int row = layout_.Row(cells_[i].box), column = layout_.Column(cells_[i].box);
            std::string text = cells_[i].text;
            documents::XlsxCellStyle style = cells_[i].style;
            // After the sort the objects of one cell are adjacent: their texts join with line
            // breaks, wrapping is forced and the first object's style applies.
            for (++i; i < cells_.size() && layout_.Row(cells_[i].box) == row
                      && layout_.Column(cells_[i].box) == column;
                 ++i) {
                text += "\n" + cells_[i].text;
                style.wrap = true;
            }
            writeCell(sheet, row, column, text, style);
        }
    });
}

void TKSXLSExportFilter::writeCell(int sheet, int row, int column, const std::string& text,
                                   documents::XlsxCellStyle style)
{
    // A merged text holds "\n", which SheetNumber rejects, so merged cells stay text; a number
    // adds its format to the cell style.
    if (std::optional<TKSSheetNumber> number = SheetNumber(text)) {
        style.numberFormat = number->Format;
        book_->writeNumber(sheet, row, column, number->Value, style);
    } else {
        book_->writeText(sheet, row, column, xmlCarried(text), style);
    }
}
