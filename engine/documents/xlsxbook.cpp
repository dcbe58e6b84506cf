// XlsxBook over libxlsxwriter. The library writes its zip container to a file
// name only, so the workbook is closed into a private temporary file whose
// bytes then go to the target through a SaveFileStream. It is opened on the
// first workbook, not at start-up: it pulls in OpenSSL's libcrypto, which
// processes that never write a spreadsheet need not map.
#include "documents/xlsxbook.h"

#include "documents/xlsxtext.h"
#include "platform/gbk.h"
#include "platform/partfiles.h"
#include "platform/runtimelibrary.h"
#include "streams/savefilestream.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace documents {

namespace {

constexpr std::size_t kMaxSheetNameChars = 31;

#define TK_XLSX_FUNCTIONS(X)                                                                                   \
    X(workbook_new) X(workbook_close) X(workbook_add_format) X(workbook_add_worksheet)                         \
    X(workbook_set_properties) X(worksheet_set_column) X(worksheet_set_row) X(worksheet_write_number)         \
    X(worksheet_write_string) X(format_set_align) X(format_set_bold) X(format_set_font_color)                 \
    X(format_set_font_name) X(format_set_font_size) X(format_set_italic) X(format_set_num_format)             \
    X(format_set_text_wrap) X(format_set_underline) X(lxw_strerror)

struct XlsxFunctions {
#define TK_XLSX_POINTER(name) decltype(&::name) name = nullptr;
    TK_XLSX_FUNCTIONS(TK_XLSX_POINTER)
#undef TK_XLSX_POINTER
};

struct LoadedXlsx {
    platform::RuntimeLibrary library{"xlsxwriter", 4, "the spreadsheet library"};
    XlsxFunctions functions;

    LoadedXlsx()
    {
#define TK_XLSX_RESOLVE(name) library.resolve(functions.name, #name);
        TK_XLSX_FUNCTIONS(TK_XLSX_RESOLVE)
#undef TK_XLSX_RESOLVE
    }
};

// The library's functions, loaded on the first call (thread-safe); throws
// when the library cannot be loaded.
const XlsxFunctions& xlsx()
{
    static const LoadedXlsx loaded;
    if (!loaded.library.error().empty())
        throw XlsxError("The spreadsheet cannot be written: " + loaded.library.error());
    return loaded.functions;
}

std::string utf8(std::string_view gbk)
{
    return platform::gbkToUtf8(std::string(gbk));
}

// Excel refuses []:*?/\ in sheet names and more than 31 characters.
QString acceptableSheetName(std::string_view gbk)
{
    QString name = QString::fromStdString(utf8(gbk));
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    name = name.trimmed();
    if (name.startsWith(QLatin1Char('\'')))
        name[0] = QLatin1Char('_');
    return name.left(int(kMaxSheetNameChars));
}

lxw_format_alignments horizontal(XlsxHAlign align)
{
    switch (align) {
    case XlsxHAlign::Center: return LXW_ALIGN_CENTER;
    case XlsxHAlign::Right: return LXW_ALIGN_RIGHT;
    default: return LXW_ALIGN_LEFT;
    }
}

lxw_format_alignments vertical(XlsxVAlign align)
{
    switch (align) {
    case XlsxVAlign::Center: return LXW_ALIGN_VERTICAL_CENTER;
    case XlsxVAlign::Bottom: return LXW_ALIGN_VERTICAL_BOTTOM;
    default: return LXW_ALIGN_VERTICAL_TOP;
    }
}

void check(lxw_error error, const char* what)
{
    if (error != LXW_NO_ERROR)
        throw XlsxError(std::string("The spreadsheet cannot be written (") + what + "): " + xlsx().lxw_strerror(error));
}

} // namespace

struct XlsxBook::Impl {
    QTemporaryDir folder;
    std::string fileName;
    // Removed by a signal or time limit that ends the process, as its destructor would.
    std::unique_ptr<platform::PartFileMark> folderMark, fileMark;
    lxw_workbook* book = nullptr;
    std::vector<lxw_worksheet*> sheets;
    std::set<QString> sheetNames;  // lower case: Excel compares them without case
    // The library keeps every format it hands out; equal styles share one.
    std::vector<std::pair<XlsxCellStyle, lxw_format*>> formats;

    lxw_worksheet* sheet(int index)
    {
        if (index < 0 || index >= int(sheets.size()))
            throw XlsxError("No spreadsheet sheet " + std::to_string(index));
        return sheets[std::size_t(index)];
    }

    lxw_format* format(const XlsxCellStyle& style)
    {
        for (const auto& [known, handle] : formats)
            if (known == style)
                return handle;
        lxw_format* handle = xlsx().workbook_add_format(book);
        if (!handle)
            throw XlsxError("The spreadsheet cannot be written: out of memory");
        if (!style.fontName.empty())
            xlsx().format_set_font_name(handle, utf8(style.fontName).c_str());
        xlsx().format_set_font_size(handle, std::clamp(style.fontSize, 1.0, 409.0));
        if (style.bold)
            xlsx().format_set_bold(handle);
        if (style.italic)
            xlsx().format_set_italic(handle);
        if (style.underline)
            xlsx().format_set_underline(handle, LXW_UNDERLINE_SINGLE);
        xlsx().format_set_font_color(handle, lxw_color_t(graphics::toQColor(style.color).rgb() & 0xFFFFFF));
        xlsx().format_set_align(handle, horizontal(style.hAlign));
        xlsx().format_set_align(handle, vertical(style.vAlign));
        if (style.wrap)
            xlsx().format_set_text_wrap(handle);
        if (!style.numberFormat.empty())
            xlsx().format_set_num_format(handle, style.numberFormat.c_str());
        formats.emplace_back(style, handle);
        return handle;
    }
};

XlsxBook::XlsxBook()
{
    // The folder is made and marked with the signals held: one arriving in
    // between would leave it behind.
    const platform::PartFileSignalsHeld held;
    impl_ = std::make_unique<Impl>();
    if (!impl_->folder.isValid())
        throw XlsxError("No temporary folder for the spreadsheet: " + impl_->folder.errorString().toStdString());
    impl_->fileName = impl_->folder.filePath(QStringLiteral("book.xlsx")).toLocal8Bit().toStdString();
    impl_->folderMark = std::make_unique<platform::PartFileMark>(QFile::encodeName(impl_->folder.path()).toStdString(),
                                                                 platform::PartFileMark::Kind::Folder);
    impl_->fileMark = std::make_unique<platform::PartFileMark>(impl_->fileName);
    impl_->book = xlsx().workbook_new(impl_->fileName.c_str());
    if (!impl_->book)
        throw XlsxError("The spreadsheet cannot be created");
}

XlsxBook::~XlsxBook()
{
    if (impl_->book)
        xlsx().workbook_close(impl_->book);  // frees it; the temporary folder goes with impl_
}

void XlsxBook::setTitle(std::string_view gbkTitle)
{
    std::string title = utf8(gbkTitle);
    lxw_doc_properties properties{};
    properties.title = title.data();  // the library keeps a copy
    check(xlsx().workbook_set_properties(impl_->book, &properties), "title");
}

int XlsxBook::addSheet(std::string_view gbkName)
{
    QString name = acceptableSheetName(gbkName);
    if (!name.isEmpty()) {
        const QString base = name;
        for (int n = 2; impl_->sheetNames.count(name.toLower()); ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            name = base.left(int(kMaxSheetNameChars) - suffix.size()) + suffix;
        }
        impl_->sheetNames.insert(name.toLower());
    }
    const std::string utf8Name = name.toStdString();
    lxw_worksheet* sheet = xlsx().workbook_add_worksheet(impl_->book, name.isEmpty() ? nullptr : utf8Name.c_str());
    if (!sheet)
        throw XlsxError("The spreadsheet cannot take the sheet \"" + utf8Name + "\"");
    impl_->sheets.push_back(sheet);
    return int(impl_->sheets.size()) - 1;
}

void XlsxBook::writeText(int sheet, int row, int column, std::string_view gbk, const XlsxCellStyle& style)
{
    const std::string text = SpreadsheetCellText(QString::fromStdString(utf8(gbk))).toStdString();
    check(xlsx().worksheet_write_string(impl_->sheet(sheet), lxw_row_t(row), lxw_col_t(column), text.c_str(),
                                 impl_->format(style)),
          "text cell");
}

void XlsxBook::writeNumber(int sheet, int row, int column, double value, const XlsxCellStyle& style)
{
    check(xlsx().worksheet_write_number(impl_->sheet(sheet), lxw_row_t(row), lxw_col_t(column), value,
                                 impl_->format(style)),
          "number cell");
}

void XlsxBook::setColumnWidth(int sheet, int column, double pixels)
{
    // Excel measures columns in widths of the default font's digit (7 pixels
    // for Calibri 11) plus 5 pixels of padding.
    const double characters = std::max(0.0, (pixels - 5.0) / 7.0);
    check(xlsx().worksheet_set_column(impl_->sheet(sheet), lxw_col_t(column), lxw_col_t(column), characters, nullptr),
          "column width");
}

void XlsxBook::setRowHeight(int sheet, int row, double points)
{
    check(xlsx().worksheet_set_row(impl_->sheet(sheet), lxw_row_t(row), std::clamp(points, 0.0, 409.0), nullptr),
          "row height");
}

void XlsxBook::save(const std::string& path)
{
    streams::SaveFileStream out(path);
    lxw_workbook* book = std::exchange(impl_->book, nullptr);
    check(xlsx().workbook_close(book), "closing");
    QFile assembled(QString::fromLocal8Bit(impl_->fileName.c_str()));
    if (!assembled.open(QIODevice::ReadOnly))
        throw XlsxError("The spreadsheet cannot be read back: " + assembled.errorString().toStdString());
    const QByteArray bytes = assembled.readAll();
    out.write(bytes.constData(), std::size_t(bytes.size()));
    out.commit();
}

} // namespace documents
