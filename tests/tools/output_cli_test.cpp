// The tool's outputs as a whole: a page that cannot be read fails every
// command, output files appear all together or not at all (an older file
// stays whole), and devices and pipes named as outputs are written into.
#include "tool_support.h"

#include "core/endpages.h"
#include "core/engine_init.h"
#include "core/report.h"
#include "graphics/picture_record.h"
#include "objects/memo.h"
#include "platform/gbk.h"
#include "streams/stream.h"
#include "streams/streamio.h"
#include "support/fifo_reader.h"
#include "support/gui_app.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <sys/stat.h>

namespace {

class OutputToolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureGuiApp();
        InitTabellomatics();
    }

    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    static std::string contents(const QString& name)
    {
        QFile in(name);
        return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string("<missing>");
    }

    static void put(const QString& name, const char* text)
    {
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    QString sheet()
    {
        const QString path = file("sheet.ksp");
        if (!QFile::exists(path)) {
            const ToolRun made = tool({"sticker", "--ad", "开业", "--phone", "13912345678", "-o", path});
            EXPECT_EQ(made.status, 0) << made.err;
        }
        return path;
    }

    static std::string memoRecord()
    {
        TKSMemoView memo;
        memo.umWidth = 50000;
        memo.umHeight = 10000;
        memo.Memo1 = {"page"};
        streams::MemoryStream record;
        memo.WriteObjectRecord(record);
        return record.toString();
    }

    // Three pages; the second holds one object more than a page may, so it
    // cannot be read (a file of a few kilobytes, its pages compressed). Built
    // byte by byte: the engine's own writer would refuse to read that page.
    QString unreadablePage()
    {
        std::string many;
        for (int n = 0; n <= kMaxObjectsPerPage; ++n)
            many += memoRecord();
        return damagedFile(many, "damaged.ksp");
    }

    // The second page's (well-formed) compressed stream ends inside its first record.
    QString truncatedPage()
    {
        const std::string one = memoRecord();
        return damagedFile(one.substr(0, one.size() / 2), "truncated.ksp");
    }

    QString damagedFile(const std::string& many, const char* name)
    {
        const std::string one = memoRecord();

        streams::MemoryStream s;
        writeString(s, std::string("Tabellomatics Prepared Report File") + '\x1A');
        writeByte(s, 62);
        writeBoolean(s, true);  // pages compressed
        writeByte(s, 1);
        writeInteger(s, 1);
        for (int value : {5, 6, 7, 8})
            writeInteger(s, value);
        writePicture(s, nullptr);
        writeString(s, "Virtual Printer");
        for (const char* text : {"Title", "I2", "I3", "I4", "I5"})
            writeString(s, text);
        writeInteger(s, 0);
        writeTextBlock(s, {"begin", "end."});
        writeTextBlock(s, {});
        writeInteger(s, 3);
        for (const std::string* plain : std::initializer_list<const std::string*>{&one, &many, &one}) {
            const std::int64_t at = writeEndPositionPlaceholder(s);
            writeWord(s, 9);  // A4
            writeInteger(s, 2100);
            writeInteger(s, 2970);
            writeByte(s, 1);
            writeInteger(s, 15);
            for (int margin : {1000, 1000, 1000, 1000})
                writeInteger(s, margin);
            writeByte(s, 2);
            writeBoolean(s, false);
            writeInteger(s, -1);
            const std::string data = CompressPageStream(*plain, 6);
            s.write(data.data(), data.size());
            patchEndPosition(s, at);
        }
        const QString path = file(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        const std::string bytes = s.toString();
        out.write(bytes.data(), qint64(bytes.size()));
        return path;
    }

    QTemporaryDir dir;
};

mode_t kindOf(const QString& name, bool followLinks)
{
    struct stat st {};
    const QByteArray path = QFile::encodeName(name);
    if ((followLinks ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) != 0)
        return 0;
    return st.st_mode & S_IFMT;
}

} // namespace

// A page that cannot be read is an error for every output and command, not a
// blank page; none of a PNG render's page files appear, an older one stays.
TEST_F(OutputToolTest, APageThatCannotBeReadFailsEveryCommand)
{
    const QString damaged = unreadablePage();
    const QString truncated = truncatedPage();
    put(file("out-1.png"), "old");
    const QStringList before = entries();
    const std::string tooMany = "more than " + std::to_string(kMaxObjectsPerPage) + " objects";
    const std::string cut = "object 1 cannot be read";
    for (const auto& [input, why] : {std::pair{damaged, tooMany}, std::pair{truncated, cut}}) {
        const struct {
            QStringList arguments;
            std::string message;
        } cases[] = {
            {{"render", input, "-o", file("out.png")}, "page 2 cannot be read: Damaged prepared page: " + why},
            {{"render", input, "-o", file("out.pdf")}, why},
            {{"render", input, "-o", file("out.xlsx")}, why},
            {{"render", input, "-o", file("out.ksp")}, why},
            {{"preview", input}, "page 2 cannot be read"},
            {{"find", input, "page"}, "page 2 cannot be read"},
            {{"dump", input}, why},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.arguments.join(' ').toStdString());
            const ToolRun run = tool(c.arguments);
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        }
    }
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(contents(file("out-1.png")), "old");

    const ToolRun found = tool({"find", damaged, "nothing like it"});
    EXPECT_EQ(found.status, 1) << "as when nothing is found";
    const ToolRun missing = tool({"find", file("missing.ksp"), "page"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
}

// An output that fails half-way (here the file size limit, as a full disk
// would) leaves the older file of that name whole and no other file behind.
TEST_F(OutputToolTest, AFailedWriteKeepsTheOlderFile)
{
    const QString input = sheet();
    for (const char* name : {"old.png", "old.pdf", "old.xlsx", "old.ksp"}) {
        SCOPED_TRACE(name);
        put(file(name), "old");
        const QStringList before = entries();
        const ToolRun run = testrun::runProcess(
            "bash",
            {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", TK_BINARY_DIR "/bin/tabellomatics", "render",
             input, "-o", file(name)});
        EXPECT_EQ(run.status, 1) << run.err;
        // The system's reason, not Qt's "Unknown error" for a write that stopped part-way.
        EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Unknown error"), std::string::npos) << run.err;
        EXPECT_EQ(contents(file(name)), "old");
        EXPECT_EQ(entries(), before);
    }
}

// A full disk is said to be full, by every way a run writes files.
TEST_F(OutputToolTest, AFullDiskSaysSo)
{
    put(file("save.pas"), "unit Save;\nprocedure Main;\nvar L: TStringList;\nbegin\n  L := TStringList.Create;\n"
                          "  L.Add('hello');\n  L.SaveToFile('/dev/full');\nend;\nend.\n");
    ASSERT_TRUE(QFile::link("/dev/full", file("full.pdf")));
    ASSERT_TRUE(QFile::link("/dev/full", file("full.ksf")));
    const QStringList runs[] = {
        {"run", file("save.pas")},
        {"render", sheet(), "-o", file("full.pdf")},
        {"sticker", "--allow-blank", "-o", file("full.ksf")},
    };
    for (const QStringList& arguments : runs) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ToolRun run = tool(arguments);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    }
}

// Pipes and devices named as outputs (or linked to by them) are written into
// and stay what they are; a link stays a link.
TEST_F(OutputToolTest, PipesAndDevicesAreWrittenIntoNotReplaced)
{
    const QString input = sheet();
    ASSERT_EQ(::mkfifo(QFile::encodeName(file("pipe.png")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(file("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(file("pipe"), file("link.pdf")));
    ASSERT_TRUE(QFile::link("/dev/null", file("null.ksp")));
    const struct {
        const char* output;
        const char* fifo;  // read while the tool writes; none: /dev/null
        const char* start;
    } cases[] = {
        {"pipe.png", "pipe.png", "\x89PNG"},
        {"link.pdf", "pipe", "%PDF-"},
        {"null.ksp", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        std::optional<FifoReader> reader;
        if (c.fifo)
            reader.emplace(file(c.fifo));
        const ToolRun run = tool({"render", input, "-o", file(c.output)});
        EXPECT_EQ(run.status, 0) << run.err;
        if (reader) {
            EXPECT_EQ(reader->stop().rfind(c.start, 0), 0u);
        }
    }
    EXPECT_EQ(kindOf(file("pipe.png"), false), mode_t(S_IFIFO));
    EXPECT_EQ(kindOf(file("link.pdf"), false), mode_t(S_IFLNK));
    EXPECT_EQ(kindOf(file("pipe"), false), mode_t(S_IFIFO));
    EXPECT_EQ(kindOf(file("null.ksp"), false), mode_t(S_IFLNK));
    EXPECT_EQ(kindOf(file("null.ksp"), true), mode_t(S_IFCHR));
    EXPECT_EQ(entries(), (QStringList{"link.pdf", "null.ksp", "pipe", "pipe.png", "sheet.ksp"}));
}

// Printing it fails before anything reaches the queue: no job id, status 1.
TEST_F(OutputToolTest, APageThatCannotBeReadPrintsNothing)
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        GTEST_SKIP() << "CUPS_SERVER is not set (./test.sh starts the test print server)";
    const QString damaged = unreadablePage();
    testrun::ProcessOptions options;
    options.environment.push_back({"XDG_CONFIG_HOME", file("config")});
    const ToolRun printed = testrun::runTool({"print", damaged, "--printer", "tk-pdf"}, options);
    EXPECT_EQ(printed.status, 1);
    EXPECT_EQ(printed.out, "");
    EXPECT_NE(printed.err.find("more than " + std::to_string(kMaxObjectsPerPage) + " objects"), std::string::npos)
        << printed.err;
}
