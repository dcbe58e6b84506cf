// The command-line tool as a user runs it: the sticker sheet from typed texts,
// its stored template, and dump/render over what it writes.
#include "tool_support.h"

#include <QImage>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class ToolTest : public ::testing::Test {
protected:
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ToolTest, StickerSheetAsPreparedFileHoldsTheTypedTexts)
{
    const ToolRun made = tool({"sticker", "--ad", "开业大酬宾", "--address", "人民路88号", "--phone", "13912345678", "-o",
                           file("sheet.ksp")});
    ASSERT_EQ(made.status, 0) << made.err;
    const ToolRun dump = tool({"dump", file("sheet.ksp")});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.out.rfind("prepared version=62 pages=1 compressed=1 title=\"Tearvello\"\n", 0), 0u) << dump.out;
    EXPECT_EQ(occurrences(dump.out, "  text \"13912345678\"\n"), 28u);
    EXPECT_EQ(occurrences(dump.out, "  text \"开业大酬宾\"\n"), 1u);
    EXPECT_EQ(occurrences(dump.out, "  text \"地址：人民路88号\"\n"), 1u);
    EXPECT_EQ(occurrences(dump.out, "  text \"联系电话：13912345678\"\n"), 1u);
    EXPECT_NE(dump.out.find("name=Memo4 left=1058 top=121709 width=9525 height=54504"), std::string::npos);
}

TEST_F(ToolTest, StickerSheetAsPngIsALandscapeA4Page)
{
    const ToolRun made = tool({"sticker", "--phone", "555", "-o", file("sheet.png")});
    ASSERT_EQ(made.status, 0) << made.err;
    const QImage image(file("sheet.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1123);
    EXPECT_EQ(image.height(), 794);
    // Ink inside the upper frame (the advertisement) and on the strips' frames.
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 2000);
}

TEST_F(ToolTest, StoredTemplateDumpsAndRendersThroughATemplateStream)
{
    ASSERT_EQ(tool({"sticker", "-o", file("sticker.ksf")}).status, 0);
    const ToolRun dump = tool({"dump", file("sticker.ksf")});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.out.rfind("template version=62 title=\"Tearvello\" pages=1 objects=36 script_lines=42 "
                             "strict_nulls=0 report_flags=0\n"
                             "page index=0 class=TKSReportPage name=Page1 size=9 width=2970 height=2100 "
                             "orientation=1 margins=14000,15000,14000,15000 bin=65535 columns=1\n"
                             "object page=0 type=50 class=TKSBandReportTitle name=ReportTitle1 left=0 top=1058 "
                             "width=269082 height=176213 flags=0x18000200\n",
                             0),
              0u)
        << dump.out;
    EXPECT_EQ(occurrences(dump.out, "  text \"123\"\n"), 1u);

    // Without the main window the script cannot find Form1: preparing ends
    // with the script error, reported once and not crashed.
    const ToolRun render = tool({"render", file("sticker.ksf"), "-o", file("out.ksp")});
    EXPECT_EQ(render.status, 1);
    EXPECT_EQ(occurrences(render.out + render.err, "Script Error"), 1u) << render.out << render.err;
}

TEST_F(ToolTest, BadInputGivesAClearErrorAndStatus)
{
    QFile junk(file("junk.ksp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(200, 'x'));
    junk.close();
    struct Case {
        QStringList arguments;
        int status;
    } const cases[] = {
        {{"sticker", "-o", file("x.txt")}, 2},
        {{"render", file("missing.ksp"), "-o", file("x.png")}, 1},
        {{"render", file("junk.ksp"), "-o", file("x.png")}, 1},
        {{"dump", file("missing.ksf")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(tool(c.arguments).status, c.status);
    }
}

TEST_F(ToolTest, PreviewOpensTheWindowOnAPreparedFile)
{
    ASSERT_EQ(tool({"sticker", "--phone", "555", "-o", file("sheet.ksp")}).status, 0);
    const ToolRun shown = tool({"preview", file("sheet.ksp"), "--screenshot", file("window.png")}, dir.path());
    ASSERT_EQ(shown.status, 0) << shown.err;
    const QImage image(file("window.png"));
    ASSERT_FALSE(image.isNull());
    // Grey around the page, white paper, ink of the sheet.
    int grey = 0, white = 0, dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            grey += p == qRgb(128, 128, 128);
            white += p == qRgb(255, 255, 255);
            dark += qGray(p) < 64;
        }
    EXPECT_GT(grey, 500);
    EXPECT_GT(white, 20000);
    EXPECT_GT(dark, 1000);

    QFile junk(file("junk.ksp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(200, 'x'));
    junk.close();
    EXPECT_EQ(tool({"preview"}).status, 2);
    EXPECT_EQ(tool({"preview", file("missing.ksp")}).status, 1);
    EXPECT_EQ(tool({"preview", file("junk.ksp")}, dir.path()).status, 1);
}

TEST_F(ToolTest, RunExecutesAScriptFileAndReportsItsErrors)
{
    auto write = [&](const char* name, const char* text) {
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return file(name);
    };
    // Message boxes go to standard output as UTF-8; arguments arrive as ParamStr.
    const ToolRun hello = tool({"run",
                                write("hello.pas", "unit Hello;\nprocedure Main;\nbegin\n"
                                                   "  ShowMessage('\xe4\xbd\xa0\xe5\xa5\xbd ' + ParamStr(1));\n"
                                                   "end;\nend.\n"),
                                "\xe4\xb8\x96\xe7\x95\x8c"});
    EXPECT_EQ(hello.status, 0) << hello.err;
    EXPECT_NE(hello.out.find("\xe4\xbd\xa0\xe5\xa5\xbd \xe4\xb8\x96\xe7\x95\x8c"), std::string::npos) << hello.out;

    const ToolRun undeclared =
        tool({"run", write("bad.pas", "unit Bad;\nprocedure Main;\nbegin\n  x := 1;\nend;\nend.\n")});
    EXPECT_EQ(undeclared.status, 1);
    EXPECT_NE(undeclared.err.find("Script error 104: Error in unit 'Bad' on line 4 : Undeclared Identifier 'x'"),
              std::string::npos)
        << undeclared.err;
    EXPECT_NE(undeclared.err.find("unit Bad, line 4, position"), std::string::npos) << undeclared.err;

    // Before the unit header there is no unit: the line is the file's own.
    const ToolRun headless = tool({"run", write("headless.pas", "\nvar i: Integer;\nbegin\nend\n")});
    EXPECT_EQ(headless.status, 1);
    EXPECT_NE(headless.err.find("file headless.pas, line 2, position"), std::string::npos) << headless.err;

    // A script's own windows and controls: the owner freed first takes its
    // control with it, and the script's Free of the control after it is harmless.
    const ToolRun windows = tool({"run", write("windows.pas", "unit Windows1;\nprocedure Main;\n"
                                                               "var F: TForm; E: TEdit;\nbegin\n"
                                                               "  F := TForm.Create(nil);\n  E := TEdit.Create(F);\n"
                                                               "  F.Free;\n  E.Free;\n  ShowMessage('done');\n"
                                                               "end;\nend.\n")});
    EXPECT_EQ(windows.status, 0) << windows.err;
    EXPECT_NE(windows.out.find("done"), std::string::npos) << windows.out;
}

namespace {

const QString kFixtures = QStringLiteral(TK_SOURCE_DIR "/tests/tools/fixtures/");

// The tool under limits: a run that takes longer than `seconds` is killed
// (status -2); its memory is capped (the sanitizers' RSS limit in the test
// build: a run beyond it ends as a crash, status -1).
ToolRun limitedTool(const QStringList& arguments, int seconds = 60, const QString& workingDirectory = {})
{
    const QString asan = QProcessEnvironment::systemEnvironment().value("ASAN_OPTIONS");
    testrun::ProcessOptions options;
    options.environment.push_back({"ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + "hard_rss_limit_mb=1500"});
    options.workingDirectory = workingDirectory;
    options.timeoutMs = seconds * 1000;
    return testrun::runTool(arguments, options);
}

} // namespace

// Damaged files as a hostile user hands them in (tests/tools/fixtures, made
// from the sticker sheet with one value changed): each ends within a minute
// and the memory cap, drawn or refused with a clear message.
TEST_F(ToolTest, DamagedFilesEndWithinTimeAndMemory)
{
    QFile empty(file("empty.ksf"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile nine(file("nine.ksp"));
    ASSERT_TRUE(nine.open(QIODevice::WriteOnly));
    nine.write("123456789");
    nine.close();
    const struct {
        QStringList arguments;
        int status;
        const char* message;  // in standard error or output
    } cases[] = {
        // a character width of 33 554 432 pixels crashed the font engine
        {{"render", kFixtures + "fontscale.ksp", "-o", file("a.png")}, 0, ""},
        // a font of 2^31 pixels shrunk one point at a time for ever
        {{"render", kFixtures + "hugefont.ksp", "-o", file("b.png")}, 0, ""},
        // a page a kilometre wide asked for gigabytes
        {{"render", kFixtures + "kmpage.ksp", "-o", file("c.png")}, 1,
         "Prepared page 1 has a paper of 1000000.0 x 210.0 mm"},
        {{"dump", kFixtures + "kmpage.ksp"}, 1, "Prepared page 1 has a paper of"},
        {{"render", kFixtures + "fivemetres.ksp", "-o", file("d.png")}, 1, "megapixels"},
        {{"render", kFixtures + "fivemetres.ksp", "-o", file("d.png"), "--dpi", "10"}, 0, ""},
        {{"dump", kFixtures + "version61.ksp"}, 0, "prepared version=61 pages=1"},
        {{"render", file("empty.ksf"), "-o", file("e.png")}, 1, "neither a report template nor a prepared report"},
        {{"render", file("nine.ksp"), "-o", file("f.ksp")}, 1, "neither a report template nor a prepared report"},
        {{"dump", file("empty.ksf")}, 1, "neither a report template nor a prepared report"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ToolRun run = limitedTool(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE((run.err + run.out).find(c.message), std::string::npos) << run.err << run.out;
    }
    EXPECT_FALSE(QFile::exists(file("e.png")));
    EXPECT_FALSE(QFile::exists(file("f.ksp")));
}

// No command ends with an uncaught exception: a file that cannot be written
// is a message and status 1.
TEST_F(ToolTest, UnwritableOutputsAreAMessageAndStatusOne)
{
    for (const QString& output : {file("missing/dir/x.ksp"), file("missing/dir/x.png"), file("missing/dir/x.ksf")}) {
        SCOPED_TRACE(output.toStdString());
        const ToolRun run = limitedTool({"sticker", "--allow-blank", "-o", output});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(run.err.find("tabellomatics sticker: ") != std::string::npos ||
                    run.err.find("cannot write") != std::string::npos)
            << run.err;
    }
}

// --timeout ends a command that runs longer, wherever it is stuck.
TEST_F(ToolTest, TimeoutEndsTheCommandWithStatusOne)
{
    QFile script(file("endless.pas"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("unit Endless;\nprocedure Main;\nbegin\n  while true do ;\nend;\nend.\n");
    script.close();
    // Stuck inside a host call: the list's sort calls a compare routine that never returns.
    QFile sort(file("endless_sort.pas"));
    ASSERT_TRUE(sort.open(QIODevice::WriteOnly));
    sort.write("unit EndlessSort;\nfunction Never(A, B: Integer): Integer;\nbegin\n  while true do ;\nend;\n"
               "procedure Main;\nvar L: TList;\nbegin\n  L := TList.Create;\n  L.Add(2); L.Add(1);\n"
               "  L.Sort('Never');\nend;\nend.\n");
    sort.close();
    for (const QStringList& arguments :
         {QStringList{"render", kFixtures + "endless.ksf", "-o", file("x.png"), "--timeout", "2"},
          QStringList{"run", "--timeout", "2", file("endless.pas")},
          QStringList{"run", "--timeout", "2", file("endless_sort.pas")},
          QStringList{"preview", kFixtures + "endless.ksf", "--timeout", "2"},
          QStringList{"find", kFixtures + "endless.ksf", "text", "--timeout", "2"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ToolRun run = limitedTool(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("the time limit of 2 seconds was exceeded"), std::string::npos) << run.err;
    }
    EXPECT_EQ(limitedTool({"sticker", "--allow-blank", "--timeout", "60", "-o", file("s.ksp")}).status, 0);
    EXPECT_EQ(limitedTool({"render", kFixtures + "version61.ksp", "-o", file("v.png"), "--timeout", "0"}).status, 2);
}

// A template handed in may not write files unless the user vouches for it.
TEST_F(ToolTest, TemplatesWriteFilesOnlyWhenTrusted)
{
    const ToolRun refused = limitedTool({"render", kFixtures + "writes.ksf", "-o", file("w.png")}, 60, dir.path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Access denied to 'TStrings.SaveToFile'"), std::string::npos) << refused.err;
    EXPECT_FALSE(QFile::exists(file("written.txt")));

    const ToolRun trusted =
        limitedTool({"render", kFixtures + "writes.ksf", "-o", file("w.png"), "--trusted"}, 60, dir.path());
    EXPECT_EQ(trusted.status, 0) << trusted.err;
    EXPECT_TRUE(QFile::exists(file("written.txt")));
}

// What the shop owner types prints as typed: brackets are not expressions,
// and nothing typed runs.
TEST_F(ToolTest, TypedTextsPrintAsTyped)
{
    const ToolRun made = limitedTool({"sticker", "--ad", "[1+1]", "--address", "Sale [50%] off", "--phone",
                                      "[SHOWMESSAGE('typed')]", "-o", file("typed.ksp")});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out.find("typed"), std::string::npos) << "a typed call ran: " << made.out;
    const ToolRun dump = limitedTool({"dump", file("typed.ksp")});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(occurrences(dump.out, "  text \"[1+1]\"\n"), 1u) << dump.out;
    EXPECT_EQ(occurrences(dump.out, "  text \"地址：Sale [50%] off\"\n"), 1u);
    EXPECT_EQ(occurrences(dump.out, "  text \"[SHOWMESSAGE('typed')]\"\n"), 28u);
}

// Arguments with bytes that are no character are refused by name (status 2)
// instead of being searched for or evaluated as "?".
TEST_F(ToolTest, ArgumentsThatAreNoTextAreRefusedByName)
{
    const struct {
        const char* arguments;  // for the shell, bytes as printf escapes
        const char* message;
    } cases[] = {
        {"eval \"$(printf '1+\\xe4\\xb8')\"", "eval: EXPR: bytes that are not UTF-8 text: E4 B8"},
        {"eval --var \"X=$(printf '\\xed\\xa0\\x80')\" X", "eval: --var X: the unpaired surrogate U+D800 is no character"},
        {"find \"$1\" \"$(printf '\\xff')\"", "find: TEXT: bytes that are not UTF-8 text: FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = testrun::runProcess(
            "bash", {"-c", QStringLiteral("exec \"$0\" ") + c.arguments, TK_BINARY_DIR "/bin/tabellomatics",
                     kFixtures + "sheet_shop.ksp"});
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// File names are bytes: a name that is no UTF-8 (here with the byte FF) is
// read and written as given, for every kind of output, never as "?".
TEST_F(ToolTest, FileNamesThatAreNoUtf8AreUsedAsTheirBytes)
{
    const std::string folder = dir.path().toStdString();
    const std::string input = folder + "/in\xff.ksp";
    ASSERT_TRUE(QFile::copy(kFixtures + "sheet_shop.ksp", dir.filePath("in.ksp")));
    ASSERT_EQ(::rename((folder + "/in.ksp").c_str(), input.c_str()), 0);
    const struct {
        const char* arguments;  // for the shell: $1 the folder; bytes as printf escapes
        const char* written;    // the name made in the folder
    } cases[] = {
        {"render \"$1/$(printf 'in\\xff').ksp\" -o \"$1/$(printf 'out\\xff').png\"", "out\xff.png"},
        {"render \"$1/$(printf 'in\\xff').ksp\" -o \"$1/$(printf 'out\\xff').pdf\"", "out\xff.pdf"},
        {"render \"$1/$(printf 'in\\xff').ksp\" -o \"$1/$(printf 'out\\xfe\\xff').xlsx\"", "out\xfe\xff.xlsx"},
        {"render \"$1/$(printf 'in\\xff').ksp\" -o \"$1/$(printf '\\xe4\\xb8out').ksp\"", "\xe4\xb8out.ksp"},
        {"sticker --phone 555 -o \"$1/$(printf 'sheet\\x80').png\"", "sheet\x80.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = testrun::runProcess(
            "bash", {"-c", QStringLiteral("exec \"$0\" ") + c.arguments, TK_BINARY_DIR "/bin/tabellomatics", dir.path()});
        EXPECT_EQ(run.status, 0) << run.err;
        struct stat made {};
        EXPECT_EQ(::stat((folder + "/" + c.written).c_str(), &made), 0) << "the name as given";
        EXPECT_GT(made.st_size, 0);
    }
    // Nothing else was made: no name with "?" or U+FFFD in place of the bytes.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::vector<std::string> expected = {"\xe4\xb8out.ksp", "in\xff.ksp", "out\xfe\xff.xlsx", "out\xff.pdf",
                                         "out\xff.png", "sheet\x80.png"};
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    // Read back by its bytes too.
    const ToolRun dump = testrun::runProcess(
        "bash", {"-c", QStringLiteral("exec \"$0\" dump \"$1/$(printf '\\xe4\\xb8out').ksp\""),
                 TK_BINARY_DIR "/bin/tabellomatics", dir.path()});
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("page index=0"), std::string::npos) << dump.out;
    // The temporary folder removes only what it can name.
    for (const std::string& name : names)
        ::unlink((folder + "/" + name).c_str());
}
