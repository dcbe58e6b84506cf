// The tool's scripts under a memory cap: `run` and a template's script that
// make bitmaps and variant arrays without end stop with the script memory
// budget's message, within the cap; making and freeing them in a loop runs.
#include "tool_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

const QString kFixtures = QStringLiteral(TK_SOURCE_DIR "/tests/tools/fixtures/");

// The tool with its memory capped at `megabytes`: the sanitizers' RSS limit
// in the sanitizer build (an address-space limit does not fit their shadow
// memory), the address-space limit otherwise. A run beyond it crashes.
ToolRun cappedTool(const QStringList& arguments, int megabytes = 1200)
{
    testrun::ProcessOptions options;
    options.timeoutMs = 300000;
#if defined(__SANITIZE_ADDRESS__)
    const QString asan = QProcessEnvironment::systemEnvironment().value("ASAN_OPTIONS");
    options.environment.push_back(
        {"ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + QString("hard_rss_limit_mb=%1").arg(megabytes)});
    return testrun::runTool(arguments, options);
#else
    QStringList wrapped{"-c", QString("ulimit -v %1 && exec \"$0\" \"$@\"").arg(megabytes * 1024),
                        QStringLiteral(TK_BINARY_DIR "/bin/tabellomatics")};
    return testrun::runProcess("bash", wrapped + arguments, options);
#endif
}

const char* const kBudgetMessage = "Out of memory: the texts, arrays, bitmaps and objects of scripts";

struct Script {
    const char* name;
    const char* main;  // the body of procedure Main
    bool refused;
};

const Script kScripts[] = {
    // twenty bitmaps of 10 000 x 10 000 pixels would take 7.6 GB
    {"bitmaps",
     "var B: TBitmap; i: Integer;\nbegin\n  for i := 1 to 20 do begin\n    B := TBitmap.Create;\n"
     "    B.Width := 10000;\n    B.Height := 10000;\n  end;\nend;",
     true},
    // smaller ones add up the same way
    {"held bitmaps",
     "var B: TBitmap; i: Integer;\nbegin\n  for i := 1 to 20 do begin\n    B := TBitmap.Create;\n"
     "    B.Width := 5000;\n    B.Height := 5000;\n  end;\nend;",
     true},
    // ten variant arrays of 4 million elements would take 1.3 GB
    {"variant arrays",
     "var A: array [1..10] of Variant; i: Integer;\nbegin\n  for i := 1 to 10 do\n"
     "    A[i] := VarArrayCreate([0, 3999999], varVariant);\nend;",
     true},
    // freed ones give their memory back
    {"freed bitmaps",
     "var B: TBitmap; i: Integer;\nbegin\n  for i := 1 to 30 do begin\n    B := TBitmap.Create;\n"
     "    B.Width := 5000;\n    B.Height := 5000;\n    B.Canvas.TextOut(10, 10, 'x');\n    B.Free;\n  end;\nend;",
     false},
    {"replaced arrays",
     "var A: Variant; i: Integer;\nbegin\n  for i := 1 to 30 do\n    A := VarArrayCreate([0, 1999999], varVariant);\nend;",
     false},
};

std::string unitText(const Script& s)
{
    return std::string("unit Report;\nprocedure Main;\n") + s.main + "\nend.\n";
}

// The endless-loop template with its script replaced: the script is stored
// in a field of fixed length, padded with spaces.
bool writeTemplate(const QString& path, const std::string& script)
{
    QFile in(kFixtures + "endless.ksf");
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    const qsizetype at = bytes.indexOf("unit Report;");
    if (at < 4)
        return false;
    const auto* size = reinterpret_cast<const unsigned char*>(bytes.constData() + at - 4);
    const std::size_t length = size[0] | size[1] << 8 | size[2] << 16 | std::size_t(size[3]) << 24;
    if (script.size() > length)
        return false;
    std::string padded = script;
    padded.resize(length, ' ');
    bytes.replace(at, qsizetype(length), QByteArray(padded.data(), qsizetype(length)));
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

} // namespace

TEST(ScriptMemoryTool, ScriptsStayWithinTheBudgetUnderAMemoryCap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Script& s : kScripts) {
        SCOPED_TRACE(s.name);
        const std::string text = unitText(s);
        const QString unit = dir.filePath("script.pas");
        {
            QFile f(unit);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text.c_str());
        }
        const ToolRun run = cappedTool({"run", unit});
        EXPECT_EQ(run.status, s.refused ? 1 : 0) << run.err;
        EXPECT_EQ(run.err.find(kBudgetMessage) != std::string::npos, s.refused) << run.err;

        const QString report = dir.filePath("script.ksf");
        ASSERT_TRUE(writeTemplate(report, text));
        const QString png = dir.filePath("out.png");
        const ToolRun render = cappedTool({"render", report, "-o", png});
        EXPECT_EQ(render.status, s.refused ? 1 : 0) << render.err;
        EXPECT_EQ(render.err.find(kBudgetMessage) != std::string::npos, s.refused) << render.err;
        EXPECT_EQ(QFile::exists(png), !s.refused);
        QFile::remove(png);
    }
}
