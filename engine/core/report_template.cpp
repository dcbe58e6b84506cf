// TKSReport: the template stream — header, page records, framed object records
// and the dictionary block — and the reactions to damaged streams.
#include "core/report.h"

#include "core/reportpage.h"
#include "core/template_text_hook.h"
#include "objects/subreport.h"
#include "objects/viewfactory.h"
#include "platform/dialogs.h"
#include "platform/scopeexit.h"
#include "platform/uitext_ids.h"
#include "platform/uitexts.h"
#include "streams/streamio.h"

#include <stdexcept>

namespace {

// Written into every saved header. Loading accepts older versions and turns fields on and off by
// comparing against the thresholds below.
constexpr std::uint16_t kTemplateVersion = 62;
// Versions from which the header carries its end position and the report
// flags, and from which it carries StrictNulls.
constexpr std::uint16_t kFirstFramedHeader = 52;
constexpr std::uint16_t kFirstStrictNulls = 57;
// Up to this version a page record names its class by one byte.
constexpr std::uint16_t kLastByteClassPage = 50;

// These are the record type bytes that follow the header. 254 opens the dictionary block and 255 a
// page record. 0 to 100 are object types written from each view's ObjectType, and readTemplateBody
// rejects 101 to 253 as damage.
constexpr std::uint8_t kDictionaryRecord = 254;
constexpr std::uint8_t kPageRecord = 255;
constexpr std::uint8_t kLastObjectType = 100;

// Built once on first use. The appended byte is part of the magic, so readers compare the whole
// string including it.
const std::string& templateMagic()
{
    static const std::string magic = std::string("Tabellomatics Report File 3.0") + '\x1A';
    return magic;
}

// With empty text the message comes from the text table by id, so callers passing id 0 always pass
// their own text.
void showError(int textId, std::string_view text = {})
{
    platform::messageBox(text.empty() ? platform::loadText(textId) : text, platform::loadText(uitext::ErrorCaption),
                         platform::MB_OK | platform::MB_ICONERROR);
}

// Positions a reader takes from the stream are trusted only when they move
// forward inside it: anything else would re-read records for ever or jump
// past the data.
void seekForward(streams::Stream& s, std::int64_t from, std::int64_t to, const char* what)
{
    // Example: an object record starting at 1000 with a stored end of 1000, or of one byte past
    // the stream's size, throws. An end exactly at the size is accepted and ends the record loop.
    if (to <= from || to > s.size())
        throw streams::StreamError(std::string("Damaged report template: ") + what + " points outside the stream");
    s.seek(to);
}

} // namespace

// Printer indexes 0 and 1 are saved under fixed names instead of the current printer's name.
// readTemplateBody hands whatever name was stored to SelectPrinter.
std::string TKSReport::StoredPrinterName() const
{
    if (PrinterIndex == 0)
        return "Default Printer";
    if (PrinterIndex == 1)
        return "Virtual Printer";
    return PrinterName;
}

// The scope guard puts the stream back where it was on every path, including a thrown read, so
// probing never moves the caller's position. A stream too short or malformed for a string reads as
// not a template; other exception types still propagate.
bool TKSReport::IsTemplateStream(streams::Stream& s)
{
    if (IsTemplateTextStream(s))
        return true;
    const std::int64_t at = s.position();
    platform::ScopeExit back([&] { s.seek(at); });
    try {
        return readString(s) == templateMagic();
    } catch (const streams::StreamError&) {
        return false;
    }
}

// The layout must mirror readTemplateBody field for field: magic, version, a reserved word, the
// header's end position, the header fields, then every page record, every object record and
// finally the dictionary block.
void TKSReport::SaveToStream(streams::Stream& s) const
{
    writeString(s, templateMagic());
    writeWord(s, kTemplateVersion);
    writeWord(s, 0);
    // Patched once the header is complete, so a reader can jump over header fields it does not
    // know.
    const std::int64_t headerEnd = writeEndPositionPlaceholder(s);
    for (const std::string* text : {&ReportInfo.ReportTitle, &ReportInfo.ReportInfo2, &ReportInfo.ReportInfo3,
                                    &ReportInfo.ReportInfo4, &ReportInfo.ReportInfo5})
        writeString(s, *text);
    writeBoolean(s, ColorPrint);
    writeInteger(s, mmPrintOffsetTop);
    writeInteger(s, mmPrintOffsetLeft);
    writeByte(s, static_cast<std::uint8_t>(PageOrder));
    writeBoolean(s, Taoda);
    writeBoolean(s, doublePass_);
    writeString(s, StoredPrinterName());
    writeTextBlock(s, Script);
    writeWord(s, ReportFlags);
    writeBoolean(s, strictNulls_);
    patchEndPosition(s, headerEnd);

    // All page records come before any object record. Each object record names its page by index,
    // and the loader resolves that index against pages it has already created.
    for (int i = 0; i < Pages.Count(); ++i) {
        const TKSCustomPage& page = *Pages.Page(i);
        // Page records carry no end position, so a reader that cannot build the named page class
        // cannot skip it and stops with an error.
        writeByte(s, kPageRecord);
        writeString(s, page.classInfo().name());
        page.SaveToStream(s);
    }
    for (int i = 0; i < Pages.Count(); ++i) {
        for (TKSView* view : Pages.Page(i)->Objects()) {
            writeByte(s, view->ObjectType);
            writeString(s, view->classInfo().name());
            // Each object record is framed by its end position, so the loader can skip objects
            // whose class is not available or whose body fails to load.
            const std::int64_t end = writeEndPositionPlaceholder(s);
            writeByte(s, static_cast<std::uint8_t>(i));
            view->SaveToStream(s);
            patchEndPosition(s, end);
        }
    }
    writeByte(s, kDictionaryRecord);
    Dictionary.SaveToStream(s);
}

void TKSReport::clearTemplate()
{
    // Objects are cleared page by page before the pages themselves go. CurPage is reset because it
    // points at a page owned by Pages.
    for (int i = 0; i < Pages.Count(); ++i)
        Pages.Page(i)->ClearObjects();
    Pages.Clear();
    Dictionary.Clear();
    Script.clear();
    CurPage = nullptr;
}

void TKSReport::addPage(std::unique_ptr<TKSCustomPage> page)
{
    // The parent link is set before the list takes ownership, so the page already knows its report
    // when readPageRecord loads its body.
    page->ParentReport = this;
    Pages.Add(std::move(page));
}

void TKSReport::LoadFromStream(streams::Stream& s)
{
    ErrorText.clear();
    ErrorFlag = false;
    TemplateTrusted = false;  // whoever hands in a stream vouches for it afterwards
    docMode_ = ksdmDesigning;
    clearTemplate();
    // Templates older than version 57 carry no StrictNulls field, so they load with this default.
    strictNulls_ = true;
    // A template text is converted into a binary template in memory and loaded through this same
    // method. If the conversion fails, the report gets one empty report page so it still has a
    // page.
    if (IsTemplateTextStream(s)) {
        // A template text loads as the template stream it describes.
        std::string stream;
        try {
            stream = ReadTemplateText(s);
        } catch (const platform::Error& error) {
            ErrorFlag = true;
            ErrorText = error.what();
            showError(0, ErrorText);
            addPage(std::make_unique<TKSReportPage>());
            return;
        }
        streams::MemoryStream converted(stream);
        LoadFromStream(converted);
        return;
    }
    // Nine or fewer remaining bytes are taken as no template at all: the cleared report is left
    // without pages and without an error flag.
    if (s.size() - s.position() <= 9)
        return;

    if (readString(s) != templateMagic()) {
        ErrorFlag = true;
        ErrorText = "Not Tabellomatics Report File!";
        showError(uitext::NotAReportFile);
        // A stream with the wrong magic still leaves one empty report page, and the error flag and
        // text tell the caller why.
        addPage(std::make_unique<TKSReportPage>());
        return;
    }
    // afterTemplateLoad runs only when every object class was available, while LoadReportSetting
    // runs either way. A StreamError thrown from the body skips both and leaves whatever was read
    // so far.
    const bool complete = readTemplateBody(s);
    if (complete)
        afterTemplateLoad();
    LoadReportSetting();
}

bool TKSReport::readTemplateBody(streams::Stream& s)
{
    const std::uint16_t version = readWord(s);
    std::int64_t headerEnd = -1;
    if (version >= kFirstFramedHeader) {
        // This is the reserved word that SaveToStream writes as 0; its value is ignored.
        readWord(s);
        headerEnd = readInteger(s);
    }
    for (std::string* text : {&ReportInfo.ReportTitle, &ReportInfo.ReportInfo2, &ReportInfo.ReportInfo3,
                              &ReportInfo.ReportInfo4, &ReportInfo.ReportInfo5})
        *text = readString(s);
    ColorPrint = readBoolean(s);
    // Stored offsets belong to the machine that wrote them.
    readInteger(s);
    readInteger(s);
    mmPrintOffsetTop = mmPrintOffsetLeft = 0;
    // Any stored byte other than ksPagePerPage loads as ksReportPerReport.
    PageOrder = readByte(s) == ksPagePerPage ? ksPagePerPage : ksReportPerReport;
    Taoda = readBoolean(s);
    doublePass_ = readBoolean(s);
    SelectPrinter(readString(s));
    Script = readTextBlock(s);
    // Headers older than version 52 carry no flags, so they load with none set.
    ReportFlags = 0;
    if (version >= kFirstFramedHeader) {
        const std::int64_t fieldsStart = s.position();
        ReportFlags = readWord(s);
        if (version >= kFirstStrictNulls)
            strictNulls_ = readBoolean(s);
        // When a later writer appended header fields, the stored end lies past what was read and
        // the reader jumps there. For example, a header ending at 500 that was read up to 480
        // resumes at 500.
        if (headerEnd != s.position())
            seekForward(s, fieldsStart, headerEnd, "the header end");
    }

    std::string missing;
    // Records are read until the stream is exhausted. Each branch must consume its record or leave
    // the stream at the record's stored end.
    while (s.position() < s.size()) {
        const std::uint8_t type = readByte(s);
        if (type == kDictionaryRecord) {
            // A rejected dictionary ends the loop, but pages and objects already read stay, and
            // the missing-class report below still runs.
            if (!Dictionary.LoadFromStream(s)) {
                showError(uitext::NotADictionaryFile);
                break;  // what follows a foreign block cannot be framed
            }
        } else if (type == kPageRecord) {
            readPageRecord(s, version);
        } else if (type > kLastObjectType) {
            throw streams::StreamError("Damaged report template: unknown record type " + std::to_string(type));
        } else {
            readObjectRecord(s, type, missing);
        }
    }
    if (missing.empty())
        return true;
    // Missing classes are listed one per line, each name followed by a carriage return, and the
    // load counts as incomplete.
    ErrorFlag = true;
    showError(0, "Opened report contains the following non-plugged components:\r" + missing +
                     "Use appropriate component from KS component palette");
    return false;
}

void TKSReport::readPageRecord(streams::Stream& s, std::uint16_t version)
{
    std::unique_ptr<TKSCustomPage> page;
    // Templates up to version 50 name the page class by one byte: nonzero builds a report page,
    // zero a dialog page.
    if (version <= kLastByteClassPage) {
        if (readByte(s) != 0)
            page = std::make_unique<TKSReportPage>();
        else
            page = std::make_unique<TKSDialogPage>();
    } else {
        const std::string className = readString(s);
        // Later versions store the class name. CreatePage returns null for unknown names, and that
        // ends the load.
        page = CreatePage(className);
        if (!page)
            throw streams::StreamError("Damaged report template: unknown page class " + className);
    }
    // The reference is taken before the move empties the pointer. The page is added before its
    // body is read, so it already has its ParentReport.
    TKSCustomPage& added = *page;
    addPage(std::move(page));
    added.LoadFromStream(s);
}

void TKSReport::readObjectRecord(streams::Stream& s, std::uint8_t type, std::string& missing)
{
    // The caller has already consumed the type byte, so the record starts one byte back; every
    // stored end must lie past that start.
    const std::int64_t start = s.position() - 1;
    const std::string className = readString(s);
    const std::int64_t end = readInteger(s);
    const int pageIndex = readByte(s);
    TKSCustomPage* page = Pages.Page(pageIndex);
    // A page index that resolves to no page skips the record through its frame.
    if (!page) {
        seekForward(s, start, end, "an object's end position");
        return;
    }
    // CurPage is left at the page of the last object record that named an existing page.
    CurPage = page;
    std::unique_ptr<TKSView> view;
    try {
        view = CreateView(type, className);
    } catch (const EKSClassNotFound&) {
        // A class the factory cannot find is recorded for the error message and its record is
        // skipped, so loading continues with the next record.
        missing += className + '\r';
        seekForward(s, start, end, "an object's end position");
        return;
    }
    if (view) {
        // Ownership leaves the unique_ptr here and passes to the page through SetParentPage.
        TKSView& added = *view.release();
        // The stored name comes with the body: looking for a free automatic
        // name first would make loading quadratic in the number of objects.
        added.AutoName = false;
        added.SetParentPage(page);  // adopts the view
        added.AutoName = true;
        try {
            added.LoadFromStream(s);
        } catch (const std::exception&) {
            // The object keeps what it read; the frame tells where the next record starts.
        }
    }
    // Whether the body was read completely, partly or not at all, the next record starts at the
    // stored end. A record at 1000 with end 1200 resumes at 1200 even if the view read only to
    // 1150; a null view from the factory is skipped the same way without being reported.
    seekForward(s, start, end, "an object's end position");
}

void TKSReport::afterTemplateLoad()
{
    // Every page's AfterLoad runs before any view's. In the second pass each subreport view marks
    // the page named by its SubPage index, inside the same loop that runs each view's
    // NotifyChanged and AfterLoad.
    for (int i = 0; i < Pages.Count(); ++i)
        Pages.Page(i)->AfterLoad();
    for (int i = 0; i < Pages.Count(); ++i) {
        for (TKSView* view : Pages.Page(i)->Objects()) {
            if (auto* sub = dynamic_cast<TKSSubReportView*>(view))
                if (TKSCustomPage* target = Pages.Page(sub->SubPage))
                    target->IsSubReportPage = true;
            view->NotifyChanged();
            view->AfterLoad();
        }
    }
}
