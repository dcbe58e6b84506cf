// The sticker batch: CSV rows read one at a time, each prepared into one sheet
// by the main window's report, handed to the output and released before the
// next row, so memory does not grow with the number of rows.
#include "sticker_batch.h"

#include "export_pages.h"

#include "stickersheet.h"

#include "core/endpages.h"
#include "core/prepared_writer.h"
#include "core/report.h"
#include "data/csvreader.h"
#include "export/pdfexport.h"
#include "platform/gbk.h"
#include "platform/scopeexit.h"
#include "streams/savefilestream.h"
#include "platform/diskpath.h"

#include <array>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

bool endsWith(const std::string& text, const char* suffix)
{
    const std::string tail(suffix);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class BatchError : public platform::Error {
public:
    using platform::Error::Error;
};

// A row whose text does not fit its place even at the smallest legible
// size, or that would print by mistake (no phone, hint texts).
class RefusedRow : public BatchError {
public:
    using BatchError::BatchError;
};

// Where the sheets go; destroyed unfinished, it leaves nothing behind.
class SheetOutput {
public:
    virtual ~SheetOutput() = default;
    virtual void add(TKSReport& report, int index) = 0;
    virtual void finish() = 0;
};

class PdfOutput : public SheetOutput {
public:
    explicit PdfOutput(const std::string& gbkPath) : path_(gbkPath) {}
    void add(TKSReport& report, int index) override
    {
        if (!writer_)
            writer_ = std::make_unique<TKSPdfPageWriter>(report.ReportInfo.ReportTitle, path_);
        writer_->AddPage(report.EndPages, index);
    }
    void finish() override { writer_->Finish(); }

private:
    std::string path_;
    std::unique_ptr<TKSPdfPageWriter> writer_;
};

class PreparedOutput : public SheetOutput {
public:
    explicit PreparedOutput(const std::string& gbkPath) : file_(gbkPath) {}
    void add(TKSReport& report, int index) override
    {
        // The header takes the compression of the first sheet's pages.
        if (!writer_)
            writer_ = std::make_unique<TKSPreparedFileWriter>(report, file_);
        writer_->AddPage(report.EndPages, index);
    }
    void finish() override
    {
        writer_->Finish();
        file_.commit();
    }

private:
    streams::SaveFileStream file_;
    std::unique_ptr<TKSPreparedFileWriter> writer_;
};

// The columns of a row, in the order of the main window's fields.
const char* const kColumnNames[] = {"ad", "address", "phone", "qr"};
constexpr std::size_t kRequiredColumns = 3;  // the qr column may be left out
using Columns = std::array<std::optional<std::size_t>, std::size(kColumnNames)>;

// Positions of the named columns in the header row.
Columns columnsOf(const std::vector<data::CsvReader::Field>& header, int line)
{
    Columns columns;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (!platform::sameName(header[i].text, kColumnNames[c]))
                continue;
            if (columns[c])
                throw BatchError("line " + std::to_string(line) + ": the column \"" + kColumnNames[c]
                                 + "\" appears twice");
            columns[c] = i;
        }
        if (!columns[c] && c < kRequiredColumns)
            throw BatchError("line " + std::to_string(line)
                             + ": the header must name the columns ad, address and phone (\"" + kColumnNames[c]
                             + "\" is missing)");
    }
    return columns;
}

void runBatch(TStickerSheet& sheet, data::CsvReader& csv, SheetOutput& output)
{
    TKSReport& report = *sheet.KSReport1;
    platform::ScopedValue quiet(report.ShowProgress, false);
    std::vector<data::CsvReader::Field> fields;
    if (!csv.readRecord(fields))
        throw BatchError("the file is empty; its first line must name the columns ad, address and phone");
    const std::size_t width = fields.size();
    const Columns columns = columnsOf(fields, csv.recordLine());
    int sheets = 0;
    while (csv.readRecord(fields)) {
        const std::string line = "line " + std::to_string(csv.recordLine());
        if (fields.size() != width)
            throw BatchError(line + ": " + std::to_string(fields.size()) + " fields where the header has "
                             + std::to_string(width));
        sheet.Edit1->Text = fields[*columns[0]].text;
        sheet.Edit2->Text = fields[*columns[1]].text;
        sheet.Edit3->Text = fields[*columns[2]].text;
        sheet.Edit6->Text = columns[3] ? fields[*columns[3]].text : std::string();
        if (!sheet.PrepareSheet()) {
            if (sheet.Blanks.Any())
                throw RefusedRow(line + ", column " + kColumnNames[static_cast<int>(sheet.Blanks.FirstField())]
                                 + ": " + sheet.Blanks.Reason() + " (--allow-blank prints it as it is)");
            if (sheet.Fit.Refused())
                throw RefusedRow(line + ", column " + kColumnNames[static_cast<int>(sheet.Fit.refused.front())] + ": "
                                 + sheet.Fit.RefusalText());
            throw BatchError(line + ": " + report.ErrorText);
        }
        for (int i = 0; i < report.EndPages.Count(); ++i)
            output.add(report, i);
        report.EndPages.Clear();
        ++sheets;
    }
    if (sheets == 0)
        throw BatchError("no rows below the header line");
    output.finish();
}

int fail(const std::string& message, int status = 1)
{
    std::fprintf(stderr, "tabellomatics sticker: %s\n", message.c_str());
    return status;
}

} // namespace

bool IsBatchOutput(const std::string& output)
{
    return endsWith(output, ".pdf") || endsWith(output, ".ksp");
}

int RunStickerBatch(TStickerSheet& sheet, const std::string& csvPath, const std::string& output)
{
    try {
        data::CsvReader csv(platform::gbkPathOfDiskName(csvPath), data::TextEncoding::Auto, ',', true);
        std::unique_ptr<SheetOutput> sheets;
        if (endsWith(output, ".pdf")) {
            HoldPagesPlainForDrawing(*sheet.KSReport1);
            sheets = std::make_unique<PdfOutput>(platform::gbkPathOfDiskName(output));
        }
        else
            sheets = std::make_unique<PreparedOutput>(platform::gbkPathOfDiskName(output));
        runBatch(sheet, csv, *sheets);
    } catch (const data::CsvError& error) {
        return fail(csvPath + ": " + platform::gbkToUtf8(error.what()));
    } catch (const RefusedRow& error) {
        return fail(csvPath + ": " + platform::gbkToUtf8(error.what()), 2);
    } catch (const BatchError& error) {
        return fail(csvPath + ": " + platform::gbkToUtf8(error.what()));
    } catch (const std::exception& error) {
        // The output's errors and a CSV file that does not open name their file.
        return fail(platform::gbkToUtf8(error.what()));
    }
    return 0;
}
