// tabellomatics sticker: the program's sticker sheet from the command line —
// its stored template, the sheet the print button prepares from typed texts,
// or one sheet per row of a CSV file.
#include "argument_text.h"
#include "command.h"
#include "export_pages.h"
#include "file_output.h"
#include "print_report.h"
#include "render_pages.h"
#include "sticker_batch.h"
#include "tool_program.h"

#include "stickersheet.h"
#include "stickertemplate.h"

#include "core/report.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/outputfile.h"
#include "platform/partfiles.h"
#include "streams/stream.h"
#include "platform/diskpath.h"

#include <QDir>
#include <QFileDevice>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

bool endsWith(const std::string& text, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// Whole or not at all, as every output of the tool (an older file stays on
// failure); false with the reason printed.
bool writeFile(const std::string& path, const std::string& bytes)
{
    platform::OutputFile out(platform::gbkPathOfDiskName(path));
    if (out.writeWhole(bytes))
        return true;
    std::fprintf(stderr, "sticker: cannot write %s: %s\n", path.c_str(), platform::gbkToUtf8(out.reason()).c_str());
    return false;
}

// Replaces the stored ReportData of a form text by the sheet described in code
// (for developers: keeps resources/app/form1.dfm in step with the description).
int updateForm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t key = text.find("ReportData = {");
    const std::size_t close = key == std::string::npos ? key : text.find('}', key);
    if (close == std::string::npos) {
        std::fprintf(stderr, "sticker: %s has no ReportData property\n", path.c_str());
        return 1;
    }
    const std::size_t lineStart = text.rfind('\n', key) + 1;
    const std::string indent(key - lineStart + 2, ' ');
    const std::string body = StickerTemplateStream();
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((body.size() >> (8 * i)) & 0xFF);
    bytes += body;
    static const char digits[] = "0123456789ABCDEF";
    std::string value = "ReportData = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 32 == 0)
            value += "\n" + indent;
        value += digits[static_cast<unsigned char>(bytes[i]) >> 4];
        value += digits[static_cast<unsigned char>(bytes[i]) & 15];
    }
    value += '}';
    text.replace(key, close + 1 - key, value);
    if (!writeFile(path, text))
        return 1;
    std::printf("%s: ReportData holds %zu template bytes\n", path.c_str(), body.size());
    return 0;
}

// The options of the texts, in the order of the main window's fields.
const char* const kTextOptions[] = {"--ad", "--address", "--phone", "--qr"};

struct Options {
    std::string out, form, csv;
    std::optional<std::string> ad, address, phone, qr;  // UTF-8
    int dpi = 96;
    bool print = false;
    bool allowBlank = false;  // print hint texts and blank strips as given
    bool tearLine = false;
    std::optional<std::string> printer;  // UTF-8
};

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "-o" && hasValue)
            o.out = argv[++i];
        else if (arg == "--csv" && hasValue)
            o.csv = argv[++i];
        else if (arg == "--update-form" && hasValue)
            o.form = argv[++i];
        else if (arg == "--ad" && hasValue)
            o.ad = argv[++i];
        else if (arg == "--address" && hasValue)
            o.address = argv[++i];
        else if (arg == "--phone" && hasValue)
            o.phone = argv[++i];
        else if (arg == "--qr" && hasValue)
            o.qr = argv[++i];
        else if (arg == "--dpi" && hasValue)
            o.dpi = std::atoi(argv[++i]);
        else if (arg == "--print")
            o.print = true;
        else if (arg == "--allow-blank")
            o.allowBlank = true;
        else if (arg == "--tear-line")
            o.tearLine = true;
        else if (arg == "--printer" && hasValue)
            o.printer = argv[++i];
        else {
            std::fprintf(stderr, "sticker: unexpected argument '%s'\n", argv[i]);
            return false;
        }
    }
    return true;
}

// The typed texts become engine text on the sheet, which holds every Unicode
// character; bytes that are no UTF-8 text (an encoded unpaired surrogate, a
// cut sequence) would print as '?', so they are refused by name instead.
bool textsConvert(const Options& o)
{
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {
        {"--ad", &o.ad}, {"--address", &o.address}, {"--phone", &o.phone}, {"--qr", &o.qr}};
    for (const auto& [option, text] : texts) {
        if (!*text)
            continue;
        if (!ArgumentIsText("sticker", option, **text))
            return false;
    }
    return true;
}

// What the print button does, without the preview: the typed texts into the
// main form's fields, the hidden fields filled, the sheet prepared.
int prepareAndWrite(TStickerSheet& sheet, const Options& o)
{
    if (o.ad)
        sheet.Edit1->Text = platform::utf8ToGbk(*o.ad);
    if (o.address)
        sheet.Edit2->Text = platform::utf8ToGbk(*o.address);
    if (o.phone)
        sheet.Edit3->Text = platform::utf8ToGbk(*o.phone);
    if (o.qr)
        sheet.Edit6->Text = platform::utf8ToGbk(*o.qr);
    TKSReport& report = *sheet.KSReport1;
    // A command writes files and opens no window: no progress window, as for
    // a batch and every other command.
    report.ShowProgress = false;
    if (!o.print && !endsWith(o.out, ".ksp"))
        HoldPagesPlainForDrawing(report);
    if (!sheet.PrepareSheet()) {
        // A sheet that would print by mistake, and a text that does not fit
        // even at the smallest legible size, are wrong input, like bytes that
        // are no character.
        if (sheet.Blanks.Any()) {
            std::fprintf(stderr, "sticker: %s: %s (--allow-blank prints it as it is)\n",
                         kTextOptions[static_cast<int>(sheet.Blanks.FirstField())],
                         platform::gbkToUtf8(sheet.Blanks.Reason()).c_str());
            return 2;
        }
        if (sheet.Fit.Refused()) {
            std::fprintf(stderr, "sticker: %s: %s\n", kTextOptions[static_cast<int>(sheet.Fit.refused.front())],
                         platform::gbkToUtf8(sheet.Fit.RefusalText()).c_str());
            return 2;
        }
        std::fprintf(stderr, "sticker: %s\n", platform::gbkToUtf8(report.ErrorText).c_str());
        return 1;
    }
    if (o.print) {
        // What pressing print in the preview does, without the dialog.
        ToolPrintOptions print;
        print.printer = o.printer;
        print.collate = report.DefaultCollate;
        const int status = PrintFromTool(report, print, "sticker");
        if (status != 0 || o.out.empty())
            return status;
    }
    if (endsWith(o.out, ".ksp")) {
        report.SavePreparedReport(platform::gbkPathOfDiskName(o.out));
        return 0;
    }
    if (IsExportFile(o.out))
        return ExportPreparedPages(report, o.out, {}, "sticker");
    return RenderPreparedPages(report, o.out, o.dpi);
}

// A batch printed as one job: its sheets are written to a prepared-report
// file first (the named one, or a temporary one), whose pages stay compressed
// until the job draws them, so memory does not grow with the rows.
int printBatch(TStickerSheet& sheet, const Options& o)
{
    // Made exclusively under an unpredictable name (never through a link
    // someone planted there) and removed with this object; the batch's save
    // renames its own new file onto this name, which does not follow links either.
    QTemporaryFile temporary(QDir::tempPath() + QStringLiteral("/tabellomatics-batch-XXXXXX.ksp"));
    std::filesystem::path file = o.out;
    if (o.out.empty()) {
        if (!temporary.open()) {
            std::fprintf(stderr, "tabellomatics sticker: no temporary file for the batch: %s\n",
                         temporary.errorString().toLocal8Bit().constData());
            return 1;
        }
        temporary.close();
        file = temporary.fileName().toStdString();
    }
    const platform::PartFileMark mark(o.out.empty() ? file.string() : std::string());
    if (const int status = RunStickerBatch(sheet, o.csv, file.string()); status != 0)
        return status;
    TKSReport& report = *sheet.KSReport1;
    streams::FileStream in(platform::gbkPathOfDiskName(file.string()), streams::FileStream::Mode::Read);
    if (!report.LoadPreparedFromStream(in)) {
        std::fprintf(stderr, "sticker: %s\n", platform::gbkToUtf8(report.ErrorText).c_str());
        return 1;
    }
    ToolPrintOptions print;
    print.printer = o.printer;
    print.collate = report.DefaultCollate;
    return PrintFromTool(report, print, "sticker");
}

int run(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o))
        return 2;
    if (!o.form.empty())
        return updateForm(o.form);
    if (!textsConvert(o))
        return 2;
    if (o.printer && !o.print) {
        std::fprintf(stderr, "sticker: --printer NAME goes with --print\n");
        return 2;
    }
    if (!o.csv.empty()) {
        const bool outputFits = o.print ? o.out.empty() || endsWith(o.out, ".ksp") : IsBatchOutput(o.out);
        if (!outputFits || o.ad || o.address || o.phone || o.qr) {
            std::fprintf(stderr, "sticker: --csv FILE.csv takes -o FILE.pdf or FILE.ksp (with --print: -o FILE.ksp "
                                 "or none) and no typed texts\n");
            return 2;
        }
        if (!o.print)
            UseVirtualPrinterForFiles();
        auto app = MakeToolApplication();
        platform::setApplicationTitle("Tearvello");
        TStickerSheet sheet;
        sheet.AllowBlank = o.allowBlank;
    sheet.TearLine = o.tearLine;
        return o.print ? printBatch(sheet, o) : RunStickerBatch(sheet, o.csv, o.out);
    }
    const bool known = endsWith(o.out, ".ksf") || endsWith(o.out, ".ksp") || endsWith(o.out, ".png")
                       || IsExportFile(o.out);
    if ((!known && !(o.print && o.out.empty())) || o.dpi < 10 || o.dpi > 1200
        || (o.print && endsWith(o.out, ".ksf"))) {
        std::fprintf(stderr, "sticker: give -o FILE.ksf, FILE.ksp, FILE.png, FILE.pdf or FILE.xlsx"
                             " (--dpi from 10 to 1200), or --print [--printer NAME]\n");
        return 2;
    }
    if (!o.print)
        UseVirtualPrinterForFiles();
    auto app = MakeToolApplication();
    platform::setApplicationTitle("Tearvello");
    TStickerSheet sheet;
    sheet.AllowBlank = o.allowBlank;
    sheet.TearLine = o.tearLine;
    if (o.print || !endsWith(o.out, ".ksf"))
        return prepareAndWrite(sheet, o);
    streams::MemoryStream template_;
    sheet.KSReport1->SaveToStream(template_);
    if (!writeFile(o.out, template_.toString()))
        return 1;
    return 0;
}

// Printing goes to the full tool; writing files does not.
bool withoutWindows(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--print") == 0)
            return false;
    return true;
}

const ToolCommandRegistration registration(
    {"sticker", "[--ad TEXT] [--address TEXT] [--phone TEXT] [--qr TEXT] [--allow-blank] [--tear-line]"
                " -o OUT.ksp|OUT.png|OUT.pdf|OUT.xlsx|OUT.ksf [--dpi N]"
                "\n          | --csv SHOPS.csv -o OUT.pdf|OUT.ksp  (either with --print [--printer NAME])",
     "prepare the sticker sheet as the print button does (.ksf: the stored template); --qr puts a QR code of the "
     "text (a link or any text) in the upper frame; with --csv one sheet per row (header ad,address,phone and "
     "an optional qr; UTF-8 or GB 18030); --print prints it, a batch as one job; a sheet without a phone number or "
     "with the window's hint texts is refused unless --allow-blank; --tear-line adds a dashed line above the strips", run, kAcceptsTimeout,
     withoutWindows});

} // namespace
