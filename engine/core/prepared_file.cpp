// TKSReport: the prepared-report file (".ksp"): writing it (page by page
// through TKSPreparedFileWriter), and reading it in every stored version into
// the prepared-page list.
#include "core/report.h"

#include "core/prepared_writer.h"
#include "core/report_error.h"
#include "graphics/picture_record.h"
#include "platform/dialogs.h"
#include "platform/diskpath.h"
#include "platform/gbk.h"
#include "platform/scopeexit.h"
#include "platform/uitext_ids.h"
#include "platform/uitexts.h"
#include "script/error.h"
#include "script/fm.h"
#include "streams/savefilestream.h"
#include "streams/streamio.h"

#include <algorithm>
#include <filesystem>

namespace {

// Written into every file. Loading refuses anything newer, and older numbers switch off fields
// added later.
constexpr std::uint8_t kPreparedVersion = 62;
// Smallest stored background entry (four Integers, picture kind and end
// position) and page entry (end position and fields, no objects): counts
// that need more bytes than the stream holds are damaged.
constexpr std::int64_t kMinBackgroundBytes = 4 * 4 + 1 + 4;
// The 36 bytes match the fixed fields readPreparedPage reads before its version-dependent ones:
// end position, PageSize as a Word, width, height, orientation byte, bin, four margins and the
// duplex byte.
constexpr std::int64_t kMinPageEntryBytes = 4 + 2 + 4 + 4 + 1 + 4 + 4 * 4 + 1;

// Built once on the first call; the appended byte is part of the value that is written and
// compared.
const std::string& preparedMagic()
{
    static const std::string magic = std::string("Tabellomatics Prepared Report File") + '\x1A';
    return magic;
}

// Rejects negative counts and counts whose minimum size exceeds the bytes left, before any loop
// runs for them. Example: 1000 pages at 36 bytes need 36000 bytes, so with 10000 remaining the
// file is reported damaged.
std::int32_t readCount(streams::Stream& s, std::int64_t minBytesEach, const char* what)
{
    const std::int32_t count = readInteger(s);
    if (count < 0 || count * minBytesEach > s.remaining())
        throw streams::StreamError(std::string("Damaged prepared report: bad ") + what + " count "
                                    + std::to_string(count));
    return count;
}

bool fileMissing(const std::string& fileName)
{
    std::error_code error;
    // The error_code overload does not throw; when the check itself fails it yields false, so the
    // file counts as missing.
    return !std::filesystem::exists(platform::diskPath(fileName), error);
}

} // namespace

bool TKSReport::IsPreparedStream(streams::Stream& s)
{
    const std::int64_t at = s.position();
    // Restores the position on every return, including a read error, so probing consumes nothing
    // from the stream.
    platform::ScopeExit back([&] { s.seek(at); });
    try {
        return readString(s) == preparedMagic();
    } catch (const streams::StreamError&) {
        return false;
    }
}

void TKSReport::SavePreparedReport(const std::string& fileName)
{
    // A failed save leaves an older file of that name as it was.
    streams::SaveFileStream file(fileName);
    SavePreparedToStream(file);
    // Reached only when every page was written; an exception skips the commit.
    file.commit();
}

void TKSReport::SavePreparedToStream(streams::Stream& s)
{
    // CompressThread is held at false while the pages are written.
    platform::ScopedValue threadOff(CompressThread, false);
    TKSPreparedFileWriter writer(*this, s);
    for (int i = 0; i < EndPages.Count(); ++i)
        writer.AddPage(EndPages, i);
    writer.Finish();
}

// The header's order must match LoadPreparedFromStream: magic, version, compression flag, a byte
// read back as Flag2, backgrounds, printer, five descriptions, an Integer the loader discards,
// script, outline and page count.
TKSPreparedFileWriter::TKSPreparedFileWriter(TKSReport& report, streams::Stream& out)
    : report_(report), out_(out), compressed_(report.EndPages.Compressed)
{
    const TKSEndPages& pages = report.EndPages;
    writeString(out, preparedMagic());
    writeByte(out, kPreparedVersion);
    writeBoolean(out, compressed_);
    writeByte(out, 1);
    writeInteger(out, pages.BackgroundCount());
    for (int i = 0; i < pages.BackgroundCount(); ++i) {
        const TKSBkPicture& picture = pages.Background(i);
        for (int value : {picture.Left, picture.Top, picture.Width, picture.Height})
            writeInteger(out, value);
        writePicture(out, picture.Picture.get());
    }
    writeString(out, report.PrinterName);
    const TKSReportInfo& info = report.ReportInfo;
    for (const std::string* text :
         {&info.ReportTitle, &info.ReportInfo2, &info.ReportInfo3, &info.ReportInfo4, &info.ReportInfo5})
        writeString(out, *text);
    writeInteger(out, 0);
    writeTextBlock(out, report.Script);
    writeTextBlock(out, pages.Outline);
    // Remembers where the page count goes; Finish overwrites this 0 once the number of pages
    // written is known.
    countAt_ = out.position();
    writeInteger(out, 0);
}

void TKSPreparedFileWriter::AddPage(TKSEndPages& pages, int index)
{
    // Null entries are neither written nor counted, so the header count matches the entries in the
    // file.
    if (!pages.Page(index))
        return;
    if (!report_.IsBuilding()) {
        pages.LoadPage(index, false);
        pages.WriteBack(index);
        pages.FreePage(index);
    }
    // A page still open in a build is not finished yet; field 3 covers all pages.
    pages.SetPageCompressed(index, compressed_);
    TKSEndPage& page = *pages.Page(index);
    // The end position is patched in after the bytes, which lets the loader check it and seek to
    // the next entry.
    const std::int64_t at = writeEndPositionPlaceholder(out_);
    writeWord(out_, page.PageSize);
    writeInteger(out_, page.PageWidth);
    writeInteger(out_, page.PageHeight);
    writeByte(out_, page.PageOrientation);
    writeInteger(out_, page.PageBin);
    for (int margin : {page.MarginLeft, page.MarginTop, page.MarginRight, page.MarginBottom})
        writeInteger(out_, margin);
    writeByte(out_, page.Duplex);
    writeBoolean(out_, page.NewPrintJob);
    writeInteger(out_, page.BackgroundIndex);
    const std::string_view bytes = page.Bytes();
    out_.write(bytes.data(), bytes.size());
    patchEndPosition(out_, at);
    ++pages_;
}

void TKSPreparedFileWriter::Finish()
{
    // Call this after the last AddPage; until then the header's page count stays 0.
    const std::int64_t end = out_.position();
    out_.seek(countAt_);
    writeInteger(out_, pages_);
    out_.seek(end);
}

bool TKSReport::LoadPreparedReport(const std::string& fileName)
{
    // A missing file returns false without a message; damaged contents throw from the loader
    // instead.
    if (fileMissing(fileName))
        return false;
    streams::FileStream file(fileName, streams::FileStream::Mode::Read);
    return LoadPreparedFromStream(file);
}

bool TKSReport::LoadPreparedFromStream(streams::Stream& s, bool append)
{
    // Without append the list is emptied before reading and again on any failure; with append,
    // pages read before a failure stay in the list.
    if (!append)
        EndPages.Clear();
    std::string magic;
    try {
        // An unreadable magic reads as empty, so short or foreign data gets the message box and
        // false rather than an exception.
        magic = readString(s);
    } catch (const streams::StreamError&) {
        magic.clear();
    }
    if (magic != preparedMagic()) {
        platform::messageBox(platform::loadText(uitext::NotAPreparedReport), platform::loadText(uitext::ErrorCaption), platform::MB_ICONERROR);
        return false;
    }
    try {
        const std::uint8_t version = readByte(s);
        // Older files are read using version thresholds: 54 adds the compression flag and Flag2,
        // 55 adds NewPrintJob, 56 the descriptions, 57 the script and outline, and 62 the
        // background index. A version 55 file leaves the report's earlier descriptions unchanged.
        if (version > kPreparedVersion)
            throw streams::StreamError("Unsupported prepared report version " + std::to_string(version));
        // Files older than 54 carry no flag and are read as uncompressed.
        bool fileCompressed = false;
        if (version >= 54) {
            fileCompressed = readBoolean(s);
            EndPages.Flag2 = readByte(s) != 0;
        }

        const std::int32_t backgrounds = readCount(s, kMinBackgroundBytes, "background picture");
        for (std::int32_t i = 0; i < backgrounds; ++i) {
            TKSBkPicture picture;
            picture.Left = readInteger(s);
            picture.Top = readInteger(s);
            picture.Width = readInteger(s);
            picture.Height = readInteger(s);
            picture.Picture = readPicture(s);
            EndPages.AddBackground(std::move(picture));
        }
        // The printer named in the file is selected before any page's paper metrics are computed
        // from it.
        SelectPrinter(readString(s));
        if (version > 55)
            for (std::string* text : {&ReportInfo.ReportTitle, &ReportInfo.ReportInfo2, &ReportInfo.ReportInfo3,
                                      &ReportInfo.ReportInfo4, &ReportInfo.ReportInfo5})
                *text = readString(s);
        if (version > 56) {
            // The Integer the writer always stores as 0; it is read and dropped only to keep the
            // position.
            readInteger(s);
            Script = readTextBlock(s);
            std::vector<std::string> outline = readTextBlock(s);
            EndPages.Outline.insert(EndPages.Outline.end(), outline.begin(), outline.end());
            compilePreparedScript();
        }

        // The target compression comes from the report's CompressLevel, not from the file;
        // readPreparedPage inflates compressed pages when the list is plain.
        const bool wantCompressed = CompressLevel != kszcNone;
        // Pages read in the list's compression may wait in the page store.
        EndPages.Compressed = wantCompressed;
        const std::int32_t pages = readCount(s, kMinPageEntryBytes, "page");
        // Counts page bytes held in memory across the whole file; each page is checked against
        // EndPages.LoadLimit.
        std::int64_t heldBytes = 0;
        for (std::int32_t i = 0; i < pages; ++i) {
            if (OnLoadProgress)
                OnLoadProgress(i + 1, pages);
            readPreparedPage(s, version, fileCompressed, wantCompressed, heldBytes);
        }
        EndPages.Compressed = wantCompressed;
        building_ = false;
    } catch (...) {
        if (!append)
            EndPages.Clear();
        throw;
    }
    return true;
}

void TKSReport::readPreparedPage(streams::Stream& s, int version, bool fileCompressed, bool wantCompressed,
                                 std::int64_t& heldBytes)
{
    // An absolute stream position of the entry's end, as the writer patches it.
    const std::int32_t end = readInteger(s);
    auto page = std::make_unique<TKSEndPage>();
    page->PageSize = readWord(s);
    page->PageWidth = readInteger(s);
    page->PageHeight = readInteger(s);
    page->PageOrientation = readByte(s);
    page->PageBin = readInteger(s);
    page->MarginLeft = readInteger(s);
    page->MarginTop = readInteger(s);
    page->MarginRight = readInteger(s);
    page->MarginBottom = readInteger(s);
    page->Duplex = readByte(s);
    if (version >= 55)
        page->NewPrintJob = readBoolean(s);
    if (version > 61)
        page->BackgroundIndex = readInteger(s);
    // Checked after the fixed fields, so the byte count below cannot be negative or run past the
    // file. Example: end 5000 at position 4900 leaves 100 page bytes.
    if (end < s.position() || end > s.size())
        throw streams::StreamError("Damaged prepared report: page end position " + std::to_string(end)
                                    + " outside the file");
    // Count()+1 before appending gives the 1-based number this page will have in the list.
    const std::string label = "Prepared page " + std::to_string(EndPages.Count() + 1);
    CheckPaperSize(page->PageWidth, page->PageHeight, label);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(end - s.position()));
    s.readExact(bytes.data(), bytes.size());
    // The bytes are kept in the file's compression at first.
    page->SetStream(streams::MemoryStream(std::move(bytes)), fileCompressed);

    // The printer gives the metrics of the page's paper.
    TKSReportPage paper;
    paper.ChangePaper(page->PageSize, page->PageWidth, page->PageHeight, page->PageBin,
                      static_cast<TKSPageOrientation>(page->PageOrientation));
    page->PrintMetrics = paper.PrintMetrics;

    // Pages read plain, or inflated to match the report, stay in memory: the
    // whole file may not hold more than EndPages.LoadLimit that way (a small
    // compressed file can claim gigabytes page after page).
    TKSEndPage& added = EndPages.Append(std::move(page));
    // Only a compressed file read into a plain list is inflated here, within the budget left: the
    // remaining LoadLimit capped at kMaxPageStreamBytes and never below 0. Example: a 512 MiB
    // limit with 500 MiB held allows 12 MiB.
    if (fileCompressed && !wantCompressed) {
        const std::int64_t limit = std::clamp<std::int64_t>(EndPages.LoadLimit - heldBytes, 0, kMaxPageStreamBytes);
        std::string plain;
        try {
            plain = DecompressPageStream(added.Bytes(), limit);
        } catch (const EKSReportError& error) {
            // Prefixes the page label so the message names the failing page.
            throw EKSReportError(label + ": " + error.what());
        }
        added.SetStream(streams::MemoryStream(std::string_view(plain)), false);
    } else {
        EndPages.SetPageCompressed(EndPages.Count() - 1, wantCompressed);
    }
    heldBytes += static_cast<std::int64_t>(added.Bytes().size());
    if (heldBytes > EndPages.LoadLimit)
        throw EKSReportError(label + " brings the prepared report beyond " + std::to_string(EndPages.LoadLimit >> 20)
                             + " MiB of page data");
    // Leaves the stream exactly at the recorded end for the next entry.
    s.seek(end);
}

// Only click handlers of the preview run from this script; a script read from
// a file may not reach external libraries nor change files, and one that does not compile
// leaves the pages viewable without handlers.
void TKSReport::compilePreparedScript()
{
    interpreter_->setPas(Script);
    interpreter_->AllowExternalRoutines = false;
    interpreter_->AllowFileChanges = false;
    TemplateTrusted = false;  // Script now holds the file's script
    // A script of at most one line is not compiled.
    if (Script.size() <= 1)
        return;
    try {
        interpreter_->Compile();
    } catch (const EKSInterpreterError&) {
    }
}
