// Every script through the tool as a user meets it: one sticker sheet per
// script and a list report of them all, written as PDF and printed. The
// readers give each text back, qpdf finds the files sound, each row of the
// list has ink where its text is, and no text crashes the writer.
#include "list_template.h"
#include "tool_support.h"

#include "print/pdf_tools.h"

#include "core/engine_init.h"
#include "core/report.h"
#include "core/reportpage.h"
#include "objects/band.h"
#include "objects/memo.h"
#include "platform/gbk.h"
#include "streams/stream.h"
#include "support/document_readers.h"
#include "support/gui_app.h"

#include "export/script_samples.h"

#include <QFile>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

// Height of each list row; both memos are drawn 2000 shorter than it, so the text of neighbouring
// rows keeps a 2 mm gap.
constexpr int kRowHeight = 10000;  // thousandths of a millimetre
// Left edge of the text memo; the label memo ends 2000 before it, so a label and its text never
// overlap.
constexpr int kTextLeft = 30000;

// Each test gets its own temporary folder, while the engine set-up in SetUpTestSuite is shared by
// all tests of the suite.
class ToolScriptsTest : public ::testing::Test {
protected:
    // Runs once, before the suite's first test, so the templates built in process by
    // writeListTemplate find the GUI application and the engine ready.
    static void SetUpTestSuite()
    {
        ensureGuiApp();
        InitTabellomatics();
    }
    // Removed with its contents when the fixture is destroyed, so files of one test never reach
    // the next.
    QTemporaryDir dir;
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    void writeFile(const QString& path, const std::string& bytes) const
    {
        // Bytes go out unchanged in binary mode; the temporary stream is flushed and closed at the
        // end of the statement.
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
    }

    // One row per sample: its label ("R01"...) at the left, its text beside.
    QString writeListTemplate()
    {
        ListTemplate list;
        // Band arguments are type, name, top, height and dataset: one master-data row 10 mm high,
        // repeated for each record of Samples.
        list.band(ksbtMasterData, "M", 0, kRowHeight, "Samples");
        // Label memo at left 0, 28000 wide and 8000 high, so it stops 2 mm before the text column.
        list.memo("[Samples.label]", 0, 0, kTextLeft - 2000, kRowHeight - 2000);
        // Text memo 150 mm wide, beside the label in the same row.
        list.memo("[Samples.text]", kTextLeft, 0, 150000, kRowHeight - 2000);
        return list.save(file("list.ksf"));
    }

    QString writeSamplesCsv()
    {
        // The header names the fields the memos read as Samples.label and Samples.text.
        std::string csv = "label,text\n";
        int row = 0;
        // Rows are numbered from 1 in sample order, so row i+1 belongs to samples()[i]; each text
        // is quoted so a comma in it stays in one field.
        for (const scripts::Sample& sample : scripts::samples())
            csv += label(++row) + ",\"" + sample.text + "\"\n";
        writeFile(file("samples.csv"), csv);
        return file("samples.csv");
    }

    // Pads to two digits: 7 gives R07 and 12 gives R12, so the labels sort and match as whole
    // words in the pdftotext boxes.
    static std::string label(int row) { return (row < 10 ? "R0" : "R") + std::to_string(row); }

    static void expectEverySample(const std::string& text, const char* reader)
    {
        for (const scripts::Sample& sample : scripts::samples())
            EXPECT_TRUE(scripts::extracted(text, sample.text)) << sample.name << " in " << reader << ":\n" << text;
    }

    static void expectSound(const QString& pdf)
    {
        // qpdf --check exits with 0 only when it reports no error or warning; otherwise its output
        // is printed with the failure.
        const docs::ProcessRun check = docs::run("qpdf", {"--check", pdf});
        EXPECT_EQ(check.status, 0) << check.out << check.err;
    }
};

// pdftotext -bbox: the box of a word, in points; none when it is missing.
std::optional<QRectF> wordBox(const std::string& bboxHtml, const std::string& word)
{
    // The word goes into the pattern unescaped and must hold no regex special characters; the
    // labels R01 and on hold none.
    const QRegularExpression pattern(
        QString::fromLatin1(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">%1</word>)re")
            .arg(QString::fromStdString(word)));
    // Only the first match is used: a word that occurs twice gives the box of its first
    // occurrence.
    const QRegularExpressionMatch m = pattern.match(QString::fromStdString(bboxHtml));
    if (!m.hasMatch())
        return std::nullopt;
    // pdftotext counts y down from the top of the page, so xMin/yMin is the top-left and xMax/yMax
    // the bottom-right corner.
    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
}

} // namespace

TEST_F(ToolScriptsTest, EveryScriptOnItsOwnSheet)
{
    // Only the ad field varies per record; address and phone are the same filler on every sheet.
    std::string csv = "ad,address,phone\n";
    for (const scripts::Sample& sample : scripts::samples())
        csv += std::string("\"") + sample.text + "\",x,13912345678\n";
    writeFile(file("shops.csv"), csv);
    const ToolRun made = tool({"sticker", "--csv", file("shops.csv"), "-o", file("sheets.pdf")});
    ASSERT_EQ(made.status, 0) << made.err;
    expectSound(file("sheets.pdf"));
    const std::vector<std::string> pages = printtest::pdfPageTexts(file("sheets.pdf").toStdString());
    // The page count must equal the sample count before pages are indexed by sample, since page i
    // is checked against sample i.
    ASSERT_EQ(pages.size(), scripts::samples().size());
    for (std::size_t i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(scripts::extracted(pages[i], scripts::samples()[i].text)) << scripts::samples()[i].name << ":\n"
                                                                               << pages[i];
}

// The letter that crashed the writer, alone on the sheet as a user typed it.
TEST_F(ToolScriptsTest, ASingleLetterOfAnyScriptMakesASheet)
{
    // Besides letters of several scripts the list holds code points that are no ordinary letter: a
    // combining mark, a direction override, a private-use point and the replacement character.
    for (const char* letter : {"क", "ក", "ܐ", "ꀀ", "\u0301", "\u202E", "\uE000", "\uFFFD"}) {
        SCOPED_TRACE(letter);
        // Every round writes the same one.pdf; it is checked before the next round overwrites it.
        const ToolRun made =
            tool({"sticker", "--ad", QString::fromUtf8(letter), "--address", "x", "--phone", "13912345678", "-o",
                  file("one.pdf")});
        ASSERT_EQ(made.status, 0) << made.err;
        expectSound(file("one.pdf"));
    }
}

TEST_F(ToolScriptsTest, AListOfEveryScriptReadsBackWithInkOnEveryRow)
{
    // --data binds the dataset Samples to the CSV file, given as Name=path.
    const ToolRun made =
        tool({"render", writeListTemplate(), "--data", "Samples=" + writeSamplesCsv(), "-o", file("list.pdf")});
    ASSERT_EQ(made.status, 0) << made.err;
    const QString pdf = file("list.pdf");
    expectSound(pdf);
    expectEverySample(docs::pdfText(pdf), "pdftotext");
    // A second, independent extractor must find every sample as well, so a text only one reader
    // understands still fails.
    expectEverySample(docs::run("mutool", {"draw", "-q", "-F", "txt", "-o", "-", pdf}).out, "mutool");

    // Each row: ink right of its label, within the label's line.
    constexpr int kDpi = 72;  // page pixels are points
    // Only page 1 is rendered and only page 1 is boxed below, so every sample row must lie on the
    // first page.
    const QImage page = printtest::pdfPageImage(pdf.toStdString(), 1, kDpi);
    const std::string boxes = docs::run("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"}).out;
    for (std::size_t i = 0; i < scripts::samples().size(); ++i) {
        SCOPED_TRACE(scripts::samples()[i].name);
        // label(i + 1) rebuilds the label the CSV gave sample i, R01 for sample 0.
        const std::optional<QRectF> at = wordBox(boxes, label(int(i + 1)));
        ASSERT_TRUE(at) << boxes;
        // A strip from 5 pt right of the label, 2 pt above and below it, 300 pt wide: a label box
        // of x 30..45 and y 100..110 gives x 50, y 98, 300 by 14.
        const QRect row(int(at->right()) + 5, int(at->top()) - 2, 300, int(at->height()) + 4);
        // A left of 0 or more is read as ink found in the strip; a row whose text drew nothing
        // fails here.
        EXPECT_GE(printtest::inkBox(page.copy(row)).left, 0);
    }
}

TEST_F(ToolScriptsTest, PrintedListCarriesEveryScript)
{
    if (!std::getenv("CUPS_SERVER"))
        GTEST_SKIP() << "CUPS_SERVER is not set (./test.sh starts the test print server)";
    const ToolRun printed = tool({"print", writeListTemplate(), "--data", "Samples=" + writeSamplesCsv(), "--printer",
                                  "tk-pdf"},
                                 file("config"));
    ASSERT_EQ(printed.status, 0) << printed.err;
    // The job number is read from the start of standard output with atoi; output that does not
    // start with digits gives 0 and a path ending in job-0.pdf.
    const std::string pdf =
        TK_SOURCE_DIR "/build/cups/pdf/tk-pdf/job-" + std::to_string(std::atoi(printed.out.c_str())) + ".pdf";
    // The printer writes the file after the command returns: 200 polls of 50 ms wait at most 10 s,
    // and the checks below fail if the file never appears.
    for (int i = 0; i < 200 && !QFile::exists(QString::fromStdString(pdf)); ++i)
        QThread::msleep(50);
    expectSound(QString::fromStdString(pdf));
    expectEverySample(docs::pdfText(QString::fromStdString(pdf)), "pdftotext of the print job");
}
